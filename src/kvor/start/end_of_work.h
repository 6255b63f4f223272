// The end of work of a module: refused while one of its registers runs in a window of its own,
// otherwise the window placement is saved and, unless the suite's shell is there, the user is asked.
#pragma once

namespace kvor {

// True when the module may end; the login record is then removed.
bool KONIECPRACY();

}  // namespace kvor
