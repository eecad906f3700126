#pragma once

// The simulated sound device: it plays in step with the virtual clock and
// keeps what was written, for tests to read back (the first
// kMaxRecordedFrames frames). Its queue holds kQueueFrames frames, as a
// wave-out driver's prepared buffers would.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/WaveOut.h"
#include "platform/headless/VirtualClock.h"

namespace platform {

// What tests see of the device: shared with the device, which may be
// gone (closed) when they look.
struct HeadlessSound {
    std::uint32_t rate = 0;
    std::vector<std::int16_t> recorded;  // interleaved stereo
    std::size_t written = 0;             // frames, all of them
    int resets = 0;
    bool open = false;
};

class HeadlessWaveOut : public WaveOut {
public:
    static constexpr std::size_t kQueueFrames = 44100;
    static constexpr std::size_t kMaxRecordedFrames = 44100 * 120;

    HeadlessWaveOut(VirtualClock& clock, std::shared_ptr<HeadlessSound> sound);
    ~HeadlessWaveOut() override;

    std::size_t pendingFrames() override;
    bool write(const std::int16_t* samples, std::size_t frames) override;
    void reset() override;

private:
    VirtualClock& m_clock;
    std::shared_ptr<HeadlessSound> m_sound;
    // The queue empties in real (virtual) time from the moment it last
    // started playing.
    std::uint64_t m_playedUntilMs = 0;
    std::size_t m_pending = 0;
    void play();
};

}  // namespace platform
