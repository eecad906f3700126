#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace engine::format {

// What the frame headers of an MPEG audio file (MP3 and its layer I and
// II kin) say: how many samples it holds and at what rate. The frames are
// walked, not decoded; an ID3v2 tag in front is skipped, and bytes that
// are no frame header are stepped over until one is found again.
struct Mp3Frames {
  uint32_t sampleRate = 0;
  uint64_t sampleCount = 0;
  uint32_t frameCount = 0;

  // Milliseconds of sound, rounded as Flash shows a loaded sound's length.
  double durationMilliseconds() const;
};

// nullopt when the bytes hold no frame at all.
std::optional<Mp3Frames> scanMp3Frames(std::span<const uint8_t> bytes);

}  // namespace engine::format
