#pragma once

#include <string_view>

#include "engine/script/Machine.h"

// Helpers shared by the player's singleton objects (Key, Mouse, Stage,
// Selection, System).
namespace engine::script::builtins {

// Makes object an event source as AsBroadcaster.initialize does, then gives
// the members it added the extra flags (the version a class's listeners
// appear from).
inline void makeBroadcaster(Machine& m, Object* object, uint16_t extraFlags) {
  // initialize is read as an own member: SWF 5 movies cannot see it, but
  // their event sources are made with it all the same.
  Value broadcaster = m.get(m.global(), "AsBroadcaster");
  Object* holder = broadcaster.objectOrNull();
  Property* initialize = holder ? holder->own(m.keyOf(m.intern("initialize"))) : nullptr;
  if (!initialize) return;
  Value args[] = {Value::object(object)};
  m.call(initialize->value, broadcaster, args);
  for (const char* name : {"broadcastMessage", "addListener", "removeListener", "_listeners"})
    if (Property* property = object->own(m.keyOf(m.intern(name)))) property->flags |= extraFlags;
}

// A property read (and, with a setter, written) through native functions,
// as addProperty makes one. Returns the getter, whose data() a class may use
// to keep the property's state.
inline FunctionObject* defineAccessor(Machine& m, Object* object, std::string_view name, NativeFunction get,
                                      NativeFunction set, uint16_t flags = PropertyFlag::Hidden) {
  FunctionObject* getter = m.newNative(get);
  FunctionObject* setter = set ? m.newNative(set) : nullptr;
  if (setter) setter->data() = Value::object(getter);
  String atom = m.intern(name);
  object->remove(m.keyOf(atom));
  Property& property = object->add(m.keyOf(atom), atom, Value(), flags);
  property.getter = getter;
  property.setter = setter;
  return getter;
}

// The getter a setter made by defineAccessor belongs to.
inline FunctionObject* getterOf(NativeCall& call) {
  return static_cast<FunctionObject*>(call.callee.data().objectOrNull());
}

}  // namespace engine::script::builtins
