#pragma once

// The simulated WindowSystem: windows, procedures, standard controls,
// painting, timers and the message queue of one GUI thread, in memory, on
// the VirtualClock. Tests drive it like a user (userClick, userType...) and
// a clock (advanceTo, runFor), and read back window state, pixels and the
// texts drawn.
//
// The model, where it is Windows' own:
// - Handles are never reused. Windows made by createWindow() are "ours";
//   addForeignWindow() adds windows of other programs (the Display
//   Properties dialog, a preview window): they can be found, styled,
//   enabled, parented to and moved, but take no messages.
// - A window of kind other than Frame made with a parent is a child
//   (WS_CHILD is added, and an id from 1..0xFFFF is given, carried in
//   WM_COMMAND's low word; controls are told apart by their handle). A
//   top-level window without WS_POPUP gets WS_CAPTION, as Windows gives
//   every overlapped window a caption. Placement of a child is relative to
//   its parent's client area; of a top-level window, to the screen.
// - Non-client metric (for clientRect): a caption (WS_CAPTION) takes 20 px
//   at the top; the border is 4 px with WS_THICKFRAME, else 3 with
//   WS_DLGFRAME or WS_EX_DLGMODALFRAME, else 1 with WS_BORDER; a client
//   edge (WS_EX_CLIENTEDGE) 2 px more. A maximized top-level window fills
//   the screen with its border outside it; a minimized one sits at
//   (-32000, -32000), 160 x 28.
// - Messages: createWindow sends WM_CREATE, WM_SIZE and WM_MOVE (and
//   WM_SHOWWINDOW when made visible); placement changes send WM_MOVE and
//   WM_SIZE (lParam: client origin in the parent's client coordinates and
//   client size), showWindow sends WM_SHOWWINDOW when visibility changes,
//   enableWindow WM_ENABLE, focus changes WM_KILLFOCUS then WM_SETFOCUS,
//   activation (showing, clicking, setForegroundWindow) WM_ACTIVATE to the
//   window losing it and to the one gaining it; destroyWindow sends
//   WM_DESTROY to the window and then to its children. WM_SETTEXT and
//   WM_WINDOWPOSCHANGED are not sent: setText and setWindowPos act
//   directly (an edit's setText still notifies EN_CHANGE).
// - Retrieval order (getMessage/peekMessage): posted messages, then input
//   (the user* helpers), then WM_QUIT, then WM_PAINT for a visible invalid
//   window (generating it validates the window), then WM_TIMER for timers
//   that came due (one pending message per timer at most, in the order they
//   came due). A mouse button press activates its top-level window when it
//   is taken from the queue, as Windows' mouse activation does. The key
//   state that translateMessage and WM_CHAR use is that of the key messages
//   taken so far.
// - getMessage never waits: on an empty queue it returns false, as for
//   WM_QUIT, and counts an idle stop (idleStops()), so a message loop run
//   by a test ends when there is nothing left to do.
// - Timers: an interval below 10 ms is 10 ms (USER_TIMER_MINIMUM). Setting
//   a timer again restarts its countdown and drops a pending WM_TIMER;
//   killTimer drops it too.
// - The default processing (callDefault), per kind:
//     every kind: WM_CLOSE destroys the window; WM_SYSCOMMAND SC_CLOSE sends
//       WM_CLOSE; SC_SCREENSAVE (low four bits ignored) is logged as
//       screenSaveCommand; Alt+F4 (WM_SYSKEYDOWN VK_F4) posts WM_SYSCOMMAND
//       SC_CLOSE to the top-level window; WM_ACTIVATE (active) focuses the
//       window; WM_ERASEBKGND fills the surface with the background.
//     CheckBox: button down (or double-click) focuses and presses it; button
//       up while pressed, or Space released after it was pressed, sends
//       WM_COMMAND BN_CLICKED to the parent. The mark is the owner's to set.
//     ListBox: button down on an item focuses, selects it and scrolls it into
//       view; the button up that follows sends LBN_SELCHANGE (also when the
//       item was already selected); a double-click sends LBN_DBLCLK; Up,
//       Down, Home, End, Page Up and Page Down move the selection and send
//       LBN_SELCHANGE when it changed; a typed character selects the next
//       item that begins with it. A click below the last item does nothing.
//     Edit: WM_CHAR inserts printable characters at the caret and Backspace
//       deletes before it (Delete after it; Left, Right, Home, End move it),
//       each change sending EN_CHANGE, unless read-only; the text limit
//       counts UTF-16 units. Focus changes send EN_SETFOCUS and
//       EN_KILLFOCUS. The caret is at the end after setText or a click.
//     UpDown: button down on the upper half sends WM_VSCROLL SB_LINEUP, on
//       the lower half SB_LINEDOWN, to the parent (lParam: the up-down).
//     Standard controls paint themselves on WM_PAINT (background, caption
//       text, check box mark, list rows with the selection in highlight).
// - Double clicks: a button press within 500 ms and 4 px of the previous
//   press of the same button on the same window is a WM_*BUTTONDBLCLK
//   (every class here has CS_DBLCLKS). Virtual time does not move by
//   itself, so move the clock between clicks that are meant to be single.
// - findWindow compares whole captions without regard to the case of ASCII
//   letters, as FindWindow does, over top-level windows front to back,
//   hidden ones included.
// - Input goes to the window under the point (WindowFromPoint: hidden
//   windows are skipped, a disabled child passes the input to its parent);
//   nothing is queued for a foreign or disabled top-level window. Keys go
//   to the focus window, else to the foreground window when it is ours.
// - Painting: each window has a surface of its client size (at most 4096
//   x 4096), 0x00RRGGBB, black until painted, kept across size changes.
//   Texts are recorded per window; beginPaint starts the window's list
//   afresh (see SurfaceCanvas.h for the text metric).
// - The cursor count starts at 0 (shown while >= 0). The screen is 1024 x
//   768 unless set. A freshly shown window gets no synthetic WM_MOUSEMOVE
//   unless setMouseMoveOnShow(true) (Windows and Wine send one).
//
// Handlers may throw: the exception leaves the call that ran them, the
// backend's own state is updated before any message is sent.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"
#include "platform/headless/CallLog.h"
#include "platform/headless/SurfaceCanvas.h"
#include "platform/headless/UserInput.h"
#include "platform/headless/VirtualClock.h"

namespace platform {

struct WindowState;

class HeadlessWindows : public WindowSystem {
public:
    HeadlessWindows(VirtualClock& clock, CallLog& log);
    ~HeadlessWindows() override;
    HeadlessWindows(const HeadlessWindows&) = delete;
    HeadlessWindows& operator=(const HeadlessWindows&) = delete;

    // ---- WindowSystem ----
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
    WindowHandle focus() const override { return m_focus; }
    void setFont(WindowHandle window, const Font& font) override;
    void setColors(WindowHandle window, Color text, Color background) override;
    WindowHandle findWindow(const std::string& caption) const override;
    WindowHandle foregroundWindow() const override { return m_foreground; }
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
    Size screenSize() const override { return m_screen; }
    Point cursorPos() const override { return m_cursor; }
    int showCursor(bool show) override;
    void messageBeep() override;

    // ---- Test API: time ----
    // When the next timer comes due (clock milliseconds), if any runs.
    std::optional<std::uint64_t> nextTimerDue() const;
    // Moves the clock forward to `ms` (never back); each timer that comes
    // due on the way gets its WM_TIMER pending.
    void advanceTo(std::uint64_t ms);
    void advanceBy(std::uint64_t ms) { advanceTo(m_clock.now() + ms); }
    // Steps the clock to each due time within the next `ms` and calls
    // `pump` after each step (then once more at the end), so what a handler
    // does to the timers counts before later due times are worked out.
    void runFor(std::uint64_t ms, const std::function<void()>& pump);
    // runFor with pumpMessages() as the pump.
    void runFor(std::uint64_t ms) {
        runFor(ms, [this] { pumpMessages(); });
    }
    bool timerRunning(WindowHandle window, std::uintptr_t id) const;
    std::optional<std::uint32_t> timerInterval(WindowHandle window, std::uintptr_t id) const;

    // ---- Test API: the queue ----
    // A plain message loop: peek, translate, dispatch, until the queue is
    // empty (WM_QUIT is taken and counted, not dispatched). Returns the
    // number of messages dispatched; throws std::runtime_error after a
    // million (a handler that keeps posting).
    std::size_t pumpMessages();
    // What is queued (posted, then input), in retrieval order.
    std::vector<Message> queuedMessages() const;
    std::optional<int> quitCode() const { return m_quitCode; }  // once WM_QUIT was posted
    int idleStops() const { return m_idleStops; }

    // ---- Test API: other programs' windows ----
    WindowHandle addForeignWindow(const std::string& caption, const Rect& screenRect,
                                  std::uint32_t style = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                  std::uint32_t exStyle = 0);
    bool isForeign(WindowHandle window) const;

    // ---- Test API: the user ----
    // Each posts what Windows would queue and returns the window that gets
    // it (0 when nothing was queued: no window of ours under the point, or
    // a disabled top-level one). Moving to a new point first posts
    // WM_MOUSEMOVE there.
    WindowHandle userMoveMouse(Point screen);
    WindowHandle userMouseDown(Point screen, MouseButton button = MouseButton::Left);
    WindowHandle userMouseUp(Point screen, MouseButton button = MouseButton::Left);
    WindowHandle userClick(Point screen, MouseButton button = MouseButton::Left);
    // Clicks the middle of the window's visible client area (whatever lies
    // there takes the click); throws std::logic_error when the window is
    // hidden or not on the screen.
    WindowHandle userClick(WindowHandle window, MouseButton button = MouseButton::Left);
    // Scrolls the item into view and clicks it; throws std::out_of_range for
    // an index outside the list.
    WindowHandle userSelectListItem(WindowHandle list, int index);
    // Keys by virtual-key code (VK_*); with Alt held they are WM_SYSKEY*.
    WindowHandle userKeyDown(std::uint32_t vk);
    WindowHandle userKeyUp(std::uint32_t vk);
    WindowHandle userPressKey(std::uint32_t vk);
    // Presses the keys in order and releases them in reverse: {VK_MENU, VK_F4}.
    WindowHandle userPressChord(const std::vector<std::uint32_t>& vks);
    // Types UTF-8 text: keys of the US layout (with Shift where needed) for
    // ASCII, WM_CHAR with UTF-16 units (as an input method does) for the rest.
    WindowHandle userType(const std::string& utf8);
    // The wheel: WM_MOUSEWHEEL to the focus window, the delta (120 a notch,
    // positive away from the user) in wParam's high word, the cursor's
    // screen position in lParam.
    WindowHandle userWheel(int delta);
    // Moves the cursor without any message.
    void setCursorPos(Point screen) { m_cursor = screen; }
    WindowHandle windowFromPoint(Point screen) const;
    Point screenToClient(WindowHandle window, Point screen) const;

    // ---- Test API: state ----
    void setScreenSize(Size size) { m_screen = size; }
    void setMouseMoveOnShow(bool on) { m_mouseMoveOnShow = on; }
    int cursorCount() const { return m_cursorCount; }
    bool cursorShown() const { return m_cursorCount >= 0; }
    WindowKind kind(WindowHandle window) const;
    int controlId(WindowHandle window) const;
    // Children front to back; topLevelWindows() likewise, foreign ones included.
    std::vector<WindowHandle> children(WindowHandle window) const;
    std::vector<WindowHandle> topLevelWindows() const;
    Font font(WindowHandle window) const;
    std::optional<std::pair<Color, Color>> colors(WindowHandle window) const;  // text, background
    bool readOnly(WindowHandle edit) const;
    int textLimit(WindowHandle edit) const;
    int itemHeight(WindowHandle list) const;
    int listTopIndex(WindowHandle list) const;
    bool isInvalid(WindowHandle window) const;

    // ---- Test API: pixels and texts ----
    // The window's own surface (client size); empty for unknown windows.
    const Bitmap& surface(WindowHandle window);
    std::uint32_t pixel(WindowHandle window, std::int32_t x, std::int32_t y);
    // The client area as it shows: the surface with the visible children's
    // client areas laid over it, back to front.
    Bitmap snapshot(WindowHandle window);
    // The screen: visible top-level windows of ours, back to front, over black.
    Bitmap screenshot();
    // Texts drawn on a window since its last beginPaint, and on all windows.
    std::vector<TextRecord> texts(WindowHandle window) const;
    std::vector<TextRecord> allTexts() const;
    // The latest text containing `part` on any window.
    std::optional<TextRecord> findText(const std::string& part) const;

private:
    friend class StandardControls;
    friend class UserInput;
    using Window = WindowState;
    struct Procedure;
    struct Timer;

    Window* find(WindowHandle handle);
    const Window* find(WindowHandle handle) const;
    Window* ours(WindowHandle handle);  // alive and not foreign
    // The window, which must be ours and of the kind; throws
    // std::invalid_argument otherwise (a test or a caller's mistake).
    Window& require(WindowHandle handle, WindowKind kind, const char* what);
    const Window& require(WindowHandle handle, WindowKind kind, const char* what) const;

    // Geometry.
    Rect insets(const Window& w) const;
    Point clientOrigin(const Window& w) const;  // screen
    Rect screenRect(const Window& w) const;
    Rect visibleScreenRect(const Window& w) const;
    WindowHandle topLevelOf(WindowHandle handle) const;
    bool visibleWithAncestors(const Window& w) const;
    void placeChanged(WindowHandle handle, const Rect& before, const Rect& beforeClient);
    void unlinkZ(Window& w);
    void linkZ(Window& w, WindowHandle insertAfter);
    std::vector<WindowHandle>& siblingsOf(const Window& w);

    // Activation, focus, visibility.
    void activate(WindowHandle top);
    void changeVisibility(WindowHandle handle, bool visible);
    void destroyTree(WindowHandle handle);

    // Messages.
    std::intptr_t send(WindowHandle handle, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void notifyParent(WindowHandle control, std::uint16_t code);
    bool take(Message& out);
    void queueInput(WindowHandle target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void listSelect(Window& w, int index);
    void listScrollIntoView(Window& w, int index);

    // Painting.
    Bitmap& surfaceOf(Window& w);
    void compose(Window& w, Bitmap& target, std::int32_t x, std::int32_t y);

    VirtualClock& m_clock;
    CallLog& m_log;
    std::map<WindowHandle, std::unique_ptr<Window>> m_windows;
    std::vector<WindowHandle> m_topLevel;  // front first
    std::map<ProcedureRef, std::shared_ptr<Procedure>> m_procedures;
    std::map<WindowKind, ProcedureRef> m_defaultProcedures;
    std::vector<Timer> m_timers;
    std::deque<Message> m_posted;
    std::deque<Message> m_input;
    std::map<std::uint32_t, bool> m_keysTaken;  // key state as of the messages taken
    std::unique_ptr<UserInput> m_user;
    WindowHandle m_nextHandle = 0x10010;
    ProcedureRef m_nextProcedure = 0x7F000010;
    int m_nextControlId = 0;
    std::uint64_t m_timerSequence = 0;
    std::uint64_t m_textOrder = 0;
    bool m_quitPending = false;
    std::optional<int> m_quitCode;
    int m_idleStops = 0;
    WindowHandle m_focus = 0;
    WindowHandle m_foreground = 0;
    Point m_cursor{512, 384};
    Size m_screen{1024, 768};
    int m_cursorCount = 0;
    bool m_mouseMoveOnShow = false;
    Bitmap m_empty;
};

}  // namespace platform
