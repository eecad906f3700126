/*
 * Keeps UTC as a fixed origin plus the virtual milliseconds elapsed, so advancing the clock moves
 * UTC and local time together; local time is UTC shifted by the offset in minutes.
 */
#include "platform/headless/VirtualClock.h"

#include "platform/headless/CivilTime.h"

namespace platform {

namespace {
constexpr std::int64_t kTicksPerMinute = std::int64_t(civil::kTicksPerSecond) * 60;
}

VirtualClock::VirtualClock() { setLocalTime(civil::makeLocalTime(2024, 5, 15, 14, 3, 9)); }

FileTime VirtualClock::utcNow() const { return m_startUtc + m_now * civil::kTicksPerMillisecond; }

FileTime VirtualClock::toLocal(FileTime utc) const {
    return FileTime(std::int64_t(utc) + std::int64_t(m_offsetMinutes) * kTicksPerMinute);
}

LocalTime VirtualClock::localNow() const { return civil::breakDown(toLocal(utcNow())); }

void VirtualClock::setLocalTime(const LocalTime& local) {
    // Solves for the origin so that utcNow() at this moment is local time minus the offset: at
    // 480, local 12:00 is 04:00 UTC. A later offset change shifts local time, not UTC.
    const FileTime utc = FileTime(std::int64_t(civil::fileTime(local)) - std::int64_t(m_offsetMinutes) * kTicksPerMinute);
    m_startUtc = utc - m_now * civil::kTicksPerMillisecond;
}

}  // namespace platform
