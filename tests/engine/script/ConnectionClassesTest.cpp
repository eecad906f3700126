#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/Machine.h"
#include "tests/engine/support/FakeScriptHost.h"

using namespace engine::script;

namespace {

// onStatus: keeps the levels heard on the sender, as "a,b,".
Value recordStatus(NativeCall& c) {
  Machine& m = c.machine;
  std::string heard = m.toStdString(m.get(c.thisValue, m.intern("heard")));
  if (heard == "undefined") heard.clear();
  heard += m.toStdString(m.get(c.arg(0), m.intern("level"))) + ",";
  m.set(c.thisValue, m.intern("heard"), Value::string(heard));
  return Value();
}

// A receiver's method: keeps how many arguments came and the first one.
Value recordCall(NativeCall& c) {
  c.machine.set(c.thisValue, c.machine.intern("count"), Value::number(double(c.count())));
  c.machine.set(c.thisValue, c.machine.intern("first"), c.arg(0));
  return Value();
}

class ConnectionTest : public ::testing::Test {
protected:
  engine::test::FakeScriptHost host;
  Machine m{host, 8};

  Value make(const char* cls) { return m.construct(m.get(m.global(), cls), {}); }
  Value call(const Value& object, const char* method, std::vector<Value> args = {}) {
    return m.callMethod(object, m.intern(method), args);
  }
  Value connection() {
    Value lc = make("LocalConnection");
    m.set(lc, m.intern("onStatus"), Value::object(m.newNative(recordStatus)));
    m.set(lc, m.intern("test"), Value::object(m.newNative(recordCall)));
    return lc;
  }
  std::string text(const Value& object, const char* name) { return m.toStdString(m.get(object, m.intern(name))); }
  Value str(const char* s) { return Value::string(s); }
};

TEST_F(ConnectionTest, ConnectTakesAFreeNameOnce) {
  Value a = connection(), b = connection();
  struct Case {
    Value* who;
    std::vector<Value> args;
    bool result;
  } cases[] = {
      {&a, {}, false},
      {&a, {Value::number(3)}, false},
      {&a, {str("")}, false},
      {&a, {str("localhost:x")}, false},
      {&a, {str("Channel")}, true},
      {&a, {str("other")}, false},    // already listening
      {&b, {str("CHANNEL")}, false},  // names are case-insensitive
  };
  for (const Case& c : cases) EXPECT_EQ(call(*c.who, "connect", c.args).asBoolean(), c.result);
  call(a, "close");
  EXPECT_TRUE(call(b, "connect", {str("channel")}).asBoolean());
  EXPECT_EQ(m.toStdString(call(a, "domain")), "localhost");
}

TEST_F(ConnectionTest, SendChecksItsArguments) {
  Value a = connection();
  struct Case {
    std::vector<Value> args;
    bool result;
  } cases[] = {
      {{str("c")}, false},
      {{Value::null(), str("test")}, false},
      {{str(""), str("test")}, false},
      {{str("c"), Value::number(0)}, false},
      {{str("c"), str("")}, false},
      {{str("c"), str("DOMAIN")}, false},
      {{str("c"), str("allowInsecureDomain")}, false},
      {{str("c"), str("onStatus")}, false},
      {{str("c"), str(" ??? ")}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(call(a, "send", c.args).asBoolean(), c.result) << m.toStdString(c.args.back());
}

// A call arrives on the next timer pass, at whichever connection holds the
// name then; nobody holding it when sent, or when it arrives, is an error.
TEST_F(ConnectionTest, SentCallsArriveLaterAtTheHolderOfTheName) {
  Value sender = connection(), first = connection(), second = connection();
  call(first, "connect", {str("channel")});
  call(sender, "send", {str("localhost:channel"), str("test"), Value::number(1), str("two")});
  call(first, "close");
  call(second, "connect", {str("channel")});
  EXPECT_EQ(text(second, "count"), "undefined");  // nothing yet
  m.advanceTimers(0);
  EXPECT_EQ(text(sender, "heard"), "status,");
  EXPECT_EQ(text(second, "count"), "2");
  EXPECT_EQ(text(second, "first"), "1");
  EXPECT_EQ(text(first, "count"), "undefined");

  call(sender, "send", {str("nobody"), str("test")});
  call(second, "connect", {str("nobody")});  // too late: a connection already holds its name
  call(sender, "send", {str("channel"), str("test")});
  call(second, "close");
  call(sender, "send", {str("other:channel"), str("test")});
  m.advanceTimers(0);
  EXPECT_EQ(text(sender, "heard"), "status,error,error,error,");
}

TEST_F(ConnectionTest, UnderscoreNamesTakeNoPrefix) {
  Value sender = connection(), receiver = connection();
  call(receiver, "connect", {str("_shared")});
  call(sender, "send", {str("localhost:_shared"), str("test")});
  call(sender, "send", {str("_shared"), str("test")});
  m.advanceTimers(0);
  EXPECT_EQ(text(sender, "heard"), "error,status,");
}

TEST_F(ConnectionTest, SocketAndPrinterRefuse) {
  Value socket = make("XMLSocket");
  EXPECT_FALSE(call(socket, "connect", {str("localhost"), Value::number(1024)}).asBoolean());
  Value job = make("PrintJob");
  EXPECT_FALSE(call(job, "start").asBoolean());
  EXPECT_EQ(text(job, "pageWidth"), "0");
  m.set(job, m.intern("pageWidth"), Value::number(5));
  EXPECT_EQ(text(job, "pageWidth"), "0");
}

// onData hands the text to onXML as a parsed document.
TEST_F(ConnectionTest, SocketDataReachesOnXmlParsed) {
  Value socket = make("XMLSocket");
  m.set(socket, m.intern("onXML"), Value::object(m.newNative(recordCall)));
  call(socket, "onData", {str("<a b=\"1\"/>")});
  Value document = m.get(socket, m.intern("first"));
  EXPECT_EQ(m.toStdString(m.get(m.get(document, m.intern("firstChild")), m.intern("nodeName"))), "a");
}

TEST(ConnectionVersions, LocalConnectionAndVideoAppearInSwf6) {
  engine::test::FakeScriptHost host;
  for (int version : {5, 6}) {
    Machine m(host, version);
    for (const char* name : {"LocalConnection", "Video"})
      EXPECT_EQ(m.get(m.global(), name).isUndefined(), version == 5) << name << " " << version;
    EXPECT_FALSE(m.get(m.global(), "XMLSocket").isUndefined());
  }
}

}  // namespace

namespace {

TEST_F(ConnectionTest, NetStreamPropertiesComeWithAUsableConnection) {
  Value streamClass = m.get(m.global(), "NetStream");
  Object* proto = m.get(streamClass, m.intern("prototype")).objectOrNull();
  auto hasFps = [&] { return proto->own(m.keyOf(m.intern("currentFps"))) != nullptr; };
  Value nc = make("NetConnection");
  m.construct(streamClass, std::vector<Value>{nc});
  EXPECT_FALSE(hasFps());  // not connected yet
  EXPECT_TRUE(call(nc, "connect", {Value::null()}).asBoolean());
  EXPECT_TRUE(m.get(nc, m.intern("isConnected")).asBoolean());
  m.set(nc, m.intern("onStatus"), Value::object(m.newNative(recordStatus)));
  m.construct(streamClass, std::vector<Value>{Value::object(m.newObject())});
  EXPECT_FALSE(hasFps());  // only a real connection counts
  m.construct(streamClass, std::vector<Value>{nc});
  EXPECT_TRUE(hasFps());
  m.advanceTimers(0);
  EXPECT_EQ(text(nc, "heard"), "status,");

  call(nc, "connect", {str("rtmp://nowhere/app")});
  EXPECT_FALSE(m.get(nc, m.intern("isConnected")).asBoolean());
  m.advanceTimers(0);
  EXPECT_EQ(text(nc, "heard"), "status,error,");
}

}  // namespace

namespace {

// getLocal: one object per name and path for the run; flush within the
// allowance.
TEST_F(ConnectionTest, SharedObjectsLiveForTheRunPerName) {
  Value cls = m.get(m.global(), "SharedObject");
  Value a = call(cls, "getLocal", {str("prefs")});
  ASSERT_TRUE(a.isObject());
  m.set(m.get(a, m.intern("data")), m.intern("n"), Value::number(1));
  Value again = call(cls, "getLocal", {str("prefs")});
  EXPECT_EQ(again.objectOrNull(), a.objectOrNull());
  EXPECT_NE(call(cls, "getLocal", {str("prefs"), str("/other")}).objectOrNull(), a.objectOrNull());
  for (const char* bad : {"", "a b", "x:y", "q?"}) EXPECT_TRUE(call(cls, "getLocal", {str(bad)}).isNull()) << bad;
  EXPECT_EQ(m.toStdString(call(a, "getSize")), "12");  // name (2 + 1) and a number (9)
  EXPECT_TRUE(call(a, "flush").asBoolean());
  m.set(m.get(a, m.intern("data")), m.intern("big"), m.makeString(std::string(200 * 1024, 'x')));
  EXPECT_FALSE(call(a, "flush").asBoolean());
  call(a, "clear");
  EXPECT_EQ(m.toStdString(call(a, "getSize")), "0");
}

}  // namespace
