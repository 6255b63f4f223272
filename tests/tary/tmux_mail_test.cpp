// Alt+S in the real program (tmux) on a demo installation whose administrator's mail parameters
// point at a mail server of the test's own with STARTTLS and a login: two print files are chosen
// in the file list and sent to two addresses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kvor/archive/mail.h"
#include "kvor/base/current_user.h"
#include "kvor/base/password_mask.h"
#include "kvor/start/parameters.h"
#include "os/path_mapper.h"
#include "support/private_smtp.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// Both ends share this word: the server gets it plain, the program gets it through CODEPASSWD, so
// the login works only if the program recovers it from the stored form.
constexpr const char* kPassword = "Serwer-42";

std::string printFile(char letter) {
  // The hex escape ends at '@', which is no hex digit; a 'C' right after it would be read as part
  // of the number.
  std::string bytes = "\x1B@CENNIK ";
  bytes += letter;
  bytes += "\r\n\x0C";
  // Every byte value from 0 to 255 goes in, so a text conversion or a cut at a zero byte would
  // change the attachment. The counter is an int because a char could not reach 256.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

class TmuxMail : public kvor_test::TmuxTest {
 protected:
  // storeMailParameters changes these globals in the test's own process, so they are put back for
  // later tests.
  void TearDown() override {
    kvor::GETKVORMAIL(rt::Value(kvor::defaultMailRecord()));
    kvor::H_SETGET(rt::Value(kvor::noUserRecord()));
    kvor::resetParameters();
    TmuxTest::TearDown();
  }
  // The administrator's MAIL value as the parameter dialog stores it.
  void storeMailParameters(const std::string& demo, int port) {
    // The program runs as a separate process, so these settings can reach it only through the
    // installation's files; the root is therefore set before anything is written.
    os::setRoot(demo);
    kvor::resetParameters();
    kvor::INITDEFPRMS();
    rt::ArrayRef user = kvor::noUserRecord();
    user->at(2) = rt::Value("ADMIN");
    kvor::H_SETGET(rt::Value(user));
    kvor::GETKVORMAIL(
        rt::Value(rt::Array::of({rt::Value(true), rt::Value("127.0.0.1"), rt::Value("admin@example.pl"),
                                 rt::Value(kvor::CODEPASSWD(kPassword)), rt::Value(false), rt::Value(port),
                                 rt::Value("C:\\WYDRUKI"), rt::Value(true), rt::Value(true)})));
    // A failed ASSERT leaves only this helper, so the caller wraps it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(kvor::WRITEMAILPARAMS());
  }
};

TEST_F(TmuxMail, AltSSendsTwoPrintFilesToTwoAddresses) {
  kvor_test::PrivateSmtp server({"BOTH", "admin@example.pl", kPassword, true});
  ASSERT_EQ(server.error(), "");
  const std::string demo = (dir_ / "demo").string();
  ASSERT_EQ(std::system((std::string(KVOR_WTARY_DEMO) + " " + demo + " >/dev/null").c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(storeMailParameters(demo, server.port()));
  fs::create_directories(demo + "/WYDRUKI");
  std::ofstream(demo + "/WYDRUKI/CENNIK.PRN", std::ios::binary) << printFile('1');
  std::ofstream(demo + "/WYDRUKI/WALUTY.PRN", std::ios::binary) << printFile('2');
  // The control file: the filter must hide it and the sending must leave it in place.
  std::ofstream(demo + "/WYDRUKI/NOTATKA.TXT", std::ios::binary) << "zostaje";

  // SSL_CERT_FILE makes the server's own certificate acceptable for STARTTLS. The sleep keeps the
  // terminal open after the program ends, so that the EXIT line can still be read.
  start("cd " + demo + " && SSL_CERT_FILE=" + server.certificate() + " KVOR_ROOT=" + demo +
        " TERM=xterm-256color " + KVOR_WTARY + " 2>" + (dir_ / "stderr.txt").string() +
        "; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
  keys("ADMIN Enter");
  ASSERT_TRUE(waitFor("Wybierz zestaw danych")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("A Administracja")) << screen();

  keys("M-s");
  ASSERT_TRUE(waitFor("Wybór załączników do wysyłki")) << screen();
  EXPECT_TRUE(waitFor("Pliki: Wszystkie pliki (*.*)")) << screen();
  // The print files' filter, then both files marked.
  keys("Enter");
  ASSERT_TRUE(waitFor("Wydruki (*.prn)")) << screen();
  keys("Down Enter");
  ASSERT_TRUE(waitFor("Pliki: Wydruki (*.prn)")) << screen();
  // The screen is read once here, which proves something only because the wait above has seen the
  // new filter in force.
  EXPECT_EQ(screen().find("NOTATKA.TXT"), std::string::npos) << screen();
  keys("Down Down Space Down Space");
  ASSERT_TRUE(waitFor("> WALUTY.PRN")) << screen();
  ASSERT_TRUE(waitFor("> CENNIK.PRN")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Przygotowanie wiadomości")) << screen();
  EXPECT_TRUE(waitFor("[Wybór]")) << screen();
  // The inner quotes keep the shell from ending the command at the semicolon.
  keys("'ala@example.pl;ola@example.pl'");
  keys("Down");
  keys("Down 'Cennik i kursy walut' Down");
  ASSERT_TRUE(waitFor("Cennik i kursy walut")) << screen();
  keys("PageDown");
  ASSERT_TRUE(waitFor("Poczta została wysłana.")) << screen() << server.log();
  keys("Enter");

  const auto mails = server.mails();
  ASSERT_EQ(mails.size(), 1u) << server.log();
  // One message serves everyone; the third recipient is the address from the mail parameters, not
  // one typed in.
  EXPECT_EQ(mails[0].recipients,
            (std::vector<std::string>{"ala@example.pl", "ola@example.pl", "admin@example.pl"}));
  EXPECT_EQ(server.inspect("print(m['subject'].strip())"), "Cennik i kursy walut\n");
  // Comparing the whole text also fixes the order and rules out a third attachment.
  EXPECT_EQ(server.attachments(), kvor_test::PrivateSmtp::attachmentLine("CENNIK.PRN", printFile('1')) +
                                      kvor_test::PrivateSmtp::attachmentLine("WALUTY.PRN", printFile('2')));
  EXPECT_FALSE(fs::exists(demo + "/WYDRUKI/CENNIK.PRN"));
  EXPECT_FALSE(fs::exists(demo + "/WYDRUKI/WALUTY.PRN"));
  EXPECT_TRUE(fs::exists(demo + "/WYDRUKI/NOTATKA.TXT"));

  // The main menu is back and the program ends as ever.
  ASSERT_TRUE(waitFor("A Administracja")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Koniec pracy modułu TARVIK ?")) << screen();
  keys("T");
  // The shell prints this line, so another exit code would show a different number and the wait
  // would fail.
  EXPECT_TRUE(waitFor("EXIT=0")) << screen();
}

}  // namespace
