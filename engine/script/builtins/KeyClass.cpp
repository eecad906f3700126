// Key: the keyboard as a movie sees it, read from the host: the keys held,
// the lock keys that are on, and the code and character of the latest key
// pressed. Listeners hear onKeyDown and onKeyUp from the movie's input
// dispatch (engine/movie/Input.cpp).

#include "engine/script/Machine.h"
#include "engine/script/ScriptHost.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/PlayerObjects.h"

namespace engine::script::builtins {

namespace {

// A key code argument as Flash reads it: a number, truncated; anything
// that is not one names no key.
int keyArgument(NativeCall& call) {
  if (call.count() < 1) return -1;
  double code = call.machine.toNumber(call.arg(0));
  if (call.machine.unwinding() || !(code >= 0 && code < 256)) return -1;
  return int(code);
}

Value isDown(NativeCall& call) {
  int code = keyArgument(call);
  return Value::boolean(code >= 0 && call.machine.host().keyIsDown(code));
}
Value isToggled(NativeCall& call) {
  int code = keyArgument(call);
  return Value::boolean(code >= 0 && call.machine.host().keyIsToggled(code));
}
Value getCode(NativeCall& call) { return Value::number(call.machine.host().lastKeyCode()); }
Value getAscii(NativeCall& call) { return Value::number(call.machine.host().lastKeyAscii()); }

}  // namespace

void installKey(Machine& m) {
  Object* key = m.newObject();
  m.defineValue(m.global(), "Key", Value::object(key), PropertyFlag::DontEnum);

  struct Code {
    const char* name;
    int code;
  };
  static constexpr Code kCodes[] = {
      {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46},
      {"DOWN", 40},   {"END", 35},      {"ENTER", 13},    {"ESCAPE", 27},  {"HOME", 36},
      {"INSERT", 45}, {"LEFT", 37},     {"PGDN", 34},     {"PGUP", 33},    {"RIGHT", 39},
      {"SHIFT", 16},  {"SPACE", 32},    {"TAB", 9},       {"UP", 38},
  };
  for (const Code& code : kCodes)
    m.defineValue(key, code.name, Value::number(code.code), PropertyFlag::Hidden | PropertyFlag::ReadOnly);

  m.defineMethod(key, "isDown", isDown);
  m.defineMethod(key, "isToggled", isToggled);
  m.defineMethod(key, "getCode", getCode);
  m.defineMethod(key, "getAscii", getAscii);
  makeBroadcaster(m, key, PropertyFlag::Version6);
}

}  // namespace engine::script::builtins
