#pragma once

// Calendar arithmetic on Windows' FILETIME scale (100-ns intervals since
// 1601-01-01), proleptic Gregorian, no time zone: the caller decides whether
// a value is UTC or local. The day count follows Howard Hinnant's
// days-from-civil algorithm (public domain, "chrono-Compatible Low-Level
// Date Algorithms").

#include <cstdint>
#include <optional>

#include "platform/Types.h"

namespace platform::civil {

constexpr FileTime kTicksPerMillisecond = 10'000;
constexpr FileTime kTicksPerSecond = 10'000'000;
constexpr FileTime kTicksPerDay = kTicksPerSecond * 86'400;

// Days from 1601-01-01 to the given date (negative before it).
constexpr std::int64_t daysFrom1601(int year, int month, int day) {
    const std::int64_t y = std::int64_t(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysFrom1970 = era * 146097 + doe - 719468;
    return daysFrom1970 + 134774;  // 1601-01-01 .. 1970-01-01
}

// The FILETIME of a date and time; fields outside their ranges carry over
// (hour 25 is the next day's 1 o'clock). Dates before 1601 give 0.
constexpr FileTime fileTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int milliseconds = 0) {
    const std::int64_t ms = ((daysFrom1601(year, month, day) * 24 + hour) * 60 + minute) * 60'000 +
                            std::int64_t(second) * 1000 + milliseconds;
    return ms < 0 ? 0 : FileTime(ms) * kTicksPerMillisecond;
}

// The broken-down date and time of a FILETIME, with its day of the week.
LocalTime breakDown(FileTime t);

// The FILETIME of a broken-down time (its day of the week is ignored).
FileTime fileTime(const LocalTime& t);

// A LocalTime for the given date and time, day of the week filled in.
LocalTime makeLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int milliseconds = 0);

// FileTimeToDosDateTime: date << 16 | time, seconds halved; none outside
// 1980-01-01 .. 2107-12-31.
std::optional<std::uint32_t> dosDateTime(FileTime t);

}  // namespace platform::civil
