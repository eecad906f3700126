// Text fields: the settings scripts write and read back, HTML in and out,
// and fields that scripts make and bind to variables (the movie's script
// is given in ActionScript in each test's comment).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/movie/TextField.h"
#include "engine/player/Player.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine::movie {
namespace {

using script::Value;
using test::ActionBuilder;
using test::SwfWriter;

std::string read(const TextField& field, std::string_view name) {
  std::optional<Value> v = field.property(name);
  if (!v) return "<none>";
  switch (v->kind()) {
    case Value::Kind::String: return v->asString().str();
    case Value::Kind::Boolean: return v->asBoolean() ? "true" : "false";
    case Value::Kind::Number: return std::to_string(int64_t(v->asNumber()));
    case Value::Kind::Null: return "null";
    default: return "undefined";
  }
}

TextField makeField(bool html = false) {
  format::DefineEditText record;
  record.bounds = {0, 2000, 0, 400};
  record.html = html;
  record.readOnly = true;
  record.fontHeight = 240;
  return TextField(1, nullptr, 1, record, 8);
}

TEST(TextField, SettingsTakeWhatFlashTakesAndKeepTheRest) {
  struct Case {
    const char* name;
    Value value;
    const char* expected;
  };
  const Case cases[] = {
      {"autoSize", Value::string("RIght"), "right"},
      {"autoSize", Value::boolean(true), "left"},
      {"autoSize", Value::string("rightf"), "none"},
      {"type", Value::string("INPUT"), "input"},
      {"type", Value::string("invalid"), "dynamic"},
      {"maxChars", Value::number(0), "null"},
      {"maxChars", Value::number(7.9), "7"},
      {"restrict", Value::null(), "null"},
      {"variable", Value::string("a.b"), "a.b"},
      {"antiAliasType", Value::string("bogus"), "normal"},
      {"borderColor", Value::number(-1), "16777215"},
      {"text", Value::string("a\r\nb\nc"), "a\rb\rc"},
      {"length", Value::number(99), "0"},
  };
  for (const Case& c : cases) {
    TextField field = makeField();
    EXPECT_TRUE(field.setProperty(c.name, c.value)) << c.name;
    EXPECT_EQ(read(field, c.name), c.expected) << c.name;
  }
  TextField field = makeField();
  EXPECT_FALSE(field.setProperty("_x", Value::number(1)));
  EXPECT_EQ(read(field, "nothing"), "<none>");
}

TEST(TextField, HtmlGivesPlainTextAndFormatAndReadsBackAsParagraphs) {
  TextField field = makeField(true);
  const uint64_t before = field.revision();
  field.setProperty("htmlText", Value::string("<p align='center'><font face=\"Arial\" size='20' color='#FF0000'>"
                                              "<b>a &amp; b</b></font></p><p>c&lt;d</p>"));
  EXPECT_GT(field.revision(), before);
  EXPECT_EQ(field.text(), "a & b\rc<d");
  EXPECT_EQ(read(field, "format.font"), "Arial");
  EXPECT_EQ(read(field, "format.size"), "20");
  EXPECT_EQ(read(field, "format.color"), std::to_string(0xFF0000));
  EXPECT_EQ(read(field, "format.bold"), "true");
  EXPECT_EQ(read(field, "format.align"), "center");
  // The layout follows the format.
  EXPECT_EQ(field.record().fontHeight, 400);
  EXPECT_EQ(field.record().align, format::TextAlign::Center);
  EXPECT_EQ(read(field, "htmlText"),
            "<P ALIGN=\"CENTER\"><FONT FACE=\"Arial\" SIZE=\"20\" COLOR=\"#FF0000\" LETTERSPACING=\"0\" "
            "KERNING=\"0\"><B>a &amp; b</B></FONT></P><P ALIGN=\"CENTER\"><FONT FACE=\"Arial\" SIZE=\"20\" "
            "COLOR=\"#FF0000\" LETTERSPACING=\"0\" KERNING=\"0\"><B>c&lt;d</B></FONT></P>");

  // condenseWhite: runs of white space are one space, lines come from tags.
  field.setProperty("condenseWhite", Value::boolean(true));
  field.setProperty("htmlText", Value::string("  x \n\t y<br>z  "));
  EXPECT_EQ(field.text(), "x y\rz ");

  // A field without html reads its text back as htmlText.
  TextField plain = makeField(false);
  plain.setProperty("htmlText", Value::string("<b>x</b>"));
  EXPECT_EQ(plain.text(), "<b>x</b>");
  EXPECT_EQ(read(plain, "htmlText"), "<b>x</b>");
}

// Action codes the builder has no shorthand for.
constexpr uint8_t kPop = 0x17;
constexpr uint8_t kGetVariable = 0x1C;
constexpr uint8_t kSetVariable = 0x1D;
constexpr uint8_t kTrace = 0x26;
constexpr uint8_t kGetMember = 0x4E;
constexpr uint8_t kSetMember = 0x4F;
constexpr uint8_t kCallMethod = 0x52;
constexpr uint8_t kTypeOf = 0x44;

TEST(TextField, ScriptsMakeFieldsAndBindThemToVariables) {
  // var r = _root.createTextField("t", 3, 10.7, 20, -50, 30);
  // trace(r); trace(typeof t); trace(t._x); trace(t._width);
  // t.variable = "v"; v = "from var";
  // t.text = "written"; trace(v);
  // t.background = "yes"; trace(t.background);
  // t.removeTextField(); trace(typeof t);
  ActionBuilder a;
  a.pushString("r").pushInt(30).pushInt(-50).pushInt(20).pushNumber(10.7).pushInt(3).pushString("t").pushInt(6);
  a.pushString("_root").op(kGetVariable).pushString("createTextField").op(kCallMethod).op(kSetVariable);
  a.pushString("r").op(kGetVariable).op(kTrace);
  a.pushString("t").op(kGetVariable).op(kTypeOf).op(kTrace);
  a.pushString("t").op(kGetVariable).pushString("_x").op(kGetMember).op(kTrace);
  a.pushString("t").op(kGetVariable).pushString("_width").op(kGetMember).op(kTrace);
  a.pushString("t").op(kGetVariable).pushString("variable").pushString("v").op(kSetMember);
  a.pushString("v").pushString("from var").op(kSetVariable);
  a.pushString("t").op(kGetVariable).pushString("text").op(kGetMember).op(kTrace);
  a.pushString("t").op(kGetVariable).pushString("text").pushString("written").op(kSetMember);
  a.pushString("v").op(kGetVariable).op(kTrace);
  a.pushString("t").op(kGetVariable).pushString("background").pushString("yes").op(kSetMember);
  a.pushString("t").op(kGetVariable).pushString("background").op(kGetMember).op(kTrace);
  a.pushInt(0).pushString("t").op(kGetVariable).pushString("removeTextField").op(kCallMethod).op(kPop);
  a.pushString("t").op(kGetVariable).op(kTypeOf).op(kTrace).end();

  for (int version : {7, 8}) {
    SwfWriter swf;
    swf.version(uint8_t(version));
    swf.root().actions(a).showFrame();
    Player player;
    ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
    std::vector<std::string> expected = {version >= 8 ? "_level0.t" : "undefined",
                                         "object", "10", "50", "from var", "written", "true", "undefined"};
    EXPECT_EQ(player.traceLog(), expected) << version;
  }
}

}  // namespace
}  // namespace engine::movie
