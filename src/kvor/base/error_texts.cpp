#include "kvor/base/error_texts.h"

namespace kvor {

std::string ERRDOSDESC(int) { return ""; }

std::string ERRDESC(const rt::ErrorObject& e) {
  std::string text = e.description;
  if (!e.filename.empty()) text += " " + e.filename;
  if (!e.operation.empty()) text += " " + e.operation;
  return text;
}

std::string ERRDOS(const rt::ErrorObject& e) {
  return ";" + ERRDOSDESC(e.osCode) + " (DOS " + std::to_string(e.osCode) + ")";
}

}  // namespace kvor
