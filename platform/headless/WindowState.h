#pragma once

// The state the headless backend keeps for one window, shared by
// HeadlessWindows and the parts that act on its behalf (StandardControls,
// UserInput). Not for tests: they read it through HeadlessWindows.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/WindowSystem.h"
#include "platform/headless/SurfaceCanvas.h"

namespace platform {

struct WindowState {
    WindowHandle handle = 0;
    WindowKind kind = WindowKind::Frame;
    bool foreign = false;
    bool dying = false;
    WindowHandle parent = 0;  // 0 for a top-level window
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    Rect rect;                // in the parent's client coordinates, or the screen's
    Rect restore;             // before maximizing or minimizing
    bool restoreToMaximized = false;
    std::string text;
    ProcedureRef ownProcedure = 0;
    ProcedureRef procedure = 0;
    int id = 0;
    Font font;
    bool hasColors = false;
    Color textColor = 0;
    Color background = 0;
    // Standard controls.
    bool mark = false;
    bool pressed = false;
    bool readOnly = false;
    int textLimit = 0;
    std::size_t caret = 0;  // UTF-16 units
    char16_t pendingHigh = 0;
    std::vector<std::string> items;
    int selection = -1;
    int top = 0;
    int itemHeight = 16;
    std::vector<WindowHandle> children;  // front first
    // Painting.
    std::shared_ptr<Bitmap> surface = std::make_shared<Bitmap>();
    bool invalid = false;
    bool erase = false;
    std::vector<std::pair<std::uint64_t, TextRecord>> texts;
    // What WM_MOVE and WM_SIZE last told the window.
    Point reportedOrigin;
    Size reportedClient;
};

// Parameters packed as Windows packs them.
inline std::uintptr_t makeWParam(std::uint16_t low, std::uint16_t high) {
    return std::uintptr_t(low) | (std::uintptr_t(high) << 16);
}
inline std::int32_t signedLow(std::intptr_t v) { return std::int16_t(loWord(std::uintptr_t(v))); }
inline std::int32_t signedHigh(std::intptr_t v) { return std::int16_t(hiWord(std::uintptr_t(v))); }

}  // namespace platform
