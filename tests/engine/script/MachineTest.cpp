#include "engine/script/Machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/support/ActionBuilder.h"
#include "tests/engine/support/FakeScriptHost.h"

namespace engine::script {
namespace {

using test::ActionBuilder;

// A machine over the fake host, made for the version of the first block it
// runs (and again when a block asks for another version).
struct ScriptRun {
  test::FakeScriptHost host;
  std::unique_ptr<Machine> machine;
  Machine::Status status{};
  uint64_t budget = ScriptLimits::kActionBudgetPerFrame;

  ScriptRun& exec(const std::vector<uint8_t>& code, int version = 10, uint32_t clip = 1) {
    if (!machine || machine->version() != version) {
      machine = std::make_unique<Machine>(host, version);
      machine->budget() = budget;
    }
    status = machine->runTimeline(ClipRef{clip}, code);
    budget = machine->budget();
    return *this;
  }
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(Machine, TimelineActionsAimAtTheCurrentTarget) {
  ScriptRun run;
  run.host.clips[2].labels["intro"] = 6;
  run.exec(ActionBuilder()
               .stop()
               .play()
               .nextFrame()
               .prevFrame()
               .gotoFrame(3)  // GotoFrame stops, as gotoAndStop
               .setTarget("a")
               .gotoLabel("intro")
               .gotoLabel("missing")  // no such label: nothing
               .stop()
               .setTarget("")  // back to the clip the code belongs to
               .stop()
               .setTarget("/a/..")
               .play()
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.log),
            "stop 1\nplay 1\nnext 1\nprev 1\ngoto 1:3 stop\ngoto 2:6 stop\nstop 2\n"
            "stop 1\nplay 1\n");
  EXPECT_EQ(run.status, Machine::Status::Normal);
}

TEST(Machine, GotoFrame2TakesNumbersLabelsAndPaths) {
  struct Case {
    const char* name;
    ActionBuilder code;
    const char* log;
  };
  Case cases[] = {
      {"number, 1-based", ActionBuilder().pushNumber(5).gotoFrame2(true), "goto 1:4 play\n"},
      {"scene bias added", ActionBuilder().pushNumber(2).gotoFrame2(false, 3), "goto 1:4 stop\n"},
      {"numeric string", ActionBuilder().pushString("7").gotoFrame2(false), "goto 1:6 stop\n"},
      {"label", ActionBuilder().pushString("intro").gotoFrame2(true), "goto 1:2 play\n"},
      {"unknown label", ActionBuilder().pushString("nope").gotoFrame2(true), ""},
      {"path and frame", ActionBuilder().pushString("/a:3").gotoFrame2(true), "goto 2:2 play\n"},
      {"dot path and label", ActionBuilder().pushString("_root.a:end").gotoFrame2(false),
       "goto 2:8 stop\n"},
      {"NaN ignored", ActionBuilder().pushUndefined().gotoFrame2(true), ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptRun run;
    run.host.clips[1].labels["intro"] = 2;
    run.host.clips[2].labels["end"] = 8;
    run.exec(c.code.end().bytes());
    EXPECT_EQ(joined(run.host.log), c.log);
  }
}

TEST(Machine, TracesValuesAsFlashPrintsThem) {
  ScriptRun run;
  run.exec(ActionBuilder()
               .constantPool({"pooled", "x"})
               .pushConstant(0).op(0x26)
               .pushNumber(0.1).pushNumber(0.2).op(0x47).op(0x26)  // Add2
               .pushString("n=").pushNumber(3).op(0x47).op(0x26)
               .pushUndefined().op(0x26)
               .pushNumber(1).pushNumber(0).op(0x0D).op(0x26)  // 1/0
               .pushString("this").op(0x1C).op(0x26)  // GetVariable this
               .pushString("a").op(0x1C).pushString("_name").op(0x4E).op(0x26)
               .pushConstant(1).pushNumber(42).op(0x1D)  // x = 42
               .pushString("x").op(0x1C).op(0x26)
               .pushString("/a").op(0x1C).op(0x26)
               .pushBool(true).pushNumber(1).op(0x49).op(0x26)  // true == 1
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.traces),
            "pooled\n0.3\nn=3\nundefined\nInfinity\n_level0\na\n42\n_level0.a\ntrue\n");
  EXPECT_TRUE(run.host.warnings.empty());
}

TEST(Machine, BranchesAndRegistersRunALoop) {
  // r1 = 3; do { trace(r1); r1 = r1 - 1; } while (r1 > 0)
  ScriptRun run;
  run.exec(ActionBuilder()
               .pushNumber(3).storeRegister(1).op(0x17)
               .label("top")
               .pushRegister(1).op(0x26)
               .pushRegister(1).pushNumber(1).op(0x0B).storeRegister(1).op(0x17)
               .pushRegister(1).pushNumber(0).op(0x67)  // Greater
               .branchIf("top")
               .trace("done")
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.traces), "3\n2\n1\ndone\n");
}

TEST(Machine, ABranchOutOfTheBlockEndsIt) {
  ScriptRun run;
  run.exec(ActionBuilder().trace("before").record(0x99, {0x00, 0x10}).trace("after").bytes());
  EXPECT_EQ(joined(run.host.traces), "before\n");
  EXPECT_EQ(run.status, Machine::Status::Normal);
}

TEST(Machine, RunawayLoopsStopAtTheBudget) {
  ScriptRun run;
  run.budget = 1000;
  run.exec(ActionBuilder().label("top").jump("top").bytes());
  EXPECT_EQ(run.status, Machine::Status::Aborted);
  EXPECT_EQ(run.budget, 0u);
  ASSERT_FALSE(run.host.warnings.empty());
  // A later block of the same frame does not run at all.
  run.exec(ActionBuilder().trace("late").bytes());
  EXPECT_TRUE(run.host.traces.empty());
}

TEST(Machine, StackGrowthIsBounded) {
  ScriptRun run;
  run.exec(ActionBuilder().label("top").pushNumber(1).jump("top").bytes());
  EXPECT_EQ(run.status, Machine::Status::Aborted);
  ASSERT_FALSE(run.host.warnings.empty());
  EXPECT_NE(run.host.warnings.back().find("stack"), std::string::npos);
}

TEST(Machine, BrokenRecordStopsTheBlockAfterTheGoodOnes) {
  ScriptRun run;
  std::vector<uint8_t> code = ActionBuilder().trace("ok").bytes();
  code.insert(code.end(), {0x96, 0x20, 0x00, 0x00});  // payload past the end
  run.exec(code);
  EXPECT_EQ(joined(run.host.traces), "ok\n");
  EXPECT_EQ(run.status, Machine::Status::Aborted);
  ASSERT_EQ(run.host.warnings.size(), 1u);
  EXPECT_NE(run.host.warnings[0].find("Push at offset"), std::string::npos);
}

TEST(Machine, TryRunsCatchOnThrowAndAlwaysFinally) {
  // try { trace("t"); throw "x"; trace("no") } catch (e) { trace("c") }
  // finally { trace("f") }; trace("after")
  std::vector<uint8_t> tryBody = ActionBuilder().trace("t").pushString("x").op(0x2A).trace("no").bytes();
  std::vector<uint8_t> catchBody = ActionBuilder().trace("c").bytes();
  std::vector<uint8_t> finallyBody = ActionBuilder().trace("f").bytes();
  std::vector<uint8_t> payload = {0x03,
                                  uint8_t(tryBody.size()), 0,
                                  uint8_t(catchBody.size()), 0,
                                  uint8_t(finallyBody.size()), 0,
                                  'e', 0};
  std::vector<uint8_t> code = ActionBuilder().record(0x8F, payload).bytes();
  for (auto* part : {&tryBody, &catchBody, &finallyBody}) code.insert(code.end(), part->begin(), part->end());
  std::vector<uint8_t> tail = ActionBuilder().trace("after").end().bytes();
  code.insert(code.end(), tail.begin(), tail.end());
  ScriptRun run;
  run.exec(code);
  EXPECT_EQ(joined(run.host.traces), "t\nc\nf\nafter\n");
}

TEST(Machine, GetUrlIsHandedToTheHost) {
  ScriptRun run;
  run.exec(ActionBuilder()
               .getUrl("http://example.invalid/", "_blank")
               .pushString("page.html").pushString("_self").record(0x9A, {0x01})
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.log), "url http://example.invalid/ _blank 0\nurl page.html _self 1\n");
}

TEST(Machine, WaitForFrameSkipsWhileTheFrameIsMissing) {
  ScriptRun run;
  run.host.clips[1].loaded = 2;
  run.exec(ActionBuilder()
               .record(0x8A, {5, 0, 2}).trace("skipped")  // frame 5 not loaded: skip 2
               .trace("next")
               .record(0x8A, {1, 0, 2}).trace("loaded")
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.traces), "next\nloaded\n");
}

TEST(Machine, ComparisonsGiveNumbersBeforeVersion5) {
  ScriptRun run;
  run.exec(ActionBuilder().pushNumber(1).pushNumber(2).op(0x0F).op(0x26).end().bytes(), 4);
  run.exec(ActionBuilder().pushNumber(1).pushNumber(2).op(0x0F).op(0x26).end().bytes(), 5);
  EXPECT_EQ(joined(run.host.traces), "1\ntrue\n");
}

// GetVariable, SetVariable, CallFunction, CallMethod, NewObject, InitObject,
// GetMember, SetMember, Return.
constexpr uint8_t kGetVariable = 0x1C, kSetVariable = 0x1D, kCallFunction = 0x3D,
                  kCallMethod = 0x52, kNewObject = 0x40, kInitObject = 0x43, kGetMember = 0x4E,
                  kSetMember = 0x4F, kReturn = 0x3E, kPop = 0x17, kTrace = 0x26, kAdd2 = 0x47;

TEST(Machine, FunctionsAreClosuresOverTheirScope) {
  // function counter() { var n = 0; return function() { n = n + 1; return n; }; }
  // c = counter(); c(); trace(c());
  ActionBuilder inner;
  inner.pushString("n").pushString("n").op(kGetVariable).pushNumber(1).op(kAdd2).op(kSetVariable)
      .pushString("n").op(kGetVariable).op(kReturn);
  ActionBuilder outer;
  outer.pushString("n").pushNumber(0).op(0x3C)  // DefineLocal
      .defineFunction("", {}, inner).op(kReturn);
  ScriptRun run;
  run.exec(ActionBuilder()
               .defineFunction("counter", {}, outer)
               .pushString("c").pushInt(0).pushString("counter").op(kCallFunction).op(kSetVariable)
               .pushInt(0).pushString("c").op(kCallFunction).op(kPop)
               .pushInt(0).pushString("c").op(kCallFunction).op(kTrace)
               .pushString("n").op(kGetVariable).op(kTrace)  // not on the timeline
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.traces), "2\nundefined\n");
}

TEST(Machine, ObjectsInheritThroughPrototypes) {
  // function A(x) { this.x = x; }  A.prototype.get = function() { return this.x; };
  // o = new A(5); trace(o.get()); trace(o instanceof A);
  ActionBuilder constructor;
  constructor.pushString("this").op(kGetVariable).pushString("x").pushString("x").op(kGetVariable)
      .op(kSetMember);
  ActionBuilder getter;
  getter.pushString("this").op(kGetVariable).pushString("x").op(kGetMember).op(kReturn);
  ScriptRun run;
  run.exec(ActionBuilder()
               .defineFunction("A", {"x"}, constructor)
               .pushString("A").op(kGetVariable).pushString("prototype").op(kGetMember)
               .pushString("get").defineFunction("", {}, getter).op(kSetMember)
               .pushString("o").pushNumber(5).pushInt(1).pushString("A").op(kNewObject).op(kSetVariable)
               .pushInt(0).pushString("o").op(kGetVariable).pushString("get").op(kCallMethod).op(kTrace)
               .pushString("o").op(kGetVariable).pushString("A").op(kGetVariable).op(0x54).op(kTrace)
               .end()
               .bytes());
  EXPECT_EQ(joined(run.host.traces), "5\ntrue\n");
}

TEST(Machine, NamesCompareWithoutCaseBeforeVersion7) {
  for (int version : {6, 7}) {
    ScriptRun run;
    run.exec(ActionBuilder()
                 .pushString("Foo").pushNumber(1).op(kSetVariable)
                 .pushString("foo").op(kGetVariable).op(kTrace)
                 .pushString("n").pushString("ValueOf").pushNumber(2).pushInt(1).op(kInitObject).op(kSetVariable)
                 .pushString("n").op(kGetVariable).pushString("valueof").op(kGetMember).op(kTrace)
                 .end()
                 .bytes(),
             version);
    EXPECT_EQ(joined(run.host.traces), version == 6 ? "1\n2\n" : "undefined\nundefined\n") << version;
  }
}

TEST(Machine, RecursionPastTheLimitStopsTheScriptAndTheNextOneRuns) {
  ActionBuilder body;
  body.pushInt(0).pushString("f").op(kCallFunction).op(kReturn);
  ScriptRun run;
  run.exec(ActionBuilder().defineFunction("f", {}, body).pushInt(0).pushString("f").op(kCallFunction)
               .trace("not reached").end().bytes());
  EXPECT_EQ(run.status, Machine::Status::Aborted);
  ASSERT_FALSE(run.host.warnings.empty());
  EXPECT_NE(run.host.warnings.back().find("recursion"), std::string::npos);
  run.exec(ActionBuilder().trace("next").end().bytes());
  EXPECT_EQ(joined(run.host.traces), "next\n");
}

// A movie's ScriptLimits tag of 5 levels leaves 4 for function calls (the
// timeline is the first), and cannot raise the machine's own limit.
TEST(Machine, TheMoviesRecursionLimitCountsTheTimeline) {
  for (auto [levels, calls] : {std::pair{5, 4}, std::pair{1, 0}, std::pair{60000, 256}}) {
    ActionBuilder body;
    body.trace("in").pushInt(0).pushString("f").op(kCallFunction).op(kReturn);
    test::FakeScriptHost host;
    Machine m(host, 8);
    m.setMaxRecursionDepth(levels);
    Machine::Status status = m.runTimeline(
        ClipRef{1}, ActionBuilder().defineFunction("f", {}, body).pushInt(0).pushString("f").op(kCallFunction)
                        .trace("not reached").end().bytes());
    EXPECT_EQ(status, Machine::Status::Aborted) << levels;
    EXPECT_EQ(host.traces.size(), size_t(calls)) << levels;
  }
}

TEST(Machine, CollectionFreesCyclesAndKeepsWhatTheTimelineHolds) {
  // for (i = 0; i < 200; i++) { a = {}; b = {}; a.b = b; b.a = a; }  kept = {};
  ActionBuilder loop;
  loop.pushString("i").pushNumber(0).op(kSetVariable)
      .label("top")
      .pushString("a").pushInt(0).op(kInitObject).op(kSetVariable)
      .pushString("b").pushInt(0).op(kInitObject).op(kSetVariable)
      .pushString("a").op(kGetVariable).pushString("b").pushString("b").op(kGetVariable).op(kSetMember)
      .pushString("b").op(kGetVariable).pushString("a").pushString("a").op(kGetVariable).op(kSetMember)
      .pushString("i").pushString("i").op(kGetVariable).op(0x50).op(kSetVariable)  // Increment
      .pushString("i").op(kGetVariable).pushNumber(200).op(0x48)  // Less2
      .branchIf("top")
      .pushString("kept").pushString("x").pushString("alive").pushInt(1).op(kInitObject).op(kSetVariable)
      .end();
  ScriptRun run;
  run.exec(ActionBuilder().end().bytes());
  run.machine->collectGarbage();
  const size_t baseline = run.machine->heap().cellCount();
  run.exec(loop.bytes());
  EXPECT_GE(run.machine->heap().cellCount(), baseline + 400);
  run.machine->collectGarbage();
  // The last pair and `kept` survive (and the clip's object); the other
  // 199 cycles are gone.
  EXPECT_LE(run.machine->heap().cellCount(), baseline + 8);
  run.exec(ActionBuilder().pushString("kept").op(kGetVariable).pushString("x").op(kGetMember).op(kTrace)
               .pushString("a").op(kGetVariable).pushString("b").op(kGetMember).pushString("a").op(kGetMember)
               .pushString("b").op(kGetMember).op(0x44).op(kTrace)  // TypeOf
               .end().bytes());
  EXPECT_EQ(joined(run.host.traces), "alive\nobject\n");
}

TEST(Machine, ThrownValuesReachTheirCatchThroughCalls) {
  // function f() { throw {code: 7}; }  try { f(); } catch (e) { trace(e.code); }
  ActionBuilder thrower;
  thrower.pushString("code").pushNumber(7).pushInt(1).op(kInitObject).op(0x2A);
  std::vector<uint8_t> tryBody = ActionBuilder().pushInt(0).pushString("f").op(kCallFunction).op(kPop).bytes();
  std::vector<uint8_t> catchBody =
      ActionBuilder().pushString("e").op(kGetVariable).pushString("code").op(kGetMember).op(kTrace).bytes();
  std::vector<uint8_t> payload = {0x01, uint8_t(tryBody.size()), 0, uint8_t(catchBody.size()), 0, 0, 0, 'e', 0};
  std::vector<uint8_t> code = ActionBuilder().defineFunction("f", {}, thrower).record(0x8F, payload).bytes();
  code.insert(code.end(), tryBody.begin(), tryBody.end());
  code.insert(code.end(), catchBody.begin(), catchBody.end());
  std::vector<uint8_t> tail = ActionBuilder().trace("after").end().bytes();
  code.insert(code.end(), tail.begin(), tail.end());
  ScriptRun run;
  run.exec(code);
  EXPECT_EQ(joined(run.host.traces), "7\nafter\n");
  EXPECT_TRUE(run.host.warnings.empty());
}

TEST(Machine, BlocksRunOneAfterAnotherShareTheStackAndTheConstantPool) {
  // Block 1 sets a pool and leaves "A"; block 2 has no pool of its own and
  // finds both.
  ScriptRun run;
  run.exec(ActionBuilder().constantPool({"A"}).pushConstant(0).end().bytes());
  run.exec(ActionBuilder().pushConstant(0).op(kAdd2).op(kTrace).op(kTrace).end().bytes());
  EXPECT_EQ(joined(run.host.traces), "AA\nundefined\n");
}

TEST(Machine, AScriptThatFillsTheHeapIsStoppedAndTheHeapRecovers) {
  // for (;;) { o = {x: 1}; }
  ActionBuilder loop;
  loop.label("top").pushString("o").pushString("x").pushNumber(1).pushInt(1).op(kInitObject).op(kSetVariable)
      .jump("top");
  ScriptRun run;
  run.exec(ActionBuilder().end().bytes());
  run.machine->heap().setBudget(run.machine->heap().bytes() + (256 << 10));
  run.exec(loop.bytes());
  EXPECT_EQ(run.status, Machine::Status::Aborted);
  ASSERT_FALSE(run.host.warnings.empty());
  EXPECT_NE(run.host.warnings.back().find("heap"), std::string::npos);
  // Between frames the garbage goes, and scripts run again.
  run.machine->collectGarbage();
  EXPECT_FALSE(run.machine->heap().overBudget());
  run.machine->beginFrame();
  run.exec(ActionBuilder().trace("runs").end().bytes());
  EXPECT_EQ(joined(run.host.traces), "runs\n");
}

TEST(Machine, BuildingLongStringsSpendsTheFrameBudgetByTheBytes) {
  // s = "x"; repeat 20 times: s = s + s (1 MiB); then for (i = 0;; i++) t = s + "y";
  ActionBuilder code;
  code.pushString("s").pushString("x").op(kSetVariable);
  for (int k = 0; k < 20; ++k)
    code.pushString("s").pushString("s").op(kGetVariable).pushString("s").op(kGetVariable).op(kAdd2).op(kSetVariable);
  code.pushString("i").pushNumber(0).op(kSetVariable)
      .label("top")
      .pushString("t").pushString("s").op(kGetVariable).pushString("y").op(kAdd2).op(kSetVariable)
      .pushString("i").pushString("i").op(kGetVariable).op(0x50).op(kSetVariable)
      .jump("top");
  ScriptRun run;
  run.exec(code.bytes());
  EXPECT_EQ(run.status, Machine::Status::Aborted);
  // Counting actions alone, the loop would turn about a million times and
  // copy a terabyte; by the bytes, it stops within a few hundred turns.
  run.machine->beginFrame();
  run.exec(ActionBuilder().pushString("i").op(kGetVariable).op(kTrace).end().bytes());
  ASSERT_EQ(run.host.traces.size(), 1u);
  EXPECT_LT(std::stod(run.host.traces[0]), 1000);
  EXPECT_GT(std::stod(run.host.traces[0]), 10);
}

}  // namespace
}  // namespace engine::script
