// SharedObject: data a movie keeps between runs. A screen saver writes
// nothing to disk; getLocal hands out one object per name for the run, so
// a movie finds what it stored earlier in the same run, and flush answers
// as Flash does when local storage is allowed, within the allowance of
// ScriptLimits::kMaxSharedObjectBytes.

#include <string>

#include "engine/script/Machine.h"
#include "engine/script/ScriptLimits.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

Value nothing(NativeCall&) { return Value(); }

// The size a value takes in the stored form (AMF0, as the .sol files
// Flash writes): markers, lengths and text. Counting stops once past
// limit; depth is bounded as every nested structure is.
size_t storedSize(Machine& m, const Value& value, size_t limit, int depth);

size_t membersSize(Machine& m, Object* object, size_t limit, int depth) {
  std::vector<String> names;
  m.enumerate(object, names);
  size_t size = 0;
  for (const String& name : names) {
    size += 2 + name.view().size() + storedSize(m, m.get(object, name), limit, depth + 1);
    if (size > limit || m.unwinding()) break;
  }
  return size;
}

size_t storedSize(Machine& m, const Value& value, size_t limit, int depth) {
  if (depth > ScriptLimits::kMaxCallDepth) return limit + 1;
  if (value.isNumber()) return 9;
  if (value.isBoolean()) return 2;
  if (value.isString()) return 3 + value.asString().view().size();
  Object* object = value.objectOrNull();
  if (!object || object->kind() == ObjectKind::Function) return 1;
  // Arrays carry a count; both end with an empty name and an end marker.
  return (object->kind() == ObjectKind::Array ? 5 : 1) + membersSize(m, object, limit, depth) + 3;
}

// The objects getLocal handed out, by name, kept by the getLocal function
// (its data()).
Object* storeOf(NativeCall& call) { return call.callee.data().objectOrNull(); }

// Flash refuses names with these characters (and empty ones).
bool validName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (std::string_view(" ~%&\\;:\"',<>?#").find(c) != std::string_view::npos) return false;
  return true;
}

Value getLocal(NativeCall& call) {
  Machine& m = call.machine;
  Object* store = storeOf(call);
  if (!store || call.count() == 0) return Value::null();
  std::string name = m.toStdString(call.arg(0));
  if (m.unwinding() || !validName(name)) return Value::null();
  // The path narrows where the file would be kept: the same name under
  // another path is another object.
  std::string path = call.count() > 1 && !call.arg(1).isUndefined() ? m.toStdString(call.arg(1)) : std::string();
  if (m.unwinding()) return Value();
  String key = m.intern(path + "\n" + name);
  if (Property* held = store->own(key.key())) return held->value;
  Value shared = m.construct(m.get(m.global(), "SharedObject"), {});
  if (m.unwinding() || !shared.isObject()) return Value::null();
  m.defineValue(shared.objectOrNull(), "data", Value::object(m.newObject()), PropertyFlag::DontDelete);
  store->add(key.key(), key, shared);
  return shared;
}

size_t dataSize(Machine& m, const Value& self) {
  Object* data = m.get(self, m.intern("data")).objectOrNull();
  return data ? membersSize(m, data, ScriptLimits::kMaxSharedObjectBytes, 0) : 0;
}

Value getSize(NativeCall& call) { return Value::number(double(dataSize(call.machine, call.thisValue))); }

// Storage is allowed up to the allowance; past it Flash would ask the user,
// and with no user to ask the flush fails.
Value flush(NativeCall& call) {
  size_t size = dataSize(call.machine, call.thisValue);
  if (call.machine.unwinding()) return Value();
  return Value::boolean(size <= ScriptLimits::kMaxSharedObjectBytes);
}

// clear() empties the data.
Value clear(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = call.thisObject();
  if (!self) return Value();
  m.defineValue(self, "data", Value::object(m.newObject()), PropertyFlag::DontDelete);
  return Value();
}

// A remote object needs a server; none answers.
Value getRemote(NativeCall&) { return Value::null(); }

}  // namespace

void installSharedObject(Machine& m) {
  Object* proto = m.newObject();
  FunctionObject* cls = m.defineClass("SharedObject", nothing, nothing, proto);
  FunctionObject* local = m.defineMethod(cls, "getLocal", getLocal);
  local->data() = Value::object(m.newObject());
  m.defineMethod(cls, "getRemote", getRemote);
  m.defineMethod(proto, "flush", flush);
  m.defineMethod(proto, "getSize", getSize);
  m.defineMethod(proto, "clear", clear);
  for (const char* name : {"connect", "send", "close", "setFps"}) m.defineMethod(proto, name, nothing);
}

}  // namespace engine::script::builtins
