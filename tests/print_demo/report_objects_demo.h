// The report objects on the real terminal: a report wider than the paper printed in strips and a
// report with page sums, each into a print file that is then shown in the viewer.
#pragma once

namespace demo {

// Runs the choice until "Koniec" or Esc; the table of prices is open and selected.
void runReportObjectsDemo();

}  // namespace demo
