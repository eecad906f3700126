/*
 * Integer parsing, ASCII case handling and comparison, Windows-style file name splitting, file
 * tests, command-line access and TDateTime arithmetic for the class library. File tests, the
 * command line and the current time go through the platform backend's system interface; the rest
 * is pure computation on strings and numbers. Dates use the proleptic Gregorian calendar, counted
 * in days from 0001-01-01 and then shifted by kDateDelta so that 1899-12-30 is day 0.
 */
#include "components/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Backend.h"

// EAbort derives from Exception, so a handler catching Exception catches this too.
void Abort() { throw EAbort(); }

// --- integers ---------------------------------------------------------------

bool TryStrToInt(const std::string& S, int& Value) {
    // Only space characters are skipped; a tab or a trailing blank makes the text invalid, since
    // nothing may follow the digits.
    std::size_t i = 0;
    while (i < S.size() && S[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < S.size() && (S[i] == '+' || S[i] == '-')) {
        negative = S[i] == '-';
        ++i;
    }
    bool hex = false;
    // The prefix comes after the sign, so "-$10" is -16; "0x10" is rejected because '0' is read as
    // a digit and the 'x' that follows is not one.
    if (i < S.size() && (S[i] == '$' || S[i] == 'x' || S[i] == 'X')) {
        hex = true;
        ++i;
    }
    // Rejects empty text, blanks only, and a sign or prefix with no digits after it.
    if (i >= S.size()) {
        return false;
    }
    std::uint64_t magnitude = 0;
    for (; i < S.size(); ++i) {
        const char c = S[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        magnitude = magnitude * (hex ? 16 : 10) + std::uint64_t(digit);
        // Checked after every digit, so magnitude never grows past 0xFFFFFFFF * 16 + 15 and the
        // 64-bit value cannot overflow.
        if (magnitude > 0xFFFFFFFFull) {
            return false;
        }
    }
    std::int64_t result;
    if (hex) {
        // All 32 bits: the value is read as an unsigned word, then signed.
        const auto word = std::uint32_t(magnitude);
        // The negation wraps in unsigned arithmetic: "-$1" gives word 0xFFFFFFFF, read back as -1;
        // "$80000000" gives INT32_MIN.
        result = std::int32_t(negative ? std::uint32_t(0u - word) : word);
    } else {
        result = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
        // The decimal range is asymmetric: "-2147483648" passes, "2147483648" fails.
        if (result < INT32_MIN || result > INT32_MAX) {
            return false;
        }
    }
    Value = int(result);
    return true;
}

int StrToInt(const std::string& S) {
    int value = 0;
    if (!TryStrToInt(S, value)) {
        throw EConvertError("'" + S + "' is not a valid integer value");
    }
    return value;
}

int StrToIntDef(const std::string& S, int Default) {
    int value = 0;
    return TryStrToInt(S, value) ? value : Default;
}

std::string IntToStr(std::int64_t Value) { return std::to_string(Value); }

// --- text -------------------------------------------------------------------

std::string UpperCase(const std::string& S) {
    std::string r = S;
    for (char& c : r) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return r;
}

std::string LowerCase(const std::string& S) {
    std::string r = S;
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return r;
}

// Example: "apple" against "Banana" folds 'B' to 'b', and 'a' < 'b' gives -1. "abc" against "ABCD"
// matches over three bytes, so the shorter string sorts first and the result is -1.
int CompareText(const std::string& S1, const std::string& S2) {
    const std::size_t n = std::min(S1.size(), S2.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto a = static_cast<unsigned char>(S1[i]);
        auto b = static_cast<unsigned char>(S2[i]);
        if (a >= 'A' && a <= 'Z') {
            a = static_cast<unsigned char>(a - 'A' + 'a');
        }
        if (b >= 'A' && b <= 'Z') {
            b = static_cast<unsigned char>(b - 'A' + 'a');
        }
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    if (S1.size() == S2.size()) {
        return 0;
    }
    return S1.size() < S2.size() ? -1 : 1;
}

bool SameText(const std::string& S1, const std::string& S2) { return CompareText(S1, S2) == 0; }

std::string Trim(const std::string& S) {
    std::size_t b = 0;
    std::size_t e = S.size();
    // Every byte up to 0x20 (space and the control characters) is stripped; UTF-8 lead and
    // continuation bytes are all 0x80 or above, so non-ASCII text is kept whole.
    while (b < e && static_cast<unsigned char>(S[b]) <= ' ') {
        ++b;
    }
    while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ') {
        --e;
    }
    return S.substr(b, e - b);
}

// --- file names -------------------------------------------------------------

namespace {

std::size_t folderEnd(const std::string& FileName) {
    // A forward slash is not a separator. For "C:\dir\a.txt" the last backslash is at 6, so the
    // folder part is "C:\dir\" and the name is "a.txt"; for "C:a.txt" the folder part is "C:".
    const auto pos = FileName.find_last_of("\\:");
    return pos == std::string::npos ? 0 : pos + 1;
}

}  // namespace

std::string ExtractFilePath(const std::string& FileName) { return FileName.substr(0, folderEnd(FileName)); }

std::string ExtractFileName(const std::string& FileName) { return FileName.substr(folderEnd(FileName)); }

std::string ExtractFileExt(const std::string& FileName) {
    const auto start = folderEnd(FileName);
    const auto dot = FileName.rfind('.');
    // A dot before start lies in a folder name, so "C:\v1.2\readme" has no extension.
    if (dot == std::string::npos || dot < start) {
        return {};
    }
    return FileName.substr(dot);
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Extension) {
    const auto start = folderEnd(FileName);
    auto dot = FileName.rfind('.');
    if (dot == std::string::npos || dot < start) {
        // Without an extension, Extension is appended to the whole name.
        dot = FileName.size();
    }
    return FileName.substr(0, dot) + Extension;
}

std::string IncludeTrailingBackslash(const std::string& S) {
    // An empty string becomes "\".
    if (!S.empty() && S.back() == '\\') {
        return S;
    }
    return S + "\\";
}

bool FileExists(const std::string& FileName) {
    const auto attributes = platform::current().system().fileAttributes(FileName);
    // A missing attribute word, for an entry that was not found, makes both tests false.
    return attributes && (*attributes & platform::win::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& Name) {
    const auto attributes = platform::current().system().fileAttributes(Name);
    return attributes && (*attributes & platform::win::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// --- command line -----------------------------------------------------------

std::string ParamStr(int Index) {
    auto& system = platform::current().system();
    if (Index == 0) {
        return system.moduleFileName();
    }
    const auto args = system.commandLineArguments();
    // The argument list excludes the program file, so argument i is args[i - 1]; negative indexes
    // and indexes past the end give empty text.
    if (Index < 0 || std::size_t(Index) > args.size()) {
        return {};
    }
    return args[std::size_t(Index) - 1];
}

int ParamCount() {
    const auto args = platform::current().system().commandLineArguments();
    int count = 0;
    // Arguments after the first empty one are not counted, even though ParamStr still returns
    // them.
    while (std::size_t(count) < args.size() && !args[std::size_t(count)].empty()) {
        ++count;
    }
    return count;
}

// --- date and time ----------------------------------------------------------

namespace {

// Days from 0001-01-01 to 1899-12-30, the origin of TDateTime.
constexpr std::int64_t kDateDelta = 693593;

std::int64_t daysBeforeYear(int year) {
    // Counts the leap days of years 1..year-1 by the Gregorian rule: year 1 gives 0, year 2 gives
    // 365.
    const std::int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

}  // namespace

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInMonth(int Year, int Month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12) {
        return 0;
    }
    return days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

TDateTime EncodeDate(int Year, int Month, int Day) {
    // Day is checked against DaysInMonth, so February 29 is accepted only in leap years.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) {
        throw EConvertError("Invalid argument to date encode");
    }
    std::int64_t days = daysBeforeYear(Year);
    for (int m = 1; m < Month; ++m) {
        days += DaysInMonth(Year, m);
    }
    days += Day - 1;
    // Example: 1899-12-30 gives 693230 days before 1899, plus 334 for January to November, plus
    // 29, which is 693593; minus kDateDelta that is 0.
    return TDateTime(days - kDateDelta);
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999) {
        throw EConvertError("Invalid argument to time encode");
    }
    // Gives only the fraction of a day, with no date part: 12:00:00.000 is 43200000 / 86400000 =
    // 0.5.
    return (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / 86400000.0;
}

void DecodeDate(TDateTime DateTime, int& Year, int& Month, int& Day) {
    // trunc rounds toward zero, so -0.5 falls on day 0 (1899-12-30).
    std::int64_t days = std::int64_t(std::trunc(DateTime)) + kDateDelta;  // days since 0001-01-01
    if (days < 0) {
        Year = Month = Day = 0;
        return;
    }
    // 400-year cycles, then centuries, 4-year cycles and years.
    const std::int64_t d400 = 146097;
    const std::int64_t d100 = 36524;
    const std::int64_t d4 = 1461;
    std::int64_t year = 1 + 400 * (days / d400);
    days %= d400;
    std::int64_t c = days / d100;
    // c is 4 only on the last day of a 400-year cycle (day 146096). That day is December 31 of a
    // year divisible by 400, and it belongs to the fourth century, not a fifth.
    if (c == 4) {
        c = 3;
    }
    year += 100 * c;
    days -= c * d100;
    year += 4 * (days / d4);
    days %= d4;
    std::int64_t y = days / 365;
    // In the same way, y is 4 only on day 1460 of a 4-year cycle, December 31 of its leap year.
    if (y == 4) {
        y = 3;
    }
    year += y;
    days -= y * 365;
    int month = 1;
    // Trace for DateTime 0: 693593 days give year 1601 with 109205 left, then 1801 with 36157,
    // then 1897 with 1093, then 1899 with 363. Taking off January to November leaves 29, so the
    // date is December 30.
    while (days >= DaysInMonth(int(year), month)) {
        days -= DaysInMonth(int(year), month);
        ++month;
    }
    Year = int(year);
    Month = month;
    Day = int(days) + 1;
}

void DecodeTime(TDateTime DateTime, int& Hour, int& Min, int& Sec, int& MSec) {
    // For negative values the fraction's magnitude is used, so -1.25 decodes as 06:00.
    const double fraction = std::fabs(DateTime - std::trunc(DateTime));
    auto ms = std::int64_t(std::llround(fraction * 86400000.0));
    // Rounding a fraction just below 1.0 can reach a whole day; the clamp keeps the result at
    // 23:59:59.999 rather than hour 24.
    if (ms >= 86400000) {
        ms = 86399999;
    }
    Hour = int(ms / 3600000);
    Min = int(ms / 60000 % 60);
    Sec = int(ms / 1000 % 60);
    MSec = int(ms % 1000);
}

TDateTime Now() {
    const auto t = platform::current().system().localTime();
    return EncodeDate(t.year, t.month, t.day) + EncodeTime(t.hour, t.minute, t.second, t.milliseconds);
}

TDateTime Date() {
    const auto t = platform::current().system().localTime();
    return EncodeDate(t.year, t.month, t.day);
}

int DayOfWeek(TDateTime DateTime) {
    // Day 0 (1899-12-30) was a Saturday.
    const auto day = std::int64_t(std::trunc(DateTime));
    // The double modulo keeps negative days in 0..6: day 0 gives 6 + 1 = 7 (Saturday), and day 1
    // gives 1 (Sunday).
    return int(((day - 1) % 7 + 7) % 7) + 1;
}

std::string FormatDateTime(const std::string& Format, TDateTime DateTime) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(DateTime, year, month, day);
    DecodeTime(DateTime, hour, minute, second, msec);

    auto number = [](int value, int width) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
        return std::string(buffer);
    };

    std::string out;
    // Decides whether the next 'm' run means minutes.
    bool afterHour = false;
    std::size_t i = 0;
    while (i < Format.size()) {
        const char c = Format[i];
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        // Counts the consecutive repeats of one letter from i, in either case.
        auto runLength = [&](char letter) {
            std::size_t n = 0;
            while (i + n < Format.size()) {
                char d = Format[i + n];
                if (d >= 'A' && d <= 'Z') {
                    d = char(d - 'A' + 'a');
                }
                if (d != letter) {
                    break;
                }
                ++n;
            }
            return n;
        };
        // A quote with no closing partner copies the rest of the pattern.
        if (c == '\'' || c == '"') {
            const auto close = Format.find(c, i + 1);
            const auto end = close == std::string::npos ? Format.size() : close;
            out.append(Format, i + 1, end - i - 1);
            i = close == std::string::npos ? Format.size() : close + 1;
            continue;
        }
        // A run of one token letter: its value, short or long.
        auto token = [&](char letter, int value, std::size_t longFrom, int shortWidth, int longWidth) {
            const auto n = runLength(letter);
            // "%0*d" pads to the width but never cuts, so a minute of 5 is "5" for "n" and "05"
            // for "nn".
            out += number(value, n >= longFrom ? longWidth : shortWidth);
            i += n;
            // Only an h token sets afterHour, and every other token clears it. Literal and quoted
            // text leave it unchanged, so "hh:mm" shows minutes while "hh dd mm" shows the month.
            afterHour = letter == 'h';
        };
        switch (lower) {
        // "y" and "yy" give year % 100 in two digits; three or more letters give the full year in
        // four.
        case 'y': token('y', runLength('y') <= 2 ? year % 100 : year, 3, 2, 4); continue;
        case 'm': token('m', afterHour ? minute : month, 2, 1, 2); continue;
        case 'd': token('d', day, 2, 1, 2); continue;
        case 'h': token('h', hour, 2, 1, 2); continue;
        case 'n': token('n', minute, 2, 1, 2); continue;
        case 's': token('s', second, 2, 1, 2); continue;
        // "z" and "zz" print milliseconds unpadded; only three or more letters pad to three
        // digits.
        case 'z': token('z', msec, 3, 1, 3); continue;
        default:
            out += c;
            ++i;
        }
    }
    return out;
}
