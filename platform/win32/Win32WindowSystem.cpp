/*
 * Puts Windows windows and standard controls behind the WindowSystem interface. Each window
 * createWindow makes carries a heap WindowData under a window property. windowProc, the procedure
 * of the two classes registered here and the subclass procedure of each control made here, hands
 * each message to that data's MessageHandler or to defaultBehaviour. A window of the own classes
 * gets its data through t_creating at its first message, because messages arrive before
 * CreateWindowExW returns; a control gets it right after. Calls that may run window procedures are
 * followed by rethrowParkedException(), so an error parked while a handler ran reaches the caller.
 */
#include "platform/win32/Win32WindowSystem.h"

#include "platform/win32/WindowsApi.h"

#include <stdexcept>

#include "platform/win32/CallbackGuard.h"
#include "platform/win32/GdiCanvas.h"
#include "platform/win32/ObjectInstancePool.h"
#include "platform/win32/TextConversion.h"
#include "platform/win32/UniqueHandle.h"

// Index:
//   per-window state and the window procedure
//   creating and destroying windows
//   properties, placement, fonts and colours
//   procedures, controls, painting, timers, the queue, screen and cursor

namespace platform::win32 {

namespace {

// ---- per-window state and the window procedure ---------------------------

constexpr wchar_t kFrameClass[] = L"LumoraFrame";
constexpr wchar_t kContainerClass[] = L"LumoraContainer";
constexpr wchar_t kDataProperty[] = L"LumoraWindow";

struct WindowData {
    WindowKind kind = WindowKind::Frame;
    // Null when the window has no handler; deliver then runs defaultBehaviour itself.
    MessageHandler handler;
    // Where callDefault() goes: DefWindowProc for this backend's classes,
    // the control's own procedure for a subclassed standard control.
    WNDPROC defaultProc = DefWindowProcW;
    // The font set by setFont, kept alive here for as long as the window may use it.
    UniqueFont font;
    // Set by setColors; the parent's defaultBehaviour answers this control's colour messages only
    // when this is true and the brush exists.
    bool hasColors = false;
    COLORREF textColor = 0;
    COLORREF background = 0;
    UniqueBrush backgroundBrush;
    // Calls of the handler in progress; the state is freed after the last
    // one returns when the window went in the meantime.
    int depth = 0;
    // Set at WM_NCDESTROY; from then on the property is gone, and the data is reached only through
    // deliver's pointer.
    bool destroyed = false;
};

// Null for a null handle and for windows with no data: those not made by createWindow, or those
// past WM_NCDESTROY.
WindowData* dataOf(HWND window) {
    return window ? static_cast<WindowData*>(GetPropW(window, kDataProperty)) : nullptr;
}

HWND hwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }

// The state of a window of this backend's classes being created: its
// procedure takes it over at the window's first message (which may come
// before WM_NCCREATE, for instance WM_GETMINMAXINFO).
thread_local std::unique_ptr<WindowData>* t_creating = nullptr;

// The messages by which a control asks its parent for colours: wParam is the control's DC and
// lParam is its handle.
bool isControlColorMessage(UINT message) {
    return message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX || message == WM_CTLCOLORBTN ||
           message == WM_CTLCOLORSTATIC;
}

// The built-in behaviour: a parent answers its controls' colour requests
// from their setColors(), then the kind's own procedure runs.
LRESULT defaultBehaviour(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The control asking is found from lParam, not from the window receiving the message. The
    // returned brush stays owned by the control's WindowData, so it lives until the control's
    // colours change or its data is freed.
    if (isControlColorMessage(message)) {
        WindowData* control = dataOf(reinterpret_cast<HWND>(lParam));
        if (control && control->hasColors && control->backgroundBrush) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, control->textColor);
            SetBkColor(dc, control->background);
            return reinterpret_cast<LRESULT>(control->backgroundBrush.get());
        }
    }
    WindowData* data = dataOf(window);
    return CallWindowProcW(data ? data->defaultProc : DefWindowProcW, window, message, wParam, lParam);
}

LRESULT deliver(WindowData* data, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // result starts at 0, which is what the procedure returns unless the handler or the default
    // sets it.
    WindowMessage msg{WindowHandle(window), message, wParam, lParam, 0};
    ++data->depth;
    if (data->handler) {
        runCallback([&] { data->handler(msg); });
    } else {
        runCallback([&] { msg.result = defaultBehaviour(window, message, wParam, lParam); });
    }
    --data->depth;
    if (message == WM_NCDESTROY) {
        RemovePropW(window, kDataProperty);
        data->destroyed = true;
    }
    // Suppose a handler at depth 1 calls DestroyWindow. WM_NCDESTROY is then delivered at depth 2
    // and only marks the data. When it returns, depth is back to 1, and the outer call frees the
    // data on reaching 0. Without the count, the outer call would touch freed memory.
    if (data->destroyed && data->depth == 0) {
        std::unique_ptr<WindowData> gone(data);
    }
    return LRESULT(msg.result);
}

bool isUpDown(HWND window) {
    WindowData* data = dataOf(window);
    return data && data->kind == WindowKind::UpDown;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowData* data = dataOf(window);
    if (!data) {
        // A window of the own classes made outside createWindow, or one whose data is already
        // gone, gets plain DefWindowProc.
        if (!t_creating || !*t_creating) {
            return DefWindowProcW(window, message, wParam, lParam);
        }
        // The window takes ownership, and t_creating is cleared so that only this first message
        // claims the data.
        data = t_creating->release();
        t_creating = nullptr;
        SetPropW(window, kDataProperty, data);
    }
    // An up-down control reports its arrows as UDN_DELTAPOS, then as
    // WM_VSCROLL with SB_THUMBPOSITION and SB_ENDSCROLL. Its parent's
    // handler gets one WM_VSCROLL with SB_LINEUP or SB_LINEDOWN per step
    // instead, and the control's own position never moves (the handler
    // keeps the value).
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == UDN_DELTAPOS && isUpDown(header->hwndFrom)) {
            const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
            // The range runs upwards from 0 to 100, so a positive delta is a press of the up
            // arrow.
            const WORD code = change->iDelta > 0 ? SB_LINEUP : SB_LINEDOWN;
            // Delivered straight to the parent's handler, bypassing the filter below; lParam names
            // the up-down control, as a real scroll message would.
            deliver(data, window, WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(header->hwndFrom));
            return TRUE;  // refuses the change of position
        }
    }
    // Any other scroll code coming from an up-down control is swallowed with 0, so the handler
    // sees only the line steps.
    if (message == WM_VSCROLL && lParam && isUpDown(reinterpret_cast<HWND>(lParam)) &&
        LOWORD(wParam) != SB_LINEUP && LOWORD(wParam) != SB_LINEDOWN) {
        return 0;
    }
    return deliver(data, window, message, wParam, lParam);
}

void registerClasses() {
    // A function-local static runs the registration once per process, however many
    // Win32WindowSystem objects are made.
    static const bool s_registered = [] {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kFrameClass;
        RegisterClassExW(&wc);
        // Containers are repainted whole when their size changes: their
        // owners draw gradients and alignments that depend on it.
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpszClassName = kContainerClass;
        RegisterClassExW(&wc);
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_UPDOWN_CLASS};
        InitCommonControlsEx(&icc);
        return true;
    }();
    (void)s_registered;
}

// Child windows carry an id in WM_COMMAND's low word; ids cycle through
// 1..0xFFFF (controls are told apart by their handle, not their id).
HMENU nextControlId() {
    // Starts at 0, so the first id is 1; after 0xFFFF comes 1 again, and 0 is never handed out.
    static WORD s_next = 0;
    s_next = WORD(s_next == 0xFFFF ? 1 : s_next + 1);
    return reinterpret_cast<HMENU>(UINT_PTR(s_next));
}

class PaintCanvas final : public GdiCanvas {
public:
    // Keeps a copy of the PAINTSTRUCT so that the destructor can end the paint.
    PaintCanvas(HWND window, const PAINTSTRUCT& paint) : GdiCanvas(paint.hdc), m_window(window), m_paint(paint) {}
    ~PaintCanvas() override { EndPaint(m_window, &m_paint); }

private:
    HWND m_window;
    PAINTSTRUCT m_paint;
};

class WindowDcCanvas final : public GdiCanvas {
public:
    WindowDcCanvas(HWND window, HDC dc) : GdiCanvas(dc), m_window(window) {}
    ~WindowDcCanvas() override { ReleaseDC(m_window, dc()); }

private:
    HWND m_window;
};

// Message and MSG carry the same fields; toMsg rebuilds a MSG for TranslateMessage and
// DispatchMessage, with every other MSG field left zero.
Message fromMsg(const MSG& m) {
    return Message{WindowHandle(m.hwnd), m.message, m.wParam, m.lParam, std::uint32_t(m.time), {m.pt.x, m.pt.y}};
}

MSG toMsg(const Message& m) {
    MSG msg{};
    msg.hwnd = hwnd(m.window);
    msg.message = m.message;
    msg.wParam = m.wParam;
    msg.lParam = m.lParam;
    msg.time = m.time;
    msg.pt = POINT{m.pt.x, m.pt.y};
    return msg;
}

}  // namespace

Win32WindowSystem::Win32WindowSystem() { registerClasses(); }

Win32WindowSystem::~Win32WindowSystem() = default;

// ---- creating and destroying windows ---------------------------------------

WindowHandle Win32WindowSystem::createWindow(const CreateParams& params) {
    // Owned here until claimed: windowProc takes it at the first message of an own-class window,
    // and the code below takes it after a control is made. If CreateWindowExW fails before either
    // happens, it is freed on leaving.
    auto data = std::make_unique<WindowData>();
    data->kind = params.kind;
    data->handler = params.handler;

    DWORD style = params.style;
    const wchar_t* className = kFrameClass;
    bool ownClass = true;
    switch (params.kind) {
        case WindowKind::Frame:
            break;
        case WindowKind::Container:
            className = kContainerClass;
            break;
        case WindowKind::CheckBox:
            // The owner sets the mark: not an automatic check box.
            className = WC_BUTTONW;
            // Clears the caller's button type bits and forces the plain check box.
            style = (style & ~DWORD(BS_TYPEMASK)) | BS_CHECKBOX;
            ownClass = false;
            break;
        case WindowKind::Edit:
            className = WC_EDITW;
            style &= ~DWORD(ES_MULTILINE);
            ownClass = false;
            break;
        case WindowKind::ListBox:
            // The owner keeps the order; the list only reports selections.
            className = WC_LISTBOXW;
            style = (style | LBS_NOTIFY) & ~DWORD(LBS_SORT);
            ownClass = false;
            break;
        case WindowKind::UpDown:
            className = UPDOWN_CLASSW;
            ownClass = false;
            break;
    }
    // A frame stays top-level even when it has a parent, which Windows then takes as its owner;
    // other kinds with a parent become children.
    if (params.kind != WindowKind::Frame && params.parent) {
        style |= WS_CHILD;
    }
    // Only a child window takes an id in the menu argument; for a top-level window that argument
    // would be a menu handle.
    HMENU id = (style & WS_CHILD) ? nextControlId() : nullptr;

    // The previous value is restored afterwards, so a createWindow nested in a handler of the
    // window being made leaves the outer one intact.
    std::unique_ptr<WindowData>* saved = t_creating;
    if (ownClass) {
        t_creating = &data;
    }
    HWND window = CreateWindowExW(params.exStyle, className, toWide(params.text).c_str(), style,
                                  params.bounds.left, params.bounds.top, params.bounds.width(),
                                  params.bounds.height(), hwnd(params.parent), id, GetModuleHandleW(nullptr),
                                  nullptr);
    const DWORD error = GetLastError();
    t_creating = saved;

    // A control's own creation messages run before the subclassing and never reach its handler.
    // The procedure that SetWindowLongPtrW replaces becomes defaultProc.
    if (window && !ownClass) {
        WindowData* control = data.release();
        SetPropW(window, kDataProperty, control);
        control->defaultProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc)));
        if (params.kind == WindowKind::UpDown) {
            // A range that runs upwards (the control's default runs the other
            // way), one step per notification, and a position in the middle
            // that never moves.
            SendMessageW(window, UDM_SETRANGE32, 0, 100);
            SendMessageW(window, UDM_SETPOS32, 0, 50);
            // No delay and a step of 1: each notification is a single step, however long the arrow
            // is held.
            UDACCEL accel{0, 1};
            SendMessageW(window, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
        }
    }
    try {
        // An error parked during creation makes the window go again. dropParkedException()
        // discards anything parked while it is destroyed, so the first error is the one rethrown.
        rethrowParkedException();
    } catch (...) {
        // A handler failed while the window was being made: the caller gets
        // the error and no window.
        if (window) {
            DestroyWindow(window);
            dropParkedException();
        }
        throw;
    }
    // No window and no parked error: the error code read right after CreateWindowExW goes into the
    // message.
    if (!window) {
        throw std::runtime_error("cannot create window \"" + params.text + "\" (error " + std::to_string(error) +
                                 ")");
    }
    return WindowHandle(window);
}

void Win32WindowSystem::destroyWindow(WindowHandle window) {
    // WM_DESTROY and WM_NCDESTROY reach the handler before this returns; the WindowData is freed
    // as soon as deliver's depth count allows.
    DestroyWindow(hwnd(window));
    rethrowParkedException();
}

bool Win32WindowSystem::isWindow(WindowHandle window) const { return IsWindow(hwnd(window)) != FALSE; }

std::intptr_t Win32WindowSystem::callDefault(const WindowMessage& message) {
    // For handlers that want the built-in behaviour: control colours first, then defaultProc,
    // which is the control's own procedure or DefWindowProc.
    const LRESULT result = defaultBehaviour(hwnd(message.window), message.message, message.wParam, message.lParam);
    rethrowParkedException();
    return result;
}

// ---- properties, placement, fonts and colours -------------------------------

std::string Win32WindowSystem::text(WindowHandle window) const {
    const int length = GetWindowTextLengthW(hwnd(window));
    // One extra character for the terminator; a zero or negative length gives a buffer of one and
    // an empty result.
    std::wstring buffer(std::size_t(length > 0 ? length : 0) + 1, L'\0');
    const int got = GetWindowTextW(hwnd(window), buffer.data(), int(buffer.size()));
    buffer.resize(std::size_t(got > 0 ? got : 0));
    rethrowParkedException();
    return toUtf8(buffer);
}

void Win32WindowSystem::setText(WindowHandle window, const std::string& utf8) {
    SetWindowTextW(hwnd(window), toWide(utf8).c_str());
    rethrowParkedException();
}

std::uint32_t Win32WindowSystem::style(WindowHandle window) const {
    return std::uint32_t(GetWindowLongW(hwnd(window), GWL_STYLE));
}

void Win32WindowSystem::setStyle(WindowHandle window, std::uint32_t style) {
    SetWindowLongW(hwnd(window), GWL_STYLE, LONG(style));
    rethrowParkedException();
}

std::uint32_t Win32WindowSystem::exStyle(WindowHandle window) const {
    return std::uint32_t(GetWindowLongW(hwnd(window), GWL_EXSTYLE));
}

void Win32WindowSystem::setExStyle(WindowHandle window, std::uint32_t exStyle) {
    SetWindowLongW(hwnd(window), GWL_EXSTYLE, LONG(exStyle));
    rethrowParkedException();
}

WindowHandle Win32WindowSystem::parent(WindowHandle window) const {
    // GetParent would give a popup's owner; the parent proper is wanted.
    HWND parent = GetAncestor(hwnd(window), GA_PARENT);
    // A top-level window's parent is the desktop, which is reported as 0.
    return parent == GetDesktopWindow() ? 0 : WindowHandle(parent);
}

WindowHandle Win32WindowSystem::setParent(WindowHandle window, WindowHandle newParent) {
    HWND old = SetParent(hwnd(window), hwnd(newParent));
    rethrowParkedException();
    // The old parent is reported the same way: 0 for the desktop or on failure.
    return old == GetDesktopWindow() ? 0 : WindowHandle(old);
}

Rect Win32WindowSystem::windowRect(WindowHandle window) const {
    RECT r{};
    GetWindowRect(hwnd(window), &r);
    return {r.left, r.top, r.right, r.bottom};
}

Rect Win32WindowSystem::clientRect(WindowHandle window) const {
    RECT r{};
    GetClientRect(hwnd(window), &r);
    return {r.left, r.top, r.right, r.bottom};
}

Point Win32WindowSystem::clientToScreen(WindowHandle window, Point p) const {
    POINT pt{p.x, p.y};
    ClientToScreen(hwnd(window), &pt);
    return {pt.x, pt.y};
}

bool Win32WindowSystem::setWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                                     std::int32_t width, std::int32_t height, std::uint32_t flags) {
    const BOOL ok = SetWindowPos(hwnd(window), hwnd(insertAfter), x, y, width, height, flags);
    rethrowParkedException();
    return ok != FALSE;
}

bool Win32WindowSystem::showWindow(WindowHandle window, int command) {
    // ShowWindow reports whether the window was visible before the call, not whether the call
    // worked.
    const BOOL wasVisible = ShowWindow(hwnd(window), command);
    rethrowParkedException();
    return wasVisible != FALSE;
}

bool Win32WindowSystem::isVisible(WindowHandle window) const { return IsWindowVisible(hwnd(window)) != FALSE; }

bool Win32WindowSystem::enableWindow(WindowHandle window, bool enable) {
    // Likewise, true means the window was disabled before the call.
    const BOOL wasDisabled = EnableWindow(hwnd(window), enable ? TRUE : FALSE);
    rethrowParkedException();
    return wasDisabled != FALSE;
}

bool Win32WindowSystem::isEnabled(WindowHandle window) const { return IsWindowEnabled(hwnd(window)) != FALSE; }

void Win32WindowSystem::setFocus(WindowHandle window) {
    SetFocus(hwnd(window));
    rethrowParkedException();
}

WindowHandle Win32WindowSystem::focus() const { return WindowHandle(GetFocus()); }

void Win32WindowSystem::setFont(WindowHandle window, const Font& font) {
    WindowData* data = dataOf(hwnd(window));
    // Windows without WindowData have nowhere to keep the font and are left unchanged.
    if (!data) {
        return;
    }
    // The window switches to the new font before the old one is deleted.
    UniqueFont fresh = GdiCanvas::createFont(font);
    // lParam TRUE makes the window redraw at once, which can run handlers.
    SendMessageW(hwnd(window), WM_SETFONT, reinterpret_cast<WPARAM>(fresh.get()), TRUE);
    // Looked up again because a handler run by WM_SETFONT may have destroyed the window and freed
    // its data; in that case fresh is deleted on return. Moving fresh in deletes the old font only
    // now.
    if ((data = dataOf(hwnd(window)))) {
        data->font = std::move(fresh);
    }
    rethrowParkedException();
}

void Win32WindowSystem::setColors(WindowHandle window, Color text, Color background) {
    WindowData* data = dataOf(hwnd(window));
    if (!data) {
        return;
    }
    // If CreateSolidBrush fails, the null brush makes defaultBehaviour leave the colours to the
    // default procedure.
    UniqueBrush brush(CreateSolidBrush(background));
    data->hasColors = true;
    data->textColor = text;
    data->background = background;
    // The old brush is deleted when brush leaves scope, after the data already holds the new one.
    std::swap(data->backgroundBrush, brush);
    // The control is erased and repainted; the colours are used only where the parent's messages
    // go through defaultBehaviour.
    InvalidateRect(hwnd(window), nullptr, TRUE);
}

WindowHandle Win32WindowSystem::findWindow(const std::string& caption) const {
    HWND found = FindWindowW(nullptr, toWide(caption).c_str());
    rethrowParkedException();
    return WindowHandle(found);
}

WindowHandle Win32WindowSystem::foregroundWindow() const { return WindowHandle(GetForegroundWindow()); }

bool Win32WindowSystem::setForegroundWindow(WindowHandle window) {
    const BOOL ok = SetForegroundWindow(hwnd(window));
    rethrowParkedException();
    return ok != FALSE;
}

// ---- procedures, controls, painting, timers, the queue, screen and cursor ---

ProcedureRef Win32WindowSystem::procedure(WindowHandle window) const {
    return ProcedureRef(GetWindowLongPtrW(hwnd(window), GWLP_WNDPROC));
}

ProcedureRef Win32WindowSystem::setProcedure(WindowHandle window, ProcedureRef procedure) {
    if (!procedure) {
        return 0;  // a window without a procedure would crash at its next message
    }
    // Returns the procedure it replaced, to which callProcedure can pass messages on.
    return ProcedureRef(SetWindowLongPtrW(hwnd(window), GWLP_WNDPROC, LONG_PTR(procedure)));
}

std::intptr_t Win32WindowSystem::callProcedure(ProcedureRef procedure, WindowHandle window, std::uint32_t message,
                                               std::uintptr_t wParam, std::intptr_t lParam) {
    // A null procedure is not called, and the result is 0.
    if (!procedure) {
        return 0;
    }
    const LRESULT result =
        CallWindowProcW(reinterpret_cast<WNDPROC>(procedure), hwnd(window), message, wParam, lParam);
    rethrowParkedException();
    return result;
}

ProcedureRef Win32WindowSystem::makeObjectInstance(MessageHandler handler) {
    // Pairs with freeObjectInstance; both only forward to ObjectInstancePool.
    return ObjectInstancePool::make(std::move(handler));
}

void Win32WindowSystem::freeObjectInstance(ProcedureRef procedure) { ObjectInstancePool::free(procedure); }

void Win32WindowSystem::setChecked(WindowHandle checkBox, bool checked) {
    SendMessageW(hwnd(checkBox), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    rethrowParkedException();
}

bool Win32WindowSystem::checked(WindowHandle checkBox) const {
    const LRESULT state = SendMessageW(hwnd(checkBox), BM_GETCHECK, 0, 0);
    rethrowParkedException();
    return state == BST_CHECKED;
}

void Win32WindowSystem::setReadOnly(WindowHandle edit, bool readOnly) {
    SendMessageW(hwnd(edit), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
    rethrowParkedException();
}

void Win32WindowSystem::setTextLimit(WindowHandle edit, int maxChars) {
    // A negative limit becomes 0, which the edit control takes as its largest limit.
    SendMessageW(hwnd(edit), EM_SETLIMITTEXT, WPARAM(maxChars > 0 ? maxChars : 0), 0);
    rethrowParkedException();
}

void Win32WindowSystem::listInsert(WindowHandle list, int index, const std::string& utf8) {
    const std::wstring item = toWide(utf8);
    // An index of -1 adds the item at the end; the list copies the text during the call.
    SendMessageW(hwnd(list), LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(item.c_str()));
    rethrowParkedException();
}

void Win32WindowSystem::listDelete(WindowHandle list, int index) {
    SendMessageW(hwnd(list), LB_DELETESTRING, WPARAM(index), 0);
    rethrowParkedException();
}

void Win32WindowSystem::listClear(WindowHandle list) {
    SendMessageW(hwnd(list), LB_RESETCONTENT, 0, 0);
    rethrowParkedException();
}

int Win32WindowSystem::listCount(WindowHandle list) const {
    const LRESULT count = SendMessageW(hwnd(list), LB_GETCOUNT, 0, 0);
    rethrowParkedException();
    // LB_ERR becomes 0, so a failing call looks like an empty list.
    return count == LB_ERR ? 0 : int(count);
}

std::string Win32WindowSystem::listText(WindowHandle list, int index) const {
    // The length excludes the terminator, hence the extra character below; a bad index gives an
    // empty string.
    const LRESULT length = SendMessageW(hwnd(list), LB_GETTEXTLEN, WPARAM(index), 0);
    if (length == LB_ERR || length < 0) {
        rethrowParkedException();
        return {};
    }
    std::wstring buffer(std::size_t(length) + 1, L'\0');
    const LRESULT got = SendMessageW(hwnd(list), LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(got == LB_ERR || got < 0 ? 0 : std::size_t(got));
    rethrowParkedException();
    return toUtf8(buffer);
}

int Win32WindowSystem::listSelection(WindowHandle list) const {
    const LRESULT selected = SendMessageW(hwnd(list), LB_GETCURSEL, 0, 0);
    rethrowParkedException();
    // LB_ERR, which is also the answer when nothing is selected, becomes -1.
    return selected == LB_ERR ? -1 : int(selected);
}

void Win32WindowSystem::listSetSelection(WindowHandle list, int index) {
    SendMessageW(hwnd(list), LB_SETCURSEL, WPARAM(index), 0);
    rethrowParkedException();
}

void Win32WindowSystem::listSetItemHeight(WindowHandle list, int height) {
    SendMessageW(hwnd(list), LB_SETITEMHEIGHT, 0, LPARAM(height));
    rethrowParkedException();
}

std::unique_ptr<Canvas> Win32WindowSystem::beginPaint(WindowHandle window) {
    PAINTSTRUCT paint{};
    BeginPaint(hwnd(window), &paint);
    rethrowParkedException();  // BeginPaint may send WM_ERASEBKGND
    // The paint lasts as long as the returned canvas, whose destruction calls EndPaint.
    return std::make_unique<PaintCanvas>(hwnd(window), paint);
}

std::unique_ptr<Canvas> Win32WindowSystem::windowCanvas(WindowHandle window) {
    // The DC covers the client area and is released when the canvas is destroyed.
    return std::make_unique<WindowDcCanvas>(hwnd(window), GetDC(hwnd(window)));
}

// Only marks the whole client area for erasing and repainting; WM_PAINT comes later from the
// queue, or at once through update().
void Win32WindowSystem::invalidate(WindowHandle window) { InvalidateRect(hwnd(window), nullptr, TRUE); }

void Win32WindowSystem::update(WindowHandle window) {
    UpdateWindow(hwnd(window));
    rethrowParkedException();
}

void Win32WindowSystem::setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t ms) {
    // With no callback, each tick arrives at the window as WM_TIMER with the id in wParam; setting
    // the same id again restarts that timer with the new interval.
    SetTimer(hwnd(window), UINT_PTR(id), ms, nullptr);
}

void Win32WindowSystem::killTimer(WindowHandle window, std::uintptr_t id) { KillTimer(hwnd(window), UINT_PTR(id)); }

bool Win32WindowSystem::getMessage(Message& out) {
    MSG msg{};
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    rethrowParkedException();
    // -1 is an error and leaves out untouched. 0 means WM_QUIT, which is copied into out but still
    // reported as false, so a loop on the return value ends in both cases.
    if (got == -1) {
        return false;
    }
    out = fromMsg(msg);
    return got != 0;
}

bool Win32WindowSystem::peekMessage(Message& out) {
    MSG msg{};
    // Takes any message for any window of the thread without waiting, and leaves out untouched
    // when the queue is empty. Sent messages are processed inside the call, hence the rethrow.
    const BOOL got = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    rethrowParkedException();
    if (got) {
        out = fromMsg(msg);
    }
    return got != FALSE;
}

void Win32WindowSystem::translateMessage(const Message& message) {
    const MSG msg = toMsg(message);
    TranslateMessage(&msg);
}

std::intptr_t Win32WindowSystem::dispatchMessage(const Message& message) {
    const MSG msg = toMsg(message);
    // The window's procedure runs inside the call, and its return value is passed back.
    const LRESULT result = DispatchMessageW(&msg);
    rethrowParkedException();
    return result;
}

bool Win32WindowSystem::postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam) {
    // Only queues the message; nothing runs before this returns, so there is no rethrow.
    return PostMessageW(hwnd(window), message, wParam, lParam) != FALSE;
}

std::intptr_t Win32WindowSystem::sendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                             std::intptr_t lParam) {
    // For a window of this thread, the procedure runs directly inside the call.
    const LRESULT result = SendMessageW(hwnd(window), message, wParam, lParam);
    rethrowParkedException();
    return result;
}

// getMessage returns false once this WM_QUIT is taken from the queue.
void Win32WindowSystem::postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

Size Win32WindowSystem::screenSize() const { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

Point Win32WindowSystem::cursorPos() const {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

// Returns the display counter after the change; the cursor shows while the counter is 0 or more.
int Win32WindowSystem::showCursor(bool show) { return ShowCursor(show ? TRUE : FALSE); }

void Win32WindowSystem::messageBeep() { MessageBeep(MB_OK); }

}  // namespace platform::win32
