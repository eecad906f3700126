/*
 * Exercises the Mixer, which sums playing sounds into interleaved stereo 16-bit output: play
 * returns a voice id, mix fills a buffer, and voices can be queried and stopped, with each
 * finished voice reported once through takeEnded. The expected counts show output at 44100 frames
 * a second, sounds at lower rates stretched by interpolation, and PlayOptions setting loops, in
 * and out points counted in 44100-rate frames, a 2x2 channel transform and a level envelope.
 * Helpers build constant sounds and count the frames that carry any sound.
 */
#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::audio {
namespace {

// A sound in which every sample equals value, with frames samples per channel at the given rate
// and channel count.
Mixer::Sound constant(uint32_t rate, int16_t value, size_t frames, uint8_t channels = 1) {
  auto sound = std::make_shared<SoundSamples>();
  sound->rate = rate;
  sound->channels = channels;
  sound->samples.assign(frames * channels, value);
  return sound;
}

// Mixes frames and returns them, interleaved stereo.
std::vector<int16_t> pull(Mixer& mixer, size_t frames) {
  // The buffer starts filled with 12345, so samples the mixer left untouched would not read as
  // silence.
  std::vector<int16_t> out(frames * 2, 12345);
  mixer.mix(out.data(), frames);
  return out;
}

size_t soundingFrames(const std::vector<int16_t>& out) {
  size_t n = 0;
  // A frame counts when either channel is non-zero.
  for (size_t i = 0; i < out.size(); i += 2) n += out[i] != 0 || out[i + 1] != 0;
  return n;
}

// A sound at a quarter of the output rate lasts four times as many output
// frames; loops repeat it, in and out points cut it, and a sound that
// ended is reported once.
TEST(Mixer, PlaysForTheRightNumberOfFrames) {
  // Expected frames: 11025 is a quarter of 44100, so 1000 frames last 4000; at 22050 they last
  // 2000, and three loops give 6000; points 100..600 leave 500; at 22050 the sound spans 2000
  // output frames, so starting at 1000 leaves 1000, played twice.
  struct Case {
    uint32_t rate;
    size_t frames;
    PlayOptions options;
    size_t expected;
  } cases[] = {
      {44100, 1000, {}, 1000},
      {11025, 1000, {}, 4000},
      {22050, 1000, [] { PlayOptions o; o.loops = 3; return o; }(), 6000},
      {44100, 1000, [] { PlayOptions o; o.inPoint44 = 100; o.outPoint44 = 600; return o; }(), 500},
      {22050, 1000, [] { PlayOptions o; o.inPoint44 = 1000; o.loops = 2; return o; }(), 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    Mixer mixer;
    const auto id = mixer.play(constant(c.rate, 1000, c.frames), c.options);
    ASSERT_NE(id, 0u);
    const auto out = pull(mixer, 10000);
    EXPECT_EQ(soundingFrames(out), c.expected);
    // The first output frame already has the full level.
    EXPECT_EQ(out[0], 1000);
    EXPECT_FALSE(mixer.playing(id));
    // The ended voice is reported once; a second call returns nothing.
    EXPECT_EQ(mixer.takeEnded(), std::vector<Mixer::VoiceId>{id});
    EXPECT_TRUE(mixer.takeEnded().empty());
    EXPECT_TRUE(mixer.idle());
  }
}

// Resampling interpolates between the sound's samples.
TEST(Mixer, InterpolatesWhenResampling) {
  auto ramp = std::make_shared<SoundSamples>();
  ramp->rate = 22050;
  ramp->samples = {0, 1000, 2000, 3000};
  Mixer mixer;
  mixer.play(ramp, {});
  const auto out = pull(mixer, 6);
  // At half the output rate each source sample gives two frames, the second halfway to the next
  // sample, and the mono value goes to both channels.
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 12),
            (std::vector<int16_t>{0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 2500, 2500}));
}

// Levels: the channel transform routes and scales, the envelope scales
// along straight lines, and the sum of loud sounds saturates.
TEST(Mixer, AppliesTransformEnvelopeAndSaturation) {
  {
    Mixer mixer;
    auto stereo = std::make_shared<SoundSamples>();
    stereo->channels = 2;
    // Left 1000 and right 3000 in every frame.
    stereo->samples = {1000, 3000, 1000, 3000};
    PlayOptions o;
    o.leftToLeft = 0.5f;
    o.rightToLeft = 0;
    o.leftToRight = 1;
    o.rightToRight = 1;
    mixer.play(stereo, o);
    const auto out = pull(mixer, 1);
    // Left out is 0.5*1000 + 0*3000 = 500; right out is 1*1000 + 1*3000 = 4000.
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], 4000);
  }
  {
    Mixer mixer;
    PlayOptions o;
    // Points at frames 0 and 100, with 32768 as full level: left rises from 0 to full and right
    // falls from full to 0, and past the last point the levels hold.
    o.envelope = {{0, 0, 32768}, {100, 32768, 0}};
    mixer.play(constant(44100, 10000, 400), o);
    const auto out = pull(mixer, 400);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 10000);
    // Halfway, at frame 50, both channels are at half level: 5000.
    EXPECT_EQ(out[2 * 50], 5000);
    EXPECT_EQ(out[2 * 50 + 1], 5000);
    EXPECT_EQ(out[2 * 300], 10000);
    EXPECT_EQ(out[2 * 300 + 1], 0);
  }
  {
    Mixer mixer;
    mixer.play(constant(44100, 30000, 10), {});
    mixer.play(constant(44100, 30000, 10), {});
    // 30000 + 30000 clips to 32767 instead of wrapping.
    EXPECT_EQ(pull(mixer, 1)[0], 32767);
  }
}

TEST(Mixer, StopsByVoiceSoundAndOwnerAndLimitsVoices) {
  Mixer mixer;
  const auto a = constant(44100, 1, 100000), b = constant(44100, 1, 100000);
  PlayOptions owned;
  owned.owner = 7;
  const auto first = mixer.play(a, {});
  // Sound a plays twice, once owned by 7, and b plays once: three voices.
  mixer.play(a, owned);
  mixer.play(b, {});
  EXPECT_TRUE(mixer.playingSound(a.get()));
  mixer.stopOwner(7);
  // Stopping owner 7 removes only that voice.
  EXPECT_EQ(mixer.voiceCount(), 2u);
  mixer.stop(first);
  // With first stopped, no voice plays a.
  EXPECT_FALSE(mixer.playingSound(a.get()));
  mixer.stopSound(b.get());
  EXPECT_TRUE(mixer.idle());
  EXPECT_TRUE(mixer.takeEnded().empty());  // stopped, not ended

  // Voices up to kMaxVoices are accepted; one more is refused with id 0.
  for (size_t i = 0; i < Mixer::kMaxVoices; ++i) EXPECT_NE(mixer.play(a, {}), 0u);
  EXPECT_EQ(mixer.play(a, {}), 0u);
  EXPECT_EQ(mixer.play(std::make_shared<SoundSamples>(), {}), 0u);
  mixer.stopAll();
  const auto silence = pull(mixer, 10);
  // After stopAll only silence is mixed.
  EXPECT_EQ(soundingFrames(silence), 0u);
}

} // namespace
} // namespace engine::audio
