#pragma once

// The standard controls' own procedures on the headless backend: what a
// check box, list box, edit and up-down do with the messages their window
// procedure passes to the default processing, and how they paint
// themselves. HeadlessWindows.h lists the behaviour.

#include <cstdint>

#include "platform/WindowSystem.h"

namespace platform {

class HeadlessWindows;
struct WindowState;

class StandardControls {
public:
    // The control kind's processing of one message (after what every kind
    // shares); 0 for kinds without any.
    static std::intptr_t handle(HeadlessWindows& ws, WindowState& w, const WindowMessage& m);
    // Paints the control for WM_PAINT (beginPaint included).
    static void paint(HeadlessWindows& ws, WindowState& control);

private:
    static std::intptr_t checkBox(HeadlessWindows& ws, WindowState& w, const WindowMessage& m);
    static std::intptr_t listBox(HeadlessWindows& ws, WindowState& w, const WindowMessage& m);
    static std::intptr_t edit(HeadlessWindows& ws, WindowState& w, const WindowMessage& m);
    static std::intptr_t upDown(HeadlessWindows& ws, WindowState& w, const WindowMessage& m);
};

}  // namespace platform
