// Object: the root of every prototype chain.

#include <string>

#include "engine/script/Machine.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

bool isFunction(const Value& value) {
  return value.isObject() && value.asObject()->kind() == ObjectKind::Function;
}

// Object() called without a value makes an object with no prototype at
// all (it prints as "[type Object]"); with one, that value as an object.
Value objectCall(NativeCall& call) {
  Machine& m = call.machine;
  if (call.count() > 0 && !call.arg(0).isNullish()) return Value::object(m.toObject(call.arg(0)));
  return Value::object(m.newObject(nullptr));
}

Value objectConstruct(NativeCall& call) {
  Machine& m = call.machine;
  if (call.count() > 0 && !call.arg(0).isNullish()) return Value::object(m.toObject(call.arg(0)));
  return call.thisValue;
}

Value toString(NativeCall& call) {
  Object* self = call.thisObject();
  if (self && self->kind() == ObjectKind::Function) return Value::string(call.machine.intern("[type Function]"));
  return Value::string(call.machine.intern("[object Object]"));
}

Value valueOf(NativeCall& call) { return call.thisValue; }

Value hasOwnProperty(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = call.thisObject();
  if (!self || call.count() == 0) return Value::boolean(false);
  return Value::boolean(m.hasOwnProperty(self, m.toString(call.arg(0))));
}

Value isPropertyEnumerable(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = m.liveObject(call.thisObject());
  if (!self || call.count() == 0) return Value::boolean(false);
  String name = m.intern(m.toString(call.arg(0)));
  const Property* p = self->own(m.keyOf(name));
  if (!p) return Value::boolean(self->kind() == ObjectKind::Array && m.hasOwnProperty(self, name));
  return Value::boolean(!(p->flags & PropertyFlag::DontEnum) && propertyVisible(p->flags, m.version()));
}

Value isPrototypeOf(NativeCall& call) {
  Object* self = call.thisObject();
  Object* other = call.arg(0).objectOrNull();
  if (!self || !other) return Value::boolean(false);
  int steps = 0;
  for (Object* o = other->proto(); o && steps < 256; o = o->proto(), ++steps)
    if (o == self) return Value::boolean(true);
  return Value::boolean(false);
}

// addProperty(name, getter, setter): false unless the name is not empty,
// the getter a function and a setter given; a setter that is not a
// function makes the property read-only.
Value addProperty(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = m.liveObject(call.thisObject());
  if (!self || call.count() < 3) return Value::boolean(false);
  String name = m.intern(m.toString(call.arg(0)));
  if (name.empty() || !isFunction(call.arg(1))) return Value::boolean(false);
  const Value& setter = call.arg(2);
  if (!setter.isNullish() && !isFunction(setter)) return Value::boolean(false);
  const void* key = m.keyOf(name);
  Property* p = self->own(key);
  if (!p) p = &self->add(key, name, Value());
  p->getter = call.arg(1).asObject();
  p->setter = isFunction(setter) ? setter.asObject() : nullptr;
  // The value stored before is kept (a watch is given it as the old value
  // of the next write); a watch on the name sees the change as a write of
  // undefined, and what it returns is stored.
  if (self->hasWatches()) {
    Value stored;
    if (!m.callWatch(self, name, Value::object(self), p->value, Value(), stored)) return Value::boolean(true);
    if (m.aborting()) return Value();
    p = self->own(key);
    if (p && p->isAccessor()) p->value = std::move(stored);
  }
  return Value::boolean(true);
}

Value watch(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = m.liveObject(call.thisObject());
  if (!self || call.count() < 2 || !isFunction(call.arg(1))) return Value::boolean(false);
  String name = m.intern(m.toString(call.arg(0)));
  for (Object::Watch& w : self->watches()) {
    if (m.keyOf(m.intern(w.name)) == m.keyOf(name)) {
      w.callback = call.arg(1).asObject();
      w.data = call.arg(2);
      return Value::boolean(true);
    }
  }
  self->watches().push_back({name, call.arg(1).asObject(), call.arg(2)});
  return Value::boolean(true);
}

Value unwatch(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = m.liveObject(call.thisObject());
  if (!self || call.count() < 1 || !self->hasWatches()) return Value::boolean(false);
  String name = m.intern(m.toString(call.arg(0)));
  // A property made by addProperty keeps its watch.
  const Property* p = self->own(m.keyOf(name));
  if (p && p->isAccessor()) return Value::boolean(false);
  auto& list = self->watches();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (m.keyOf(m.intern(it->name)) == m.keyOf(name)) {
      list.erase(it);
      return Value::boolean(true);
    }
  }
  return Value::boolean(false);
}

Value registerClass(NativeCall& call) {
  Machine& m = call.machine;
  if (call.count() < 2) return Value::boolean(false);
  String name = m.toString(call.arg(0));
  Object* registry = m.get(m.global(), "__classes").objectOrNull();
  if (!registry) {
    registry = m.newObject(nullptr);
    m.defineValue(m.global(), "__classes", Value::object(registry), PropertyFlag::Hidden);
  }
  m.set(Value::object(registry), m.intern(name), call.arg(1));
  return Value::boolean(true);
}

}  // namespace

void installObject(Machine& m) {
  Object* proto = m.prototypes().object;
  FunctionObject* constructor = m.defineClass("Object", objectCall, objectConstruct, proto);
  using namespace PropertyFlag;
  // Object.prototype cannot be replaced.
  m.defineValue(constructor, m.names().prototype, Value::object(proto), Hidden | ReadOnly);
  const uint16_t v6 = Hidden | Version6;
  m.defineMethod(proto, "toString", toString);
  m.defineMethod(proto, "toLocaleString", toString);
  m.defineMethod(proto, "valueOf", valueOf);
  m.defineMethod(proto, "hasOwnProperty", hasOwnProperty, v6);
  m.defineMethod(proto, "isPropertyEnumerable", isPropertyEnumerable, v6);
  m.defineMethod(proto, "isPrototypeOf", isPrototypeOf, v6);
  m.defineMethod(proto, "addProperty", addProperty, v6);
  m.defineMethod(proto, "watch", watch, v6);
  m.defineMethod(proto, "unwatch", unwatch, v6);
  m.defineMethod(constructor, "registerClass", registerClass, v6);
}

}  // namespace engine::script::builtins
