// flash.geom.Transform and MovieClip's transform property (SWF 8).
//
// A Transform reads and writes its clip's matrix and colour transform
// through the movie each time: what it hands out are fresh Matrix and
// ColorTransform objects (t.matrix == t.matrix is false), so changing one
// changes nothing until it is assigned back. Assigning anything but a
// Matrix or a ColorTransform is ignored.

#include <cmath>

#include "engine/script/Machine.h"
#include "engine/script/builtins/GeomSupport.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/PlayerObjects.h"

namespace engine::script::builtins {

namespace {

// Looks the class up as an own property of the flash.geom package at every call, so the getters
// construct whatever Matrix, ColorTransform or Transform the package holds at that moment; a name
// it lacks gives undefined.
Value geomClass(Machine& m, std::string_view name) {
  Object* geom = packageAt(m, "flash.geom");
  Property* property = geom->own(m.keyOf(m.intern(name)));
  return property ? property->value : Value();
}

// False for a non-object value, and also when the package no longer holds the named class.
bool isInstance(Machine& m, const Value& value, std::string_view className) {
  Value constructor = geomClass(m, className);
  return value.isObject() && constructor.isObject() && m.instanceOf(value, constructor.asObject());
}

// The clip is kept in the Transform's native state under "clip". It is set only when the
// constructor's argument was a clip, so an empty ClipRef here makes every accessor answer
// undefined or do nothing.
ClipRef clipOfTransform(Machine& m, const Value& self) {
  Object* state = nativeState(m, self, "Transform");
  if (!state) return {};
  Property* clip = state->own(m.keyOf(m.intern("clip")));
  return clip ? m.clipOf(clip->value) : ClipRef{};
}

using Terms = ScriptHost::MatrixTerms;

// The affine product that applies first, then second. Example: first translates by tx 10, second
// scales with a 2: tx = 10*2 + 0*0 + 0 = 20.
Terms concat(const Terms& first, const Terms& second) {
  return {first.a * second.a + first.b * second.c,
          first.a * second.b + first.b * second.d,
          first.c * second.a + first.d * second.c,
          first.c * second.b + first.d * second.d,
          first.tx * second.a + first.ty * second.c + second.tx,
          first.tx * second.b + first.ty * second.d + second.ty};
}

Value newMatrix(Machine& m, const Terms& t) {
  Value args[] = {Value::number(t.a),  Value::number(t.b),  Value::number(t.c),
                  Value::number(t.d), Value::number(t.tx), Value::number(t.ty)};
  return m.construct(geomClass(m, "Matrix"), args);
}

// The colour transform as scripts see it: multipliers as fractions of 1.
struct ColorValues {
  // The defaults are the identity: colours multiplied by 1, nothing added.
  double mult[4] = {1, 1, 1, 1};
  double add[4] = {0, 0, 0, 0};
};

// The host keeps multipliers in 256ths. A term of 256 reads as 1 and 128 as 0.5; offsets pass
// through unchanged.
ColorValues fromTerms(const ScriptHost::ColorTerms& terms) {
  ColorValues values;
  for (int i = 0; i < 4; ++i) {
    values.mult[i] = terms.mult[i] / 256.0;
    values.add[i] = terms.add[i];
  }
  return values;
}

Value newColorTransform(Machine& m, const ColorValues& v) {
  // Argument order is the four multipliers, then the four offsets, the same order as kColorTerms.
  Value args[8];
  for (int i = 0; i < 4; ++i) {
    args[i] = Value::number(v.mult[i]);
    args[4 + i] = Value::number(v.add[i]);
  }
  return m.construct(geomClass(m, "ColorTransform"), args);
}

// Indices 0-3 are multipliers and 4-7 offsets; setColorTransform relies on this order.
constexpr const char* kColorTerms[8] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                        "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};

// Truncates, then wraps into a signed 16-bit value; NaN and infinities give 0. Example: 40000
// stays 40000 after fmod, and as int16 becomes -25536. -1 gives fmod -1, then 65535 as uint16,
// then -1.
int16_t wrap16(double value) {
  if (!std::isfinite(value)) return 0;
  return int16_t(uint16_t(int64_t(std::fmod(std::trunc(value), 65536.0))));
}

Value getMatrix(NativeCall& call) {
  Machine& m = call.machine;
  ClipRef clip = clipOfTransform(m, call.thisValue);
  // A clip the host gives no matrix for answers undefined.
  std::optional<Terms> terms = clip ? m.host().clipMatrix(clip) : std::nullopt;
  return terms ? newMatrix(m, *terms) : Value();
}

Value setMatrix(NativeCall& call) {
  Machine& m = call.machine;
  ClipRef clip = clipOfTransform(m, call.thisValue);
  const Value& value = call.arg(0);
  if (!clip || !isInstance(m, value, "Matrix")) return Value();
  Terms t{numberOf(m, value, "a"), numberOf(m, value, "b"),  numberOf(m, value, "c"),
          numberOf(m, value, "d"), numberOf(m, value, "tx"), numberOf(m, value, "ty")};
  // Checked once, after all six reads: if a read left the machine unwinding, the clip keeps its
  // old matrix instead of a partly read one.
  if (m.unwinding()) return Value();
  m.host().setClipMatrix(clip, t);
  return Value();
}

Value getColorTransform(NativeCall& call) {
  Machine& m = call.machine;
  ClipRef clip = clipOfTransform(m, call.thisValue);
  auto terms = clip ? m.host().colorTransform(clip) : std::nullopt;
  return terms ? newColorTransform(m, fromTerms(*terms)) : Value();
}

Value setColorTransform(NativeCall& call) {
  Machine& m = call.machine;
  ClipRef clip = clipOfTransform(m, call.thisValue);
  const Value& value = call.arg(0);
  if (!clip || !isInstance(m, value, "ColorTransform")) return Value();
  ScriptHost::ColorTerms terms;
  for (int i = 0; i < 4; ++i) {
    // Back to 256ths before wrapping: 0.5 becomes 128 and 1.5 becomes 384.
    terms.mult[i] = wrap16(numberOf(m, value, kColorTerms[i]) * 256);
    terms.add[i] = wrap16(numberOf(m, value, kColorTerms[4 + i]));
  }
  if (m.unwinding()) return Value();
  m.host().setColorTransform(clip, terms);
  return Value();
}

// The clip's matrix followed by each parent's, up to the stage.
Value getConcatenatedMatrix(NativeCall& call) {
  Machine& m = call.machine;
  ClipRef clip = clipOfTransform(m, call.thisValue);
  if (!clip) return Value();
  Terms total;
  // Each step appends the parent's matrix after the total, so the clip's own matrix applies first.
  // A clip the host gives no matrix for adds nothing.
  for (ClipRef at = clip; at; at = m.host().parent(at))
    if (std::optional<Terms> terms = m.host().clipMatrix(at)) total = concat(total, *terms);
  return newMatrix(m, total);
}

// Worked in the movie's own 16-bit terms, as drawing composes them: a
// product that overflows wraps.
Value getConcatenatedColorTransform(NativeCall& call) {
  Machine& m = call.machine;
  ClipRef clip = clipOfTransform(m, call.thisValue);
  if (!clip) return Value();
  ScriptHost::ColorTerms total;
  for (ClipRef at = clip; at; at = m.host().parent(at)) {
    auto parent = m.host().colorTransform(at);
    if (!parent) continue;
    for (int i = 0; i < 4; ++i) {
      // The running offset is scaled by the parent's multiplier, then the parent's offset is
      // added. Example: offset 100, parent multiplier 128, parent offset 10 gives (100*128)>>8 +
      // 10 = 60. Multipliers compose the same way: 256 and 128 give 128.
      total.add[i] = int16_t(((int32_t(total.add[i]) * parent->mult[i]) >> 8) + parent->add[i]);
      total.mult[i] = int16_t((int32_t(total.mult[i]) * parent->mult[i]) >> 8);
    }
  }
  return newColorTransform(m, fromTerms(total));
}

Value construct(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = call.thisObject();
  // Without an object to construct into, nothing is set up and this comes back unchanged.
  if (!self) return call.thisValue;
  Object* state = makeNativeState(m, self, "Transform");
  // Anything but a clip leaves the state without "clip", so the new Transform answers undefined
  // from every getter and ignores every setter.
  if (m.clipOf(call.arg(0))) {
    String atom = m.intern("clip");
    state->put(m.keyOf(atom), atom, call.arg(0));
  }
  return call.thisValue;
}

// Transform called without new answers undefined.
Value callAsFunction(NativeCall&) { return Value(); }

// MovieClip.transform: a new Transform of the clip at each read; writing
// a Transform copies its clip's matrix and colour transform.
Value clipGetTransform(NativeCall& call) {
  Machine& m = call.machine;
  if (!m.clipOf(call.thisValue)) return Value();
  Value args[] = {call.thisValue};
  return m.construct(geomClass(m, "Transform"), args);
}

Value clipSetTransform(NativeCall& call) {
  Machine& m = call.machine;
  ClipRef clip = m.clipOf(call.thisValue);
  ClipRef source = clipOfTransform(m, call.arg(0));
  // An argument that is no Transform with a clip, or a this that is no clip, leaves everything as
  // it was.
  if (!clip || !source) return Value();
  // The two parts copy separately: when the source has no matrix or no colour transform, the
  // target keeps its own for that part.
  if (auto matrix = m.host().clipMatrix(source)) m.host().setClipMatrix(clip, *matrix);
  if (auto color = m.host().colorTransform(source)) m.host().setColorTransform(clip, *color);
  return Value();
}

}  // namespace

void installTransform(Machine& m) {
  Object* geom = packageAt(m, "flash.geom");
  Object* proto = m.newObject();
  defineClassIn(m, geom, "Transform", callAsFunction, construct, proto);
  defineAccessor(m, proto, "matrix", getMatrix, setMatrix);
  defineAccessor(m, proto, "colorTransform", getColorTransform, setColorTransform);
  // The concatenated values have no setter, so they are read-only.
  defineAccessor(m, proto, "concatenatedMatrix", getConcatenatedMatrix, nullptr);
  defineAccessor(m, proto, "concatenatedColorTransform", getConcatenatedColorTransform, nullptr);
  // Installed only when a MovieClip prototype exists; it is hidden, and only SWF 8 movies see it.
  if (Object* clipProto = m.prototypes().movieClip)
    defineAccessor(m, clipProto, "transform", clipGetTransform, clipSetTransform,
                   PropertyFlag::Hidden | PropertyFlag::Version8);
}

}  // namespace engine::script::builtins
