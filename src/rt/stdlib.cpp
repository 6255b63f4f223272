#include "rt/dates.h"
#include "rt/expr_functions.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"

namespace rt {

// Each group of standard functions registers itself from here, so that the registry is complete
// the first time a routine is looked up.
void registerStandardFunctions() {
  registerDateFunctions();
  registerStringFunctions();
  registerNumberFunctions();
  registerTransformFunctions();
  registerExpressionFunctions();
}

}  // namespace rt
