#include <gtest/gtest.h>

#include <vector>

#include "engine/script/Machine.h"
#include "tests/engine/support/TracingHost.h"

using namespace engine::script;
using engine::test::TracingHost;

namespace {

struct ErrorCase {
  const char* what;
  std::vector<Value> args;
  const char* message;
  bool ownMessage;
};

TEST(ErrorClass, MessageComesFromTheArgumentOrThePrototype) {
  TracingHost host;
  Machine m(host, 8);
  Value error = m.get(m.global(), "Error");
  ASSERT_EQ(m.prototypes().error, m.get(error, m.intern("prototype")).objectOrNull());
  const std::vector<ErrorCase> cases = {
      {"new Error()", {}, "Error", false},
      {"new Error(undefined)", {Value()}, "Error", false},
      {"new Error(null)", {Value::null()}, "null", true},
      {"new Error('bad')", {Value::string("bad")}, "bad", true},
  };
  for (const ErrorCase& c : cases) {
    Value e = m.construct(error, c.args);
    ASSERT_TRUE(e.isObject()) << c.what;
    EXPECT_EQ(c.message, m.toStdString(m.callMethod(e, m.intern("toString"), {}))) << c.what;
    EXPECT_EQ(c.message, m.toStdString(m.get(e, m.intern("message")))) << c.what;
    EXPECT_EQ("Error", m.toStdString(m.get(e, m.intern("name")))) << c.what;
    EXPECT_EQ(c.ownMessage, m.hasOwnProperty(e.asObject(), m.intern("message"))) << c.what;
    EXPECT_FALSE(m.hasOwnProperty(e.asObject(), m.intern("name"))) << c.what;
  }
}

// class MyError extends Error { function MyError(text) { super(text); } }:
// the subclass's prototype lies on Error's, and super(text) calls Error
// with the new instance as `this`.
TEST(ErrorClass, SubclassInstancesAreSetUpBySuper) {
  TracingHost host;
  Machine m(host, 8);
  Value error = m.get(m.global(), "Error");
  Object* subProto = m.newObject(m.prototypes().error);
  m.defineValue(subProto, "name", Value::string("MyError"), 0);
  Object* instance = m.newObject(subProto);

  std::vector<Value> args = {Value::string("it broke")};
  Value result = m.call(error, Value::object(instance), args);
  EXPECT_EQ(instance, result.objectOrNull());
  EXPECT_EQ("it broke", m.toStdString(m.callMethod(Value::object(instance), m.intern("toString"), {})));
  EXPECT_EQ("MyError", m.toStdString(m.get(instance, "name")));
  EXPECT_TRUE(m.instanceOf(Value::object(instance), error.asObject()));

  // Called on its own, Error makes nothing.
  EXPECT_TRUE(m.call(error, Value(), args).isUndefined());

  // toString gives the message as it is, not as text.
  Object* detail = m.newObject();
  std::vector<Value> objectArgs = {Value::object(detail)};
  Value e = m.construct(error, objectArgs);
  EXPECT_EQ(detail, m.callMethod(e, m.intern("toString"), {}).objectOrNull());
}

}  // namespace
