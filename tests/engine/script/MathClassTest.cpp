#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/script/Machine.h"
#include "tests/engine/support/TracingHost.h"

using namespace engine::script;
using engine::test::TracingHost;
using engine::test::tracedNumber;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<Value> numbers(std::initializer_list<double> list) {
  std::vector<Value> values;
  for (double d : list) values.push_back(Value::number(d));
  return values;
}

// Same number, NaN equal to NaN and -0 told from +0.
void expectSameNumber(double expected, const Value& actual, const char* what) {
  ASSERT_TRUE(actual.isNumber()) << what;
  double got = actual.asNumber();
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(got)) << what << " gave " << got;
  } else {
    EXPECT_EQ(expected, got) << what;
    EXPECT_EQ(std::signbit(expected), std::signbit(got)) << what << " has the wrong sign of zero";
  }
}

struct MathCase {
  const char* method;
  std::vector<Value> args;
  double expected;
};

TEST(MathClass, MethodsFollowFlashOnEdgeCases) {
  TracingHost host;
  Machine m(host, 8);
  Value math = m.get(m.global(), "Math");
  const std::vector<MathCase> cases = {
      // A missing argument is NaN, not undefined converted.
      {"abs", {}, kNaN},
      {"abs", numbers({-3}), 3},
      // Halves round up; a negative rounding to zero keeps its sign.
      {"round", numbers({12.5}), 13},
      {"round", numbers({-12.5}), -12},
      {"round", numbers({-0.5}), -0.0},
      {"round", numbers({-0.2}), -0.0},
      {"round", numbers({0.49999999999999994}), 0},
      {"round", numbers({4503599627370497.0}), 4503599627370497.0},
      {"round", numbers({-kInf}), -kInf},
      // min and max: no arguments give the start value, one gives NaN, only
      // two are compared.
      {"min", {}, kInf},
      {"max", {}, -kInf},
      {"min", numbers({1}), kNaN},
      {"min", numbers({3, 2, 1}), 2},
      {"max", numbers({1, 3, 9}), 3},
      {"min", numbers({1, kNaN}), kNaN},
      {"max", numbers({kNaN, 1}), kNaN},
      {"min", numbers({0.0, -0.0}), -0.0},
      {"max", numbers({-0.0, 0.0}), 0.0},
      // pow as C has it, but for the double rounding of a fractional
      // power: one ulp below the square roots.
      {"pow", numbers({2, 0.5}), 1.414213562373095},
      {"pow", numbers({2, -0.5}), 0.7071067811865475},
      {"pow", numbers({10, 1}), 10},
      {"pow", numbers({4, 0.5}), 2},
      {"pow", numbers({1, kNaN}), 1},
      {"pow", numbers({kNaN, 0}), 1},
      {"pow", numbers({2, 10}), 1024},
      {"pow", numbers({-8, 1.0 / 3}), kNaN},
      {"atan2", numbers({1}), kNaN},
      {"atan2", numbers({1, 0}), M_PI / 2},
      {"sqrt", numbers({-1}), kNaN},
      {"log", numbers({0}), -kInf},
      {"ceil", numbers({-0.5}), -0.0},
      {"floor", numbers({-12.5}), -13},
  };
  for (const MathCase& c : cases) {
    Value result = m.callMethod(math, m.intern(c.method), c.args);
    expectSameNumber(c.expected, result, c.method);
  }
}

TEST(MathClass, ConvertsTheFirstTwoArgumentsInOrderAndStopsAtAThrow) {
  TracingHost host;
  Machine m(host, 8);
  Value math = m.get(m.global(), "Math");
  std::vector<Value> args = {tracedNumber(m, 3), tracedNumber(m, 2), tracedNumber(m, 1)};
  for (const char* method : {"abs", "sin", "random", "max"}) {
    host.traces.clear();
    m.callMethod(math, m.intern(method), args);
    EXPECT_EQ((std::vector<std::string>{"valueOf:3", "valueOf:2"}), host.traces) << method;
  }

  // A valueOf that throws ends the call before the second is converted.
  Object* thrower = m.newObject();
  m.defineMethod(thrower, "valueOf", [](NativeCall& call) {
    call.machine.throwValue(Value::string("A"));
    return Value();
  });
  host.traces.clear();
  std::vector<Value> throwing = {Value::object(thrower), tracedNumber(m, 2)};
  m.callMethod(math, m.intern("min"), throwing);
  // Only the uncaught throw is written, as Flash writes it.
  EXPECT_EQ((std::vector<std::string>{"Warning: Uncaught exception, A"}), host.traces);
}

TEST(MathClass, RandomIsTheHostsNumberOverTwoToTheThirtyTwo) {
  TracingHost host;
  host.randoms = {0, 0x80000000u, 0xFFFFFFFFu};
  Machine m(host, 8);
  Value math = m.get(m.global(), "Math");
  EXPECT_EQ(0.0, m.callMethod(math, m.intern("random"), {}).asNumber());
  EXPECT_EQ(0.5, m.callMethod(math, m.intern("random"), {}).asNumber());
  double last = m.callMethod(math, m.intern("random"), {}).asNumber();
  EXPECT_LT(last, 1.0);
  EXPECT_GT(last, 0.999999999);
}

TEST(MathClass, IsAnObjectWithReadOnlyHiddenConstants) {
  TracingHost host;
  Machine m(host, 8);
  Value math = m.get(m.global(), "Math");
  EXPECT_STREQ("object", m.typeOf(math));
  m.set(math, m.intern("PI"), Value::number(3));
  EXPECT_EQ(M_PI, m.toNumber(m.get(math, m.intern("PI"))));
  EXPECT_FALSE(m.deleteProperty(math.asObject(), m.intern("SQRT2")));
  EXPECT_EQ(M_SQRT2, m.toNumber(m.get(math, m.intern("SQRT2"))));
  std::vector<String> names;
  m.enumerate(math.asObject(), names);
  EXPECT_TRUE(names.empty());
  // A movie's own member is enumerable.
  m.set(math, m.intern("tau"), Value::number(2 * M_PI));
  m.enumerate(math.asObject(), names);
  EXPECT_EQ(1u, names.size());
}

// ASnative(table, index) by the numbers movies use.
TEST(AsNative, GivesBuiltInFunctionsByNumber) {
  TracingHost host;
  Machine m(host, 8);
  Value asNative = m.get(m.global(), "ASnative");
  auto native = [&](std::vector<Value> args) { return m.call(asNative, Value(), args); };

  // The math table: every index gives a function, an unknown one NaN.
  Value abs = native(numbers({200, 0}));
  expectSameNumber(5, m.call(abs, Value(), numbers({-5})), "ASnative(200, 0)");
  Value pow = native({Value::string("200"), Value::string("17")});
  expectSameNumber(8, m.call(pow, Value(), numbers({2, 3})), "ASnative(200, 17)");
  expectSameNumber(kNaN, m.call(native(numbers({200, 50})), Value(), numbers({1})), "ASnative(200, 50)");

  // trace, with its index through valueOf and wrapped to 32 bits.
  m.call(native({Value::number(100), tracedNumber(m, 4)}), Value(), std::vector<Value>{Value::string("hi")});
  m.call(native(numbers({100, 4294967296.0 + 4})), Value(), std::vector<Value>{Value()});
  EXPECT_EQ((std::vector<std::string>{"valueOf:4", "hi", "undefined"}), host.traces);

  // Table 101 is Object.prototype's methods, as a library copies them
  // onto a constructor.
  Object* objectProto = m.prototypes().object;
  EXPECT_TRUE(strictEquals(m.get(objectProto, "hasOwnProperty"), native(numbers({101, 5}))));
  EXPECT_TRUE(strictEquals(m.get(objectProto, "watch"), native(numbers({101, 0}))));
  EXPECT_TRUE(native(numbers({101, 8})).isUndefined());

  // Anything else, and any call without exactly two arguments, is undefined.
  EXPECT_TRUE(native(numbers({100, 65536 + 4})).isUndefined());
  EXPECT_TRUE(native({Value::string("onehundred"), Value::number(0)}).isUndefined());
  EXPECT_TRUE(native(numbers({100})).isUndefined());
  EXPECT_TRUE(native(numbers({100, 4, 0})).isUndefined());
}

}  // namespace
