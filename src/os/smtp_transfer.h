// The mail server's client lives in a module of its own (libkvor_mail.so with the system's SMTP
// library and everything it pulls in), opened at the first message: a user who never sends mail
// never waits for those libraries at start-up.  The message is put together in the program; the
// module only hands it to the server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/smtp.h"

namespace os {

// One part of the message's body: the bytes, their type, how they are encoded on the way and a
// header of the part's own ("" for none).
struct SmtpPart {
  std::string_view data;
  std::string type;
  std::string encoder;
  std::string header;
};

// What the dialogue with the server showed: the library's own remarks, what was sent, what came back.
enum class SmtpSeen { kRemark, kSent, kReceived };

struct SmtpTransfer {
  std::string url;                    // smtp://server:port
  std::string mailFrom;               // the envelope's sender, in angle brackets
  std::vector<std::string> envelope;  // the recipients, in angle brackets
  std::vector<std::string> headers;   // whole header lines
  std::vector<SmtpPart> parts;
  std::string user, password;  // both set, or no login
  std::string authorities;     // a file of certificate authorities; "" for the library's own
  // Called with each piece of the dialogue when set.
  void (*seen)(void* closure, SmtpSeen what, std::string_view data) = nullptr;
  void* closure = nullptr;
};

// The module's one exported entry point: sends the message, blocking until the server has answered
// or the connection failed, and says how it went in the result.
using SmtpEntry = void (*)(const SmtpTransfer*, MailResult*);
inline constexpr const char* kSmtpEntry = "kvor_smtp_send";
inline constexpr const char* kMailModuleFile = "libkvor_mail.so";

}  // namespace os
