/*
 * Simulates the window manager in memory. Windows live in m_windows keyed by handle, and z-order
 * is kept in m_topLevel and in each parent's children list, front first. Messages reach a window
 * synchronously through send, which calls the window's registered handler or, when that handler is
 * empty, callDefault and StandardControls. take hands out posted messages, queued input, quit,
 * paint and timer messages in that priority, and timers only fire when advanceTo or runFor move
 * the VirtualClock. Painting draws into per-window bitmaps that snapshot and screenshot compose,
 * and drawn text is recorded with one global order.
 */
#include "platform/headless/HeadlessWindows.h"

#include <algorithm>
#include <stdexcept>

#include "platform/headless/KeyboardLayout.h"
#include "platform/headless/StandardControls.h"
#include "platform/headless/Utf8.h"
#include "platform/headless/WindowState.h"

// Index:
//   state and helpers
//   creating and destroying windows
//   properties, placement, visibility, activation and focus
//   procedures and standard controls' state
//   painting
//   timers and the message queue
//   default processing shared by every kind (the controls' own: StandardControls)
//   input from the user (UserInput makes it)
//   inspection

namespace platform {

using namespace win;

// ---- state and helpers ----------------------------------------------------------

namespace {

// setTimer raises any shorter interval to this many milliseconds.
constexpr std::uint32_t kTimerMinimum = 10;
// Surfaces, snapshots and screenshots are capped at this many pixels per side, whatever the client
// size.
constexpr std::int32_t kMaxSurface = 4096;
// Height added to the top inset when a style holds both bits of WS_CAPTION.
constexpr std::int32_t kCaption = 20;
// pumpMessages throws once one call has dispatched more than this many messages.
constexpr std::size_t kPumpLimit = 1'000'000;

constexpr std::uintptr_t WA_INACTIVE = 0;
constexpr std::uintptr_t WA_ACTIVE = 1;
constexpr std::uintptr_t SIZE_RESTORED = 0;
constexpr std::uintptr_t SIZE_MINIMIZED = 1;
constexpr std::uintptr_t SIZE_MAXIMIZED = 2;
// Bit 29 of a key message's lParam; callDefault tests it to recognise Alt+F4.
constexpr std::intptr_t kAltDown = 1 << 29;

constexpr Color kButtonFace = rgb(240, 240, 240);
constexpr Color kWindowWhite = rgb(255, 255, 255);

// Overlap of two rectangles. When they do not overlap, the result collapses to zero width or
// height instead of being inverted. Example: {0,0,10,10} and {20,0,30,10} give left 20 and right
// min(10,30)=10, which is raised to 20, so the result is {20,0,20,10}.
Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

Rect offset(const Rect& r, std::int32_t dx, std::int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Only the ASCII letters a to z are folded to upper case; every other byte, including the bytes of
// UTF-8 sequences, must match exactly.
bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Held through a shared_ptr so that callProcedure can keep the handler alive while it runs, even
// if the handler frees its own procedure.
struct HeadlessWindows::Procedure {
    std::shared_ptr<MessageHandler> handler;  // empty: the kind's default processing
};

// due is the next firing time in clock milliseconds. pending marks a WM_TIMER that is owed to the
// queue. pendingOrder records when the timer became pending, so take delivers owed timers in the
// order they fired.
struct HeadlessWindows::Timer {
    WindowHandle window = 0;
    std::uintptr_t id = 0;
    std::uint32_t interval = 0;
    std::uint64_t due = 0;
    bool pending = false;
    std::uint64_t pendingOrder = 0;
};

// Registers one empty Procedure per window kind. Every window of that kind shares this
// ProcedureRef, and destroyTree and freeObjectInstance never erase these shared references.
HeadlessWindows::HeadlessWindows(VirtualClock& clock, CallLog& log)
    : m_clock(clock), m_log(log), m_user(std::make_unique<UserInput>(*this)) {
    for (WindowKind kind : {WindowKind::Frame, WindowKind::Container, WindowKind::CheckBox, WindowKind::Edit,
                            WindowKind::ListBox, WindowKind::UpDown}) {
        const ProcedureRef ref = m_nextProcedure;
        // Procedure references step by 0x10 from one counter and serve only as keys into
        // m_procedures.
        m_nextProcedure += 0x10;
        m_procedures[ref] = std::make_shared<Procedure>();
        m_defaultProcedures[kind] = ref;
    }
}

HeadlessWindows::~HeadlessWindows() = default;

HeadlessWindows::Window* HeadlessWindows::find(WindowHandle handle) {
    const auto it = m_windows.find(handle);
    return it == m_windows.end() ? nullptr : it->second.get();
}

const HeadlessWindows::Window* HeadlessWindows::find(WindowHandle handle) const {
    const auto it = m_windows.find(handle);
    return it == m_windows.end() ? nullptr : it->second.get();
}

// Excludes windows added by addForeignWindow. Those windows can be looked up, but they receive no
// messages, procedures or painting.
HeadlessWindows::Window* HeadlessWindows::ours(WindowHandle handle) {
    Window* w = find(handle);
    return w && !w->foreign ? w : nullptr;
}

// Throws instead of returning null, so a test that passes the wrong handle to a control accessor
// fails at once. Foreign windows never qualify.
HeadlessWindows::Window& HeadlessWindows::require(WindowHandle handle, WindowKind kind, const char* what) {
    Window* w = ours(handle);
    if (!w || w->kind != kind) {
        throw std::invalid_argument(std::string(what) + ": window " + std::to_string(handle) +
                                    " is not a control of that kind");
    }
    return *w;
}

const HeadlessWindows::Window& HeadlessWindows::require(WindowHandle handle, WindowKind kind,
                                                        const char* what) const {
    // Reuses the non-const lookup, which modifies nothing.
    return const_cast<HeadlessWindows*>(this)->require(handle, kind, what);
}

// ---- creating and destroying windows --------------------------------------------

WindowHandle HeadlessWindows::createWindow(const CreateParams& params) {
    // Builds the window and links it at the front of its siblings. It then sends WM_CREATE,
    // WM_SIZE and WM_MOVE and, for a window created visible, WM_SHOWWINDOW and activation. After
    // each send the handle is looked up again, because a handler may have destroyed the window.
    auto w = std::make_unique<Window>();
    w->handle = m_nextHandle;
    w->kind = params.kind;
    w->style = params.style;
    w->exStyle = params.exStyle;
    if (params.parent) {
        if (!find(params.parent)) {
            throw std::invalid_argument("createWindow: no parent window " + std::to_string(params.parent));
        }
        // A Frame given a parent but no WS_CHILD stays top-level: the parent is only checked to
        // exist and is not recorded.
        if (params.kind != WindowKind::Frame) {
            w->style |= WS_CHILD;
        }
    }
    if (w->style & WS_CHILD) {
        if (!params.parent) {
            throw std::invalid_argument("createWindow: a child window needs a parent");
        }
        w->parent = params.parent;
        // Control ids count upward from one counter and wrap from 0xFFFF back to 1.
        m_nextControlId = m_nextControlId == 0xFFFF ? 1 : m_nextControlId + 1;
        w->id = m_nextControlId;
    } else if (!(w->style & WS_POPUP)) {
        // A top-level window that is not a popup gets both caption bits and WS_CLIPSIBLINGS. The
        // caption bits include WS_DLGFRAME, so insets gives it a border of 3 and a top of 23.
        w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
    }
    switch (params.kind) {
        // A check box's low four style bits are replaced with BS_CHECKBOX, whatever button style
        // was requested.
        case WindowKind::CheckBox: w->style = (w->style & ~0xFu) | BS_CHECKBOX; break;
        case WindowKind::ListBox: w->style |= LBS_NOTIFY; break;
        case WindowKind::Edit: w->readOnly = (w->style & ES_READONLY) != 0; break;
        default: break;
    }
    w->rect = params.bounds;
    // Inverted bounds collapse to zero width or height instead of being refused.
    w->rect.right = std::max(w->rect.right, w->rect.left);
    w->rect.bottom = std::max(w->rect.bottom, w->rect.top);
    w->restore = w->rect;
    w->text = params.text;
    // The caret is a UTF-16 index placed after the initial text. Example: "é" is two UTF-8 bytes
    // but gives caret 1.
    w->caret = utf8::toUtf16(w->text).size();
    if (params.handler) {
        const ProcedureRef ref = m_nextProcedure;
        m_nextProcedure += 0x10;
        // A window created with a handler gets its own procedure reference; destroyTree erases
        // that reference with the window.
        m_procedures[ref] = std::make_shared<Procedure>(Procedure{std::make_shared<MessageHandler>(params.handler)});
        w->ownProcedure = ref;
    } else {
        w->ownProcedure = m_defaultProcedures.at(params.kind);
    }
    w->procedure = w->ownProcedure;
    w->invalid = true;
    w->erase = true;

    const WindowHandle handle = w->handle;
    // Handles step by four from one counter, shared with addForeignWindow.
    m_nextHandle += 4;
    Window& ref = *w;
    m_windows.emplace(handle, std::move(w));
    // The window is linked before any message is sent, so handlers already find it in z-order.
    // reportedOrigin and reportedClient take the creation values, so later placeChanged calls
    // report only actual changes.
    linkZ(ref, HWND_TOP);
    ref.reportedOrigin = {ref.rect.left, ref.rect.top};
    const Rect client = clientRect(handle);
    ref.reportedClient = {client.width(), client.height()};
    const bool visible = (ref.style & WS_VISIBLE) != 0;

    send(handle, WM_CREATE, 0, 0);
    // When a WM_CREATE handler destroyed the window, creation ends here. The handle is still
    // returned, although isWindow now reports false for it.
    if (!ours(handle)) {
        return handle;
    }
    send(handle, WM_SIZE, SIZE_RESTORED, makeLParam(client.width(), client.height()));
    if (Window* again = ours(handle)) {
        send(handle, WM_MOVE, 0, makeLParam(again->rect.left, again->rect.top));
    }
    if (visible && ours(handle)) {
        send(handle, WM_SHOWWINDOW, 1, 0);
        Window* again = ours(handle);
        if (again && !again->parent) {
            activate(handle);
        }
        // With m_mouseMoveOnShow set and any window under the cursor, the current cursor position
        // is replayed as a user mouse move.
        if (m_mouseMoveOnShow && windowFromPoint(m_cursor)) {
            userMoveMouse(m_cursor);
        }
    }
    return handle;
}

void HeadlessWindows::destroyWindow(WindowHandle window) {
    Window* w = ours(window);
    // The dying flag stops a second destroyTree when a WM_DESTROY handler destroys the same window
    // again.
    if (w && !w->dying) {
        destroyTree(window);
    }
}

// Collects the tree breadth-first and marks every member dying. It clears the focus and foreground
// if either lies inside the tree, then sends WM_DESTROY, and finally frees each window together
// with its own procedure, timers, queued posted and input messages, and UserInput state.
void HeadlessWindows::destroyTree(WindowHandle handle) {
    // Every window of the tree, the window first.
    std::vector<WindowHandle> tree{handle};
    // The vector grows while it is walked; indexing rather than iterators keeps the loop valid
    // across the insertions.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (const Window* w = find(tree[i])) {
            tree.insert(tree.end(), w->children.begin(), w->children.end());
        }
    }
    for (WindowHandle h : tree) {
        if (Window* w = find(h)) {
            w->dying = true;
        }
    }
    if (std::find(tree.begin(), tree.end(), m_focus) != tree.end()) {
        const WindowHandle old = m_focus;
        m_focus = 0;
        // m_focus is cleared before WM_KILLFOCUS, so the dying window is no longer reported as
        // focused while it handles the message.
        send(old, WM_KILLFOCUS, 0, 0);
    }
    if (std::find(tree.begin(), tree.end(), m_foreground) != tree.end()) {
        m_foreground = 0;
    }
    // WM_DESTROY goes to the window before its children.
    for (WindowHandle h : tree) {
        send(h, WM_DESTROY, 0, 0);
    }
    // Runs in reverse collection order, so each child is unlinked from its parent's list while
    // that parent still exists.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        Window* w = find(*it);
        if (!w) {
            continue;
        }
        unlinkZ(*w);
        // Default procedures are shared by every window of a kind, so only the window's own
        // handler procedure is erased. A procedure installed later with setProcedure stays
        // registered.
        if (w->ownProcedure && w->ownProcedure != m_defaultProcedures.at(w->kind)) {
            m_procedures.erase(w->ownProcedure);
        }
        const WindowHandle h = *it;
        m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [h](const Timer& t) { return t.window == h; }),
                       m_timers.end());
        auto forWindow = [h](const Message& m) { return m.window == h; };
        m_posted.erase(std::remove_if(m_posted.begin(), m_posted.end(), forWindow), m_posted.end());
        m_input.erase(std::remove_if(m_input.begin(), m_input.end(), forWindow), m_input.end());
        m_user->forget(h);
        m_windows.erase(h);
    }
}

// Foreign windows count as windows here, unlike for most calls.
bool HeadlessWindows::isWindow(WindowHandle window) const { return find(window) != nullptr; }

// Foreign windows stand for other programs' windows. They take part in z-order, findWindow,
// windowFromPoint and visibility, but get no messages, control id or procedure, and draw nothing
// of their own in snapshots or screenshots.
WindowHandle HeadlessWindows::addForeignWindow(const std::string& caption, const Rect& screenRect, std::uint32_t style,
                                               std::uint32_t exStyle) {
    auto w = std::make_unique<Window>();
    w->handle = m_nextHandle;
    m_nextHandle += 4;
    w->foreign = true;
    w->style = style;
    w->exStyle = exStyle;
    w->rect = screenRect;
    w->restore = screenRect;
    w->text = caption;
    const WindowHandle handle = w->handle;
    Window& ref = *w;
    m_windows.emplace(handle, std::move(w));
    linkZ(ref, HWND_TOP);
    return handle;
}

bool HeadlessWindows::isForeign(WindowHandle window) const {
    const Window* w = find(window);
    return w && w->foreign;
}

// ---- properties, placement, visibility, activation and focus --------------------

std::string HeadlessWindows::text(WindowHandle window) const {
    const Window* w = find(window);
    return w ? w->text : std::string();
}

// Any window's text can be replaced, foreign ones included. For one of our edit controls, the
// caret moves to the end and EN_CHANGE goes to the parent as WM_COMMAND, even when the text is
// unchanged.
void HeadlessWindows::setText(WindowHandle window, const std::string& utf8) {
    Window* w = find(window);
    if (!w) {
        return;
    }
    w->text = utf8;
    if (!w->foreign && (w->kind == WindowKind::CheckBox || w->kind == WindowKind::Edit)) {
        w->invalid = w->erase = true;  // these draw their text in their client area
    }
    if (w->kind == WindowKind::Edit && !w->foreign) {
        w->caret = utf8::toUtf16(utf8).size();
        notifyParent(window, EN_CHANGE);
    }
}

std::uint32_t HeadlessWindows::style(WindowHandle window) const {
    const Window* w = find(window);
    return w ? w->style : 0;
}

// Only the edit's readOnly flag follows the new style. Changing WS_VISIBLE or WS_DISABLED here
// sends no messages and does not repaint.
void HeadlessWindows::setStyle(WindowHandle window, std::uint32_t style) {
    if (Window* w = find(window)) {
        w->style = style;
        if (w->kind == WindowKind::Edit) {
            w->readOnly = (style & ES_READONLY) != 0;
        }
    }
}

std::uint32_t HeadlessWindows::exStyle(WindowHandle window) const {
    const Window* w = find(window);
    return w ? w->exStyle : 0;
}

void HeadlessWindows::setExStyle(WindowHandle window, std::uint32_t exStyle) {
    if (Window* w = find(window)) {
        w->exStyle = exStyle;
    }
}

WindowHandle HeadlessWindows::parent(WindowHandle window) const {
    const Window* w = find(window);
    return w ? w->parent : 0;
}

// Reparents while keeping the window at the same place on the screen: its rect is rebased to the
// new parent's client origin, and placeChanged reports the new relative origin. Returns the old
// parent. Returns 0 for an unknown handle or when the move would put the window inside itself.
WindowHandle HeadlessWindows::setParent(WindowHandle window, WindowHandle newParent) {
    Window* w = find(window);
    if (!w || (newParent && !find(newParent))) {
        return 0;
    }
    // Example: moving window A under its own child B finds A on B's parent chain and refuses.
    for (WindowHandle p = newParent; p; p = find(p)->parent) {
        if (p == window) {
            return 0;  // a window cannot go inside itself
        }
    }
    const Rect before = w->rect;
    const Rect onScreen = screenRect(*w);
    const WindowHandle old = w->parent;
    unlinkZ(*w);
    w->parent = newParent;
    // The window is unlinked before parent changes and linked after it, because siblingsOf picks
    // the list by w->parent.
    linkZ(*w, HWND_TOP);
    // The window stays where it was on the screen.
    if (const Window* p = find(newParent)) {
        const Point origin = clientOrigin(*p);
        w->rect = offset(onScreen, -origin.x, -origin.y);
    } else {
        w->rect = onScreen;
    }
    placeChanged(window, before, clientRect(window));
    return old;
}

// Frame width per side is 4 for a thick frame, 3 for a dialog frame or modal frame, and 1 for a
// plain border, plus 2 for a client edge; a caption adds kCaption to the top only. Example:
// WS_THICKFRAME together with WS_CAPTION gives {4, 24, 4, 4}.
Rect HeadlessWindows::insets(const Window& w) const {
    std::int32_t border = 0;
    if (w.style & WS_THICKFRAME) {
        border = 4;
    } else if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME)) {
        border = 3;
    } else if (w.style & WS_BORDER) {
        border = 1;
    }
    if (w.exStyle & WS_EX_CLIENTEDGE) {
        border += 2;
    }
    // WS_CAPTION is WS_BORDER together with WS_DLGFRAME; both bits must be set, so either one
    // alone adds no caption height.
    const std::int32_t caption = (w.style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
    return {border, border + caption, border, border};
}

// For a child, w.rect is relative to its parent's client origin; for a top-level window it is in
// screen coordinates. This converts up the chain recursively.
Rect HeadlessWindows::screenRect(const Window& w) const {
    if (const Window* p = w.parent ? find(w.parent) : nullptr) {
        const Point origin = clientOrigin(*p);
        return offset(w.rect, origin.x, origin.y);
    }
    return w.rect;
}

Point HeadlessWindows::clientOrigin(const Window& w) const {
    const Rect r = screenRect(w);
    const Rect in = insets(w);
    return {r.left + in.left, r.top + in.top};
}

Rect HeadlessWindows::windowRect(WindowHandle window) const {
    const Window* w = find(window);
    return w ? screenRect(*w) : Rect{};
}

Rect HeadlessWindows::clientRect(WindowHandle window) const {
    const Window* w = find(window);
    if (!w) {
        return {};
    }
    const Rect in = insets(*w);
    // The client size is the window size less the insets, never negative. The client rect always
    // starts at 0,0.
    return {0, 0, std::max(0, w->rect.width() - in.left - in.right), std::max(0, w->rect.height() - in.top - in.bottom)};
}

Point HeadlessWindows::clientToScreen(WindowHandle window, Point p) const {
    const Window* w = find(window);
    if (!w) {
        return p;
    }
    const Point origin = clientOrigin(*w);
    return {origin.x + p.x, origin.y + p.y};
}

Point HeadlessWindows::screenToClient(WindowHandle window, Point screen) const {
    const Window* w = find(window);
    if (!w) {
        return screen;
    }
    const Point origin = clientOrigin(*w);
    return {screen.x - origin.x, screen.y - origin.y};
}

WindowHandle HeadlessWindows::topLevelOf(WindowHandle handle) const {
    const Window* w = find(handle);
    while (w && w->parent) {
        handle = w->parent;
        w = find(handle);
    }
    return w ? handle : 0;
}

// A window counts as visible only when it and every ancestor carry WS_VISIBLE. isVisible, update
// and the WM_PAINT that take hands out all rely on this test.
bool HeadlessWindows::visibleWithAncestors(const Window& w) const {
    for (const Window* p = &w; p; p = p->parent ? find(p->parent) : nullptr) {
        if (!(p->style & WS_VISIBLE)) {
            return false;
        }
    }
    return true;
}

// Returns the list that holds the window's z-order: its parent's children, or m_topLevel when it
// has no parent or the parent is gone.
std::vector<WindowHandle>& HeadlessWindows::siblingsOf(const Window& w) {
    if (Window* p = w.parent ? find(w.parent) : nullptr) {
        return p->children;
    }
    return m_topLevel;
}

void HeadlessWindows::unlinkZ(Window& w) {
    auto& list = siblingsOf(w);
    list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
}

// Index 0 is the front. Top-level windows form two bands, with topmost ones first. HWND_TOPMOST
// sets WS_EX_TOPMOST, and HWND_NOTOPMOST or HWND_BOTTOM clears it, before the window is placed. A
// top-level window that is not topmost is never placed ahead of the topmost band.
void HeadlessWindows::linkZ(Window& w, WindowHandle insertAfter) {
    auto& list = siblingsOf(w);
    list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
    const bool topLevel = !w.parent;
    if (topLevel && insertAfter == HWND_TOPMOST) {
        w.exStyle |= WS_EX_TOPMOST;
    } else if (topLevel && (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM)) {
        w.exStyle &= ~WS_EX_TOPMOST;
    }
    auto isTopmost = [this](WindowHandle h) {
        const Window* s = find(h);
        return s && !s->parent && (s->exStyle & WS_EX_TOPMOST);
    };
    // The first place of the window's band: topmost windows stay in front.
    std::size_t bandStart = 0;
    if (topLevel && !(w.exStyle & WS_EX_TOPMOST)) {
        while (bandStart < list.size() && isTopmost(list[bandStart])) {
            ++bandStart;
        }
    }
    // HWND_TOP, HWND_TOPMOST, HWND_NOTOPMOST and an insertAfter handle that is not in the list all
    // put the window at the front of its band.
    std::size_t at = bandStart;
    if (insertAfter == HWND_BOTTOM) {
        at = list.size();
    } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
        const auto it = std::find(list.begin(), list.end(), insertAfter);
        if (it != list.end()) {
            // Example: in {T1, T2, A, B} with T1 and T2 topmost, inserting C, which is not
            // topmost, after T1 gives bandStart 2 and at = max(2, 1) = 2, so C lands before A.
            at = std::max(bandStart, std::size_t(it - list.begin()) + 1);
        }
    }
    list.insert(list.begin() + std::ptrdiff_t(std::min(at, list.size())), w.handle);
}

// Compares the new placement with the values last reported. WM_MOVE is sent with the client origin
// (parent-relative for children) and WM_SIZE with the client size, each only when it changed. A
// change in size also marks the window for erase and paint. Foreign and unknown windows are
// skipped.
void HeadlessWindows::placeChanged(WindowHandle handle, const Rect& before, const Rect& beforeClient) {
    Window* w = ours(handle);
    if (!w) {
        return;
    }
    const Rect client = clientRect(handle);
    if (client.width() != beforeClient.width() || client.height() != beforeClient.height() ||
        w->rect.width() != before.width() || w->rect.height() != before.height()) {
        w->invalid = w->erase = true;
    }
    const Point origin{w->rect.left + insets(*w).left, w->rect.top + insets(*w).top};
    const Size size{client.width(), client.height()};
    if (origin != w->reportedOrigin) {
        w->reportedOrigin = origin;
        send(handle, WM_MOVE, 0, makeLParam(origin.x, origin.y));
    }
    // Looked up again because the WM_MOVE handler may have destroyed the window.
    w = ours(handle);
    if (w && size != w->reportedClient) {
        w->reportedClient = size;
        const std::uintptr_t type = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                                    : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                               : SIZE_RESTORED;
        send(handle, WM_SIZE, type, makeLParam(size.width, size.height));
    }
}

// Moves, sizes and restacks according to the SWP flags, then reports through placeChanged. It
// applies SWP_SHOWWINDOW or SWP_HIDEWINDOW and activates a visible top-level window of ours unless
// SWP_NOACTIVATE is given. Foreign windows move but get no messages. Returns false only for an
// unknown handle.
bool HeadlessWindows::setWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                                   std::int32_t width, std::int32_t height, std::uint32_t flags) {
    Window* w = find(window);
    if (!w) {
        return false;
    }
    const Rect before = w->rect;
    const Rect beforeClient = clientRect(window);
    if (!(flags & SWP_NOMOVE)) {
        // A move keeps the old size. A resize keeps the possibly new left and top, and negative
        // sizes become zero.
        w->rect = {x, y, x + before.width(), y + before.height()};
    }
    if (!(flags & SWP_NOSIZE)) {
        w->rect.right = w->rect.left + std::max(0, width);
        w->rect.bottom = w->rect.top + std::max(0, height);
    }
    if (!(flags & SWP_NOZORDER)) {
        linkZ(*w, insertAfter);
    }
    placeChanged(window, before, beforeClient);
    if (flags & SWP_SHOWWINDOW) {
        changeVisibility(window, true);
    } else if (flags & SWP_HIDEWINDOW) {
        changeVisibility(window, false);
    }
    w = ours(window);
    if (w && !w->parent && !(flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE)) {
        activate(window);
    }
    return true;
}

// WS_VISIBLE flips only when it differs, so repeated calls send nothing. Showing marks our window
// for paint and may replay the cursor position. Hiding moves the focus, when held by the window or
// a descendant, to the window's parent if that parent is ours, otherwise to nothing, and
// deactivates the window if it was in the foreground.
void HeadlessWindows::changeVisibility(WindowHandle handle, bool visible) {
    Window* w = find(handle);
    if (!w || ((w->style & WS_VISIBLE) != 0) == visible) {
        return;
    }
    if (visible) {
        w->style |= WS_VISIBLE;
        // Foreign windows are never marked invalid, because nothing paints them.
        w->invalid = w->erase = !w->foreign;
    } else {
        w->style &= ~WS_VISIBLE;
    }
    if (w->foreign) {
        return;
    }
    send(handle, WM_SHOWWINDOW, visible ? 1 : 0, 0);
    if (!visible) {
        // Hiding the focus window (or one holding it) moves the focus out.
        for (const Window* f = find(m_focus); f; f = f->parent ? find(f->parent) : nullptr) {
            if (f->handle == handle) {
                const WindowHandle up = ours(handle) ? parent(handle) : 0;
                setFocus(ours(up) ? up : 0);
                break;
            }
        }
        if (m_foreground == handle) {
            activate(0);
        }
    } else if (m_mouseMoveOnShow) {
        const WindowHandle under = windowFromPoint(m_cursor);
        if (under && (under == handle || topLevelOf(under) == topLevelOf(handle))) {
            userMoveMouse(m_cursor);
        }
    }
}

// Logs the call, then applies the SW_ command. Maximize fills the screen, or the parent's client
// area, with the border pushed outside. Minimize parks the window at -32000,-32000 with a 160 by
// 28 size. Restore returns the window to its saved rect. Returns whether the window was visible
// before the call.
bool HeadlessWindows::showWindow(WindowHandle window, int command) {
    Window* w = find(window);
    if (!w) {
        return false;
    }
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    m_log.add({Call::showWindow, window, {}, {command}, wasVisible ? 1 : 0, m_clock.now(), {}});
    const Rect before = w->rect;
    const Rect beforeClient = clientRect(window);
    const Size screen = m_screen;

    auto maximize = [&] {
        // The normal rect is saved only while the window is neither maximized nor minimized, so
        // maximizing a minimized window keeps the original normal size.
        if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
            w->restore = w->rect;
        }
        const std::int32_t border = insets(*w).left;
        Rect area{0, 0, screen.width, screen.height};
        if (w->parent) {
            area = clientRect(w->parent);
        }
        // Example: border 3 on a 1024 by 768 screen gives {-3, -3, 1027, 771}, so the client width
        // equals the screen width.
        w->rect = {area.left - border, area.top - border, area.right + border, area.bottom + border};
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    };
    auto minimize = [&] {
        if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
            w->restore = w->rect;
        }
        w->restoreToMaximized = (w->style & WS_MAXIMIZE) != 0;
        w->rect = {-32000, -32000, -32000 + 160, -32000 + 28};
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    };
    auto restore = [&] {
        if (w->style & WS_MINIMIZE) {
            w->style &= ~WS_MINIMIZE;
            w->rect = w->restore;
            // A window minimized while maximized comes back maximized. maximize then sees neither
            // state bit and saves the restored rect again.
            if (w->restoreToMaximized) {
                maximize();
            }
        } else if (w->style & WS_MAXIMIZE) {
            w->style &= ~WS_MAXIMIZE;
            w->rect = w->restore;
        }
    };

    bool show = true;
    bool activateIt = false;
    switch (command) {
        case SW_HIDE: show = false; break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case 10:  // SW_SHOWDEFAULT
            restore();
            activateIt = true;
            break;
        case SW_SHOWMINIMIZED: minimize(); activateIt = true; break;
        case SW_MAXIMIZE: maximize(); activateIt = true; break;
        case SW_MINIMIZE:
        case 7:   // SW_SHOWMINNOACTIVE
        case 11:  // SW_FORCEMINIMIZE
            minimize();
            break;
        case SW_SHOW: activateIt = true; break;
        // Commands not listed here, such as SW_SHOWNOACTIVATE and SW_SHOWNA, only show the window;
        // they do not activate it or change its size.
        default: break;  // SW_SHOWNOACTIVATE, SW_SHOWNA
    }
    // A foreign window's visibility follows the command, and the helpers above may have changed
    // its rect, but no messages or activation follow.
    if (w->foreign) {
        changeVisibility(window, show);
        return wasVisible;
    }
    if (show) {
        changeVisibility(window, true);
        placeChanged(window, before, beforeClient);
    } else {
        changeVisibility(window, false);
    }
    w = ours(window);
    if (w && !w->parent) {
        if (activateIt) {
            activate(window);
        } else if ((command == SW_MINIMIZE || command == 11) && m_foreground == window) {
            activate(0);
        }
    }
    return wasVisible;
}

bool HeadlessWindows::isVisible(WindowHandle window) const {
    const Window* w = find(window);
    return w && visibleWithAncestors(*w);
}

// Returns the previous disabled state whether or not anything changes, and every call is logged.
// Disabling takes the focus from the window or any descendant that holds it. Only our windows are
// repainted and sent WM_ENABLE.
bool HeadlessWindows::enableWindow(WindowHandle window, bool enable) {
    Window* w = find(window);
    const bool wasDisabled = w && (w->style & WS_DISABLED);
    m_log.add({Call::enableWindow, window, {}, {enable ? 1 : 0}, wasDisabled ? 1 : 0, m_clock.now(), {}});
    if (!w || wasDisabled != enable) {
        return wasDisabled;
    }
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        for (const Window* f = find(m_focus); f; f = f->parent ? find(f->parent) : nullptr) {
            if (f->handle == window) {
                setFocus(0);
                break;
            }
        }
    }
    if (ours(window)) {
        w->invalid = w->erase = true;
        send(window, WM_ENABLE, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

bool HeadlessWindows::isEnabled(WindowHandle window) const {
    const Window* w = find(window);
    return w && !(w->style & WS_DISABLED);
}

// Makes top the foreground window and brings it to the front of its band. The old window gets
// WM_ACTIVATE inactive and the new one WM_ACTIVATE active, each with the other's handle in lParam;
// the default handling of that message sets the focus. Activating nothing, or a foreign window,
// drops a focus held in another top-level window.
void HeadlessWindows::activate(WindowHandle top) {
    if (m_foreground == top) {
        return;
    }
    const WindowHandle old = m_foreground;
    m_foreground = top;
    if (Window* w = find(top)) {
        linkZ(*w, HWND_TOP);
    }
    if (old && ours(old)) {
        send(old, WM_ACTIVATE, WA_INACTIVE, std::intptr_t(top));
    }
    if (top && ours(top)) {
        send(top, WM_ACTIVATE, WA_ACTIVE, std::intptr_t(old));
    } else if (m_focus && topLevelOf(m_focus) != top) {
        setFocus(0);
    }
}

// Focusing a window inside an inactive top-level window first activates that top-level window. Its
// WM_ACTIVATE may move the focus itself, so the checks are repeated before WM_KILLFOCUS and
// WM_SETFOCUS are sent.
void HeadlessWindows::setFocus(WindowHandle window) {
    if (!window) {
        if (m_focus) {
            const WindowHandle old = m_focus;
            m_focus = 0;
            send(old, WM_KILLFOCUS, 0, 0);
        }
        return;
    }
    if (!ours(window) || m_focus == window) {
        return;
    }
    const WindowHandle top = topLevelOf(window);
    if (ours(top) && m_foreground != top) {
        activate(top);
    }
    if (!ours(window) || m_focus == window) {
        return;
    }
    const WindowHandle old = m_focus;
    m_focus = window;
    if (old) {
        send(old, WM_KILLFOCUS, window, 0);
    }
    // A WM_KILLFOCUS handler may have moved the focus elsewhere; WM_SETFOCUS is sent only if the
    // focus still rests here.
    if (m_focus == window) {
        send(window, WM_SETFOCUS, old, 0);
    }
}

void HeadlessWindows::setFont(WindowHandle window, const Font& font) {
    if (Window* w = ours(window)) {
        w->font = font;
        w->invalid = w->erase = true;
    }
}

void HeadlessWindows::setColors(WindowHandle window, Color text, Color background) {
    if (Window* w = ours(window)) {
        w->hasColors = true;
        w->textColor = text;
        w->background = background;
        w->invalid = w->erase = true;
    }
}

// Searches only top-level windows, front to back, foreign ones included, comparing captions while
// ignoring ASCII case. The first match wins.
WindowHandle HeadlessWindows::findWindow(const std::string& caption) const {
    for (WindowHandle h : m_topLevel) {
        const Window* w = find(h);
        if (w && equalsIgnoringAsciiCase(w->text, caption)) {
            return h;
        }
    }
    return 0;
}

// Any existing handle, child included, activates its top-level window. The result is logged
// together with the call.
bool HeadlessWindows::setForegroundWindow(WindowHandle window) {
    const bool ok = find(window) != nullptr;
    m_log.add({Call::setForegroundWindow, window, {}, {}, ok ? 1 : 0, m_clock.now(), {}});
    if (ok) {
        activate(topLevelOf(window));
    }
    return ok;
}

// ---- procedures and standard controls' state ------------------------------------

ProcedureRef HeadlessWindows::procedure(WindowHandle window) const {
    // Foreign and unknown windows report 0.
    const Window* w = find(window);
    return w && !w->foreign ? w->procedure : 0;
}

// Subclassing: a window can be pointed at any registered procedure, and the previous one is
// returned so callProcedure can chain to it. An unregistered reference is refused with 0.
ProcedureRef HeadlessWindows::setProcedure(WindowHandle window, ProcedureRef procedure) {
    Window* w = ours(window);
    if (!w || !m_procedures.count(procedure)) {
        return 0;
    }
    const ProcedureRef old = w->procedure;
    w->procedure = procedure;
    return old;
}

// The handler fills the result field of the WindowMessage, and that value is returned. An empty
// handler routes to callDefault, and an unknown reference returns 0.
std::intptr_t HeadlessWindows::callProcedure(ProcedureRef procedure, WindowHandle window, std::uint32_t message,
                                             std::uintptr_t wParam, std::intptr_t lParam) {
    const auto it = m_procedures.find(procedure);
    if (it == m_procedures.end()) {
        return 0;
    }
    const std::shared_ptr<MessageHandler> handler = it->second->handler;  // kept while it runs
    if (!handler) {
        return callDefault(WindowMessage{window, message, wParam, lParam, 0});
    }
    WindowMessage m{window, message, wParam, lParam, 0};
    (*handler)(m);
    return m.result;
}

// Wraps a handler as a new procedure reference, usable with setProcedure and callProcedure until
// freeObjectInstance.
ProcedureRef HeadlessWindows::makeObjectInstance(MessageHandler handler) {
    const ProcedureRef ref = m_nextProcedure;
    m_nextProcedure += 0x10;
    m_procedures[ref] = std::make_shared<Procedure>(Procedure{std::make_shared<MessageHandler>(std::move(handler))});
    return ref;
}

// The kinds' default procedures are refused. Any other reference is erased even while a window
// still uses it, and every send to such a window then returns 0.
void HeadlessWindows::freeObjectInstance(ProcedureRef procedure) {
    for (const auto& [kind, ref] : m_defaultProcedures) {
        if (ref == procedure) {
            return;
        }
    }
    m_procedures.erase(procedure);
}

void HeadlessWindows::setChecked(WindowHandle checkBox, bool checked) {
    // Sets the mark directly, with no WM_COMMAND to the parent.
    Window& w = require(checkBox, WindowKind::CheckBox, "setChecked");
    w.mark = checked;
    w.invalid = w.erase = true;
}

bool HeadlessWindows::checked(WindowHandle checkBox) const {
    return require(checkBox, WindowKind::CheckBox, "checked").mark;
}

void HeadlessWindows::setReadOnly(WindowHandle edit, bool readOnly) {
    // Keeps readOnly and the ES_READONLY style bit in step, as createWindow and setStyle do.
    Window& w = require(edit, WindowKind::Edit, "setReadOnly");
    w.readOnly = readOnly;
    w.style = readOnly ? (w.style | ES_READONLY) : (w.style & ~ES_READONLY);
}

void HeadlessWindows::setTextLimit(WindowHandle edit, int maxChars) {
    require(edit, WindowKind::Edit, "setTextLimit").textLimit = std::max(0, maxChars);
}

// A negative index appends, and an index past the count is ignored. The selection shifts down when
// the new item lands at or before it. Example: selection 2 with an insert at 2 gives selection 3.
void HeadlessWindows::listInsert(WindowHandle list, int index, const std::string& utf8) {
    Window& w = require(list, WindowKind::ListBox, "listInsert");
    const int count = int(w.items.size());
    if (index > count) {
        return;  // LB_INSERTSTRING refuses a place past the end
    }
    if (index < 0) {
        index = count;
    }
    w.items.insert(w.items.begin() + index, utf8);
    if (w.selection >= index) {
        ++w.selection;
    }
    w.invalid = w.erase = true;
}

// Deleting the selected item clears the selection, and deleting one above it moves the selection
// up one. top is clamped to the last remaining index, or 0 when the list is empty.
void HeadlessWindows::listDelete(WindowHandle list, int index) {
    Window& w = require(list, WindowKind::ListBox, "listDelete");
    if (index < 0 || index >= int(w.items.size())) {
        return;
    }
    w.items.erase(w.items.begin() + index);
    if (w.selection == index) {
        w.selection = -1;
    } else if (w.selection > index) {
        --w.selection;
    }
    w.top = std::min(w.top, std::max(0, int(w.items.size()) - 1));
    w.invalid = w.erase = true;
}

void HeadlessWindows::listClear(WindowHandle list) {
    Window& w = require(list, WindowKind::ListBox, "listClear");
    w.items.clear();
    w.selection = -1;
    w.top = 0;
    w.invalid = w.erase = true;
}

int HeadlessWindows::listCount(WindowHandle list) const {
    return int(require(list, WindowKind::ListBox, "listCount").items.size());
}

std::string HeadlessWindows::listText(WindowHandle list, int index) const {
    const Window& w = require(list, WindowKind::ListBox, "listText");
    return index >= 0 && index < int(w.items.size()) ? w.items[std::size_t(index)] : std::string();
}

int HeadlessWindows::listSelection(WindowHandle list) const {
    return require(list, WindowKind::ListBox, "listSelection").selection;
}

// An index out of range clears the selection instead of being ignored; a valid index is also
// scrolled into view.
void HeadlessWindows::listSetSelection(WindowHandle list, int index) {
    Window& w = require(list, WindowKind::ListBox, "listSetSelection");
    listSelect(w, index >= 0 && index < int(w.items.size()) ? index : -1);
}

void HeadlessWindows::listSetItemHeight(WindowHandle list, int height) {
    Window& w = require(list, WindowKind::ListBox, "listSetItemHeight");
    // Heights outside 1 to 255 are ignored, so any value set here is a positive divisor for
    // listScrollIntoView.
    if (height > 0 && height < 256) {
        w.itemHeight = height;
        w.invalid = w.erase = true;
    }
}

// Scrolls as little as needed. An item above the top becomes the top, and one below the last whole
// row becomes the bottom row. Example: client height 100 and item height 16 give 6 rows; with top
// 0, index 9 sets top to 4.
void HeadlessWindows::listScrollIntoView(Window& w, int index) {
    if (index < 0) {
        return;
    }
    const int rows = std::max(1, clientRect(w.handle).height() / w.itemHeight);
    if (index < w.top) {
        w.top = index;
    } else if (index >= w.top + rows) {
        w.top = index - rows + 1;
    }
}

void HeadlessWindows::listSelect(Window& w, int index) {
    w.selection = index;
    listScrollIntoView(w, index);
    w.invalid = w.erase = true;
}

// ---- painting -------------------------------------------------------------------

Bitmap& HeadlessWindows::surfaceOf(Window& w) {
    // Resizes the window's bitmap lazily to the current client size, capped at kMaxSurface. The
    // overlapping top-left pixels are kept and the rest is zero-filled.
    const Rect client = clientRect(w.handle);
    const std::int32_t width = std::min(client.width(), kMaxSurface);
    const std::int32_t height = std::min(client.height(), kMaxSurface);
    Bitmap& s = *w.surface;
    if (s.width != width || s.height != height) {
        Bitmap resized;
        resized.width = width;
        resized.height = height;
        resized.pixels.assign(std::size_t(width) * std::size_t(height), 0);
        for (std::int32_t y = 0; y < std::min(height, s.height); ++y) {
            for (std::int32_t x = 0; x < std::min(width, s.width); ++x) {
                resized.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = s.at(x, y);
            }
        }
        s = std::move(resized);
    }
    return s;
}

std::unique_ptr<Canvas> HeadlessWindows::windowCanvas(WindowHandle window) {
    Window* w = ours(window);
    if (!w) {
        // Unknown or foreign windows get a canvas over a throwaway bitmap with no text recorder,
        // so drawing succeeds but leaves no trace.
        return std::make_unique<SurfaceCanvas>(window, std::make_shared<Bitmap>(), nullptr);
    }
    surfaceOf(*w);
    // The recorder looks the window up at draw time, so text drawn through a canvas that outlives
    // its window is dropped. m_textOrder gives the records of all windows one shared order.
    return std::make_unique<SurfaceCanvas>(window, w->surface, [this, window](const TextRecord& record) {
        if (Window* target = find(window)) {
            target->texts.emplace_back(++m_textOrder, record);
        }
    });
}

// Marks the window valid and clears its recorded texts, so texts() shows only the latest paint.
// When an erase is owed, WM_ERASEBKGND is sent before the canvas is returned.
std::unique_ptr<Canvas> HeadlessWindows::beginPaint(WindowHandle window) {
    Window* w = ours(window);
    if (!w) {
        return windowCanvas(window);
    }
    w->invalid = false;
    w->texts.clear();
    if (w->erase) {
        w->erase = false;
        send(window, WM_ERASEBKGND, 0, 0);
    }
    return windowCanvas(window);
}

void HeadlessWindows::invalidate(WindowHandle window) {
    if (Window* w = ours(window)) {
        w->invalid = w->erase = true;
    }
}

// Sends WM_PAINT at once, outside the queue, only for an invalid window that is visible with all
// its ancestors. invalid is cleared first, so take does not hand out the same paint again.
void HeadlessWindows::update(WindowHandle window) {
    Window* w = ours(window);
    if (w && w->invalid && visibleWithAncestors(*w)) {
        w->invalid = false;
        send(window, WM_PAINT, 0, 0);
    }
}

const Bitmap& HeadlessWindows::surface(WindowHandle window) {
    Window* w = ours(window);
    return w ? surfaceOf(*w) : m_empty;
}

// Throws for a point outside the client surface, so a test reading a wrong point fails instead of
// seeing 0.
std::uint32_t HeadlessWindows::pixel(WindowHandle window, std::int32_t x, std::int32_t y) {
    const Bitmap& s = surface(window);
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside window " +
                                std::to_string(window));
    }
    return s.at(x, y);
}

// Copies the window's own surface at x,y, then draws its visible children over it, each offset by
// its client origin relative to the parent's. Children are clipped only by the target, not by the
// parent's client area. A foreign window contributes only its children.
void HeadlessWindows::compose(Window& w, Bitmap& target, std::int32_t x, std::int32_t y) {
    if (!w.foreign) {
        const Bitmap& s = surfaceOf(w);
        for (std::int32_t row = 0; row < s.height; ++row) {
            const std::int32_t ty = y + row;
            if (ty < 0 || ty >= target.height) {
                continue;
            }
            for (std::int32_t col = 0; col < s.width; ++col) {
                const std::int32_t tx = x + col;
                if (tx >= 0 && tx < target.width) {
                    target.pixels[std::size_t(ty) * std::size_t(target.width) + std::size_t(tx)] = s.at(col, row);
                }
            }
        }
    }
    const Point origin = clientOrigin(w);
    const std::vector<WindowHandle> children = w.children;
    // children is ordered front first, so walking it in reverse paints the front child last, on
    // top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Window* c = find(*it);
        if (c && (c->style & WS_VISIBLE)) {
            const Point childOrigin = clientOrigin(*c);
            compose(*c, target, x + childOrigin.x - origin.x, y + childOrigin.y - origin.y);
        }
    }
}

// Renders the window's client area with its visible descendants into a new bitmap. The window
// itself is drawn even when hidden.
Bitmap HeadlessWindows::snapshot(WindowHandle window) {
    Bitmap out;
    Window* w = find(window);
    if (!w) {
        return out;
    }
    const Rect client = clientRect(window);
    out.width = std::min(client.width(), kMaxSurface);
    out.height = std::min(client.height(), kMaxSurface);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height), 0);
    compose(*w, out, 0, 0);
    return out;
}

// Composes visible top-level windows back to front at their client origins onto a zero-filled
// bitmap of the screen size, clamped to 0..kMaxSurface. Frames and captions contribute no pixels.
Bitmap HeadlessWindows::screenshot() {
    Bitmap out;
    out.width = std::clamp(m_screen.width, 0, kMaxSurface);
    out.height = std::clamp(m_screen.height, 0, kMaxSurface);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height), 0);
    const std::vector<WindowHandle> tops = m_topLevel;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = find(*it);
        if (w && (w->style & WS_VISIBLE)) {
            const Point origin = clientOrigin(*w);
            compose(*w, out, origin.x, origin.y);
        }
    }
    return out;
}

std::vector<TextRecord> HeadlessWindows::texts(WindowHandle window) const {
    std::vector<TextRecord> out;
    if (const Window* w = find(window)) {
        for (const auto& [order, record] : w->texts) {
            out.push_back(record);
        }
    }
    return out;
}

// Merges every window's records and sorts them by the global draw order, giving the drawing
// sequence across windows since each window's last beginPaint.
std::vector<TextRecord> HeadlessWindows::allTexts() const {
    std::vector<std::pair<std::uint64_t, TextRecord>> all;
    for (const auto& [handle, w] : m_windows) {
        all.insert(all.end(), w->texts.begin(), w->texts.end());
    }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TextRecord> out;
    for (auto& [order, record] : all) {
        out.push_back(std::move(record));
    }
    return out;
}

// Among all windows' recorded texts, returns the latest drawn one that contains part as a byte
// substring. Returns none when nothing matches.
std::optional<TextRecord> HeadlessWindows::findText(const std::string& part) const {
    std::optional<TextRecord> found;
    std::uint64_t latest = 0;
    for (const auto& [handle, w] : m_windows) {
        for (const auto& [order, record] : w->texts) {
            if (record.text.find(part) != std::string::npos && order >= latest) {
                latest = order;
                found = record;
            }
        }
    }
    return found;
}

// ---- timers and the message queue -----------------------------------------------

void HeadlessWindows::setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t ms) {
    // Setting an existing window and id pair again restarts it from now with the new interval and
    // drops a WM_TIMER already owed. Intervals are clamped to 10..0x7FFFFFFF. Example: ms 0
    // becomes 10, due at now + 10.
    if (!ours(window)) {
        return;
    }
    ms = std::clamp<std::uint32_t>(ms, kTimerMinimum, 0x7FFFFFFF);
    for (Timer& t : m_timers) {
        if (t.window == window && t.id == id) {
            t.interval = ms;
            t.due = m_clock.now() + ms;
            t.pending = false;
            return;
        }
    }
    m_timers.push_back(Timer{window, id, ms, m_clock.now() + ms, false, 0});
}

// Also drops a WM_TIMER that is owed but not yet taken, since the pending flag lives on the timer.
void HeadlessWindows::killTimer(WindowHandle window, std::uintptr_t id) {
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [&](const Timer& t) { return t.window == window && t.id == id; }),
                   m_timers.end());
}

bool HeadlessWindows::timerRunning(WindowHandle window, std::uintptr_t id) const {
    return timerInterval(window, id).has_value();
}

std::optional<std::uint32_t> HeadlessWindows::timerInterval(WindowHandle window, std::uintptr_t id) const {
    for (const Timer& t : m_timers) {
        if (t.window == window && t.id == id) {
            return t.interval;
        }
    }
    return std::nullopt;
}

// The earliest due time of any timer, pending or not; runFor steps the clock by it.
std::optional<std::uint64_t> HeadlessWindows::nextTimerDue() const {
    std::optional<std::uint64_t> next;
    for (const Timer& t : m_timers) {
        if (!next || t.due < *next) {
            next = t.due;
        }
    }
    return next;
}

// Fires every timer due up to ms in due order, moving the clock to each due time. A timer that
// fires again before it is taken stays a single pending WM_TIMER. Example: interval 100 and due
// 100, advanceTo(350) marks it pending once and leaves due at 400.
void HeadlessWindows::advanceTo(std::uint64_t ms) {
    while (true) {
        Timer* next = nullptr;
        for (Timer& t : m_timers) {
            if (t.due <= ms && (!next || t.due < next->due)) {
                next = &t;
            }
        }
        if (!next) {
            break;
        }
        if (next->due > m_clock.now()) {
            m_clock.advance(next->due - m_clock.now());
        }
        if (!next->pending) {
            next->pending = true;
            // pendingOrder records the first firing since the last delivery, so take hands out the
            // earliest-fired timer first.
            next->pendingOrder = ++m_timerSequence;
        }
        next->due += next->interval;
    }
    if (ms > m_clock.now()) {
        m_clock.advance(ms - m_clock.now());
    }
}

// Steps the clock from timer to timer up to now + ms, calling pump after each step so handlers run
// at the virtual time their timer fired, then once more at the end. Timers a pump sets or resets
// are picked up by the next nextTimerDue check.
void HeadlessWindows::runFor(std::uint64_t ms, const std::function<void()>& pump) {
    const std::uint64_t end = m_clock.now() + ms;
    while (true) {
        const auto next = nextTimerDue();
        if (!next || *next > end) {
            break;
        }
        // The max keeps a timer due in the past from moving the clock backwards; advanceTo fires
        // it at the current time.
        advanceTo(std::max(*next, m_clock.now()));
        pump();
    }
    advanceTo(end);
    pump();
}

// Hands out posted messages first, then input, then a pending quit, then WM_PAINT for the first
// invalid visible window found, then the earliest-fired pending timer. Paint, quit and timer
// messages are built when taken instead of being stored.
bool HeadlessWindows::take(Message& out) {
    if (!m_posted.empty()) {
        out = m_posted.front();
        m_posted.pop_front();
        return true;
    }
    if (!m_input.empty()) {
        out = m_input.front();
        m_input.pop_front();
        switch (out.message) {
            case WM_KEYDOWN:
            // m_keysTaken tracks key state as the application has taken it, and translateMessage
            // reads Shift and Ctrl from it.
            case WM_SYSKEYDOWN: m_keysTaken[std::uint32_t(out.wParam)] = true; break;
            case WM_KEYUP:
            case WM_SYSKEYUP: m_keysTaken[std::uint32_t(out.wParam)] = false; break;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN: {
                // Mouse activation, as the press is taken from the queue.
                const WindowHandle top = topLevelOf(out.window);
                // Only an enabled top-level window of ours that is not already in the foreground
                // is activated by a press.
                if (ours(top) && isEnabled(top) && m_foreground != top) {
                    activate(top);
                }
                break;
            }
            default: break;
        }
        return true;
    }
    const Message base{0, WM_NULL, 0, 0, m_clock.tickCount(), m_cursor};
    if (m_quitPending) {
        m_quitPending = false;
        out = base;
        out.message = WM_QUIT;
        out.wParam = std::uintptr_t(m_quitCode.value_or(0));
        return true;
    }
    for (auto& [handle, w] : m_windows) {
        // Clearing invalid as WM_PAINT is taken gives one paint per invalidation, even when the
        // handler never calls beginPaint.
        if (!w->foreign && w->invalid && visibleWithAncestors(*w)) {
            w->invalid = false;
            out = base;
            out.window = handle;
            out.message = WM_PAINT;
            return true;
        }
    }
    Timer* due = nullptr;
    for (Timer& t : m_timers) {
        if (t.pending && (!due || t.pendingOrder < due->pendingOrder)) {
            due = &t;
        }
    }
    if (due) {
        due->pending = false;
        out = base;
        out.window = due->window;
        out.message = WM_TIMER;
        out.wParam = due->id;
        return true;
    }
    return false;
}

bool HeadlessWindows::getMessage(Message& out) {
    if (take(out)) {
        // An empty queue does not wait: getMessage returns false with a WM_QUIT carrying wParam 0
        // and counts the stop in m_idleStops, so a message loop under test ends.
        return out.message != WM_QUIT;
    }
    ++m_idleStops;
    out = Message{0, WM_QUIT, 0, 0, m_clock.tickCount(), m_cursor};
    return false;
}

bool HeadlessWindows::peekMessage(Message& out) { return take(out); }

// Ctrl only shapes the character for WM_KEYDOWN; for WM_SYSKEYDOWN it is ignored.
void HeadlessWindows::translateMessage(const Message& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
        return;
    }
    const bool shift = m_keysTaken[VK_SHIFT];
    const bool ctrl = m_keysTaken[VK_CONTROL];
    const bool system = message.message == WM_SYSKEYDOWN;
    const auto c = KeyboardLayout::character(std::uint32_t(message.wParam), shift, ctrl && !system);
    if (c) {
        // Posted to m_posted, which take drains before input, so the character arrives right after
        // its key-down is dispatched.
        m_posted.push_back(Message{message.window, system ? WM_SYSCHAR : WM_CHAR, std::uintptr_t(*c),
                                   message.lParam, message.time, message.pt});
    }
}

std::intptr_t HeadlessWindows::dispatchMessage(const Message& message) {
    // Messages without a window, for foreign or destroyed windows, and WM_TIMER with a nonzero
    // lParam return 0 without reaching any procedure.
    if (!message.window || !ours(message.window) || (message.message == WM_TIMER && message.lParam)) {
        return 0;
    }
    return send(message.window, message.message, message.wParam, message.lParam);
}

bool HeadlessWindows::postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
    // A zero window posts a message that take returns with window 0 and dispatchMessage drops. An
    // unknown handle fails, and a foreign window accepts the message without queuing it.
    const Window* w = window ? find(window) : nullptr;
    if (window && !w) {
        return false;
    }
    if (w && w->foreign) {
        return true;  // it goes to the other program's queue
    }
    m_posted.push_back(Message{window, message, wParam, lParam, m_clock.tickCount(), m_cursor});
    return true;
}

std::intptr_t HeadlessWindows::sendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                           std::intptr_t lParam) {
    return send(window, message, wParam, lParam);
}

std::intptr_t HeadlessWindows::send(WindowHandle handle, std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam) {
    // Delivery is synchronous, to the window's current procedure. Foreign and unknown windows
    // return 0.
    const Window* w = ours(handle);
    if (!w) {
        return 0;
    }
    return callProcedure(w->procedure, handle, message, wParam, lParam);
}

void HeadlessWindows::postQuitMessage(int exitCode) {
    // WM_QUIT is not queued: take returns it only once posted messages and input are exhausted,
    // and a second call before then keeps one quit with the later code.
    m_quitPending = true;
    m_quitCode = exitCode;
}

// Drains everything take yields, including paints and pending timers, without advancing the clock.
// WM_QUIT is skipped rather than ending the pump, and it is not counted.
std::size_t HeadlessWindows::pumpMessages() {
    std::size_t dispatched = 0;
    Message m;
    while (peekMessage(m)) {
        if (m.message == WM_QUIT) {
            continue;
        }
        translateMessage(m);
        dispatchMessage(m);
        if (++dispatched > kPumpLimit) {
            throw std::runtime_error("pumpMessages: more than a million messages; a handler keeps posting");
        }
    }
    return dispatched;
}

std::vector<Message> HeadlessWindows::queuedMessages() const {
    std::vector<Message> out(m_posted.begin(), m_posted.end());
    out.insert(out.end(), m_input.begin(), m_input.end());
    return out;
}

int HeadlessWindows::showCursor(bool show) {
    // The count may go negative, and every call is logged with the new count.
    m_cursorCount += show ? 1 : -1;
    m_log.add({Call::showCursor, 0, {}, {show ? 1 : 0}, m_cursorCount, m_clock.now(), {}});
    return m_cursorCount;
}

void HeadlessWindows::messageBeep() { m_log.add({Call::messageBeep, 0, {}, {}, 0, m_clock.now(), {}}); }

// ---- default processing shared by every kind ------------------------------------

void HeadlessWindows::notifyParent(WindowHandle control, std::uint16_t code) {
    // WM_COMMAND carries the control id in the low word and the notification code in the high word
    // of wParam, and the control's handle in lParam. Only a parent of ours receives it.
    const Window* w = ours(control);
    if (w && w->parent && ours(w->parent)) {
        send(w->parent, WM_COMMAND, makeWParam(std::uint16_t(w->id), code), std::intptr_t(control));
    }
}

// Default processing shared by every kind; messages not handled here go to
// StandardControls::handle. WM_CLOSE destroys the window, SC_CLOSE becomes WM_CLOSE, Alt+F4 posts
// SC_CLOSE to the top-level window, and SC_SCREENSAVE is only logged.
std::intptr_t HeadlessWindows::callDefault(const WindowMessage& m) {
    Window* w = ours(m.window);
    if (!w) {
        return 0;
    }
    const WindowHandle handle = m.window;
    switch (m.message) {
        case WM_CLOSE: destroyWindow(handle); return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off before matching.
            if ((m.wParam & 0xFFF0) == SC_CLOSE) {
                send(handle, WM_CLOSE, 0, 0);
            } else if ((m.wParam & 0xFFF0) == SC_SCREENSAVE) {
                m_log.add({Call::screenSaveCommand, handle, {}, {std::int64_t(m.wParam)}, 0, m_clock.now(), {}});
            }
            return 0;
        case WM_SYSKEYDOWN:
            if (m.wParam == VK_F4 && (m.lParam & kAltDown)) {
                postMessage(topLevelOf(handle), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_ACTIVATE:
            // Activation focuses the activated window itself unless it is minimized; a window that
            // wants a child focused must handle WM_ACTIVATE.
            if (loWord(m.wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
                setFocus(handle);
            }
            return 0;
        case WM_ERASEBKGND: {
            // Without colours set, edits and list boxes erase to white and other kinds to the
            // button face. Returning 1 reports the background as erased.
            Color background = w->hasColors ? w->background : kButtonFace;
            if (!w->hasColors && (w->kind == WindowKind::Edit || w->kind == WindowKind::ListBox)) {
                background = kWindowWhite;
            }
            windowCanvas(handle)->fillRect(clientRect(handle), background);
            return 1;
        }
        case WM_PAINT: StandardControls::paint(*this, *w); return 0;
        default: break;
    }
    return StandardControls::handle(*this, *w, m);
}

// ---- input from the user --------------------------------------------------------

WindowHandle HeadlessWindows::windowFromPoint(Point screen) const {
    // Checks top-level windows front to back, then descends through visible children front to back
    // while the point lies in the current window's client area. A point on a frame or caption
    // yields that window itself, and a disabled child yields its parent.
    for (WindowHandle top : m_topLevel) {
        const Window* w = find(top);
        if (!w || !(w->style & WS_VISIBLE) || !screenRect(*w).contains(screen)) {
            continue;
        }
        WindowHandle at = top;
        bool descended = true;
        while (descended) {
            descended = false;
            const Window* current = find(at);
            const Point origin = clientOrigin(*current);
            const Rect client = clientRect(at);
            if (!offset(client, origin.x, origin.y).contains(screen)) {
                break;
            }
            for (WindowHandle c : current->children) {
                const Window* child = find(c);
                if (child && (child->style & WS_VISIBLE) && screenRect(*child).contains(screen)) {
                    if (child->style & WS_DISABLED) {
                        return at;  // a disabled child leaves the input to its parent
                    }
                    at = c;
                    descended = true;
                    break;
                }
            }
        }
        return at;
    }
    return 0;
}

void HeadlessWindows::queueInput(WindowHandle target, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    // Input is stamped with the current tick count and cursor position.
    m_input.push_back(Message{target, message, wParam, lParam, m_clock.tickCount(), m_cursor});
}

// The window's client area on screen, or the whole window when the client is empty, clipped by
// every ancestor's client area and by the screen. Example: a child client spanning screen x 90 to
// 120 inside a parent client spanning 0 to 100 keeps 90 to 100.
Rect HeadlessWindows::visibleScreenRect(const Window& w) const {
    const Point origin = clientOrigin(w);
    Rect r = offset(clientRect(w.handle), origin.x, origin.y);
    if (r.width() == 0 || r.height() == 0) {
        r = screenRect(w);
    }
    for (const Window* p = w.parent ? find(w.parent) : nullptr; p; p = p->parent ? find(p->parent) : nullptr) {
        const Point po = clientOrigin(*p);
        r = intersect(r, offset(clientRect(p->handle), po.x, po.y));
    }
    return intersect(r, {0, 0, m_screen.width, m_screen.height});
}

// The user-input calls forward to the UserInput helper built in the constructor and return its
// result.
WindowHandle HeadlessWindows::userMoveMouse(Point screen) { return m_user->moveMouse(screen); }
WindowHandle HeadlessWindows::userMouseDown(Point screen, MouseButton button) { return m_user->mouseDown(screen, button); }
WindowHandle HeadlessWindows::userMouseUp(Point screen, MouseButton button) { return m_user->mouseUp(screen, button); }
WindowHandle HeadlessWindows::userClick(Point screen, MouseButton button) { return m_user->click(screen, button); }
WindowHandle HeadlessWindows::userClick(WindowHandle window, MouseButton button) { return m_user->click(window, button); }
WindowHandle HeadlessWindows::userSelectListItem(WindowHandle list, int index) { return m_user->selectListItem(list, index); }
WindowHandle HeadlessWindows::userWheel(int delta) { return m_user->wheel(delta); }
WindowHandle HeadlessWindows::userKeyDown(std::uint32_t vk) { return m_user->keyDown(vk); }
WindowHandle HeadlessWindows::userKeyUp(std::uint32_t vk) { return m_user->keyUp(vk); }
WindowHandle HeadlessWindows::userPressKey(std::uint32_t vk) { return m_user->pressKey(vk); }
WindowHandle HeadlessWindows::userPressChord(const std::vector<std::uint32_t>& vks) { return m_user->pressChord(vks); }
WindowHandle HeadlessWindows::userType(const std::string& utf8) { return m_user->type(utf8); }

// ---- inspection -----------------------------------------------------------------

WindowKind HeadlessWindows::kind(WindowHandle window) const {
    const Window* w = find(window);
    // Unknown handles report Frame, the same as a real frame, so check isWindow when the
    // difference matters.
    return w ? w->kind : WindowKind::Frame;
}

int HeadlessWindows::controlId(WindowHandle window) const {
    const Window* w = find(window);
    return w ? w->id : 0;
}

std::vector<WindowHandle> HeadlessWindows::children(WindowHandle window) const {
    const Window* w = find(window);
    return w ? w->children : std::vector<WindowHandle>{};
}

std::vector<WindowHandle> HeadlessWindows::topLevelWindows() const { return m_topLevel; }

Font HeadlessWindows::font(WindowHandle window) const {
    const Window* w = find(window);
    return w ? w->font : Font{};
}

std::optional<std::pair<Color, Color>> HeadlessWindows::colors(WindowHandle window) const {
    const Window* w = find(window);
    if (!w || !w->hasColors) {
        return std::nullopt;
    }
    return std::make_pair(w->textColor, w->background);
}

bool HeadlessWindows::readOnly(WindowHandle edit) const { return require(edit, WindowKind::Edit, "readOnly").readOnly; }

int HeadlessWindows::textLimit(WindowHandle edit) const {
    return require(edit, WindowKind::Edit, "textLimit").textLimit;
}

int HeadlessWindows::itemHeight(WindowHandle list) const {
    return require(list, WindowKind::ListBox, "itemHeight").itemHeight;
}

int HeadlessWindows::listTopIndex(WindowHandle list) const {
    return require(list, WindowKind::ListBox, "listTopIndex").top;
}

bool HeadlessWindows::isInvalid(WindowHandle window) const {
    // Set by changes that alter what the window shows, and cleared by beginPaint, update or the
    // WM_PAINT that take hands out.
    const Window* w = find(window);
    return w && w->invalid;
}

}  // namespace platform
