// A current data set made directly as a descriptor, for the data-group choice and the module's archive
// runs: department and set with the directory, number and name of each class.
#pragma once

#include <vector>

#include "kvor/base/data_set_descriptor.h"
#include "rt/strings.h"

namespace kvor::testing {

struct SetClass {
  const char* code;
  const char* directory;
  int number;
  const char* name;
};

// Names are padded as the registry's fields hold them.
inline void useDataSet(int department, const char* departmentName, int set, const char* setName,
                       const std::vector<SetClass>& classes) {
  rt::ArrayRef d = emptyDescriptor();
  d->at(1) = rt::Value(set);
  d->at(2) = rt::Value(rt::PADR(setName, 30));
  d->at(4) = rt::Value(department);
  d->at(5) = rt::Value(rt::PADR(departmentName, 30));
  rt::HashRef dictionary = rt::Hash::make();
  for (const SetClass& c : classes)
    dictionary->put(rt::Value(c.code), rt::Value(rt::Array::of({rt::Value(c.directory), rt::Value(c.number),
                                                                rt::Value(c.name), rt::Value(c.code)})));
  d->at(6) = rt::Value(dictionary);
  SETDRVRNEW(rt::Value(d));
}

}  // namespace kvor::testing
