/*
 * Picks the server behind each printServer() call: the one held in server(), else one made by the
 * print backend and then held, else the shared UnreachableServer. Callers get a reference without
 * ownership, valid for a held server only until installPrintServer() replaces it.
 */
#include "kvor/print/print_server.h"

#include "kvor/print/print_backend.h"

namespace kvor {

namespace {

std::unique_ptr<PrintServer>& server() {
  static std::unique_ptr<PrintServer> s;
  return s;
}

// Stands for the system's server while the print module cannot be opened: no printers, and every
// request answers why.
class UnreachableServer final : public PrintServer {
 public:
  void tell(std::string why) { error_ = std::move(why); }
  std::vector<std::string> printers() override { return {}; }
  std::string defaultPrinter() override { return ""; }
  bool setDefaultPrinter(const std::string&) override { return false; }
  std::optional<PrinterProperties> properties(const std::string&) override { return std::nullopt; }
  // The spool is given the reason as it stands now; a later tell() does not change it.
  std::unique_ptr<RawSpool> rawSpool() override { return std::make_unique<Spool>(error_); }
  bool printPdf(const std::string&, const std::string&, const std::string&) override { return false; }

 private:
  class Spool final : public RawSpool {
   public:
    explicit Spool(std::string why) { error_ = std::move(why); }
    bool open(const std::string&) override { return false; }
    bool startDoc(const std::string&) override { return false; }
    bool write(std::string_view, std::size_t& written) override {
      written = 0;
      return false;
    }
    bool endDoc() override { return false; }
    // No document or connection was ever opened, so there is nothing that closing could fail on.
    bool close() override { return true; }
    bool isOpen() const override { return false; }
  };
};

}  // namespace

PrintServer& printServer() {
  if (server()) return *server();
  std::string error;
  if (PrintBackend* backend = printBackend(error)) {
    server() = backend->printServer();
    return *server();
  }
  // Not kept: the next request tries the module again.
  static UnreachableServer unreachable;
  unreachable.tell(std::move(error));
  return unreachable;
}

// The server held before is destroyed here. A null pointer empties the slot, so the next
// printServer() asks the backend again.
void installPrintServer(std::unique_ptr<PrintServer> s) { server() = std::move(s); }

}  // namespace kvor
