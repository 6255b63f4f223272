#include "kvor/print/predefined_forms.h"

#include "kvor/base/error_output.h"

namespace kvor {

void W_FORM(const std::string& form, const rt::Value&) {
  writeErrorOutput("W_FORM: predefined forms are not printed yet (" + form + ")");
}

}  // namespace kvor
