#include "engine/render/StageRenderer.h"

#include <gtest/gtest.h>

#include "engine/player/Player.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine::render {
namespace {

using test::SwfWriter;

std::unique_ptr<Player> load(const SwfWriter& swf) {
  auto p = std::make_unique<Player>();
  EXPECT_TRUE(p->loadFromBytes(swf.bytes())) << p->loadError();
  while (p->readyState() < 4) p->stepFrame();
  return p;
}

SwfWriter::Placement at(uint16_t id, int32_t xPx, int32_t yPx) {
  SwfWriter::Placement p;
  p.characterId = id;
  p.translate = {{xPx * 20, yPx * 20}};
  return p;
}

TEST(StageRenderer, ShowAllLetterboxesAndPlacesByTheStageScale) {
  // Stage 40x20 into 80x80: scale 2, 20 rows of background above and below.
  SwfWriter swf;
  swf.stageSize(40, 20);
  uint16_t box = swf.defineRectangle(10, 5, 0xFF0000);
  swf.root().backgroundColor(0x0000FF).place(1, at(box, 20, 10)).showFrame();
  auto player = load(swf);
  FrameBuffer frame(80, 80);
  StageRenderer r;
  ASSERT_TRUE(r.draw(*player, frame));
  EXPECT_EQ(frame.pixel(0, 0), 0xFF0000FFu);    // letterbox: background
  EXPECT_EQ(frame.pixel(5, 25), 0xFF0000FFu);   // stage background
  EXPECT_EQ(frame.pixel(41, 41), 0xFFFF0000u);  // box from (40,40) to (60,50)
  EXPECT_EQ(frame.pixel(59, 49), 0xFFFF0000u);
  EXPECT_EQ(frame.pixel(61, 45), 0xFF0000FFu);
  EXPECT_EQ(frame.pixel(50, 51), 0xFF0000FFu);
}

TEST(StageRenderer, ClipDepthMasksTheDepthsItCovers) {
  // A mask 10..20 at depth 1 clipping to depth 2; a red square 0..30 at
  // depth 2 shows only inside the mask; a green bar at depth 3 is free.
  SwfWriter swf;
  swf.stageSize(30, 30);
  uint16_t mask = swf.defineRectangle(10, 10, 0x000000);
  uint16_t red = swf.defineRectangle(30, 30, 0xFF0000);
  uint16_t green = swf.defineRectangle(30, 2, 0x00FF00);
  SwfWriter::Placement m = at(mask, 10, 10);
  m.clipDepth = 2;
  swf.root().backgroundColor(0xFFFFFF).place(1, m).place(2, at(red, 0, 0)).place(3, at(green, 0, 0)).showFrame();
  auto player = load(swf);
  FrameBuffer frame(30, 30);
  StageRenderer r;
  r.draw(*player, frame);
  EXPECT_EQ(frame.pixel(15, 15), 0xFFFF0000u);
  EXPECT_EQ(frame.pixel(5, 15), 0xFFFFFFFFu);
  EXPECT_EQ(frame.pixel(25, 25), 0xFFFFFFFFu);
  EXPECT_EQ(frame.pixel(25, 1), 0xFF00FF00u);  // above the mask's depths
}

TEST(StageRenderer, NestedSpritesAddTheirOffsets) {
  SwfWriter swf;
  swf.stageSize(40, 40);
  uint16_t box = swf.defineRectangle(4, 4, 0x00FF00);
  SwfWriter::Timeline inner;
  inner.place(1, at(box, 3, 5)).showFrame();
  uint16_t sprite = swf.defineSprite(inner);
  SwfWriter::Timeline outer;
  outer.place(1, at(sprite, 10, 0)).showFrame();
  uint16_t outerSprite = swf.defineSprite(outer);
  swf.root().backgroundColor(0xFFFFFF).place(1, at(outerSprite, 0, 20)).showFrame();
  auto player = load(swf);
  FrameBuffer frame(40, 40);
  StageRenderer r;
  r.draw(*player, frame);
  EXPECT_EQ(frame.pixel(14, 26), 0xFF00FF00u);  // 10 + 3 .. 17, 20 + 5 .. 29
  EXPECT_EQ(frame.pixel(12, 26), 0xFFFFFFFFu);
  EXPECT_EQ(frame.pixel(14, 24), 0xFFFFFFFFu);
}

TEST(StageRenderer, UnchangedFramesAreNotRedrawn) {
  // Frame 1: box at x=0; frame 2: box moved; frame 3: nothing changes.
  SwfWriter swf;
  swf.stageSize(20, 20);
  uint16_t box = swf.defineRectangle(5, 5, 0xFF0000);
  swf.root().place(1, at(box, 0, 0)).showFrame().moveTo(1, 200, 0).showFrame().showFrame();
  auto player = load(swf);
  FrameBuffer frame(20, 20);
  StageRenderer r;
  EXPECT_TRUE(r.draw(*player, frame));
  EXPECT_FALSE(r.draw(*player, frame));
  frame.row(0)[0] = 0;  // a stale pixel stays: nothing was drawn
  EXPECT_FALSE(r.draw(*player, frame));
  EXPECT_EQ(frame.pixel(0, 0), 0u);
  player->stepFrame();
  EXPECT_TRUE(r.draw(*player, frame));
  EXPECT_EQ(frame.pixel(12, 2), 0xFFFF0000u);
  player->stepFrame();
  EXPECT_FALSE(r.draw(*player, frame));
  // Another size, quality or scale mode is a new picture.
  frame.resize(10, 10);
  EXPECT_TRUE(r.draw(*player, frame));
  player->setQuality(engine::Quality::Low);
  EXPECT_TRUE(r.draw(*player, frame));
  r.invalidate();
  EXPECT_TRUE(r.draw(*player, frame));
}

TEST(StageRenderer, BrokenOrEmptyMoviesDrawTheBackgroundOnly) {
  Player player;
  player.loadFromBytes({'F', 'W', 'S', 1, 2, 3});
  FrameBuffer frame(8, 8);
  StageRenderer r;
  EXPECT_TRUE(r.draw(player, frame));
  EXPECT_EQ(frame.pixel(4, 4), 0xFF000000u | player.backgroundColor());
  FrameBuffer empty(0, 0);
  r.draw(player, empty);  // no pixels, no crash
}

// Stage 20 x 10 on a red box; each case places one sprite over it with a
// blend mode.
TEST(StageRenderer, BlendModesCompositeALayerOntoWhatLiesUnder) {
  enum : uint8_t { kLayer = 2, kMultiply = 3, kAdd = 8, kInvert = 10, kAlpha = 11, kErase = 12 };
  struct Case {
    const char* what;
    uint8_t mode;
    bool eraseInside;  // the sprite holds its box and, over the left half, an erasing box
    uint32_t left, right;
  };
  const Case cases[] = {
      {"grey multiplies red", kMultiply, false, 0xFF800000, 0xFF800000},
      {"green adds to red", kAdd, false, 0xFFFFFF00, 0xFFFFFF00},
      {"invert turns red over", kInvert, false, 0xFF00FFFF, 0xFF00FFFF},
      {"alpha on the stage changes nothing", kAlpha, false, 0xFFFF0000, 0xFFFF0000},
      {"erase on the stage changes nothing", kErase, false, 0xFFFF0000, 0xFFFF0000},
      {"erase inside a layer cuts the layer", kLayer, true, 0xFFFF0000, 0xFF0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SwfWriter swf;
    swf.stageSize(20, 10);
    const uint16_t red = swf.defineRectangle(20, 10, 0xFF0000);
    const uint16_t box = swf.defineRectangle(20, 10, c.mode == kMultiply ? 0x808080 : c.mode == kAdd ? 0x00FF00 : 0x0000FF);
    const uint16_t half = swf.defineRectangle(10, 10, 0x000000);
    SwfWriter::Timeline inner;
    inner.place(1, at(box, 0, 0));
    if (c.eraseInside) {
      SwfWriter::Placement erase = at(half, 0, 0);
      erase.blendMode = kErase;
      inner.place(2, erase);
    }
    inner.showFrame();
    const uint16_t sprite = swf.defineSprite(inner);
    SwfWriter::Placement blended = at(sprite, 0, 0);
    blended.blendMode = c.mode;
    swf.root().backgroundColor(0xFFFFFF).place(1, at(red, 0, 0)).place(2, blended).showFrame();
    auto player = load(swf);
    FrameBuffer frame(20, 10);
    StageRenderer r;
    r.draw(*player, frame);
    EXPECT_EQ(frame.pixel(4, 5), c.left);
    EXPECT_EQ(frame.pixel(15, 5), c.right);
  }
}

} // namespace
} // namespace engine::render
