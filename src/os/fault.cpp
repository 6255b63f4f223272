/*
 * Keeps one process-wide hook behind a mutex and consults it on request.
 */
#include "os/fault.h"

#include <mutex>
#include <utility>

namespace os {

namespace {
std::mutex gMutex;
FaultHook gHook;
}  // namespace

FaultHook setFaultHook(FaultHook hook) {
  std::lock_guard lock(gMutex);
  return std::exchange(gHook, std::move(hook));
}

int injectedFault(FaultPoint point, const std::string& hostPath) {
  FaultHook hook;
  {
    // Copied under the lock, called outside it, so a hook may itself call setFaultHook without
    // deadlock.
    std::lock_guard lock(gMutex);
    hook = gHook;
  }
  return hook ? hook(point, hostPath) : 0;
}

}  // namespace os
