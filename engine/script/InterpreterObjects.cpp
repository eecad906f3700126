// Variables, members, objects, calls and enumeration.

#include <algorithm>

#include "engine/script/Builtins.h"
#include "engine/script/Interpreter.h"

namespace engine::script {

namespace {

bool isPath(std::string_view name) {
  return name.find_first_of(":/.") != std::string_view::npos && name != "." && name != "..";
}

bool isFunction(const Value& value) {
  return value.isObject() && value.asObject()->kind() == ObjectKind::Function;
}

// super(...): the constructor of the class above, on the same `this`.
Value callSuperConstructor(Machine& m, Object* super, std::span<const Value> args) {
  Value constructor = m.get(super, "__constructor__");
  Object* holder = m.get(constructor, m.names().prototype).objectOrNull();
  return m.callWithSuper(constructor, super->primitive(), args, holder);
}

}  // namespace

// ---------------------------------------------------------------------------
// variables

bool Interpreter::resolveVariablePath(Frame& frame, std::string_view name, Value& object, String& member,
                                      bool forRead) {
  // The variable is the name after the last ':' or '.' ("a/b:x", "a.b.x",
  // even "a/../x" splits at its last dot). A name with slashes alone is a
  // clip for a read; a write takes it as a plain name.
  size_t split = name.find_last_of(":.");
  std::string_view path;
  if (split != std::string_view::npos) {
    path = name.substr(0, split);
    member = m.intern(name.substr(split + 1));
  } else if (forRead) {
    path = name;
    member = String();
  } else {
    return false;
  }
  object = Value();
  // An empty path leads nowhere (":x" is not the current timeline's x).
  if (path.empty()) return true;
  auto reach = [&](Object* start, std::string_view rest) {
    Object* reached = m.walkPath(start, rest);
    return reached ? Value::object(reached) : Value();
  };
  // A path begins with the root, `this` or `_global`, or else a name found
  // along the scope chain.
  size_t firstEnd = std::min(path.find_first_of(":/."), path.size());
  std::string_view firstName = path.substr(0, firstEnd);
  std::string_view rest = path.substr(std::min(firstEnd + 1, path.size()));
  if (path.front() == '/') {
    object = reach(frame.target && m.host().exists(frame.target) ? targetObject(frame) : nullptr, path);
    return true;
  }
  String first = m.intern(firstName);
  const void* key = m.keyOf(first);
  if (key == m.keyOf(m.names().thisName) || (key == m.keyOf(m.names().global) && m.version() >= 6)) {
    object = reach(getVariable(frame, first).objectOrNull(), rest);
    return true;
  }
  // A path with ':' or '/' starts at the target.
  if (path.find_first_of(":/") != std::string_view::npos || firstName == "..") {
    object = reach(frame.target && m.host().exists(frame.target) ? targetObject(frame) : nullptr, path);
    return true;
  }
  // "a.b.c": each scope is tried in turn, and a scope where the path runs
  // into something that is not an object gives way to the next. For a
  // read, a scope whose path leads to an object without the last name also
  // gives way ("a.b.c" finds _global.a.b.c past a timeline's a.b that has
  // no c); the first object reached answers when none has it.
  for (Scope* s = frame.scope; s; s = s->parent()) {
    Object* scope = scopeObject(frame, s);
    Object* start = nullptr;
    if (scope->kind() == ObjectKind::Clip) {
      start = m.pathStep(scope, firstName);
    } else {
      Value found;
      if (m.lookup(scope, first, found)) start = found.objectOrNull();
    }
    if (m.unwinding()) break;
    if (!start) continue;
    Value reached = reach(start, rest);
    if (m.unwinding()) break;
    if (!reached.isObject()) continue;
    if (!object.isObject()) object = reached;
    if (!forRead || member.empty() || m.hasProperty(reached.asObject(), member)) {
      object = reached;
      break;
    }
  }
  return true;
}

Value Interpreter::getVariable(Frame& frame, const String& name) {
  std::string_view text = name.view();
  if (isPath(text)) {
    Value object;
    String member;
    if (text.find_first_of(":.") == std::string_view::npos) {
      // A slash path names a clip, unless a variable has that very name.
      for (Scope* s = frame.scope; s; s = s->parent()) {
        Value out;
        if (m.lookup(scopeObject(frame, s), name, out)) return out;
        if (m.unwinding()) return Value();
      }
    }
    if (resolveVariablePath(frame, text, object, member, true)) {
      if (text.find_first_of(":.") == std::string_view::npos) return object;
      return m.get(object, member);
    }
  }
  const void* key = m.keyOf(name);
  if (key == m.keyOf(m.names().thisName)) {
    if (!frame.thisInScope) return thisFromScope(frame);
    // `this` is a variable like any other: code may assign it, on its
    // timeline or in a function's locals.
    for (Scope* s = frame.scope; s && s->kind() != Scope::Kind::Global; s = s->parent()) {
      Value out;
      if (m.lookup(scopeObject(frame, s), name, out)) return out;
      if (m.unwinding()) return Value();
    }
    return frame.thisValue;
  }
  for (Scope* s = frame.scope; s; s = s->parent()) {
    Value out;
    if (m.lookup(scopeObject(frame, s), name, out)) return out;
    if (m.unwinding()) return Value();
  }
  // A variable named _global shadows the global object.
  if (key == m.keyOf(m.names().global) && m.version() >= 6) return Value::object(m.global());
  // A built-in class or object the clip does not shadow is one the machine
  // lacks.
  if (isBuiltinClass(text, m.version())) m.lacks(ScriptHost::Missing::Class, text);
  return Value();
}

Value Interpreter::thisFromScope(Frame& frame) {
  // A function that keeps `this` out of its scope sees the `this` of the
  // code around it: an enclosing function's, or the timeline's clip.
  const String name = m.names().thisName;
  for (Scope* s = frame.scope; s; s = s->parent()) {
    if (s->kind() == Scope::Kind::Target) return Value::object(m.liveObject(s->object()));
    if (s->kind() != Scope::Kind::Local) continue;
    if (Property* p = s->object()->own(m.keyOf(name))) return p->value;
  }
  return Value();
}

void Interpreter::setVariable(Frame& frame, const String& name, const Value& value) {
  std::string_view text = name.view();
  if (isPath(text)) {
    Value object;
    String member;
    if (resolveVariablePath(frame, text, object, member)) {
      if (!member.empty()) m.set(object, member, value);
      return;
    }
  }
  // The first scope that has the name takes it; otherwise the timeline
  // the code runs on (locals are made only by var).
  Scope* last = nullptr;
  for (Scope* s = frame.scope; s; s = s->parent()) {
    last = s;
    if (s->kind() == Scope::Kind::Target ||
        (s->kind() != Scope::Kind::Global && m.hasProperty(scopeObject(frame, s), name))) {
      m.set(Value::object(scopeObject(frame, s)), name, value);
      return;
    }
  }
  if (last) m.set(Value::object(last->object()), name, value);
}

void Interpreter::defineLocal(Frame& frame, const String& name, const Value& value, bool onlyIfMissing) {
  for (Scope* s = frame.scope; s; s = s->parent()) {
    // Inside with, a variable the object holds itself is the one meant.
    if (s->kind() == Scope::Kind::With && m.hasOwnProperty(s->object(), name)) {
      if (!onlyIfMissing) m.set(Value::object(s->object()), name, value);
      return;
    }
    if (s->kind() != Scope::Kind::Local && s->kind() != Scope::Kind::Target) continue;
    Object* object = s->kind() == Scope::Kind::Target ? m.liveObject(scopeObject(frame, s)) : scopeObject(frame, s);
    if (!object) return;
    // On a timeline `var` takes paths as assignment does ("var /:x");
    // in a function the path is the name of a local.
    if (s->kind() == Scope::Kind::Target && isPath(name.view())) {
      Value target;
      String member;
      if (resolveVariablePath(frame, name.view(), target, member) && !member.empty()) {
        if (onlyIfMissing && (!target.isObject() || m.hasProperty(target.asObject(), member))) return;
        m.set(target, member, value);
        return;
      }
    }
    // `var x` leaves alone an x the object has or inherits.
    if (onlyIfMissing && m.hasProperty(object, name)) return;
    if (s->kind() == Scope::Kind::Target) {
      m.set(Value::object(object), name, value);
    } else {
      m.defineValue(object, name.view(), value, 0);
    }
    return;
  }
}

// ---------------------------------------------------------------------------
// the family

bool Interpreter::executeObjects(Frame& frame, const Action& action) {
  switch (action.code()) {
    case ActionCode::GetVariable: {
      String name = m.intern(popString(frame));
      push(getVariable(frame, name));
      return true;
    }
    case ActionCode::SetVariable: {
      Value value = pop(frame);
      String name = m.intern(popString(frame));
      setVariable(frame, name, value);
      return true;
    }
    case ActionCode::DefineLocal: {
      Value value = pop(frame);
      String name = m.intern(popString(frame));
      defineLocal(frame, name, value, false);
      return true;
    }
    case ActionCode::DefineLocal2: {
      String name = m.intern(popString(frame));
      defineLocal(frame, name, Value(), true);
      return true;
    }
    case ActionCode::GetMember: {
      Value name = pop(frame);
      Value object = pop(frame);
      if (ArrayObject* array = object.isObject() && object.asObject()->kind() == ObjectKind::Array && name.isNumber()
                                   ? static_cast<ArrayObject*>(object.asObject())
                                   : nullptr) {
        if (const Value* element = array->denseElement(name.asNumber())) {
          push(*element);
          return true;
        }
      }
      push(m.get(object, m.intern(m.toString(name))));
      return true;
    }
    case ActionCode::SetMember: {
      Value value = pop(frame);
      Value name = pop(frame);
      Value object = pop(frame);
      m.set(object, m.intern(m.toString(name)), value);
      return true;
    }
    case ActionCode::Delete:
    case ActionCode::Delete2: {
      String name = m.intern(popString(frame));
      if (action.code() == ActionCode::Delete) {
        // With undefined for the object (an empty stack, say), Delete
        // takes the name as a variable, as Delete2 does, up to SWF 6.
        Value object = pop(frame);
        if (!object.isUndefined() || m.version() >= 7) {
          push(Value::boolean(m.deleteProperty(m.liveObject(object.objectOrNull()), name)));
          return true;
        }
      }
      // A path ("o.b", "/clip:x") names the member to delete.
      Value object;
      String member;
      if (isPath(name.view()) && resolveVariablePath(frame, name.view(), object, member, false)) {
        Object* o = m.liveObject(object.objectOrNull());
        // Flash's player notes a path that leads to no object in the trace
        // log.
        if (!o) m.host().trace("Parameters of primitive types are no longer coerced into the required type - Object.");
        push(Value::boolean(o && !member.empty() && m.deleteProperty(o, member)));
        return true;
      }
      bool deleted = false;
      for (Scope* s = frame.scope; s; s = s->parent()) {
        if (m.hasProperty(scopeObject(frame, s), name)) {
          // A function's local variables cannot be deleted.
          deleted = s->kind() != Scope::Kind::Local && m.deleteProperty(scopeObject(frame, s), name);
          break;
        }
      }
      push(Value::boolean(deleted));
      return true;
    }
    case ActionCode::CallFunction: {
      String name = m.intern(popString(frame));
      std::vector<Value> args = popArguments(frame);
      Value function;
      Value self = Value::object(targetObject(frame));
      std::string_view text = name.view();
      Value object;
      String member;
      if (isPath(text) && resolveVariablePath(frame, text, object, member, true) && !member.empty()) {
        function = m.get(object, member);
        self = object;
      } else {
        bool found = false;
        for (Scope* s = frame.scope; s && !found; s = s->parent()) {
          if (m.lookup(scopeObject(frame, s), name, function)) {
            found = true;
            if (s->kind() != Scope::Kind::Global) self = Value::object(scopeObject(frame, s));
          }
        }
      }
      if (Object* o = function.objectOrNull(); o && o->kind() == ObjectKind::Super) {
        push(callSuperConstructor(m, o, args));
        return true;
      }
      if (!isFunction(function)) {
        if (isBuiltinFunction(text, m.version())) m.lacks(ScriptHost::Missing::Function, text);
        push(Value());
        return true;
      }
      push(m.call(function, self, args));
      return true;
    }
    case ActionCode::CallMethod: {
      Value nameValue = pop(frame);
      Value object = pop(frame);
      std::vector<Value> args = popArguments(frame);
      String name = nameValue.isUndefined() ? String() : m.toString(nameValue);
      Object* o = m.liveObject(object.objectOrNull());
      if (o && o->kind() == ObjectKind::Super) {
        // super(...) runs the constructor of the class above; super.f()
        // finds f above the class whose method is running.
        Value self = o->primitive();
        if (name.empty()) {
          push(callSuperConstructor(m, o, args));
        } else {
          Object* holder = nullptr;
          Value function = m.getWithHolder(o->proto(), self, m.intern(name), &holder);
          push(m.callWithSuper(function, self, args, holder));
        }
        return true;
      }
      if (name.empty()) {
        push(m.call(object, Value(), args));
        return true;
      }
      String atom = m.intern(name);
      Object* holder = nullptr;
      Value function;
      if (o) {
        function = m.getWithHolder(o, Value::object(o), atom, &holder);
      } else {
        function = m.get(object, atom);
      }
      if (!isFunction(function)) {
        m.reportMissingMethod(object, atom);
        push(Value());
        return true;
      }
      if (holder && holder == o) holder = o->proto();
      push(m.callWithSuper(function, o ? Value::object(o) : object, args, holder));
      return true;
    }
    case ActionCode::NewObject: {
      String name = m.intern(popString(frame));
      std::vector<Value> args = popArguments(frame);
      Value constructor = getVariable(frame, name);
      if (!isFunction(constructor)) {
        push(Value());
        return true;
      }
      push(m.construct(constructor, args));
      return true;
    }
    case ActionCode::NewMethod: {
      Value nameValue = pop(frame);
      Value object = pop(frame);
      std::vector<Value> args = popArguments(frame);
      String name = nameValue.isUndefined() ? String() : m.toString(nameValue);
      Value constructor = name.empty() ? object : m.get(object, m.intern(name));
      push(isFunction(constructor) ? m.construct(constructor, args) : Value());
      return true;
    }
    case ActionCode::InitArray: {
      // A count no array can have (negative, or past 2^31 - 1) takes
      // nothing more from the stack and gives undefined.
      double count = popNumber(frame);
      if (count < 0 || count > 2147483647.0) {
        push(Value());
        return true;
      }
      push(Value::number(count));
      std::vector<Value> elements = popArguments(frame);
      push(Value::object(m.newArray(elements)));
      return true;
    }
    case ActionCode::InitObject: {
      double count = popNumber(frame);
      size_t available = (m_stack.size() - frame.stackBase) / 2;
      // A count the stack cannot hold makes nothing and takes nothing.
      if (count > double(available)) {
        push(Value());
        return true;
      }
      size_t n = count > 0 ? size_t(count) : 0;
      Object* object = m.newObject();
      for (size_t i = 0; i < n; ++i) {
        Value value = pop(frame);
        String name = m.intern(popString(frame));
        m.set(Value::object(object), name, value);
      }
      push(Value::object(object));
      return true;
    }
    case ActionCode::Enumerate:
    case ActionCode::Enumerate2: {
      Value object = action.code() == ActionCode::Enumerate ? getVariable(frame, m.intern(popString(frame)))
                                                            : pop(frame);
      // The end of the names is marked with undefined (loops compare it
      // to null with ==).
      push(Value());
      std::vector<String> names;
      if (Object* o = m.liveObject(object.objectOrNull())) m.enumerate(o, names);
      if (m_stack.size() + names.size() > ScriptLimits::kMaxStackDepth) {
        m.abort("script: stack overflow; script stopped");
        return true;
      }
      for (String& name : names) push(Value::string(std::move(name)));
      return true;
    }
    case ActionCode::InstanceOf: {
      Value constructor = pop(frame);
      Value object = pop(frame);
      push(Value::boolean(m.instanceOf(object, constructor.objectOrNull())));
      return true;
    }
    case ActionCode::CastOp: {
      Value object = pop(frame);
      Value constructor = pop(frame);
      push(m.instanceOf(object, constructor.objectOrNull()) ? object : Value::null());
      return true;
    }
    case ActionCode::ImplementsOp: {
      Value constructor = pop(frame);
      std::vector<Value> interfaces = popArguments(frame);
      Object* proto = m.get(constructor, m.names().prototype).objectOrNull();
      if (proto) {
        std::vector<Object*> list;
        for (const Value& i : interfaces)
          if (Object* o = i.objectOrNull()) list.push_back(o);
        m.setInterfaces(proto, std::move(list));
      }
      return true;
    }
    case ActionCode::Extends: {
      Value superclass = pop(frame);
      Value subclass = pop(frame);
      Object* sub = subclass.objectOrNull();
      Object* superProto = m.get(superclass, m.names().prototype).objectOrNull();
      if (sub && superclass.isObject()) {
        Object* proto = m.newObject(superProto);
        m.defineValue(proto, "__constructor__", superclass, PropertyFlag::Hidden);
        m.set(Value::object(sub), m.names().prototype, Value::object(proto));
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace engine::script
