// Sound: a script's handle on the sound settings of a clip (or, made
// without a target, of the whole movie) and on one sound it attaches.
//
// Volume, pan and the channel transform belong to the clip, not to the
// Sound object: two Sounds on one clip see each other's changes, and a
// Sound whose clip is gone answers undefined. The movie keeps them
// (ScriptHost::soundTerms). The sound a Sound attaches is its own: its
// duration comes from the movie's exported sound or the file it loads,
// and with no sound output here its position stays where a stopped
// sound's would.

#include <cmath>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/GeomSupport.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/PlayerObjects.h"

namespace engine::script::builtins {

namespace {

// A Sound's own state lives on an internal object in its primitive slot:
// "target" (the clip value, a path, or undefined for the whole movie),
// "duration" and "position" once a sound is attached.
Object* stateOf(Machine& m, const Value& self) { return nativeState(m, self, "Sound"); }

Value stateValue(Machine& m, Object* state, std::string_view name) {
  String atom = m.intern(name);
  Property* property = state->own(m.keyOf(atom));
  return property ? property->value : Value();
}

void setStateValue(Machine& m, Object* state, std::string_view name, Value value) {
  String atom = m.intern(name);
  state->put(m.keyOf(atom), atom, std::move(value));
}

void stopPlays(Machine& m, Object* state);

// The clip a Sound speaks for: found again at each call, as the clip may
// have gone or been replaced. False when there is none.
bool targetOf(Machine& m, const Value& self, ClipRef& out) {
  Object* state = stateOf(m, self);
  // A clip whose class inherits from Sound, never made by its
  // constructor, speaks for itself.
  if (!state) {
    out = m.clipOf(self);
    return bool(out);
  }
  Value target = stateValue(m, state, "target");
  if (target.isUndefined()) {
    out = ClipRef{};
    return true;
  }
  if (target.isObject()) {
    out = m.clipOf(target);
    return bool(out);
  }
  ClipRef main = m.host().mainClip();
  out = main ? m.resolvePath(main, m.toString(target).view()) : ClipRef{};
  return bool(out);
}

std::optional<ScriptHost::SoundTerms> termsOf(Machine& m, const Value& self, ClipRef& clip) {
  if (!targetOf(m, self, clip)) return std::nullopt;
  return m.host().soundTerms(clip);
}

Value construct(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = call.thisObject();
  if (!self) return call.thisValue;
  Object* state = makeNativeState(m, self, "Sound");
  // A target is kept as a path and found again by it at each call, as
  // Flash keeps a clip reference: a clip renamed is lost until a clip of
  // that path is there again. A target that is no clip gives the path
  // its text reads now.
  Value target = call.arg(0);
  if (ClipRef clip = m.clipOf(target)) {
    target = Value::string(m.intern(m.host().targetPath(clip)));
  } else if (!target.isUndefined() && !target.isNull()) {
    String path = m.toString(target);
    if (m.unwinding()) return Value();
    target = Value::string(path);
  } else if (target.isNull()) {
    target = Value();
  }
  setStateValue(m, state, "target", target);
  m.defineValue(self, "checkPolicyFile", Value::boolean(false), PropertyFlag::DontEnum);
  return call.thisValue;
}

Value callAsFunction(NativeCall&) { return Value(); }

Value getVolume(NativeCall& call) {
  ClipRef clip;
  auto terms = termsOf(call.machine, call.thisValue, clip);
  return terms ? Value::number(terms->volume) : Value();
}

Value setVolume(NativeCall& call) {
  Machine& m = call.machine;
  ClipRef clip;
  auto terms = termsOf(m, call.thisValue, clip);
  if (!terms) return Value();
  double volume = m.toNumber(call.arg(0));
  if (m.unwinding()) return Value();
  terms->volume = toInt32(volume);
  m.host().setSoundTerms(clip, *terms);
  return Value();
}

// Pan runs from -100 (left only) to 100 (right only): the far channel is
// turned down, the near one stays full.
Value getPan(NativeCall& call) {
  ClipRef clip;
  auto terms = termsOf(call.machine, call.thisValue, clip);
  if (!terms) return Value();
  return Value::number(terms->ll == 100 ? terms->rr - 100 : 100 - terms->ll);
}

Value setPan(NativeCall& call) {
  Machine& m = call.machine;
  ClipRef clip;
  auto terms = termsOf(m, call.thisValue, clip);
  if (!terms) return Value();
  double pan = toInt32(m.toNumber(call.arg(0)));
  if (m.unwinding()) return Value();
  terms->ll = pan > 0 ? 100 - pan : 100;
  terms->rr = pan < 0 ? 100 + pan : 100;
  terms->lr = 0;
  terms->rl = 0;
  m.host().setSoundTerms(clip, *terms);
  return Value();
}

constexpr const char* kLevels[4] = {"ll", "lr", "rr", "rl"};

double* levelOf(ScriptHost::SoundTerms& terms, size_t i) {
  double* levels[4] = {&terms.ll, &terms.lr, &terms.rr, &terms.rl};
  return levels[i];
}

Value getTransform(NativeCall& call) {
  Machine& m = call.machine;
  ClipRef clip;
  auto terms = termsOf(m, call.thisValue, clip);
  if (!terms) return Value();
  Object* result = m.newObject();
  for (size_t i = 0; i < 4; ++i) {
    String atom = m.intern(kLevels[i]);
    result->put(m.keyOf(atom), atom, Value::number(*levelOf(*terms, i)));
  }
  return Value::object(result);
}

// setTransform(o): the levels o has change; the others stay.
Value setTransform(NativeCall& call) {
  Machine& m = call.machine;
  Object* source = call.arg(0).objectOrNull();
  ClipRef clip;
  auto terms = source ? termsOf(m, call.thisValue, clip) : std::nullopt;
  if (!terms) return Value();
  for (size_t i = 0; i < 4; ++i) {
    String atom = m.intern(kLevels[i]);
    if (!m.hasProperty(source, atom)) continue;
    double level = m.toNumber(m.get(source, atom));
    if (m.unwinding()) return Value();
    *levelOf(*terms, i) = toInt32(level);
  }
  m.host().setSoundTerms(clip, *terms);
  return Value();
}

// attachSound(name): the sound the movie exports under name, from its
// start; a name the movie does not export changes nothing.
Value attachSound(NativeCall& call) {
  Machine& m = call.machine;
  Object* state = stateOf(m, call.thisValue);
  ClipRef clip;
  if (!state || call.count() == 0 || !targetOf(m, call.thisValue, clip)) return Value();
  String name = m.toString(call.arg(0));
  if (m.unwinding()) return Value();
  std::optional<double> duration = m.host().exportedSoundDuration(name.view());
  if (!duration) return Value();
  stopPlays(m, state);
  setStateValue(m, state, "duration", Value::number(*duration));
  setStateValue(m, state, "position", Value::number(0));
  return Value();
}

Value getDuration(NativeCall& call) {
  Object* state = stateOf(call.machine, call.thisValue);
  return state ? stateValue(call.machine, state, "duration") : Value();
}

Value getPosition(NativeCall& call) {
  Object* state = stateOf(call.machine, call.thisValue);
  return state ? stateValue(call.machine, state, "position") : Value();
}

// Nothing is heard here, but a sound still takes its time: each start
// plays the sound once more (starts overlap, as event sounds do), and
// onSoundComplete runs when a play's time is up. stop, and a new
// loadSound, end every play of the Sound: they move its "generation" on,
// and a play of an older generation ends without a word.
double generationOf(Machine& m, Object* state) {
  Value generation = stateValue(m, state, "generation");
  return generation.isNumber() ? generation.asNumber() : 0;
}

Value playEnded(NativeCall& call) {
  Machine& m = call.machine;
  Value self = call.callee.data();
  Object* state = stateOf(m, self);
  if (!state || m.toNumber(call.arg(0)) != generationOf(m, state)) return Value();
  m.callMethod(self, m.intern("onSoundComplete"), {});
  return Value();
}

void play(Machine& m, const Value& self, Object* state, double offsetSeconds, double loops) {
  Value duration = stateValue(m, state, "duration");
  if (!duration.isNumber()) return;
  const double length = duration.asNumber();
  double first = length - (std::isfinite(offsetSeconds) && offsetSeconds > 0 ? offsetSeconds * 1000 : 0);
  if (first < 0) first = 0;
  // Loops past a day of sound never end within a run; they are not timed.
  const double extra = loops > 1 ? length * (loops - 1) : 0;
  if (!(first + extra < 86400000.0)) return;
  FunctionObject* ended = m.newNative(playEnded);
  ended->data() = self;
  m.addTimer(Value::object(ended), Value(), String(), {Value::number(generationOf(m, state))}, first + extra, true);
}

void stopPlays(Machine& m, Object* state) {
  setStateValue(m, state, "generation", Value::number(generationOf(m, state) + 1));
}

// start(secondOffset, loops)
Value start(NativeCall& call) {
  Machine& m = call.machine;
  Object* state = stateOf(m, call.thisValue);
  if (!state) return Value();
  double offset = m.toNumber(call.arg(0));
  double loops = call.count() > 1 ? m.toNumber(call.arg(1)) : 1;
  if (m.unwinding()) return Value();
  play(m, call.thisValue, state, offset, std::isfinite(loops) ? std::trunc(loops) : 1);
  return Value();
}

Value stop(NativeCall& call) {
  if (Object* state = stateOf(call.machine, call.thisValue)) stopPlays(call.machine, state);
  return Value();
}

// loadSound(url, isStreaming): the file is read at once; onLoad(success)
// comes a frame later. A streaming sound starts playing as it loads.
Value loadSound(NativeCall& call) {
  Machine& m = call.machine;
  Object* state = stateOf(m, call.thisValue);
  if (!state || call.count() == 0) return Value();
  std::string url = m.toStdString(call.arg(0));
  bool streaming = m.toBoolean(call.arg(1));
  if (m.unwinding()) return Value();
  stopPlays(m, state);
  std::optional<double> duration = m.host().loadedSoundDuration(url);
  setStateValue(m, state, "duration", duration ? Value::number(*duration) : Value());
  setStateValue(m, state, "position", duration ? Value::number(0) : Value());
  m.addTimer(Value(), call.thisValue, m.intern("onLoad"), {Value::boolean(duration.has_value())}, 0, true);
  if (duration && streaming) play(m, call.thisValue, state, 0, 1);
  return Value();
}

// The setters of a streaming sound's length and place leave the state as
// it is.
Value doNothing(NativeCall&) { return Value(); }

// Nothing loads: a sound that was never loaded has no byte counts.
Value getBytes(NativeCall&) { return Value(); }

// duration, position and id3 read through accessors; a script's own
// value written over one stays on the instance, as a plain property.
Value setOwn(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = call.thisObject();
  FunctionObject* getter = getterOf(call);
  if (!self || !getter) return Value();
  String atom = m.toString(getter->data());
  self->put(m.keyOf(atom), atom, call.arg(0));
  return Value();
}

Value getId3(NativeCall&) { return Value(); }

}  // namespace

void installSound(Machine& m) {
  Object* proto = m.newObject();
  m.defineClass("Sound", callAsFunction, construct, proto);
  m.defineMethod(proto, "getPan", getPan);
  m.defineMethod(proto, "getTransform", getTransform);
  m.defineMethod(proto, "getVolume", getVolume);
  m.defineMethod(proto, "setPan", setPan);
  m.defineMethod(proto, "setTransform", setTransform);
  m.defineMethod(proto, "setVolume", setVolume);
  m.defineMethod(proto, "stop", stop);
  m.defineMethod(proto, "attachSound", attachSound);
  m.defineMethod(proto, "start", start);
  const uint16_t since6 = PropertyFlag::Hidden | PropertyFlag::Version6;
  m.defineMethod(proto, "getDuration", getDuration, since6);
  m.defineMethod(proto, "setDuration", doNothing, since6);
  m.defineMethod(proto, "getPosition", getPosition, since6);
  m.defineMethod(proto, "setPosition", doNothing, since6);
  m.defineMethod(proto, "loadSound", loadSound, since6);
  m.defineMethod(proto, "getBytesLoaded", getBytes, since6);
  m.defineMethod(proto, "getBytesTotal", getBytes, since6);
  struct Accessor {
    const char* name;
    NativeFunction get;
  };
  for (Accessor accessor : {Accessor{"duration", getDuration}, Accessor{"id3", getId3},
                            Accessor{"position", getPosition}})
    defineAccessor(m, proto, accessor.name, accessor.get, setOwn, since6)->data() =
        Value::string(m.intern(accessor.name));
}

}  // namespace engine::script::builtins
