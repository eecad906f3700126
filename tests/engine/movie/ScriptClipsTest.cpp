// Clips that scripts make, stack and remove: the movies are built here
// with SwfWriter, their scripts with ActionBuilder (each test's comment
// gives the script in ActionScript).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/movie/DisplayLimits.h"
#include "engine/movie/Movie.h"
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
constexpr uint8_t kCloneSprite = 0x24;
constexpr uint8_t kRemoveSprite = 0x25;
constexpr uint8_t kTrace = 0x26;
constexpr uint8_t kInitObject = 0x43;
constexpr uint8_t kLess2 = 0x48;
constexpr uint8_t kGetMember = 0x4E;
constexpr uint8_t kIncrement = 0x50;
constexpr uint8_t kCallMethod = 0x52;
constexpr uint8_t kNot = 0x12;
constexpr uint8_t kAdd2 = 0x47;

constexpr int kOffset = 16384;  // script depth 0 on the display list

std::string traces(const Player& player) {
  std::string out;
  for (const auto& line : player.traceLog()) out += line + "\n";
  return out;
}

// depth:name of each child of a clip, in depth order.
std::string layout(const MovieClip& clip) {
  std::string out;
  for (const auto& child : clip.children()) out += std::to_string(child->depth()) + ":" + child->name() + " ";
  return out;
}

// Pushes a variable's value.
ActionBuilder& get(ActionBuilder& a, std::string_view name) {
  return a.pushString(name).op(kGetVariable);
}

// object.method(args): the arguments are already on the stack, last first.
ActionBuilder& callMethod(ActionBuilder& a, std::string_view object, std::string_view method, int argCount) {
  a.pushInt(argCount);
  get(a, object);
  return a.pushString(method).op(kCallMethod);
}

// trace(object.method()) for a method without arguments.
ActionBuilder& traceCall(ActionBuilder& a, std::string_view object, std::string_view method) {
  return callMethod(a, object, method, 0).op(kTrace);
}

// trace(object.member)
ActionBuilder& traceMember(ActionBuilder& a, std::string_view object, std::string_view member) {
  get(a, object);
  return a.pushString(member).op(kGetMember).op(kTrace);
}

// ExportAssets with one name.
std::vector<uint8_t> exportTag(uint16_t id, std::string_view name) {
  std::vector<uint8_t> body = {1, 0, uint8_t(id), uint8_t(id >> 8)};
  for (char c : name) body.push_back(uint8_t(c));
  body.push_back(0);
  return body;
}

// A sprite that traces the frame it runs, stopping on its second.
uint16_t defineTracingSprite(SwfWriter& swf, std::string_view name) {
  SwfWriter::Timeline t;
  t.trace(std::string(name) + " frame 1").showFrame().trace(std::string(name) + " frame 2").stop().showFrame();
  return swf.defineSprite(t);
}

TEST(ScriptClips, MadeClipsTakeTheirPlaceNameAndInitObjectAndRunTheirFirstFrameAfterTheScript) {
  // a = _root.attachMovie("BOX", "a", 5, {_x: 10, foo: "bar"});
  // trace(a); trace(a._x); trace(a.foo); trace(a.getDepth());
  // _root.attachMovie("box", "b", 5);         // replaces a, before a's frame ran
  // _root.createEmptyMovieClip("e", -2);
  // trace(_root.getNextHighestDepth()); trace(_root.getInstanceAtDepth(-2));
  // trace(_root.attachMovie("none", "x", 1));               // not exported
  // trace(_root.createEmptyMovieClip("x", 2130690045));     // past the last depth
  // trace(_root.createEmptyMovieClip("top", 2130690044));
  // trace(_root.createEmptyMovieClip("wrap", 4294967297));  // wraps to depth 1
  // trace("script end");
  SwfWriter swf;
  uint16_t box = defineTracingSprite(swf, "box");
  swf.root().tag(56, exportTag(box, "Box"));
  ActionBuilder a;
  a.pushString("a");
  a.pushString("foo").pushString("bar").pushString("_x").pushInt(10).pushInt(2).op(kInitObject);
  a.pushInt(5).pushString("a").pushString("BOX");
  callMethod(a, "_root", "attachMovie", 4).op(kSetVariable);
  get(a, "a").op(kTrace);
  traceMember(a, "a", "_x");
  traceMember(a, "a", "foo");
  traceCall(a, "a", "getDepth");
  a.pushInt(5).pushString("b").pushString("box");
  callMethod(a, "_root", "attachMovie", 3).op(kPop);
  a.pushInt(-2).pushString("e");
  callMethod(a, "_root", "createEmptyMovieClip", 2).op(kPop);
  traceCall(a, "_root", "getNextHighestDepth");
  a.pushInt(-2);
  callMethod(a, "_root", "getInstanceAtDepth", 1).op(kTrace);
  a.pushInt(1).pushString("x").pushString("none");
  callMethod(a, "_root", "attachMovie", 3).op(kTrace);
  a.pushNumber(2130690045).pushString("x");
  callMethod(a, "_root", "createEmptyMovieClip", 2).op(kTrace);
  a.pushNumber(2130690044).pushString("top");
  callMethod(a, "_root", "createEmptyMovieClip", 2).op(kTrace);
  a.pushNumber(4294967297.0).pushString("wrap");
  callMethod(a, "_root", "createEmptyMovieClip", 2).op(kTrace);
  a.trace("script end").end();
  swf.root().actions(a).showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  EXPECT_EQ(traces(player),
            "_level0.a\n10\nbar\n5\n"
            "6\n_level0.e\n"
            "undefined\nundefined\n_level0.top\n_level0.wrap\n"
            "script end\n"
            // Only b's first frame: a was replaced before its own ran.
            "box frame 1\n");
  EXPECT_EQ(layout(*player.root()), std::to_string(kOffset - 2) + ":e " + std::to_string(kOffset + 1) + ":wrap " +
                                        std::to_string(kOffset + 5) + ":b " + std::to_string(2130706428) + ":top ");
  for (const auto& child : player.root()->children()) EXPECT_EQ(child->placeFrame(), -1) << child->name();
  player.stepFrame();
  EXPECT_EQ(player.traceLog().back(), "box frame 2");
}

TEST(ScriptClips, OnlyClipsInTheScriptDepthsCanBeRemoved) {
  // (t is placed by the timeline at depth 1)
  // _root.createEmptyMovieClip("d", 0); _root.createEmptyMovieClip("n", -1);
  // d.removeMovieClip(); n.removeMovieClip(); t.removeMovieClip();
  // duplicateMovieClip("t", "c", 3);   // CloneSprite with depth 16384 + 3
  // trace(c.getDepth()); trace(c._x);  // the copy keeps the source's place
  // removeMovieClip("c");              // RemoveSprite
  // removeMovieClip("t");
  SwfWriter swf;
  uint16_t sprite = defineTracingSprite(swf, "t");
  SwfWriter::Placement place;
  place.characterId = sprite;
  place.name = "t";
  place.translate = std::make_pair(200, 0);
  ActionBuilder a;
  a.pushInt(0).pushString("d");
  callMethod(a, "_root", "createEmptyMovieClip", 2).op(kPop);
  a.pushInt(-1).pushString("n");
  callMethod(a, "_root", "createEmptyMovieClip", 2).op(kPop);
  for (const char* name : {"d", "n", "t"}) callMethod(a, name, "removeMovieClip", 0).op(kPop);
  a.pushString("t").pushString("c").pushInt(3).pushInt(kOffset).op(kAdd2).op(kCloneSprite);
  traceCall(a, "c", "getDepth");
  traceMember(a, "c", "_x");
  a.pushString("c").op(kRemoveSprite);
  a.pushString("t").op(kRemoveSprite);
  a.end();
  swf.root().place(1, place).actions(a).showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  // c's first frame was queued and dropped with it.
  EXPECT_EQ(traces(player), "t frame 1\n3\n10\n");
  EXPECT_EQ(layout(*player.root()), "1:t " + std::to_string(kOffset - 1) + ":n ");
}

TEST(ScriptClips, ClipsMovedByScriptLeaveTheTimelineAndScriptClipsAtTimelineDepthsGoOnARewind) {
  // Frame 1: t placed at depth 1.
  // Frame 2:
  //   t.swapDepths(-16382);                   // display depth 2
  //   _root.createEmptyMovieClip("low", -5);  // a timeline depth
  //   _root.createEmptyMovieClip("high", 7);
  // Frame 3: the timeline moves depth 2 to x = 50.
  // Frame 4: trace(t._x); gotoAndStop(1);
  SwfWriter swf;
  uint16_t sprite = defineTracingSprite(swf, "t");
  ActionBuilder first;
  first.pushInt(-kOffset + 2);
  callMethod(first, "t", "swapDepths", 1).op(kPop);
  first.pushInt(-5).pushString("low");
  callMethod(first, "_root", "createEmptyMovieClip", 2).op(kPop);
  first.pushInt(7).pushString("high");
  callMethod(first, "_root", "createEmptyMovieClip", 2).op(kPop);
  first.end();
  ActionBuilder third;
  traceMember(third, "t", "_x");
  third.gotoFrame(0).end();
  swf.root()
      .place(1, sprite, "t").showFrame()
      .actions(first).showFrame()
      .moveTo(2, 1000, 0).showFrame()
      .actions(third).showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  player.stepFrame();
  EXPECT_EQ(layout(*player.root()),
            "2:t " + std::to_string(kOffset - 5) + ":low " + std::to_string(kOffset + 7) + ":high ");
  uint32_t swappedId = player.root()->children().at(2)->id();
  player.stepFrame();
  player.stepFrame();
  // The move left the swapped t at x 0; the rewind's fresh t ran its first
  // frame.
  EXPECT_EQ(traces(player), "t frame 1\nt frame 2\n0\nt frame 1\n");
  // The rewind took the clip a script made at a timeline depth (low) and
  // placed a fresh t at the depth the swap emptied; the swapped t and the
  // clip at a script depth stayed.
  EXPECT_EQ(layout(*player.root()), "1:t 2:t " + std::to_string(kOffset + 7) + ":high ");
  EXPECT_EQ(player.root()->children().at(2)->id(), swappedId);
}

TEST(ScriptClips, CreationPastTheBoundOfAFrameIsRefusedWithTheWarning) {
  // for (i = 0; i < bound + 50; i++) _root.createEmptyMovieClip("c" + i, i);
  // trace(_root.getNextHighestDepth());
  const int asked = int(DisplayLimits::kMaxObjectsMadePerFrame) + 50;
  SwfWriter swf;
  ActionBuilder a;
  a.pushString("i").pushInt(0).op(kSetVariable);
  a.label("loop");
  get(a, "i").pushInt(asked).op(kLess2).op(kNot).branchIf("done");
  get(a, "i");
  a.pushString("c");
  get(a, "i").op(kAdd2);
  callMethod(a, "_root", "createEmptyMovieClip", 2).op(kPop);
  a.pushString("i");
  get(a, "i").op(kIncrement).op(kSetVariable).jump("loop");
  a.label("done");
  traceCall(a, "_root", "getNextHighestDepth");
  a.end();
  swf.root().actions(a).showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  EXPECT_EQ(traces(player), std::to_string(DisplayLimits::kMaxObjectsMadePerFrame) + "\n");
  EXPECT_EQ(player.movie()->objectCount(), DisplayLimits::kMaxObjectsMadePerFrame + 1);
  const auto& warnings = player.warnings();
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.find("display objects made in one frame") != std::string::npos;
  }));
  const auto& listed = player.unsupported();
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const Unsupported& u) {
    return u.kind == UnsupportedKind::Limit && u.count == 50;
  }));
}

}  // namespace
}  // namespace engine::movie
