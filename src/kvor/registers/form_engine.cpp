#include "kvor/registers/form_engine.h"

#include <cmath>

#include "kvor/registers/engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_groups.h"
#include "kvor/screen/alert.h"
#include "rt/cp852_literal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

struct FormState {
  bool running = false;
  int exitCode = 0;
  int mainArea = 0;
  int detailArea = 0;
  int position = 0;
  rt::Value scope;
  rt::Value window = rt::arrayOf({0, 0, 0, 0});
};

FormState& form() {
  static FormState state;
  return state;
}

// Sets an int member when the value is a number; the previous value either way.
int setNumber(int& member, const rt::Value& value) {
  const int previous = member;
  if (value.isNumber()) member = static_cast<int>(std::floor(value.num()));
  return previous;
}

int windowMember(size_t i) {
  const rt::Value& v = form().window.array()->get(i);
  return v.isNumber() ? static_cast<int>(v.num()) : 0;
}

}  // namespace

bool GETNFORM() { return form().running; }

bool SETNFORM(bool running) {
  const bool previous = form().running;
  form().running = running;
  return previous;
}

int GETEXIT() { return form().exitCode; }

bool SETEXIT(const rt::Value& code) {
  if (!code.isNumber() || code.num() < 0 || code.num() > 3 || code.num() != std::floor(code.num())) {
    MYALERT(rt::Value("Błędny parametr"_cp852));
    return false;
  }
  form().exitCode = static_cast<int>(code.num());
  return true;
}

int GETPAREA() { return form().mainArea; }
int SETPAREA(const rt::Value& area) { return setNumber(form().mainArea, area); }
int GETNAREA() { return form().detailArea; }
int SETNAREA(const rt::Value& area) { return setNumber(form().detailArea, area); }
int GETPOSITION() { return form().position; }
int SETPOSITION(const rt::Value& position) { return setNumber(form().position, position); }

rt::Value GETS_F() { return form().running ? form().scope : listVar("S_F"); }

rt::Value SETS_F(const rt::Value& scope) {
  rt::Value previous = GETS_F();
  if (form().running)
    form().scope = scope;
  else
    listVar("S_F") = scope;
  return previous;
}

rt::Value GETXY() { return rt::Value(std::make_shared<rt::Array>(form().window.array()->items())); }

rt::Value SETXY(const rt::Value& window) {
  rt::Value previous = GETXY();
  if (window.isArray() && window.array()->size() == 4)
    form().window = rt::Value(std::make_shared<rt::Array>(window.array()->items()));
  return previous;
}

int GETXWP() { return windowMember(1); }
int GETXIL() { return windowMember(3) - windowMember(1) + 1; }

void F_TOEWID() {
  if (form().running) {
    setListInt("MW_K", 23);
  } else {
    ENDEWID(9);
  }
  form().exitCode = 2;
}

void F_SETT() { SET_T(); }
void F_UNSETT() { UNSET_T(); }

}  // namespace kvor
