#pragma once

// Exceptions and the small utility routines of the class library: integer
// text, case, file names, file tests, the command line and date-time values.
//
// Strings are UTF-8. A date-time value (TDateTime) is a double counting days
// from 1899-12-30 00:00, its fraction the time of day, in local time.

#include <cstdint>
#include <exception>
#include <string>

// The root of the library's errors. Message() is the text the application's
// standard error report shows.
class Exception : public std::exception {
public:
    explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
    const std::string& Message() const { return FMessage; }
    void SetMessage(const std::string& Value) { FMessage = Value; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// A silent error: it ends the handler that raised it and shows nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};
[[noreturn]] void Abort();

class EConvertError : public Exception { public: using Exception::Exception; };
class EListError : public Exception { public: using Exception::Exception; };
class EComponentError : public Exception { public: using Exception::Exception; };
class EInvalidOperation : public Exception { public: using Exception::Exception; };

// Integers from text. The accepted form: leading blanks, at most one sign
// ("+" or "-"), then decimal digits, or hexadecimal digits after "$", "x"
// or "X". Nothing may follow the digits. A decimal number must fit a signed
// 32-bit integer; a hexadecimal one may use all 32 bits (so "$FFFFFFFF" is
// -1). Anything else is not an integer.
bool TryStrToInt(const std::string& S, int& Value);
int StrToInt(const std::string& S);  // raises EConvertError
int StrToIntDef(const std::string& S, int Default);
std::string IntToStr(std::int64_t Value);

// Case of the ASCII letters only; every other byte is left as it is.
std::string UpperCase(const std::string& S);
std::string LowerCase(const std::string& S);
// ASCII case-insensitive comparison (A-Z folded to a-z, then bytes compared
// unsigned): the collation of the list control, see TListBox.
int CompareText(const std::string& S1, const std::string& S2);
bool SameText(const std::string& S1, const std::string& S2);
std::string Trim(const std::string& S);

// File names, Windows style. The folder part runs up to and including the
// last "\" or ":" (UTF-8 never has a "\" byte inside a multi-byte
// character, so no character can be cut).
std::string ExtractFilePath(const std::string& FileName);
std::string ExtractFileName(const std::string& FileName);
std::string ExtractFileExt(const std::string& FileName);  // from the last "." of the name, or empty
std::string ChangeFileExt(const std::string& FileName, const std::string& Extension);
std::string IncludeTrailingBackslash(const std::string& S);  // appends "\" unless the last character is one

// Over the system's attribute words: a file exists when its entry exists
// and is not a folder; a folder when its entry has the folder attribute.
bool FileExists(const std::string& FileName);
bool DirectoryExists(const std::string& Name);

// The command line. ParamStr(0) is the program file; ParamStr(i) the i-th
// argument, empty past the last. ParamCount counts the arguments up to the
// first empty one.
std::string ParamStr(int Index);
int ParamCount();

// Date and time.
using TDateTime = double;

constexpr TDateTime OneSecond = 1.0 / 86400.0;

bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);
// Raise EConvertError for a date or time outside the valid ranges
// (years 1..9999).
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
void DecodeDate(TDateTime DateTime, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime DateTime, int& Hour, int& Min, int& Sec, int& MSec);

// The current local date and time, from the system's local time.
TDateTime Now();
TDateTime Date();
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime DateTime);

// Formats a date-time by a pattern:
//   yyyy four-digit year, yy two-digit year,
//   m / mm month (without / with a leading zero), d / dd day,
//   h / hh hour 0-23, n / nn minute, s / ss second, z / zzz milliseconds;
//   m / mm right after an hour token means minutes;
//   text in single or double quotes is copied without the quotes;
//   every other character (":" and "/" included, and all non-ASCII text)
//   is copied unchanged.
std::string FormatDateTime(const std::string& Format, TDateTime DateTime);
