#include "term/tty/terminfo_keys.h"

#include "term/tty/key_names.h"

// The terminfo library's own header declares a global "struct term", which clashes with this
// layer's namespace; the two functions used are declared here instead.
extern "C" {
int setupterm(const char* term, int fd, int* err);
char* tigetstr(const char* capname);
}

namespace term {
namespace {

std::string capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

}  // namespace

TerminfoKeys loadTerminfoKeys() {
  TerminfoKeys out;
  int err = 0;
  if (setupterm(nullptr, 1, &err) != 0) return out;  // 0 is the library's OK
  struct Named {
    const char* cap;
    NamedKey key;
    uint8_t mods;
  };
  static constexpr Named kNamed[] = {
      {"kcuu1", NamedKey::Up, 0},   {"kcud1", NamedKey::Down, 0}, {"kcub1", NamedKey::Left, 0},
      {"kcuf1", NamedKey::Right, 0}, {"khome", NamedKey::Home, 0}, {"kend", NamedKey::End, 0},
      {"kpp", NamedKey::PgUp, 0},   {"knp", NamedKey::PgDn, 0},   {"kich1", NamedKey::Ins, 0},
      {"kdch1", NamedKey::Del, 0},  {"kcbt", NamedKey::Tab, kShift}};
  for (const auto& n : kNamed) {
    std::string seq = capability(n.cap);
    if (!seq.empty()) out.keys.emplace_back(seq, namedKeyEvent(n.key, n.mods));
  }
  for (int f = 1; f <= 12; ++f) {
    std::string cap = "kf" + std::to_string(f);
    std::string seq = capability(cap.c_str());
    if (!seq.empty()) out.keys.emplace_back(seq, namedKeyEvent(NamedKey::F, 0, f));
  }
  out.keypadOn = capability("smkx");
  return out;
}

}  // namespace term
