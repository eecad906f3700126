#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/ArrayObject.h"
#include "engine/script/Machine.h"
#include "tests/engine/support/FakeScriptHost.h"

using namespace engine::script;

namespace {

class ExternalInterfaceTest : public ::testing::Test {
protected:
  engine::test::FakeScriptHost host;
  Machine m{host, 8};

  Value ei() {
    Value flash = m.get(m.global(), "flash");
    return m.get(m.get(flash, m.intern("external")), m.intern("ExternalInterface"));
  }
  Value call(const char* method, std::vector<Value> args) { return m.callMethod(ei(), m.intern(method), args); }
  std::string text(const Value& v) { return m.toStdString(v); }
  Value str(const char* s) { return Value::string(s); }
  Value node(const char* name, Value firstChild = Value()) {
    Object* o = m.newObject();
    m.set(o, "nodeName", str(name));
    m.set(o, "firstChild", firstChild);
    return Value::object(o);
  }
};

TEST_F(ExternalInterfaceTest, NoContainerAnswers) {
  EXPECT_FALSE(m.get(ei(), m.intern("available")).asBoolean());
  EXPECT_FALSE(call("addCallback", {str("f"), Value(), Value()}).asBoolean());
  EXPECT_TRUE(call("call", {str("f")}).isNull());
}

TEST_F(ExternalInterfaceTest, ValuesToXml) {
  Object* plain = m.newObject();
  m.set(plain, "a", Value::number(1));
  m.set(plain, "b", str("x<y"));
  Value list[] = {Value::boolean(true), Value()};
  Object* withLength = m.newObject();
  m.set(withLength, "length", Value::number(2));
  struct Case {
    const char* method;
    Value value;
    const char* xml;
  } cases[] = {
      {"_toXML", Value(), "<undefined/>"},
      {"_toXML", Value::null(), "<null/>"},
      {"_toXML", Value::number(-2.5), "<number>-2.5</number>"},
      {"_toXML", str("a&'b"), "<string>a&amp;&apos;b</string>"},
      {"_toXML", str(""), "<string>null</string>"},
      {"_toXML", Value::object(m.newNative([](NativeCall&) { return Value(); })), "<null/>"},
      // Properties in for..in order, newest first.
      {"_toXML", Value::object(plain),
       "<object><property id=\"b\"><string>x&lt;y</string></property>"
       "<property id=\"a\"><number>1</number></property></object>"},
      {"_toXML", Value::object(m.newArray(list)),
       "<array><property id=\"0\"><true/></property><property id=\"1\"><undefined/></property></array>"},
      // Anything with a length is an array, a string included.
      {"_toXML", Value::object(withLength),
       "<array><property id=\"0\"><undefined/></property><property id=\"1\"><undefined/></property></array>"},
      {"_arrayToXML", str("ab"),
       "<array><property id=\"0\"><undefined/></property><property id=\"1\"><undefined/></property></array>"},
      {"_arrayToXML", Value::number(4), "<array></array>"},
      // The first element is the function's name.
      {"_argumentsToXML", Value::object(m.newArray(list)), "<arguments><undefined/></arguments>"},
      {"_objectToXML", Value::boolean(true), "<object></object>"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(call(c.method, {c.value})), c.xml) << c.method << " " << c.xml;
}

TEST_F(ExternalInterfaceTest, EscapingTouchesOnlyTheFiveEntities) {
  EXPECT_EQ(text(call("_escapeXML", {str("<a href=\"x\">&'")})), "&lt;a href=&quot;x&quot;&gt;&amp;&apos;");
  EXPECT_EQ(text(call("_unescapeXML", {str("&lt;&Lt;&amp;gt;&#x20;&apos")})), "<&Lt;&gt;&#x20;&apos");
  EXPECT_TRUE(call("_unescapeXML", {str("")}).isNull());
  EXPECT_TRUE(call("_escapeXML", {}).isNull());
}

TEST_F(ExternalInterfaceTest, XmlToValues) {
  Object* nameObject = m.newObject();
  m.set(nameObject, "toString", Value::object(m.newNative([](NativeCall&) { return Value::string("null"); })));
  Object* fakeName = m.newObject();
  m.set(fakeName, "nodeName", Value::object(nameObject));
  struct Case {
    Value node;
    const char* type;
    const char* value;
  } cases[] = {
      {node("null"), "null", "null"},
      {node("Null"), "undefined", "undefined"},
      {Value::object(fakeName), "undefined", "undefined"},
      {node("true"), "boolean", "true"},
      {node("string"), "string", "undefined"},
      {node("string", str("v")), "string", "v"},
      {node("number", str(" -2.1")), "number", "-2.1"},
      {node("number", str("-2.1x")), "number", "NaN"},
      {node("class", str("Date")), "function", "[type Function]"},
      {str("true"), "undefined", "undefined"},
  };
  for (const Case& c : cases) {
    Value v = call("_toAS", {c.node});
    EXPECT_STREQ(m.typeOf(v), c.type) << c.value;
    EXPECT_EQ(text(v), c.value);
  }
}

// Arrays and objects come back from their property children.
TEST_F(ExternalInterfaceTest, ArraysComeBackFromTheirXml) {
  Value xml = m.construct(m.get(m.global(), "XML"), std::vector<Value>{str(
      "<array><property id=\"1\"><number>5</number></property><property id=\"0\"><string>s</string></property>"
      "<skip/></array>")});
  Value array = call("_toAS", {m.get(xml, m.intern("firstChild"))});
  Object* o = array.objectOrNull();
  ASSERT_TRUE(o && o->kind() == ObjectKind::Array);
  EXPECT_EQ(text(m.callMethod(array, m.intern("join"), std::vector<Value>{str("|")})), "s|5");
}

TEST(ExternalInterfaceVersions, HiddenBeforeSwf8) {
  engine::test::FakeScriptHost host;
  Machine m(host, 7);
  EXPECT_TRUE(m.get(m.global(), "flash").isUndefined());
}

}  // namespace
