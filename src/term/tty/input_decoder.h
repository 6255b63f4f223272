// Turns the bytes read from the terminal into events: plain characters (UTF-8 to code page 852),
// control bytes, xterm / VTE / Linux console escape sequences with modifiers, extra sequences
// learnt from terminfo, SGR mouse reports and bracketed paste.  A lone Esc cannot be told from
// the start of a sequence until a short time passes without more bytes: the reader then calls
// timeOut(), which delivers Esc (or Alt with the byte after it).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "term/event.h"
#include "term/tty/mouse_decoder.h"

namespace term {

class InputDecoder {
 public:
  // How long the reader waits for the rest of a sequence after Esc.
  static constexpr double kEscapeSeconds = 0.05;

  // A sequence the terminal sends for a key (from terminfo); checked before the built-in forms.
  void addSequence(std::string sequence, Event event);

  // Decodes what it can; an incomplete tail is kept for the next call.  now: monotonic seconds.
  std::vector<Event> feed(std::string_view bytes, double now);
  // No more bytes came: what is held is taken as typed (Esc, Alt+key, a cut sequence dropped).
  std::vector<Event> timeOut(double now);
  // True while bytes are held that a time-out would decide.
  bool waiting() const { return !buffer_.empty() && !inPaste_; }

 private:
  // Decodes one item from the front of buffer_; returns the bytes used, 0 when incomplete.
  size_t decodeOne(std::vector<Event>& out, double now);
  size_t decodeEscape(std::vector<Event>& out, double now);
  size_t decodeCsi(std::vector<Event>& out, double now);
  size_t decodeSs3(std::vector<Event>& out);
  size_t decodeUtf8(std::vector<Event>& out, uint8_t mods, size_t start);
  bool decodePaste(std::vector<Event>& out);

  std::string buffer_;                                 // bytes not decoded yet
  bool inPaste_ = false;                               // between the paste brackets
  std::string paste_;                                  // pasted bytes so far (UTF-8)
  std::vector<std::pair<std::string, Event>> extra_;  // terminfo sequences
  MouseDecoder mouse_;
};

}  // namespace term
