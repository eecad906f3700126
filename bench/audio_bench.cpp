// Sound benchmarks: what the movie's sound costs the machine.
//
// BM_MixEightVoices mixes one second of output (44.1 kHz stereo, in the
// 1,024-frame slices a host pulls) from eight sounds playing at once, each
// a 22.05 kHz stereo sound resampled and panned, with an envelope on half
// of them: the steady cost of a movie with eight sounds. The counter
// core_share is the part of one core that second of sound takes (shown as
// a time: 2 ms is 0.2 %).
//
// BM_DecodeMp3 decodes one second of 44.1 kHz stereo MP3 (64 kbit/s, made
// by ffmpeg for the tests) through the platform's codec: the cost paid
// once per sound, when it first plays. Skipped when the test sounds were
// not built.

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/Mp3Codec.h"

namespace {

using engine::audio::Mixer;
using engine::audio::SoundSamples;

std::shared_ptr<const SoundSamples> tone(double hz, double seconds) {
  auto sound = std::make_shared<SoundSamples>();
  sound->rate = 22050;
  sound->channels = 2;
  const size_t frames = size_t(seconds * sound->rate);
  sound->samples.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const auto s = int16_t(8000 * std::sin(2 * M_PI * hz * double(i) / sound->rate));
    sound->samples[2 * i] = s;
    sound->samples[2 * i + 1] = int16_t(-s);
  }
  return sound;
}

void BM_MixEightVoices(benchmark::State& state) {
  std::vector<std::shared_ptr<const SoundSamples>> sounds;
  for (int i = 0; i < 8; ++i) sounds.push_back(tone(220.0 * (i + 1), 60));
  std::vector<int16_t> out(1024 * 2);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Mixer mixer;
    for (int i = 0; i < 8; ++i) {
      engine::audio::PlayOptions options;
      options.leftToLeft = 0.5f + 0.05f * float(i);
      options.rightToRight = 1.0f - 0.05f * float(i);
      if (i % 2) options.envelope = {{0, 0, 0}, {44100, 32768, 32768}};
      mixer.play(sounds[size_t(i)], options);
    }
    state.ResumeTiming();
    for (size_t done = 0; done < Mixer::kRate; done += 1024) mixer.mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
    seconds += 1;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * Mixer::kRate);
  // Time per second of sound is the share of a core.
  state.counters["core_share"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixEightVoices)->Unit(benchmark::kMillisecond);

void BM_DecodeMp3(benchmark::State& state) {
  std::ifstream in(std::string(LUMORA_SOUND_FIXTURES) + "/mp3_stereo_44100.mp3", std::ios::binary);
  const std::vector<uint8_t> mp3{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (mp3.empty()) {
    state.SkipWithError("the test sounds were not built");
    return;
  }
  auto codec = engine::audio::Mp3Codec::createPlatform();
  for (auto _ : state) {
    SoundSamples out;
    std::string error;
    if (!codec->decode(mp3, engine::audio::kMaxSoundFrames, out, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(out.samples.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 44100);
}
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
