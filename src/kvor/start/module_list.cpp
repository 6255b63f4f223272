/*
 * Answers questions about the suite's modules from one constant table: the whole list, the name
 * for a number, and a choice by the user. The three functions walk the table by index and share no
 * changing state.
 */
#include "kvor/start/module_list.h"

#include <utility>
#include <vector>

#include "kvor/base/current_user.h"
#include "kvor/screen/alert.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {
// The numbers are fixed for the whole suite (rights texts and the users table hold them); the names
// other than this module's are the suite's own business areas.
const std::pair<int, std::string>& entry(size_t i) {
  // A number is not its index plus one, because 10 and 12 have no entry: index 9 holds module 11.
  // Search by number, as SYSNAME does.
  static const std::pair<int, std::string> modules[] = {{1, "Księgowość"_cp852},
                                                        {2, "Płace"_cp852},
                                                        {3, "Sprzedaż"_cp852},
                                                        {4, "Magazyn"},
                                                        {5, "Środki trwałe"_cp852},
                                                        {6, "Kadry"},
                                                        {7, "Produkcja"},
                                                        {8, "Tarvik"},
                                                        {9, "Administrator"},
                                                        {11, "Kasa"},
                                                        {13, "Zaopatrzenie"},
                                                        {14, "Pojazdy"},
                                                        {15, "Umowy"},
                                                        {16, "Rozrachunki"},
                                                        {17, "Bankowość"_cp852}};
  return modules[i];
}
// Must equal the count of rows above: entry() checks no bounds, and the loops below run to this
// value.
constexpr size_t kModules = 15;
}  // namespace

// Each call builds a new array, so a caller that changes the list does not touch the table.
rt::ArrayRef SYSLIST() {
  rt::ArrayRef list = rt::Array::make();
  for (size_t i = 0; i < kModules; ++i)
    list->add(rt::Value(rt::Array::of({rt::Value(entry(i).second), rt::Value(entry(i).first)})));
  return list;
}

std::string SYSNAME(const rt::Value& module) {
  int number = module.isNumber() ? static_cast<int>(module.num()) : USER_SYSTEM();
  for (size_t i = 0; i < kModules; ++i)
    if (entry(i).first == number) return entry(i).second;
  return "";
}

// Labels and numbers are filled in step, so the button at position k stands for numbers[k - 1].
int SYSCHOOSE(const rt::Value& current, const rt::Value& withAll) {
  rt::ArrayRef labels = rt::Array::make();
  std::vector<int> numbers;
  if (!rt::EMPTY(withAll)) {
    labels->add(rt::Value("Wszystkie"));
    numbers.push_back(0);
  }
  for (size_t i = 0; i < kModules; ++i) {
    labels->add(rt::Value(entry(i).second));
    numbers.push_back(entry(i).first);
  }
  AlertOptions options;
  // Position of the preselected button, counted from 1; it stays on the first when the current
  // module is not in the list. With "Wszystkie" shown and module 3 current, the match is at i = 3
  // and gives 4.
  options.fifth = rt::Value(1);
  for (size_t i = 0; i < numbers.size(); ++i)
    if (current.isNumber() && numbers[i] == static_cast<int>(current.num()))
      options.fifth = rt::Value(int(i) + 1);
  int chosen = MYALERT(rt::Value("Wybierz system"), rt::Value(labels), options);
  // Zero already means "Wszystkie", so a dialog left without a choice needs the separate answer
  // -1.
  return chosen > 0 ? numbers[size_t(chosen) - 1] : -1;
}

}  // namespace kvor
