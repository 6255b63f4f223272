// Fault injection for tests: a hook asked before each write, flush and rename of this layer and after
// each close.  When it answers with a DOS code, a write puts down half of its bytes and then fails
// with that code; a flush or rename fails without acting; a close has released the file and still
// reports the code.  No hook is installed outside tests.
#pragma once

#include <functional>
#include <string>

namespace os {

enum class FaultPoint { Write, Sync, Rename, Close };

using FaultHook = std::function<int(FaultPoint point, const std::string& hostPath)>;

// Installs a hook (an empty function removes it); returns the previous one.
FaultHook setFaultHook(FaultHook hook);
// The code the hook gives for this step, 0 when none is installed.
int injectedFault(FaultPoint point, const std::string& hostPath);

}  // namespace os
