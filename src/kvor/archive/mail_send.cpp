// The sending of a prepared message: the texts turned into ISO-8859-2, the recipients checked and
// handed with the attachments to the SMTP client, and the files erased after a successful send.
#include <algorithm>

#include "kvor/archive/mail.h"
#include "kvor/base/code_page.h"
#include "kvor/base/password_mask.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/messages.h"
#include "os/files.h"
#include "os/smtp.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "ui/memo_text.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr int kCp852 = 2;
constexpr int kIso88592 = 5;

std::string toIso(std::string_view cp852) { return CPXCHANGE(cp852, kCp852, kIso88592); }

bool controlByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// An address as a message can name it: control bytes shown as "?".
std::string shown(std::string address) {
  std::replace_if(address.begin(), address.end(), controlByte, '?');
  return address;
}

// The body editor ends wrapped lines with byte 141 and LF; that byte is a letter in code page 852,
// so a wrapped line goes out joined by a blank, and every other line end as CR LF.
std::string bodyLines(const std::string& body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == ui::kSoftBreak && i + 1 < body.size() && body[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
      out += "\r\n";
      ++i;
    } else if (body[i] == '\n' || body[i] == '\r') {
      out += "\r\n";
    } else {
      out += body[i];
    }
  }
  return out;
}

// The name part of a DOS path.
std::string baseName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool sendDraft(const MailDraft& draft) {
  const rt::Value record = GETKVORMAIL();
  const rt::ArrayRef r = record.array();
  const std::string sender = rt::ALLTRIM(r->get(3).textOr());
  std::vector<std::string> addresses;
  const std::string typed = rt::ALLTRIM(draft.recipients);
  for (size_t start = 0; start <= typed.size();) {
    const size_t end = std::min(typed.find(';', start), typed.size());
    std::string address = rt::ALLTRIM(typed.substr(start, end - start));
    if (!address.empty()) addresses.push_back(address);
    start = end + 1;
  }
  if (!addresses.empty() && r->get(9).logicalOr(false)) addresses.push_back(sender);
  // An address is a line of the envelope: a CR or LF in it would add commands of its own.
  for (const std::string& address : addresses) {
    if (std::none_of(address.begin(), address.end(), controlByte)) continue;
    MYALERT(rt::Value("Niepoprawny adres e-mail: "_cp852 + shown(address)));
    return false;
  }

  os::MailMessage m;
  m.server = rt::ALLTRIM(r->get(2).textOr());
  m.port = static_cast<int>(r->get(6).numOr(25));
  m.sender = toIso(sender);
  for (const std::string& address : addresses) m.recipients.push_back(toIso(address));
  m.subject = toIso(draft.subject);
  m.body = toIso(bodyLines(draft.body));
  for (const std::string& file : draft.files) m.attachments.push_back({file, toIso(baseName(file))});
  m.user = m.sender;
  m.password = CODEPASSWD(r->get(4).textOr());
  m.priority = draft.priority == 1 ? 1 : 3;
  if (r->get(5).logicalOr(false)) m.traceFile = kMailTraceFile;

  // The form's help line took the message line's place; the wait for the server is told again.
  CMT("Proszę czekać, trwa wysyłanie poczty..."_cp852);
  const os::MailResult result = os::sendMail(m);
  if (result.sent) {
    MYALERT(rt::Value("Poczta została wysłana."_cp852));
    if (r->get(8).logicalOr(false))
      for (const std::string& file : draft.files) os::eraseFile(file);
  } else {
    MYALERT(rt::Value("Wystąpił błąd podczas wysyłania poczty.;"_cp852 + result.error));
  }
  CMT("");
  return result.sent;
}

}  // namespace kvor
