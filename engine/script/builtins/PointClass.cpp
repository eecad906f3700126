// flash.geom.Point and flash.geom.Rectangle (SWF 8).
//
// Flash writes these classes in script, so the members of their
// prototypes are plain, enumerable properties: for..in over a point lists
// x and y and then every method.
//
// Both keep their coordinates in plain properties a script may set to
// anything, and compute with them as script operators would: Point's add
// and offset use +, so strings join ("x" + "x1"); the rest is arithmetic,
// and comparisons with NaN answer undefined, which a chain of && passes
// on (rect.contains(4, NaN) is undefined, not false).

#include <cmath>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/GeomSupport.h"
#include "engine/script/builtins/Install.h"
#include "engine/script/builtins/PlayerObjects.h"

namespace engine::script::builtins {

namespace {

// The Point and Rectangle constructors live in their methods' data() so a
// method makes its results of the real class whatever a script renames.
Value makeFrom(Machine& m, const Value& constructor, std::span<const Value> args) {
  // Builds the result by running the constructor as `new` would, so a script's changes to that
  // class's prototype show on every point or rectangle these methods return.
  return m.construct(constructor, args);
}

// Only functions that installPoint gave the Point constructor as data may call this: Point's own
// methods and Rectangle's accessors. Rectangle's methods carry the Rectangle constructor instead.
Value pointCtorOf(NativeCall& call) { return call.callee.data(); }

Value newPoint(NativeCall& call, Value x, Value y) {
  Value args[] = {std::move(x), std::move(y)};
  return makeFrom(call.machine, pointCtorOf(call), args);
}

// a >= b and a < b as the script operators give them: undefined when
// either side is NaN.
Value lessValue(Machine& m, const Value& a, const Value& b) { return m.lessThan(a, b); }
// Passes undefined on unchanged, so a NaN comparison stays undefined rather than turning into true
// through the negation; otherwise returns the negated boolean.
Value notLessValue(Machine& m, const Value& a, const Value& b) {
  Value less = m.lessThan(a, b);
  return less.isUndefined() ? less : Value::boolean(!m.toBoolean(less));
}

// a && b && ...: the first falsy operand, or the last.
Value allOf(Machine& m, std::initializer_list<Value> values) {
  // An empty list gives true, as && with no operands would. Every operand has already been
  // evaluated by the caller before the list is built, so this only picks the result and never
  // skips a conversion.
  Value last = Value::boolean(true);
  for (const Value& value : values) {
    last = value;
    if (!m.toBoolean(value)) return value;
  }
  return last;
}

// Rectangle.right and bottom, and Point.interpolate, join text when either term is a
// string ("x" and "w" give "xw"); anything else, objects included, adds
// as numbers.
Value sumOf(Machine& m, const Value& a, const Value& b) {
  // A string on either side joins the two texts; the unwinding check stops a conversion that threw
  // from producing a half-built string.
  if (a.isString() || b.isString()) {
    String s = m.toString(a);
    String t = m.toString(b);
    if (m.unwinding()) return Value();
    return m.makeString(s.str() + t.str());
  }
  return Value::number(m.toNumber(a) + m.toNumber(b));
}
// --- Point ------------------------------------------------------------------

Value pointConstruct(NativeCall& call) {
  // With no arguments both coordinates are 0; with any, the first two arguments are stored as they
  // are, unconverted.
  Machine& m = call.machine;
  if (call.count() == 0) {
    putOf(m, call.thisValue, "x", Value::number(0));
    putOf(m, call.thisValue, "y", Value::number(0));
  } else {
    putOf(m, call.thisValue, "x", call.arg(0));
    putOf(m, call.thisValue, "y", call.arg(1));
  }
  return call.thisValue;
}

// Calling Point without new makes nothing.
Value pointCall(NativeCall&) { return Value(); }

// Converts both coordinates to numbers before squaring, e.g. x=3, y=4 gives 5.
double pointLength(Machine& m, const Value& self) {
  double x = numberOf(m, self, "x");
  double y = numberOf(m, self, "y");
  return std::sqrt(x * x + y * y);
}

Value pointGetLength(NativeCall& call) { return Value::number(pointLength(call.machine, call.thisValue)); }

Value pointAdd(NativeCall& call) {
  Machine& m = call.machine;
  const Value& other = call.arg(0);
  // Both sums are formed before the unwinding check, and the new point is made only if neither
  // conversion threw.
  Value x = addValues(m, getOf(m, call.thisValue, "x"), getOf(m, other, "x"));
  Value y = addValues(m, getOf(m, call.thisValue, "y"), getOf(m, other, "y"));
  if (m.unwinding()) return Value();
  return newPoint(call, x, y);
}

Value pointSubtract(NativeCall& call) {
  Machine& m = call.machine;
  const Value& other = call.arg(0);
  // Plain arithmetic, unlike add: string coordinates are converted to numbers, and "5" minus "2"
  // gives 3.
  double x = numberOf(m, call.thisValue, "x") - numberOf(m, other, "x");
  double y = numberOf(m, call.thisValue, "y") - numberOf(m, other, "y");
  return newPoint(call, Value::number(x), Value::number(y));
}

Value pointEquals(NativeCall& call) {
  Machine& m = call.machine;
  const Value& other = call.arg(0);
  Value ctor = pointCtorOf(call);
  // Anything that is not an instance of the Point constructor held in data() is unequal, even with
  // matching x and y.
  if (!other.isObject() || !ctor.isObject() || !m.instanceOf(other, ctor.asObject())) return Value::boolean(false);
  // Loose equality, so a coordinate "1" equals 1.
  bool same = m.looseEquals(getOf(m, call.thisValue, "x"), getOf(m, other, "x")) &&
              m.looseEquals(getOf(m, call.thisValue, "y"), getOf(m, other, "y"));
  return Value::boolean(same);
}

Value pointClone(NativeCall& call) {
  Machine& m = call.machine;
  // Copies the raw coordinate values, strings and objects included, without converting them.
  return newPoint(call, getOf(m, call.thisValue, "x"), getOf(m, call.thisValue, "y"));
}

// normalize(length): scales the point to the length given; a point whose
// coordinates are not both numbers, or whose length is not positive, stays.
Value pointNormalize(NativeCall& call) {
  Machine& m = call.machine;
  Value x = getOf(m, call.thisValue, "x");
  Value y = getOf(m, call.thisValue, "y");
  // Only real numbers qualify, so a string coordinate leaves the point as it is, with no
  // conversion.
  if (!x.isNumber() || !y.isNumber()) return Value();
  double length = std::sqrt(x.asNumber() * x.asNumber() + y.asNumber() * y.asNumber());
  // The negated test also catches a NaN length as well as 0, so (0,0) never divides by zero.
  if (!(length > 0)) return Value();
  // e.g. (3,4).normalize(10): length 5, factor 2, giving (6,8); a length argument that does not
  // convert makes both coordinates NaN.
  double factor = m.toNumber(call.arg(0)) / length;
  putOf(m, call.thisValue, "x", Value::number(x.asNumber() * factor));
  putOf(m, call.thisValue, "y", Value::number(y.asNumber() * factor));
  return Value();
}

Value pointOffset(NativeCall& call) {
  Machine& m = call.machine;
  Value x = addValues(m, getOf(m, call.thisValue, "x"), call.arg(0));
  Value y = addValues(m, getOf(m, call.thisValue, "y"), call.arg(1));
  // Checked before either write, so a conversion that throws leaves both coordinates untouched.
  if (m.unwinding()) return Value();
  putOf(m, call.thisValue, "x", x);
  putOf(m, call.thisValue, "y", y);
  return Value();
}

Value pointToString(NativeCall& call) {
  Machine& m = call.machine;
  // Prints the coordinates as script would convert them, e.g. "(x=3, y=4)".
  std::string text = "(x=" + m.toStdString(getOf(m, call.thisValue, "x")) +
                     ", y=" + m.toStdString(getOf(m, call.thisValue, "y")) + ")";
  if (m.unwinding()) return Value();
  return m.makeString(std::move(text));
}

// Point.distance(a, b) is a.subtract(b).length: undefined when a has no
// subtract method.
Value pointDistance(NativeCall& call) {
  Machine& m = call.machine;
  Value args[] = {call.arg(1)};
  // A non-object first argument gives undefined without calling anything.
  if (!call.arg(0).isObject()) return Value();
  // Looked up on a, not the stored constructor, so a script that replaces subtract on a point
  // changes what distance returns.
  Value difference = m.callMethod(call.arg(0), m.intern("subtract"), args);
  if (m.unwinding()) return Value();
  return getOf(m, difference, "length");
}

Value pointInterpolate(NativeCall& call) {
  Machine& m = call.machine;
  const Value& a = call.arg(0);
  const Value& b = call.arg(1);
  // The result is b + f*(a - b): f=1 gives a, f=0 gives b, and a=(10,0), b=(0,0), f=0.5 gives
  // (5,0).
  double f = m.toNumber(call.arg(2));
  Value bx = getOf(m, b, "x"), by = getOf(m, b, "y");
  // The term is added to b's raw coordinate with sumOf, so a string coordinate in b joins text
  // rather than adding.
  Value x = sumOf(m, bx, Value::number(f * (numberOf(m, a, "x") - m.toNumber(bx))));
  Value y = sumOf(m, by, Value::number(f * (numberOf(m, a, "y") - m.toNumber(by))));
  if (m.unwinding()) return Value();
  return newPoint(call, x, y);
}

Value pointPolar(NativeCall& call) {
  Machine& m = call.machine;
  // The angle is in radians: polar(2, 0) gives (2,0).
  double length = m.toNumber(call.arg(0));
  double angle = m.toNumber(call.arg(1));
  return newPoint(call, Value::number(length * std::cos(angle)), Value::number(length * std::sin(angle)));
}

// --- Rectangle --------------------------------------------------------------

constexpr const char* kRectNames[4] = {"x", "y", "width", "height"};

// The order of kRectNames fixes the order of the constructor's arguments: x, y, width, height.
Value rectConstruct(NativeCall& call) {
  Machine& m = call.machine;
  for (size_t i = 0; i < 4; ++i)
    putOf(m, call.thisValue, kRectNames[i], call.count() == 0 ? Value::number(0) : call.arg(i));
  return call.thisValue;
}

// Calling Rectangle without new makes nothing.
Value rectCall(NativeCall&) { return Value(); }

// The numeric edges used by contains, intersection and union; rightValue and bottomValue below are
// the script-style sums that the getters return.
double rightOf(Machine& m, const Value& r) { return numberOf(m, r, "x") + numberOf(m, r, "width"); }
double bottomOf(Machine& m, const Value& r) { return numberOf(m, r, "y") + numberOf(m, r, "height"); }

Value rightValue(Machine& m, const Value& r) { return sumOf(m, getOf(m, r, "x"), getOf(m, r, "width")); }
Value bottomValue(Machine& m, const Value& r) { return sumOf(m, getOf(m, r, "y"), getOf(m, r, "height")); }

Value rectGetLeft(NativeCall& call) { return getOf(call.machine, call.thisValue, "x"); }
Value rectGetTop(NativeCall& call) { return getOf(call.machine, call.thisValue, "y"); }
Value rectGetRight(NativeCall& call) { return rightValue(call.machine, call.thisValue); }
Value rectGetBottom(NativeCall& call) { return bottomValue(call.machine, call.thisValue); }

// Moving an edge keeps the opposite edge where it was.
// left = v moves the left edge and keeps the right one where it was:
// width += x - v, with + as script has it ("w" + NaN is "wNaN").
void setLeft(Machine& m, const Value& self, const Value& value) {
  // The shift is read from the old x before x is overwritten: x=10, width=5, left=4 gives shift 6,
  // so width becomes 11 and x 4, and the right edge stays at 15.
  double shift = m.toNumber(getOf(m, self, "x")) - m.toNumber(value);
  putOf(m, self, "width", addValues(m, getOf(m, self, "width"), Value::number(shift)));
  putOf(m, self, "x", value);
}
void setTop(Machine& m, const Value& self, const Value& value) {
  double shift = m.toNumber(getOf(m, self, "y")) - m.toNumber(value);
  putOf(m, self, "height", addValues(m, getOf(m, self, "height"), Value::number(shift)));
  putOf(m, self, "y", value);
}
void setRight(Machine& m, const Value& self, const Value& value) {
  // Only the width changes, so the left edge stays: x=10, right=20 gives width 10.
  putOf(m, self, "width", Value::number(m.toNumber(value) - numberOf(m, self, "x")));
}
void setBottom(Machine& m, const Value& self, const Value& value) {
  putOf(m, self, "height", Value::number(m.toNumber(value) - numberOf(m, self, "y")));
}

Value rectSetLeft(NativeCall& call) { setLeft(call.machine, call.thisValue, call.arg(0)); return Value(); }
Value rectSetTop(NativeCall& call) { setTop(call.machine, call.thisValue, call.arg(0)); return Value(); }
Value rectSetRight(NativeCall& call) { setRight(call.machine, call.thisValue, call.arg(0)); return Value(); }
Value rectSetBottom(NativeCall& call) { setBottom(call.machine, call.thisValue, call.arg(0)); return Value(); }

// Runs as a getter whose data() is the Point constructor, so topLeft, bottomRight and size return
// Points.
Value rectGetTopLeft(NativeCall& call) {
  Machine& m = call.machine;
  return newPoint(call, getOf(m, call.thisValue, "x"), getOf(m, call.thisValue, "y"));
}
Value rectGetBottomRight(NativeCall& call) {
  Machine& m = call.machine;
  return newPoint(call, rightValue(m, call.thisValue), bottomValue(m, call.thisValue));
}
Value rectGetSize(NativeCall& call) {
  Machine& m = call.machine;
  return newPoint(call, getOf(m, call.thisValue, "width"), getOf(m, call.thisValue, "height"));
}

Value rectSetTopLeft(NativeCall& call) {
  Machine& m = call.machine;
  // Both coordinates are read before either setter runs, so the point's values are final before
  // the rectangle changes.
  Value x = getOf(m, call.arg(0), "x");
  Value y = getOf(m, call.arg(0), "y");
  setLeft(m, call.thisValue, x);
  setTop(m, call.thisValue, y);
  return Value();
}
Value rectSetBottomRight(NativeCall& call) {
  Machine& m = call.machine;
  setRight(m, call.thisValue, getOf(m, call.arg(0), "x"));
  setBottom(m, call.thisValue, getOf(m, call.arg(0), "y"));
  return Value();
}
Value rectSetSize(NativeCall& call) {
  Machine& m = call.machine;
  // The point's x and y are stored as width and height without conversion.
  putOf(m, call.thisValue, "width", getOf(m, call.arg(0), "x"));
  putOf(m, call.thisValue, "height", getOf(m, call.arg(0), "y"));
  return Value();
}

Value newRect(NativeCall& call, double x, double y, double w, double h) {
  Value args[] = {Value::number(x), Value::number(y), Value::number(w), Value::number(h)};
  // Relies on data() holding the Rectangle constructor, which only Rectangle's methods carry.
  return makeFrom(call.machine, call.callee.data(), args);
}

Value rectClone(NativeCall& call) {
  Machine& m = call.machine;
  Value args[4];
  // Reads the four raw values in kRectNames order, matching the constructor's arguments.
  for (size_t i = 0; i < 4; ++i) args[i] = getOf(m, call.thisValue, kRectNames[i]);
  return makeFrom(m, call.callee.data(), args);
}

Value rectEquals(NativeCall& call) {
  Machine& m = call.machine;
  const Value& other = call.arg(0);
  Value ctor = call.callee.data();
  // As with Point, only an instance of the Rectangle constructor can be equal, compared field by
  // field with loose equality.
  if (!other.isObject() || !ctor.isObject() || !m.instanceOf(other, ctor.asObject())) return Value::boolean(false);
  for (const char* name : kRectNames)
    if (!m.looseEquals(getOf(m, call.thisValue, name), getOf(m, other, name))) return Value::boolean(false);
  return Value::boolean(true);
}

Value rectIsEmpty(NativeCall& call) {
  Machine& m = call.machine;
  // Written as "not greater than 0" so that a NaN width or height also counts as empty.
  return Value::boolean(!(numberOf(m, call.thisValue, "width") > 0) || !(numberOf(m, call.thisValue, "height") > 0));
}

Value rectSetEmpty(NativeCall& call) {
  for (const char* name : kRectNames) putOf(call.machine, call.thisValue, name, Value::number(0));
  return Value();
}

// x >= this.x && x < right && y >= this.y && y < bottom, stopping at the
// first test that fails, as && does: the later ones never convert their
// operands (a valueOf there is not called).
Value containsAt(Machine& m, const Value& self, const Value& x, const Value& y) {
  // The left and top edges are inclusive and the right and bottom exclusive: with x=10, width=5,
  // x=15 lies outside.
  Value result = notLessValue(m, x, getOf(m, self, "x"));
  // Stopping on a falsy result also returns an undefined from a NaN comparison as it is, and the
  // unwinding check stops after a conversion that threw.
  if (!m.toBoolean(result) || m.unwinding()) return result;
  result = lessValue(m, x, Value::number(rightOf(m, self)));
  if (!m.toBoolean(result) || m.unwinding()) return result;
  result = notLessValue(m, y, getOf(m, self, "y"));
  if (!m.toBoolean(result) || m.unwinding()) return result;
  return lessValue(m, y, Value::number(bottomOf(m, self)));
}

Value rectContains(NativeCall& call) { return containsAt(call.machine, call.thisValue, call.arg(0), call.arg(1)); }

Value rectContainsPoint(NativeCall& call) {
  Machine& m = call.machine;
  return containsAt(m, call.thisValue, getOf(m, call.arg(0), "x"), getOf(m, call.arg(0), "y"));
}

Value rectContainsRectangle(NativeCall& call) {
  Machine& m = call.machine;
  const Value& r = call.arg(0);
  const Value& self = call.thisValue;
  // All four comparisons are computed before allOf chooses one, so every coordinate of both
  // rectangles is converted even when the first test already fails.
  return allOf(m, {notLessValue(m, getOf(m, r, "x"), getOf(m, self, "x")),
                   notLessValue(m, getOf(m, r, "y"), getOf(m, self, "y")),
                   notLessValue(m, Value::number(rightOf(m, self)), Value::number(rightOf(m, r))),
                   notLessValue(m, Value::number(bottomOf(m, self)), Value::number(bottomOf(m, r)))});
}

void inflateBy(Machine& m, const Value& self, double dx, double dy) {
  // Each edge moves outward by dx or dy: x=10, width=5, inflate(1, 0) gives x=9, width=7.
  putOf(m, self, "x", Value::number(numberOf(m, self, "x") - dx));
  putOf(m, self, "width", Value::number(numberOf(m, self, "width") + 2 * dx));
  putOf(m, self, "y", Value::number(numberOf(m, self, "y") - dy));
  putOf(m, self, "height", Value::number(numberOf(m, self, "height") + 2 * dy));
}

Value rectInflate(NativeCall& call) {
  Machine& m = call.machine;
  inflateBy(m, call.thisValue, m.toNumber(call.arg(0)), m.toNumber(call.arg(1)));
  return Value();
}

Value rectInflatePoint(NativeCall& call) {
  Machine& m = call.machine;
  inflateBy(m, call.thisValue, numberOf(m, call.arg(0), "x"), numberOf(m, call.arg(0), "y"));
  return Value();
}

void offsetBy(Machine& m, const Value& self, double dx, double dy) {
  // Only x and y move; width and height keep their values.
  putOf(m, self, "x", Value::number(numberOf(m, self, "x") + dx));
  putOf(m, self, "y", Value::number(numberOf(m, self, "y") + dy));
}

Value rectOffset(NativeCall& call) {
  Machine& m = call.machine;
  offsetBy(m, call.thisValue, m.toNumber(call.arg(0)), m.toNumber(call.arg(1)));
  return Value();
}

Value rectOffsetPoint(NativeCall& call) {
  Machine& m = call.machine;
  offsetBy(m, call.thisValue, numberOf(m, call.arg(0), "x"), numberOf(m, call.arg(0), "y"));
  return Value();
}

// Math.min and Math.max: NaN when either side is.
double minOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : std::min(a, b); }
double maxOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : std::max(a, b); }

// The overlap, or an empty rectangle at the origin when there is none.
Value rectIntersection(NativeCall& call) {
  Machine& m = call.machine;
  const Value& self = call.thisValue;
  const Value& r = call.arg(0);
  // Example: (0,0,10,10) and (5,5,10,10) give left 5, top 5, right 10, bottom 10, so the result is
  // (5,5,5,5).
  double left = maxOf(numberOf(m, self, "x"), numberOf(m, r, "x"));
  double top = maxOf(numberOf(m, self, "y"), numberOf(m, r, "y"));
  double right = minOf(rightOf(m, self), rightOf(m, r));
  double bottom = minOf(bottomOf(m, self), bottomOf(m, r));
  // Edges that only touch, or any NaN, make these tests fail and give the empty rectangle.
  if (!(right > left) || !(bottom > top)) return newRect(call, 0, 0, 0, 0);
  return newRect(call, left, top, right - left, bottom - top);
}

Value rectIntersects(NativeCall& call) {
  Machine& m = call.machine;
  const Value& self = call.thisValue;
  const Value& r = call.arg(0);
  double left = maxOf(numberOf(m, self, "x"), numberOf(m, r, "x"));
  double top = maxOf(numberOf(m, self, "y"), numberOf(m, r, "y"));
  double right = minOf(rightOf(m, self), rightOf(m, r));
  double bottom = minOf(bottomOf(m, self), bottomOf(m, r));
  // A NaN coordinate makes the comparisons false, so this answers false, never undefined.
  return Value::boolean(right > left && bottom > top);
}

Value rectUnion(NativeCall& call) {
  Machine& m = call.machine;
  const Value& self = call.thisValue;
  const Value& r = call.arg(0);
  double left = minOf(numberOf(m, self, "x"), numberOf(m, r, "x"));
  double top = minOf(numberOf(m, self, "y"), numberOf(m, r, "y"));
  double right = maxOf(rightOf(m, self), rightOf(m, r));
  double bottom = maxOf(bottomOf(m, self), bottomOf(m, r));
  // No test for empty rectangles: a rectangle of zero size still stretches the union to its
  // position, and NaN passes through into the result.
  return newRect(call, left, top, right - left, bottom - top);
}

Value rectToString(NativeCall& call) {
  Machine& m = call.machine;
  const Value& self = call.thisValue;
  // Shows the raw values as script converts them, e.g. "(x=0, y=0, w=0, h=0)".
  std::string text = "(x=" + m.toStdString(getOf(m, self, "x")) + ", y=" + m.toStdString(getOf(m, self, "y")) +
                     ", w=" + m.toStdString(getOf(m, self, "width")) +
                     ", h=" + m.toStdString(getOf(m, self, "height")) + ")";
  if (m.unwinding()) return Value();
  return m.makeString(std::move(text));
}

// Stores the constructor that a method's results are built from.
void withData(FunctionObject* function, FunctionObject* data) { function->data() = Value::object(data); }

}  // namespace

void installPoint(Machine& m) {
  // Both classes are placed in the flash.geom package, not on the global object.
  Object* geom = packageAt(m, "flash.geom");

  Object* proto = m.newObject();
  FunctionObject* point = defineClassIn(m, geom, "Point", pointCall, pointConstruct, proto);
  // Flags 0 make length an enumerable prototype member, like the methods that follow.
  withData(defineAccessor(m, proto, "length", pointGetLength, nullptr, 0), point);
  struct Method {
    const char* name;
    NativeFunction fn;
  };
  for (Method method : {Method{"add", pointAdd}, Method{"subtract", pointSubtract}, Method{"equals", pointEquals},
                        Method{"clone", pointClone}, Method{"normalize", pointNormalize},
                        Method{"offset", pointOffset}, Method{"toString", pointToString}})
    withData(m.defineMethod(proto, method.name, method.fn, 0), point);
  // The static methods also carry the Point constructor, which newPoint uses in interpolate and
  // polar.
  for (Method method : {Method{"distance", pointDistance}, Method{"interpolate", pointInterpolate},
                        Method{"polar", pointPolar}})
    withData(m.defineMethod(point, method.name, method.fn), point);

  Object* rectProto = m.newObject();
  FunctionObject* rect = defineClassIn(m, geom, "Rectangle", rectCall, rectConstruct, rectProto);
  struct Accessor {
    const char* name;
    NativeFunction get;
    NativeFunction set;
  };
  // Each accessor's getter carries the Point constructor, so the point-valued properties create
  // Points. The simpler getters and setters ignore it.
  for (Accessor accessor :
       {Accessor{"left", rectGetLeft, rectSetLeft}, Accessor{"top", rectGetTop, rectSetTop},
        Accessor{"right", rectGetRight, rectSetRight}, Accessor{"bottom", rectGetBottom, rectSetBottom},
        Accessor{"topLeft", rectGetTopLeft, rectSetTopLeft},
        Accessor{"bottomRight", rectGetBottomRight, rectSetBottomRight},
        Accessor{"size", rectGetSize, rectSetSize}})
    withData(defineAccessor(m, rectProto, accessor.name, accessor.get, accessor.set, 0), point);
  // The methods carry the Rectangle constructor, which clone, equals, intersection and union use
  // to build or check rectangles.
  for (Method method : {Method{"clone", rectClone}, Method{"equals", rectEquals}, Method{"isEmpty", rectIsEmpty},
                        Method{"setEmpty", rectSetEmpty}, Method{"contains", rectContains},
                        Method{"containsPoint", rectContainsPoint},
                        Method{"containsRectangle", rectContainsRectangle}, Method{"inflate", rectInflate},
                        Method{"inflatePoint", rectInflatePoint}, Method{"intersection", rectIntersection},
                        Method{"intersects", rectIntersects}, Method{"offset", rectOffset},
                        Method{"offsetPoint", rectOffsetPoint}, Method{"union", rectUnion},
                        Method{"toString", rectToString}})
    withData(m.defineMethod(rectProto, method.name, method.fn, 0), rect);
}

}  // namespace engine::script::builtins
