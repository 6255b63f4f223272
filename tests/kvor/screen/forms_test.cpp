/*
 * Runs data-entry forms on scripted keys, pastes and clicks, and checks what reaches the bound
 * variables, the edit buffer, the clipboard and the screen. A test queues its input first and then
 * calls READMODAL or MYALERT, which works through the queue until a key or button ends the form,
 * so a script has to contain its own ending. Fields are tied to local variables by blocks that
 * both read and store. State that exists only while a form runs is caught by hot keys placed in
 * the script at the moment of interest.
 */
#include "kvor/screen/forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/draw.h"
#include "rt/codepage852.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "term/keys.h"

namespace kvor {
namespace {

using namespace term;

// One scripted key press. Modifiers default to zero, so {'x'} in a table is a plain letter and
// {K_RIGHT, kShift} a shifted arrow.
struct Key {
  int code;
  uint8_t modifiers = 0;
};

// What the active field holds at a moment of the form.
struct Snapshot {
  // The text being edited, padded with blanks to the field's length; it can differ from the
  // variable, which gets its old value back on Esc.
  std::string buffer;
  // Counts from 1, so a field just entered reports 1 and not 0.
  int pos = 0;
  std::string selected;
  std::string clipboard;
  std::string row;
};

// Helpers that bind fields to a test's own variables and record the active field. The blocks hold
// references, so the variables must outlive the form that uses them.
class Forms : public testing::DialogTest {
 protected:
  // A text field over a variable of the test.
  BGetRef textField(std::string& variable, int row, int col, const std::string& name = "F") {
    // One block serves both directions: called with an argument it stores the text, called without
    // one it only returns the current value.
    return GETNEW(row, col, rt::makeBlock([&variable](rt::Args& a) {
                    if (a.count() > 0) variable = a[0].text();
                    return rt::Value(variable);
                  }),
                  name);
  }
  // F10 notes the active field's state while the form runs.
  void snapshotOnF10(Snapshot& shot) {
    // The key has to come before the one that ends the form, since GETACTIVE gives the field only
    // while the form is running. In a loop it is set again for each case, because the block refers
    // to that case's own Snapshot.
    keys().hotKeys().set(K_F10, rt::makeBlock([this, &shot](rt::Args&) {
                           ui::GetRef f = GETACTIVE();
                           BGet* b = f ? asBGet(*f) : nullptr;
                           shot.buffer = f->buffer();
                           shot.pos = f->pos();
                           shot.selected = b ? b->selectedText() : "";
                           shot.clipboard = keys().clipboard();
                           shot.row = script().rowText(f->row);
                           return rt::Value();
                         }));
  }
  void play(const std::vector<Key>& keys) {
    for (const Key& k : keys) script().key(k.code, k.modifiers);
  }
  // The count goes up before the answer is worked out, so refused checks are counted as well. The
  // counter is held by reference and must outlive the field, while the answer function is copied
  // into the block.
  static rt::BlockRef counting(int& calls, std::function<bool()> answer) {
    return rt::makeBlock([&calls, answer](rt::Args&) {
      ++calls;
      return rt::Value(answer());
    });
  }
};

// Results are read from the buffer by F10 and not from the variable, because the Esc that closes
// each form puts the variable back.
TEST_F(Forms, KeysEditSelectCutCopyAndPaste) {
  struct Case {
    const char* name;
    const char* value;
    std::vector<Key> keys;
    const char* clipboard;
    const char* buffer;
    int pos;
    const char* selected;
    const char* clipboardAfter;
  };
  const Key right{K_RIGHT}, sRight{K_RIGHT, kShift}, sLeft{K_LEFT, kShift}, sHome{K_HOME, kShift},
      sEnd{K_END, kShift}, end{K_END}, del{K_DEL}, copy{K_CTRL_C, kCtrl}, paste{K_CTRL_V, kCtrl};
  // Positions show how a selection is bounded. With "abcdef", Right moves the cursor from 1 to 2
  // and two shifted Rights take it to 4, so characters 2 and 3, "bc", are selected and the one
  // under the cursor is not. At the last position the cursor can't go further, so there the
  // character under it is included: from 3, Shift+End stops at 6 and gives "cdef". Deleting keeps
  // the length, so "abcdef" without "ab" is "cdef" and two blanks.
  const Case cases[] = {
      {"shift+right selects from the cursor", "abcdef", {right, sRight, sRight}, "", "abcdef", 4, "bc", ""},
      {"shift+left selects the characters passed",
       "abcdef    ",
       {end, sLeft, sLeft},
       "",
       "abcdef    ",
       5,
       "ef",
       ""},
      {"shift+home selects to the start", "abcdef", {right, right, right, sHome}, "", "abcdef", 1, "abc", ""},
      {"shift+end selects to the end of the text", "abc   ", {right, sEnd}, "", "abc   ", 4, "bc", ""},
      {"shift+end on a full field takes the last character",
       "abcdef",
       {right, right, sEnd},
       "",
       "abcdef",
       6,
       "cdef",
       ""},
      {"shift+right at the edge takes the last character",
       "abc",
       {right, right, sRight},
       "",
       "abc",
       3,
       "c",
       ""},
      {"a plain move drops the selection", "abcdef", {sRight, sRight, right}, "", "abcdef", 4, "", ""},
      {"del removes a forward selection", "abcdef", {sRight, sRight, del}, "", "cdef  ", 1, "", ""},
      {"del removes a backward selection",
       "abcdef    ",
       {end, sLeft, sLeft, del},
       "",
       "abcd      ",
       5,
       "",
       ""},
      {"del without a selection removes one character", "abcdef", {right, del}, "", "acdef ", 2, "", ""},
      {"ctrl+c copies the selection",
       "abcdef",
       {sRight, sRight, sRight, copy},
       "old",
       "abcdef",
       4,
       "",
       "abc"},
      {"ctrl+c without a selection keeps the clipboard", "abcdef", {copy}, "old", "abcdef", 1, "", "old"},
      {"ctrl+v types the clipboard; control bytes are dropped",
       "abcdef",
       {paste},
       "x\ry\x1b\x03\x10\x11z",
       "xyzdef",
       4,
       "",
       "x\ry\x1b\x03\x10\x11z"},
      {"a paste stops at the field's end", "abc", {right, paste}, "12345", "a12", 3, "", "12345"},
      {"ins alone toggles the insert mode", "abc   ", {{K_INS}, {'Z'}}, "", "Zabc  ", 2, "", ""},
  };
  for (const Case& c : cases) {
    // The last case switches insert mode on and the setting outlives the form. The paste cases
    // rely on overwriting: "xyz" over "abcdef" gives "xyzdef".
    rt::sets().insert = false;
    std::string variable = c.value;
    keys().setClipboard(c.clipboard);
    Snapshot shot;
    snapshotOnF10(shot);
    play(c.keys);
    script().key(K_F10).key(K_ESC);
    READMODAL({textField(variable, 2, 5)});
    EXPECT_EQ(shot.buffer, c.buffer) << c.name;
    EXPECT_EQ(shot.pos, c.pos) << c.name;
    EXPECT_EQ(shot.selected, c.selected) << c.name;
    EXPECT_EQ(shot.clipboard, c.clipboardAfter) << c.name;
    // A key left over here would be played into the next case's form.
    EXPECT_EQ(script().pendingSteps(), 0u) << c.name;
  }
}

TEST_F(Forms, TerminalPasteIsTypedAsTextNotRunAsKeys) {
  std::string first = "abcdef", second = "zzz";
  // The pasted Esc, Enter and Ctrl+C would leave the field or end the form if they were keys.
  script().paste("q\x1b\rw\x03").key(K_ENTER).key(K_ENTER);
  // Of the five pasted characters only q and w are typed, over a and b. The first real Enter then
  // moves to the second field and the next one ends the form.
  EXPECT_TRUE(READMODAL({textField(first, 1, 0), textField(second, 2, 0)}));
  EXPECT_EQ(first, "qwcdef");
  EXPECT_EQ(second, "zzz");
  // The clipboard keeps the pasted text whole; control bytes are dropped only when it is typed
  // into a field.
  EXPECT_EQ(keys().clipboard(), "q\x1b\rw\x03");
}

TEST_F(Forms, ContextMenuCutsAndPastes) {
  std::string variable = "abcdef";
  Snapshot cut, pasted;
  // Waiting for "Wklej" makes sure the menu is open, so that the Enter after it chooses an entry
  // instead of leaving the field. The field starts at column 5, so column 6 lies inside it.
  script().key(K_RIGHT, kShift).key(K_RIGHT, kShift).mouse(K_RBUTTONDOWN, 2, 6).untilScreenShows("Wklej");
  script().key(K_ENTER);  // "Wytnij", the first entry
  keys().hotKeys().set(K_F10, rt::makeBlock([&](rt::Args&) {
                         cut.buffer = GETACTIVE()->buffer();
                         cut.clipboard = keys().clipboard();
                         return rt::Value();
                       }));
  // End puts the cursor at 5, just after "cdef", and the right click doesn't move it. The "ab" cut
  // earlier therefore lands at the end and gives "cdefab".
  script().key(K_F10).key(K_END).mouse(K_RBUTTONDOWN, 2, 6).untilScreenShows("Wklej");
  // Without a selection only "Wklej" can be chosen.
  script().key(K_ENTER).key(K_F9).key(K_ESC);
  keys().hotKeys().set(K_F9, rt::makeBlock([&](rt::Args&) {
                         pasted.buffer = GETACTIVE()->buffer();
                         return rt::Value();
                       }));
  READMODAL({textField(variable, 2, 5)});
  EXPECT_EQ(cut.buffer, "cdef  ");
  EXPECT_EQ(cut.clipboard, "ab");
  EXPECT_EQ(pasted.buffer, "cdefab");
  EXPECT_EQ(script().pendingSteps(), 0u);
}

TEST_F(Forms, EntryConditionPassesOverAField) {
  std::string a = "aaa", b = "bbb", c = "ccc";
  std::vector<bool> flags;
  BGetRef second = textField(b, 2, 0);
  // A false answer on entry makes the form carry on in the direction it was moving, so the block
  // is asked once on the way down and once on the way up.
  second->preBlock = rt::makeBlock([&flags](rt::Args& args) {
    flags.push_back(args[1].logical());
    return rt::Value(false);
  });
  // Enter from the first field lands on the third; Up from the third passes over the second too.
  script().text("x").key(K_ENTER).text("y").key(K_UP).text("z").key(K_PGDN);
  EXPECT_TRUE(READMODAL({textField(a, 1, 0), second, textField(c, 3, 0)}));
  // The z replaced the x typed before it, so a field entered again starts with the cursor on its
  // first character.
  EXPECT_EQ(a, "zaa");
  EXPECT_EQ(b, "bbb");
  EXPECT_EQ(c, "ycc");
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_FALSE(flags[0]);
  EXPECT_EQ(script().pendingSteps(), 0u);
}

// After the refusal the cursor is back at the first position, so y overwrites x and "xaa" becomes
// "yaa". The count of 1 shows that the second Enter didn't ask the check again.
TEST_F(Forms, FailedCheckKeepsTheFieldOnceThenLetsItGo) {
  std::string a = "aaa", b = "bbb";
  int calls = 0;
  BGetRef first = textField(a, 1, 0);
  first->postBlock = counting(calls, [] { return false; });
  // The first Enter is refused; "y" goes into the same field; the second Enter leaves it unchecked.
  script().text("x").key(K_ENTER).text("y").key(K_ENTER).text("q").key(K_ENTER);
  EXPECT_TRUE(READMODAL({first, textField(b, 2, 0)}));
  EXPECT_EQ(a, "yaa");
  EXPECT_EQ(b, "qbb");
  EXPECT_EQ(calls, 1);
}

TEST_F(Forms, ValidateAllGivesTheFocusToTheFirstFailingField) {
  std::string a = "aaa", b = "bbb", c = "ccc";
  int calls = 0, cancels = 0;
  BGetRef second = textField(b, 2, 0);
  // The check looks at the variable and not at the buffer, which works because the edited text is
  // stored before the check runs.
  second->postBlock = counting(calls, [&b] { return b == "ok "; });
  auto cancel = BUTTONCANCEL(rt::Value(rt::makeBlock([&cancels](rt::Args&) {
                               ++cancels;
                               return rt::Value();
                             })),
                             {}, 5, 0);
  std::vector<ui::GetRef> form{textField(a, 1, 0), second, textField(c, 3, 0), cancel};
  // Enter on b fails and the second Enter passes (the buffer is unchanged); PgDn on c ends the form,
  // whose check of every field gives the focus back to b.
  script().key(K_ENTER).key(K_ENTER).key(K_ENTER).key(K_PGDN);
  // Typing "ok" over "bbb" leaves "okb"; Ctrl+Y clears from the cursor to the end, which gives the
  // "ok " the check wants.
  script().text("ok").key(ctrlKey('y')).key(K_PGDN);
  EXPECT_TRUE(READMODAL(form, 0, 0, {}, true));
  EXPECT_EQ(b, "ok ");
  EXPECT_EQ(cancels, 0);
  // The first Enter on b asks once and the second not at all. PgDn on c asks once through the
  // check of the whole form, and the last PgDn asks twice, on leaving b and again for the whole
  // form.
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(script().pendingSteps(), 0u);

  // Esc runs no check and runs the Cancel button's action.
  calls = 0;
  b = "bbb";
  script().key(K_DOWN).text("x").key(K_ESC);
  EXPECT_FALSE(READMODAL(form, 0, 0, {}, true));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(b, "bbb");
  EXPECT_EQ(keys().lastKey(), K_ESC);
}

// Esc is the one ending here that reports no update: the typed x is undone and both READMODAL and
// UPDATED give false. The Down and Up cases type a letter after the extra move to show that focus
// didn't wrap round.
TEST_F(Forms, KeysThatEndOrMove) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* a;
    const char* b;
    bool updated;
  };
  const Case cases[] = {
      {"PgDn confirms from the first field", {{'x'}, {K_PGDN}}, "xaa", "bbb", true},
      {"PgUp confirms too", {{'x'}, {K_PGUP}}, "xaa", "bbb", true},
      {"Esc ends and puts the value back", {{'x'}, {K_ESC}}, "aaa", "bbb", false},
      {"Enter on the last field ends the form", {{K_ENTER}, {'y'}, {K_ENTER}}, "aaa", "ybb", true},
      {"Down on the last field stays on it",
       {{K_DOWN}, {K_DOWN}, {'y'}, {K_UP}, {'x'}, {K_PGDN}},
       "xaa",
       "ybb",
       true},
      {"Up on the first field stays on it", {{K_UP}, {'x'}, {K_PGDN}}, "xaa", "bbb", true},
      {"Ctrl+End and Ctrl+Home", {{K_CTRL_END}, {'y'}, {K_CTRL_HOME}, {'x'}, {K_PGDN}}, "xaa", "ybb", true},
  };
  for (const Case& c : cases) {
    std::string a = "aaa", b = "bbb";
    play(c.keys);
    EXPECT_EQ(READMODAL({textField(a, 1, 0), textField(b, 2, 0)}), c.updated) << c.name;
    EXPECT_EQ(a, c.a) << c.name;
    EXPECT_EQ(b, c.b) << c.name;
    EXPECT_EQ(UPDATED(), c.updated) << c.name;
    EXPECT_EQ(script().pendingSteps(), 0u) << c.name;
  }
}

TEST_F(Forms, OkActionRunsOnConfirmationAndMayKeepTheFormOpen) {
  std::string a = "aaa", b = "bbb";
  int runs = 0;
  // The block receives the field that confirmed the form. Setting its exitState to kExitNone
  // cancels the exit, so the form stays open and y is typed over x before the second PgDn ends it.
  auto ok = BUTTONOK(rt::Value(rt::makeBlock([&runs](rt::Args& args) {
                       // The first confirmation is sent back to the field it came from.
                       if (++runs == 1)
                         std::dynamic_pointer_cast<ui::Get>(args[0].object())->exitState = ui::kExitNone;
                       return rt::Value();
                     })),
                     {}, 4, 0);
  script().text("x").key(K_PGDN).text("y").key(K_PGDN);
  EXPECT_TRUE(READMODAL({textField(a, 1, 0), textField(b, 2, 0), ok}));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(a, "yaa");

  // Pressing the button confirms as PgDn does.
  runs = 1;
  script().key(K_DOWN).key(K_DOWN).untilScreenShows("[OK]").key(K_ENTER);
  // The result is false because nothing was typed: confirming a form and changing it are separate
  // things.
  EXPECT_FALSE(READMODAL({textField(a, 1, 0), textField(b, 2, 0), ok}));
  EXPECT_EQ(runs, 2);
  // Enter on the button is reported as PgDn, so a caller that looks at the last key sees the same
  // confirmation either way.
  EXPECT_EQ(keys().lastKey(), K_PGDN);
}

TEST_F(Forms, ClickOnAnotherFieldChecksTheFieldsOnTheWay) {
  std::string a = "aaa", b = "bbb", c = "ccc";
  BGetRef second = textField(b, 2, 0);
  second->postBlock = rt::makeBlock([&b](rt::Args&) { return rt::Value(b == "ok "); });
  // The click on c stops at b, whose check fails; after b is mended the click reaches c.
  script()
      .mouse(K_LBUTTONDOWN, 3, 1)
      .text("ok")
      .key(ctrlKey('y'))
      .mouse(K_LBUTTONDOWN, 3, 1)
      .text("z")
      .key(K_PGDN);
  EXPECT_TRUE(READMODAL({textField(a, 1, 0), second, textField(c, 3, 0)}, 0, 0, {}, true));
  EXPECT_EQ(b, "ok ");
  EXPECT_EQ(c, "zcc");

  // Without validate all a click goes straight there; a click elsewhere goes to the mouse handler.
  std::vector<int> handled;
  rt::Value handler(rt::makeBlock([&handled](rt::Args& args) {
    handled.push_back(static_cast<int>(args[0].num()));
    return rt::Value();
  }));
  // This value would fail the check on b, so reaching c proves that the check was not asked.
  b = "bad";
  script().mouse(K_LBUTTONDOWN, 10, 40).mouse(K_LBUTTONDOWN, 3, 1).text("w").key(K_PGDN);
  READMODAL({textField(a, 1, 0), second, textField(c, 3, 0)}, 0, 0, handler, false);
  EXPECT_EQ(c, "wcc");
  // Only the click at row 10, outside every field, reached the handler, whose first argument is
  // the clicked row.
  EXPECT_EQ(handled, std::vector<int>{10});
}

TEST_F(Forms, ThousandsSeparatorsAreLeftOutWhileEditing) {
  // The picture is nine columns wide. Without its two commas the seven digits need only seven, and
  // the two columns freed on the left are shown as ▒▒ while editing. The commas return on screen
  // when the form ends.
  rt::Value amount(1234567.0, 0);
  auto field = GETNEW(1, 0, rt::makeBlock([&amount](rt::Args& a) {
                        if (a.count() > 0) amount = a[0];
                        return amount;
                      }),
                      "KWOTA", "9,999,999");
  Snapshot shot;
  snapshotOnF10(shot);
  script().key(K_F10).key(K_ESC);
  READMODAL({field});
  EXPECT_EQ(shot.row.find("▒▒1234567"), 0u) << shot.row;
  EXPECT_EQ(script().rowText(1).find("1,234,567"), 0u) << script().rowText(1);
  EXPECT_EQ(field->picture(), "9,999,999");
}

// A refused key is undone with a tone, whether it was typed or came in a paste.
TEST_F(Forms, KeyCheckUndoesARefusedKeyWithATone) {
  struct Case {
    const char* name;
    std::function<void(term::HeadlessBackend&)> enter;
  };
  const Case cases[] = {
      {"typed", [](term::HeadlessBackend& s) { s.text("a1b"); }},
      {"ctrl+v", [](term::HeadlessBackend& s) { s.key(K_CTRL_V, kCtrl); }},
      {"a paste from the terminal", [](term::HeadlessBackend& s) { s.paste("a1b"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock keeps its list of tones across the cases, so each case compares with the count
    // before it.
    const size_t tonesBefore = clock_->tones().size();
    keys().setClipboard("a1b");
    std::string a = "    ";
    auto field = textField(a, 1, 0);
    // The check runs after each key with the variable already holding the new text. For "a1b" the
    // a passes, the 1 makes "a1" and is taken back with one tone, and b then goes into position 2,
    // which leaves the cursor at 3.
    setCargoSlot(*field, kSlotKeyCheck, rt::Value(rt::makeBlock([&a](rt::Args&) {
      return rt::Value(a.find_first_of("0123456789") == std::string::npos);
    })));
    Snapshot shot;
    snapshotOnF10(shot);
    c.enter(script());
    script().key(K_F10).key(K_ENTER);
    READMODAL({field});
    EXPECT_EQ(shot.buffer, "ab  ");
    EXPECT_EQ(shot.pos, 3);
    EXPECT_EQ(a, "ab  ");
    ASSERT_EQ(clock_->tones().size(), tonesBefore + 1);
    EXPECT_EQ(clock_->tones().back().frequency, 100);
  }
}

TEST_F(Forms, NormalGetNamesTheFieldAndLinesFieldsUp) {
  struct Case {
    rt::Value name;
    const char* field;
  };
  // The alias up to "->" and the last subscript are dropped, and the rest is put in capitals and
  // cut to ten characters. Only one subscript goes, so "TAB[1][2]" keeps "[1]". A name that isn't
  // text gives an empty one.
  const Case cases[] = {
      {rt::Value("M->ILOSC[2]"), "ILOSC"},
      {rt::Value("m->ilosc"), "ILOSC"},
      {rt::Value("BARDZODLUGANAZWA"), "BARDZODLUG"},
      {rt::Value("TAB[1][2]"), "TAB[1]"},
      {rt::Value(5), ""},
  };
  rt::BlockRef block = rt::makeBlock([](rt::Args&) { return rt::Value("abc"); });
  for (const Case& c : cases) EXPECT_EQ(NORMALGET(block, c.name)->name, c.field);
  // The calls in the loop also moved the cursor, so it is set afresh here. Each field is placed at
  // the cursor and moves it on by its length of three: 4, then 7, then 10.
  scr().setCursor(3, 4);
  auto first = NORMALGET(block, rt::Value("A"));
  auto second = NORMALGET(block, rt::Value("B"), "@!");
  EXPECT_EQ(first->row, 3);
  EXPECT_EQ(first->col, 4);
  EXPECT_EQ(second->col, 7);
  EXPECT_EQ(scr().cursorCol(), 10);
}

TEST_F(Forms, AlertFormRunsOnTheReaderWithPromptsAndChecks) {
  std::string code = "   ";
  int calls = 0;
  auto field =
      ALERTGET(rt::makeBlock([&code](rt::Args& a) {
                 if (a.count() > 0) code = a[0].text();
                 return rt::Value(code);
               }),
               rt::Value("M->KOD"), "@!", nullptr, counting(calls, [&code] { return code != "   "; }),
               rt::Value("Kod:"), rt::Value("(wymagany)"));
  rt::Value form = rt::arrayOf({rt::Value(field)});
  // An empty code is refused, let go on the second Enter, and refused again as the form closes.
  script()
      .untilScreenShows("Kod:")
      .untilScreenShows("(wymagany)")
      .key(K_ENTER)
      .key(K_ENTER)
      .text("ab")
      .key(K_ENTER);
  EXPECT_EQ(MYALERT(rt::Value("Dane"), form), 1);
  EXPECT_EQ(code, "AB ");
  // The first Enter asks once, the second not at all, and the closing form once more. After "ab"
  // the check is asked on leaving the field and again on closing. The "@!" picture is what turns
  // the letters into capitals.
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(script().pendingSteps(), 0u);

  script().key(K_ESC);
  EXPECT_EQ(MYALERT(rt::Value("Dane"), form), 0);
}

TEST_F(Forms, NestedFormKeepsTheOuterFormState) {
  std::string a = "aaa", b = "bbb", inner = "iii";
  BGetRef first = textField(a, 1, 0);
  // The inner form runs in the middle of the outer form's exit from its first field. It takes n
  // and the second Enter from the shared script, and the outer form then goes on to b with y and
  // the last Enter.
  first->postBlock = rt::makeBlock([&](rt::Args&) {
    READMODAL({textField(inner, 5, 0)});
    return rt::Value(true);
  });
  script().key(K_ENTER).text("n").key(K_ENTER).text("y").key(K_ENTER);
  EXPECT_TRUE(READMODAL({first, textField(b, 2, 0)}));
  EXPECT_EQ(inner, "nii");
  EXPECT_EQ(b, "ybb");
  // With both forms finished no field is active any more, so the outer form cleared its own state
  // after the inner one had run.
  EXPECT_EQ(GETACTIVE(), nullptr);
}

}  // namespace
}  // namespace kvor
