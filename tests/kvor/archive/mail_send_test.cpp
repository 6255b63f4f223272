// Sending to a mail server of the test's own: without a login, with AUTH LOGIN and PLAIN, with
// STARTTLS under a certificate made for the test; the envelope, the attachments byte for byte,
// Polish letters and wrapped lines, the priority, a refused login, the trace, a hostile address and
// the erasing of sent files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kvor/archive/mail.h"
#include "kvor/base/password_mask.h"
#include "kvor/screen/dialog_fixture.h"
#include "os/files.h"
#include "os/smtp.h"
#include "rt/codepage852.h"
#include "support/private_smtp.h"
#include "term/keys.h"

namespace kvor {
namespace {

constexpr const char* kPassword = "Tajne-Haslo9";

// A print file with every kind of byte, and a text whose name has Polish letters.
std::string printBytes() {
  std::string bytes = "\x1B@RAPORT\r\n\x0C";
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes + "\r\n.\r\nkoniec";
}
const std::string kTextBytes = rt::utf8ToCp852("Zażółć gęślą jaźń\r\n");

class MailSend : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    layFiles();
  }
  void layFiles() {
    put("WYDRUKI/RAPORT.PRN", printBytes());
    put("WYDRUKI/" + rt::utf8ToCp852("ŁÓDŹ.TXT"), kTextBytes);
    files_ = {"C:\\WYDRUKI\\RAPORT.PRN", rt::utf8ToCp852("C:\\WYDRUKI\\ŁÓDŹ.TXT")};
  }
  void TearDown() override {
    os::useMailModuleAt("");
    unsetenv("SSL_CERT_FILE");
    GETKVORMAIL(rt::Value(defaultMailRecord()));
    DialogTest::TearDown();
  }
  // The record for a server on the port: active, the sender jan@example.pl, the copy to him on.
  void record(int port, const std::string& password, bool trace = false, bool erase = true) {
    GETKVORMAIL(rt::Value(rt::Array::of({rt::Value(true), rt::Value("127.0.0.1"), rt::Value("jan@example.pl"),
                                         rt::Value(CODEPASSWD(password)), rt::Value(trace), rt::Value(port),
                                         rt::Value("C:\\WYDRUKI"), rt::Value(erase), rt::Value(true)})));
  }
  MailDraft draft(int priority = 3) {
    MailDraft d;
    d.recipients = "ala@example.pl; ola@example.pl;" + std::string(20, ' ');
    d.subject = rt::utf8ToCp852("Wydruk: zażółć gęślą jaźń");
    // A wrapped line (141 LF) and a hard line end, as the body editor stores them.
    d.body = rt::utf8ToCp852("Pierwsza część") + "\x8D\n" + rt::utf8ToCp852("ciąg dalszy\r\nŹródło");
    d.priority = priority;
    d.files = files_;
    return d;
  }
  // Sends, answering the dialog that reports the result; that dialog's first line.
  bool send(const MailDraft& d, const char* shown) {
    script().untilScreenShows(shown).key(term::K_ENTER);
    return sendDraft(d);
  }
  bool filesThere() { return os::exists(files_[0]) && os::exists(files_[1]); }

  std::vector<std::string> files_;
};

TEST_F(MailSend, DeliversOneMessageWithBothFiles) {
  struct Case {
    const char* name;
    kvor_test::SmtpOptions server;
    int priority;
  };
  const Case cases[] = {
      {"no login", {}, 3},
      {"AUTH LOGIN", {"LOGIN", "jan@example.pl", kPassword, false}, 1},
      {"AUTH PLAIN", {"PLAIN", "jan@example.pl", kPassword, false}, 3},
      {"STARTTLS with the server's certificate, then a login",
       {"BOTH", "jan@example.pl", kPassword, true},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layFiles();
    kvor_test::PrivateSmtp server(c.server);
    ASSERT_EQ(server.error(), "");
    if (c.server.tls) setenv("SSL_CERT_FILE", server.certificate().c_str(), 1);
    record(server.port(), c.server.auth.empty() ? "" : kPassword);
    EXPECT_TRUE(send(draft(c.priority), "Poczta została wysłana.")) << server.log();
    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u) << server.log();
    EXPECT_EQ(mails[0].recipients,
              (std::vector<std::string>{"ala@example.pl", "ola@example.pl", "jan@example.pl"}));
    EXPECT_EQ(mails[0].from, "jan@example.pl");
    EXPECT_EQ(server.inspect("print(m['subject'])"), "Wydruk: zażółć gęślą jaźń\n");
    EXPECT_EQ(server.inspect("print(repr(m.get_body(('plain',)).get_content()))"),
              "'Pierwsza część ciąg dalszy\\nŹródło'\n");
    EXPECT_EQ(server.inspect("print(m.get_body(('plain',))['content-type'].params['charset'])"),
              "ISO-8859-2\n");
    EXPECT_EQ(server.inspect("print(m['x-priority'])"), c.priority == 1 ? "1 (Highest)\n" : "3 (Normal)\n");
    EXPECT_EQ(server.attachments(), kvor_test::PrivateSmtp::attachmentLine("RAPORT.PRN", printBytes()) +
                                        kvor_test::PrivateSmtp::attachmentLine("ŁÓDŹ.TXT", kTextBytes));
    EXPECT_FALSE(os::exists(files_[0]));
    EXPECT_FALSE(os::exists(files_[1]));
  }
}

TEST_F(MailSend, FilesStayWhenNotSentOrWhenKept) {
  struct Case {
    const char* name;
    kvor_test::SmtpOptions server;
    bool trusted;  // SSL_CERT_FILE names the server's certificate
    std::string password;
    bool erase;
    const char* shown;
    size_t mailsAfter;
  };
  const Case cases[] = {
      {"a wrong password",
       {"LOGIN", "jan@example.pl", kPassword, false},
       false,
       "zle-haslo",
       true,
       "Wystąpił błąd podczas wysyłania poczty.",
       0},
      {"a certificate nobody vouches for",
       {"BOTH", "jan@example.pl", kPassword, true},
       false,
       kPassword,
       true,
       "Wystąpił błąd podczas wysyłania poczty.",
       0},
      {"sent, erasing off",
       {"LOGIN", "jan@example.pl", kPassword, false},
       false,
       kPassword,
       false,
       "Poczta została wysłana.",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvor_test::PrivateSmtp server(c.server);
    ASSERT_EQ(server.error(), "");
    if (c.trusted) setenv("SSL_CERT_FILE", server.certificate().c_str(), 1);
    record(server.port(), c.password, false, c.erase);
    EXPECT_EQ(send(draft(), c.shown), c.mailsAfter == 1);
    EXPECT_EQ(server.mails().size(), c.mailsAfter);
    EXPECT_TRUE(filesThere());
    unsetenv("SSL_CERT_FILE");
  }
}

TEST_F(MailSend, TheTraceNeverHoldsTheLogin) {
  kvor_test::PrivateSmtp server({"BOTH", "jan@example.pl", kPassword, false});
  ASSERT_EQ(server.error(), "");
  record(server.port(), kPassword, true);
  EXPECT_TRUE(send(draft(), "Poczta została wysłana."));
  const std::string log = slurp("MAIL.LOG");
  EXPECT_NE(log.find("> AUTH ***"), std::string::npos) << log;
  EXPECT_NE(log.find("> RCPT TO:<jan@example.pl>"), std::string::npos) << log;
  EXPECT_NE(log.find("< 250"), std::string::npos) << log;
  // Neither the password nor any base64 form of the login (LOGIN's parts, PLAIN's whole).
  for (const char* secret :
       {kPassword, "VGFqbmUtSGFzbG85", "amFuQGV4YW1wbGUucGw", "AGphbkBleGFtcGxlLnBsAFRham5lLUhhc2xvOQ"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
  EXPECT_EQ(log.find("Pierwsza"), std::string::npos) << "the message itself is not traced";
}

// The mail client is opened only when a message goes out: a module that is missing or is no library
// fails the message with its name and the loader's reason (nothing reaches the server, the files
// stay), every later message says the same, and once the module is found again the next one goes out.
TEST_F(MailSend, AModuleThatCannotBeOpenedIsNamedAndTheNextMessageTriesAgain) {
  kvor_test::PrivateSmtp server({});
  ASSERT_EQ(server.error(), "");
  record(server.port(), "");
  os::MailMessage message;
  message.server = "127.0.0.1";
  message.port = server.port();
  message.sender = "jan@example.pl";
  message.recipients = {"ala@example.pl"};
  message.body = "Cennik\r\n";
  const std::string notALibrary = dir_ + "/not_a_library.so";
  std::ofstream(notALibrary) << "to nie jest biblioteka\n";
  for (const std::string& module : {dir_ + "/missing.so", notALibrary}) {
    SCOPED_TRACE(module);
    os::useMailModuleAt(module);
    for (int attempt = 0; attempt < 2; ++attempt) {
      const os::MailResult result = os::sendMail(message);
      EXPECT_FALSE(result.sent);
      EXPECT_EQ(result.error.find(rt::utf8ToCp852("Nie można załadować biblioteki poczty ") + module + " ("),
                0u)
          << result.error;
      EXPECT_EQ(result.error.back(), ')') << result.error;
      EXPECT_FALSE(send(draft(), "Wystąpił błąd podczas wysyłania poczty."));
      EXPECT_TRUE(filesThere());
    }
  }
  EXPECT_TRUE(server.mails().empty());

  os::useMailModuleAt("");
  EXPECT_TRUE(os::sendMail(message).sent) << server.log();
  EXPECT_TRUE(send(draft(), "Poczta została wysłana.")) << server.log();
  EXPECT_EQ(server.mails().size(), 2u);
}

TEST_F(MailSend, AnAddressWithALineEndIsRefused) {
  kvor_test::PrivateSmtp server({});
  ASSERT_EQ(server.error(), "");
  record(server.port(), "");
  struct Case {
    const char* name;
    std::string recipients;
  };
  const Case cases[] = {
      {"CR LF and a command after it", "ala@example.pl\r\nRCPT TO:<obcy@example.com>"},
      {"a lone LF", "ala@example.pl;ola@exa\nmple.pl"},
      {"a TAB", "ala@exa\tmple.pl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MailDraft d = draft();
    d.recipients = c.recipients;
    EXPECT_FALSE(send(d, "Niepoprawny adres e-mail: "));
    EXPECT_TRUE(filesThere());
  }
  EXPECT_TRUE(server.mails().empty());
}

}  // namespace
}  // namespace kvor
