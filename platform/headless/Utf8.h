#pragma once

// Text conversions the simulated controls need: UTF-8 (this side of the
// seam) to code points and to UTF-16 (what WM_CHAR carries and edit
// controls count), and back. Invalid bytes and lone surrogates read as
// U+FFFD; nothing throws.

#include <string>

namespace platform::utf8 {

std::u32string decode(const std::string& s);
void append(std::string& out, char32_t c);
std::u16string toUtf16(const std::string& s);
std::string fromUtf16(const std::u16string& s);

}  // namespace platform::utf8
