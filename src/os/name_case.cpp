#include "os/name_case.h"

#include <dirent.h>
#include <sys/stat.h>

namespace os {

namespace {
// Lower-case to upper-case pairs of the Polish letters of code page 852.
constexpr unsigned char kPolishPairs[][2] = {
    {0xA5, 0xA4},  // a ogonek
    {0x86, 0x8F},  // c acute
    {0xA9, 0xA8},  // e ogonek
    {0x88, 0x9D},  // l stroke
    {0xE4, 0xE3},  // n acute
    {0xA2, 0xE0},  // o acute
    {0x98, 0x97},  // s acute
    {0xAB, 0x8D},  // z acute
    {0xBE, 0xBD},  // z dot
};

char foldChar(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 'a' + 'A');
  for (const auto& pair : kPolishPairs)
    if (u == pair[0]) return static_cast<char>(pair[1]);
  return c;
}
}  // namespace

std::string foldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = foldChar(c);
  return out;
}

std::optional<std::string> findEntry(const std::string& dir, std::string_view name) {
  std::string exact = dir + "/" + std::string(name);
  struct stat st {};
  if (lstat(exact.c_str(), &st) == 0) return std::string(name);
  DIR* d = opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::string want = foldName(name);
  std::optional<std::string> found;
  while (dirent* e = readdir(d)) {
    std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (foldName(entry) == want && (!found || entry < *found)) found = std::string(entry);
  }
  closedir(d);
  return found;
}

}  // namespace os
