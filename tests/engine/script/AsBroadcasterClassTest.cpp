#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/Machine.h"
#include "tests/engine/support/TracingHost.h"

using namespace engine::script;
using engine::test::TracingHost;

namespace {

class AsBroadcasterTest : public ::testing::Test {
protected:
  TracingHost host;
  Machine m{host, 8};
  Value broadcaster = Value::object(m.newObject());

  void SetUp() override {
    Value asBroadcaster = m.get(m.global(), "AsBroadcaster");
    std::vector<Value> args = {broadcaster};
    m.callMethod(asBroadcaster, m.intern("initialize"), args);
  }

  Value call(const char* method, std::vector<Value> args) {
    return m.callMethod(broadcaster, m.intern(method), args);
  }
  std::vector<Value> listeners() {
    Object* list = m.get(broadcaster, m.intern("_listeners")).objectOrNull();
    if (!list || list->kind() != ObjectKind::Array) return {};
    return static_cast<ArrayObject*>(list)->elements();
  }
};

// A listener whose method traces its name (its data) and first argument.
Value tracingHandler(NativeCall& call) {
  Machine& m = call.machine;
  m.host().trace(m.toStdString(call.callee.data()) + ":" + m.toStdString(call.arg(0)));
  return Value();
}

TEST_F(AsBroadcasterTest, InitializeSharesTheMethodsAndHidesThem) {
  Value asBroadcaster = m.get(m.global(), "AsBroadcaster");
  for (const char* name : {"addListener", "removeListener", "broadcastMessage"}) {
    Value method = m.get(broadcaster, m.intern(name));
    EXPECT_TRUE(method.isObject()) << name;
    EXPECT_TRUE(strictEquals(method, m.get(asBroadcaster, m.intern(name)))) << name;
  }
  EXPECT_TRUE(listeners().empty());
  EXPECT_TRUE(m.get(broadcaster, m.intern("_listeners")).isObject());
  std::vector<String> names;
  m.enumerate(broadcaster.asObject(), names);
  EXPECT_TRUE(names.empty());
}

// Listeners compare as == does: the list never holds two equal ones, and
// undefined and null stand for each other.
TEST_F(AsBroadcasterTest, AddAndRemoveCompareListenersLoosely) {
  struct Step {
    const char* method;
    Value listener;
    bool result;
    std::vector<Value> after;
  };
  Value listener = Value::object(m.newObject());
  const std::vector<Step> steps = {
      {"addListener", Value(), true, {Value()}},
      {"addListener", Value(), true, {Value()}},
      {"addListener", Value::null(), true, {Value::null()}},
      {"addListener", Value::boolean(false), true, {Value::null(), Value::boolean(false)}},
      {"addListener", listener, true, {Value::null(), Value::boolean(false), listener}},
      {"addListener", listener, true, {Value::null(), Value::boolean(false), listener}},
      {"removeListener", Value::boolean(false), true, {Value::null(), listener}},
      {"removeListener", Value::boolean(false), false, {Value::null(), listener}},
      {"removeListener", Value(), true, {listener}},
      {"removeListener", listener, true, {}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    Value result = call(step.method, {step.listener});
    EXPECT_TRUE(strictEquals(Value::boolean(step.result), result)) << "step " << i;
    std::vector<Value> now = listeners();
    ASSERT_EQ(step.after.size(), now.size()) << "step " << i;
    for (size_t j = 0; j < now.size(); ++j) EXPECT_TRUE(strictEquals(step.after[j], now[j])) << "step " << i;
  }

  // Without a list the push goes nowhere and no list is made.
  m.set(broadcaster, m.intern("_listeners"), Value::null());
  EXPECT_TRUE(strictEquals(Value::boolean(false), call("removeListener", {listener})));
  EXPECT_TRUE(strictEquals(Value::boolean(true), call("addListener", {listener})));
  EXPECT_TRUE(m.get(broadcaster, m.intern("_listeners")).isNull());
}

// The list is driven through its own script methods: a movie's own
// `_listeners` object sees splice(i, 1) for the equal listener it holds,
// then push, in that order.
Value recordCall(NativeCall& call) {
  Machine& m = call.machine;
  std::string line = m.toStdString(call.callee.data());
  for (const Value& arg : call.args) line += " " + m.toStdString(arg);
  m.host().trace(line);
  return Value();
}

TEST_F(AsBroadcasterTest, ListMethodsAreCalledThroughScript) {
  Object* list = m.newObject();
  for (const char* name : {"splice", "push"}) m.defineMethod(list, name, recordCall)->data() = Value::string(name);
  m.set(Value::object(list), m.intern("length"), Value::number(2));
  m.set(Value::object(list), m.intern("0"), Value::number(4));
  m.set(Value::object(list), m.intern("1"), Value::string("5"));
  m.set(broadcaster, m.intern("_listeners"), Value::object(list));
  EXPECT_TRUE(strictEquals(Value::boolean(true), call("addListener", {Value::number(5)})));
  EXPECT_EQ(host.traces, (std::vector<std::string>{"splice 1 1", "push 5"}));
  // Nothing on an empty list is broadcast: the answer is undefined.
  m.set(broadcaster, m.intern("_listeners"), Value::object(m.newArray()));
  EXPECT_TRUE(call("broadcastMessage", {Value::string("onTest")}).isUndefined());
}

// The broadcast runs over the list as it was when it began.
TEST_F(AsBroadcasterTest, BroadcastCallsEachListenerOfTheListAsItWas) {
  Value first = Value::object(m.newObject());
  Value second = Value::object(m.newObject());
  Value third = Value::object(m.newObject());
  for (auto [listener, name] : {std::pair{first, "first"}, {second, "second"}, {third, "third"}}) {
    FunctionObject* handler = m.defineMethod(listener.asObject(), "onEvent", tracingHandler, 0);
    handler->data() = Value::string(name);
  }
  // The first listener removes the second and adds the third.
  FunctionObject* meddler = m.defineMethod(first.asObject(), "onEvent", [](NativeCall& c) {
    Machine& m = c.machine;
    Value self = c.thisValue;
    m.host().trace("first:" + m.toStdString(c.arg(0)));
    std::vector<Value> second = {m.get(self, m.intern("second"))};
    std::vector<Value> third = {m.get(self, m.intern("third"))};
    Value source = m.get(self, m.intern("source"));
    m.callMethod(source, m.intern("removeListener"), second);
    m.callMethod(source, m.intern("addListener"), third);
    return Value();
  }, 0);
  (void)meddler;
  m.set(first, m.intern("second"), second);
  m.set(first, m.intern("third"), third);
  m.set(first, m.intern("source"), broadcaster);
  call("addListener", {first});
  call("addListener", {second});

  Value result = call("broadcastMessage", {Value::string("onEvent"), Value::string("go"), Value::number(1)});
  EXPECT_TRUE(strictEquals(Value::boolean(true), result));
  EXPECT_EQ((std::vector<std::string>{"first:go", "second:go"}), host.traces);

  host.traces.clear();
  call("broadcastMessage", {Value::string("onEvent"), Value::string("again")});
  EXPECT_EQ((std::vector<std::string>{"first:again", "third:again"}), host.traces);

  EXPECT_TRUE(call("broadcastMessage", {}).isUndefined());
}

// An empty name calls each listener itself.
TEST_F(AsBroadcasterTest, EmptyNameCallsTheListener) {
  FunctionObject* listener = m.newNative(tracingHandler);
  listener->data() = Value::string("called");
  call("addListener", {Value::object(listener)});
  call("broadcastMessage", {Value::string(""), Value::string("x")});
  EXPECT_EQ((std::vector<std::string>{"called:x"}), host.traces);
}

}  // namespace
