#pragma once

// Texts cross the seam as UTF-8 and reach Windows as UTF-16 through the
// wide API. The system (ANSI) code page appears only where a byte string is
// part of the contract: profile values cut to a byte count, and the entry
// of a password library that takes an ANSI string.

#include <string>
#include <string_view>

namespace platform::win32 {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

// The system code page (CP_ACP). Characters it lacks become its default
// character, as Windows' own conversion does.
std::string toAnsi(std::wstring_view wide);
std::wstring fromAnsi(std::string_view ansi);

// The longest prefix of an ANSI string that fits in maxBytes without
// splitting a double-byte character.
std::string cutAnsi(std::string_view ansi, std::size_t maxBytes);

}  // namespace platform::win32
