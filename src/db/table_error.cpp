/*
 * Fills in error objects and raises them: failFormat passes a codec failure's code and text to
 * failTable, which throws what tableError builds, while appendOrFail takes the object unthrown so
 * that it can offer a retry.
 */
#include "db/table_error.h"

namespace db {

rt::ErrorRef tableError(rt::ErrorCode code, const std::string& description, const std::string& filename,
                        int osCode, const std::string& operation) {
  auto e = rt::ErrorObject::make(code, description, operation);
  e->subsystem = "DBF";
  e->filename = filename;
  e->osCode = osCode;
  return e;
}

void failTable(rt::ErrorCode code, const std::string& description, const std::string& filename, int osCode,
               const std::string& operation) {
  rt::throwError(tableError(code, description, filename, osCode, operation));
}

void failFormat(const FormatError& e, const std::string& filename) {
  failTable(e.code(), e.what(), filename);
}

}  // namespace db
