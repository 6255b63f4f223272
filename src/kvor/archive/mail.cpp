/*
 * Keeps the mail record and the preset recipients and subject in one static state, and moves the
 * record between the parameter store and its users. READMAILPARAMS rebuilds the record from
 * defaults and stored values, the SET functions read or change single parts, and GETKVORMAIL
 * copies or replaces it whole. Changes stay in memory until WRITEMAILPARAMS stores the record; the
 * two presets are not stored with it.
 */
#include "kvor/archive/mail.h"

#include "kvor/base/current_user.h"
#include "kvor/start/parameters.h"
#include "os/process.h"
#include "rt/routines.h"
#include "rt/strings.h"

namespace kvor {

namespace {

// Must equal the number of members in defaultMailRecord, since READMAILPARAMS indexes that record
// up to this number.
constexpr size_t kMembers = 9;

// The module's one record for the run, with the presets KVORSENDMAIL starts from.
struct MailState {
  rt::ArrayRef record = defaultMailRecord();
  rt::Value recipients;
  rt::Value subject;
};

// Created on first use with the default record, so the setters work even before READMAILPARAMS has
// run.
MailState& state() {
  static MailState s;
  return s;
}

bool sameType(const rt::Value& a, const rt::Value& b) { return a.typeLetter() == b.typeLetter(); }

// Member n of the record, set first when the value has the type of that member's default.
rt::Value member(size_t n, const rt::Value& value) {
  // Taken by reference, so the assignment below changes the module's record itself. A value of the
  // wrong type only reads: SETPORT with a text returns the present port unchanged.
  rt::ArrayRef& record = state().record;
  if (!record || record->size() < n) return {};
  if (sameType(value, defaultMailRecord()->at(n))) record->at(n) = value;
  return record->at(n);
}

// Empty text is still text and clears the preset; a value of another type leaves it and just
// returns it.
rt::Value preset(rt::Value& slot, const rt::Value& text) {
  if (text.isText()) slot = text;
  return slot;
}

// A missing argument becomes an empty value, which lets a routine called by name without arguments
// act as a getter.
rt::Value arg(rt::Args& a, size_t i) { return i < a.count() ? a[i] : rt::Value(); }

}  // namespace

rt::ArrayRef defaultMailRecord() {
  return rt::Array::of({rt::Value(false), rt::Value(""), rt::Value(""), rt::Value(""), rt::Value(false),
                        rt::Value(25), rt::Value(""), rt::Value(true), rt::Value(true)});
}

void READMAILPARAMS() {
  // Must come before GETPARVAL, which reads from the values loaded here.
  READVALPRMS(rt::Value(USER_IDENT()));
  rt::ArrayRef record = defaultMailRecord();
  const rt::Value stored = GETPARVAL("MAIL");
  // The value is shared with the suite's other programs: a member is taken only with the type the
  // record needs there, and members past the ninth lie outside the record.
  if (stored.isArray())
    for (size_t n = 1; n <= kMembers && n <= stored.array()->size(); ++n)
      if (sameType(stored.array()->at(n), record->at(n))) record->at(n) = stored.array()->at(n);
  state().record = record;
}

bool WRITEMAILPARAMS() {
  // The copy keeps later changes of the record out of the value handed to the store.
  return UPDATEVALPRM("MAIL", rt::Value(USER_IDENT()), rt::Value(state().record).deepCopy());
}

rt::Value GETKVORMAIL(const rt::Value& record) {
  // Copied before the replacement below, so the caller receives the former record, as it needs for
  // restoring it later.
  const rt::Value copy = rt::Value(state().record).deepCopy();
  if (record.isArray()) state().record = record.deepCopy().array();
  return copy;
}

rt::Value SETMAILACTIVE(const rt::Value& value) { return member(1, value); }
rt::Value SETSERVEROUT(const rt::Value& value) { return member(2, value); }
rt::Value SETADRESS(const rt::Value& value) { return member(3, value); }
rt::Value SETPASSWORD(const rt::Value& value) { return member(4, value); }
rt::Value SETTRACE(const rt::Value& value) { return member(5, value); }
rt::Value SETPORT(const rt::Value& value) { return member(6, value); }
rt::Value SETOUT(const rt::Value& value) { return member(7, value); }
rt::Value SETSENDTO(const rt::Value& text) { return preset(state().recipients, text); }
rt::Value SETSUBJECT(const rt::Value& text) { return preset(state().subject, text); }

void OPENWWW(const rt::Value& address) {
  if (!address.isText() || rt::ALLTRIM(address.text()).empty()) return;
  // One argument of its own: the address is never read by a shell.
  os::startDetached("xdg-open", {rt::ALLTRIM(address.text())});
}

void registerMailRoutines() {
  rt::defineRoutine("READMAILPARAMS", [](rt::Args&) {
    READMAILPARAMS();
    return rt::Value();
  });
  rt::defineRoutine("WRITEMAILPARAMS", [](rt::Args&) { return rt::Value(WRITEMAILPARAMS()); });
  rt::defineRoutine("KVORPARSMAIL", [](rt::Args&) {
    KVORPARSMAIL();
    return rt::Value();
  });
  rt::defineRoutine("KVORSENDMAIL", [](rt::Args& a) { return KVORSENDMAIL(arg(a, 0), arg(a, 1)); });
  rt::defineRoutine("GETKVORMAIL", [](rt::Args& a) { return GETKVORMAIL(arg(a, 0)); });
  rt::defineRoutine("SETMAILACTIVE", [](rt::Args& a) { return SETMAILACTIVE(arg(a, 0)); });
  rt::defineRoutine("SETSERVEROUT", [](rt::Args& a) { return SETSERVEROUT(arg(a, 0)); });
  rt::defineRoutine("SETADRESS", [](rt::Args& a) { return SETADRESS(arg(a, 0)); });
  rt::defineRoutine("SETPASSWORD", [](rt::Args& a) { return SETPASSWORD(arg(a, 0)); });
  rt::defineRoutine("SETTRACE", [](rt::Args& a) { return SETTRACE(arg(a, 0)); });
  rt::defineRoutine("SETPORT", [](rt::Args& a) { return SETPORT(arg(a, 0)); });
  rt::defineRoutine("SETOUT", [](rt::Args& a) { return SETOUT(arg(a, 0)); });
  rt::defineRoutine("SETSENDTO", [](rt::Args& a) { return SETSENDTO(arg(a, 0)); });
  rt::defineRoutine("SETSUBJECT", [](rt::Args& a) { return SETSUBJECT(arg(a, 0)); });
  rt::defineRoutine("OPENWWW", [](rt::Args& a) {
    OPENWWW(arg(a, 0));
    return rt::Value();
  });
}

}  // namespace kvor
