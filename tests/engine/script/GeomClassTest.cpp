/*
 * Tests the flash.geom script classes of a SWF 8 Machine against a fake host that keeps a matrix
 * and a colour transform for each clip. GeomHost answers the Machine's reads and writes of those
 * terms from two maps keyed by clip id, so a test can seed them and then inspect what script
 * assigned. GeomTest reaches each class through _global.flash.geom and wraps construction, method
 * calls, property reads and string conversion. The tests cover when the package is visible,
 * Rectangle, Point, Matrix and ColorTransform arithmetic on odd inputs, and the clip transform
 * object that passes terms to and from the host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/script/Machine.h"
#include "tests/engine/support/FakeScriptHost.h"

using namespace engine::script;

namespace {

// Clips 1 (the main timeline) and 2 ("a", its child), each with a matrix
// and a colour transform the host keeps.
class GeomHost : public engine::test::FakeScriptHost {
public:
  // Terms run a, b, c, d, tx, ty: the main timeline is scaled by 2 and moved by (10, 20), and clip
  // 2 is moved by (5, 6).
  std::map<uint32_t, MatrixTerms> matrices = {{1, {2, 0, 0, 2, 10, 20}}, {2, {1, 0, 0, 1, 5, 6}}};
  std::map<uint32_t, ColorTerms> colors = {{1, {}}, {2, {}}};
  ClipRef mainClip() override { return {1}; }
  // An id missing from the map gives nullopt rather than a default matrix.
  std::optional<MatrixTerms> clipMatrix(ClipRef c) override {
    auto found = matrices.find(c.id);
    return found == matrices.end() ? std::nullopt : std::optional(found->second);
  }
  // operator[] inserts or overwrites, so a test can read host.matrices after a script assignment.
  void setClipMatrix(ClipRef c, const MatrixTerms& t) override { matrices[c.id] = t; }
  std::optional<ColorTerms> colorTransform(ClipRef c) override {
    auto found = colors.find(c.id);
    return found == colors.end() ? std::nullopt : std::optional(found->second);
  }
  void setColorTransform(ClipRef c, const ColorTerms& t) override { colors[c.id] = t; }
};

class GeomTest : public ::testing::Test {
protected:
  GeomHost host;
  // Declared after host, so host is constructed first and the Machine's reference to it is valid.
  Machine m{host, 8};

  // Three lookups in a row: _global, then flash, then geom, then the class name.
  Value geom(const char* name) { return m.get(m.get(m.get(m.global(), "flash"), m.intern("geom")), m.intern(name)); }
  Value make(const char* name, std::vector<Value> args) { return m.construct(geom(name), args); }
  Value call(const Value& object, const char* method, std::vector<Value> args = {}) {
    return m.callMethod(object, m.intern(method), args);
  }
  Value get(const Value& object, const char* name) { return m.get(object, m.intern(name)); }
  std::string text(const Value& value) { return m.toStdString(value); }
  static Value n(double v) { return Value::number(v); }
  static Value s(const char* v) { return Value::string(v); }
};

TEST_F(GeomTest, ThePackageIsShownFromSwf8On) {
  EXPECT_TRUE(geom("Point").isObject());
  EXPECT_TRUE(m.get(m.global(), "Point").isUndefined());
  engine::test::FakeScriptHost old;
  Machine m7{old, 7};
  EXPECT_TRUE(m7.get(m7.global(), "flash").isUndefined());
}

// contains() compares as the script operators do: NaN makes the answer
// undefined rather than false, and the right and bottom edges are outside.
TEST_F(GeomTest, RectangleContainsAnswersLikeTheComparisonOperators) {
  // Covers x in [1, 6) and y in [3, 10); undefined becomes NaN, so (undefined, 5) is undefined
  // like (4, NaN), and (0, NaN) is false because x < 1 fails first.
  Value rect = make("Rectangle", {n(1), n(3), n(5), n(7)});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Value x, y;
    const char* expected;
  } cases[] = {
      {n(1), n(3), "true"},        {n(5.9), n(9.9), "true"}, {n(6), n(10), "false"}, {n(1), n(2), "false"},
      {n(4), n(nan), "undefined"}, {Value(), n(5), "undefined"}, {n(5), n(inf), "false"},
      {n(0), n(nan), "false"},  // the first failing test ends it, as && does
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(call(rect, "contains", {c.x, c.y})), c.expected) << text(c.x) << "," << text(c.y);
}

TEST_F(GeomTest, RectangleEdgesKeepTheOppositeEdgeAndJoinStrings) {
  Value rect = make("Rectangle", {n(1), n(3), n(5), n(7)});
  // Moving left keeps right fixed: width becomes 5 + (1 - 100) = -94.
  m.set(rect, m.intern("left"), n(100));
  EXPECT_EQ(text(rect), "(x=100, y=3, w=-94, h=7)");
  // height is bottom - y: 0 - 3 = -3.
  m.set(rect, m.intern("bottom"), n(0));
  EXPECT_EQ(text(get(rect, "height")), "-3");
  Value words = make("Rectangle", {s("x"), s("y"), s("w"), s("h")});
  // right is x + width, and with strings + joins them: "x" + "w".
  EXPECT_EQ(text(get(words, "right")), "xw");
  m.set(words, m.intern("left"), n(10));
  // Setting left adds (old x - new left) to width: "x" - 10 is NaN, and "w" + NaN joins to "wNaN";
  // right then reads 10 + "wNaN".
  EXPECT_EQ(text(get(words, "width")), "wNaN");
  EXPECT_EQ(text(get(words, "right")), "10wNaN");
  // An object is no string: it adds as a number.
  Value odd = make("Rectangle", {Value::object(m.newObject()), n(0), n(1), n(1)});
  EXPECT_EQ(text(get(odd, "right")), "NaN");
  // [1, 6] by [3, 10] joined with [-1, 4] by [-3, 4] spans [-1, 6] by [-3, 10], so w = 7 and h =
  // 13.
  EXPECT_EQ(text(call(make("Rectangle", {n(1), n(3), n(5), n(7)}), "union",
                      {make("Rectangle", {n(-1), n(-3), n(5), n(7)})})),
            "(x=-1, y=-3, w=7, h=13)");
  // The rectangles do not overlap, so the answer is the empty rectangle of zeros.
  EXPECT_EQ(text(call(make("Rectangle", {n(1), n(3), n(5), n(7)}), "intersection",
                      {make("Rectangle", {n(30), n(50), n(1), n(1)})})),
            "(x=0, y=0, w=0, h=0)");
}

TEST_F(GeomTest, PointArithmetic) {
  Value p = make("Point", {s("x"), s("y")});
  // String coordinates join: "x" + "x1" and "y" + "y1".
  EXPECT_EQ(text(call(p, "add", {make("Point", {s("x1"), s("y1")})})), "(x=xx1, y=yy1)");
  // A string's members come from String.prototype, as a script reads them.
  m.set(get(m.get(m.global(), "String"), "prototype"), m.intern("x"), n(3));
  // The string argument has no own y, so y reads undefined and joins as "yundefined".
  EXPECT_EQ(text(call(p, "add", {s("1")})), "(x=x3, y=yundefined)");
  // The prototype's members are enumerable, as in Flash's own script.
  std::vector<String> names;
  m.enumerate(p.objectOrNull(), names);
  // The count includes the prototype's enumerable members as well as the point's own x and y.
  EXPECT_EQ(names.size(), 10u);
  // Reading x and y of undefined gives undefined, and 0 - undefined is NaN.
  EXPECT_EQ(text(call(make("Point", {n(0), n(0)}), "subtract", {Value()})), "(x=NaN, y=NaN)");
  // sqrt(3 * 3 + 4 * 4) = 5.
  EXPECT_EQ(text(get(make("Point", {n(3), n(-4)}), "length")), "5");
  Value unit = make("Point", {n(-200), n(100)});
  call(unit, "normalize", {n(-5)});
  // The length of (-200, 100) is about 223.6, and a negative target length flips the direction:
  // each term is multiplied by -5 / 223.6.
  EXPECT_EQ(text(unit), "(x=4.47213595499958, y=-2.23606797749979)");
  // Coordinates that are not both numbers stay as they are.
  Value odd = make("Point", {n(100), Value::null()});
  call(odd, "normalize", {n(1)});
  EXPECT_EQ(text(odd), "(x=100, y=null)");
  Value point = geom("Point");
  EXPECT_TRUE(call(point, "distance", {Value::object(m.newObject()), make("Point", {})}).isUndefined());
  EXPECT_EQ(text(call(point, "distance", {make("Point", {n(-100), n(200)}), make("Point", {n(100), n(200)})})),
            "200");
  // Halfway between (-100, -200) and (100, 200) is the origin.
  EXPECT_EQ(text(call(point, "interpolate", {make("Point", {n(-100), n(-200)}), make("Point", {n(100), n(200)}),
                                             n(0.5)})),
            "(x=0, y=0)");
}

TEST_F(GeomTest, MatrixOperations) {
  Value matrix = make("Matrix", {n(2), n(3), n(5), n(7), n(9), n(11)});
  // The determinant is 2 * 7 - 3 * 5 = -1, so a = -7, b = 3, c = 5, d = -2, tx = (5 * 11 - 7 * 9)
  // / -1 = 8 and ty = (3 * 9 - 2 * 11) / -1 = -5.
  call(matrix, "invert");
  EXPECT_EQ(text(matrix), "(a=-7, b=3, c=5, d=-2, tx=8, ty=-5)");
  Value other = make("Matrix", {n(2), n(3), n(5), n(7), n(11), n(13)});
  // x = a + c + tx = 2 + 5 + 11 = 18 and y = b + d + ty = 3 + 7 + 13 = 23; the delta form drops tx
  // and ty, giving 7 and 10.
  EXPECT_EQ(text(call(other, "transformPoint", {make("Point", {n(1), n(1)})})), "(x=18, y=23)");
  EXPECT_EQ(text(call(other, "deltaTransformPoint", {make("Point", {n(1), n(1)})})), "(x=7, y=10)");
  Value box = make("Matrix", {});
  // a = 200 / 1638.4 and d = 300 / 1638.4; tx and ty are half the width and height.
  call(box, "createGradientBox", {n(200), n(300)});
  EXPECT_EQ(text(box), "(a=0.1220703125, b=0, c=0, d=0.18310546875, tx=100, ty=150)");
  Value scaled = make("Matrix", {n(2), n(0), n(0), n(2), n(100), n(100)});
  // a and tx are multiplied by 7, d and ty by 11.
  call(scaled, "scale", {n(7), n(11)});
  EXPECT_EQ(text(scaled), "(a=14, b=0, c=0, d=22, tx=700, ty=1100)");
  // When any argument is given, the missing ones are left undefined rather than filled with
  // identity values.
  EXPECT_EQ(text(make("Matrix", {n(1)})), "(a=1, b=undefined, c=undefined, d=undefined, tx=undefined, ty=undefined)");
}

TEST_F(GeomTest, ColorTransformKeepsNumbersBehindAccessors) {
  Value ct = make("ColorTransform", {});
  m.set(ct, m.intern("redOffset"), s("123"));
  EXPECT_TRUE(get(ct, "redOffset").isNumber());
  // rgb clears the three colour multipliers and splits 0xFFEE4A into offsets 255, 238 and 74;
  // alpha keeps its identity values.
  m.set(ct, m.intern("rgb"), n(0xFFEE4A));
  EXPECT_EQ(text(ct), "(redMultiplier=0, greenMultiplier=0, blueMultiplier=0, alphaMultiplier=1, redOffset=255, "
                      "greenOffset=238, blueOffset=74, alphaOffset=0)");
  EXPECT_EQ(text(get(ct, "rgb")), "16772682");
  // Another class's instance has no terms to combine with.
  Value proto = get(geom("ColorTransform"), "prototype");
  m.call(get(proto, "concat"), ct, std::vector<Value>{make("Point", {n(1), n(2)})});
  EXPECT_EQ(text(get(ct, "redOffset")), "255");
  // The terms live behind accessors, not as own properties.
  EXPECT_FALSE(m.hasOwnProperty(ct.asObject(), m.intern("redMultiplier")));
}

TEST_F(GeomTest, TransformReadsAndWritesTheClipThroughTheHost) {
  Value clip = Value::object(m.clipObject({2}));
  Value t = get(clip, "transform");
  ASSERT_TRUE(t.isObject());
  EXPECT_EQ(text(get(t, "matrix")), "(a=1, b=0, c=0, d=1, tx=5, ty=6)");
  // The parent's matrix applies after the child's: tx = 2 * 5 + 10 = 20 and ty = 2 * 6 + 20 = 32.
  EXPECT_EQ(text(get(t, "concatenatedMatrix")), "(a=2, b=0, c=0, d=2, tx=20, ty=32)");
  // Each read is a new object; changing it changes nothing until assigned.
  Value matrix = get(t, "matrix");
  m.set(matrix, m.intern("tx"), n(50));
  EXPECT_EQ(host.matrices[2].tx, 5);
  m.set(t, m.intern("matrix"), matrix);
  EXPECT_EQ(host.matrices[2].tx, 50);
  m.set(t, m.intern("matrix"), Value::object(m.newObject()));
  EXPECT_EQ(host.matrices[2].tx, 50);

  // Arguments run through the four multipliers, then the four offsets; the host stores multipliers
  // in 8.8 fixed point, so 0.5 is 128.
  m.set(t, m.intern("colorTransform"), make("ColorTransform", {n(0.5), n(1), n(127.5), n(1), n(0), n(64), n(32), n(0)}));
  EXPECT_EQ(host.colors[2].mult[0], 128);
  EXPECT_EQ(host.colors[2].add[1], 64);
  // Clip 1 is the parent, so its terms enter the concatenated result.
  host.colors[1].mult[2] = 32640;
  host.colors[1].add[2] = 5;
  // 32 * 127.5 in 8.8 terms is 4080; twice that wraps past 16 bits.
  host.colors[2].mult[2] = 32640;
  EXPECT_EQ(text(get(get(t, "concatenatedColorTransform"), "blueMultiplier")),
            m.toStdString(n(int16_t((32640 * 32640) >> 8) / 256.0)));
}

}  // namespace
