#include "os/smtp.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

#include "os/environment.h"
#include "os/files.h"
#include "os/path_mapper.h"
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

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

  void seen(curl_infotype type, std::string_view data) {
    switch (type) {
      case CURLINFO_TEXT:
        line("* " + std::string(data));
        break;
      case CURLINFO_HEADER_OUT:
        if (data.size() >= 4 && std::equal(data.begin(), data.begin() + 4, "AUTH",
                                           [](char a, char b) { return (a & ~0x20) == b; })) {
          inLogin_ = true;
          line("> AUTH ***");
        } else if (!inLogin_) {
          line("> " + std::string(data));
        }
        break;
      case CURLINFO_HEADER_IN:
        // The server's challenges belong to the login; its final answer ends it.
        if (inLogin_ && data.starts_with("334")) break;
        inLogin_ = false;
        line("< " + std::string(data));
        break;
      default:
        break;
    }
  }

 private:
  int fd_ = -1;           // the log, open for appending
  bool inLogin_ = false;  // between AUTH and the server's final answer to it
};

int traceCallback(CURL*, curl_infotype type, char* data, size_t size, void* trace) {
  static_cast<Trace*>(trace)->seen(type, std::string_view(data, size));
  return 0;
}

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlFree>;

void append(CurlPtr<curl_slist>& list, const std::string& item) {
  curl_slist* grown = curl_slist_append(list.get(), item.c_str());
  if (grown) {
    (void)list.release();
    list.reset(grown);
  }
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
  globalInit();
  CurlPtr<CURL> curl(curl_easy_init());
  if (!curl) return {false, "biblioteka SMTP niedostępna"_cp852};
  CURL* c = curl.get();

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

  CurlPtr<curl_mime> mime(curl_mime_init(c));
  curl_mimepart* text = curl_mime_addpart(mime.get());
  curl_mime_data(text, m.body.data(), m.body.size());
  curl_mime_type(text, ("text/plain; charset=" + m.charset).c_str());
  curl_mime_encoder(text, "quoted-printable");
  for (size_t i = 0; i < m.attachments.size(); ++i) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_data(part, contents[i].data(), contents[i].size());
    curl_mime_type(part, "application/octet-stream");
    curl_mime_encoder(part, "base64");
    // The name is given as a header of the part's own so that a name outside ASCII is encoded.
    std::string name = m.attachments[i].name;
    std::replace_if(
        name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }, '_');
    curl_slist* own = curl_slist_append(
        nullptr, ("Content-Disposition: attachment; " + filenameParameter(name, m.charset)).c_str());
    curl_mime_headers(part, own, 1);
  }

  CurlPtr<curl_slist> headers;
  append(headers, dateHeader());
  append(headers, "From: <" + m.sender + ">");
  append(headers, "To: " + joined(m.recipients, ", "));
  append(headers, "Subject: " + encodeHeaderText(m.subject, m.charset));
  append(headers, priorityHeader(m.priority));
  if (m.priority == 1) append(headers, "Importance: High");
  CurlPtr<curl_slist> envelope;
  for (const std::string& r : m.recipients) append(envelope, "<" + r + ">");

  const std::string url = "smtp://" + m.server + ":" + std::to_string(m.port);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  // libcurl would otherwise read its own built-in bundle and never the one SSL_CERT_FILE names.
  const std::string authorities = getEnv("SSL_CERT_FILE");
  if (!authorities.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, authorities.c_str());
  if (!m.user.empty() && !m.password.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, m.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m.password.c_str());
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN;AUTH=PLAIN");
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, ("<" + m.sender + ">").c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, envelope.get());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // A server that stops answering is given up after two minutes without a byte.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 120L);
  char errorText[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  Trace trace(m.traceFile);
  if (trace.on()) {
    trace.line("* " + std::string(dateHeader()).substr(6) + " -> " + url);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, traceCallback);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &trace);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  }
  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) return {true, {}};
  long reply = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
  std::string why = errorText[0] ? errorText : curl_easy_strerror(code);
  if (reply) why += " (SMTP " + std::to_string(reply) + ")";
  trace.line("* " + why);
  return {false, why};
}

}  // namespace os
