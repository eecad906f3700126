#pragma once

#include <span>
#include <string_view>

#include "engine/script/Machine.h"

// Helpers shared by the flash.geom classes and the flash package objects.
// The geometry classes keep their state in ordinary properties (x, y,
// width, ...) that scripts read and write freely, so every method reads
// them again and converts them as the arithmetic it does requires.
namespace engine::script::builtins {

// A member of any value but undefined and null, as a script's a.x reads
// it: a string's members come from String.prototype.
inline Value getOf(Machine& m, const Value& object, std::string_view name) {
  if (object.isUndefined() || object.isNull()) return Value();
  return m.get(object, m.intern(name));
}

inline double numberOf(Machine& m, const Value& object, std::string_view name) {
  return m.toNumber(getOf(m, object, name));
}

// Stores a member as a plain, enumerable property (through setters, as a
// script's assignment would).
inline void putOf(Machine& m, const Value& object, std::string_view name, const Value& value) {
  if (object.isObject()) m.set(object, m.intern(name), value);
}

// The + operator: strings join, anything else adds as numbers.
inline Value addValues(Machine& m, const Value& left, const Value& right) {
  Value a = m.toPrimitive(left);
  Value b = m.toPrimitive(right);
  if (a.isString() || b.isString()) {
    String s = m.toString(a);
    String t = m.toString(b);
    if (m.unwinding()) return Value();
    return m.makeString(s.str() + t.str());
  }
  return Value::number(m.toNumber(a) + m.toNumber(b));
}

// A package object (flash, flash.geom, ...) inside parent, made once.
inline Object* packageIn(Machine& m, Object* parent, std::string_view name, uint16_t flags) {
  String atom = m.intern(name);
  if (Property* property = parent->own(m.keyOf(atom)))
    if (Object* existing = property->value.objectOrNull()) return existing;
  Object* package = m.newObject();
  m.defineValue(parent, atom, Value::object(package), flags);
  return package;
}

// The package object at a dotted path under _global ("flash.geom"),
// made as needed. The top package is shown from SWF 8 on.
inline Object* packageAt(Machine& m, std::string_view path) {
  Object* package = m.global();
  bool top = true;
  while (!path.empty()) {
    size_t dot = path.find('.');
    std::string_view part = path.substr(0, dot);
    package = packageIn(m, package, part,
                        top ? uint16_t(PropertyFlag::DontEnum | PropertyFlag::Version8)
                            : uint16_t(PropertyFlag::DontEnum));
    top = false;
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  return package;
}

// A native class stored in a package object rather than on _global.
inline FunctionObject* defineClassIn(Machine& m, Object* package, std::string_view name, NativeFunction call,
                                     NativeFunction construct, Object* prototype) {
  FunctionObject* function = m.newNative(call, construct);
  m.defineValue(function, "prototype", Value::object(prototype), PropertyFlag::Hidden);
  m.defineValue(prototype, "constructor", Value::object(function), PropertyFlag::Hidden);
  m.defineValue(package, name, Value::object(function), PropertyFlag::DontEnum);
  return function;
}

// The native state of an instance of a player class (a Sound's target, a
// ColorTransform's terms): an internal object, out of scripts' reach, in
// the instance's primitive slot, marked with the class it belongs to so
// that one class's method called on another's instance finds nothing.
inline Object* makeNativeState(Machine& m, Object* self, std::string_view className) {
  Object* state = m.newObject(nullptr);
  String tag = m.intern("class");
  state->put(m.keyOf(tag), tag, Value::string(m.intern(className)));
  self->setPrimitive(Value::object(state));
  return state;
}

inline Object* nativeState(Machine& m, const Value& self, std::string_view className) {
  Object* object = self.objectOrNull();
  if (!object || (object->kind() != ObjectKind::Plain && object->kind() != ObjectKind::Clip)) return nullptr;
  Object* state = object->primitive().objectOrNull();
  if (!state) return nullptr;
  Property* tag = state->own(m.keyOf(m.intern("class")));
  if (!tag || !tag->value.isString() || tag->value.asString().view() != className) return nullptr;
  return state;
}

}  // namespace engine::script::builtins
