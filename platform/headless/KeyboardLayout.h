#pragma once

// The US keyboard layout as TranslateMessage applies it: which character a
// virtual key gives with the Shift and Ctrl states, and which key (and
// Shift) types a character. Characters are UTF-16 code units, as the wide
// API's WM_CHAR carries them.

#include <cstdint>
#include <optional>

namespace platform {

struct KeyStroke {
    std::uint32_t vk = 0;
    bool shift = false;
};

class KeyboardLayout {
public:
    // The character of a key press, none for keys that type nothing
    // (Shift, the arrows, the function keys...). Ctrl with a letter gives
    // its control code (Ctrl+A is 1).
    static std::optional<char16_t> character(std::uint32_t vk, bool shift, bool ctrl);
    // The key that types a character: printable ASCII, and Backspace (8),
    // Tab (9), Enter (13, and 10 as well) and Esc (27); none for any other.
    static std::optional<KeyStroke> keyFor(char32_t c);
};

}  // namespace platform
