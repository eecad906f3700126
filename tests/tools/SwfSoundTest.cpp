// swfsound on a movie made for the purpose: an ADPCM sound stream at
// 660 Hz from the first frame, and an MP3 event sound at 440 Hz started
// later. The WAV it writes must hold each tone when the movie plays it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/engine/support/SwfWriter.h"

namespace {

namespace fs = std::filesystem;
using engine::test::SwfWriter;

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The blocks of a reference sound (make_sound_fixtures.py).
std::vector<std::vector<uint8_t>> blocksOf(const std::string& name) {
  const auto bytes = readFile(fs::path(LUMORA_SOUND_FIXTURES) / (name + ".blocks"));
  std::vector<std::vector<uint8_t>> blocks;
  for (size_t at = 0; at + 4 <= bytes.size();) {
    const uint32_t n = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
    blocks.emplace_back(bytes.begin() + at + 4, bytes.begin() + at + 4 + n);
    at += 4 + n;
  }
  return blocks;
}

// The power of one frequency in a stretch of one channel (Goertzel),
// relative to the stretch's total power.
double share(const std::vector<int16_t>& stereo, int channel, double from, double to, double hz) {
  const size_t a = size_t(from * 44100), b = size_t(to * 44100);
  const double k = 2 * std::cos(2 * M_PI * hz / 44100);
  double s1 = 0, s2 = 0, energy = 0;
  for (size_t i = a; i < b; ++i) {
    const double x = stereo[2 * i + size_t(channel)];
    const double s0 = x + k * s1 - s2;
    s2 = s1;
    s1 = s0;
    energy += x * x;
  }
  const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
  return energy > 0 ? power / (energy * double(b - a) / 2) : 0;
}

TEST(SwfSound, WritesTheStreamAndTheEventSoundAtTheirTimes) {
  const auto stream = blocksOf("adpcm_mono_22050_660");
  const auto mp3 = blocksOf("mp3_mono_22050");
  ASSERT_GE(stream.size(), 5u);
  ASSERT_EQ(mp3.size(), 1u);

  // One ADPCM packet (4096 samples at 22.05 kHz) per frame: 1378/256 fps.
  SwfWriter swf;
  swf.frameRate(1378 / 256.0);
  std::vector<uint8_t> sound = {1, 0, 0x2A};  // id 1: MP3, 22 kHz, 16-bit, mono
  const uint32_t samples = 22050;
  for (int i = 0; i < 4; ++i) sound.push_back(uint8_t(samples >> (8 * i)));
  sound.insert(sound.end(), {0, 0});  // seek samples
  sound.insert(sound.end(), mp3[0].begin(), mp3[0].end());
  swf.defineRaw(14, sound);
  auto& root = swf.root();
  root.tag(45, {0x0A, 0x1A, 0x00, 0x10});  // SoundStreamHead2: ADPCM, 22 kHz, mono, 4096 per block
  for (int frame = 0; frame < 16; ++frame) {
    if (size_t(frame) < stream.size()) root.tag(19, stream[size_t(frame)]);
    if (frame == 8) root.tag(15, {1, 0, 0});  // StartSound 1 (at 1.49 s)
    root.showFrame();
  }
  fs::path dir = fs::temp_directory_path() / ("lumora-swfsound-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    const auto bytes = swf.bytes();
    std::ofstream(dir / "tones.swf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const std::string command = std::string("'") + LUMORA_SWFSOUND + "' --seconds 3 -o '" +
                              (dir / "tones.wav").string() + "' '" + (dir / "tones.swf").string() +
                              "' 2>'" + (dir / "err").string() + "'";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
  const auto wav = readFile(dir / "tones.wav");
  fs::remove_all(dir);

  ASSERT_EQ(wav.size(), 44u + 3 * 44100 * 4);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
  std::vector<int16_t> pcm((wav.size() - 44) / 2);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);

  // The stream alone, then the event sound alone, on both channels.
  for (int channel : {0, 1}) {
    EXPECT_GT(share(pcm, channel, 0.1, 0.8, 660), 0.8);
    EXPECT_LT(share(pcm, channel, 0.1, 0.8, 440), 0.05);
    EXPECT_GT(share(pcm, channel, 1.7, 2.3, 440), 0.8);
    EXPECT_LT(share(pcm, channel, 1.7, 2.3, 660), 0.05);
  }
  // Silence between the two, and after the event sound.
  EXPECT_EQ(share(pcm, 0, 1.2, 1.45, 440) + share(pcm, 0, 1.2, 1.45, 660), 0);
  EXPECT_EQ(share(pcm, 0, 2.6, 2.9, 440), 0);
}

TEST(SwfSound, RefusesBadArguments) {
  for (const char* arguments : {"", "movie.swf", "--seconds 0 -o x.wav movie.swf", "-o"}) {
    const std::string command = std::string("'") + LUMORA_SWFSOUND + "' " + arguments + " 2>/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << arguments;
  }
}

}  // namespace
