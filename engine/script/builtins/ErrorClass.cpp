// Error: a message and a name, both kept on the prototype until an
// instance sets its own, so that subclasses made by AS2 classes inherit
// them and can override either.

#include "engine/script/Machine.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

// new Error(message): an undefined message leaves the prototype's "Error";
// any other value, null included, becomes the instance's own.
void initialize(Machine& m, Object* self, NativeCall& call) {
  if (self && call.count() > 0 && !call.arg(0).isUndefined()) m.set(self, "message", call.arg(0));
}

Value errorConstruct(NativeCall& call) {
  initialize(call.machine, call.thisObject(), call);
  return call.thisValue;
}

// Called without new: super(message) from a subclass's constructor sets
// up the instance it is given; Error("text") on its own gives undefined.
Value errorCall(NativeCall& call) {
  Machine& m = call.machine;
  if (m.instanceOf(call.thisValue, &call.callee)) return errorConstruct(call);
  return Value();
}

// The message as it is: new Error({}).toString() is that object.
Value toString(NativeCall& call) {
  Machine& m = call.machine;
  return m.get(call.thisValue, m.intern("message"));
}

}  // namespace

void installError(Machine& m) {
  Object* proto = m.newObject();
  m.prototypes().error = proto;
  m.defineClass("Error", errorCall, errorConstruct, proto);
  m.defineValue(proto, "name", Value::string(m.intern("Error")), PropertyFlag::DontEnum);
  m.defineValue(proto, "message", Value::string(m.intern("Error")), PropertyFlag::DontEnum);
  m.defineMethod(proto, "toString", toString);
}

}  // namespace engine::script::builtins
