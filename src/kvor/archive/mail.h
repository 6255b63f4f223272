// E-mail: the user's mail parameters (the MAIL value of the parameter store), their dialog, and the
// message dialog of Alt+S that sends chosen files as attachments.
//
// The record, nine members: 1 mail active (logical), 2 outgoing server, 3 sender address (also the
// login name), 4 password scrambled by CODEPASSWD, 5 trace the sending to a log (logical), 6 port,
// 7 folder the choice of files starts in, 8 erase the files after a successful send (logical),
// 9 send a copy to the sender (logical).
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"

namespace kvor {

// Where the sending is traced when member 5 is set (the current folder).
inline constexpr const char* kMailTraceFile = "MAIL.LOG";

// The record a user without stored parameters has.
rt::ArrayRef defaultMailRecord();

// Reloads the store's values for the current user and takes the MAIL value over the defaults,
// member by member; a member of another type than its default's is not taken.  (READMAILPARAMS)
void READMAILPARAMS();
// Stores the record as the current user's MAIL value; false when it could not be written.
// (WRITEMAILPARAMS)
bool WRITEMAILPARAMS();
// The mail parameter dialog "Obsługa poczty".  (KVORPARSMAIL)
void KVORPARSMAIL();
// The message dialog and the sending: true sent, false failed, nothing when nothing was sent.
// (KVORSENDMAIL)
rt::Value KVORSENDMAIL(const rt::Value& recipients = {}, const rt::Value& subject = {});
// The choice of attachments: full names, none when nothing was chosen.  (GETFILETOSEND)
std::vector<std::string> GETFILETOSEND();
// The body editor.  (MOREBODY)
void MOREBODY(std::string& body);

// A copy of the record; with an array given the record becomes a copy of it.  (GETKVORMAIL)
rt::Value GETKVORMAIL(const rt::Value& record = {});
// Members 1 to 7: the member, set first when the value has the member's type.
rt::Value SETMAILACTIVE(const rt::Value& value = {});
rt::Value SETSERVEROUT(const rt::Value& value = {});
rt::Value SETADRESS(const rt::Value& value = {});
rt::Value SETPASSWORD(const rt::Value& value = {});
rt::Value SETTRACE(const rt::Value& value = {});
rt::Value SETPORT(const rt::Value& value = {});
rt::Value SETOUT(const rt::Value& value = {});
// The recipients and subject KVORSENDMAIL starts with when it is given none.
rt::Value SETSENDTO(const rt::Value& text = {});
rt::Value SETSUBJECT(const rt::Value& text = {});
// Opens a web or mail address with the desktop's program.  (OPENWWW)
void OPENWWW(const rt::Value& address = {});

// What the message dialog hands to the sending: the fields as typed (code page 852).
struct MailDraft {
  std::string recipients;  // addresses separated by ";"
  std::string subject;
  std::string body;  // as the body editor stores it
  int priority = 3;  // 1 high, 3 normal
  std::vector<std::string> files;
};
// Sends the draft with the current record and tells the user how it went; the files are erased
// after a successful send when member 8 says so.  False when it was not sent.
bool sendDraft(const MailDraft& draft);

// Registers the routines the rest of the program calls by name.
void registerMailRoutines();

}  // namespace kvor
