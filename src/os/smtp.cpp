#include "os/smtp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "os/environment.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "os/shared_library.h"
#include "os/smtp_transfer.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"

namespace os {

using namespace rt::cp852_literals;

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[v & 63] : '=';
  }
  return out;
}

bool plainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

bool hasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// A file name as an RFC 2231 parameter value when it is not plain ASCII (percent-encoded bytes of
// the character set), so that no quote or byte of it can end the header.
std::string filenameParameter(const std::string& name, const std::string& charset) {
  if (plainAscii(name) && name.find_first_of("\"\\") == std::string::npos) return "filename=\"" + name + "\"";
  std::string out = "filename*=" + charset + "''";
  char hex[4];
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '.' || b == '-' ||
        b == '_') {
      out += c;
    } else {
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    }
  }
  return out;
}

// The date of the message in the form the mail headers use.
std::string dateHeader() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "Date: %a, %d %b %Y %H:%M:%S %z", &local);
  return buffer;
}

std::string priorityHeader(int priority) {
  return priority == 1 ? "X-Priority: 1 (Highest)" : "X-Priority: 3 (Normal)";
}

// The trace of the dialogue: what the server and the client said, never the login exchange (the
// password, even base64-encoded, must not reach a file) and never the message itself.
class Trace {
 public:
  explicit Trace(const std::string& dosPath) {
    if (dosPath.empty()) return;
    auto host = hostPath(dosPath);
    if (!host.ok()) return;
    // No waiting on a pipe and no following a link someone put in the log's place.
    fd_ =
        ::open(host.value.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd_ >= 0 && (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Trace() {
    if (fd_ >= 0) ::close(fd_);
  }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool on() const { return fd_ >= 0; }

  void line(std::string_view text) {
    if (fd_ < 0) return;
    std::string out(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    out += "\r\n";
    if (::write(fd_, out.data(), out.size()) < 0) return;
  }

  void seen(SmtpSeen what, std::string_view data) {
    switch (what) {
      case SmtpSeen::kRemark:
        line("* " + std::string(data));
        break;
      case SmtpSeen::kSent:
        if (data.size() >= 4 && std::equal(data.begin(), data.begin() + 4, "AUTH",
                                           [](char a, char b) { return (a & ~0x20) == b; })) {
          inLogin_ = true;
          line("> AUTH ***");
        } else if (!inLogin_) {
          line("> " + std::string(data));
        }
        break;
      case SmtpSeen::kReceived:
        // The server's challenges belong to the login; its final answer ends it.
        if (inLogin_ && data.starts_with("334")) break;
        inLogin_ = false;
        line("< " + std::string(data));
        break;
    }
  }

 private:
  int fd_ = -1;           // the log, open for appending
  bool inLogin_ = false;  // between AUTH and the server's final answer to it
};

void traceSeen(void* trace, SmtpSeen what, std::string_view data) {
  static_cast<Trace*>(trace)->seen(what, data);
}

LateModule& mailModule() {
  static LateModule* m = new LateModule(kMailModuleFile, KVOR_MAIL_BUILT, kSmtpEntry);
  return *m;
}

bool plainServerName(const std::string& server) {
  return !server.empty() && std::all_of(server.begin(), server.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
           c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
  });
}

// What the message and its envelope are refused for, before anything goes out.
std::string refusal(const MailMessage& m) {
  if (!plainServerName(m.server)) return "niepoprawna nazwa serwera: " + m.server;
  if (m.port < 1 || m.port > 65535) return "niepoprawny numer portu: " + std::to_string(m.port);
  if (!plainMailAddress(m.sender)) return "niepoprawny adres nadawcy: " + m.sender;
  if (m.recipients.empty()) return "brak adresatów"_cp852;
  for (const std::string& r : m.recipients)
    if (!plainMailAddress(r)) return "niepoprawny adres: " + r;
  if (hasControl(m.charset) || m.charset.find_first_of(" ?;\"'") != std::string::npos)
    return "niepoprawny zestaw znaków: "_cp852 + m.charset;
  if (hasControl(m.user)) return "niepoprawna nazwa użytkownika"_cp852;
  return {};
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : separator) + item;
  return out;
}

}  // namespace

bool plainMailAddress(const std::string& address) {
  return !address.empty() && !hasControl(address) &&
         address.find_first_of(" <>,;\"'()[]\\") == std::string::npos;
}

std::string encodeHeaderText(const std::string& text, const std::string& charset) {
  if (plainAscii(text)) return text;
  // An encoded word is at most 75 characters: 42 bytes make 56 base64 characters.
  constexpr size_t kBytesPerWord = 42;
  std::string out;
  for (size_t i = 0; i < text.size(); i += kBytesPerWord)
    out += (out.empty() ? "" : " ") + ("=?" + charset + "?B?" + base64(text.substr(i, kBytesPerWord)) + "?=");
  return out;
}

MailResult sendMail(const MailMessage& m) {
  if (std::string why = refusal(m); !why.empty()) return {false, why};
  std::string modulePath, reason;
  const auto send = reinterpret_cast<SmtpEntry>(mailModule().entry(modulePath, reason));
  if (send == nullptr)
    return {false, "Nie można załadować biblioteki poczty "_cp852 + rt::utf8ToCp852(modulePath) + " (" +
                       rt::utf8ToCp852(reason) + ")"};

  // The attachments are read first: a file that cannot be read stops the message before any
  // connection is made.
  std::vector<std::string> contents;
  for (const MailAttachment& a : m.attachments) {
    auto bytes = readFile(a.dosPath, kMailAttachmentLimit);
    if (!bytes.ok())
      return {false, "nie można odczytać pliku "_cp852 + a.dosPath + " (błąd "_cp852 +
                         std::to_string(bytes.error) + ")"};
    contents.push_back(std::move(bytes.value));
  }

  SmtpTransfer t;
  t.parts.push_back({m.body, "text/plain; charset=" + m.charset, "quoted-printable", ""});
  for (size_t i = 0; i < m.attachments.size(); ++i) {
    // The name is given as a header of the part's own so that a name outside ASCII is encoded.
    std::string name = m.attachments[i].name;
    std::replace_if(
        name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }, '_');
    t.parts.push_back({contents[i], "application/octet-stream", "base64",
                       "Content-Disposition: attachment; " + filenameParameter(name, m.charset)});
  }
  t.headers = {dateHeader(), "From: <" + m.sender + ">", "To: " + joined(m.recipients, ", "),
               "Subject: " + encodeHeaderText(m.subject, m.charset), priorityHeader(m.priority)};
  if (m.priority == 1) t.headers.push_back("Importance: High");
  for (const std::string& r : m.recipients) t.envelope.push_back("<" + r + ">");
  t.url = "smtp://" + m.server + ":" + std::to_string(m.port);
  t.mailFrom = "<" + m.sender + ">";
  t.authorities = getEnv("SSL_CERT_FILE");
  if (!m.user.empty() && !m.password.empty()) {
    t.user = m.user;
    t.password = m.password;
  }
  Trace trace(m.traceFile);
  if (trace.on()) {
    trace.line("* " + std::string(dateHeader()).substr(6) + " -> " + t.url);
    t.seen = traceSeen;
    t.closure = &trace;
  }
  MailResult result;
  send(&t, &result);
  if (!result.sent) trace.line("* " + result.error);
  return result;
}

void useMailModuleAt(const std::string& path) { mailModule().useAt(path); }

}  // namespace os
