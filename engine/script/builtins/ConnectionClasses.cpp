// XMLSocket, LocalConnection and Video: the player's ways of talking to
// other programs and of showing streamed pictures. A screen saver talks to
// nothing: a socket never connects, no other movie listens on a local
// connection and no stream feeds a video. The classes keep Flash's members
// and answers, so a movie that uses them carries on as it would offline.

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

// send() checks its arguments and queues the call; the method may not be
// one of the connection's own. Nobody receives it.
Value localSend(NativeCall& call) {
  if (call.count() < 2 || !isString(call.arg(0)) || !isString(call.arg(1))) return Value::boolean(false);
  if (call.arg(0).asString().view().empty()) return Value::boolean(false);
  std::string method = foldedName(call.arg(1));
  for (std::string_view own : {"", "send", "connect", "close", "allowdomain", "allowinsecuredomain", "domain", "onstatus"})
    if (method == own) return Value::boolean(false);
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
  m.defineClass("LocalConnection", nothing, nothing, proto);
  FunctionObject* connect = m.defineMethod(proto, "connect", localConnect);
  FunctionObject* close = m.defineMethod(proto, "close", localClose);
  Value names = Value::object(m.newObject());
  connect->data() = names;
  close->data() = names;
  m.defineMethod(proto, "send", localSend);
  m.defineMethod(proto, "domain", localDomain);
}

void installVideo(Machine& m) {
  Object* proto = m.newObject();
  m.defineClass("Video", nothing, nothing, proto);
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
