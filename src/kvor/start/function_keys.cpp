/*
 * Keeps the function-key texts, turns them into code blocks and types their results when a key is
 * pressed. Texts arrive from the key file through READTKLAW or from the form in DEFF, and both
 * pass them to compileKeyText, which fills TKLAWBLOCK. The hot keys hold the blocks of TKLAWEVAL,
 * which look up TKLAWBLOCK at each press, so newly compiled texts work without installing the keys
 * again. createFunctionKeyArrays must run before CZYT_DEF_KLAW, which installs nothing while
 * TKLAWEVAL is missing.
 */
#include "kvor/start/function_keys.h"

#include <string>

#include "kvor/base/error_output.h"
#include "kvor/base/whole_file.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/draw.h"
#include "kvor/start/module_files.h"
#include "kvor/start/var_save.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/expression.h"
#include "rt/memfile.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"
#include "term/terminal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr size_t kMembers = 12;
constexpr int kFieldWidth = 40;

// Returns the program variable's own array, so changes made through it are seen by the whole
// program. A missing variable, or an array of fewer than twelve members, is replaced by a new one
// without copying old members.
rt::ArrayRef programArray(const char* name) {
  rt::Value v = rt::Variables::get(name);
  if (v.isArray() && v.array()->size() >= kMembers) return v.array();
  rt::ArrayRef a = rt::Array::make(kMembers);
  rt::Variables::assign(name, rt::Value(a));
  return a;
}

rt::ArrayRef keyTexts() { return programArray("TKLAWSTRING"); }
rt::ArrayRef keyBlocks() { return programArray("TKLAWBLOCK"); }

std::string memName(int member) { return "DEFMEM" + std::to_string(member); }

std::string fileOrDefault(const rt::Value& file) {
  return file.isText() && !file.text().empty() ? file.text() : PATHDEF();
}

// The block written in the text, when the text is one that compiles as data.
rt::Value restrictedBlock(const std::string& text) {
  rt::Value result;
  // The guard covers compiling and evaluating. Evaluating gives the block without running its
  // body, which waits for a key press. A text such as {1, 2} yields no block, so the result is nil
  // and the caller falls back to plain text.
  rt::ErrorRef error = rt::guarded([&] {
    rt::ExpressionRef compiled = rt::compileExpression(text, rt::ExprMode::Restricted);
    if (compiled) result = compiled->eval();
  });
  return !error && result.isBlock() ? result : rt::Value();
}

}  // namespace

int functionKeyCode(int member) {
  if (member == 11) return term::K_F11;
  if (member == 12) return term::K_F12;
  // Holds up to member 10, which gives -9; member 11 would give -10 here, so F11 and F12 are
  // answered above.
  return -(member - 1);
}

void createFunctionKeyArrays() {
  rt::Variables::assign("TKLAWSTRING", rt::Value(rt::Array::make(kMembers)));
  rt::Variables::assign("TKLAWBLOCK", rt::Value(rt::Array::make(kMembers)));
  rt::ArrayRef eval = rt::Array::make(kMembers);
  for (size_t slot = kFirstKeyText; slot <= kMembers; ++slot)
    eval->at(slot) = rt::Value(rt::makeBlock([slot](rt::Args&) {
      // Fetched at the press and not when the key is installed, so the latest compiled block is
      // the one that runs.
      rt::Value block = keyBlocks()->get(slot);
      rt::Value typed;
      // A block the user wrote that fails when run types nothing instead of ending the program.
      if (block.isBlock()) rt::guarded([&] { typed = (*block.block())(); });
      // A result that is not text, such as a number or the nil left by a failed block, types
      // nothing.
      if (typed.isText() && term::hasTerminal()) keys().stuffText(typed.text());
      return rt::Value();
    }));
  rt::Variables::assign("TKLAWEVAL", rt::Value(eval));
}

void compileKeyText(int member) {
  rt::ArrayRef texts = keyTexts();
  auto slot = static_cast<size_t>(member);
  std::string text = rt::ALLTRIM(texts->get(slot).textOr());
  // The trimmed text is stored back because a plain-text block types what the array holds.
  texts->at(slot) = rt::Value(text);
  rt::Value block;
  // Tested first, because front and back must not be called on an empty string.
  if (text.empty()) {
    block = rt::Value(rt::makeBlock([](rt::Args&) { return rt::Value(""); }));
  } else if (text.front() == '{' && text.back() == '}') {
    block = restrictedBlock(text);
  }
  // Reached by plain text and by a braced text that gave no block. The new block reads the array
  // at the press instead of keeping a copy of the text.
  if (block.isNil())
    block = rt::Value(rt::makeBlock([slot](rt::Args&) { return rt::Value(keyTexts()->get(slot).textOr()); }));
  keyBlocks()->at(slot) = block;
}

// The key file holds the texts of the function keys: far below this.
constexpr uint64_t kKeyFileLimit = 1 << 20;

void READTKLAW(const rt::Value& file) {
  std::string name = fileOrDefault(file);
  rt::ArrayRef texts = keyTexts();
  // Member 1 has no key text and stays nil; the others start empty, so a name absent from the file
  // leaves its key empty.
  texts->at(1) = rt::Value();
  for (int member = kFirstKeyText; member <= kLastKeyText; ++member) texts->at(member) = rt::Value("");
  if (os::exists(name)) {
    auto content = readWholeFile(name, kKeyFileLimit);
    // Filled only when decoding succeeds: after a damaged file it is still empty, and the loop
    // below changes no text.
    std::vector<rt::MemVariable> decoded;
    rt::ErrorRef damage =
        content.ok() ? rt::guarded([&] { decoded = rt::decodeMem(content.value, name); }) : nullptr;
    if (damage) writeErrorOutput("Uszkodzony zbiór klawiszy funkcyjnych "_cp852 + name);
    // Only the texts of the keys come from the file, whatever else it holds.
    for (const auto& [variable, value] : decoded)
      for (int member = kFirstKeyText; member <= kLastKeyText; ++member)
        if (variable == memName(member) && value.isText()) texts->at(member) = value;
  }
  // Has to come after the texts are filled, since compiling reads them from the array.
  for (int member = kFirstKeyText; member <= kLastKeyText; ++member) compileKeyText(member);
}

bool SAVETKLAW(const rt::Value& file) {
  rt::ArrayRef texts = keyTexts();
  // The variable save picks variables by name, so the texts become DEFMEM variables just for the
  // call and are released afterwards, whether or not it succeeded.
  for (int member = kFirstKeyText; member <= kLastKeyText; ++member)
    rt::Variables::assign(memName(member), rt::Value(rt::ALLTRIM(texts->get(member).textOr())));
  bool saved = VARSAVE(fileOrDefault(file), "defmem*");
  for (int member = kFirstKeyText; member <= kLastKeyText; ++member)
    rt::Variables::releaseGlobal(memName(member));
  return saved;
}

void DEFF() {
  rt::ArrayRef texts = keyTexts();
  rt::ArrayRef fields = rt::Array::make();
  for (int member = kFirstKeyText; member <= kLastKeyText; ++member) {
    auto slot = static_cast<size_t>(member);
    // Padded to the field width so that there is room to type; the padding is trimmed off after
    // the dialog, confirmed or not.
    texts->at(slot) = rt::Value(rt::PADR(texts->get(slot).textOr(), kFieldWidth));
    // The form edits the array member directly: called with a text the block stores it, and in
    // either case it returns the current one.
    auto block = rt::makeBlock([texts, slot](rt::Args& args) {
      if (args.count() > 0 && args[0].isText()) texts->at(slot) = args[0];
      return texts->get(slot);
    });
    std::string number = rt::PADL(std::to_string(member), 2);
    // Padding the label to five characters lines up the fields: " F2: " takes as much room as
    // "F12: ".
    fields->add(rt::Value(ALERTGET(block, rt::Value("tKlawString[" + number + "]"), {}, nullptr, nullptr,
                                   rt::Value(rt::PADL("F" + std::to_string(member) + ": ", 5)), {},
                                   rt::Value("_KLAWFUN"))));
  }
  bool confirmed = MYALERT(rt::Value("Podaj definicje klawiszy funkcyjnych:"), rt::Value(fields)) == 1;
  for (int member = kFirstKeyText; member <= kLastKeyText; ++member)
    texts->at(member) = rt::Value(rt::ALLTRIM(texts->get(member).textOr()));
  if (!confirmed) return;
  // Compiling comes before saving and stores the trimmed texts that SAVETKLAW then writes.
  for (int member = kFirstKeyText; member <= kLastKeyText; ++member) compileKeyText(member);
  SAVETKLAW();
}

void CZYT_DEF_KLAW() {
  rt::Value eval = rt::Variables::get("TKLAWEVAL");
  if (!eval.isArray()) return;
  for (int member = kFirstKeyText; member <= kLastKeyText; ++member) {
    // A member that holds no block is skipped, and its key keeps whatever was set before.
    rt::Value block = eval.array()->get(member);
    if (block.isBlock()) keys().hotKeys().set(functionKeyCode(member), block.block());
  }
}

// Leaves the three arrays alone, so CZYT_DEF_KLAW can install the same keys again.
void ZER_DEF_KLAW() {
  for (int member = kFirstKeyText; member <= kLastKeyText; ++member)
    keys().hotKeys().remove(functionKeyCode(member));
}

}  // namespace kvor
