/*
 * Opens shared libraries through the dynamic loader and turns its failures into a null pointer
 * plus text. LateModule::entry resolves a path, opens it and looks up one symbol, then keeps that
 * address until useAt clears it.
 */
#include "os/shared_library.h"

#include <dlfcn.h>
#include <unistd.h>

namespace os {

namespace {
std::string loaderError(const char* fallback) {
  const char* text = ::dlerror();
  return text != nullptr ? text : fallback;
}
}  // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& path, std::string& error) {
  ::dlerror();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = loaderError("dlopen");
    return nullptr;
  }
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() { ::dlclose(handle_); }

void* SharedLibrary::symbol(const char* name, std::string& error) const {
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  // A symbol whose value is itself null leaves no loader message, so the name becomes the error
  // text.
  if (address == nullptr) error = loaderError(name);
  return address;
}

std::string besideExecutable(const std::string& name) {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path silently, so a completely filled buffer counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return "";
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // With "/opt/app/run" the last slash is at 8, so "/opt/app/" is kept.
  path = path.substr(0, slash + 1) + name;
  return ::access(path.c_str(), F_OK) == 0 ? path : "";
}

void* LateModule::entry(std::string& path, std::string& reason) {
  if (address_ != nullptr) return address_;
  path = this->path();
  std::unique_ptr<SharedLibrary> library = SharedLibrary::open(path, reason);
  if (!library) return nullptr;
  address_ = library->symbol(entry_, reason);
  // Without the symbol the library stays in the local pointer and is closed on return.
  if (address_ != nullptr) opened_.push_back(std::move(library));
  return address_;
}

void LateModule::useAt(const std::string& path) {
  at_ = path;
  address_ = nullptr;
}

std::string LateModule::path() const {
  if (!at_.empty()) return at_;
  const std::string beside = besideExecutable(file_);
  return beside.empty() ? built_ : beside;
}

}  // namespace os
