#pragma once

#include <string>
#include <string_view>

namespace engine::script {

// Text of movies before SWF 6, which carry it in the system's ANSI code
// page rather than in UTF-8. The machine keeps such text as the bytes the
// movie gave; where it leaves the machine (trace) Flash shows it as the
// code page reads it. The code page here is Windows-1252, the one of the
// systems the reference traces come from.

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF).
bool isUtf8(std::string_view text);

// Windows-1252 bytes as UTF-8; the five bytes the code page leaves
// undefined stand for the C1 controls of the same value, as Windows maps
// them.
std::string windows1252ToUtf8(std::string_view bytes);

// A SWF 5 movie's text as Flash shows it: kept when it already reads as
// UTF-8 (as compilers that write UTF-8 into old movies leave it), else
// read in the code page.
std::string legacyTextToUtf8(std::string_view bytes);

}  // namespace engine::script
