#include "tary/program.h"

#include "kvor/archive/data_set_catalogue.h"
#include "kvor/archive/mail.h"
#include "kvor/data/data_routines.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/bank_dictionary.h"
#include "kvor/finance/rates.h"
#include "kvor/finance/settlement_routines.h"
#include "kvor/print/print_routines.h"
#include "kvor/registers/register_routines.h"
#include "kvor/screen/screen_routines.h"
#include "kvor/start/fatal_error.h"
#include "kvor/start/help.h"
#include "kvor/start/program_end.h"
#include "kvor/start/start_failure.h"
#include "kvor/start/trace_slots.h"
#include "tary/start.h"

namespace tary {

int runProgram(const rt::Value& lastArgument) {
  kvor::registerDataRoutines();
  kvor::registerScreenRoutines();
  // What the library's lower folders reach by name in its higher ones.
  kvor::registerHelpRoutines();
  kvor::registerPrintRoutines();
  kvor::registerRegisterRoutines();
  kvor::registerMailRoutines();
  kvor::registerDataSetCatalogueRoutines();
  kvor::registerBankRoutines();
  kvor::registerRateRoutines();
  kvor::registerSettlementRoutines();
  registerTaryRoutines();
  kvor::ERRORSYS();
  kvor::installEndOnRequest();
  // Nothing is opened or written (not even the trace file) in a folder that holds no installation.
  if (std::string missing = kvor::missingInstallation(); !missing.empty()) kvor::failStart(missing);
  kvor::TRACEINIT();
  kvor::TR35INIT();
  try {
    int code = TARY(lastArgument);
    kvor::writeTraceSlots();
    return code;
  } catch (const kvor::ProgramEnd&) {
    kvor::writeTraceSlots();
    // Every routine on the way out has let go of its tables by now.
    kvor::workAreas().closeAllExcept({});
    throw;
  }
}

}  // namespace tary
