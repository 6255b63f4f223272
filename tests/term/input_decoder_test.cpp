/*
 * Feeds raw terminal bytes to an InputDecoder and compares the events that come out with the
 * expected program keys, mouse events and pastes. Most cases are rows of one table: the bytes
 * arrive in timed chunks, run() collects the events, and an optional time-out settles what is
 * still held back. Pastes and registered sequences have their own tests, because they look at the
 * decoder between or before the feeds. No real clock is involved; the times are plain arguments.
 */
#include "term/tty/input_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace {

using namespace term;

// One read from the terminal. Cutting a sequence over two chunks tests that the decoder keeps the
// unfinished part, and the time decides whether two clicks make a double click.
struct Chunk {
  std::string bytes;
  double at;  // monotonic seconds when the bytes arrive
};

struct Row {
  const char* name;
  std::vector<Chunk> chunks;
  bool timeOutAtEnd;  // the reader saw no more bytes within the escape time
  std::vector<Event> expected;
};

// Plays a row through a decoder of its own, so that a held Esc or a remembered click cannot leak
// into the next row. Events are appended in the order in which the feeds return them.
std::vector<Event> run(const Row& r) {
  InputDecoder d;
  std::vector<Event> got;
  for (const auto& c : r.chunks) {
    auto e = d.feed(c.bytes, c.at);
    got.insert(got.end(), e.begin(), e.end());
  }
  if (r.timeOutAtEnd) {
    // The time 10 lies after the chunk times in the table, the latest of which is 0.9, so a
    // pending Esc is old enough to be given out as a key.
    auto e = d.timeOut(10);
    got.insert(got.end(), e.begin(), e.end());
  }
  return got;
}

Event k(int code, uint8_t mods = 0) { return keyEvent(code, mods); }
Event m(int code, int row, int col, uint8_t mods = 0) { return mouseEvent(code, row, col, mods); }

// Readable form of the events for a failure message. Keys appear as their numeric codes, and the
// paste text only when there is one.
std::string describe(const std::vector<Event>& v) {
  std::string s;
  for (const auto& e : v) {
    s += "{" + std::to_string(e.key) + " mods " + std::to_string(e.modifiers) + " at " +
         std::to_string(e.row) + "," + std::to_string(e.col) + (e.paste.empty() ? "" : " paste " + e.paste) +
         "} ";
  }
  return s;
}

// In the xterm sequences the modifier parameter is 1 plus a bit sum of shift 1, alt 2 and ctrl 4.
// So "\x1b[1;5D" is 1 + 4, ctrl with the left arrow, and a 2 or 3 in that place means shift or
// alt. A lone Esc is ambiguous, as it may begin a sequence or an Alt key: the same byte gives
// K_ESC after the time-out and no event without it.
TEST(InputDecoder, TerminalSequencesBecomeProgramKeys) {
  // Mouse reports carry column then row, counted from 1, while events hold row then column,
  // counted from 0: "<0;10;5M" becomes row 4, column 9. A final M is a press and a small m a
  // release. A second press on the same cell 0.2 or 0.3 seconds later is a double click; after 0.9
  // seconds, or one column away, it is a new press. The press after a double click is a plain one
  // again. The alt+digit bytes stand in two literals because a hex escape would take the 1 as a
  // further digit.
  const Row rows[] = {
      // Plain keys and control bytes.
      {"letters", {{"aZ", 0}}, false, {k('a'), k('Z')}},
      {"enter", {{"\r", 0}}, false, {k(K_ENTER)}},
      {"ctrl+enter as line feed", {{"\n", 0}}, false, {k(K_CTRL_ENTER, kCtrl)}},
      {"tab", {{"\t", 0}}, false, {k(K_TAB)}},
      {"backspace 0x7f", {{"\x7f", 0}}, false, {k(K_BS)}},
      {"backspace 0x08", {{"\x08", 0}}, false, {k(K_BS)}},
      {"ctrl+c reaches the program", {{"\x03", 0}}, false, {k(3, kCtrl)}},
      {"ctrl+s ctrl+q ctrl+z ctrl+o",
       {{"\x13\x11\x1a\x0f", 0}},
       false,
       {k(19, kCtrl), k(17, kCtrl), k(26, kCtrl), k(15, kCtrl)}},
      {"ctrl+l", {{"\x0c", 0}}, false, {k(K_CTRL_L, kCtrl)}},
      {"polish letter as code page 852", {{"\xC5\xBC", 0}}, false, {k(0xBE)}},
      {"utf-8 split across reads", {{"\xC4", 0}, {"\x85", 0.001}}, false, {k(0xA5)}},
      // Esc against Alt.
      {"lone esc after the time-out", {{"\x1b", 0}}, true, {k(K_ESC)}},
      {"lone esc is held until the time-out", {{"\x1b", 0}}, false, {}},
      {"alt+s", {{"\x1bs", 0}}, false, {k(K_ALT_S, kAlt)}},
      {"alt+S upper case", {{"\x1bS", 0}}, false, {k(K_ALT_S, kAlt)}},
      {"alt+digit",
       {{"\x1b"
         "1",
         0}},
       false,
       {k(K_ALT_1, kAlt)}},
      {"esc then s after a pause", {{"\x1b", 0}}, true, {k(K_ESC)}},
      {"esc esc", {{"\x1b\x1b", 0}}, true, {k(K_ESC), k(K_ESC)}},
      {"alt+enter", {{"\x1b\r", 0}}, false, {k(K_ALT_ENTER, kAlt)}},
      {"alt+backspace", {{"\x1b\x7f", 0}}, false, {k(K_ALT_BS, kAlt)}},
      {"esc [ alone is alt+[", {{"\x1b[", 0}}, true, {k('[', kAlt)}},
      // Cursor keys: xterm normal and application mode, modifiers.
      {"up", {{"\x1b[A", 0}}, false, {k(K_UP)}},
      {"down application mode", {{"\x1bOB", 0}}, false, {k(K_DOWN)}},
      {"right left", {{"\x1b[C\x1b[D", 0}}, false, {k(K_RIGHT), k(K_LEFT)}},
      {"ctrl+left", {{"\x1b[1;5D", 0}}, false, {k(K_CTRL_LEFT, kCtrl)}},
      {"ctrl+right", {{"\x1b[1;5C", 0}}, false, {k(K_CTRL_RIGHT, kCtrl)}},
      {"ctrl+up", {{"\x1b[1;5A", 0}}, false, {k(K_CTRL_UP, kCtrl)}},
      {"alt+down", {{"\x1b[1;3B", 0}}, false, {k(K_ALT_DOWN, kAlt)}},
      {"shift+up keeps the code", {{"\x1b[1;2A", 0}}, false, {k(K_UP, kShift)}},
      {"home end xterm", {{"\x1b[H\x1b[F", 0}}, false, {k(K_HOME), k(K_END)}},
      {"home end vt", {{"\x1b[1~\x1b[4~", 0}}, false, {k(K_HOME), k(K_END)}},
      {"home end rxvt", {{"\x1b[7~\x1b[8~", 0}}, false, {k(K_HOME), k(K_END)}},
      {"ctrl+home ctrl+end",
       {{"\x1b[1;5H\x1b[1;5F", 0}},
       false,
       {k(K_CTRL_HOME, kCtrl), k(K_CTRL_END, kCtrl)}},
      {"pgup pgdn", {{"\x1b[5~\x1b[6~", 0}}, false, {k(K_PGUP), k(K_PGDN)}},
      {"ctrl+pgup ctrl+pgdn",
       {{"\x1b[5;5~\x1b[6;5~", 0}},
       false,
       {k(K_CTRL_PGUP, kCtrl), k(K_CTRL_PGDN, kCtrl)}},
      {"ins del", {{"\x1b[2~\x1b[3~", 0}}, false, {k(K_INS), k(K_DEL)}},
      {"shift+tab", {{"\x1b[Z", 0}}, false, {k(K_SH_TAB, kShift)}},
      {"sequence split across reads", {{"\x1b[1;", 0}, {"5D", 0.01}}, false, {k(K_CTRL_LEFT, kCtrl)}},
      // Function keys: xterm/VTE, Linux console, old SS3 modifiers.
      {"f1 to f4 ss3", {{"\x1bOP\x1bOQ\x1bOR\x1bOS", 0}}, false, {k(K_F1), k(K_F2), k(K_F3), k(K_F4)}},
      {"f5 to f12",
       {{"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~", 0}},
       false,
       {k(K_F5), k(K_F6), k(K_F7), k(K_F8), k(K_F9), k(K_F10), k(K_F11), k(K_F12)}},
      {"shift+f1 xterm", {{"\x1b[1;2P", 0}}, false, {k(K_SH_F1, kShift)}},
      {"shift+f1 old form", {{"\x1bO2P", 0}}, false, {k(K_SH_F1, kShift)}},
      {"shift+f10", {{"\x1b[21;2~", 0}}, false, {k(K_SH_F10, kShift)}},
      {"ctrl+f1", {{"\x1b[1;5P", 0}}, false, {k(K_CTRL_F1, kCtrl)}},
      {"ctrl+f10", {{"\x1b[21;5~", 0}}, false, {k(K_CTRL_F10, kCtrl)}},
      {"alt+f1", {{"\x1b[1;3P", 0}}, false, {k(K_ALT_F1, kAlt)}},
      {"alt+f10", {{"\x1b[21;3~", 0}}, false, {k(K_ALT_F10, kAlt)}},
      {"shift+f12", {{"\x1b[24;2~", 0}}, false, {k(K_SH_F12, kShift)}},
      {"linux console f1 f5", {{"\x1b[[A\x1b[[E", 0}}, false, {k(K_F1), k(K_F5)}},
      {"vt f1 f4 tilde form", {{"\x1b[11~\x1b[14~", 0}}, false, {k(K_F1), k(K_F4)}},
      {"ctrl+enter modifyOtherKeys", {{"\x1b[27;5;13~", 0}}, false, {k(K_CTRL_ENTER, kCtrl)}},
      {"ctrl+enter csi u", {{"\x1b[13;5u", 0}}, false, {k(K_CTRL_ENTER, kCtrl)}},
      {"keypad enter", {{"\x1bOM", 0}}, false, {k(K_ENTER)}},
      {"unknown sequence is dropped", {{"\x1b[99xa", 0}}, false, {k('a')}},
      // SGR mouse.
      {"left press and release",
       {{"\x1b[<0;10;5M\x1b[<0;10;5m", 0}},
       false,
       {m(K_LBUTTONDOWN, 4, 9), m(K_LBUTTONUP, 4, 9)}},
      {"right press and release",
       {{"\x1b[<2;1;1M\x1b[<2;1;1m", 0}},
       false,
       {m(K_RBUTTONDOWN, 0, 0), m(K_RBUTTONUP, 0, 0)}},
      {"middle press", {{"\x1b[<1;3;3M", 0}}, false, {m(K_MBUTTONDOWN, 2, 2)}},
      {"drag with left", {{"\x1b[<32;11;5M", 0}}, false, {m(K_MMLEFTDOWN, 4, 10)}},
      {"drag with right", {{"\x1b[<34;11;5M", 0}}, false, {m(K_MMRIGHTDOWN, 4, 10)}},
      {"move without button", {{"\x1b[<35;80;25M", 0}}, false, {m(K_MOUSEMOVE, 24, 79)}},
      {"wheel up and down",
       {{"\x1b[<64;5;5M\x1b[<65;5;5M", 0}},
       false,
       {m(K_MWFORWARD, 4, 4), m(K_MWBACKWARD, 4, 4)}},
      {"ctrl+click", {{"\x1b[<16;2;2M", 0}}, false, {m(K_LBUTTONDOWN, 1, 1, kCtrl)}},
      {"double click",
       {{"\x1b[<0;7;3M\x1b[<0;7;3m", 0}, {"\x1b[<0;7;3M", 0.2}},
       false,
       {m(K_LBUTTONDOWN, 2, 6), m(K_LBUTTONUP, 2, 6), m(K_LDBLCLK, 2, 6)}},
      {"right double click",
       {{"\x1b[<2;7;3M", 0}, {"\x1b[<2;7;3M", 0.3}},
       false,
       {m(K_RBUTTONDOWN, 2, 6), m(K_RDBLCLK, 2, 6)}},
      {"slow second click",
       {{"\x1b[<0;7;3M", 0}, {"\x1b[<0;7;3M", 0.9}},
       false,
       {m(K_LBUTTONDOWN, 2, 6), m(K_LBUTTONDOWN, 2, 6)}},
      {"second click elsewhere",
       {{"\x1b[<0;7;3M", 0}, {"\x1b[<0;8;3M", 0.1}},
       false,
       {m(K_LBUTTONDOWN, 2, 6), m(K_LBUTTONDOWN, 2, 7)}},
      {"third click starts afresh",
       {{"\x1b[<0;7;3M", 0}, {"\x1b[<0;7;3M", 0.1}, {"\x1b[<0;7;3M", 0.2}},
       false,
       {m(K_LBUTTONDOWN, 2, 6), m(K_LDBLCLK, 2, 6), m(K_LBUTTONDOWN, 2, 6)}},
  };
  for (const auto& r : rows) {
    auto got = run(r);
    // The row name and both event lists go into the message, since all rows share this one line.
    EXPECT_EQ(got, r.expected) << r.name << ": got " << describe(got);
  }
}

TEST(InputDecoder, BracketedPasteBecomesOneTextInCodePage852) {
  InputDecoder d;
  // The first feed stops inside the closing marker, after "\x1b[2". Only the x typed before the
  // paste may come out; the text and the half marker have to be kept for the next feed.
  auto first = d.feed("x\x1b[200~Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \x1b[2", 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].key, 'x');
  EXPECT_FALSE(d.waiting());  // inside a paste an Esc byte is not a key
  // These bytes complete the marker to "\x1b[201~". The paste then arrives as one event, without
  // any part of the marker, and the y after it is an ordinary key.
  auto rest = d.feed("01~y", 0.01);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].paste, "Zażółć "_cp852);
  EXPECT_EQ(rest[1].key, 'y');
}

TEST(InputDecoder, TerminfoSequencesComeFirst) {
  InputDecoder d;
  // By the general rules for such sequences Q would be the final byte and the tilde a key of its
  // own. Exactly one event shows that the added string is matched as a whole.
  d.addSequence("\x1b[Q~", keyEvent(K_F12));
  EXPECT_EQ(d.feed("\x1b[Q~", 0), std::vector<Event>{keyEvent(K_F12)});
}

}  // namespace
