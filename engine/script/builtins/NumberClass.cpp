// Number: the conversion function, the wrapper class and its constants.

#include <cmath>
#include <limits>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

// The number a method works on: a number `this` as it is, or the value of a
// Number object. Flash gives undefined for anything else rather than
// converting it.
bool thisNumber(NativeCall& c, double& out) {
  if (c.thisValue.isNumber()) {
    out = c.thisValue.asNumber();
    return true;
  }
  Object* self = c.thisObject();
  if (self && self->kind() == ObjectKind::Number && self->primitive().isNumber()) {
    out = self->primitive().asNumber();
    return true;
  }
  return false;
}

// Number() is 0; Number(x) converts x.
double argumentValue(NativeCall& c) { return c.count() == 0 ? 0.0 : c.machine.toNumber(c.arg(0)); }

Value numberCall(NativeCall& c) {
  double value = argumentValue(c);
  if (c.machine.unwinding()) return Value();
  return Value::number(value);
}

// new Number(x): the plain object `new` made cannot change its kind, so a
// Number object takes its place, with the prototype of the function called
// (a subclass's) and the members `new` gave the first one.
Value numberConstruct(NativeCall& c) {
  Machine& m = c.machine;
  double value = argumentValue(c);
  if (m.unwinding()) return Value();
  Object* proto = m.get(Value::object(&c.callee), m.intern("prototype")).objectOrNull();
  Object* wrapper = m.heap().make<Object>(proto, ObjectKind::Number);
  wrapper->setPrimitive(Value::number(value));
  if (Object* made = c.thisObject()) {
    for (const Property& p : made->properties()) wrapper->put(m.keyOf(p.name), p.name, p.value, p.flags);
  }
  return Value::object(wrapper);
}

// toString(radix): a radix from 2 to 36 (truncated) prints in that base,
// anything else, missing or not a number prints in decimal.
Value toString(NativeCall& c) {
  Machine& m = c.machine;
  double value;
  if (!thisNumber(c, value)) return Value();
  int radix = 10;
  if (c.count() > 0) {
    double r = m.toNumber(c.arg(0));
    if (m.unwinding()) return Value();
    if (r >= 2 && r <= 36) radix = int(r);
  }
  return m.makeString(numberToStringRadix(value, radix));
}

Value valueOf(NativeCall& c) {
  double value;
  if (!thisNumber(c, value)) return Value();
  return Value::number(value);
}

}  // namespace

void installNumber(Machine& m) {
  Object* proto = m.newObject();
  m.prototypes().number = proto;
  FunctionObject* constructor = m.defineClass("Number", numberCall, numberConstruct, proto);
  m.defineMethod(proto, "toString", toString);
  m.defineMethod(proto, "valueOf", valueOf);

  using namespace PropertyFlag;
  // Number, unlike most native classes, holds its own constructor
  // property (Function), as a function a script defines does.
  m.defineValue(constructor, "constructor", m.get(Value::object(m.global()), m.intern("Function")), Hidden);
  const uint16_t constant = Hidden | ReadOnly;
  m.defineValue(constructor, "MAX_VALUE", Value::number(std::numeric_limits<double>::max()), constant);
  // The smallest denormal, not the smallest normal number.
  m.defineValue(constructor, "MIN_VALUE", Value::number(std::numeric_limits<double>::denorm_min()), constant);
  m.defineValue(constructor, "NaN", Value::number(std::numeric_limits<double>::quiet_NaN()), constant);
  m.defineValue(constructor, "NEGATIVE_INFINITY", Value::number(-std::numeric_limits<double>::infinity()),
                constant);
  m.defineValue(constructor, "POSITIVE_INFINITY", Value::number(std::numeric_limits<double>::infinity()),
                constant);
}

}  // namespace engine::script::builtins
