// The movie's sound as the host pulls it: the timelines' event sounds at
// the levels Sound objects give their clip and the whole movie, changed
// while they play; stopAllSounds.

#include <gtest/gtest.h>

#include <vector>

#include "engine/player/Player.h"
#include "tests/engine/support/ActionBuilder.h"
#include "tests/engine/support/SwfWriter.h"

namespace engine {
namespace {

using test::ActionBuilder;
using test::SwfWriter;

constexpr uint8_t kNewObject = 0x40, kCallMethod = 0x52, kSetVariable = 0x1D, kGetVariable = 0x1C,
                  kPop = 0x17, kStopSounds = 0x09;

// id 1: a second of a constant 16,000 (uncompressed, 44.1 kHz, mono).
void defineConstantSound(SwfWriter& swf) {
  std::vector<uint8_t> sound = {1, 0, 0x3E};
  const uint32_t frames = 44100;
  for (int i = 0; i < 4; ++i) sound.push_back(uint8_t(frames >> (8 * i)));
  for (uint32_t i = 0; i < frames; ++i) sound.insert(sound.end(), {0x80, 0x3E});  // 16000
  swf.defineRaw(14, sound);
}

// s = new Sound(); s.<method>(argument)
ActionBuilder callOnNewSound(const char* method, double argument) {
  ActionBuilder code;
  code.pushString("s").pushInt(0).pushString("Sound").op(kNewObject).op(kSetVariable);
  code.pushNumber(argument).pushInt(1).pushString("s").op(kGetVariable).pushString(method).op(kCallMethod).op(kPop);
  return code;
}

std::pair<int16_t, int16_t> pullOne(Player& player) {
  int16_t frame[2] = {0, 0};
  player.mixAudio(frame, 1);
  return {frame[0], frame[1]};
}

TEST(MovieSound, EventSoundsPlayAtTheLevelsSoundObjectsSet) {
  SwfWriter swf;
  defineConstantSound(swf);
  // Frame 1 starts the sound at full level, then its script halves the
  // movie's volume; frame 2 pans the movie left; frame 3 stops all sound.
  swf.root().tag(15, {1, 0, 0}).actions(callOnNewSound("setVolume", 50)).showFrame();
  swf.root().actions(callOnNewSound("setPan", -100)).showFrame();
  swf.root().actions(ActionBuilder().op(kStopSounds)).stop().showFrame();

  Player player;
  ASSERT_TRUE(player.loadFromBytes(swf.bytes())) << player.loadError();  // runs frame 1
  EXPECT_FALSE(player.audioIdle());
  EXPECT_EQ(pullOne(player), std::make_pair(int16_t(8000), int16_t(8000)));
  player.stepFrame();
  EXPECT_EQ(pullOne(player), std::make_pair(int16_t(8000), int16_t(0)));
  player.stepFrame();
  EXPECT_TRUE(player.audioIdle());
  EXPECT_EQ(pullOne(player), std::make_pair(int16_t(0), int16_t(0)));
}

}  // namespace
}  // namespace engine
