// The address picker of the message dialog over the contractors' table: the marked rows' addresses
// appended to the recipients, rows without an address left out, and an address with a line end from
// the table refused before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvor/archive/mail.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/data/opener.h"
#include "kvor/registers/register_fixture.h"
#include "os/files.h"
#include "term/hot_keys.h"
#include "term/keys.h"

namespace kvor {
namespace {

class MailAddressPicker : public testing::RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    const std::vector<db::FieldDesc> fields = {
        {"KLIENT", 'C', 6, 0}, {"NAZWA1", 'C', 20, 0}, {"TELEX", 'C', 50, 0}};
    makeTable(
        "KLIENCI.DBF", fields,
        {{rt::Value("ALFA"), rt::Value("Alfa"), rt::Value("alfa@example.pl")},
         {rt::Value("BETA"), rt::Value("Beta"), rt::Value("")},
         {rt::Value("GAMA"), rt::Value("Gama"), rt::Value("gama@example.pl\r\nRCPT TO:<obcy@example.com>")}});
    TableDefinition d;
    d.number = 33;
    d.alias = "KL";
    d.directory = "\\DATA\\";
    d.dbf = "KLIENCI.DBF";
    d.indexes = {{"KLIENCI.NTX", "KLIENT"}};
    d.fields = {{"KLIENT", 'C', 6, 0}, {"NAZWA1", 'C', 20, 0}, {"TELEX", 'C', 50, 0}};
    ASSERT_TRUE(DBFOPEN(d));
    workAreas().select(40);
    put("WYDRUKI/A.PRN", "x");
    GETKVORMAIL(rt::Value(rt::Array::of({rt::Value(true), rt::Value("127.0.0.1"), rt::Value("jan@example.pl"),
                                         rt::Value(""), rt::Value(false), rt::Value(25),
                                         rt::Value("C:\\WYDRUKI"), rt::Value(true), rt::Value(true)})));
    rt::ArrayRef descriptor = emptyDescriptor();
    descriptor->at(1) = rt::Value(1);
    descriptor->at(4) = rt::Value(1);
    SETDRVRNEW(rt::Value(descriptor));
  }
  void TearDown() override {
    GETKVORMAIL(rt::Value(defaultMailRecord()));
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    RegisterTest::TearDown();
  }
};

TEST_F(MailAddressPicker, MarkedAddressesJoinTheRecipients) {
  std::string recipients;  // the dialog's recipients row when F12 was pressed
  keys().hotKeys().set(term::K_F12, rt::makeBlock([&](rt::Args&) {
                         for (int r = 0; r < 25; ++r)
                           if (script_->rowText(r).find("Adresat:") != std::string::npos)
                             recipients = script_->rowText(r);
                         return rt::Value();
                       }));
  // The file, then "Wybór", ALFA and BETA marked.
  for (int k : {term::K_DOWN, term::K_DOWN, term::K_ENTER}) script_->key(k);
  script_->untilScreenShows("Adresat:").text("ola@example.pl").key(term::K_DOWN).key(term::K_ENTER);
  script_->untilScreenShows("Zaz:").key(' ').key(term::K_DOWN).key(' ').key(term::K_ENTER);
  script_->untilScreenShows("[Wybór]").key(term::K_F12).key(term::K_ESC);
  script_->untilScreenShows("Rezygnacja z wysłania poczty.").key(term::K_ENTER);
  EXPECT_TRUE(KVORSENDMAIL().isNil());
  EXPECT_NE(recipients.find("Adresat: ola@example.pl;alfa@example.pl;"), std::string::npos) << recipients;
  // The table was open before: it stays open.
  EXPECT_TRUE(workAreas().used(33));
}

TEST_F(MailAddressPicker, AnAddressWithALineEndFromTheTableIsRefused) {
  for (int k : {term::K_DOWN, term::K_DOWN, term::K_ENTER}) script_->key(k);
  script_->untilScreenShows("Adresat:").key(term::K_DOWN).key(term::K_ENTER);
  script_->untilScreenShows("Zaz:").key(term::K_DOWN).key(term::K_DOWN).key(' ').key(term::K_ENTER);
  // Back on the recipients field, PgDn confirms the form.
  script_->untilScreenShows("[Wybór]").key(term::K_UP).key(term::K_PGDN);
  script_->untilScreenShows("Niepoprawny adres e-mail: gama@example.pl??RCPT").key(term::K_ENTER);
  EXPECT_EQ(KVORSENDMAIL().logicalOr(true), false);
  EXPECT_TRUE(os::exists("C:\\WYDRUKI\\A.PRN"));
}

}  // namespace
}  // namespace kvor
