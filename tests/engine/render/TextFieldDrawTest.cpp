// A text field a script makes and changes draws through the edit-text
// path: its box in its own colours, drawn again when a script changes it.

#include <gtest/gtest.h>

#include "engine/player/Player.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/StageRenderer.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine::render {
namespace {

using test::ActionBuilder;
using test::SwfWriter;

constexpr uint8_t kPop = 0x17;
constexpr uint8_t kGetVariable = 0x1C;
constexpr uint8_t kSetMember = 0x4F;
constexpr uint8_t kCallMethod = 0x52;

// t.name = value
ActionBuilder& setNumber(ActionBuilder& a, const char* name, double value) {
  return a.pushString("t").op(kGetVariable).pushString(name).pushNumber(value).op(kSetMember);
}

TEST(TextFieldDraw, ScriptMadeFieldDrawsItsBoxAndRedrawsWhenChanged) {
  // frame 1: _root.createTextField("t", 1, 10, 10, 40, 20);
  //          t.background = true; t.backgroundColor = 0xFF0000;
  // frame 2: t.backgroundColor = 0x0000FF;
  // frame 3: t.background = false;
  ActionBuilder first;
  first.pushInt(20).pushInt(40).pushInt(10).pushInt(10).pushInt(1).pushString("t").pushInt(6);
  first.pushString("_root").op(kGetVariable).pushString("createTextField").op(kCallMethod).op(kPop);
  first.pushString("t").op(kGetVariable).pushString("background").pushBool(true).op(kSetMember);
  setNumber(first, "backgroundColor", 0xFF0000).end();
  ActionBuilder second;
  setNumber(second, "backgroundColor", 0x0000FF).end();
  ActionBuilder third;
  third.pushString("t").op(kGetVariable).pushString("background").pushBool(false).op(kSetMember).end();
  SwfWriter swf;
  swf.stageSize(100, 100);
  swf.root().actions(first).showFrame().actions(second).showFrame().actions(third).showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();
  StageRenderer renderer;
  FrameBuffer target(100, 100);
  const uint32_t inside[] = {0xFFFF0000u, 0xFF0000FFu, 0xFFFFFFFFu};
  for (int frame = 0; frame < 3; ++frame) {
    if (frame > 0) player.stepFrame();
    EXPECT_TRUE(renderer.draw(player, target)) << frame;
    EXPECT_EQ(target.pixel(30, 20), inside[frame]) << frame;
    EXPECT_EQ(target.pixel(5, 5), 0xFFFFFFFFu) << frame;
  }
}

}  // namespace
}  // namespace engine::render
