#pragma once

// The windowing half of the seam over user32 and GDI.
//
// Windows of the kinds Frame and Container are of this backend's own
// classes; their class procedure calls the window's handler. Check boxes,
// edits, lists and up-down controls are the standard controls, subclassed
// so that the handler sees each message first and callDefault() runs the
// control's own procedure. The per-window state (handler, the procedure to
// pass on to, font, colours) lives in the window itself, as a window
// property, and dies with it.
//
// An error thrown by a handler is caught where Windows called the
// procedure and thrown again by the backend call that led there (see
// CallbackGuard.h).

#include "platform/WindowSystem.h"

namespace platform::win32 {

class Win32WindowSystem : public WindowSystem {
public:
    Win32WindowSystem();
    ~Win32WindowSystem() override;

    WindowHandle createWindow(const CreateParams& params) override;
    void destroyWindow(WindowHandle window) override;
    bool isWindow(WindowHandle window) const override;
    std::intptr_t callDefault(const WindowMessage& message) override;

    std::string text(WindowHandle window) const override;
    void setText(WindowHandle window, const std::string& utf8) override;
    std::uint32_t style(WindowHandle window) const override;
    void setStyle(WindowHandle window, std::uint32_t style) override;
    std::uint32_t exStyle(WindowHandle window) const override;
    void setExStyle(WindowHandle window, std::uint32_t exStyle) override;
    WindowHandle parent(WindowHandle window) const override;
    WindowHandle setParent(WindowHandle window, WindowHandle newParent) override;
    Rect windowRect(WindowHandle window) const override;
    Rect clientRect(WindowHandle window) const override;
    Point clientToScreen(WindowHandle window, Point p) const override;
    bool setWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height, std::uint32_t flags) override;
    bool showWindow(WindowHandle window, int command) override;
    bool isVisible(WindowHandle window) const override;
    bool enableWindow(WindowHandle window, bool enable) override;
    bool isEnabled(WindowHandle window) const override;
    void setFocus(WindowHandle window) override;
    WindowHandle focus() const override;
    void setFont(WindowHandle window, const Font& font) override;
    void setColors(WindowHandle window, Color text, Color background) override;

    WindowHandle findWindow(const std::string& caption) const override;
    WindowHandle foregroundWindow() const override;
    bool setForegroundWindow(WindowHandle window) override;

    ProcedureRef procedure(WindowHandle window) const override;
    ProcedureRef setProcedure(WindowHandle window, ProcedureRef procedure) override;
    std::intptr_t callProcedure(ProcedureRef procedure, WindowHandle window, std::uint32_t message,
                                std::uintptr_t wParam, std::intptr_t lParam) override;
    ProcedureRef makeObjectInstance(MessageHandler handler) override;
    void freeObjectInstance(ProcedureRef procedure) override;

    void setChecked(WindowHandle checkBox, bool checked) override;
    bool checked(WindowHandle checkBox) const override;
    void setReadOnly(WindowHandle edit, bool readOnly) override;
    void setTextLimit(WindowHandle edit, int maxChars) override;
    void listInsert(WindowHandle list, int index, const std::string& utf8) override;
    void listDelete(WindowHandle list, int index) override;
    void listClear(WindowHandle list) override;
    int listCount(WindowHandle list) const override;
    std::string listText(WindowHandle list, int index) const override;
    int listSelection(WindowHandle list) const override;
    void listSetSelection(WindowHandle list, int index) override;
    void listSetItemHeight(WindowHandle list, int height) override;

    std::unique_ptr<Canvas> beginPaint(WindowHandle window) override;
    std::unique_ptr<Canvas> windowCanvas(WindowHandle window) override;
    void invalidate(WindowHandle window) override;
    void update(WindowHandle window) override;

    void setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t ms) override;
    void killTimer(WindowHandle window, std::uintptr_t id) override;

    bool getMessage(Message& out) override;
    bool peekMessage(Message& out) override;
    void translateMessage(const Message& message) override;
    std::intptr_t dispatchMessage(const Message& message) override;
    bool postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override;
    std::intptr_t sendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    void postQuitMessage(int exitCode) override;

    Size screenSize() const override;
    Point cursorPos() const override;
    int showCursor(bool show) override;
    void messageBeep() override;
};

}  // namespace platform::win32
