#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/format/Mp3Frames.h"

using engine::format::scanMp3Frames;

namespace {

// One MPEG audio frame: a four-byte header and zeros up to its length.
// b1 and b2 are the header's second and third bytes (version and layer;
// bitrate, rate and padding).
void appendFrame(std::vector<uint8_t>& out, uint8_t b1, uint8_t b2, size_t length) {
  out.insert(out.end(), {0xFF, b1, b2, 0xC4});
  out.resize(out.size() + length - 4, 0);
}

// 0xFB: MPEG 1 layer III; 0x90: 128 kbit/s at 44.1 kHz, 417 bytes.
constexpr uint8_t kMpeg1Layer3 = 0xFB, k128At44 = 0x90;
constexpr size_t k128At44Length = 417;

TEST(Mp3Frames, CountsSamplesPastAnId3TagAndStrayBytes) {
  std::vector<uint8_t> bytes = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 5, 0xFF, 0xFB, 0, 0, 0};  // a 5-byte tag
  for (int i = 0; i < 3; ++i) appendFrame(bytes, kMpeg1Layer3, k128At44, k128At44Length);
  bytes.insert(bytes.end(), {0x12, 0xFF, 0x00});  // junk between frames
  appendFrame(bytes, kMpeg1Layer3, k128At44 | 0x02, k128At44Length + 1);  // padded
  // A frame cut short at the end is not counted.
  appendFrame(bytes, kMpeg1Layer3, k128At44, 100);
  auto frames = scanMp3Frames(bytes);
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->frameCount, 4u);
  EXPECT_EQ(frames->sampleRate, 44100u);
  EXPECT_EQ(frames->sampleCount, 4u * 1152);
  EXPECT_EQ(frames->durationMilliseconds(), 104);  // 4608 samples at 44.1 kHz
}

TEST(Mp3Frames, MpegTwoLayerThreeHasHalfTheSamples) {
  // 0xF3: MPEG 2 layer III; 0x80: 64 kbit/s at 22.05 kHz, 208 bytes.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 2; ++i) appendFrame(bytes, 0xF3, 0x80, 208);
  auto frames = scanMp3Frames(bytes);
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->sampleRate, 22050u);
  EXPECT_EQ(frames->sampleCount, 2u * 576);
}

TEST(Mp3Frames, NoFramesIsNothing) {
  std::vector<uint8_t> text = {'<', 'a', '>', 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(scanMp3Frames(text));
  EXPECT_FALSE(scanMp3Frames({}));
  // An ID3 tag whose size runs past the end.
  std::vector<uint8_t> tag = {'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
  EXPECT_FALSE(scanMp3Frames(tag));
}

}  // namespace
