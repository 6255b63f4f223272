// The form engine's routines by name, for the forms and hooks that call them from blocks: the run,
// the operation table and its dispatchers, the record actions, the state and the entry points.
#include <functional>

#include "kvor/registers/form_engine.h"
#include "kvor/registers/form_state.h"
#include "rt/routines.h"
#include "rt/variables.h"

namespace kvor {

namespace {

// A missing argument becomes an empty value, so routines can be called with fewer arguments than
// they declare.
rt::Value arg(rt::Args& a, size_t i) { return i < a.count() ? a[i] : rt::Value(); }

// Truncates a number; a missing or non-numeric argument counts as 0.
int intArg(rt::Args& a, size_t i) {
  const rt::Value v = arg(a, i);
  return v.isNumber() ? static_cast<int>(v.num()) : 0;
}

// A dispatcher by name: the arguments of the operation's main block, the ok flag at okAt (starting
// as okStart whatever the caller passed); arguments passed by reference are written back.
void defineDispatcher(const char* name, int code, size_t count, size_t okAt, bool okStart = true,
                      int mainOf = 0) {
  rt::defineRoutine(name, [code, count, okAt, okStart, mainOf](rt::Args& a) {
    // Sized once and never grown, because the arguments built below point into it. A missing
    // trailing argument still gets its place, so blocks find the others at fixed positions.
    std::vector<rt::Value> locals(count);
    for (size_t i = 0; i < count; ++i) locals[i] = arg(a, i);
    rt::Value ok(okStart);
    std::vector<form::Arg> args;
    // For F_OPEN(5, 2, @opened) the block gets 5 and 2 by value and a reference to ok, as okAt is
    // 2. Its answer lands in ok, which is both returned and copied to the caller's variable.
    for (size_t i = 0; i < count; ++i) {
      if (i == okAt)
        args.push_back(form::Arg::ref(ok));
      else if (a.isRef(i))
        args.push_back(form::Arg::ref(locals[i]));
      else
        args.emplace_back(locals[i]);
    }
    form::dispatch(code, args, ok, mainOf);
    // Written back only after the after hook has run, so the caller sees the final values; the
    // bound on a.count() keeps to arguments that were passed.
    for (size_t i = 0; i < count && i < a.count(); ++i)
      if (a.isRef(i)) a.set(i, i == okAt ? ok : locals[i]);
    return ok;
  });
}

// A record action by name with its reference arguments written back.
using Action = std::function<void(std::vector<rt::Value>&)>;
// count must cover the highest index the action uses, since the action reads its vector without
// checking. The routine returns nothing: results reach the caller only through arguments passed by
// reference.
void defineAction(const char* name, size_t count, Action action) {
  rt::defineRoutine(name, [count, action](rt::Args& a) {
    std::vector<rt::Value> locals(count);
    for (size_t i = 0; i < count; ++i) locals[i] = arg(a, i);
    action(locals);
    for (size_t i = 0; i < count && i < a.count(); ++i)
      if (a.isRef(i)) a.set(i, locals[i]);
    return rt::Value();
  });
}

rt::RoutineFn noArguments(void (*fn)()) {
  return [fn](rt::Args&) {
    fn();
    return rt::Value();
  };
}

rt::RoutineFn getter(rt::Value (*fn)()) {
  return [fn](rt::Args&) { return fn(); };
}

// Called without an argument, a setter built on the type-checking helpers changes nothing and
// returns the present value.
rt::RoutineFn setter(rt::Value (*fn)(const rt::Value&)) {
  return [fn](rt::Args& a) { return fn(arg(a, 0)); };
}

rt::RoutineFn number(int (*fn)()) {
  return [fn](rt::Args&) { return rt::Value(fn()); };
}

// The same for int members; the result is the previous number.
rt::RoutineFn numberSetter(int (*fn)(const rt::Value&)) {
  return [fn](rt::Args& a) { return rt::Value(fn(arg(a, 0))); };
}

// Each line gives the operation code, the number of arguments and the position of the ok flag.
// These must agree with the positions the operation's main block reads and sets.
void registerDispatchers() {
  defineDispatcher("F_OPEN", 1, 3, 2);
  defineDispatcher("F_ASSIGN", 2, 2, 1);
  defineDispatcher("F_LOAD", 4, 3, 2);
  defineDispatcher("F_CURRENT", 5, 2, 1);
  defineDispatcher("F_DRAW", 6, 2, 1);
  defineDispatcher("F_DISP", 7, 3, 2);
  rt::defineRoutine("F_SUPDISP", [](rt::Args& a) {
    // Operation 8 has no main block and no ok flag, so both hooks run one after the other and
    // neither can hold back the other. The argument goes by value: changes a hook makes to it do
    // not reach the caller.
    form::hooks(8, false, {arg(a, 0)});
    form::hooks(8, true, {arg(a, 0)});
    return rt::Value();
  });
  defineDispatcher("F_GET", 9, 4, 3);
  defineDispatcher("F_NEXT", 10, 3, 1);
  defineDispatcher("F_PREVIOUS", 11, 3, 1);
  defineDispatcher("F_APPE", 12, 2, 1);
  defineDispatcher("F_UPDATE", 13, 2, 1);
  defineDispatcher("F_REPLACE", 14, 3, 1);
  defineDispatcher("F_DELE", 15, 2, 1);
  defineDispatcher("F_HOME", 16, 2, 1);
  defineDispatcher("F_END", 17, 2, 1);
  // The image has no ok flag: its only argument is the start mode, by reference.
  defineDispatcher("F_IMAGE", 18, 1, 1);
  defineDispatcher("F_CLOSE", 19, 2, 1);
  defineDispatcher("F_SWITCH", 21, 3, 2);
  // A second name for the same operation, with the same hooks and main block.
  defineDispatcher("F_TSWITCH", 21, 3, 2);
  // Runs the hooks of 22 around the main block of 11, so a replaced main of 11 serves F_PREVIOUS
  // and F_UP alike. F_DOWN pairs 23 with 10 in the same way.
  defineDispatcher("F_UP", 22, 2, 1, true, 11);
  defineDispatcher("F_DOWN", 23, 2, 1, true, 10);
  defineDispatcher("F_REDISP", 25, 2, 1);
  // The print creates the blocks the print loop and the screen view run, calling the register print
  // by name with and without the preview.
  rt::defineRoutine("F_PRINT", [](rt::Args& a) {
    rt::Scope scope;
    auto stdPrint = [](bool preview) {
      return rt::Value(std::make_shared<rt::NativeBlock>([preview](rt::Args&) {
        // The first argument is left empty; the second tells the register print whether to show
        // the preview.
        rt::Args args{rt::Value(), rt::Value(preview)};
        return rt::callRoutine("F_FRMSTDPRINT", args);
      }));
    };
    // Declared before the dispatch, because the print that runs inside it looks these variables up
    // by name. They belong to this scope and end with the routine.
    scope.declare("CZYM_DRUK", stdPrint(false));
    scope.declare("CZYM_PRZEG", stdPrint(true));
    scope.declare("NT", rt::Value(""));
    rt::Value ok(true);
    form::dispatch(26, {form::Arg::ref(ok)}, ok);
    if (a.isRef(0)) a.set(0, ok);
    return ok;
  });
  // ok starts as false, so the main block runs only when the before hook has set ok to true. The
  // hook does the search itself; the main block then refreshes the values and the display.
  defineDispatcher("F_FIND", 27, 2, 1, false);
  defineDispatcher("F_MISCELL", 28, 3, 2);
  defineDispatcher("F_GROUP", 29, 4, 2);
  defineDispatcher("F_FILTER", 30, 3, 2);
  defineDispatcher("F_ORDER", 31, 4, 3);
  defineDispatcher("F_GETTRACE", 32, 3, 2);
  defineDispatcher("F_SETTRACE", 33, 2, 1);
}

// These call the actions directly, without hooks or the operation table. A replaced main block can
// thus fall back on the standard action, for example F_FRMAPPE from a new main of operation 12,
// where F_APPE would dispatch to that same block again.
void registerActions() {
  defineAction("F_FRMAPPE", 2, [](std::vector<rt::Value>& v) { form::appendAction(v[0], v[1]); });
  defineAction("F_FRMUPDATE", 2, [](std::vector<rt::Value>& v) { form::updateAction(v[0], v[1]); });
  defineAction("F_FRMDELE", 2, [](std::vector<rt::Value>& v) { form::deleteAction(v[0], v[1]); });
  defineAction("F_FRMMISCELL", 3, [](std::vector<rt::Value>& v) { form::miscAction(v[0], v[1], v[2]); });
  defineAction("F_FRMGROUP", 4, [](std::vector<rt::Value>& v) { form::groupAction(v[0], v[1], v[2], v[3]); });
  defineAction("F_FRMFILTER", 3, [](std::vector<rt::Value>& v) { form::filterAction(v[0], v[1], v[2]); });
  defineAction("F_FRMORDER", 4, [](std::vector<rt::Value>& v) { form::orderAction(v[0], v[1], v[2], v[3]); });
}

void registerState() {
  rt::defineRoutine("GETNFORM", [](rt::Args&) { return rt::Value(GETNFORM()); });
  // Anything but a logical value counts as false here, whereas SETREFRESH ignores such a value and
  // keeps the flag.
  rt::defineRoutine("SETNFORM", [](rt::Args& a) { return rt::Value(SETNFORM(arg(a, 0).logicalOr(false))); });
  rt::defineRoutine("GETEXIT", number(GETEXIT));
  // Without an argument this shows the parameter message and returns false, as an empty value is
  // not a number.
  rt::defineRoutine("SETEXIT", [](rt::Args& a) { return rt::Value(SETEXIT(arg(a, 0))); });
  rt::defineRoutine("GETPAREA", number(GETPAREA));
  rt::defineRoutine("SETPAREA", numberSetter(SETPAREA));
  rt::defineRoutine("GETNAREA", number(GETNAREA));
  rt::defineRoutine("SETNAREA", numberSetter(SETNAREA));
  rt::defineRoutine("GETSLAVEAREA", [](rt::Args&) { return rt::Value(GETSLAVEAREA()); });
  rt::defineRoutine("GETCARGO", getter(GETCARGO));
  rt::defineRoutine("SETCARGO", setter(SETCARGO));
  rt::defineRoutine("GETCARGOP", getter(GETCARGOP));
  rt::defineRoutine("SETPCARGO", setter(SETPCARGO));
  rt::defineRoutine("SETCARGOP", setter(SETCARGOP));
  rt::defineRoutine("GETCARGON", getter(GETCARGON));
  rt::defineRoutine("SETNCARGO", setter(SETNCARGO));
  rt::defineRoutine("SETCARGON", setter(SETCARGON));
  rt::defineRoutine("SETREFRESH", [](rt::Args& a) { return rt::Value(SETREFRESH(arg(a, 0))); });
  rt::defineRoutine("GETSTDPRINT", [](rt::Args&) { return rt::Value(GETSTDPRINT()); });
  rt::defineRoutine("SETSTDPRINT", [](rt::Args& a) { return rt::Value(SETSTDPRINT(arg(a, 0))); });
  rt::defineRoutine("GETS_F", getter(GETS_F));
  rt::defineRoutine("SETS_F", setter(SETS_F));
  rt::defineRoutine("GETS_FN", getter(GETS_FN));
  rt::defineRoutine("SETS_FN", setter(SETS_FN));
  rt::defineRoutine("GETS_FP", getter(GETS_FP));
  rt::defineRoutine("SETS_FP", setter(SETS_FP));
  rt::defineRoutine("GETXY", getter(GETXY));
  rt::defineRoutine("SETXY", setter(SETXY));
  rt::defineRoutine("GETXYN", getter(GETXYN));
  rt::defineRoutine("SETXYN", setter(SETXYN));
  rt::defineRoutine("GETXYP", getter(GETXYP));
  rt::defineRoutine("SETXYP", setter(SETXYP));
  // The first entry spells out the pair type so that the braced entries after it can be deduced;
  // each function must take nothing and return an int.
  for (auto [name, fn] : {std::pair<const char*, int (*)()>{"GETXIL", GETXIL},
                          {"GETXILN", GETXILN},
                          {"GETXILP", GETXILP},
                          {"GETXWP", GETXWP},
                          {"GETXWK", GETXWK},
                          {"GETXWPN", GETXWPN},
                          {"GETXWKN", GETXWKN},
                          {"GETXWPP", GETXWPP},
                          {"GETXWKP", GETXWKP},
                          {"GETPOSITION", GETPOSITION},
                          {"GETGETPOS", GETGETPOS}})
    rt::defineRoutine(name, number(fn));
  rt::defineRoutine("SETPOSITION", numberSetter(SETPOSITION));
  rt::defineRoutine("ISGZNUM", [](rt::Args& a) { return rt::Value(ISGZNUM(arg(a, 0))); });
}

void registerEntryPoints() {
  for (auto [name, fn] : {std::pair<const char*, void (*)(const rt::Args&)>{"NFORM", NFORM},
                          {"MTNFORM", MTNFORM},
                          {"MTANFORM", MTANFORM}})
    rt::defineRoutine(name, [fn](rt::Args& a) {
      // Returns only when the form has ended, so the calling block waits for the whole run;
      // results are read afterwards, for instance with GETEXIT.
      fn(a);
      return rt::Value();
    });
  // With the code alone the second argument is empty, and the call just returns the operation's
  // present blocks.
  rt::defineRoutine("BLCHANGE", [](rt::Args& a) { return BLCHANGE(arg(a, 0), arg(a, 1)); });
  rt::defineRoutine("CLEARBLOCK", noArguments(CLEARBLOCK));
  rt::defineRoutine("F_EXIT", [](rt::Args& a) {
    rt::Value ok = arg(a, 0);
    // The run ends from inside the block: the caller's variable is written first.
    struct WriteBack {
      rt::Args& args;
      rt::Value& ok;
      // A destructor does the writing because F_EXIT may be left by an exception as well as by a
      // return; a plain assignment after the call would then be skipped. It holds references, so
      // it writes the value ok has at that moment.
      ~WriteBack() {
        if (args.isRef(0)) args.set(0, ok);
      }
    } writeBack{a, ok};
    F_EXIT(ok);
    return ok;
  });
  rt::defineRoutine("F_TOEWID", noArguments(F_TOEWID));
  rt::defineRoutine("F_SETT", noArguments(F_SETT));
  rt::defineRoutine("F_UNSETT", noArguments(F_UNSETT));
  for (auto [name, fn] : {std::pair<const char*, void (*)()>{"F_DPPREV", F_DPPREV},
                          {"F_DPNEXT", F_DPNEXT},
                          {"F_DPHOME", F_DPHOME},
                          {"F_DPEND", F_DPEND},
                          {"F_DPDN", F_DPDN},
                          {"F_DPUP", F_DPUP},
                          {"F_FRMZAPL", F_FRMZAPL},
                          {"F_FRMZGAS", F_FRMZGAS}})
    rt::defineRoutine(name, noArguments(fn));
  for (auto [name, fn] :
       {std::pair<const char*, void (*)(int)>{"FRM_NUP", FRM_NUP}, {"FRM_NDOWN", FRM_NDOWN}})
    rt::defineRoutine(name, [fn](rt::Args& a) {
      // Without a number the count is 0.
      fn(intArg(a, 0));
      return rt::Value();
    });
  rt::defineRoutine("F_ISINSCOPE", [](rt::Args& a) { return rt::Value(F_ISINSCOPE(arg(a, 0))); });
  rt::defineRoutine("F_SCOPEHOME", [](rt::Args& a) { return rt::Value(F_SCOPEHOME(arg(a, 0))); });
  rt::defineRoutine("F_SKIP", [](rt::Args& a) {
    // The signed count moved can be smaller than the one asked for when the scope ends first, so
    // callers should compare the two.
    return rt::Value(static_cast<double>(F_SKIP(intArg(a, 0), arg(a, 1))), 0);
  });
}

}  // namespace

// The names in the four groups do not overlap, so the order of these calls is free. They must run
// before a block calls any of the routines by name.
void registerFormEngineRoutines() {
  registerDispatchers();
  registerActions();
  registerState();
  registerEntryPoints();
}

}  // namespace kvor
