// The mail module: hands a message put together by the program to the server through libcurl.
#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "os/smtp_transfer.h"
#include "rt/cp852_literal.h"

namespace {

using namespace rt::cp852_literals;

// libcurl's global set-up must come before any other use of it; call_once makes a second thread
// wait until the first has finished it.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl calls this with the closure set as CURLOPT_DEBUGDATA. The data has no closing zero byte,
// so its size must be used. Message content falls under the default case and is not passed on.
int debugCallback(CURL*, curl_infotype type, char* data, size_t size, void* closure) {
  const auto& t = *static_cast<const os::SmtpTransfer*>(closure);
  const std::string_view text(data, size);
  switch (type) {
    case CURLINFO_TEXT:
      t.seen(t.closure, os::SmtpSeen::kRemark, text);
      break;
    case CURLINFO_HEADER_OUT:
      t.seen(t.closure, os::SmtpSeen::kSent, text);
      break;
    case CURLINFO_HEADER_IN:
      t.seen(t.closure, os::SmtpSeen::kReceived, text);
      break;
    default:
      break;
  }
  return 0;
}

// One deleter serves the three libcurl types; the pointer's type picks the matching free call.
struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlFree>;

// Builds a libcurl list that the caller owns; no items give a null pointer.
CurlPtr<curl_slist> listOf(const std::vector<std::string>& items) {
  CurlPtr<curl_slist> list;
  for (const std::string& item : items) {
    curl_slist* grown = curl_slist_append(list.get(), item.c_str());
    if (grown) {
      (void)list.release();
      // Appending returns the head of the list, normally the pointer already held. It is released
      // first, since reset would otherwise free the very list it is given.
      list.reset(grown);
    }
  }
  return list;
}

// Sends one message and reports how it went. libcurl keeps only pointers to the lists and the mime
// tree, so their owners here must live until curl_easy_perform returns.
os::MailResult send(const os::SmtpTransfer& t) {
  globalInit();
  CurlPtr<CURL> curl(curl_easy_init());
  if (!curl) return {false, "biblioteka SMTP niedostępna"_cp852};
  CURL* c = curl.get();

  CurlPtr<curl_mime> mime(curl_mime_init(c));
  for (const os::SmtpPart& p : t.parts) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    // The data is copied with its size given, so zero bytes inside a part are kept.
    curl_mime_data(part, p.data.data(), p.data.size());
    curl_mime_type(part, p.type.c_str());
    curl_mime_encoder(part, p.encoder.c_str());
    // The final 1 hands the header list over to the part, which frees it.
    if (!p.header.empty()) curl_mime_headers(part, curl_slist_append(nullptr, p.header.c_str()), 1);
  }
  CurlPtr<curl_slist> headers = listOf(t.headers);
  CurlPtr<curl_slist> envelope = listOf(t.envelope);

  curl_easy_setopt(c, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  // libcurl would otherwise read its own built-in bundle and never the one SSL_CERT_FILE names.
  if (!t.authorities.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, t.authorities.c_str());
  // Without both a user and a password no login is set.
  if (!t.user.empty() && !t.password.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, t.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, t.password.c_str());
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN;AUTH=PLAIN");
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, t.mailFrom.c_str());
  // Delivery goes by this list, not by the header lines, so a recipient can be left out of the
  // headers.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, envelope.get());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // A server that stops answering is given up after two minutes without a byte.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 120L);
  char errorText[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  if (t.seen != nullptr) {
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &t);
    // The debug callback is called only when verbose is on.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  }
  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) return {true, {}};
  long reply = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
  // libcurl may leave the buffer empty; the general text for the code is used then. A server reply
  // of 550 adds " (SMTP 550)", while 0 means no reply arrived.
  std::string why = errorText[0] ? errorText : curl_easy_strerror(code);
  if (reply) why += " (SMTP " + std::to_string(reply) + ")";
  return {false, why};
}

}  // namespace

// C linkage keeps the name plain and default visibility exports it, so it can be looked up by name
// in a loaded module. Both pointers must be valid.
extern "C" __attribute__((visibility("default"))) void kvor_smtp_send(const os::SmtpTransfer* t,
                                                                      os::MailResult* result) {
  *result = send(*t);
}
