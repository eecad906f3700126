// AsBroadcaster: turns any object into a source of events. initialize(o)
// gives o a `_listeners` array and the three methods below (the very
// function objects AsBroadcaster holds, so o.addListener ==
// AsBroadcaster.addListener); the built-in event sources (Key, Mouse,
// Stage, ...) are made the same way.
//
// Listeners are compared as == compares them, so removing undefined also
// removes a null listener, and adding a listener first removes an equal
// one: a listener is never on the list twice.

#include <algorithm>
#include <vector>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

// The object's listener list, or nullptr when `_listeners` is not an array.
ArrayObject* listenersOf(Machine& m, const Value& self) {
  Object* list = m.liveObject(m.get(self, m.intern("_listeners")).objectOrNull());
  if (!list || list->kind() != ObjectKind::Array) return nullptr;
  return static_cast<ArrayObject*>(list);
}

// removeListener(x) and addListener(x) work through the list's own
// script methods (length, the indices, splice and push), so a movie's
// own `_listeners` object, or one whose methods were replaced, is driven
// as Flash drives it.
Value removeListener(NativeCall& call) {
  Machine& m = call.machine;
  Value list = m.get(call.thisValue, m.intern("_listeners"));
  if (m.unwinding() || !list.isObject()) return Value::boolean(false);
  double length = m.toNumber(m.get(list, m.names().length));
  if (m.unwinding()) return Value();
  length = std::min(length, double(ScriptLimits::kMaxArrayLength));
  for (double i = 0; i < length; ++i) {
    Value element = m.get(list, m.intern(numberToString(i)));
    if (m.unwinding()) return Value();
    bool equal = m.looseEquals(element, call.arg(0));
    if (m.unwinding()) return Value();
    if (equal) {
      Value args[] = {Value::number(i), Value::number(1)};
      m.callMethod(list, m.intern("splice"), args);
      if (m.unwinding()) return Value();
      return Value::boolean(true);
    }
  }
  return Value::boolean(false);
}

// A listener already on the list is first taken off (by the object's own
// removeListener), so none is there twice. Without a `_listeners` list
// the push goes nowhere, and the answer is still true.
Value addListener(NativeCall& call) {
  Machine& m = call.machine;
  Value listener[] = {call.arg(0)};
  m.callMethod(call.thisValue, m.intern("removeListener"), listener);
  if (m.unwinding()) return Value();
  Value list = m.get(call.thisValue, m.intern("_listeners"));
  if (m.unwinding()) return Value();
  if (list.isObject()) m.callMethod(list, m.intern("push"), listener);
  if (m.unwinding()) return Value();
  return Value::boolean(true);
}

// broadcastMessage(name, args...): calls name on every listener with the
// remaining arguments, over a copy of the list taken first: a listener
// added during the broadcast waits for the next one, and one removed is
// still called this time. An empty name calls each listener itself.
Value broadcastMessage(NativeCall& call) {
  Machine& m = call.machine;
  if (call.count() == 0) return Value();
  ArrayObject* list = listenersOf(m, call.thisValue);
  if (m.unwinding() || !list) return Value();
  String name = m.toString(call.arg(0));
  if (m.unwinding()) return Value();
  String atom = m.intern(name);
  // Nothing to call on: undefined rather than true.
  if (list->elements().empty()) return Value();
  std::vector<Value> listeners(list->elements().begin(), list->elements().end());
  std::span<const Value> rest = call.args.subspan(1);
  for (const Value& listener : listeners) {
    if (atom.empty())
      m.call(listener, listener, rest);
    else
      m.callMethod(listener, atom, rest);
    if (m.unwinding()) return Value();
  }
  return Value::boolean(true);
}

// initialize(o): the methods are read from AsBroadcaster at the time, as
// a movie that replaced one of them would expect.
Value initialize(NativeCall& call) {
  Machine& m = call.machine;
  Object* target = m.liveObject(call.arg(0).objectOrNull());
  Object* broadcaster = call.callee.data().objectOrNull();
  if (!target || !broadcaster) return Value();
  for (const char* name : {"broadcastMessage", "addListener", "removeListener"}) {
    Value method = m.get(broadcaster, name);
    if (m.unwinding()) return Value();
    m.defineValue(target, name, method, PropertyFlag::Hidden);
  }
  m.defineValue(target, "_listeners", Value::object(m.newArray()), PropertyFlag::Hidden);
  return Value();
}

Value construct(NativeCall& call) { return call.thisValue; }

Value callAsFunction(NativeCall&) { return Value(); }

}  // namespace

void installAsBroadcaster(Machine& m) {
  FunctionObject* broadcaster = m.defineClass("AsBroadcaster", callAsFunction, construct, nullptr);
  m.defineMethod(broadcaster, "broadcastMessage", broadcastMessage);
  m.defineMethod(broadcaster, "addListener", addListener);
  m.defineMethod(broadcaster, "removeListener", removeListener);
  FunctionObject* init = m.defineMethod(broadcaster, "initialize", initialize, PropertyFlag::Hidden | PropertyFlag::Version6);
  init->data() = Value::object(broadcaster);
  // SWF 5 movies see the function alone, without its prototype or
  // initialize.
  if (Property* prototype = broadcaster->own(m.keyOf(m.intern("prototype")))) prototype->flags |= PropertyFlag::Version6;
}

}  // namespace engine::script::builtins
