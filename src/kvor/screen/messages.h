// The message line (the last screen row) with its short waits and yes/no question, and the framed
// warning.  Waits empty the key queue first and run hot-key handlers while they wait.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// Seconds a warning waits for a key: PRNPRZER, 2 when it is not a number.
double warningSeconds();

// The text centred over the last row in C_K (or "W/N"); the cursor stays where it was.
void CMT(std::string_view text);
// Clears the row (default the last one), writes the text in C_K at the column (default centred) and
// leaves the cursor after it; beep sounds the error signal.  With seconds, waits for a key at most that
// long (0: without limit) with the cursor shown, then blanks the row in C_K.
void KOMENT(std::string_view text, std::optional<double> seconds = std::nullopt, bool beep = false,
            int row = -1, int column = -1);
// The column that centres the text on the screen.
int NCENTER(std::string_view text);
// "text - Naciśnij dowolny klawisz..." on the message line, waiting for any key.
void CZEKAJ(std::string_view text = {}, bool beep = false);
// Empties the key queue, waits PRNPRZER seconds for a key (the key, or 0, goes to the variable ZN) and
// clears the last row with the cursor at its start.
void PRZERWA();
// The text on the message line, then either the error signal and PRZERWA (wait true) or the question
// whose answer "T" or "N" is returned (typed after the text; Esc answers "N").  The last row is restored
// afterwards.  `answer` is the answer shown first.
std::string UWAGA(std::string_view text, bool wait = true, std::string answer = "");
// A warning between two lines across the screen above `row` (default: the bottom).  The arguments may
// be shifted: a first argument that is not a number is the text, and a number after it the seconds.
// Text default "U W A G A  !!!", seconds default PRNPRZER (0: wait for a key without limit).
void KOMUWAGA(const rt::Value& row = {}, const rt::Value& text = {}, const rt::Value& seconds = {});

}  // namespace kvor
