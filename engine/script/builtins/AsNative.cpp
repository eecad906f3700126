// ASnative(table, index): Flash's built-in functions by number, the way its
// own class library reaches them. Movies use it to get a function back
// after a global was replaced, or to reach one that has no name.
//
// The math table (200) is one native that takes any index (see
// MathClass.cpp). The entries of table 100 are the global functions as
// installed, taken when the machine starts so that a movie replacing
// _global.escape does not change what ASnative(100, 0) gives; trace has no
// global function, so it is made here. Table 101 is taken from
// Object.prototype the same way. Any other number gives undefined.

#include <iterator>
#include <string>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/MathNatives.h"

namespace engine::script::builtins {

namespace {

constexpr int32_t kMathTable = 200;

std::string entryKey(int32_t table, int32_t index) { return std::to_string(table) + "," + std::to_string(index); }

// ASnative(100, 4): trace as a function.
Value trace(NativeCall& call) {
  Machine& m = call.machine;
  const Value& value = call.arg(0);
  if (value.isUndefined()) {
    m.host().trace("undefined");
    return Value();
  }
  String text = m.toString(value);
  if (!m.unwinding()) m.host().trace(text.view());
  return Value();
}

// Both numbers go through valueOf and wrap as 32-bit integers (a string
// that is no number is 0). Flash answers only a call with exactly two
// arguments.
Value asNative(NativeCall& call) {
  Machine& m = call.machine;
  if (call.count() != 2) return Value();
  int32_t table = toInt32(m.toNumber(call.arg(0)));
  if (m.unwinding()) return Value();
  int32_t index = toInt32(m.toNumber(call.arg(1)));
  if (m.unwinding()) return Value();
  if (table == kMathTable && index >= 0) return Value::object(makeMathNative(m, index));
  Object* entries = call.callee.data().objectOrNull();
  if (!entries) return Value();
  const Property* entry = entries->own(m.keyOf(m.intern(entryKey(table, index))));
  return entry ? entry->value : Value();
}

}  // namespace

void installAsNative(Machine& m) {
  Object* entries = m.newObject(nullptr);
  auto add = [&](int32_t table, int32_t index, Value function) {
    if (!function.isObject() || function.asObject()->kind() != ObjectKind::Function) return;
    m.defineValue(entries, entryKey(table, index), function, 0);
  };
  struct Global {
    int32_t table, index;
    const char* name;
  };
  static constexpr Global kGlobals[] = {
      {100, 0, "escape"}, {100, 1, "unescape"}, {100, 2, "parseInt"}, {100, 3, "parseFloat"},
  };
  for (const Global& global : kGlobals) {
    Value function;
    m.lookup(m.global(), m.intern(global.name), function);
    add(global.table, global.index, function);
  }
  add(100, 4, Value::object(m.newNative(trace)));
  // Table 101 is Object.prototype's methods, which a class library copies
  // onto its constructors (Number.hasOwnProperty = ASnative(101, 5)).
  static constexpr const char* kObjectMethods[] = {"watch", "unwatch", "addProperty", "valueOf",
                                                   "toString", "hasOwnProperty", "isPrototypeOf",
                                                   "isPropertyEnumerable"};
  for (int32_t i = 0; i < int32_t(std::size(kObjectMethods)); ++i) {
    const Property* method = m.prototypes().object ? m.prototypes().object->own(m.keyOf(m.intern(kObjectMethods[i])))
                                                   : nullptr;
    if (method) add(101, i, method->value);
  }

  FunctionObject* function = m.defineMethod(m.global(), "ASnative", asNative);
  function->data() = Value::object(entries);
}

}  // namespace engine::script::builtins
