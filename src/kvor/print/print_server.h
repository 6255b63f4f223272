// The print server the printers are reached through: its printers and its default one, a raw
// printer's byte stream as a job of its own, and a page printer's finished PDF as a job.  The
// program's server is the system's CUPS; tests put one of their own in its place.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvor/print/raw_spool.h"

namespace kvor {

// What a printer offers a new record: its paper form (the spooler's number), orientation and
// print quality.
struct PrinterProperties {
  int paperForm = 9;
  bool landscape = false;
  int quality = 0;  // dots per inch, 0 when the printer says nothing
};

class PrintServer {
 public:
  virtual ~PrintServer() = default;
  // The printers' names and the default printer ("" when there is none); a server that does not answer
  // gives no printers, with the reason in error().
  virtual std::vector<std::string> printers() = 0;
  virtual std::string defaultPrinter() = 0;
  // Makes the printer the default one; false with the reason in error().
  virtual bool setDefaultPrinter(const std::string& name) = 0;
  virtual std::optional<PrinterProperties> properties(const std::string& name) = 0;
  // A spool whose documents become raw jobs of the printer it is opened for.
  virtual std::unique_ptr<RawSpool> rawSpool() = 0;
  // Sends the PDF file as a job titled `title`; false with the reason in error().
  virtual bool printPdf(const std::string& printer, const std::string& file, const std::string& title) = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// The server in use: the one installed, else the system's CUPS (reached through the print module;
// when that cannot be opened, a server that has no printers and tells why).
PrintServer& printServer();
// Puts a server in place of the system's (nothing: the system's again).
void installPrintServer(std::unique_ptr<PrintServer> server);

}  // namespace kvor
