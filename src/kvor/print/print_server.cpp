#include "kvor/print/print_server.h"

namespace kvor {

namespace {
std::unique_ptr<PrintServer>& server() {
  static std::unique_ptr<PrintServer> s;
  return s;
}
}  // namespace

PrintServer& printServer() {
  if (!server()) server() = makeCupsServer();
  return *server();
}

void installPrintServer(std::unique_ptr<PrintServer> s) { server() = std::move(s); }

}  // namespace kvor
