// Flash's rules for try blocks and for getters, setters and watches that
// run inside each other.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/script/Machine.h"
#include "tests/engine/support/ActionBuilder.h"
#include "tests/engine/support/FakeScriptHost.h"

namespace engine::script {
namespace {

using test::ActionBuilder;

constexpr uint8_t kThrow = 0x2A, kTrace = 0x26, kJump = 0x99, kTry = 0x8F;

std::vector<uint8_t> tryBlock(const ActionBuilder& body, const ActionBuilder& onCatch, const ActionBuilder& finally) {
  std::vector<uint8_t> t = body.bytes(), c = onCatch.bytes(), f = finally.bytes();
  std::vector<uint8_t> payload = {0x03, uint8_t(t.size()), 0, uint8_t(c.size()), 0, uint8_t(f.size()), 0, 'e', 0};
  std::vector<uint8_t> code = ActionBuilder().record(kTry, payload).bytes();
  for (auto* part : {&t, &c, &f}) code.insert(code.end(), part->begin(), part->end());
  return code;
}

std::string traces(const test::FakeScriptHost& host) {
  std::string out;
  for (const auto& line : host.traces) out += line + "\n";
  return out;
}

TEST(LanguageRules, TryDropsWhatItPushedOnCatchAndRunsFinallyOnce) {
  test::FakeScriptHost host;
  Machine m(host, 8);
  // "kept" is under the try; what the try pushes before throwing is gone
  // when the catch block traces the top of the stack.
  std::vector<uint8_t> code = ActionBuilder().pushString("kept").bytes();
  auto first = tryBlock(ActionBuilder().pushString("dropped").pushString("x").op(kThrow),
                        ActionBuilder().op(kTrace), ActionBuilder().trace("f1"));
  code.insert(code.end(), first.begin(), first.end());
  // A try block that ends with a jump over the catch to the finally block,
  // as compilers write it.
  ActionBuilder onCatch = ActionBuilder().trace("c");
  const auto skip = uint16_t(onCatch.bytes().size());
  auto second = tryBlock(ActionBuilder().trace("t").record(kJump, {uint8_t(skip), uint8_t(skip >> 8)}), onCatch,
                         ActionBuilder().trace("f2"));
  code.insert(code.end(), second.begin(), second.end());
  auto tail = ActionBuilder().trace("end").end().bytes();
  code.insert(code.end(), tail.begin(), tail.end());
  m.runTimeline(ClipRef{1}, code);
  EXPECT_EQ(traces(host), "kept\nf1\nt\nf2\nend\n");
}

// A watch callback that writes the property it watches: Flash runs it 65
// deep from SWF 7 on and not inside itself before; the script goes on.
int g_watchCalls = 0;
Value rewrite(NativeCall& c) {
  ++g_watchCalls;
  c.machine.set(c.thisValue, c.machine.intern("p"), Value::number(c.machine.toNumber(c.arg(2)) + 1));
  return c.arg(2);
}

TEST(LanguageRules, WatchesRunInsideThemselvesOnlySoDeep) {
  for (auto [version, calls] : {std::pair{6, 1}, std::pair{7, 65}, std::pair{10, 65}}) {
    test::FakeScriptHost host;
    Machine m(host, version);
    Object* o = m.newObject();
    Value args[] = {Value::string(m.intern("p")), Value::object(m.newNative(rewrite))};
    m.callMethod(Value::object(o), m.intern("watch"), args);
    g_watchCalls = 0;
    m.set(Value::object(o), m.intern("p"), Value::number(0));
    EXPECT_EQ(g_watchCalls, calls) << "SWF " << version;
    EXPECT_FALSE(m.unwinding());
    // The outermost write is the one that stays.
    EXPECT_EQ(m.toNumber(m.get(o, "p")), 0) << "SWF " << version;
  }
}

// A setter that writes its own property and a getter that reads it: the
// inner accesses are skipped and see the value last written.
Value selfWrite(NativeCall& c) {
  c.machine.set(c.thisValue, c.machine.intern("q"), Value::string("inner"));
  return Value();
}
Value selfRead(NativeCall& c) { return c.machine.get(c.thisValue, c.machine.intern("q")); }

TEST(LanguageRules, SkippedAccessorsUseTheValueLastWritten) {
  test::FakeScriptHost host;
  Machine m(host, 6);
  Object* o = m.newObject();
  Value args[] = {Value::string(m.intern("q")), Value::object(m.newNative(selfRead)),
                  Value::object(m.newNative(selfWrite))};
  EXPECT_TRUE(m.toBoolean(m.callMethod(Value::object(o), m.intern("addProperty"), args)));
  m.set(Value::object(o), m.intern("q"), Value::string("outer"));
  EXPECT_EQ(m.toStdString(m.get(o, "q")), "outer");
  // Without a setter argument addProperty refuses.
  EXPECT_FALSE(m.toBoolean(m.callMethod(Value::object(o), m.intern("addProperty"), std::span<const Value>(args, 2))));
}

// A watch is given the value stored where the name is found: up the
// chain, or the last value written to an addProperty property (whose
// getter is not asked); what it returns is stored.
std::vector<std::string> g_oldValues;
Value recordOld(NativeCall& c) {
  g_oldValues.push_back(c.machine.toStdString(c.arg(1)));
  return Value::number(c.machine.toNumber(c.arg(2)) + 1);
}
Value answerFive(NativeCall&) { return Value::number(5); }
Value ignoreWrite(NativeCall&) { return Value(); }

TEST(LanguageRules, WatchesSeeTheStoredValueAsTheOldOne) {
  test::FakeScriptHost host;
  Machine m(host, 8);
  g_oldValues.clear();
  Object* base = m.newObject();
  m.set(base, "inherited", Value::number(3));
  Object* o = m.newObject(base);
  Value watcher = Value::object(m.newNative(recordOld));
  for (const char* name : {"inherited", "virtual"}) {
    Value args[] = {Value::string(m.intern(name)), watcher};
    m.callMethod(Value::object(o), m.intern("watch"), args);
  }
  m.set(Value::object(o), m.intern("inherited"), Value::number(10));
  EXPECT_EQ(m.toNumber(m.get(o, "inherited")), 11);

  // addProperty over a watched name runs the watch with undefined; the
  // watch's answer (NaN) is the old value of the next write.
  Value accessors[] = {Value::string(m.intern("virtual")), Value::object(m.newNative(answerFive)),
                       Value::object(m.newNative(ignoreWrite))};
  EXPECT_TRUE(m.toBoolean(m.callMethod(Value::object(o), m.intern("addProperty"), accessors)));
  m.set(Value::object(o), m.intern("virtual"), Value::number(1));
  m.set(Value::object(o), m.intern("virtual"), Value::number(7));
  EXPECT_EQ(m.toNumber(m.get(o, "virtual")), 5);
  EXPECT_EQ(g_oldValues, (std::vector<std::string>{"3", "undefined", "NaN", "2"}));
  // The watch of an addProperty property stays.
  Value name[] = {Value::string(m.intern("virtual"))};
  EXPECT_FALSE(m.toBoolean(m.callMethod(Value::object(o), m.intern("unwatch"), name)));
  Value plain[] = {Value::string(m.intern("inherited"))};
  EXPECT_TRUE(m.toBoolean(m.callMethod(Value::object(o), m.intern("unwatch"), plain)));
}

// Two watches that write each other's property: the limit on accessors
// running inside each other is per property, so each runs 65 deep.
Value writeOther(NativeCall& c) {
  ++g_watchCalls;
  const bool first = c.machine.toStdString(c.arg(0)) == "a";
  c.machine.set(c.thisValue, c.machine.intern(first ? "b" : "a"), c.arg(2));
  return c.arg(2);
}

TEST(LanguageRules, AccessorDepthIsCountedPerProperty) {
  test::FakeScriptHost host;
  Machine m(host, 7);
  Object* o = m.newObject();
  for (const char* name : {"a", "b"}) {
    Value args[] = {Value::string(m.intern(name)), Value::object(m.newNative(writeOther))};
    m.callMethod(Value::object(o), m.intern("watch"), args);
  }
  g_watchCalls = 0;
  m.set(Value::object(o), m.intern("a"), Value::number(1));
  EXPECT_EQ(g_watchCalls, 130);
  EXPECT_FALSE(m.unwinding());
}

// A property hidden from this version (ASSetPropFlags' version bits) reads
// as absent, and a write makes it a plain, visible one.
TEST(LanguageRules, WritingAPropertyHiddenByVersionShowsIt) {
  test::FakeScriptHost host;
  Machine m(host, 8);
  Object* o = m.newObject();
  m.defineValue(o, "p", Value::string("old"), PropertyFlag::Version10);
  EXPECT_TRUE(m.get(o, "p").isUndefined());
  m.set(Value::object(o), m.intern("p"), Value::string("new"));
  EXPECT_EQ(m.toStdString(m.get(o, "p")), "new");
  EXPECT_TRUE(m.deleteProperty(o, m.intern("p")));
  EXPECT_FALSE(m.hasOwnProperty(o, m.intern("p")));
}

// instanceof follows the interfaces an interface extends.
TEST(LanguageRules, InstanceOfFollowsInterfacesOfInterfaces) {
  test::FakeScriptHost host;
  Machine m(host, 8);
  auto makeClass = [&] {
    FunctionObject* f = m.newNative(ignoreWrite);
    m.makePrototype(f);
    return f;
  };
  FunctionObject *cls = makeClass(), *inner = makeClass(), *outer = makeClass(), *other = makeClass();
  m.setInterfaces(m.get(inner, "prototype").objectOrNull(), {outer});
  m.setInterfaces(m.get(cls, "prototype").objectOrNull(), {inner});
  Value instance = m.construct(Value::object(cls), {});
  EXPECT_TRUE(m.instanceOf(instance, inner));
  EXPECT_TRUE(m.instanceOf(instance, outer));
  EXPECT_FALSE(m.instanceOf(instance, other));
}

// Ordering asks valueOf alone. An object whose valueOf gives an object is
// "not less" without the other side being converted; a clip is NaN.
int g_valueOfCalls = 0;
Value countedOne(NativeCall&) {
  ++g_valueOfCalls;
  return Value::number(1);
}

TEST(LanguageRules, OrderingConvertsObjectsByValueOfAlone) {
  test::FakeScriptHost host;
  Machine m(host, 6);
  const Value plain = Value::object(m.newObject());
  Object* counted = m.newObject();
  m.defineMethod(counted, "valueOf", countedOne, PropertyFlag::Hidden);
  const Value one = Value::object(counted);
  const Value clip = Value::object(m.clipObject(ClipRef{1}));
  struct Case {
    const char* name;
    Value a, b;
    const char* result;
    int calls;
  };
  const Case cases[] = {
      {"{} < 0", plain, Value::number(0), "false", 0},
      {"{} < \"z\"", plain, Value::string("z"), "false", 0},
      {"{} < one: one is never asked", plain, one, "false", 0},
      {"0 < one", Value::number(0), one, "true", 1},
      {"one < {}", one, plain, "false", 1},
      {"clip < clip", clip, clip, "undefined", 0},
      {"\"a\" < clip", Value::string("a"), clip, "undefined", 0},
      {"\"a\" < \"b\"", Value::string("a"), Value::string("b"), "true", 0},
  };
  for (const Case& c : cases) {
    g_valueOfCalls = 0;
    Value r = m.lessThan(c.a, c.b);
    EXPECT_EQ(r.isUndefined() ? std::string("undefined") : std::string(m.toString(r).view()), c.result) << c.name;
    EXPECT_EQ(g_valueOfCalls, c.calls) << c.name;
  }
}

TEST(LanguageRules, UnsignedShiftReadsBackSignedBeforeVersion9) {
  constexpr uint8_t kBitURShift = 0x65;
  for (auto [version, zero, one] : {std::tuple{8, "-3", "2147483646"}, std::tuple{9, "4294967293", "2147483646"}}) {
    test::FakeScriptHost host;
    Machine m(host, version);
    m.runTimeline(ClipRef{1}, ActionBuilder()
                                  .pushNumber(-3).pushNumber(0).op(kBitURShift).op(kTrace)
                                  .pushNumber(-3).pushNumber(1).op(kBitURShift).op(kTrace)
                                  .end()
                                  .bytes());
    EXPECT_EQ(traces(host), std::string(zero) + "\n" + one + "\n") << "SWF " << version;
  }
}

// __proto__ counts as an object's own member while it has a prototype.
TEST(LanguageRules, ProtoIsAnOwnMemberOfObjectsWithAPrototype) {
  test::FakeScriptHost host;
  Machine m(host, 8);
  EXPECT_TRUE(m.hasOwnProperty(m.newObject(), m.intern("__proto__")));
  EXPECT_TRUE(m.hasOwnProperty(m.get(m.global(), "Number").asObject(), m.intern("__proto__")));
  EXPECT_FALSE(m.hasOwnProperty(m.prototypes().object, m.intern("__proto__")));
  EXPECT_FALSE(m.hasOwnProperty(m.newObject(nullptr), m.intern("__proto__")));
}

TEST(LanguageRules, CharCodeOfTheEmptyStringIsZero) {
  constexpr uint8_t kCharToAscii = 0x32;
  for (int version : {4, 5, 6, 8}) {
    test::FakeScriptHost host;
    Machine m(host, version);
    m.runTimeline(ClipRef{1}, ActionBuilder().pushString("").op(kCharToAscii).op(kTrace)
                                  .pushString("A").op(kCharToAscii).op(kTrace).end().bytes());
    EXPECT_EQ(traces(host), "0\n65\n") << "SWF " << version;
  }
}

// Only a string from toString is taken, in a string conversion as in a
// number conversion that falls back to it: a toString giving 4 reads as the
// type's name. Without a hint, an object whose valueOf gives an object
// comes back as it is, toString not asked.
Value four(NativeCall&) { return Value::number(4); }
Value countedText(NativeCall& c) {
  Object* self = c.thisObject();
  c.machine.set(self, "calls", Value::number(c.machine.toNumber(c.machine.get(self, "calls")) + 1));
  return Value::string(String("5"));
}

TEST(LanguageRules, ToStringCountsOnlyWhenItGivesAString) {
  test::FakeScriptHost host;
  Machine m(host, 8);
  Object* o = m.newObject();
  m.defineMethod(o, "toString", four, PropertyFlag::Hidden);
  EXPECT_EQ(std::string(m.toString(m.toPrimitive(Value::object(o), Machine::Hint::Number)).view()), "[type Object]");
  EXPECT_EQ(std::string(m.toString(Value::object(o)).view()), "[type Object]");

  Object* p = m.newObject();
  m.defineMethod(p, "toString", countedText, PropertyFlag::Hidden);
  m.set(p, "calls", Value::number(0));
  EXPECT_TRUE(m.toPrimitive(Value::object(p)).isObject());
  EXPECT_EQ(m.toNumber(m.get(p, "calls")), 0);
  EXPECT_EQ(m.toNumber(Value::object(p)), 5);
  EXPECT_EQ(m.toNumber(m.get(p, "calls")), 1);
}

// A primitive converts through the class _global holds for it now: a
// replacement is constructed with the primitive, a non-function converts to
// nothing.
Value taggedWrapper(NativeCall& c) {
  Object* made = c.machine.newObject();
  c.machine.set(made, "tag", Value::string(String(std::string("made of ") + std::string(c.machine.toString(c.arg(0)).view()))));
  return Value::object(made);
}

TEST(LanguageRules, PrimitivesConvertThroughTheCurrentGlobalClass) {
  test::FakeScriptHost host;
  Machine m(host, 8);
  Value text = Value::string(String("abc"));
  EXPECT_EQ(m.toNumber(m.get(text, m.intern("length"))), 3);
  m.set(m.global(), "String", Value::object(m.newNative(taggedWrapper, taggedWrapper)));
  EXPECT_EQ(std::string(m.toString(m.get(text, m.intern("tag"))).view()), "made of abc");
  Object* wrapper = m.toObject(text);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(std::string(m.toString(m.get(wrapper, "tag")).view()), "made of abc");
  m.set(m.global(), "String", Value::string(String("not a class")));
  EXPECT_TRUE(m.get(text, m.intern("length")).isUndefined());
  EXPECT_EQ(m.toObject(text), nullptr);
  // The other classes are untouched.
  EXPECT_TRUE(m.get(Value::number(1), m.intern("toString")).isObject());
}

}  // namespace
}  // namespace engine::script
