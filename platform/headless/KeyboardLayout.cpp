/*
 * Maps virtual keys to the characters the US layout types, and characters back to a key and Shift
 * state. Both directions use the same punctuation table and shifted-digit string. Any printable
 * ASCII character therefore maps through keyFor() and then character() with that Shift state back
 * to itself. character() tests letters before it looks at Ctrl, so Ctrl with a letter gives a
 * control code, and only four other keys type anything while Ctrl is held.
 */
#include "platform/headless/KeyboardLayout.h"

#include <cstring>

namespace platform {

namespace {

// The punctuation keys (VK_OEM_*) with their plain and shifted characters.
struct OemKey {
    std::uint32_t vk;
    char plain;
    char shifted;
};
constexpr OemKey kOemKeys[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'}, {0xBE, '.', '>'}, {0xBF, '/', '?'},
    {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

std::optional<char16_t> KeyboardLayout::character(std::uint32_t vk, bool shift, bool ctrl) {
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) {
            // Shift is ignored under Ctrl: Ctrl+A gives 'A' - 'A' + 1 = 1, and Ctrl+Z gives 26.
            return char16_t(vk - 'A' + 1);
        }
        // The letter's own key code is its uppercase character, so Shift returns vk unchanged and
        // plain adds the ASCII case distance.
        return char16_t(shift ? vk : vk - 'A' + 'a');
    }
    if (ctrl) {
        switch (vk) {
            // Under Ctrl, Backspace gives 0x7F and Enter gives a line feed (10) rather than the 13
            // it types without Ctrl.
            case 0x08: return char16_t(0x7F);
            case 0x0D: return char16_t('\n');
            case 0x1B: return char16_t(0x1B);
            case 0x20: return char16_t(' ');
            default: return std::nullopt;
        }
    }
    if (vk >= '0' && vk <= '9') {
        // Shift picks the character at the digit's index, so '1' gives '!' and '0' gives ')'.
        return char16_t(shift ? kShiftedDigits[vk - '0'] : char(vk));
    }
    if (vk >= 0x60 && vk <= 0x69) {  // the number pad's digits
        // Shift has no effect on these keys: each always gives its digit.
        return char16_t('0' + (vk - 0x60));
    }
    switch (vk) {
        case 0x08: return char16_t(0x08);  // Backspace
        case 0x09: return char16_t(0x09);  // Tab
        case 0x0D: return char16_t(0x0D);  // Enter
        case 0x1B: return char16_t(0x1B);  // Esc
        case 0x20: return char16_t(' ');
        case 0x6A: return char16_t('*');
        case 0x6B: return char16_t('+');
        case 0x6D: return char16_t('-');
        case 0x6E: return char16_t('.');
        case 0x6F: return char16_t('/');
        default: break;
    }
    // Reached only for keys not handled above; the search is linear over the eleven entries.
    for (const OemKey& k : kOemKeys) {
        if (k.vk == vk) {
            return char16_t(shift ? k.shifted : k.plain);
        }
    }
    return std::nullopt;
}

std::optional<KeyStroke> KeyboardLayout::keyFor(char32_t c) {
    if (c >= 'a' && c <= 'z') {
        return KeyStroke{std::uint32_t(c - 'a' + 'A'), false};
    }
    if (c >= 'A' && c <= 'Z') {
        return KeyStroke{std::uint32_t(c), true};
    }
    if (c >= '0' && c <= '9') {
        return KeyStroke{std::uint32_t(c), false};
    }
    switch (c) {
        case ' ': return KeyStroke{0x20, false};
        case '\b': return KeyStroke{0x08, false};
        case '\t': return KeyStroke{0x09, false};
        case '\r':
        case '\n': return KeyStroke{0x0D, false};
        case 0x1B: return KeyStroke{0x1B, false};
        default: break;
    }
    if (c < 0x80) {
        // strchr also finds the terminating NUL, so `&& c` keeps 0 from matching. The found index
        // is the digit: '(' sits at index 9, giving key '9' with Shift.
        if (const char* at = std::strchr(kShiftedDigits, int(c)); at && c) {
            return KeyStroke{std::uint32_t('0' + (at - kShiftedDigits)), true};
        }
        for (const OemKey& k : kOemKeys) {
            if (char32_t(k.plain) == c) {
                return KeyStroke{k.vk, false};
            }
            if (char32_t(k.shifted) == c) {
                return KeyStroke{k.vk, true};
            }
        }
    }
    return std::nullopt;
}

}  // namespace platform
