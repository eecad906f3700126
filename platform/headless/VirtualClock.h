#pragma once

// The headless backend's time: it moves only when a test moves it. It gives
// the tick count (GetTickCount), the current UTC time and the local time of
// one fixed time-zone offset (no daylight-saving changes: like
// FileTimeToLocalFileTime, which applies today's offset to any date).
//
// Start: 2024-05-15 14:03:09.000 local time (a Wednesday), offset UTC+8,
// tick count 1,000,000 ms.

#include <cstdint>

#include "platform/Types.h"

namespace platform {

class VirtualClock {
public:
    VirtualClock();

    // Milliseconds since the clock started; only grows.
    std::uint64_t now() const { return m_now; }
    void advance(std::uint64_t ms) { m_now += ms; }

    std::uint32_t tickCount() const { return std::uint32_t(m_tickBase + m_now); }
    void setTickCount(std::uint32_t ticks) { m_tickBase = std::uint64_t(ticks) - m_now; }

    FileTime utcNow() const;
    LocalTime localNow() const;
    // Sets the local date and time of this moment; the day of the week is
    // ignored (it follows from the date).
    void setLocalTime(const LocalTime& local);

    // Minutes east of UTC (UTC+8 is 480).
    int timeZoneOffset() const { return m_offsetMinutes; }
    void setTimeZoneOffset(int minutes) { m_offsetMinutes = minutes; }
    FileTime toLocal(FileTime utc) const;

private:
    std::uint64_t m_now = 0;
    std::uint64_t m_tickBase = 1'000'000;
    FileTime m_startUtc = 0;  // UTC at m_now == 0
    int m_offsetMinutes = 480;
};

}  // namespace platform
