// Accessibility, Camera and Microphone: the player's handles on assistive
// technology and capture devices. A screen saver has none of them: no
// screen reader is attached, Camera.get() and Microphone.get() find no
// device (null) and the device name lists are empty. The classes keep
// their methods, so a movie that checks for them carries on.

#include "engine/script/Machine.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

Value nothing(NativeCall&) { return Value(); }
Value inactive(NativeCall&) { return Value::boolean(false); }
Value noDevice(NativeCall&) { return Value::null(); }
Value noNames(NativeCall& call) { return Value::object(call.machine.newArray()); }

// A capture device class: the constructor makes a plain object (Flash
// hands out devices through get(), never through new), get() and names
// belong to the class, and the setters to its prototype.
void defineDeviceClass(Machine& m, std::string_view name, std::initializer_list<const char*> setters) {
  Object* proto = m.newObject();
  FunctionObject* constructor = m.defineClass(name, nothing, nullptr, proto);
  m.defineMethod(constructor, "get", noDevice);
  FunctionObject* names = m.newNative(noNames);
  String atom = m.intern("names");
  Property& property = constructor->add(m.keyOf(atom), atom, Value(), PropertyFlag::Hidden);
  property.getter = names;
  for (const char* setter : setters) m.defineMethod(proto, setter, nothing);
}

}  // namespace

void installDevices(Machine& m) {
  Object* accessibility = m.newObject();
  m.defineValue(m.global(), "Accessibility", Value::object(accessibility), PropertyFlag::DontEnum);
  // Its methods appear from SWF 6 on.
  const uint16_t since6 = PropertyFlag::Hidden | PropertyFlag::Version6;
  m.defineMethod(accessibility, "isActive", inactive, since6);
  m.defineMethod(accessibility, "updateProperties", nothing, since6);
  m.defineMethod(accessibility, "sendEvent", nothing, since6);

  defineDeviceClass(m, "Camera",
                    {"setMode", "setMotionLevel", "setQuality", "setKeyFrameInterval", "setLoopback", "setCursor"});
  defineDeviceClass(m, "Microphone", {"setGain", "setRate", "setSilenceLevel", "setUseEchoSuppression"});
}

}  // namespace engine::script::builtins
