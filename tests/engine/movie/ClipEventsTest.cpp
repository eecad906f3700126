// Clip events in the order Flash runs them: onClipEvent blocks and the
// on* handler methods, load, enterFrame and unload, and the construction
// of clips whose symbol has a registered class. The movies are built here
// with SwfWriter, their scripts with ActionBuilder (each test's comment
// gives the movie in ActionScript).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/format/DisplayTags.h"
#include "engine/player/Player.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine::movie {
namespace {

using format::ClipEvent;
using test::ActionBuilder;
using test::SwfWriter;

constexpr uint8_t kPop = 0x17;
constexpr uint8_t kGetVariable = 0x1C;
constexpr uint8_t kSetVariable = 0x1D;
constexpr uint8_t kTrace = 0x26;
constexpr uint8_t kInitObject = 0x43;
constexpr uint8_t kAdd2 = 0x47;
constexpr uint8_t kGetMember = 0x4E;
constexpr uint8_t kSetMember = 0x4F;
constexpr uint8_t kCallMethod = 0x52;

std::string traces(const Player& player) {
  std::string out;
  for (const auto& line : player.traceLog()) out += line + "\n";
  return out;
}

std::vector<uint8_t> code(ActionBuilder a) { return a.end().bytes(); }

ActionBuilder& get(ActionBuilder& a, std::string_view name) { return a.pushString(name).op(kGetVariable); }

// object.member = function() { trace(text); }
ActionBuilder& setTracingMethod(ActionBuilder& a, std::string_view object, std::string_view member,
                                std::string_view text) {
  get(a, object).pushString(member);
  ActionBuilder body;
  body.trace(text);
  return a.defineFunction("", {}, body).op(kSetMember);
}

// object.method(args): the arguments are already on the stack, last first.
ActionBuilder& callMethod(ActionBuilder& a, std::string_view object, std::string_view method, int argCount) {
  a.pushInt(argCount);
  get(a, object);
  return a.pushString(method).op(kCallMethod);
}

// ExportAssets with one name.
std::vector<uint8_t> exportTag(uint16_t id, std::string_view name) {
  std::vector<uint8_t> body = {1, 0, uint8_t(id), uint8_t(id >> 8)};
  for (char c : name) body.push_back(uint8_t(c));
  body.push_back(0);
  return body;
}

std::vector<uint8_t> traceCode(std::string_view text) {
  ActionBuilder a;
  a.trace(text);
  return code(a);
}

TEST(ClipEvents, LoadEnterFrameAndUnloadQueueAroundTheFramesActions) {
  // A two-frame sprite "c" (frames trace "child 1", "child 2") placed on
  // frame 1 with onClipEvent(load), (enterFrame) and (unload) blocks;
  // the main timeline traces "root N" and removes c on frame 3, where
  // its script still finds c (below the placeable depths) and frame 4
  // no longer does.
  SwfWriter swf;
  SwfWriter::Timeline child;
  child.trace("child 1").showFrame().trace("child 2").showFrame();
  uint16_t sprite = swf.defineSprite(child);
  SwfWriter::Placement place;
  place.characterId = sprite;
  place.name = "c";
  place.clipActions = {{uint32_t(ClipEvent::Load), traceCode("load")},
                       {uint32_t(ClipEvent::EnterFrame), traceCode("enterFrame")},
                       {uint32_t(ClipEvent::Unload), traceCode("unload")}};
  ActionBuilder frame3;
  get(frame3, "c").op(kTrace);
  callMethod(frame3, "c", "getDepth", 0).op(kTrace);
  ActionBuilder frame4;
  get(frame4, "c").op(kTrace);
  frame4.stop();
  swf.root().place(1, place).trace("root 1").showFrame();
  swf.root().trace("root 2").showFrame();
  swf.root().remove(1).actions(code(frame3)).showFrame();
  swf.root().actions(code(frame4)).showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  for (int i = 0; i < 4; ++i) player.stepFrame();
  EXPECT_EQ(traces(player),
            // The new clip's load, then its first frame, then the parent's
            // frame: no enterFrame in the frame it appears.
            "load\nchild 1\nroot 1\n"
            // enterFrame before the clip's own frame.
            "enterFrame\nchild 2\nroot 2\n"
            // Removed in the frame: its queued frame actions run, its
            // enterFrame does not.
            "child 1\nunload\n_level0.c\n-16386\n"
            "undefined\n");
}

TEST(ClipEvents, HandlerMethodsRunOnEveryClipNewestFirstAndOnlyFromTheFrameAfterTheyAppear) {
  // this.onEnterFrame = function() { trace("root enterFrame"); };
  // createEmptyMovieClip("e", 1);
  // e.onEnterFrame = function() { trace("e enterFrame"); };
  // e.onLoad = function() { trace("e load"); };   // set after the load was queued
  // stop();                                       // a stopped clip still gets enterFrame
  SwfWriter swf;
  ActionBuilder a;
  setTracingMethod(a, "this", "onEnterFrame", "root enterFrame");
  a.pushInt(1).pushString("e");
  callMethod(a, "_root", "createEmptyMovieClip", 2).op(kPop);
  setTracingMethod(a, "e", "onEnterFrame", "e enterFrame");
  setTracingMethod(a, "e", "onLoad", "e load");
  a.trace("script end").stop();
  swf.root().actions(code(a)).showFrame().trace("frame 2").showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  player.stepFrame();
  player.stepFrame();
  EXPECT_EQ(traces(player),
            "script end\ne load\n"
            "e enterFrame\nroot enterFrame\n"
            "e enterFrame\nroot enterFrame\n");
}

TEST(ClipEvents, RegisteredClassesConstructPlacedClipsBeforeFrameActionsAndAttachedClipsAtOnce) {
  // Sprite "Widget" (its frame traces "w frame"), with init actions:
  //   Widget = function() { trace("ctor " + this.v); };
  //   Widget.prototype.onLoad = function() { trace("onLoad"); };
  //   Object.registerClass("Widget", Widget);
  // placed as "placed" with onClipEvent(construct) { trace("construct"); }
  // before the main timeline's frame script:
  //   trace("root 1");
  //   attachMovie("Widget", "attached", 5, {v: 7});
  //   trace("attached");
  SwfWriter swf;
  SwfWriter::Timeline widget;
  widget.trace("w frame").showFrame();
  uint16_t sprite = swf.defineSprite(widget);
  swf.root().tag(56, exportTag(sprite, "Widget"));

  ActionBuilder init;
  init.pushString("Widget");
  ActionBuilder ctor;
  ctor.pushString("ctor ");
  get(ctor, "this").pushString("v").op(kGetMember).op(kAdd2).op(kTrace);
  init.defineFunction("", {}, ctor).op(kSetVariable);
  get(init, "Widget").pushString("prototype").op(kGetMember).pushString("onLoad");
  ActionBuilder onLoad;
  onLoad.trace("onLoad");
  init.defineFunction("", {}, onLoad).op(kSetMember);
  get(init, "Widget").pushString("Widget");
  callMethod(init, "Object", "registerClass", 2).op(kPop);
  swf.root().initActions(sprite, code(init));

  SwfWriter::Placement place;
  place.characterId = sprite;
  place.name = "placed";
  place.clipActions = {{uint32_t(ClipEvent::Construct), traceCode("construct")}};
  ActionBuilder a;
  a.trace("root 1");
  a.pushString("v").pushInt(7).pushInt(1).op(kInitObject);
  a.pushInt(5).pushString("attached").pushString("Widget");
  callMethod(a, "_root", "attachMovie", 4).op(kPop);
  a.trace("attached").stop();
  swf.root().place(1, place).actions(code(a)).showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  EXPECT_EQ(traces(player),
            // The placed clip: its construct block, then the class, then
            // its load and its first frame.
            "construct\nctor undefined\n"
            "onLoad\nw frame\nroot 1\n"
            // The attached clip: the class at once, with the init object.
            "ctor 7\nattached\n"
            "w frame\nonLoad\n");
}

}  // namespace
}  // namespace engine::movie
