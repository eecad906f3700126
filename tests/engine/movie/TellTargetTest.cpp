// Targets of timeline code: tellTarget to clips that are not there, code
// whose clip is removed while it runs, Call, and the clip a SWF 5
// function runs in. The movies are built here with SwfWriter, their
// scripts with ActionBuilder (each test's comment gives the script).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/player/Player.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine::movie {
namespace {

using test::ActionBuilder;
using test::SwfWriter;

// Action codes the builder has no shorthand for.
constexpr uint8_t kPop = 0x17;
constexpr uint8_t kGetVariable = 0x1C;
constexpr uint8_t kSetVariable = 0x1D;
constexpr uint8_t kSetTarget2 = 0x20;
constexpr uint8_t kGetProperty = 0x22;
constexpr uint8_t kTrace = 0x26;
constexpr uint8_t kCallFunction = 0x3D;
constexpr uint8_t kInitObject = 0x43;
constexpr uint8_t kSetMember = 0x4F;
constexpr uint8_t kCallMethod = 0x52;
constexpr uint8_t kCall = 0x9E;

constexpr int kTargetProperty = 11;  // _target

std::string traces(const Player& player) {
  std::string out;
  for (const auto& line : player.traceLog()) out += line + "\n";
  return out;
}

// trace(getProperty("", _target))
ActionBuilder& traceTarget(ActionBuilder& a) {
  return a.pushString("").pushInt(kTargetProperty).op(kGetProperty).op(kTrace);
}

// trace(name)
ActionBuilder& traceVariable(ActionBuilder& a, std::string_view name) {
  return a.pushString(name).op(kGetVariable).op(kTrace);
}

// name(), its result dropped.
ActionBuilder& callFunction(ActionBuilder& a, std::string_view name) {
  return a.pushInt(0).pushString(name).op(kCallFunction).op(kPop);
}

TEST(TellTarget, TargetsThatAreNotThereSendCodeToTheRootAndUndefinedDependsOnTheVersion) {
  // In clip c (the root has 3 frames, each tracing its number, and stops):
  //   tellTarget("nothing") { trace(getProperty("", _target)); v = 1; gotoAndStop(2); }
  //   tellTarget(undefined) { trace(getProperty("", _target)); }
  //   trace(v); trace(_root.v);
  struct Case {
    uint8_t version;
    const char* expected;
  };
  const Case cases[] = {
      // A target not found leaves the empty path naming nothing. Before
      // SWF 7 undefined is the clip itself; from 7 on it is the path
      // "undefined", found nowhere.
      {6, "root 1\nundefined\n/c\nundefined\n1\nroot 2\n"},
      {7, "root 1\nundefined\nundefined\nundefined\n1\nroot 2\n"},
  };
  for (const Case& c : cases) {
    SwfWriter swf;
    swf.version(c.version);
    ActionBuilder a;
    a.setTarget("nothing");
    traceTarget(a);
    a.pushString("v").pushInt(1).op(kSetVariable);
    a.gotoFrame(1);
    a.setTarget("");
    a.pushUndefined().op(kSetTarget2);
    traceTarget(a);
    a.setTarget("");
    traceVariable(a, "v");
    traceVariable(a, "_root.v");
    a.end();
    SwfWriter::Timeline clip;
    clip.actions(a).stop().showFrame();
    uint16_t sprite = swf.defineSprite(clip);
    swf.root().trace("root 1").stop().place(1, sprite, "c").showFrame();
    swf.root().trace("root 2").showFrame().trace("root 3").showFrame();

    Player player;
    ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
    EXPECT_EQ(traces(player), c.expected) << "SWF " << int(c.version);
  }
}

TEST(TellTarget, CodeWhoseClipIsRemovedReadsTheRootAndStopsAtItsNextCall) {
  // Root frame 1: v = "root's"; then c is placed. Root frame 2 has no c.
  // In c:
  //   tellTarget("/") { gotoAndStop(2); }    // removes c
  //   trace(v); trace(getProperty("", _target));
  //   tellTarget("/") { gotoAndStop(1); }    // c is gone: nothing moves
  //   trace("before the call");
  //   missing();                            // stops the code here
  //   trace("after the call");
  SwfWriter swf;
  ActionBuilder a;
  a.setTarget("/").gotoFrame(1).setTarget("");
  traceVariable(a, "v");
  traceTarget(a);
  a.setTarget("/").gotoFrame(0).setTarget("");
  a.trace("before the call");
  callFunction(a, "missing");
  a.trace("after the call").end();
  SwfWriter::Timeline clip;
  clip.actions(a).stop().showFrame();
  uint16_t sprite = swf.defineSprite(clip);
  ActionBuilder setup;
  setup.pushString("v").pushString("root's").op(kSetVariable).stop().end();
  swf.root().actions(setup).place(1, sprite, "c").showFrame();
  swf.root().remove(1).trace("root 2").showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  EXPECT_EQ(traces(player), "root's\n/\nbefore the call\nroot 2\n");
  EXPECT_EQ(player.root()->currentFrame(), 1);
}

TEST(TellTarget, CallRunsAnotherFramesCodeInPlace) {
  // Root frame 1: call(3); call("two"); call("c:2"); call(4294967299); call(9);
  // Frame 2 (labelled "two") and 3 trace; the root stays on frame 1. The
  // clip c traces on its frame 2.
  SwfWriter swf;
  SwfWriter::Timeline clip;
  clip.stop().showFrame().trace("c 2").showFrame();
  uint16_t sprite = swf.defineSprite(clip);
  ActionBuilder a;
  a.pushInt(3).record(kCall, {});
  a.pushString("two").record(kCall, {});
  a.pushString("c:2").record(kCall, {});
  a.pushNumber(4294967299.0).record(kCall, {});  // wraps to 3
  a.pushInt(9).record(kCall, {});                // no such frame
  a.trace("done").stop().end();
  swf.root().place(1, sprite, "c").actions(a).showFrame();
  swf.root().label("two").trace("frame 2").showFrame().trace("frame 3").showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  EXPECT_EQ(traces(player), "frame 3\nframe 2\nc 2\nframe 3\ndone\n");
  EXPECT_EQ(player.root()->currentFrame(), 0);
}

TEST(TellTarget, CallThatCallsItselfStopsAtTheDepthLimit) {
  // Frame 2: call(2). Frame 1 calls it once; the recursion is cut, not
  // the process.
  SwfWriter swf;
  ActionBuilder first;
  first.pushInt(2).record(kCall, {}).trace("after").stop().end();
  ActionBuilder second;
  second.pushInt(2).record(kCall, {}).end();
  swf.root().actions(first).showFrame().actions(second).showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  ASSERT_FALSE(player.warnings().empty());
  EXPECT_NE(player.warnings()[0].find("recursion"), std::string::npos) << player.warnings()[0];
}

TEST(TellTarget, Swf5FunctionsRunInTheTargetOfTheirCaller) {
  // Root (c is placed first):
  //   function f() { trace(getProperty("", _target)); trace(v); }
  //   v = "root"; o = {}; o.f = f;
  //   tellTarget("c") { v = "c"; o.f(); }
  // From SWF 6 on f keeps the root it was defined in and its scope.
  struct Case {
    uint8_t version;
    const char* expected;
  };
  const Case cases[] = {{5, "/c\nc\n"}, {6, "/\nroot\n"}};
  for (const Case& c : cases) {
    SwfWriter swf;
    swf.version(c.version);
    ActionBuilder body;
    traceTarget(body);
    traceVariable(body, "v");
    ActionBuilder a;
    a.defineFunction("f", {}, body);
    a.pushString("v").pushString("root").op(kSetVariable);
    a.pushString("o").pushInt(0).op(kInitObject).op(kSetVariable);
    a.pushString("o").op(kGetVariable).pushString("f").pushString("f").op(kGetVariable).op(kSetMember);
    a.setTarget("c");
    a.pushString("v").pushString("c").op(kSetVariable);
    a.pushInt(0).pushString("o").op(kGetVariable).pushString("f").op(kCallMethod).op(kPop);
    a.setTarget("").stop().end();
    SwfWriter::Timeline clip;
    clip.showFrame();
    uint16_t sprite = swf.defineSprite(clip);
    swf.root().place(1, sprite, "c").actions(a).showFrame();

    Player player;
    ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
    EXPECT_EQ(traces(player), c.expected) << "SWF " << int(c.version);
  }
}

}  // namespace
}  // namespace engine::movie
