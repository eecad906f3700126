// Movies loaded again and again through one player and one stage renderer,
// as the saver does when it leaves a stalled movie, under an allocator
// that hands freed memory straight back (ReuseAllocator.cpp). Every frame
// must look as a fresh renderer draws it: nothing of the movie before may
// show through caches that knew it by its addresses.

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "engine/player/Player.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/StageRenderer.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine::render {
namespace {

using test::SwfWriter;

SwfWriter::Placement at(uint16_t id, int32_t xPx, int32_t yPx) {
  SwfWriter::Placement p;
  p.characterId = id;
  p.translate = {{xPx * 20, yPx * 20}};
  return p;
}

// Movies of one build, four boxes moving over three frames, told apart by
// their boxes' sizes and colours: the same tags in the same order, so the
// engine makes and frees the same allocations for each.
std::vector<uint8_t> boxes(const uint32_t (&colours)[4], const int (&sizes)[4]) {
  SwfWriter swf;
  swf.stageSize(80, 60);
  uint16_t ids[4];
  for (int i = 0; i < 4; ++i) ids[i] = swf.defineRectangle(sizes[i], sizes[(i + 1) % 4], colours[i]);
  SwfWriter::Timeline& root = swf.root();
  root.backgroundColor(0x336699);
  for (int i = 0; i < 4; ++i) root.place(uint16_t(i + 1), at(ids[i], 4 + i * 18, 6 + i * 9));
  root.showFrame();
  for (int f = 1; f < 3; ++f) {
    for (int i = 0; i < 4; ++i) root.moveTo(uint16_t(i + 1), (4 + i * 18 - f * 3) * 20, (6 + i * 9 + f * 4) * 20);
    root.showFrame();
  }
  return swf.bytes();
}

TEST(Reload, TheAllocatorHandsAFreedBlockStraightBack) {
  // Without this the test below proves nothing.
  void* a = ::operator new(200);
  ::operator delete(a);
  void* b = ::operator new(200);
  EXPECT_EQ(a, b);
  ::operator delete(b);
}

TEST(Reload, EveryFrameAfterAReloadIsTheNewMoviesOwn) {
  const std::vector<std::vector<uint8_t>> movies = {
      boxes({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}, {10, 20, 14, 8}),
      boxes({0xFFFFFF, 0x202020, 0xFF00FF, 0x00FFFF}, {24, 6, 18, 12}),
  };
  Player player;
  StageRenderer renderer;
  std::optional<FrameBuffer> frame;
  int frames = 0, wrong = 0;
  for (int load = 0; load < 12; ++load) {
    // The same movie again now and then, as a reload at the end of a
    // one-movie playlist does.
    const std::vector<uint8_t>& bytes = movies[(load / 2 + load) % movies.size()];
    ASSERT_TRUE(player.loadFromBytes(bytes)) << player.loadError();
    while (player.readyState() < 4) player.stepFrame();
    // A new frame buffer with every other load, where the old one was.
    if (load % 2 == 0) frame.reset();
    if (!frame) frame.emplace(160, 120);
    for (int f = 0; f < 3; ++f) {
      renderer.draw(player, *frame);
      FrameBuffer expected(160, 120);
      StageRenderer fresh;
      fresh.draw(player, expected);
      ++frames;
      bool same = true;
      for (int y = 0; y < 120 && same; ++y)
        for (int x = 0; x < 160 && same; ++x) same = frame->pixel(x, y) == expected.pixel(x, y);
      if (!same) {
        ++wrong;
        ADD_FAILURE() << "load " << load << ", frame " << f << " differs from a fresh renderer's";
      }
      player.stepFrame();
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << frames << " frames";
}

}  // namespace
}  // namespace engine::render
