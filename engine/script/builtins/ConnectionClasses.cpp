// XMLSocket, LocalConnection and Video: the player's ways of talking to
// other programs and of showing streamed pictures. A screen saver talks to
// nothing: a socket never connects, no other movie listens on a local
// connection and no stream feeds a video. The classes keep Flash's members
// and answers, so a movie that uses them carries on as it would offline.

#include "engine/script/ArrayObject.h"
#include "engine/script/Machine.h"
#include "engine/script/Utf8.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

Value nothing(NativeCall&) { return Value(); }
Value refused(NativeCall&) { return Value::boolean(false); }

// XMLSocket.prototype.onData hands the text on to onXML as a parsed
// document, as Flash's own handler does; a movie replaces either.
Value socketOnData(NativeCall& call) {
  Machine& m = call.machine;
  Value xml = m.get(m.global(), "XML");
  Value args[] = {call.arg(0)};
  Value document = m.construct(xml, args);
  if (m.unwinding()) return Value();
  Value handlerArgs[] = {document};
  m.callMethod(call.thisValue, m.intern("onXML"), handlerArgs);
  return Value();
}

// The names a LocalConnection listens on are kept by the connect function
// (its data(): an object from name to the connection that holds it), so
// that a second connection cannot take a name already held.
Object* connectionNames(NativeCall& call) { return call.callee.data().objectOrNull(); }

bool isString(const Value& value) { return value.isString(); }

// The part of a name that Flash compares: names are case-insensitive.
std::string foldedName(const Value& name) { return toLowerText(name.asString().view(), true); }

Value localConnect(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = call.thisObject();
  Object* names = connectionNames(call);
  if (!self || !names || call.count() < 1 || !isString(call.arg(0))) return Value::boolean(false);
  std::string name = foldedName(call.arg(0));
  if (name.empty() || name.find(':') != std::string::npos) return Value::boolean(false);
  for (const Property& property : names->properties())
    if (property.value.objectOrNull() == self) return Value::boolean(false);  // already listening
  String atom = m.intern(name);
  if (names->own(atom.key())) return Value::boolean(false);
  names->add(atom.key(), atom, Value::object(self));
  return Value::boolean(true);
}

Value localClose(NativeCall& call) {
  Object* self = call.thisObject();
  Object* names = connectionNames(call);
  if (!self || !names) return Value();
  for (const Property& property : names->properties()) {
    if (property.value.objectOrNull() != self) continue;
    names->remove(property.name.key());
    break;
  }
  return Value();
}

// A movie played from disk is in the local domain.
Value localDomain(NativeCall& call) { return Value::string("localhost"); }

// The connection a send() names: "localhost:name" is the same as "name";
// another host's prefix names no connection this player holds, and a name
// that starts with an underscore is shared across hosts, so it takes no
// prefix at all.
Object* listenerOf(Machine& m, Object* names, std::string_view target) {
  std::string name = toLowerText(target, true);
  if (size_t colon = name.find(':'); colon != std::string::npos) {
    if (name.compare(0, colon, "localhost") != 0) return nullptr;
    name.erase(0, colon + 1);
    if (!name.empty() && name[0] == '_') return nullptr;
  }
  Property* property = names->own(m.intern(name).key());
  return property ? property->value.objectOrNull() : nullptr;
}

// A sent call arrives after the frame's scripts: the sender hears whether
// a connection took it (onStatus with level "status", or "error" when
// none held the name when it was sent or when it arrives), then the
// receiver's method runs, if it has one. The timer's arguments are the
// sender, the name, the method, the call's arguments and whether a
// connection held the name at send time.
Value deliverLocal(NativeCall& call) {
  Machine& m = call.machine;
  Object* names = call.callee.data().objectOrNull();
  Object* receiver = nullptr;
  if (names && call.arg(4).isBoolean() && call.arg(4).asBoolean() && call.arg(1).isString())
    receiver = listenerOf(m, names, call.arg(1).asString().view());
  Object* status = m.newObject();
  m.set(Value::object(status), m.intern("level"), Value::string(receiver ? "status" : "error"));
  Value statusArgs[] = {Value::object(status)};
  m.callMethod(call.arg(0), m.intern("onStatus"), statusArgs);
  if (m.unwinding() || !receiver) return Value();
  std::vector<Value> args;
  Object* list = call.arg(3).objectOrNull();
  if (list && list->kind() == ObjectKind::Array) args = static_cast<ArrayObject*>(list)->elements();
  m.callMethod(Value::object(receiver), call.arg(2).asString(), args);
  return Value();
}

// send() checks its arguments and queues the call; the method may not be
// one of the connection's own.
Value localSend(NativeCall& call) {
  Machine& m = call.machine;
  if (call.count() < 2 || !isString(call.arg(0)) || !isString(call.arg(1))) return Value::boolean(false);
  if (call.arg(0).asString().view().empty()) return Value::boolean(false);
  std::string method = foldedName(call.arg(1));
  for (std::string_view own : {"", "send", "connect", "close", "allowdomain", "allowinsecuredomain", "domain", "onstatus"})
    if (method == own) return Value::boolean(false);
  Object* names = call.callee.data().objectOrNull();
  if (!names) return Value::boolean(false);
  bool held = listenerOf(m, names, call.arg(0).asString().view()) != nullptr;
  std::vector<Value> rest(call.args.begin() + 2, call.args.end());
  std::vector<Value> timerArgs{call.thisValue, call.arg(0), call.arg(1), Value::object(m.newArray(rest)),
                               Value::boolean(held)};
  FunctionObject* deliver = m.newNative(deliverLocal);
  deliver->data() = Value::object(names);
  m.addTimer(Value::object(deliver), Value(), String(), std::move(timerArgs), 0, true);
  return Value::boolean(true);
}

void installXmlSocket(Machine& m) {
  Object* proto = m.newObject();
  m.defineClass("XMLSocket", nothing, nothing, proto);
  // A socket reaches no host: connect() answers false at once, as Flash
  // does when it cannot start the connection, and no event follows.
  m.defineMethod(proto, "connect", refused);
  m.defineMethod(proto, "send", nothing);
  m.defineMethod(proto, "close", nothing);
  m.defineMethod(proto, "onData", socketOnData);
}

void installLocalConnection(Machine& m) {
  Object* proto = m.newObject();
  // Local connections and video came with SWF 6: older movies do not see them.
  m.defineClass("LocalConnection", nothing, nothing, proto, PropertyFlag::DontEnum | PropertyFlag::Version6);
  FunctionObject* connect = m.defineMethod(proto, "connect", localConnect);
  FunctionObject* close = m.defineMethod(proto, "close", localClose);
  Value names = Value::object(m.newObject());
  connect->data() = names;
  close->data() = names;
  m.defineMethod(proto, "send", localSend)->data() = names;
  m.defineMethod(proto, "domain", localDomain);
}

void installVideo(Machine& m) {
  Object* proto = m.newObject();
  m.defineClass("Video", nothing, nothing, proto, PropertyFlag::DontEnum | PropertyFlag::Version6);
  // No stream ever plays, so there is nothing to attach or clear.
  m.defineMethod(proto, "attachVideo", nothing);
  m.defineMethod(proto, "clear", nothing);
}

}  // namespace

void installConnections(Machine& m) {
  installXmlSocket(m);
  installLocalConnection(m);
  installVideo(m);
}

}  // namespace engine::script::builtins
