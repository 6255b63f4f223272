// The mail dialogs: the parameters "Obsługa poczty", the message "Przygotowanie wiadomości" of Alt+S
// with its address picker and body editor, and the choice of the files to send.
#include <algorithm>
#include <functional>

#include "kvor/archive/mail.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "kvor/base/password_mask.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/field_checks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/pick_lists.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/save_dialog.h"
#include "kvor/start/user_login.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/utf8_literal.h"
#include "term/hot_keys.h"
#include "term/keys.h"
#include "term/terminal.h"
#include "term/window.h"
#include "ui/memo_editor.h"

namespace kvor {

using namespace rt::cp852_literals;
using namespace rt::utf8_literals;

namespace {

// KVORSENDMAIL pads the recipients to this width before the form opens, and chooseAddresses pads
// them to it again after a choice.
constexpr int kRecipientsLength = 255;
constexpr int kSubjectLength = 60;
constexpr int kBodyLength = 255;

// A text field of a form bound to a text the caller keeps.
BGetRef textField(std::string& text, const char* name, const std::string& picture, const std::string& prompt,
                  int row, rt::BlockRef when = nullptr, rt::BlockRef valid = nullptr) {
  // The block serves both directions: called with a text it stores it, and in both cases it
  // returns the current text. It holds a reference, so the caller's string must outlive the form.
  auto block = rt::makeBlock([&text](rt::Args& args) {
    if (args.count() > 0 && args[0].isText()) text = args[0].text();
    return rt::Value(text);
  });
  return ALERTGET(block, rt::Value(name), picture, when, valid, rt::Value(prompt), {}, {}, {}, rt::Value(row),
                  rt::Value(0));
}

// A button showing a caption followed by what `mark` gives now.
BGetRef markedButton(const std::string& caption, std::function<std::string()> mark,
                     std::function<void()> press, int row, int type, rt::BlockRef when = nullptr) {
  // The mark is worked out whenever the caption is asked for, not when the button is made; a
  // redraw is therefore enough to show a changed state.
  auto shown = rt::makeBlock([caption, mark](rt::Args&) { return rt::Value(caption + mark()); });
  auto action = rt::makeBlock([press](rt::Args&) {
    press();
    return rt::Value(true);
  });
  return BUTTONNEW(rt::Value(shown), rt::Value(action), {}, rt::Value(row), rt::Value(0), type, when);
}

BGetRef checkBox(const std::string& caption, bool& on, int row) {
  // Both functions refer to the caller's bool, which must outlive the form. Pressing flips it, and
  // the caption then gives "[X]" or "[ ]" to match.
  return markedButton(
      caption, [&on] { return std::string(on ? "[X]" : "[ ]"); }, [&on] { on = !on; }, row, kButtonCheck);
}

BGetRef actionButton(const std::string& caption, std::function<void()> press, int row, int column,
                     rt::BlockRef when = nullptr) {
  // The press function is copied into the block, so it may be a temporary; whatever it captures by
  // reference must still live as long as the form.
  auto action = rt::makeBlock([press](rt::Args&) {
    press();
    return rt::Value(true);
  });
  return BUTTONNEW(rt::Value(caption), rt::Value(action), {}, rt::Value(row), rt::Value(column),
                   kButtonAction, when);
}

rt::BlockRef mustBeFilled() {
  // The block expects the field as its first argument and leaves the verdict to NKONTRW. A call
  // without a field object counts as valid.
  return rt::makeBlock([](rt::Args& args) {
    const rt::Value& field = args.count() > 0 ? args[0] : rt::Value();
    if (!field.isObject()) return rt::Value(true);
    return rt::Value(NKONTRW(*std::dynamic_pointer_cast<ui::Get>(field.object())));
  });
}

// A password whose scrambled form holds a control byte would break its line of WPARVAL.INI.
bool storablePassword(const std::string& plain) {
  // The test runs on the scrambled form because that is what gets stored; a plain text that looks
  // harmless can still be refused. The cast matters where char is signed: byte 0xE5 would be -27
  // there and wrongly count as below 0x20.
  const std::string scrambled = CODEPASSWD(plain);
  return std::none_of(scrambled.begin(), scrambled.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The register keys put aside while a mail dialog is open, when a register has them.
class RegisterKeysAside {
 public:
  // A binding on the cursor-up key is taken as the sign that a register's keys are set.
  RegisterKeysAside() : had_(keys().hotKeys().get(term::K_UP) != nullptr) {
    if (had_) SECUNSETT();
  }
  // Runs on every way out of the dialog, early returns included. Without the had_ test it would
  // bind register keys where none were bound before.
  ~RegisterKeysAside() {
    if (had_) SECSETT();
  }
  // A copy would run SECSETT a second time when destroyed.
  RegisterKeysAside(const RegisterKeysAside&) = delete;
  RegisterKeysAside& operator=(const RegisterKeysAside&) = delete;

 private:
  bool had_;  // the cursor keys were bound when the dialog opened
};

// Where the address picker finds its rows: the table to open, the columns to show and the field to
// collect.
struct AddressSource {
  int table;
  const char* alias;
  // The headings are UTF-8 and are converted to code page 852 when the columns are built. The
  // expressions name the alias, so it has to match the alias member.
  const char* columns[3][2];  // heading, expression
  // Looked up by fieldIndex in the table itself, so it is a bare field name without the alias.
  const char* addressField;
};

// The e-mail addresses of this table are held in its TELEX field, as the third column also shows.
constexpr AddressSource kContractors{
    33, "KL", {{"Symbol", "KL->Klient"}, {"Nazwa", "KL->Nazwa1"}, {"E-mail", "KL->Telex"}}, "TELEX"};
constexpr AddressSource kEmployees{
    150,
    "PRACOW",
    {{"Nazwisko", "PRACOW->Nazwisko"}, {"Imię"_utf8, "PRACOW->imie"}, {"E-mail", "PRACOW->email"}},
    "EMAIL"};

// The address picker: the marked rows' addresses appended to the recipients.
void chooseAddresses(std::string& recipients) {
  const AddressSource& source = moduleId() == "HRMO" ? kEmployees : kContractors;
  db::WorkAreas& areas = workAreas();
  // The selected work area is put back on both ways out, so the caller's area is the current one
  // again.
  const int previous = areas.selected();
  // Decides the clean-up: a table that was already open stays open and gets its position back, one
  // opened here is closed again.
  const bool wasOpen = areas.used(source.table);
  if (!wasOpen && !KVOROPEN(source.table, source.alias)) {
    areas.select(previous);
    return;
  }
  areas.select(source.table);
  db::Table& table = *areas.tableIn(source.table);
  // Must be read before the picker and the loop below move the table to other records.
  const uint32_t position = table.recNo();
  rt::ArrayRef columns = rt::Array::make();
  for (const auto& c : source.columns)
    columns->add(rt::arrayOf({rt::Value(rt::utf8ToCp852(c[0])), rt::Value(c[1]), rt::Value("@!")}));
  // The result holds the record numbers of the marked rows; the loop below goes to each of them to
  // fetch its address.
  const rt::ArrayRef marked = MYLISTCHOOSE({}, {}, {}, {}, rt::Value(columns), {},
                                           rt::arrayOf({rt::Value(""), rt::Value(""), rt::Value("Zaz:")}));
  // The recipients arrive padded with blanks, which must go before anything is appended. With "A"
  // typed and rows B and C marked, the result is "A;B;C;".
  std::string text = rt::ALLTRIM(recipients);
  if (!text.empty()) text += ";";
  const int field = table.fieldIndex(source.addressField);
  for (const rt::Value& record : marked->items()) {
    // A table without the address field contributes nothing, but the clean-up below still has to
    // run, hence a break and not a return.
    if (field < 0) break;
    table.goTo(static_cast<uint32_t>(record.numOr(0)));
    const std::string address = rt::ALLTRIM(table.get(field).textOr());
    if (!address.empty()) text += address + ";";
  }
  // The reference to the table must not be used once KVORCLOSE has run.
  if (wasOpen)
    table.goTo(position);
  else
    KVORCLOSE(rt::Value(source.table));
  areas.select(previous);
  // With nothing typed and nothing chosen, the recipients keep their blank padding as they were.
  if (!text.empty()) recipients = rt::PADR(text, kRecipientsLength);
}

// Both descriptor members must be positive; one that is not a number counts as 0. askMessage
// offers the address picker only when this holds.
bool dataSetChosen() { return SETDRVRPAR(1).numOr(0) > 0 && SETDRVRPAR(4).numOr(0) > 0; }

// The message form; true when it was confirmed with recipients.
bool askMessage(std::string& recipients, std::string& subject, std::string& body, int& priority) {
  // Declared ahead of the radio buttons because their press functions refer to this vector. It is
  // filled only after they are made, and must live as long as the form.
  std::vector<BGetRef> buttons;
  rt::ArrayRef form = rt::Array::make();
  // The fields show 52 columns so that the dialog with its buttons fits the 80 columns of the screen.
  const BGetRef recipientsField = textField(recipients, "cAdresat", "@S52", "Adresat: ", 0);
  form->add(rt::Value(recipientsField));
  if (dataSetChosen())
    form->add(rt::Value(actionButton(
        "Wybór"_cp852,
        [&] {
          // The picker changes the string behind the field, so the field has to be redrawn to show
          // it.
          chooseAddresses(recipients);
          recipientsField->display();
        },
        0, 63)));
  form->add(rt::Value(textField(subject, "cTemat", "@S52", "  Temat: ", 1)));
  const BGetRef bodyField = textField(body, "cTresc", "@S52", "  Treść: "_cp852, 2);
  form->add(rt::Value(bodyField));
  form->add(rt::Value(actionButton(
      "Więcej"_cp852,
      [&] {
        MOREBODY(body);
        bodyField->display();
      },
      2, 63)));
  // Each radio button shows its prompt, its marker and its description.
  auto radio = [&](const std::string& prompt, int value, const char* description, int row) {
    // The value and description are captured by copy, since they are parameters of this lambda and
    // are gone when the button is drawn. The priority and the button list belong to askMessage and
    // are captured by reference.
    return markedButton(
        prompt,
        [&priority, value, description] {
          return std::string(priority == value ? "(■)"_cp852 : "( )") + description;
        },
        [&priority, value, &buttons] {
          // Both buttons are redrawn so that the former choice loses its mark: pressing the second
          // one changes the priority from 3 to 1, and the first then shows "( )".
          priority = value;
          for (const BGetRef& b : buttons) b->display();
        },
        row, kButtonRadio);
  };
  buttons.push_back(radio("Ważność: "_cp852, 3, " Normalna", 3));
  buttons.push_back(radio("         ", 1, " Wysoka", 4));
  for (const BGetRef& b : buttons) form->add(rt::Value(b));
  form->add(rt::Value(BUTTONOK({}, {}, rt::Value(6), rt::Value(10))));
  // The form is reused on each turn and its fields are bound to the same strings, so a refused
  // message reopens with everything the user typed.
  for (;;) {
    if (MYALERT(rt::Value("Przygotowanie wiadomości"_cp852), rt::Value(form)) != 1) return false;
    // Trimmed first, because an untouched field is a row of blanks and not an empty string.
    if (!rt::ALLTRIM(recipients).empty()) return true;
    MYALERT(rt::Value("Pole musi być wypełnione!"_cp852));
  }
}

}  // namespace

std::vector<std::string> GETFILETOSEND() {
  // Called without a value, SETOUT only reads member 7, the folder in which the choice starts.
  const rt::Value folder = SETOUT();
  return chooseFilesToOpen(
      "Wybór załączników do wysyłki"_cp852,
      {{"Wszystkie pliki", "*.*"}, {"Wydruki", "*.prn"}, {"Pliki tekstowe", "*.txt"}, {"Pliki PDF", "*.pdf"}},
      rt::ALLTRIM(folder.textOr()));
}

void MOREBODY(std::string& body) {
  // A window of its own over the screen's rows: the message dialog below it is too small to hold it.
  term::WindowSpec shape;
  // Fifteen rows starting at row 5 cover rows 5 to 19 over the full width.
  shape.row = 5;
  shape.col = 0;
  shape.rows = 15;
  shape.cols = term::kScreenCols;
  shape.titleBar = false;
  shape.onTerminal = true;
  term::terminal().openWindow(shape);
  // Measured after the window has been opened, so that the frame and the editor follow its size.
  const int last = scr().maxRow(), right = scr().maxCol();
  scr().clearAll();
  scr().box(0, 0, last, right, term::kFrameSingle);
  scr().put(1, 1, "Ctrl+W - wyjście z zapisem; Esc - rezygnacja"_cp852);
  const std::string colour = scr().setColour(colourVariable("C_I1"));
  // Lines wrap one column short of the window so that the cursor after a full line stays in view.
  ui::MemoEditor editor(2, 1, last - 1, right - 1, rt::ALLTRIM(body), true, right - 2);
  // False means the user gave up. The colour and the window are restored before that is acted on,
  // so both outcomes leave the screen as it was.
  const bool kept = editor.run();
  scr().setColour(colour);
  term::terminal().closeWindow();
  if (!kept) return;
  body = rt::ALLTRIM(editor.text());
  // A short text is widened again to give the form's field room for typing: 10 characters become
  // 255, while 200 stay 200.
  if (body.size() < 60) body = rt::PADR(body, kBodyLength);
}

rt::Value KVORSENDMAIL(const rt::Value& recipientsArg, const rt::Value& subjectArg) {
  // Without arguments these calls only read the presets and leave them in place for the next
  // message.
  const rt::Value presetRecipients = SETSENDTO(), presetSubject = SETSUBJECT();
  // An argument that is text wins even when empty; otherwise the preset is used, or blanks if
  // there is none.
  std::string recipients =
      rt::PADR(recipientsArg.isText() ? recipientsArg.text() : presetRecipients.textOr(), kRecipientsLength);
  std::string subject =
      rt::PADR(subjectArg.isText() ? subjectArg.text() : presetSubject.textOr(), kSubjectLength);
  std::string body(kBodyLength, ' ');
  int priority = 3;
  const rt::Value record = GETKVORMAIL();
  // GETKVORMAIL accepts an array of any length as the new record, so the size is checked before
  // members are used.
  if (!record.isArray() || record.array()->size() != 9) {
    MYALERT(rt::Value("Brak parametrów poczty."_cp852));
    return {};
  }
  // Alt+S stays off until this function returns, which keeps the dialog from being opened on top
  // of itself.
  term::HotKeyPause noAltS(keys().hotKeys(), term::K_ALT_S, term::K_ALT_S);
  if (!record.array()->get(1).logicalOr(false)) {
    MYALERT(rt::Value("Obsługa poczty nieaktywna."_cp852));
    return {};
  }
  MailDraft draft;
  // The files are chosen before the message is written, so choosing none ends the matter without
  // showing the form.
  draft.files = GETFILETOSEND();
  if (draft.files.empty()) {
    MYALERT(rt::Value("Nie wybrano plików do wysłania."_cp852));
    return {};
  }
  // Stays in force until the function returns, so the register keys are also aside while the draft
  // is sent.
  RegisterKeysAside registerKeys;
  CMT("Proszę czekać, trwa wysyłanie poczty..."_cp852);
  keys().clear();
  if (!askMessage(recipients, subject, body, priority)) {
    MYALERT(rt::Value("Rezygnacja z wysłania poczty."_cp852));
    CMT("");
    return {};
  }
  draft.recipients = recipients;
  draft.subject = subject;
  draft.body = body;
  draft.priority = priority;
  // From here the result is true or false. The earlier exits return an empty value, which tells
  // the caller that no sending was tried.
  return rt::Value(sendDraft(draft));
}

void KVORPARSMAIL() {
  term::HotKeyPause noAltS(keys().hotKeys(), term::K_ALT_S, term::K_ALT_S);
  // A copy of the record: the dialog works on local values, and leaving it without confirming
  // changes nothing.
  const rt::ArrayRef r = GETKVORMAIL().array();
  bool active = r->get(1).logicalOr(false), trace = r->get(5).logicalOr(false);
  // The fallback true matches the defaults of members 8 and 9.
  bool erase = r->get(8).logicalOr(true), copy = r->get(9).logicalOr(true);
  std::string server = rt::PADR(r->get(2).textOr(), 40), sender = rt::PADR(r->get(3).textOr(), 40);
  std::string folder = rt::PADR(r->get(7).textOr(), 60);
  // CODEPASSWD is used in both directions: here it turns the stored form into the plain password,
  // and when the record is rebuilt below it scrambles it again.
  std::string password = CODEPASSWD(r->get(4).textOr());
  rt::Value port = rt::Value(static_cast<int>(r->get(6).numOr(25)));
  // Refers to the local flag, so ticking or clearing the first box decides at once whether the
  // fields below can be entered.
  auto whileActive = rt::makeBlock([&active](rt::Args&) { return rt::Value(active); });

  rt::ArrayRef form = rt::Array::make();
  form->add(rt::Value(checkBox("        Obsługa poczty aktywna: "_cp852, active, 1)));
  // 40 and 60 characters scroll in narrower fields so that the dialog fits the screen.
  form->add(rt::Value(textField(server, "cSerwer", "@S30", "     Serwer poczty wychodzącej: "_cp852, 3,
                                whileActive, mustBeFilled())));
  form->add(rt::Value(actionButton(
      "Hasło"_cp852,
      [&password] {
        // Without a typed text the present password is kept, and the same holds when the new one
        // is refused below.
        const rt::Value typed = H_GETBOXED("Hasło dostępu do serwera"_cp852, {}, {}, 20);
        if (!typed.isText()) return;
        if (!storablePassword(typed.text())) {
          MYALERT(rt::Value("Tego hasła nie można zapisać w parametrach."_cp852));
          return;
        }
        password = typed.text();
      },
      3, 63, whileActive)));
  form->add(rt::Value(textField(sender, "cNadawca", "@S30", "                 Adres nadawcy: ", 4,
                                whileActive, mustBeFilled())));
  form->add(rt::Value(checkBox("       Kopia poczty do nadawcy: ", copy, 5)));
  form->add(rt::Value(checkBox("Zapis historii wysyłki do logu: "_cp852, trace, 6)));
  auto portBlock = rt::makeBlock([&port](rt::Args& args) {
    // Only a number replaces the port; any other value leaves it as it is.
    if (args.count() > 0 && args[0].isNumber()) port = args[0];
    return port;
  });
  form->add(rt::Value(ALERTGET(portBlock, rt::Value("nPort"), "99999", whileActive, mustBeFilled(),
                               rt::Value("                   Numer portu: "), {}, {}, {}, rt::Value(7),
                               rt::Value(0))));
  form->add(rt::Value(textField(folder, "cFolder", "@S37", "      Folder plików do wysyłki: "_cp852, 8,
                                whileActive, mustBeFilled())));
  form->add(rt::Value(checkBox("  Kasowanie plików po wysłaniu: "_cp852, erase, 9)));
  // Any answer but 1 leaves both the record in memory and the stored parameters untouched.
  if (MYALERT(rt::Value("Obsługa poczty"_cp852), rt::Value(form)) != 1) return;

  // The nine values must stand in the record's member order. The texts lose their field padding,
  // and a port of 0 becomes 25.
  const rt::ArrayRef updated =
      rt::Array::of({rt::Value(active), rt::Value(rt::ALLTRIM(server)), rt::Value(rt::ALLTRIM(sender)),
                     rt::Value(CODEPASSWD(password)), rt::Value(trace),
                     rt::Value(port.numOr(0) == 0 ? 25 : static_cast<int>(port.numOr(25))),
                     rt::Value(rt::ALLTRIM(folder)), rt::Value(erase), rt::Value(copy)});
  // The record has to be replaced first, because WRITEMAILPARAMS takes no argument and stores the
  // one held in memory.
  GETKVORMAIL(rt::Value(updated));
  WRITEMAILPARAMS();
}

}  // namespace kvor
