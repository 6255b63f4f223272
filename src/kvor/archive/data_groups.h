// Archiving and restoring a module's data by data groups: one group per data class of the current data
// set, holding the files the data-set catalogue (data_set_catalogue.h) lists for the class.  The
// module's menu calls MODULEARCHIVE and MODULERESTORE; the rest are their steps.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"

namespace kvor {

// Builds the catalogue of the chosen groups and writes the archive; true when the archive was written.
// Name default "ARC_" + the module's name (8 characters at most), description default "Archiwacja
// danych modułu " + the module's name, drive default "A".  A check block, when given, sees the
// catalogue first; an empty answer stops.  Catalogue and control are handed back when asked for.
bool MODULEARCHIVE(const rt::Value& classes = {}, const rt::Value& name = {},
                   const rt::Value& description = {}, const rt::Value& drive = {},
                   rt::Value* catalogue = nullptr, rt::Value* control = nullptr, const rt::Value& check = {});
// Lets the user pick an archive, chooses what goes back into the current data set and restores it;
// true when the restore ran and was not aborted.  Every table is checked again at its next open.
bool MODULERESTORE(const rt::Value& classes = {}, rt::Value* catalogue = nullptr,
                   rt::Value* control = nullptr, const rt::Value& check = {});

// The dialogs choosing the groups of the current data set to archive; true when `catalogue` was made.
bool ARCHMODULE(rt::Value& catalogue, const rt::Value& classes);
// The dialogs choosing the archived data set and its groups to restore, which get their restore states;
// true when groups were marked and the user went on.
bool RESTMODULE(const rt::Value& catalogue, const rt::Value& classes);

// What the restore choice works on: the archive's catalogue, the completed class list, the archive's
// data set chosen (its tree node), the heading of every question and the required files found not
// archived, as paths in the current data set.
struct RestoreChoice {
  rt::ArrayRef catalogue;
  rt::Value classes;
  rt::ArrayRef set;
  std::string heading;
  std::vector<std::string> missing;
  int marked = 0;  // groups marked for restore
};

// Marks the group of every class of the list with required files that the chosen set has.
void MARKALL(RestoreChoice& choice);
// The multiple choice of those groups; false when left by Esc or nothing was marked.
bool MARKINTER(RestoreChoice& choice);
// Points the group of the number at its class's directory in the current data set and chooses its
// files; false when the archive has no such group or the current data set lacks its class.
bool MARKGROUP(RestoreChoice& choice, const rt::Value& groupNumber);

}  // namespace kvor
