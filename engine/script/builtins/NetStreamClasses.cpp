// NetConnection and NetStream: streamed media from a server or a local
// file. A screen saver reaches no server: connect(null), Flash's mode for
// playing files, succeeds; a server address fails as an unreachable host
// does, and no stream ever delivers pictures or sound.

#include "engine/script/Machine.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/PlayerObjects.h"

namespace engine::script::builtins {

namespace {

// A connection made by new NetConnection: whether connect(null) made it
// usable for streams.
class NetConnectionObject : public Object {
public:
  using Object::Object;
  bool connected = false;
};

Value nothing(NativeCall&) { return Value(); }

NetConnectionObject* connectionOf(const Value& value) {
  return dynamic_cast<NetConnectionObject*>(value.objectOrNull());
}

Value constructConnection(NativeCall& call) {
  Machine& m = call.machine;
  Object* proto = m.get(Value::object(&call.callee), m.names().prototype).objectOrNull();
  return Value::object(m.heap().make<NetConnectionObject>(proto));
}

// The status event a connection hears after the frame's scripts.
Value tellStatus(NativeCall& call) {
  Machine& m = call.machine;
  Object* info = m.newObject();
  m.set(info, "level", call.arg(1));
  m.set(info, "code", call.arg(2));
  Value args[] = {Value::object(info)};
  m.callMethod(call.arg(0), m.intern("onStatus"), args);
  return Value();
}

void queueStatus(Machine& m, const Value& target, const char* level, const char* code) {
  m.addTimer(Value::object(m.newNative(tellStatus)), Value(), String(),
             {target, Value::string(level), Value::string(code)}, 0, true);
}

// connect(null) opens the local mode at once. A server address (rtmp)
// starts a connection that fails, as to an unreachable host; any other
// address is a remoting gateway, which connects only when called.
Value connect(NativeCall& call) {
  Machine& m = call.machine;
  NetConnectionObject* self = connectionOf(call.thisValue);
  if (!self || call.count() == 0) return Value::boolean(false);
  self->connected = false;
  if (call.arg(0).isNull()) {
    self->connected = true;
    queueStatus(m, call.thisValue, "status", "NetConnection.Connect.Success");
    return Value::boolean(true);
  }
  std::string url = m.toStdString(call.arg(0));
  if (m.unwinding()) return Value();
  if (url.compare(0, 4, "rtmp") == 0) {
    queueStatus(m, call.thisValue, "error", "NetConnection.Connect.Failed");
    return Value::boolean(true);
  }
  return Value::boolean(true);
}

Value close(NativeCall& call) {
  if (NetConnectionObject* self = connectionOf(call.thisValue)) self->connected = false;
  return Value();
}

Value isConnected(NativeCall& call) {
  NetConnectionObject* self = connectionOf(call.thisValue);
  return self ? Value::boolean(self->connected) : Value();
}

Value noStreamValue(NativeCall&) { return Value::number(0); }

// A stream on a usable connection gives the stream's class the properties
// of a playing stream, as Flash does when the first one is made; on
// anything else the stream is an empty object.
Value constructStream(NativeCall& call) {
  Machine& m = call.machine;
  NetConnectionObject* connection = connectionOf(call.arg(0));
  if (!connection || !connection->connected) return Value();
  Object* proto = m.get(Value::object(&call.callee), m.names().prototype).objectOrNull();
  if (!proto) return Value();
  for (const char* name : {"currentFps", "bufferLength", "bufferTime", "liveDelay", "time", "bytesLoaded",
                           "bytesTotal"})
    if (!proto->own(m.keyOf(m.intern(name)))) defineAccessor(m, proto, name, noStreamValue, nullptr);
  return Value();
}

}  // namespace

void installNetStreams(Machine& m) {
  // Both came with SWF 6: older movies do not see them.
  const uint16_t classFlags = PropertyFlag::DontEnum | PropertyFlag::Version6;
  Object* connection = m.newObject();
  m.defineClass("NetConnection", nothing, constructConnection, connection, classFlags);
  m.defineMethod(connection, "connect", connect);
  m.defineMethod(connection, "close", close);
  m.defineMethod(connection, "call", nothing);
  m.defineMethod(connection, "addHeader", nothing);
  defineAccessor(m, connection, "isConnected", isConnected, nullptr);

  Object* stream = m.newObject();
  m.defineClass("NetStream", nothing, constructStream, stream, classFlags);
  for (const char* name : {"close", "pause", "play", "seek", "setBufferTime", "attachAudio", "attachVideo",
                           "publish", "send", "receiveAudio", "receiveVideo"})
    m.defineMethod(stream, name, nothing);
}

}  // namespace engine::script::builtins
