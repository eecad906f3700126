#pragma once

// The windowing half of the seam: native windows of a few kinds, their
// properties, window procedures, timers, the message queue and painting.
//
// The model is Windows' own, kept small. Every window has a procedure; a
// window made by createWindow() calls the handler it was made with, which
// decides what to do and may pass the message on to callDefault() for the
// kind's built-in behaviour (a check box toggling its mark, a list moving
// its selection, an edit inserting a typed character). Standard controls
// report what the user did to their parent as WM_COMMAND notifications
// (BN_CLICKED, LBN_SELCHANGE, EN_CHANGE) and an up-down control as
// WM_VSCROLL with SB_LINEUP / SB_LINEDOWN, exactly as on Windows, so the
// class library reacts to both backends the same way.
//
// Texts are UTF-8 on this side of the seam.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Canvas.h"
#include "platform/Types.h"

namespace platform {

enum class WindowKind {
    Frame,      // a top-level window: a form, or the application's own window
    Container,  // a child painted by its owner: panels, the player's stage
    CheckBox,   // a check box with its caption (not auto-checking: the owner sets the mark)
    Edit,       // a one-line edit field
    ListBox,    // a list of strings; the owner keeps the order (no native sorting)
    UpDown,     // the arrow pair of a spin edit
};

// What a window procedure receives; `result` is what it returns.
struct WindowMessage {
    WindowHandle window = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::intptr_t result = 0;
};

using MessageHandler = std::function<void(WindowMessage&)>;

struct CreateParams {
    WindowKind kind = WindowKind::Frame;
    WindowHandle parent = 0;  // 0 for top-level windows
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    Rect bounds;              // in the parent's client coordinates (screen for top-level)
    std::string text;         // caption
    MessageHandler handler;   // the window's procedure
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Windows.
    virtual WindowHandle createWindow(const CreateParams& params) = 0;
    virtual void destroyWindow(WindowHandle window) = 0;
    virtual bool isWindow(WindowHandle window) const = 0;
    // The built-in behaviour of the window's kind (DefWindowProc or the
    // standard control's own procedure).
    virtual std::intptr_t callDefault(const WindowMessage& message) = 0;

    virtual std::string text(WindowHandle window) const = 0;
    virtual void setText(WindowHandle window, const std::string& utf8) = 0;
    virtual std::uint32_t style(WindowHandle window) const = 0;            // GWL_STYLE
    virtual void setStyle(WindowHandle window, std::uint32_t style) = 0;
    virtual std::uint32_t exStyle(WindowHandle window) const = 0;          // GWL_EXSTYLE
    virtual void setExStyle(WindowHandle window, std::uint32_t exStyle) = 0;
    virtual WindowHandle parent(WindowHandle window) const = 0;
    virtual WindowHandle setParent(WindowHandle window, WindowHandle newParent) = 0;
    // The window's rectangle in screen coordinates (GetWindowRect).
    virtual Rect windowRect(WindowHandle window) const = 0;
    // The client area, origin (0, 0) (GetClientRect).
    virtual Rect clientRect(WindowHandle window) const = 0;
    virtual Point clientToScreen(WindowHandle window, Point p) const = 0;
    virtual bool setWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height, std::uint32_t flags) = 0;
    virtual bool showWindow(WindowHandle window, int command) = 0;  // SW_*
    virtual bool isVisible(WindowHandle window) const = 0;
    virtual bool enableWindow(WindowHandle window, bool enable) = 0;
    virtual bool isEnabled(WindowHandle window) const = 0;
    virtual void setFocus(WindowHandle window) = 0;
    virtual WindowHandle focus() const = 0;
    virtual void setFont(WindowHandle window, const Font& font) = 0;
    // Colours of a standard control's text and background.
    virtual void setColors(WindowHandle window, Color text, Color background) = 0;

    // Finding and activating top-level windows.
    virtual WindowHandle findWindow(const std::string& caption) const = 0;  // exact caption, no class
    virtual WindowHandle foregroundWindow() const = 0;
    virtual bool setForegroundWindow(WindowHandle window) = 0;

    // Window procedures (GWL_WNDPROC) and procedure entries bound to an
    // object (the hook of a component on its form).
    virtual ProcedureRef procedure(WindowHandle window) const = 0;
    virtual ProcedureRef setProcedure(WindowHandle window, ProcedureRef procedure) = 0;
    virtual std::intptr_t callProcedure(ProcedureRef procedure, WindowHandle window, std::uint32_t message,
                                        std::uintptr_t wParam, std::intptr_t lParam) = 0;
    virtual ProcedureRef makeObjectInstance(MessageHandler handler) = 0;
    virtual void freeObjectInstance(ProcedureRef procedure) = 0;

    // Standard controls: the mirror of the state the class library keeps.
    virtual void setChecked(WindowHandle checkBox, bool checked) = 0;
    virtual bool checked(WindowHandle checkBox) const = 0;
    virtual void setReadOnly(WindowHandle edit, bool readOnly) = 0;
    virtual void setTextLimit(WindowHandle edit, int maxChars) = 0;  // 0: no limit
    virtual void listInsert(WindowHandle list, int index, const std::string& utf8) = 0;
    virtual void listDelete(WindowHandle list, int index) = 0;
    virtual void listClear(WindowHandle list) = 0;
    virtual int listCount(WindowHandle list) const = 0;
    virtual std::string listText(WindowHandle list, int index) const = 0;
    virtual int listSelection(WindowHandle list) const = 0;  // -1: none
    virtual void listSetSelection(WindowHandle list, int index) = 0;
    virtual void listSetItemHeight(WindowHandle list, int height) = 0;

    // Painting. beginPaint is called while handling WM_PAINT and validates
    // the window when the canvas goes; windowCanvas paints at once, outside
    // WM_PAINT.
    virtual std::unique_ptr<Canvas> beginPaint(WindowHandle window) = 0;
    virtual std::unique_ptr<Canvas> windowCanvas(WindowHandle window) = 0;
    virtual void invalidate(WindowHandle window) = 0;
    virtual void update(WindowHandle window) = 0;  // paint now if invalid

    // Timers: WM_TIMER to the window with the id in wParam, every `ms`.
    // Setting an id again restarts its countdown.
    virtual void setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t ms) = 0;
    virtual void killTimer(WindowHandle window, std::uintptr_t id) = 0;

    // The message queue of the one GUI thread.
    virtual bool getMessage(Message& out) = 0;  // false on WM_QUIT
    virtual bool peekMessage(Message& out) = 0; // takes one message if any
    virtual void translateMessage(const Message& message) = 0;
    virtual std::intptr_t dispatchMessage(const Message& message) = 0;
    virtual bool postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) = 0;
    virtual std::intptr_t sendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                      std::intptr_t lParam) = 0;
    virtual void postQuitMessage(int exitCode) = 0;

    // Screen and cursor.
    virtual Size screenSize() const = 0;
    virtual Point cursorPos() const = 0;           // GetCursorPos
    virtual int showCursor(bool show) = 0;        // ShowCursor: the new display count
    virtual void messageBeep() = 0;
};

}  // namespace platform
