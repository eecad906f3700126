/*
 * Checks sound decoding against reference decodes read from fixture files: ADPCM must match sample
 * for sample, packet by packet, while MP3 through the platform codec must follow the reference
 * within a small average and worst error once the two are lined up. Each reference is three files
 * under LUMORA_SOUND_FIXTURES: length-prefixed blocks, little-endian 16-bit reference samples, and
 * a text file giving the rate and channel count. Other tests cover cut or limited ADPCM input,
 * refused input, raw PCM formats and MP3 frame header parsing.
 */
#include "engine/audio/SoundDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AdpcmDecoder.h"
#include "engine/audio/Mp3Codec.h"

namespace engine::audio {
namespace {

// The whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A reference sound made by make_sound_fixtures.py.
struct Reference {
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<int16_t> samples;
  uint32_t rate = 0;
  int channels = 0;
};

Reference loadReference(const std::string& name) {
  const std::string base = std::string(LUMORA_SOUND_FIXTURES) + "/" + name;
  Reference r;
  const auto blocks = readFile(base + ".blocks");
  for (size_t at = 0; at + 4 <= blocks.size();) {
    // Each block is a 4-byte little-endian length followed by that many bytes; the top byte is
    // widened to uint32_t before the 24-bit shift so a high bit cannot overflow int, and fewer
    // than 4 trailing bytes are ignored.
    const uint32_t n = blocks[at] | blocks[at + 1] << 8 | blocks[at + 2] << 16 | uint32_t(blocks[at + 3]) << 24;
    r.blocks.emplace_back(blocks.begin() + at + 4, blocks.begin() + at + 4 + n);
    at += 4 + n;
  }
  const auto pcm = readFile(base + ".ref");
  // Samples are little-endian byte pairs; an odd last byte is dropped.
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) r.samples.push_back(int16_t(pcm[i] | pcm[i + 1] << 8));
  // The info file holds the rate, then the channel count.
  std::ifstream(base + ".info") >> r.rate >> r.channels;
  return r;
}

format::SoundFormat formatOf(format::SoundCodec codec, uint32_t rate, bool stereo) {
  format::SoundFormat f;
  f.codec = static_cast<uint8_t>(codec);
  // Rate codes 3, 2 and 1 stand for 44100, 22050 and 11025; any other rate gets 0.
  f.rateCode = rate == 44100 ? 3 : rate == 22050 ? 2 : rate == 11025 ? 1 : 0;
  f.is16Bit = true;
  f.stereo = stereo;
  return f;
}

// ADPCM is exact: each packet of a stream decodes on its own, and every
// sample matches the reference decode.
TEST(SoundDecoder, AdpcmMatchesTheReferenceSampleForSample) {
  for (const char* name : {"adpcm_mono_22050", "adpcm_stereo_44100"}) {
    SCOPED_TRACE(name);
    const Reference ref = loadReference(name);
    ASSERT_FALSE(ref.blocks.empty());
    SoundSamples all;
    for (const auto& block : ref.blocks) {
      SoundSamples part;
      std::string error;
      // Each block is decoded alone and must report the reference rate and channels; the parts are
      // then joined and compared as a whole.
      ASSERT_TRUE(decodeSound(formatOf(format::SoundCodec::Adpcm, ref.rate, ref.channels == 2), block,
                              nullptr, kMaxSoundFrames, part, error));
      EXPECT_EQ(part.rate, ref.rate);
      EXPECT_EQ(part.channels, ref.channels);
      all.samples.insert(all.samples.end(), part.samples.begin(), part.samples.end());
    }
    EXPECT_EQ(all.samples, ref.samples);
  }
}

// A stream cut anywhere gives the whole frames before the cut, and a
// frame limit is kept.
TEST(SoundDecoder, AdpcmCutShortOrLimited) {
  const Reference ref = loadReference("adpcm_mono_22050");
  const auto& block = ref.blocks.front();
  std::vector<int16_t> out;
  EXPECT_EQ(decodeAdpcm(std::span(block).first(1), false, 100000, out), 0u);
  EXPECT_EQ(decodeAdpcm(std::span(block).first(2), false, 100000, out), 0u);  // no whole header
  EXPECT_EQ(decodeAdpcm(std::span(block).first(3), false, 100000, out), 1u);  // the header's sample only
  out.clear();
  // Half a block still yields more than 1000 samples, and they equal the start of the reference.
  const size_t cut = decodeAdpcm(std::span(block).first(block.size() / 2), false, 100000, out);
  EXPECT_GT(cut, 1000u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), ref.samples.begin()));
  out.clear();
  // A limit of 10 frames stops the decode at exactly 10.
  EXPECT_EQ(decodeAdpcm(block, false, 10, out), 10u);
  EXPECT_EQ(out.size(), 10u);
}

// The offset at which b lines up best with a, within a frame of MP3
// (decoders differ in the delay they keep at the start).
long bestOffset(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int channels) {
  long best = 0;
  double bestError = 1e300;
  // Offsets span one MP3 frame of 1152 samples either way. Only the first channel of frames
  // 2000..5999 is compared, and pairs out of range are skipped. The strict less-than keeps the
  // most negative offset among equal errors.
  for (long offset = -1152; offset <= 1152; ++offset) {
    double error = 0;
    for (size_t i = 2000; i < 6000; ++i) {
      const long j = static_cast<long>(i) + offset;
      if (j < 0 || size_t(j) * channels >= b.size() || i * channels >= a.size()) continue;
      error += std::abs(a[i * channels] - b[size_t(j) * channels]);
    }
    if (error < bestError) bestError = error, best = offset;
  }
  return best;
}

// MP3 decoders round differently: the platform's decode must follow the
// reference within a small error, in every MPEG version we carry.
TEST(SoundDecoder, Mp3FollowsTheReferenceDecode) {
  auto codec = Mp3Codec::createPlatform();
  for (const char* name : {"mp3_stereo_44100", "mp3_mono_22050", "mp3_mono_11025"}) {
    SCOPED_TRACE(name);
    const Reference ref = loadReference(name);
    ASSERT_EQ(ref.blocks.size(), 1u);
    std::vector<uint8_t> data = {0, 0};  // DefineSound's seek samples
    data.insert(data.end(), ref.blocks[0].begin(), ref.blocks[0].end());
    const auto f = formatOf(format::SoundCodec::Mp3, ref.rate, ref.channels == 2);
    SoundSamples out;
    std::string error;
    ASSERT_TRUE(decodeSound(f, defineSoundPayload(f, data), codec.get(), kMaxSoundFrames, out, error)) << error;
    EXPECT_EQ(out.rate, ref.rate);
    EXPECT_EQ(out.channels, ref.channels);
    const size_t refFrames = ref.samples.size() / ref.channels;
    // The frame counts may differ by up to two MP3 frames (2 x 1152).
    EXPECT_NEAR(double(out.frames()), double(refFrames), 2304.0);
    const long offset = bestOffset(ref.samples, out.samples, ref.channels);
    double total = 0;
    int worst = 0;
    size_t count = 0;
    // One MP3 frame at each end is left out of the comparison.
    for (size_t i = 1152; i + 1152 < refFrames; ++i) {
      const long j = static_cast<long>(i) + offset;
      if (j < 0 || size_t(j) >= out.frames()) continue;
      for (int c = 0; c < ref.channels; ++c) {
        const int d = std::abs(ref.samples[i * ref.channels + c] - out.samples[size_t(j) * ref.channels + c]);
        total += d;
        worst = std::max(worst, d);
        ++count;
      }
    }
    // At least half the frames must have been compared, so a large offset cannot pass by comparing
    // little.
    ASSERT_GT(count, refFrames / 2);
    EXPECT_LT(total / count, 8.0);
    EXPECT_LT(worst, 256);
  }
}

TEST(SoundDecoder, RefusesWhatItCannotDecode) {
  auto codec = Mp3Codec::createPlatform();
  const std::vector<uint8_t> noise = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  SoundSamples out;
  std::string error;
  // Bytes that are not MP3 data fail, with a message.
  EXPECT_FALSE(decodeSound(formatOf(format::SoundCodec::Mp3, 44100, false), noise, codec.get(), 1000, out, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(decodeSound(formatOf(format::SoundCodec::Nellymoser, 44100, false), noise, codec.get(), 1000, out, error));
  // For an unsupported codec the message names it.
  EXPECT_NE(error.find("Nellymoser"), std::string::npos);
}

TEST(SoundDecoder, PcmIsLittleEndianAndEightBitIsUnsigned) {
  format::SoundFormat f = formatOf(format::SoundCodec::PcmNativeEndian, 11025, true);
  const std::vector<uint8_t> sixteen = {0x01, 0x80, 0xFF, 0x7F, 0x34, 0x12};  // the last frame is cut
  SoundSamples out;
  std::string error;
  ASSERT_TRUE(decodeSound(f, sixteen, nullptr, 100, out, error));
  // 0x8001 is -32767 and 0x7FFF is 32767, making one stereo frame; the last two bytes are only
  // half a frame and are dropped.
  EXPECT_EQ(out.samples, (std::vector<int16_t>{-32767, 32767}));
  f.is16Bit = false;
  f.stereo = false;
  f.codec = static_cast<uint8_t>(format::SoundCodec::PcmLittleEndian);
  ASSERT_TRUE(decodeSound(f, std::vector<uint8_t>{0, 128, 255}, nullptr, 100, out, error));
  // 8-bit samples are unsigned around 128 and scaled by 256: 0 gives -32768, 128 gives 0, and 255
  // gives 127 x 256 = 32512.
  EXPECT_EQ(out.samples, (std::vector<int16_t>{-32768, 0, 32512}));
  EXPECT_EQ(out.rate, 11025u);
}

TEST(SoundDecoder, ReadsMp3FrameHeaders) {
  struct Case {
    uint8_t bytes[4];
    uint32_t rate, channels, size, samples;
  } cases[] = {
      {{0xFF, 0xFB, 0x90, 0x64}, 44100, 2, 417, 1152},  // MPEG 1, 128 kbit/s, joint stereo
      {{0xFF, 0xF3, 0x40, 0xC4}, 22050, 1, 104, 576},   // MPEG 2, 32 kbit/s, mono
      {{0xFF, 0xE3, 0x20, 0xC4}, 11025, 1, 104, 576},   // MPEG 2.5, 16 kbit/s, mono
  };
  for (const auto& c : cases) {
    const auto h = readMp3FrameHeader(c.bytes);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->rate, c.rate);
    EXPECT_EQ(h->channels, c.channels);
    EXPECT_EQ(h->bytes, c.size);
    EXPECT_EQ(h->samples, c.samples);
  }
  const uint8_t layer2[] = {0xFF, 0xFD, 0x90, 0x64}, reserved[] = {0xFF, 0xFB, 0x9C, 0x64};
  EXPECT_FALSE(readMp3FrameHeader(layer2));
  EXPECT_FALSE(readMp3FrameHeader(reserved));
}

} // namespace
} // namespace engine::audio
