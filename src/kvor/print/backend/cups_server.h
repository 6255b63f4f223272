// The system's CUPS, through libcups (CUPS_SERVER names another server); part of the print module.
#pragma once

#include <memory>

#include "kvor/print/print_server.h"

namespace kvor {

std::unique_ptr<PrintServer> makeCupsServer();

}  // namespace kvor
