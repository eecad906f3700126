/*
 * Converts between UTF-8, UTF-16 and the system code page with the two-pass Win32 pattern: ask for
 * the needed length first, then convert into a buffer of exactly that size. Empty input returns
 * empty before any system call. A conversion that reports zero or failure gives an empty string
 * rather than an error; only an input longer than INT_MAX units throws.
 */
#include "platform/win32/TextConversion.h"

#include "platform/win32/WindowsApi.h"

#include <climits>
#include <stdexcept>

namespace platform::win32 {

namespace {

// The conversion calls take int lengths; longer texts are refused rather
// than silently cut.
int checkedLength(std::size_t length) {
    if (length > std::size_t(INT_MAX)) {
        throw std::length_error("text too long to convert");
    }
    return int(length);
}

std::wstring multiByteToWide(UINT codePage, std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = checkedLength(text.size());
    // With a null output buffer the call returns the number of units needed; the explicit length
    // means no terminator is counted or written.
    const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    // A zero or negative result, meaning failure, yields an empty string.
    std::wstring out(std::size_t(needed > 0 ? needed : 0), L'\0');
    if (needed > 0) {
        MultiByteToWideChar(codePage, 0, text.data(), length, out.data(), needed);
    }
    return out;
}

std::string wideToMultiByte(UINT codePage, std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = checkedLength(text.size());
    const int needed = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(needed > 0 ? needed : 0), '\0');
    if (needed > 0) {
        WideCharToMultiByte(codePage, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
    }
    return out;
}

}  // namespace

std::wstring toWide(std::string_view utf8) { return multiByteToWide(CP_UTF8, utf8); }
std::string toUtf8(std::wstring_view wide) { return wideToMultiByte(CP_UTF8, wide); }
std::string toAnsi(std::wstring_view wide) { return wideToMultiByte(CP_ACP, wide); }
std::wstring fromAnsi(std::string_view ansi) { return multiByteToWide(CP_ACP, ansi); }

std::string cutAnsi(std::string_view ansi, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < ansi.size()) {
        // A lead byte of the system code page starts a two-byte character and is taken together
        // with the byte after it.
        const std::size_t step = IsDBCSLeadByte(BYTE(ansi[end])) ? 2 : 1;
        // Example: a lead byte at index 4 with maxBytes 5 gives end + 2 = 6 > 5, so the result is
        // the first 4 bytes; a lead byte that is the input's last byte is also left out.
        if (end + step > maxBytes || end + step > ansi.size()) {
            break;
        }
        end += step;
    }
    return std::string(ansi.substr(0, end));
}

}  // namespace platform::win32
