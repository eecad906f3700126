#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine::audio {

// Decodes the ADPCM of SWF sounds: a 2-bit code size (2 to 5 bits per
// sample), then packets of 4096 frames, each opening with a 16-bit sample
// and a 6-bit step index per channel that reset the predictor. The last
// packet may be short; a packet cut inside its header ends the sound.
// Appends at most maxFrames frames to out (channels interleaved) and
// returns the number of frames appended.
size_t decodeAdpcm(std::span<const uint8_t> data, bool stereo, size_t maxFrames,
                   std::vector<int16_t>& out);

} // namespace engine::audio
