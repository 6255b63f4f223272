// Error objects of the table engine: each names the table's file and, for a failed system call, the
// DOS code.
#pragma once

#include <string>

#include "db/format_error.h"
#include "rt/error.h"

namespace db {

// A new error object of the table engine (subsystem "DBF").
rt::ErrorRef tableError(rt::ErrorCode code, const std::string& description, const std::string& filename,
                        int osCode = 0, const std::string& operation = {});

// Raises an error after which the operation cannot go on.
[[noreturn]] void failTable(rt::ErrorCode code, const std::string& description, const std::string& filename,
                            int osCode = 0, const std::string& operation = {});

// A format failure of the codecs as an error of this file.
[[noreturn]] void failFormat(const FormatError& e, const std::string& filename);

}  // namespace db
