// Where a raw printer's bytes go.  Each step answers whether it worked and, when not, why in
// words the user can read.  The device spool writes to a device path or file; a print server's
// queue is another spool behind the same steps.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kvor {

class RawSpool {
 public:
  virtual ~RawSpool() = default;
  virtual bool open(const std::string& name) = 0;
  virtual bool startDoc(const std::string& docName) = 0;
  // Writes what it can; `written` is the number of bytes that went out.
  virtual bool write(std::string_view bytes, std::size_t& written) = 0;
  virtual bool endDoc() = 0;
  virtual bool close() = 0;
  virtual bool isOpen() const = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// A device path (a printer port or a file): opened for writing, truncated when it is a file.
std::unique_ptr<RawSpool> makeDeviceSpool();

}  // namespace kvor
