/*
 * Turns simulated mouse, wheel and keyboard actions into input messages queued on the headless
 * windows. Mouse messages go to the window under the screen point when it is ours and its
 * top-level window is enabled. Keys, characters and the wheel go to the focus window, or else to
 * the foreground window, when it is ours. UserInput keeps the held buttons, a pressed flag per
 * virtual key and the last button press. It uses them to turn a second press into a double click
 * and to add MK_SHIFT and MK_CONTROL to mouse and wheel flags. forget drops that press when it
 * belongs to the given window.
 */
#include "platform/headless/UserInput.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/headless/HeadlessWindows.h"
#include "platform/headless/KeyboardLayout.h"
#include "platform/headless/Utf8.h"
#include "platform/headless/WindowState.h"

namespace platform {

using namespace win;

namespace {

// A second press counts as a double click within 500 ms of the first and within 2 pixels of it on
// each axis.
constexpr std::uint64_t kDoubleClickMs = 500;
constexpr std::int32_t kDoubleClickSlop = 2;
// Button and modifier flags for a mouse message's wParam, with their Windows values.
constexpr std::uintptr_t MK_LBUTTON = 0x0001;
constexpr std::uintptr_t MK_RBUTTON = 0x0002;
constexpr std::uintptr_t MK_SHIFT = 0x0004;
constexpr std::uintptr_t MK_CONTROL = 0x0008;
constexpr std::uintptr_t MK_MBUTTON = 0x0010;

}  // namespace

void UserInput::forget(WindowHandle window) {
    if (m_lastPress.window == window) {
        m_lastPress.valid = false;
    }
}

WindowHandle UserInput::postMouse(Point screen, std::uint32_t message, bool isDown, MouseButton button) {
    const WindowHandle target = ws.windowFromPoint(screen);
    const WindowState* w = ws.ours(target);
    if (!w || !ws.isEnabled(ws.topLevelOf(target))) {
        // Foreign or disabled: the input is not ours, so no double click either.
        if (isDown) {
            m_lastPress.valid = false;
        }
        return 0;
    }
    if (isDown) {
        // A second press of the same button on the same window within time and distance becomes a
        // double click. Presses at (100,100) and then (102,99), 300 ms later, qualify.
        const bool doubleClick = m_lastPress.valid && m_lastPress.window == target && m_lastPress.button == button &&
                                 ws.m_clock.now() - m_lastPress.time <= kDoubleClickMs &&
                                 std::abs(m_lastPress.at.x - screen.x) <= kDoubleClickSlop &&
                                 std::abs(m_lastPress.at.y - screen.y) <= kDoubleClickSlop;
        if (doubleClick) {
            // In Windows, each button's double-click code lies the same distance above its down
            // code. Clearing the memory makes a third press a single click again.
            message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
            m_lastPress.valid = false;
        } else {
            m_lastPress = {target, button, ws.m_clock.now(), screen, true};
        }
    }
    // Builds wParam from the held buttons plus Shift and Control. mouseDown has already set the
    // button's own flag, and mouseUp has already cleared it.
    std::uintptr_t keys = m_buttonsHeld;
    if (m_keysPressed[VK_SHIFT]) keys |= MK_SHIFT;
    if (m_keysPressed[VK_CONTROL]) keys |= MK_CONTROL;
    // lParam carries the target's client coordinates, not the screen point.
    const Point client = ws.screenToClient(target, screen);
    ws.queueInput(target, message, keys, makeLParam(client.x, client.y));
    return target;
}

WindowHandle UserInput::moveMouse(Point screen) {
    // The cursor is stored even when no window of ours is under it, so a later press at the same
    // point sends no second move.
    ws.m_cursor = screen;
    return postMouse(screen, WM_MOUSEMOVE, false, MouseButton::Left);
}

namespace {
std::uintptr_t buttonFlag(MouseButton b) {
    return b == MouseButton::Left ? MK_LBUTTON : b == MouseButton::Right ? MK_RBUTTON : MK_MBUTTON;
}
std::uint32_t downMessage(MouseButton b) {
    return b == MouseButton::Left ? WM_LBUTTONDOWN : b == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
}
}  // namespace

WindowHandle UserInput::mouseDown(Point screen, MouseButton button) {
    // A press away from the cursor first sends WM_MOUSEMOVE, so the target sees the pointer arrive
    // before the press.
    if (screen != ws.m_cursor) {
        moveMouse(screen);
    }
    m_buttonsHeld |= buttonFlag(button);
    return postMouse(screen, downMessage(button), true, button);
}

WindowHandle UserInput::mouseUp(Point screen, MouseButton button) {
    if (screen != ws.m_cursor) {
        moveMouse(screen);
    }
    m_buttonsHeld &= ~buttonFlag(button);
    // In Windows, each button's up code is one above its down code.
    return postMouse(screen, downMessage(button) + 1, false, button);
}

WindowHandle UserInput::click(Point screen, MouseButton button) {
    // Returns the press target, or 0 when the press was not delivered.
    const WindowHandle target = mouseDown(screen, button);
    mouseUp(screen, button);
    return target;
}

WindowHandle UserInput::click(WindowHandle window, MouseButton button) {
    const WindowState* w = ws.find(window);
    // Throws logic_error for an unknown or hidden window, or one with no part on the screen.
    // Otherwise it clicks the centre of the visible part.
    if (!w || !ws.visibleWithAncestors(*w)) {
        throw std::logic_error("userClick: window " + std::to_string(window) + " is not shown");
    }
    const Rect r = ws.visibleScreenRect(*w);
    if (r.width() <= 0 || r.height() <= 0) {
        throw std::logic_error("userClick: window " + std::to_string(window) + " has no visible part on the screen");
    }
    return click(Point{r.left + r.width() / 2, r.top + r.height() / 2}, button);
}

WindowHandle UserInput::selectListItem(WindowHandle list, int index) {
    WindowState& w = ws.require(list, WindowKind::ListBox, "userSelectListItem");
    if (index < 0 || index >= int(w.items.size())) {
        throw std::out_of_range("userSelectListItem: no item " + std::to_string(index));
    }
    // The item is scrolled into view first, so (index - top) is a visible row, and its middle is
    // clicked. An out-of-range index throws before anything changes.
    ws.listScrollIntoView(w, index);
    const Rect client = ws.clientRect(list);
    const Point at = ws.clientToScreen(list, {client.width() / 2, (index - w.top) * w.itemHeight + w.itemHeight / 2});
    return click(at, MouseButton::Left);
}

WindowHandle UserInput::keyTarget() const {
    // Focus wins when it names a known window that is not foreign. Otherwise the foreground window
    // is used when it is ours. A result of 0 sends keys nowhere, though keyDown and keyUp still
    // update the key state.
    if (ws.m_focus && ws.find(ws.m_focus) && !ws.find(ws.m_focus)->foreign) {
        return ws.m_focus;
    }
    const WindowState* f = ws.find(ws.m_foreground);
    return f && !f->foreign ? ws.m_foreground : 0;
}

WindowHandle UserInput::wheel(int delta) {
    const WindowHandle target = keyTarget();
    if (target) {
        std::uintptr_t keys = m_buttonsHeld;
        if (m_keysPressed[VK_SHIFT]) keys |= MK_SHIFT;
        if (m_keysPressed[VK_CONTROL]) keys |= MK_CONTROL;
        // wParam's low word holds the key flags and its high word the signed delta as 16 bits, so
        // -120 travels as 0xFF88. lParam is the cursor in screen coordinates, unlike button
        // messages.
        ws.queueInput(target, WM_MOUSEWHEEL, makeWParam(std::uint16_t(keys), std::uint16_t(std::int16_t(delta))),
                   makeLParam(ws.m_cursor.x, ws.m_cursor.y));
    }
    return target;
}

WindowHandle UserInput::keyDown(std::uint32_t vk) {
    const bool alt = m_keysPressed[VK_MENU] || vk == VK_MENU;
    const bool ctrl = m_keysPressed[VK_CONTROL];
    const bool wasDown = m_keysPressed[vk];
    m_keysPressed[vk] = true;
    const WindowHandle target = keyTarget();
    if (target) {
        // Alt held or pressed without Control, or F10, gives the system variant. lParam is repeat
        // count 1, plus bit 29 for Alt and bit 30 when the key was already down, so a repeated
        // keyDown reads as auto-repeat.
        const bool system = (alt && !ctrl) || vk == VK_F10;
        std::uint32_t lParam = 1;
        if (alt) lParam |= 1u << 29;
        if (wasDown) lParam |= 1u << 30;
        ws.queueInput(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, std::intptr_t(lParam));
    }
    return target;
}

WindowHandle UserInput::keyUp(std::uint32_t vk) {
    const bool alt = m_keysPressed[VK_MENU] || vk == VK_MENU;
    const bool ctrl = m_keysPressed[VK_CONTROL];
    m_keysPressed[vk] = false;
    const WindowHandle target = keyTarget();
    if (target) {
        const bool system = (alt && !ctrl) || vk == VK_F10;
        // A key-up always has repeat 1 and bits 30 and 31 set. Bit 29 marks Alt held while another
        // key is released, but not Alt's own release.
        std::uint32_t lParam = 1u | (1u << 30) | (1u << 31);
        if (alt && vk != VK_MENU) lParam |= 1u << 29;
        ws.queueInput(target, system ? WM_SYSKEYUP : WM_KEYUP, vk, std::intptr_t(lParam));
    }
    return target;
}

WindowHandle UserInput::pressKey(std::uint32_t vk) {
    const WindowHandle target = keyDown(vk);
    keyUp(vk);
    return target;
}

WindowHandle UserInput::pressChord(const std::vector<std::uint32_t>& vks) {
    WindowHandle target = 0;
    // Presses all keys in order and releases them in reverse, so the keys listed first stay held
    // while the last one goes down. Returns the last key-down's target, or 0 for an empty list.
    for (std::uint32_t vk : vks) {
        target = keyDown(vk);
    }
    for (auto it = vks.rbegin(); it != vks.rend(); ++it) {
        keyUp(*it);
    }
    return target;
}

WindowHandle UserInput::type(const std::string& utf8) {
    for (char32_t c : utf8::decode(utf8)) {
        // Characters the keyboard layout can type become key presses. Shift is pressed and
        // released around a key only when the stroke needs it and it is not already held.
        if (const auto stroke = KeyboardLayout::keyFor(c)) {
            const bool addShift = stroke->shift && !m_keysPressed[VK_SHIFT];
            if (addShift) {
                keyDown(VK_SHIFT);
            }
            pressKey(stroke->vk);
            if (addShift) {
                keyUp(VK_SHIFT);
            }
            continue;
        }
        const WindowHandle target = keyTarget();
        if (!target) {
            continue;
        }
        std::string one;
        utf8::append(one, c);
        // Any other character is queued as WM_CHAR, one message per UTF-16 unit. A character
        // outside the BMP arrives as its two surrogates in order, which the edit control joins.
        for (char16_t unit : utf8::toUtf16(one)) {
            ws.queueInput(target, WM_CHAR, unit, 1);
        }
    }
    return keyTarget();
}

}  // namespace platform
