// The user JAN with the MAIL parameter defined in the parameter store of a temporary root, for the
// mail tests; and everything put back afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "kvor/archive/mail.h"
#include "kvor/base/current_user.h"
#include "kvor/start/parameters.h"

namespace kvor::testing {

inline void becomeMailUser(const std::string& root) {
  resetParameters();
  std::filesystem::create_directories(root + "/QZ/INSTAL");
  std::ofstream(root + "/QZ/INSTAL/WPARDEF.INI", std::ios::binary)
      << "[MAIL]\r\nPOZIOM=U\r\nUPRAWNIENIA=5\r\nTYP_DANYCH=A\r\nWARTOSC=\r\n";
  rt::ArrayRef user = noUserRecord();
  user->at(2) = rt::Value("JAN");
  H_SETGET(rt::Value(user));
}

inline void leaveMailUser() {
  H_SETGET(rt::Value(noUserRecord()));
  GETKVORMAIL(rt::Value(defaultMailRecord()));
  resetParameters();
}

}  // namespace kvor::testing
