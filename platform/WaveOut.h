#pragma once

// A sound output device, as the wave-out calls of Windows drive one
// (waveOutOpen on the wave mapper, waveOutWrite of prepared buffers,
// waveOutReset): 16-bit stereo at one rate. Writing never waits: what
// does not fit in the device's queue is refused.

#include <cstddef>
#include <cstdint>

namespace platform {

class WaveOut {
public:
    virtual ~WaveOut() = default;

    // Frames written and not yet played.
    virtual std::size_t pendingFrames() = 0;
    // Queues frames of interleaved stereo; false when the queue is full or
    // the device refused them (the frames are then dropped).
    virtual bool write(const std::int16_t* samples, std::size_t frames) = 0;
    // Stops at once and drops what is queued.
    virtual void reset() = 0;
};

}  // namespace platform
