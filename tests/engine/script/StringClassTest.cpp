// String and Boolean through the machine, as a script calls them. The
// corpus movies string_methods* check the long tail of argument rules;
// these cases pin the ones that are easy to break: positions in UTF-16
// units, the quirks of negative arguments, the rules of SWF 5 and the
// limit on built strings.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/script/Machine.h"
#include "engine/script/ScriptLimits.h"
#include "tests/engine/support/TracingHost.h"

namespace engine::script {
namespace {

Value str(std::string_view text) { return Value::string(text); }
Value num(double d) { return Value::number(d); }

struct MethodCase {
  int version;
  const char* receiver;
  const char* method;
  std::vector<Value> args;
  const char* expected;  // the result as text
};

// "😋" is two units, "𝔄" too; a unit cut from a pair prints as U+FFFD.
const MethodCase kMethodCases[] = {
    {8, "foo😋foo", "charAt", {num(3)}, "\xEF\xBF\xBD"},
    {8, "foo😋foo", "charAt", {num(5)}, "f"},
    {8, "foo😋foo", "charAt", {num(4294967297.0)}, "o"},
    {8, "foo😋foo", "charCodeAt", {num(4)}, "56843"},
    {8, "foo😋foo", "charCodeAt", {num(9)}, "NaN"},
    {5, "foo+foo", "charCodeAt", {num(9)}, "0"},
    {5, "foo+foo", "charCodeAt", {num(-1)}, "NaN"},
    {8, "HELLO𝔄hello", "substr", {num(6), num(3)}, "\xEF\xBF\xBDhe"},
    {8, "HELLO𝔄hello", "substring", {num(6), num(3)}, "LO\xEF\xBF\xBD"},
    {8, "HELLO𝔄hello", "substr", {num(-5)}, "hello"},
    // A negative length counts from the end, and nothing is left when the
    // cut reaches the last unit.
    {8, "hello world", "substr", {num(3), num(-4)}, "lo worl"},
    {8, "hello world", "substr", {num(3), num(-3)}, ""},
    {8, "abcd", "substr", {num(-3), num(-2)}, "bc"},
    {8, "Hello1234", "slice", {num(-3), num(-1)}, "23"},
    {8, "Hello1234", "slice", {Value::null(), Value::null()}, ""},
    {8, "Hello1234", "slice", {Value(), Value()}, "Hello1234"},
    {8, "HELLO", "substring", {num(3), Value::null()}, "HEL"},
    {8, "aaatestFOOtestaaanull", "indexOf", {str("test"), num(4294967300.0)}, "10"},
    {8, "aaatestFOOtestaaanull", "indexOf", {str(""), num(100)}, "-1"},
    {8, "aaatestFOOtestaaanull", "indexOf", {Value::null()}, "17"},
    {8, "aaatestFOOtestaaanull", "lastIndexOf", {str("test"), Value::null()}, "-1"},
    {8, "aaatestFOOtestaaanull", "lastIndexOf", {str("test"), Value()}, "10"},
    {8, "aaatestFOOtestaaanull", "lastIndexOf", {str("a"), num(13)}, "2"},
    {8, "abc", "indexOf", {}, "undefined"},
    {8, "abc", "concat", {Value::null(), Value(), num(0), Value::boolean(true)}, "abcnullundefined0true"},
    {6, "abc", "concat", {Value()}, "abc"},
    // Flash's own case table: final sigma to U+03A2, dotted capital I to i.
    {8, "teST😋ς", "toUpperCase", {}, "TEST😋\xCE\xA2"},
    {8, "İÅΩ", "toLowerCase", {}, "iåω"},
    // Before SWF 6 strings are bytes and only ASCII letters change.
    {5, "aé", "toUpperCase", {}, "Aé"},
    {8, "A,,b,c,", "split", {str(","), num(2)}, "A,"},
    {8, "A,,b,c,", "split", {str(""), num(3)}, "A,,,,"},
    {8, "A,,b,c,", "split", {Value(), num(2)}, "A,,b,c,"},
    {5, "A,,b,c,", "split", {Value(), num(2)}, "A,"},
    {5, "A,,b,c,", "split", {str(""), num(2)}, "A,,b,c,"},
};

TEST(StringClass, MethodsFollowFlashArgumentRules) {
  for (const MethodCase& c : kMethodCases) {
    test::TracingHost host;
    Machine m(host, c.version);
    Value result = m.callMethod(str(c.receiver), m.intern(c.method), c.args);
    EXPECT_EQ(m.toStdString(result), c.expected) << "SWF " << c.version << " \"" << c.receiver << "\"." << c.method;
  }
}

TEST(StringClass, LengthCountsUtf16UnitsFromSwf6AndBytesBefore) {
  const struct {
    int version;
    const char* text;
    double length;
  } cases[] = {{8, "😋Спасибо𝌆𝌆hello", 18}, {6, "é", 1}, {5, "é", 2}};
  for (const auto& c : cases) {
    test::TracingHost host;
    Machine m(host, c.version);
    EXPECT_EQ(m.toNumber(m.get(str(c.text), m.intern("length"))), c.length) << c.text;
  }
}

// The empty string split by a separator is one empty string, whatever the
// limit; split by the empty string it is no strings at all.
TEST(StringClass, SplittingTheEmptyString) {
  const struct {
    std::vector<Value> args;
    double length;
  } cases[] = {{{str("x")}, 1}, {{str("x"), num(0)}, 1}, {{str("x"), num(-1)}, 1}, {{str("")}, 0}, {{str(""), num(0)}, 0}};
  for (const auto& c : cases) {
    test::TracingHost host;
    Machine m(host, 8);
    Value parts = m.callMethod(str(""), m.intern("split"), c.args);
    EXPECT_EQ(m.toNumber(m.get(parts, m.intern("length"))), c.length) << c.args.size() << " arguments";
  }
}

// Moved onto another object, valueOf and toString give that object's text.
TEST(StringClass, ValueOfOnOtherObjectsGivesTheirText) {
  test::TracingHost host;
  Machine m(host, 8);
  Object* proto = m.prototypes().string;
  for (const char* name : {"valueOf", "toString"}) {
    Value method = m.get(proto, name);
    EXPECT_EQ(m.toStdString(m.call(method, Value::object(m.newObject()), {})), "[object Object]") << name;
    EXPECT_EQ(m.toStdString(m.call(method, method, {})), "[type Function]") << name;
    EXPECT_EQ(m.toStdString(m.call(method, str("abc"), {})), "abc") << name;
  }
}

TEST(StringClass, FromCharCodeWrapsUnitsAndStopsAtZero) {
  test::TracingHost host;
  Machine m(host, 8);
  Value string = m.get(m.global(), "String");
  Value args[] = {num(80), num(65617), num(-65454), num(0), num(82)};
  EXPECT_EQ(m.toStdString(m.callMethod(string, m.intern("fromCharCode"), args)), "PQR");
}

TEST(StringClass, ConstructorWrapsAndCallConverts) {
  test::TracingHost host;
  Machine m(host, 8);
  Value string = m.get(m.global(), "String");
  Value arg = num(12);
  Value called = m.call(string, Value(), std::span<const Value>(&arg, 1));
  ASSERT_TRUE(called.isString());
  EXPECT_EQ(called.asString().view(), "12");

  Value text = str("a😋");
  Value made = m.construct(string, std::span<const Value>(&text, 1));
  Object* wrapper = made.objectOrNull();
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->kind(), ObjectKind::String);
  EXPECT_EQ(m.typeOf(made), std::string("object"));
  EXPECT_EQ(m.toNumber(m.get(wrapper, "length")), 3);
  EXPECT_EQ(m.toStdString(m.callMethod(made, m.intern("charAt"), std::span<const Value>(&arg, 0))), "a");
  Value valueOf = m.callMethod(made, m.intern("valueOf"), {});
  ASSERT_TRUE(valueOf.isString());
  EXPECT_EQ(valueOf.asString().view(), "a😋");
}

TEST(StringClass, BooleanConvertsWrapsAndPrints) {
  test::TracingHost host;
  Machine m(host, 8);
  Value boolean = m.get(m.global(), "Boolean");
  Value text = str("x");
  Value called = m.call(boolean, Value(), std::span<const Value>(&text, 1));
  ASSERT_TRUE(called.isBoolean());
  EXPECT_TRUE(called.asBoolean());
  EXPECT_TRUE(m.call(boolean, Value(), {}).isUndefined());

  Value zero = num(0);
  Value made = m.construct(boolean, std::span<const Value>(&zero, 1));
  ASSERT_TRUE(made.isObject());
  EXPECT_EQ(made.asObject()->kind(), ObjectKind::Boolean);
  EXPECT_EQ(m.toStdString(made), "false");
  Value valueOf = m.callMethod(made, m.intern("valueOf"), {});
  ASSERT_TRUE(valueOf.isBoolean());
  EXPECT_FALSE(valueOf.asBoolean());
  EXPECT_EQ(m.toStdString(m.callMethod(Value::boolean(true), m.intern("toString"), {})), "true");
}

TEST(StringClass, BuildingPastTheStringLimitStopsTheScript) {
  test::TracingHost host;
  Machine m(host, 8);
  Value half = str(std::string(ScriptLimits::kMaxStringLength / 2 + 1, 'x'));
  Value args[] = {half};
  Value result = m.callMethod(half, m.intern("concat"), args);
  EXPECT_TRUE(m.toStdString(result).empty());
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_NE(host.warnings[0].find("limit"), std::string::npos);
}

}  // namespace
}  // namespace engine::script
