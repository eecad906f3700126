#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/audio/SoundSamples.h"

namespace engine::audio {

// What the header of one MPEG audio frame says.
struct Mp3FrameHeader {
  uint32_t rate = 0;     // 8000 to 48000
  uint8_t channels = 0;  // 1 or 2
  uint32_t bytes = 0;    // the whole frame, header included
  uint32_t samples = 0;  // per channel: 1152 for MPEG 1, 576 for 2 and 2.5
};

// Reads the layer III frame header at the start of data; nothing when the
// bytes there are no such header.
std::optional<Mp3FrameHeader> readMp3FrameHeader(std::span<const uint8_t> data);

// Decodes MPEG layer III frames (MPEG 1, 2 and 2.5, every rate) to 16-bit
// samples. Each platform brings its own: libmpg123 natively, the audio
// compression manager's MP3 codec on Windows.
class Mp3Codec {
public:
  virtual ~Mp3Codec() = default;

  // Decodes the frames of data, which start at a frame header, appending
  // at most maxFrames sample frames to out; out's rate and channels are
  // set from the first frame. Damaged frames are skipped as decoders do;
  // false with a reason when nothing could be decoded.
  virtual bool decode(std::span<const uint8_t> data, size_t maxFrames, SoundSamples& out,
                      std::string& error) = 0;

  // The platform's codec, or one that refuses every sound with a clear
  // reason when the build has none.
  static std::unique_ptr<Mp3Codec> createPlatform();
};

} // namespace engine::audio
