/*
 * Turns FILETIME tick counts back into calendar fields and packs them into the DOS date-time
 * format. breakDown inverts the header's daysFrom1601, and the other functions go through it or
 * through the header's fileTime.
 */
#include "platform/headless/CivilTime.h"

namespace platform::civil {

LocalTime breakDown(FileTime t) {
    // Gives whole days and the milliseconds into the last day; ticks below a millisecond are
    // dropped.
    const std::int64_t days = std::int64_t(t / kTicksPerDay);
    const std::int64_t msOfDay = std::int64_t((t % kTicksPerDay) / kTicksPerMillisecond);

    // Inverse of daysFrom1601 (civil-from-days).
    const std::int64_t z = days - 134774 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);

    LocalTime out;
    out.year = int(y);
    out.month = int(m);
    out.day = int(d);
    // With Monday as 1, Sunday comes out as 0 and Saturday as 6.
    out.dayOfWeek = int((days + 1) % 7);  // 1601-01-01 was a Monday
    out.hour = int(msOfDay / 3'600'000);
    out.minute = int(msOfDay / 60'000 % 60);
    out.second = int(msOfDay / 1000 % 60);
    out.milliseconds = int(msOfDay % 1000);
    return out;
}

FileTime fileTime(const LocalTime& t) {
    return fileTime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds);
}

LocalTime makeLocalTime(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
    return breakDown(fileTime(year, month, day, hour, minute, second, milliseconds));
}

std::optional<std::uint32_t> dosDateTime(FileTime t) {
    const LocalTime lt = breakDown(t);
    // The 7-bit year field counts 0 to 127 from 1980, so years outside 1980 to 2107 give no value.
    if (lt.year < 1980 || lt.year > 2107) {
        return std::nullopt;
    }
    // For example, 2000-01-02 03:04:06 packs as date (20<<9)|(1<<5)|2 = 10274 and time
    // (3<<11)|(4<<5)|3 = 6275. An odd second loses its low bit.
    const std::uint32_t date = std::uint32_t((lt.year - 1980) << 9 | lt.month << 5 | lt.day);
    const std::uint32_t time = std::uint32_t(lt.hour << 11 | lt.minute << 5 | lt.second / 2);
    return date << 16 | time;
}

}  // namespace platform::civil
