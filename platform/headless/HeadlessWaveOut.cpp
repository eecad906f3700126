/*
 * Models a wave-out queue as a count of frames that drains at m_sound->rate frames per second of
 * virtual clock time. pendingFrames and write drain it through play before they act. write refuses
 * to queue more than kQueueFrames frames. The shared HeadlessSound keeps the frames written, the
 * first recorded samples, the resets and whether the device is open, for tests to read after the
 * device is gone.
 */
#include "platform/headless/HeadlessWaveOut.h"

#include <algorithm>

namespace platform {

HeadlessWaveOut::HeadlessWaveOut(VirtualClock& clock, std::shared_ptr<HeadlessSound> sound)
    : m_clock(clock), m_sound(std::move(sound)), m_playedUntilMs(clock.now()) {
    m_sound->open = true;
}

HeadlessWaveOut::~HeadlessWaveOut() { m_sound->open = false; }

void HeadlessWaveOut::play() {
    const std::uint64_t now = m_clock.now();
    // Example: at rate 44100, 10 ms of virtual time drains 441 frames. While less than one frame's
    // worth has passed, m_playedUntilMs stays put, so the short spans add up instead of being
    // lost.
    const std::size_t played = std::size_t((now - m_playedUntilMs) * m_sound->rate / 1000);
    if (played == 0) {
        return;
    }
    m_pending -= std::min(m_pending, played);
    m_playedUntilMs = now;
}

std::size_t HeadlessWaveOut::pendingFrames() {
    play();
    return m_pending;
}

bool HeadlessWaveOut::write(const std::int16_t* samples, std::size_t frames) {
    play();
    if (m_pending == 0) {
        m_playedUntilMs = m_clock.now();
    }
    if (m_pending + frames > kQueueFrames) {
        return false;
    }
    m_pending += frames;
    m_sound->written += frames;
    const std::size_t room = kMaxRecordedFrames * 2 - std::min(kMaxRecordedFrames * 2, m_sound->recorded.size());
    m_sound->recorded.insert(m_sound->recorded.end(), samples, samples + std::min(room, frames * 2));
    return true;
}

void HeadlessWaveOut::reset() {
    m_pending = 0;
    ++m_sound->resets;
}

}  // namespace platform
