#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::audio {

// Decoded sound: signed 16-bit samples at the sound's own rate, the
// channels of a frame side by side (left, right). The mixer resamples.
struct SoundSamples {
  uint32_t rate = 44100;
  uint8_t channels = 1;
  std::vector<int16_t> samples;

  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// The most sample frames one sound may decode to: ten minutes at 44.1 kHz,
// 106 MB of stereo samples. Longer sounds are cut with a warning.
inline constexpr size_t kMaxSoundFrames = 44100u * 600u;

} // namespace engine::audio
