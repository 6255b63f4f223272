// The SMTP client: one message with its attachments handed to a mail server.  The server's
// STARTTLS is always taken when offered, its certificate checked against the system's authorities
// (or the file SSL_CERT_FILE names); the user name and password go out by AUTH LOGIN or AUTH PLAIN
// when the server offers one of them, else the message is sent without logging in.
#pragma once

#include <string>
#include <vector>

namespace os {

struct MailAttachment {
  std::string dosPath;  // the file whose bytes are attached
  std::string name;     // the name the recipient sees, in the message's character set
};

struct MailMessage {
  std::string server;
  int port = 25;
  std::string sender;
  std::vector<std::string> recipients;  // every address the message goes to
  std::string subject;                  // in the character set below
  std::string body;                     // in the character set below, lines ended by CR LF
  std::vector<MailAttachment> attachments;
  std::string user;      // empty: no login
  std::string password;  // plain
  int priority = 3;      // 1 high, 3 normal
  std::string charset = "ISO-8859-2";
  std::string traceFile;  // a DOS path the dialogue with the server is appended to; empty: none
};

struct MailResult {
  bool sent = false;
  std::string error;  // what went wrong, when not sent
};

// An attachment is read whole, up to this size.
inline constexpr unsigned long long kMailAttachmentLimit = 64ull << 20;

// True for an address that can stand in an envelope and a header: not empty, no control byte, no
// blank and none of the characters that end or join addresses ("<", ">", ",", ";", quotes).
bool plainMailAddress(const std::string& address);

// A header's text as encoded words of the character set (base64) when it holds anything beyond
// printable ASCII, else as it stands.
std::string encodeHeaderText(const std::string& text, const std::string& charset);

// Sends the message; blocks until the server has answered or the connection failed.  The mail
// module is opened at the first message; when it cannot be, the message is not sent and the error
// names the module's file and the loader's reason (the next message tries again).
MailResult sendMail(const MailMessage& message);

// Where the mail module is looked for: beside the program, else where the build put it; a test
// points it at another file (empty: the usual places again).
void useMailModuleAt(const std::string& path);

}  // namespace os
