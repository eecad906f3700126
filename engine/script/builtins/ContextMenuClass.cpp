// ContextMenu and ContextMenuItem: the menu a movie offers on a right
// click. A screen saver never shows it (any input ends it), so the menus
// are plain data a script builds, copies and inspects: a ContextMenu owns
// onSelect, customItems (an Array) and builtInItems (a flag per player
// item), a ContextMenuItem its caption, onSelect and three flags.

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

// The player's own items, in the order for..in lists them.
constexpr const char* kBuiltInItems[] = {"save", "zoom", "quality", "play", "loop", "rewind", "forward_back",
                                         "print"};

void put(Machine& m, Object* object, std::string_view name, const Value& value) {
  String atom = m.intern(name);
  object->put(m.keyOf(atom), atom, value);
}

Object* builtInFlags(Machine& m, bool value) {
  Object* items = m.newObject();
  // for..in visits the newest property first.
  for (size_t i = std::size(kBuiltInItems); i-- > 0;) put(m, items, kBuiltInItems[i], Value::boolean(value));
  return items;
}

Value menuConstruct(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = call.thisObject();
  if (!self) return call.thisValue;
  put(m, self, "onSelect", call.arg(0));
  put(m, self, "customItems", Value::object(m.newArray()));
  put(m, self, "builtInItems", Value::object(builtInFlags(m, true)));
  return call.thisValue;
}

Value menuCall(NativeCall&) { return Value(); }

Value hideBuiltInItems(NativeCall& call) {
  Machine& m = call.machine;
  Value items = m.get(call.thisValue, m.intern("builtInItems"));
  if (m.unwinding() || !items.isObject()) return Value();
  for (const char* name : kBuiltInItems) m.set(items, m.intern(name), Value::boolean(false));
  return Value();
}

// copy(): a new menu with the same onSelect, the built-in flags (and
// whatever else builtInItems holds) copied, and a copy of each custom item.
Value menuCopy(NativeCall& call) {
  Machine& m = call.machine;
  const Value& self = call.thisValue;
  Value args[] = {m.get(self, m.intern("onSelect"))};
  Value constructor = m.get(self, m.names().constructorName);
  Value copy = m.construct(constructor, args);
  if (m.unwinding() || !copy.isObject()) return copy;

  Value items = m.get(self, m.intern("builtInItems"));
  if (Object* source = items.objectOrNull()) {
    Object* flags = m.newObject();
    std::vector<String> names;
    m.enumerate(source, names);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      Value value = m.get(source, *it);
      if (m.unwinding()) return Value();
      String atom = m.intern(*it);
      flags->put(m.keyOf(atom), atom, value);
    }
    m.set(copy, m.intern("builtInItems"), Value::object(flags));
  }

  Value custom = m.get(self, m.intern("customItems"));
  ArrayObject* copies = m.newArray();
  if (custom.isObject()) {
    double length = m.toNumber(m.get(custom, m.names().length));
    for (double i = 0; i < length && i < ScriptLimits::kMaxArrayLength; ++i) {
      Value item = m.get(custom, m.intern(numberToString(i)));
      Value itemCopy = item.isObject() ? m.callMethod(item, m.intern("copy"), {}) : item;
      if (m.unwinding()) return Value();
      copies->setElement(m, size_t(i), itemCopy);
    }
  }
  m.set(copy, m.intern("customItems"), Value::object(copies));
  return copy;
}

Value itemConstruct(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = call.thisObject();
  if (!self) return call.thisValue;
  auto flag = [&](size_t i, bool fallback) {
    return call.count() > i ? Value::boolean(m.toBoolean(call.arg(i))) : Value::boolean(fallback);
  };
  put(m, self, "caption", call.arg(0));
  put(m, self, "onSelect", call.arg(1));
  put(m, self, "separatorBefore", flag(2, false));
  put(m, self, "enabled", flag(3, true));
  put(m, self, "visible", flag(4, true));
  return call.thisValue;
}

Value itemCopy(NativeCall& call) {
  Machine& m = call.machine;
  const Value& self = call.thisValue;
  Value args[5];
  const char* names[5] = {"caption", "onSelect", "separatorBefore", "enabled", "visible"};
  for (size_t i = 0; i < 5; ++i) args[i] = m.get(self, m.intern(names[i]));
  if (m.unwinding()) return Value();
  return m.construct(m.get(self, m.names().constructorName), args);
}

}  // namespace

void installContextMenu(Machine& m) {
  Object* proto = m.newObject();
  m.defineClass("ContextMenu", menuCall, menuConstruct, proto);
  m.defineMethod(proto, "copy", menuCopy);
  m.defineMethod(proto, "hideBuiltInItems", hideBuiltInItems);

  Object* itemProto = m.newObject();
  m.defineClass("ContextMenuItem", menuCall, itemConstruct, itemProto);
  m.defineMethod(itemProto, "copy", itemCopy);
}

}  // namespace engine::script::builtins
