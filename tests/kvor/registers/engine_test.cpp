// The register engine over a small price table with callbacks registered by the test: append,
// update and delete with their change-register rows, a record changed or held by another process,
// a callback name that names no routine, and the bar's access rights.
#include "kvor/registers/engine.h"

#include <gtest/gtest.h>

#include "db/table.h"
#include "kvor/data/change_register.h"
#include "kvor/data/change_viewer.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/forms.h"
#include "kvor/start/function_keys.h"
#include "kvor/start/help.h"
#include "os/files.h"
#include "register_fixture.h"
#include "support/child_holder.h"
#include "term/keys.h"
#include "ui/get.h"

namespace kvor {
namespace {

constexpr int kCtrlY = 25;

struct RegisterRow {
  std::string field, before, after;
  long long record;
};

class Engine : public testing::RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    makeChangeRegister();
    ZMIAINI();
    ASSERT_TRUE(changeRegisterActive());
    userOfLevel(0);
    rt::Variables::assign("PRNTR", rt::Value(1));
    rt::Variables::assign("mSWW", rt::Value(""));
    rt::Variables::assign("mNAZWA", rt::Value(""));
    const std::string c = "T";
    defineRoutine("NAGT", [](rt::Args&) {
      scr().put(4, 10, "Kod    Nazwa");
      return rt::Value();
    });
    defineRoutine("STR_T", [](rt::Args&) { return rt::Value(); });
    defineRoutine("US_T", [this](rt::Args& a) {
      calls_.push_back("Us_" + std::string(a[0].textOr()));
      rt::Variables::assign("mSWW", workAreas().current().get(0));
      rt::Variables::assign("mNAZWA", workAreas().current().get(1));
      return rt::Value();
    });
    // The form: the code only when appending, then the name; what it started with is kept.
    defineRoutine("GT_T", [this](rt::Args& a) {
      const int row = static_cast<int>(a[0].num());
      const std::string mode(a[1].textOr());
      calls_.push_back("Gt_" + mode);
      formStart_.push_back(rt::TRIM(rt::Variables::get("mNAZWA").textOr()));
      rowAtForm_.push_back(screenRow(row, 10, 40));
      std::vector<ui::GetRef> fields;
      if (mode == "D") fields.push_back(field(row, 10, "mSWW"));
      fields.push_back(field(row, 17, "mNAZWA"));
      READMODAL(fields);
      return rt::Value();
    });
    defineRoutine("SP_T", [this](rt::Args&) { return rt::Value(accept_); });
    defineRoutine("RP_T", [this](rt::Args& a) {
      calls_.push_back("Rp_" + std::string(a[0].textOr()));
      workAreas().current().put(0, rt::Variables::get("mSWW"));
      workAreas().current().put(1, rt::Variables::get("mNAZWA"));
      return rt::Value();
    });
    defineRoutine("KAS_T", [this](rt::Args&) {
      calls_.push_back("Kas");
      return rt::Value(true);
    });
  }

  static ui::GetRef field(int row, int col, const std::string& name) {
    auto block = std::make_shared<rt::NativeBlock>([name](rt::Args& a) {
      if (a.count() > 0) rt::Variables::assign(name, a[0]);
      return rt::Variables::get(name);
    });
    return std::make_shared<ui::Get>(row, col, block, name, "@X");
  }

  static rt::Value prefixBlock(const std::string& prefix) {
    return rt::Value(std::make_shared<rt::NativeBlock>([prefix](rt::Args&) { return rt::Value(prefix); }));
  }

  void runRegister(const std::string& scope = "C") {
    RegisterSetup setup;
    setup.area = 40;
    setup.scope = prefixBlock(scope);
    setup.code = "T";
    EWIDENGR(5, 10, 9, 40, setup);
  }

  std::vector<RegisterRow> registerRows() {
    auto r = db::Table::open(kChangeRegisterDbf);
    std::vector<RegisterRow> out;
    for (uint32_t n = 1; n <= r->recCount(); ++n) {
      r->goTo(n);
      auto s = [&](const char* f) { return rt::RTRIM(r->get(r->fieldIndex(f)).text()); };
      out.push_back(
          {s("POLE"), s("PRZED"), s("PO"), static_cast<long long>(r->get(r->fieldIndex("NRREK")).num())});
    }
    return out;
  }

  std::string nameOf(uint32_t record) {
    db::Table& t = *workAreas().tableIn(40);
    t.goTo(record);
    return rt::TRIM(t.get(1).text());
  }

  std::vector<std::string> calls_;      // callbacks that ran, with their mode
  std::vector<std::string> formStart_;  // the name in the buffer when each form opened
  std::vector<std::string> rowAtForm_;  // the record's row on screen when each form opened
  bool accept_ = true;
};

TEST_F(Engine, UpdateAppendAndDeleteWriteTheTableAndTheChangeRegister) {
  // "A": C01's name replaced.  "D": C06 appended, then Esc ends appending.  "K" on the new record
  // (current after the append), "K" again chooses "Kasowanie".  "Z" ends.
  script_->key('A').key(kCtrlY).text("Zmieniona").key(term::K_ENTER);
  script_->key('D').key(kCtrlY).text("C06").key(term::K_ENTER).key(kCtrlY).text("Nowa").key(term::K_ENTER);
  script_->key(term::K_ESC);
  script_->key('K').key('K');
  script_->key('Z');
  runRegister();

  EXPECT_EQ(nameOf(26), "Zmieniona");
  db::Table& t = workAreas().current();
  ASSERT_EQ(t.recCount(), 31u);
  t.goTo(31);
  EXPECT_TRUE(t.deleted());
  EXPECT_EQ(rt::TRIM(t.get(0).text()), "");  // blanked before it was marked
  EXPECT_EQ(calls_, (std::vector<std::string>{"Us_A", "Gt_A", "Rp_A", "Us_D", "Gt_D", "Rp_D", "Us_D", "Gt_D",
                                              "Kas"}));
  auto rows = registerRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].field, "NAZWA");
  EXPECT_EQ(rows[0].before, "Nazwa C01");
  EXPECT_EQ(rows[0].after, "Zmieniona");
  EXPECT_EQ(rows[0].record, 26);
  EXPECT_EQ(rows[1].field, "DOPISANO");
  EXPECT_EQ(rows[1].record, 31);
  EXPECT_EQ(rows[2].field, "SKASOWANO");
  EXPECT_EQ(rows[2].record, 31);
  EXPECT_TRUE(t.lockedRecords().empty());
}

TEST_F(Engine, EscInTheUpdateFormWritesNothing) {
  script_->key('A').key(kCtrlY).text("Nic").key(term::K_ESC).key('Z');
  runRegister();
  EXPECT_EQ(nameOf(26), "Nazwa C01");
  EXPECT_TRUE(registerRows().empty());
}

TEST_F(Engine, ARefusedCheckKeepsTheUpdateFormOpenWithTheEntries) {
  accept_ = false;
  defineRoutine("SP_T", [this](rt::Args&) {
    bool ok = accept_;
    accept_ = true;  // the second try is accepted
    return rt::Value(ok);
  });
  script_->key('A').key(kCtrlY).text("Pierwsza").key(term::K_ENTER).key(term::K_ENTER).key('Z');
  runRegister();
  EXPECT_EQ(formStart_, (std::vector<std::string>{"Nazwa C01", "Pierwsza"}));
  EXPECT_EQ(nameOf(26), "Pierwsza");
}

TEST_F(Engine, TheUpdateFormShowsWhatAnotherWorkstationWroteAfterThePageWasDrawn) {
  // The other workstation writes C01's name after the page showed it and before the lock.
  defineRoutine("STARTFUN", [this](rt::Args& a) {
    if (a[0].textOr() != "A") return rt::Value();
    kvor_test::Holder other([&] {
      auto t = db::Table::open("\\DATA\\CE.DBF", db::OpenOptions{true, false});
      t->goTo(26);
      if (!t->lockRecord(26)) return false;
      t->put(1, rt::Value("Cudza zmiana"));
      t->commit();
      t->unlock(26);
      return true;
    });
    EXPECT_TRUE(other.taken());
    return rt::Value();
  });
  script_->key('A').key(term::K_ESC).key('Z');
  runRegister();
  ASSERT_EQ(formStart_.size(), 1u);
  EXPECT_EQ(formStart_[0], "Cudza zmiana");
  EXPECT_EQ(rowAtForm_[0], "C01 Cudza zmiana");
}

TEST_F(Engine, ARecordHeldByAnotherProcessRefusesTheUpdateAfterTheCountdown) {
  kvor_test::Holder other([&] {
    auto t = db::Table::open("\\DATA\\CE.DBF", db::OpenOptions{true, false});
    return t->lockRecord(26) && (t.release(), true);  // the lock stays with the child's open file
  });
  ASSERT_TRUE(other.taken());
  // The retry question after the countdown is answered "Rezygnacja".
  script_->key('A').untilScreenShows("Ponowić dostęp").key(term::K_ESC).key('Z');
  runRegister();
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(registerRows().empty());
  size_t countdown = 0;
  for (const auto& tone : clock_->tones())
    if (tone.frequency == 200) ++countdown;
  EXPECT_GE(countdown, 2u);  // one tone per half second of the budget PRNTR
}

TEST_F(Engine, AnUnknownCallbackStopsTheActionWithAMessageBeforeAnyLock) {
  defineRoutine("STARTEWID", [](rt::Args&) {
    listVar("AM_P").array()->at(8) = rt::Value("BrakTakiej");
    return rt::Value();
  });
  // The message waits for a key of its own.
  script_->key('A').untilScreenShows("Nie ma procedury ewidencji BrakTakiej").key(' ').key('Z');
  runRegister();
  EXPECT_TRUE(calls_.empty());
  // Nothing was locked: another process can lock the record.
  kvor_test::Holder other([&] {
    auto t = db::Table::open("\\DATA\\CE.DBF", db::OpenOptions{true, false});
    return t->lockRecord(26);
  });
  EXPECT_TRUE(other.taken());
}

TEST_F(Engine, ARowCallbackThatNamesNoRoutineKeepsTheRegisterFromStarting) {
  rt::removeRoutine("DS_T");
  script_->untilScreenShows("Nie ma procedury ewidencji Ds_T");
  runRegister();
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

TEST_F(Engine, AUserWithoutLevelFourSeesNoRecordActions) {
  std::string bar;
  defineRoutine("ENDFUN", [&](rt::Args&) {
    bar = script_->rowText(MW_LINIA());
    return rt::Value();
  });
  userOfLevel(5);
  script_->key('D').key('N').key('Z');
  runRegister();
  EXPECT_TRUE(calls_.empty());  // "D" chose nothing
  EXPECT_NE(bar.find("Szukaj"), std::string::npos);
  EXPECT_EQ(bar.find("Dopisz"), std::string::npos);
  EXPECT_EQ(bar.find("Kasuj"), std::string::npos);
}

// The special-functions button offers the caller's special functions without a level and those whose level
// the user has; with none left it says so.  The list opens on its first entry: Down and Enter run the second
// entry offered, or the first when it is alone.
TEST_F(Engine, SpecialFunctionsOfferOnlyTheEntriesTheUsersLevelAllows) {
  struct Case {
    const char* name;
    int level;
    bool onlyLevelled;  // every entry needs level 1
    std::string ran;    // the entry that ran; empty: none was offered
  };
  const std::vector<Case> cases = {
      {"level 2 is offered both", 2, false, "druga"},
      {"level 3 only the one without a level", 3, false, "pierwsza"},
      {"level 1 gets the entries of level 1", 1, true, "druga"},
      {"level 2 gets none of level 1", 2, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ran;
    auto entry = [&ran](const char* caption, const char* name, rt::Value level) {
      rt::ArrayRef e = rt::Array::of(
          {rt::Value(caption), rt::Value(std::make_shared<rt::NativeBlock>([&ran, name](rt::Args&) {
             ran = name;
             return rt::Value();
           }))});
      if (!level.isNil()) e->add(level);
      return rt::Value(e);
    };
    rt::Scope scope;
    scope.declare(
        "FUNSPECX",
        rt::Value(rt::Array::of({entry("Pierwsza", "pierwsza", c.onlyLevelled ? rt::Value(1) : rt::Value()),
                                 entry("Druga", "druga", rt::Value(c.onlyLevelled ? 1 : 2))})));
    userOfLevel(c.level);
    script_->key('F');
    if (c.ran.empty())
      script_->untilScreenShows("Nie posiadasz uprawnień do funkcji specjalnych!").key(term::K_ENTER);
    else
      script_->untilScreenShows("Funkcje specjalne").key(term::K_DOWN).key(term::K_ENTER);
    script_->key('Z');
    runRegister();
    EXPECT_EQ(ran, c.ran);
  }
}

TEST_F(Engine, AnItemWithdrawnAfterItWasChosenDoesNotRun) {
  // The module's hook takes "Aktualizuj" away once chosen: the update must not start.
  defineRoutine("STARTFUN", [](rt::Args& a) {
    if (a[0].textOr() == "A") listVar("AM_K").array()->at(5) = rt::Value(0);
    return rt::Value();
  });
  script_->key('A').key('Z');
  runRegister();
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(nameOf(26), "Nazwa C01");
}

TEST_F(Engine, NextMovesAPageAndTheNavigationKeysWorkWhileTheBarWaits) {
  std::vector<std::string> seen;
  defineRoutine("ENDFUN", [&](rt::Args&) {
    seen.push_back(code());
    return rt::Value();
  });
  // Down twice moves the highlight while the bar waits; "N" moves a page (to the last row).
  script_->key(term::K_DOWN).key(term::K_DOWN).key('N').key('N').key('Z');
  runRegister("B");
  EXPECT_EQ(seen, (std::vector<std::string>{"B05", "B09"}));
}

TEST_F(Engine, FunctionKeyTextsGiveWayWhileTheBarWaitsAndTypeInItsForms) {
  createFunctionKeyArrays();
  rt::ArrayRef texts = rt::Variables::get("TKLAWSTRING").array();
  texts->at(2) = rt::Value("Ala");
  texts->at(10) = rt::Value("Ola");
  for (int member : {2, 10}) compileKeyText(member);
  CZYT_DEF_KLAW();
  // At the bar F2's text would choose "Aktualizuj" by its first letter; F10 redraws instead of typing.
  // In the update form both keys type their texts again.
  script_->key(term::K_F2).key(term::K_F10).key('A');
  script_->key(kCtrlY).key(term::K_F2).key(term::K_F10).key(term::K_ENTER).key('Z');
  runRegister();
  EXPECT_EQ(script_->pendingSteps(), 0u);
  EXPECT_EQ(calls_, (std::vector<std::string>{"Us_A", "Gt_A", "Rp_A"}));
  EXPECT_EQ(nameOf(26), "AlaOla");
  // After the register the keys type the texts as before it.
  const rt::Value eval = rt::Variables::get("TKLAWEVAL");
  for (int member : {2, 10})
    EXPECT_EQ(keys().hotKeys().get(functionKeyCode(member)), eval.array()->get(member).block()) << member;
  ZER_DEF_KLAW();
}

TEST_F(Engine, ClicksOnTheListMoveTheRecordWhileTheBarWaits) {
  // A row two below the highlight, the downward mark right of the last row, then the top row; each
  // time the update form shows which record is current.
  script_->untilScreenShows("Nazwa B05").mouse(term::K_LBUTTONDOWN, 7, 20).key('A').key(term::K_ESC);
  script_->mouse(term::K_LBUTTONDOWN, 9, 41).key('A').key(term::K_ESC);
  script_->mouse(term::K_LBUTTONDOWN, 5, 20).key('A').key(term::K_ESC).key('Z');
  runRegister("B");
  EXPECT_EQ(formStart_, (std::vector<std::string>{"Nazwa B03", "Nazwa B04", "Nazwa B01"}));
}

TEST_F(Engine, AClickOnTheBarsEscAreaCancelsTheUpdateForm) {
  // A click right of the area does nothing; one inside it leaves the form as Esc does.
  script_->key('A')
      .key(kCtrlY)
      .text("Nic")
      .mouse(term::K_LBUTTONDOWN, 0, 35)
      .mouse(term::K_LBUTTONDOWN, 0, 5);
  script_->key('Z');
  runRegister();
  EXPECT_EQ(nameOf(26), "Nazwa C01");
  EXPECT_TRUE(registerRows().empty());
}

TEST_F(Engine, TheChangeViewerShowsTheRegistersRows) {
  script_->key('A').key(kCtrlY).text("Zmieniona").key(term::K_ENTER).key('Z');
  runRegister();
  ASSERT_EQ(registerRows().size(), 1u);
  // The first order (by table); the row of the update names its field, and panning to the last
  // columns shows the new value.
  script_->key(term::K_ENTER).untilScreenShows("NAZWA").key(term::K_CTRL_END).untilScreenShows("Zmieniona");
  script_->key(term::K_ESC);
  POKAZZMIA();
  EXPECT_EQ(script_->pendingSteps(), 0u);
  EXPECT_EQ(workAreas().selected(), 40);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir_ + "/QZ/INSTAL"))
    left.push_back(e.path().filename());
  EXPECT_EQ(left, (std::vector<std::string>{"REJZMIA.dbf"}));
}

}  // namespace
}  // namespace kvor
