// A shared library opened while the program runs, for code a user needs only with one feature: the
// program starts without loading it and what it pulls in.
#pragma once

#include <memory>
#include <string>

namespace os {

class SharedLibrary {
 public:
  // The library at `path` with every symbol bound now, so that a missing dependency shows at the
  // opening and not at some later call; nullptr with the loader's reason in `error`.
  static std::unique_ptr<SharedLibrary> open(const std::string& path, std::string& error);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of a symbol the library exports; nullptr with the loader's reason in `error`.
  void* symbol(const char* name, std::string& error) const;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

// The file of that name in the running program's folder when there is one, else "".
std::string besideExecutable(const std::string& name);

}  // namespace os
