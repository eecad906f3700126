#pragma once

// The user at the mouse and keyboard of the headless backend: turns
// clicks, key presses and typing into the input messages Windows would
// queue (see HeadlessWindows.h, whose user* calls land here), keeping the
// keys and buttons held down and the last press for double clicks.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

class HeadlessWindows;

enum class MouseButton { Left, Right, Middle };

class UserInput {
public:
    explicit UserInput(HeadlessWindows& windows) : ws(windows) {}

    WindowHandle moveMouse(Point screen);
    WindowHandle mouseDown(Point screen, MouseButton button);
    WindowHandle mouseUp(Point screen, MouseButton button);
    WindowHandle click(Point screen, MouseButton button);
    WindowHandle click(WindowHandle window, MouseButton button);
    WindowHandle selectListItem(WindowHandle list, int index);
    WindowHandle wheel(int delta);
    WindowHandle keyDown(std::uint32_t vk);
    WindowHandle keyUp(std::uint32_t vk);
    WindowHandle pressKey(std::uint32_t vk);
    WindowHandle pressChord(const std::vector<std::uint32_t>& vks);
    WindowHandle type(const std::string& utf8);

    // A window went: a press on it no longer starts a double click.
    void forget(WindowHandle window);

private:
    struct LastPress {
        WindowHandle window = 0;
        MouseButton button = MouseButton::Left;
        std::uint64_t time = 0;
        Point at;
        bool valid = false;
    };

    WindowHandle postMouse(Point screen, std::uint32_t message, bool isDown, MouseButton button);
    WindowHandle keyTarget() const;

    HeadlessWindows& ws;
    std::map<std::uint32_t, bool> m_keysPressed;
    std::uintptr_t m_buttonsHeld = 0;  // MK_* flags
    LastPress m_lastPress;
};

}  // namespace platform
