// A shared library opened while the program runs, for code a user needs only with one feature: the
// program starts without loading it and what it pulls in.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

// A module of the program's own (a shared library built beside it) opened at its first use: a
// user who never needs the feature never waits for the libraries behind it at start-up.  It is
// looked for beside the program, else where the build made it.  A failed opening is not
// remembered, so the next use tries again; an opened module is never closed.  Made once and never
// destroyed, not even at exit: what the module's libraries still hold then stays valid.
class LateModule {
 public:
  // `file` is the module's file name, `built` where the build put it, `entry` the symbol it exports.
  LateModule(const char* file, const char* built, const char* entry)
      : file_(file), built_(built), entry_(entry) {}
  // The address of the module's entry point; nullptr with the file tried in `path` and the
  // loader's reason in `reason`.
  void* entry(std::string& path, std::string& reason);
  // Points the module at another file (empty: the usual places again); the next use opens afresh.
  // Modules opened before stay open: objects they made may still live.
  void useAt(const std::string& path);

 private:
  std::string path() const;

  const char* file_;
  const char* built_;
  const char* entry_;
  std::string at_;  // set by useAt; "" for the usual places
  void* address_ = nullptr;
  std::vector<std::unique_ptr<SharedLibrary>> opened_;
};

}  // namespace os
