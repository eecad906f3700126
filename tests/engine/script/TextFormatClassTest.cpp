#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/script/Machine.h"
#include "tests/engine/support/FakeScriptHost.h"

using namespace engine::script;

namespace {

// What a TextFormat field holds after a script sets it, by SWF version:
// the constructor cuts, the setters round half to even from SWF 8 on and
// keep some fields from going below 0.
TEST(TextFormatTest, SettersRoundAndClampByVersion) {
  struct Case {
    int version;
    const char* field;
    Value in;
    double expected;
  } cases[] = {
      {7, "size", Value::number(2.9), 2},
      {8, "size", Value::number(2.9), 3},
      {8, "size", Value::number(2.5), 2},
      {8, "size", Value::number(-9.5), -10},
      {8, "size", Value::string("1.5"), 2},
      {7, "indent", Value::number(-3), 0},
      {8, "indent", Value::number(-3), -3},
      {8, "leftMargin", Value::number(-3), 0},
      {7, "leading", Value::number(std::numeric_limits<double>::quiet_NaN()), 0},
      {8, "rightMargin", Value::number(std::numeric_limits<double>::infinity()), 0},
  };
  for (const Case& c : cases) {
    engine::test::FakeScriptHost host;
    Machine m(host, c.version);
    Value format = m.construct(m.get(m.global(), "TextFormat"), {});
    m.set(format, m.intern(c.field), c.in);
    Value out = m.get(format, m.intern(c.field));
    ASSERT_TRUE(out.isNumber()) << c.field;
    EXPECT_EQ(out.asNumber(), c.expected) << "SWF " << c.version << " " << c.field << " " << m.toString(c.in).view();
  }
}

TEST(TextFormatTest, ConstructorCutsAndAlignKeepsItsLastWord) {
  engine::test::FakeScriptHost host;
  Machine m(host, 8);
  std::vector<Value> args = {Value::null(), Value::number(-10.9)};
  Value format = m.construct(m.get(m.global(), "TextFormat"), args);
  EXPECT_EQ(m.toNumber(m.get(format, m.intern("size"))), -10);
  m.set(format, m.intern("align"), Value::string("Right"));
  m.set(format, m.intern("align"), Value::string("sideways"));
  m.set(format, m.intern("align"), Value::null());
  EXPECT_EQ(m.toString(m.get(format, m.intern("align"))).view(), "right");
}

}  // namespace
