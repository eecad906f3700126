// Movies that once crashed the engine while playing or drawing (fuzzer
// finds): each in fixtures/found is played for a few frames and every
// frame drawn, at two sizes and with and without anti-aliasing. NAME.txt
// beside each says what it broke. Under the sanitizer build these would
// stop the test at the fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/player/Player.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/StageRenderer.h"

namespace engine::render {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(FoundMovies, EachPlaysAndDrawsItsFirstFrames) {
  fs::path dir = fs::path(LUMORA_ENGINE_FIXTURES) / "found";
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".swf") continue;
    ++count;
    const std::string name = entry.path().stem().string();
    EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".txt"))) << name << ": no note";
    for (engine::Quality quality : {engine::Quality::High, engine::Quality::Low}) {
      Player player;
      player.loadFromBytes(readFile(entry.path()));
      for (int turn = 0; turn < 16 && player.readyState() < 4; ++turn) player.stepFrame();
      ASSERT_EQ(player.readyState(), 4) << name;
      player.setQuality(quality);
      StageRenderer renderer;
      FrameBuffer small(64, 48), odd(37, 23);
      for (int frame = 0; frame < 8; ++frame) {
        FrameBuffer& target = frame % 2 ? odd : small;
        // The first draw into each buffer always paints it.
        if (frame < 2) {
          EXPECT_TRUE(renderer.draw(player, target)) << name << " frame " << frame;
        } else {
          renderer.draw(player, target);
        }
        EXPECT_GE(player.currentFrame(), 0) << name;
        EXPECT_LT(player.currentFrame(), player.totalFrames()) << name;
        player.stepFrame();
      }
    }
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace engine::render
