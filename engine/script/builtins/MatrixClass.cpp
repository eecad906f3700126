// flash.geom.Matrix and flash.geom.ColorTransform (SWF 8).
//
// A Matrix keeps a, b, c, d, tx and ty in plain properties, as given to
// its constructor (new Matrix(1) leaves the others undefined); its methods
// read them as numbers. A ColorTransform keeps its eight terms as numbers
// behind accessors on the prototype, so what a script writes is converted
// at once.

#include <cmath>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/GeomSupport.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/PlayerObjects.h"

namespace engine::script::builtins {

namespace {

constexpr const char* kTerms[6] = {"a", "b", "c", "d", "tx", "ty"};

struct Terms {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

Terms readTerms(Machine& m, const Value& self) {
  return {numberOf(m, self, "a"), numberOf(m, self, "b"),  numberOf(m, self, "c"),
          numberOf(m, self, "d"), numberOf(m, self, "tx"), numberOf(m, self, "ty")};
}

void writeTerms(Machine& m, const Value& self, const Terms& t) {
  const double values[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
  for (size_t i = 0; i < 6; ++i) putOf(m, self, kTerms[i], Value::number(values[i]));
}

// first then second: the matrix that applies first, then second.
Terms concat(const Terms& first, const Terms& second) {
  return {first.a * second.a + first.b * second.c,
          first.a * second.b + first.b * second.d,
          first.c * second.a + first.d * second.c,
          first.c * second.b + first.d * second.d,
          first.tx * second.a + first.ty * second.c + second.tx,
          first.tx * second.b + first.ty * second.d + second.ty};
}

Value matrixConstruct(NativeCall& call) {
  Machine& m = call.machine;
  if (call.count() == 0) {
    writeTerms(m, call.thisValue, Terms{});
  } else {
    for (size_t i = 0; i < 6; ++i) putOf(m, call.thisValue, kTerms[i], call.arg(i));
  }
  return call.thisValue;
}

Value matrixCall(NativeCall&) { return Value(); }

Value matrixClone(NativeCall& call) {
  Machine& m = call.machine;
  Value args[6];
  for (size_t i = 0; i < 6; ++i) args[i] = getOf(m, call.thisValue, kTerms[i]);
  return m.construct(call.callee.data(), args);
}

Value matrixIdentity(NativeCall& call) {
  writeTerms(call.machine, call.thisValue, Terms{});
  return Value();
}

Value matrixConcat(NativeCall& call) {
  Machine& m = call.machine;
  writeTerms(m, call.thisValue, concat(readTerms(m, call.thisValue), readTerms(m, call.arg(0))));
  return Value();
}

Value matrixInvert(NativeCall& call) {
  Machine& m = call.machine;
  Terms t = readTerms(m, call.thisValue);
  double det = t.a * t.d - t.b * t.c;
  Terms inverse;
  inverse.a = t.d / det;
  inverse.b = -t.b / det;
  inverse.c = -t.c / det;
  inverse.d = t.a / det;
  inverse.tx = -(inverse.a * t.tx + inverse.c * t.ty);
  inverse.ty = -(inverse.b * t.tx + inverse.d * t.ty);
  writeTerms(m, call.thisValue, inverse);
  return Value();
}

Value matrixRotate(NativeCall& call) {
  Machine& m = call.machine;
  double angle = m.toNumber(call.arg(0));
  double cosine = std::cos(angle), sine = std::sin(angle);
  writeTerms(m, call.thisValue, concat(readTerms(m, call.thisValue), Terms{cosine, sine, -sine, cosine, 0, 0}));
  return Value();
}

Value matrixScale(NativeCall& call) {
  Machine& m = call.machine;
  double sx = m.toNumber(call.arg(0)), sy = m.toNumber(call.arg(1));
  writeTerms(m, call.thisValue, concat(readTerms(m, call.thisValue), Terms{sx, 0, 0, sy, 0, 0}));
  return Value();
}

Value matrixTranslate(NativeCall& call) {
  Machine& m = call.machine;
  Terms t = readTerms(m, call.thisValue);
  t.tx += m.toNumber(call.arg(0));
  t.ty += m.toNumber(call.arg(1));
  writeTerms(m, call.thisValue, t);
  return Value();
}

// createBox(scaleX, scaleY, rotation, tx, ty): a missing rotation is NaN,
// missing translations are 0.
Value matrixCreateBox(NativeCall& call) {
  Machine& m = call.machine;
  double sx = m.toNumber(call.arg(0)), sy = m.toNumber(call.arg(1));
  double angle = m.toNumber(call.arg(2));
  double tx = call.count() > 3 ? m.toNumber(call.arg(3)) : 0;
  double ty = call.count() > 4 ? m.toNumber(call.arg(4)) : 0;
  double cosine = std::cos(angle), sine = std::sin(angle);
  writeTerms(m, call.thisValue, Terms{cosine * sx, sine * sy, -sine * sx, cosine * sy, tx, ty});
  return Value();
}

// createGradientBox(width, height, rotation, tx, ty): the matrix that maps
// the gradient square (-819.2 to 819.2 twips) onto the box.
Value matrixCreateGradientBox(NativeCall& call) {
  Machine& m = call.machine;
  double width = m.toNumber(call.arg(0)), height = m.toNumber(call.arg(1));
  double angle = call.count() > 2 ? m.toNumber(call.arg(2)) : 0;
  double tx = call.count() > 3 ? m.toNumber(call.arg(3)) : 0;
  double ty = call.count() > 4 ? m.toNumber(call.arg(4)) : 0;
  double cosine = std::cos(angle), sine = std::sin(angle);
  double sx = width / 1638.4, sy = height / 1638.4;
  writeTerms(m, call.thisValue,
             Terms{cosine * sx, sine * sy, -sine * sx, cosine * sy, tx + width / 2, ty + height / 2});
  return Value();
}

Value transformPointBy(NativeCall& call, bool translate) {
  Machine& m = call.machine;
  Terms t = readTerms(m, call.thisValue);
  double x = numberOf(m, call.arg(0), "x"), y = numberOf(m, call.arg(0), "y");
  double rx = t.a * x + t.c * y + (translate ? t.tx : 0);
  double ry = t.b * x + t.d * y + (translate ? t.ty : 0);
  Value args[] = {Value::number(rx), Value::number(ry)};
  Value point = getOf(m, Value::object(packageAt(m, "flash.geom")), "Point");
  return m.construct(point, args);
}

Value matrixTransformPoint(NativeCall& call) { return transformPointBy(call, true); }
Value matrixDeltaTransformPoint(NativeCall& call) { return transformPointBy(call, false); }

Value matrixToString(NativeCall& call) {
  Machine& m = call.machine;
  std::string text = "(";
  for (size_t i = 0; i < 6; ++i) {
    if (i) text += ", ";
    text += kTerms[i];
    text += '=';
    text += m.toStdString(getOf(m, call.thisValue, kTerms[i]));
  }
  text += ')';
  if (m.unwinding()) return Value();
  return m.makeString(std::move(text));
}

// --- ColorTransform ---------------------------------------------------------

constexpr const char* kColorTerms[8] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                        "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};
constexpr double kColorDefaults[8] = {1, 1, 1, 1, 0, 0, 0, 0};

// The terms live on an internal object in the instance's primitive slot,
// under the names of the accessors.
Object* colorTerms(Machine& m, const Value& self) { return nativeState(m, self, "ColorTransform"); }

double colorTerm(Machine& m, const Value& self, size_t i) {
  Object* terms = colorTerms(m, self);
  if (!terms) return NAN;
  String atom = m.intern(kColorTerms[i]);
  Property* property = terms->own(m.keyOf(atom));
  return property && property->value.isNumber() ? property->value.asNumber() : NAN;
}

void setColorTerm(Machine& m, const Value& self, size_t i, double value) {
  if (Object* terms = colorTerms(m, self)) {
    String atom = m.intern(kColorTerms[i]);
    terms->put(m.keyOf(atom), atom, Value::number(value));
  }
}

Value colorConstruct(NativeCall& call) {
  Machine& m = call.machine;
  Object* self = call.thisObject();
  if (!self) return call.thisValue;
  makeNativeState(m, self, "ColorTransform");
  for (size_t i = 0; i < 8; ++i) {
    double value = kColorDefaults[i];
    if (call.count() >= 8) {
      value = m.toNumber(call.arg(i));
      if (m.unwinding()) return Value();
    }
    setColorTerm(m, call.thisValue, i, value);
  }
  return call.thisValue;
}

// Each accessor knows its term by the index kept in its getter's data().
Value colorGet(NativeCall& call) {
  size_t i = size_t(call.callee.data().asNumber());
  return Value::number(colorTerm(call.machine, call.thisValue, i));
}

Value colorSet(NativeCall& call) {
  Machine& m = call.machine;
  FunctionObject* getter = getterOf(call);
  if (!getter) return Value();
  double value = m.toNumber(call.arg(0));
  if (m.unwinding()) return Value();
  setColorTerm(m, call.thisValue, size_t(getter->data().asNumber()), value);
  return Value();
}

// rgb: the offsets as one 0xRRGGBB number; setting it zeroes the colour
// multipliers (alpha keeps its own).
Value colorGetRgb(NativeCall& call) {
  Machine& m = call.machine;
  int32_t r = toInt32(colorTerm(m, call.thisValue, 4));
  int32_t g = toInt32(colorTerm(m, call.thisValue, 5));
  int32_t b = toInt32(colorTerm(m, call.thisValue, 6));
  return Value::number(int32_t(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b)));
}

Value colorSetRgb(NativeCall& call) {
  Machine& m = call.machine;
  uint32_t rgb = uint32_t(toInt32(m.toNumber(call.arg(0))));
  if (m.unwinding()) return Value();
  for (size_t i = 0; i < 3; ++i) {
    setColorTerm(m, call.thisValue, i, 0);
    setColorTerm(m, call.thisValue, 4 + i, double((rgb >> (16 - 8 * i)) & 0xFF));
  }
  return Value();
}

// concat(second): second applies first, then this one.
Value colorConcat(NativeCall& call) {
  Machine& m = call.machine;
  const Value& second = call.arg(0);
  if (!colorTerms(m, second)) return Value();
  for (size_t i = 0; i < 4; ++i) {
    double mult = colorTerm(m, call.thisValue, i);
    double offset = colorTerm(m, call.thisValue, 4 + i);
    setColorTerm(m, call.thisValue, 4 + i, colorTerm(m, second, 4 + i) * mult + offset);
    setColorTerm(m, call.thisValue, i, mult * colorTerm(m, second, i));
  }
  return Value();
}

Value colorToString(NativeCall& call) {
  Machine& m = call.machine;
  std::string text = "(";
  for (size_t i = 0; i < 8; ++i) {
    if (i) text += ", ";
    text += kColorTerms[i];
    text += '=';
    text += m.toStdString(getOf(m, call.thisValue, kColorTerms[i]));
  }
  text += ')';
  if (m.unwinding()) return Value();
  return m.makeString(std::move(text));
}

Value colorCall(NativeCall&) { return Value(); }

}  // namespace

void installMatrix(Machine& m) {
  Object* geom = packageAt(m, "flash.geom");

  Object* proto = m.newObject();
  FunctionObject* matrix = defineClassIn(m, geom, "Matrix", matrixCall, matrixConstruct, proto);
  struct Method {
    const char* name;
    NativeFunction fn;
  };
  for (Method method :
       {Method{"clone", matrixClone}, Method{"concat", matrixConcat}, Method{"createBox", matrixCreateBox},
        Method{"createGradientBox", matrixCreateGradientBox},
        Method{"deltaTransformPoint", matrixDeltaTransformPoint}, Method{"identity", matrixIdentity},
        Method{"invert", matrixInvert}, Method{"rotate", matrixRotate}, Method{"scale", matrixScale},
        Method{"toString", matrixToString}, Method{"transformPoint", matrixTransformPoint},
        Method{"translate", matrixTranslate}})
    m.defineMethod(proto, method.name, method.fn)->data() = Value::object(matrix);

  Object* colorProto = m.newObject();
  defineClassIn(m, geom, "ColorTransform", colorCall, colorConstruct, colorProto);
  for (size_t i = 0; i < 8; ++i)
    defineAccessor(m, colorProto, kColorTerms[i], colorGet, colorSet)->data() = Value::number(double(i));
  defineAccessor(m, colorProto, "rgb", colorGetRgb, colorSetRgb);
  m.defineMethod(colorProto, "concat", colorConcat);
  m.defineMethod(colorProto, "toString", colorToString);
}

}  // namespace engine::script::builtins
