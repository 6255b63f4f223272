// The mail parameter dialog head-less: what it stores on confirmation, nothing after Esc, and the
// password box behind "Hasło".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvor/archive/mail.h"
#include "kvor/base/current_user.h"
#include "kvor/base/password_mask.h"
#include "kvor/base/typed_text.h"
#include "kvor/screen/dialog_fixture.h"
#include "kvor/start/parameters.h"
#include "mail_user.h"
#include "term/keys.h"

namespace kvor {
namespace {

class MailParameterDialog : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    testing::becomeMailUser(dir_);
    put("QZ/INSTAL/WPARVAL.INI", "");
    INITDEFPRMS();
  }
  void TearDown() override {
    testing::leaveMailUser();
    DialogTest::TearDown();
  }
  // The MAIL value stored for the user, as typed text ("" when none).
  std::string stored() {
    const std::string file = slurp("QZ/INSTAL/WPARVAL.INI");
    const size_t at = file.find("MAIL=");
    return at == std::string::npos ? "" : file.substr(at + 5, file.find("\r\n", at) - at - 5);
  }
};

TEST_F(MailParameterDialog, StoresWhatWasConfirmed) {
  const std::string scrambled = CODEPASSWD("stare");
  struct Case {
    const char* name;
    std::vector<int> keys;      // typed into the dialog
    std::string typedPassword;  // typed into the password box when "Hasło" is pressed
    int boxKey;                 // the key that leaves the password box
    std::string record;         // the record stored afterwards ("" nothing stored)
  };
  const std::string start = "A9 LTC4 smtpC7 a@b.comC5 " + scrambled + "LFN2 25C2 C:LTLT";
  const std::vector<int> toPassword = {term::K_DOWN, term::K_DOWN, term::K_ENTER};
  const Case cases[] = {
      {"Esc stores nothing", {term::K_ESC}, "", 0, ""},
      {"confirmed as it stands", {term::K_PGDN}, "", 0, start},
      {"the check boxes turned",
       {term::K_SPACE, term::K_PGDN},
       "",
       0,
       "A9 LFC4 smtpC7 a@b.comC5 " + scrambled + "LFN2 25C2 C:LTLT"},
      {"a new password, scrambled", toPassword, "nowe", term::K_ENTER,
       "A9 LTC4 smtpC7 a@b.comC4 " + CODEPASSWD("nowe") + "LFN2 25C2 C:LTLT"},
      {"Esc in the password box keeps the old one", toPassword, "nowe", term::K_ESC, start},
      {"an empty password confirmed erases the old one", toPassword, "", term::K_ENTER,
       "A9 LTC4 smtpC7 a@b.comC0 LFN2 25C2 C:LTLT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("QZ/INSTAL/WPARVAL.INI", "");
    GETKVORMAIL(rt::Value(S2A(start)));
    for (int k : c.keys) script().key(k);
    if (c.boxKey != 0)
      script()
          .untilScreenShows("Hasło dostępu do serwera")
          .text(c.typedPassword)
          .key(c.boxKey)
          .key(term::K_DOWN)
          .key(term::K_PGDN);
    KVORPARSMAIL();
    EXPECT_EQ(stored(), c.record);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(MailParameterDialog, APasswordThatCannotBeStoredIsRefused) {
  const std::string start = "A9 LTC4 smtpC7 a@b.comC0 LFN2 25C2 C:LTLT";
  GETKVORMAIL(rt::Value(S2A(start)));
  script().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
  // "Ó" scrambles to a control byte.
  script().untilScreenShows("Hasło dostępu do serwera").text("Óla").key(term::K_ENTER);
  script()
      .untilScreenShows("Tego hasła nie można zapisać")
      .key(term::K_ENTER)
      .key(term::K_DOWN)
      .key(term::K_PGDN);
  KVORPARSMAIL();
  EXPECT_EQ(stored(), start);
}

}  // namespace
}  // namespace kvor
