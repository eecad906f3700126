#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/script/Machine.h"
#include "tests/engine/support/FakeScriptHost.h"

using namespace engine::script;

namespace {

// Clip 2 ("a") shows two static texts: "ABC" (object 10) on one line and
// "de" (object 11) below it. The host keeps the selection by object.
class StaticTextHost : public engine::test::FakeScriptHost {
public:
  std::map<std::pair<uint32_t, size_t>, bool> selection;

  void staticGlyphs(ClipRef clip, std::vector<StaticGlyph>& glyphs) override {
    if (clip.id != 2) return;
    const std::pair<const char*, uint32_t> texts[] = {{"ABC", 10}, {"de", 11}};
    for (const auto& [text, object] : texts) {
      for (size_t i = 0; text[i]; ++i) {
        StaticGlyph g;
        g.code = char32_t(text[i]);
        g.text = object;
        g.index = i;
        g.x = double(i) * 10;
        g.y = object == 10 ? 20 : 40;
        g.height = 10;
        glyphs.push_back(g);
      }
    }
  }
  bool staticGlyphSelected(uint32_t text, size_t index) override { return selection[{text, index}]; }
  void selectStaticGlyph(uint32_t text, size_t index, bool selected) override { selection[{text, index}] = selected; }
};

class TextSnapshotTest : public ::testing::Test {
protected:
  StaticTextHost host;
  Machine m{host, 8};

  Value snapshot(std::vector<Value> args) { return m.construct(m.get(m.global(), "TextSnapshot"), args); }
  Value clipA() { return Value::object(m.clipObject(ClipRef{2})); }
  Value call(const Value& object, const char* method, std::vector<Value> args = {}) {
    return m.callMethod(object, m.intern(method), args);
  }
  std::string text(const Value& v) { return v.isString() ? std::string(v.asString().view()) : "<not a string>"; }
};

Value n(double x) { return Value::number(x); }

TEST_F(TextSnapshotTest, GetTextClampsTheRangeAndPutsLineEndsBetweenTexts) {
  Value ts = snapshot({clipA()});
  EXPECT_EQ(m.toNumber(call(ts, "getCount")), 5);
  struct Case {
    std::vector<Value> args;
    const char* expected;
  } cases[] = {
      {{n(1), n(3)}, "BC"},
      {{n(0), n(100)}, "ABCde"},
      {{n(0), n(100), Value::boolean(true)}, "ABC\nde"},
      {{n(0), n(3), Value::boolean(true)}, "ABC"},  // no line end after the last glyph taken
      {{n(2), n(0)}, "C"},                          // the end is past the start by one at least
      {{n(100), n(200)}, "e"},                      // the start is within the text
      {{n(-5), n(2)}, "AB"},
      {{Value::string("1"), Value::string("x")}, "B"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(call(ts, "getText", c.args)), c.expected);
}

TEST_F(TextSnapshotTest, FindTextSearchesFromTheStartWithOrWithoutCase) {
  Value ts = snapshot({clipA()});
  struct Case {
    double start;
    const char* needle;
    bool caseSensitive;
    double expected;
  } cases[] = {
      {0, "Cd", false, 2}, {0, "CD", true, -1}, {0, "cd", false, 2}, {3, "ABC", false, -1},
      {4, "e", true, 4},   {5, "e", true, -1},  {-1, "A", true, -1}, {0, "", true, -1},
      {0, "C\nd", false, -1},
  };
  for (const Case& c : cases) {
    Value found = call(ts, "findText", {n(c.start), Value::string(c.needle), Value::boolean(c.caseSensitive)});
    EXPECT_EQ(m.toNumber(found), c.expected) << c.start << " " << c.needle;
  }
}

TEST_F(TextSnapshotTest, AnswersOnlyForTheArgumentsFlashTakes) {
  Value ts = snapshot({clipA()});
  EXPECT_TRUE(call(ts, "getCount", {n(0)}).isUndefined());
  EXPECT_TRUE(call(ts, "getText", {n(0)}).isUndefined());
  EXPECT_TRUE(call(ts, "getText", {n(0), n(1), n(1), n(1)}).isUndefined());
  EXPECT_TRUE(call(ts, "findText", {n(0), Value::string("A")}).isUndefined());
  EXPECT_TRUE(call(ts, "getSelected", {n(0)}).isUndefined());
  EXPECT_TRUE(call(ts, "getSelectedText", {n(0), n(1)}).isUndefined());
  EXPECT_TRUE(call(ts, "hitTestTextNearPos", {n(0)}).isUndefined());
  // Made of anything but one clip, a snapshot answers nothing.
  for (std::vector<Value> args : {std::vector<Value>{}, {Value::string("a")}, {clipA(), clipA()}})
    EXPECT_TRUE(call(snapshot(args), "getCount").isUndefined());
}

TEST_F(TextSnapshotTest, SelectionIsSharedBySnapshotsAndClearedByANewOne) {
  Value ts = snapshot({clipA()});
  call(ts, "setSelected", {n(2), n(4), Value::boolean(true)});
  Value other = snapshot({clipA()});
  EXPECT_EQ(text(call(ts, "getSelectedText")), "");
  call(other, "setSelected", {n(2), n(4), Value::boolean(true)});
  EXPECT_EQ(text(call(ts, "getSelectedText")), "Cd");
  EXPECT_EQ(text(call(ts, "getSelectedText", {Value::boolean(true)})), "C\nd");
  EXPECT_TRUE(call(ts, "getSelected", {n(0), n(3)}).asBoolean());
  EXPECT_FALSE(call(ts, "getSelected", {n(0), n(2)}).asBoolean());
  call(ts, "setSelected", {n(3), n(3), Value::boolean(false)});
  EXPECT_EQ(text(call(other, "getSelectedText")), "C");
}

TEST_F(TextSnapshotTest, HitTestFindsTheNearestGlyphWithinReach) {
  Value ts = snapshot({clipA()});
  EXPECT_EQ(m.toNumber(call(ts, "hitTestTextNearPos", {n(15), n(15)})), 1);
  EXPECT_EQ(m.toNumber(call(ts, "hitTestTextNearPos", {n(12), n(36), n(0)})), 4);
  EXPECT_EQ(m.toNumber(call(ts, "hitTestTextNearPos", {n(15), n(60), n(5)})), -1);
  EXPECT_EQ(m.toNumber(call(ts, "hitTestTextNearPos", {n(15), n(60), n(25)})), 4);
}

}  // namespace
