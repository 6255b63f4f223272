/*
 * Splits a byte stream from the terminal into key, mouse and paste events, whatever way the reads
 * cut it. feed() appends to buffer_ and repeatedly takes one item off its front until the rest is
 * incomplete; the decode functions return the bytes they used, with 0 meaning wait for more. An
 * Esc leads to the learnt sequences first, then to the CSI, SS3 or Alt forms. A paste bracket
 * switches to decodePaste() until the closing one arrives. When the reader sees no more bytes in
 * time it calls timeOut(), which forces a decision on what is held.
 */
#include "term/tty/input_decoder.h"

#include <cstdlib>

#include "rt/codepage852.h"
#include "term/keys.h"
#include "term/tty/key_names.h"

namespace term {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteEnd = "\x1b[201~";

// An empty field counts as 0 and still takes its place: "1;5" gives {1, 5}, ";5" gives {0, 5} and
// "" gives {0}. So the result has at least one element.
std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  size_t start = 0;
  while (start <= params.size()) {
    size_t semi = params.find(';', start);
    std::string_view part = params.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    int n = 0;
    for (char c : part) {
      // Digits are ignored once n reaches 100000, so n stays below 1000000 and cannot overflow on
      // a long run of digits.
      if (c >= '0' && c <= '9' && n < 100000) n = n * 10 + (c - '0');
    }
    out.push_back(n);
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return out;
}

// The fallback stands for a field that is absent, not for one left empty, which numbers() has
// already made 0.
int param(const std::vector<int>& p, size_t i, int fallback) { return i < p.size() ? p[i] : fallback; }

// The number before "~" in ESC [ n ~ and what it names.
bool tildeKey(int n, NamedKey& key, int& fn) {
  switch (n) {
    case 1:
    case 7: key = NamedKey::Home; return true;
    case 2: key = NamedKey::Ins; return true;
    case 3: key = NamedKey::Del; return true;
    case 4:
    case 8: key = NamedKey::End; return true;
    case 5: key = NamedKey::PgUp; return true;
    case 6: key = NamedKey::PgDn; return true;
    default: break;
  }
  // The numbering has gaps at 16 and 22, so the position in the table gives the key: 15 is at
  // index 4 and means F5, 17 at index 5 means F6.
  static constexpr int kF[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int i = 0; i < 12; ++i) {
    if (kF[i] == n) {
      key = NamedKey::F;
      fn = i + 1;
      return true;
    }
  }
  return false;
}

// The final letter of ESC [ ... X or ESC O X for cursor keys, Home, End and F1..F4.
bool letterKey(char final, NamedKey& key, int& fn) {
  switch (final) {
    case 'A': key = NamedKey::Up; return true;
    case 'B': key = NamedKey::Down; return true;
    case 'C': key = NamedKey::Right; return true;
    case 'D': key = NamedKey::Left; return true;
    case 'H': key = NamedKey::Home; return true;
    case 'F': key = NamedKey::End; return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      key = NamedKey::F;
      // The four letters are consecutive: 'R' - 'P' + 1 is 3, so F3.
      fn = final - 'P' + 1;
      return true;
    default: return false;
  }
}

}  // namespace

void InputDecoder::addSequence(std::string sequence, Event event) {
  // decodeEscape() looks here only after an Esc, so other sequences could not match. A lone Esc is
  // refused because it would match the start of every escape sequence.
  if (sequence.size() >= 2 && sequence[0] == kEsc) extra_.emplace_back(std::move(sequence), event);
}

std::vector<Event> InputDecoder::feed(std::string_view bytes, double now) {
  buffer_.append(bytes);
  std::vector<Event> out;
  while (!buffer_.empty()) {
    // Tested on every round, since decodeOne() may have just read the opening paste bracket, and
    // the bytes after it are then text, not keys.
    if (inPaste_) {
      if (!decodePaste(out)) break;
      continue;
    }
    size_t used = decodeOne(out, now);
    if (used == 0) break;
    buffer_.erase(0, used);
  }
  return out;
}

std::vector<Event> InputDecoder::timeOut(double now) {
  std::vector<Event> out;
  // A pause in the middle of a paste decides nothing; the paste waits for its closing bracket.
  if (inPaste_ || buffer_.empty()) return out;
  if (buffer_[0] == kEsc) {
    if (buffer_.size() == 1) {
      out.push_back(keyEvent(K_ESC));
      buffer_.clear();
      return out;
    }
    // "ESC [" or "ESC O" with nothing after it: Alt with that character.
    out.push_back(characterEvent(static_cast<unsigned char>(buffer_[1]), kAlt));
    buffer_.erase(0, 2);
  } else {
    buffer_.erase(0, 1);  // a character cut short
  }
  auto rest = feed({}, now);
  out.insert(out.end(), rest.begin(), rest.end());
  // The remaining bytes may again end in something incomplete. Each call removes at least one byte
  // before it gets here, so the recursion ends.
  if (waiting()) {
    auto more = timeOut(now);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

bool InputDecoder::decodePaste(std::vector<Event>& out) {
  size_t end = buffer_.find(kPasteEnd);
  if (end == std::string::npos) {
    // Keep a tail that may be the start of the closing bracket.
    size_t keep = std::min(buffer_.size(), kPasteEnd.size() - 1);
    paste_.append(buffer_, 0, buffer_.size() - keep);
    buffer_.erase(0, buffer_.size() - keep);
    return false;
  }
  paste_.append(buffer_, 0, end);
  buffer_.erase(0, end + kPasteEnd.size());
  inPaste_ = false;
  Event e;
  // Converted only when the paste is complete, so a character split between two reads is whole by
  // now.
  e.paste = rt::utf8ToCp852(paste_);
  paste_.clear();
  if (!e.paste.empty()) out.push_back(e);
  return true;
}

size_t InputDecoder::decodeOne(std::vector<Event>& out, double now) {
  unsigned char c = static_cast<unsigned char>(buffer_[0]);
  if (c == kEsc) return decodeEscape(out, now);
  if (c == 0) return 1;  // Ctrl+Space: no key of the program
  if (c < 0x20 || c == 0x7F) {
    out.push_back(characterEvent(c, 0));
    return 1;
  }
  return decodeUtf8(out, 0, 0);
}

size_t InputDecoder::decodeUtf8(std::vector<Event>& out, uint8_t mods, size_t start) {
  unsigned char lead = static_cast<unsigned char>(buffer_[start]);
  // The lead byte tells the length: 0xC5 announces 2 bytes. A byte that is no valid lead counts as
  // 1, so decoding always moves on.
  size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
  if (buffer_.size() - start < len) return 0;
  std::string cp = rt::utf8ToCp852(std::string_view(buffer_).substr(start, len));
  if (!cp.empty()) out.push_back(characterEvent(static_cast<unsigned char>(cp[0]), mods));
  // Includes the bytes before start: for Esc and a two-byte character, start is 1 and 3 bytes are
  // used.
  return start + len;
}

size_t InputDecoder::decodeEscape(std::vector<Event>& out, double now) {
  for (const auto& [seq, event] : extra_) {
    // A buffer shorter than seq never matches, so a partly received sequence falls through to the
    // forms below. The first match in the order added wins.
    if (buffer_.compare(0, seq.size(), seq) == 0) {
      out.push_back(event);
      return seq.size();
    }
  }
  if (buffer_.size() < 2) return 0;
  char second = buffer_[1];
  if (second == '[') return decodeCsi(out, now);
  if (second == 'O') return decodeSs3(out);
  if (second == kEsc) {
    out.push_back(keyEvent(K_ESC));
    // Only the first Esc is used up; the second may begin a sequence of its own.
    return 1;
  }
  // Esc before a key: the terminal's way of sending Alt with it.
  unsigned char next = static_cast<unsigned char>(second);
  if (next < 0x20 || next == 0x7F) {
    out.push_back(characterEvent(next, kAlt));
    return 2;
  }
  return decodeUtf8(out, kAlt, 1);
}

size_t InputDecoder::decodeCsi(std::vector<Event>& out, double now) {
  // Linux console F1..F5: ESC [ [ A .. E
  if (buffer_.size() >= 3 && buffer_[2] == '[') {
    if (buffer_.size() < 4) return 0;
    char f = buffer_[3];
    if (f >= 'A' && f <= 'E') out.push_back(namedKeyEvent(NamedKey::F, 0, f - 'A' + 1));
    return 4;
  }
  size_t i = 2;
  while (i < buffer_.size() && (static_cast<unsigned char>(buffer_[i]) < 0x40 || buffer_[i] > 0x7E)) {
    if (i > 64) return i;  // not a sequence we know; drop it rather than hold input forever
    ++i;
  }
  if (i >= buffer_.size()) return 0;
  char final = buffer_[i];
  // A view into buffer_, valid here because feed() erases the used bytes only after this function
  // returns.
  std::string_view params = std::string_view(buffer_).substr(2, i - 2);
  size_t used = i + 1;
  if (!params.empty() && params[0] == '<') {
    auto p = numbers(params.substr(1));
    if ((final == 'M' || final == 'm') && p.size() >= 3) {
      // ESC [ < 0 ; 12 ; 5 M is button 0 pressed at column 12, row 5; a final 'm' makes it a
      // release.
      if (auto e = mouse_.decode(p[0], p[1], p[2], final == 'm', now)) out.push_back(*e);
    }
    return used;
  }
  if (!params.empty() && (params[0] == '?' || params[0] == '>')) return used;  // replies we do not ask for
  auto p = numbers(params);
  NamedKey key;
  int fn = 0;
  if (final == '~') {
    int n = param(p, 0, 0);
    if (n == 200) {
      inPaste_ = true;
      paste_.clear();
    } else if (n == 27) {  // xterm modifyOtherKeys: ESC [ 27 ; mods ; char ~
      // ESC [ 27 ; 5 ; 97 ~ has modifier 5 (Ctrl) and character 97 ('a'), so it becomes Ctrl+A.
      out.push_back(characterEvent(param(p, 2, 0), xtermModifiers(param(p, 1, 1))));
    } else if (tildeKey(n, key, fn)) {
      out.push_back(namedKeyEvent(key, xtermModifiers(param(p, 1, 1)), fn));
    }
    return used;
  }
  if (final == 'u') {  // ESC [ char ; mods u
    out.push_back(characterEvent(param(p, 0, 0), xtermModifiers(param(p, 1, 1))));
    return used;
  }
  if (final == 'Z') {
    // The letter itself means Shift+Tab, so Shift is added even when no modifier parameter came.
    out.push_back(namedKeyEvent(NamedKey::Tab, kShift | xtermModifiers(param(p, 1, 1))));
    return used;
  }
  if (letterKey(final, key, fn)) out.push_back(namedKeyEvent(key, xtermModifiers(param(p, 1, 1)), fn));
  return used;
}

size_t InputDecoder::decodeSs3(std::vector<Event>& out) {
  // ESC O [modifier digits] letter; older terminals put the modifier here (ESC O 2 P).
  size_t i = 2;
  while (i < buffer_.size() && buffer_[i] >= '0' && buffer_[i] <= '9') ++i;
  if (i >= buffer_.size()) return 0;
  char final = buffer_[i];
  // ESC O 2 P has i at 3 and gives 2, Shift+F1; with no digits, 1 means no modifiers.
  int mod = i > 2 ? std::atoi(buffer_.substr(2, i - 2).c_str()) : 1;
  NamedKey key;
  int fn = 0;
  if (final == 'M') {
    out.push_back(namedKeyEvent(NamedKey::Enter, xtermModifiers(mod)));
  } else if (letterKey(final, key, fn)) {
    out.push_back(namedKeyEvent(key, xtermModifiers(mod), fn));
  }
  return i + 1;
}

}  // namespace term
