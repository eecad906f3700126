// The simulated window system: timers on the virtual clock, the queue and
// its order, translation of keys, the window under the point and the packed
// parameters of input, procedures replaced like GWL_WNDPROC, and the
// standard controls reporting to their parent.

#include <gtest/gtest.h>

#include "platform/headless/HeadlessBackend.h"

namespace platform {
namespace {

using namespace win;

// A window procedure that records what it gets and passes it on.
struct Recorder {
    // A copy of each message is taken before the default processing runs, so any result it holds
    // is whatever the message carried in.
    std::vector<WindowMessage> seen;
    std::uint64_t* clockNow = nullptr;

    // The returned procedure captures this Recorder and ws by reference, so both must outlive the
    // window.
    MessageHandler handler(HeadlessWindows& ws) {
        return [this, &ws](WindowMessage& m) {
            seen.push_back(m);
            m.result = ws.callDefault(m);
        };
    }
    // Messages of one kind, in the order they were received.
    std::vector<WindowMessage> of(std::uint32_t message) const {
        std::vector<WindowMessage> out;
        for (const WindowMessage& m : seen) {
            if (m.message == message) {
                out.push_back(m);
            }
        }
        return out;
    }
    std::size_t count(std::uint16_t notification) const {
        std::size_t n = 0;
        for (const WindowMessage& m : of(WM_COMMAND)) {
            // The notification code is the high word of wParam.
            n += hiWord(m.wParam) == notification ? 1 : 0;
        }
        return n;
    }
    // The notification codes of WM_COMMAND messages received.
    std::vector<std::uint16_t> notifications() const {
        std::vector<std::uint16_t> out;
        for (const WindowMessage& m : of(WM_COMMAND)) {
            out.push_back(hiWord(m.wParam));
        }
        return out;
    }
};

class HeadlessWindowsTest : public ::testing::Test {
protected:
    HeadlessBackend hb;
    HeadlessWindows& ws = hb.windows();

    // Frames default to a visible, borderless window at screen (100, 100)-(500, 400).
    WindowHandle frame(Recorder& r, const Rect& bounds = {100, 100, 500, 400},
                       std::uint32_t style = WS_POPUP | WS_VISIBLE) {
        CreateParams p;
        p.kind = WindowKind::Frame;
        p.style = style;
        p.bounds = bounds;
        p.handler = r.handler(ws);
        return ws.createWindow(p);
    }
    WindowHandle control(WindowKind kind, WindowHandle parent, const Rect& bounds, Recorder* r = nullptr,
                         std::uint32_t style = WS_VISIBLE) {
        CreateParams p;
        p.kind = kind;
        p.parent = parent;
        p.style = style;
        p.bounds = bounds;
        // Without a Recorder, no handler is set.
        if (r) {
            p.handler = r->handler(ws);
        }
        return ws.createWindow(p);
    }
};

// ---- timers ----

TEST_F(HeadlessWindowsTest, TimersFireInDueOrderAndAHandlerChangeCountsAtOnce) {
    Recorder r;
    const WindowHandle f = frame(r);
    std::vector<std::pair<std::uint64_t, std::uintptr_t>> fired;
    // The frame's own procedure is kept so the replacement can forward every message and the
    // Recorder still sees them.
    const ProcedureRef own = ws.procedure(f);
    ws.setProcedure(f, ws.makeObjectInstance([&](WindowMessage& m) {
        if (m.message == WM_TIMER) {
            fired.emplace_back(hb.clock().now(), m.wParam);
            // Only the first firing of timer 1 resets it; its later firings leave it alone.
            if (m.wParam == 1 && fired.size() == 1) {
                // Set at 500, timer 1 next falls due at 800, then every 300 ms: 1100, 1400, 1700
                // and 2000.
                ws.setTimer(f, 1, 300);  // from now on every 300 ms
            }
        }
        m.result = ws.callProcedure(own, m.window, m.message, m.wParam, m.lParam);
    }));
    ws.setTimer(f, 1, 500);
    ws.setTimer(f, 2, 1000);
    // runFor advances the clock to 2000 and delivers what falls due on the way, timer 2 included
    // at 1000 and 2000.
    ws.runFor(2000);
    EXPECT_EQ(fired, (std::vector<std::pair<std::uint64_t, std::uintptr_t>>{
                         {500, 1}, {800, 1}, {1000, 2}, {1100, 1}, {1400, 1}, {1700, 1}, {2000, 1}, {2000, 2}}));
    // The clock ends exactly at the requested time.
    EXPECT_EQ(hb.clock().now(), 2000u);
}

TEST_F(HeadlessWindowsTest, SettingATimerAgainRestartsItsCountdown) {
    Recorder r;
    const WindowHandle f = frame(r);
    ws.setTimer(f, 7, 500);
    ws.advanceTo(400);
    // Set again at 400 with 500, the countdown starts over: it is due at 900, not 500.
    ws.setTimer(f, 7, 500);
    EXPECT_EQ(ws.nextTimerDue(), 900u);
    // One millisecond short of 900, nothing fires.
    ws.advanceTo(899);
    ws.pumpMessages();
    EXPECT_TRUE(r.of(WM_TIMER).empty());
    ws.advanceTo(900);
    ws.pumpMessages();
    ASSERT_EQ(r.of(WM_TIMER).size(), 1u);
    EXPECT_EQ(r.of(WM_TIMER)[0].wParam, 7u);
}

TEST_F(HeadlessWindowsTest, PendingTimerMessagesCoalesceAndKillDropsThem) {
    Recorder r;
    const WindowHandle f = frame(r);
    // The initial paint is delivered first, so the count below covers only the timer.
    ws.pumpMessages();
    ws.setTimer(f, 1, 100);
    ws.advanceTo(1000);  // ten due times, one pending message
    // pumpMessages returns how many messages it delivered.
    EXPECT_EQ(ws.pumpMessages(), 1u);
    // The next due time counts from now, 1000 + 100, not from the missed due times.
    EXPECT_EQ(ws.nextTimerDue(), 1100u);

    ws.advanceTo(1100);
    // Killing the timer at 1100, just as it falls due, leaves nothing to deliver.
    ws.killTimer(f, 1);
    EXPECT_EQ(ws.pumpMessages(), 0u);
    EXPECT_FALSE(ws.timerRunning(f, 1));

    // An interval of 0 is raised to 10 ms.
    ws.setTimer(f, 2, 0);
    EXPECT_EQ(ws.timerInterval(f, 2), 10u) << "USER_TIMER_MINIMUM";
    ws.destroyWindow(f);
    EXPECT_FALSE(ws.nextTimerDue()) << "a window's timers go with it";
}

// ---- the queue ----

TEST_F(HeadlessWindowsTest, RetrievalOrderPostedInputQuitPaintTimer) {
    Recorder r;
    const WindowHandle f = frame(r);  // visible and invalid: a paint is due
    ASSERT_EQ(ws.focus(), f) << "showing activated it, and activation focused it";
    // Due at 10, so after advanceBy(10) a WM_TIMER is waiting.
    ws.setTimer(f, 1, 10);
    ws.advanceBy(10);
    // The key press is made before the post but comes after it when retrieved.
    ws.userPressKey('A');
    ws.postMessage(f, WM_USER, 1, 2);
    ws.postQuitMessage(3);

    std::vector<std::uint32_t> order;
    Message m;
    while (ws.peekMessage(m)) {
        order.push_back(m.message);
    }
    // Posted messages come first, then input, then the quit, and only after those the paint and
    // the timer.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{WM_USER, WM_KEYDOWN, WM_KEYUP, WM_QUIT, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(ws.quitCode(), 3);

    // Once the queue is empty, getMessage returns false and fills m with WM_QUIT; idleStops counts
    // that stop.
    EXPECT_FALSE(ws.getMessage(m)) << "an empty queue ends a loop instead of waiting";
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(ws.idleStops(), 1);
}

TEST_F(HeadlessWindowsTest, TranslationGivesCharactersBetweenKeyDownAndUp) {
    Recorder r;
    frame(r);
    // Startup messages are delivered and then forgotten, so only the typing is checked.
    ws.pumpMessages();
    r.seen.clear();
    // Lower case needs no Shift, while upper case and '!' are typed with Shift held around the
    // key; the last character has no key.
    ws.userType("aB!确");
    ws.pumpMessages();

    std::vector<std::pair<std::uint32_t, std::uintptr_t>> keys;
    std::u16string typed;
    for (const WindowMessage& m : r.seen) {
        if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR) {
            keys.emplace_back(m.message, m.wParam);
        }
        if (m.message == WM_CHAR) {
            // Each WM_CHAR carries one UTF-16 unit, and 0x786E fits in one.
            typed += char16_t(m.wParam);
        }
    }
    EXPECT_EQ(typed, u"aB!确");
    const std::vector<std::pair<std::uint32_t, std::uintptr_t>> expectedStart = {
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'},
        {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'B'}, {WM_CHAR, 'B'}, {WM_KEYUP, 'B'}, {WM_KEYUP, VK_SHIFT},
        {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, '1'}, {WM_CHAR, '!'}, {WM_KEYUP, '1'}, {WM_KEYUP, VK_SHIFT},
        {WM_CHAR, 0x786E},  // no key on the layout: delivered as an input method does
    };
    EXPECT_EQ(keys, expectedStart);
    const WindowMessage up = r.of(WM_KEYUP)[0];
    // The low word 1 is the repeat count, bit 30 says the key was down before, and bit 31 says it
    // is being released.
    EXPECT_EQ(std::uint32_t(up.lParam), 0xC0000001u) << "repeat 1, previous state and transition bits";
}

TEST_F(HeadlessWindowsTest, AltF4ClosesTheTopLevelWindowThroughTheDefaultProcessing) {
    Recorder r;
    const WindowHandle f = frame(r);
    ws.pumpMessages();
    ws.userPressChord({VK_MENU, VK_F4});
    ws.pumpMessages();
    ASSERT_FALSE(r.of(WM_SYSKEYDOWN).empty());
    // Bit 29 of lParam is set while Alt is down.
    EXPECT_TRUE(r.of(WM_SYSKEYDOWN).back().lParam & (1 << 29)) << "the Alt bit";
    EXPECT_EQ(r.of(WM_SYSCOMMAND).size(), 1u);
    // The default processing turns the chord into one WM_SYSCOMMAND and one WM_CLOSE, and the
    // frame is destroyed.
    EXPECT_EQ(r.of(WM_CLOSE).size(), 1u);
    EXPECT_FALSE(ws.isWindow(f));
}

// ---- windows, points and parameters ----

TEST_F(HeadlessWindowsTest, InputGoesToTheWindowUnderThePointWithClientCoordinates) {
    Recorder top;
    Recorder inner;
    const WindowHandle f = frame(top);                                    // screen (100,100)-(500,400), no frame
    // Client (50, 50)-(150, 150) of a frame at screen (100, 100) puts c at screen (150, 150)-(250,
    // 250).
    const WindowHandle c = control(WindowKind::Container, f, {50, 50, 150, 150}, &inner);
    // A disabled child over c's corner, at screen (150, 150)-(170, 170).
    control(WindowKind::Container, c, {0, 0, 20, 20}, nullptr, WS_VISIBLE | WS_DISABLED);
    // Style 0, so never shown; it sits at screen (230, 230)-(250, 250).
    const WindowHandle hidden = control(WindowKind::Container, c, {80, 80, 100, 100}, nullptr, 0);
    ws.pumpMessages();

    EXPECT_EQ(ws.userMoveMouse({160, 170}), c);
    EXPECT_EQ(ws.cursorPos(), (Point{160, 170}));
    auto queued = ws.queuedMessages();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].window, c);
    // (160, 170) minus c's origin (150, 150) gives (10, 20).
    EXPECT_EQ(queued[0].lParam, makeLParam(10, 20)) << "client coordinates of the window under the point";
    EXPECT_EQ(queued[0].pt, (Point{160, 170})) << "screen coordinates";

    // (155, 155) lies in the disabled child, so c answers instead.
    EXPECT_EQ(ws.windowFromPoint({155, 155}), c) << "a disabled child passes input to its parent";
    EXPECT_EQ(ws.windowFromPoint({235, 235}), c) << "a hidden child is not under any point";
    EXPECT_NE(ws.windowFromPoint({235, 235}), hidden);
    EXPECT_EQ(ws.windowFromPoint({300, 300}), f);
    // (50, 50) is outside the frame, which starts at (100, 100).
    EXPECT_EQ(ws.userMoveMouse({50, 50}), 0u) << "no window of ours";

    // The mouse message is delivered first, so the queue holds only the wheel.
    ws.pumpMessages();
    EXPECT_EQ(ws.userWheel(-120), f) << "the wheel goes to the focus window, wherever the cursor is";
    queued = ws.queuedMessages();
    ASSERT_EQ(queued.size(), 1u);
    // -120 as 16 bits is 0xFF88, carried in the high word of wParam.
    EXPECT_EQ(hiWord(queued[0].wParam), 0xFF88u);
    // These are the screen coordinates of the cursor, last moved to (50, 50).
    EXPECT_EQ(queued[0].lParam, makeLParam(50, 50)) << "screen coordinates";

    const WindowHandle other = ws.addForeignWindow("Other", {0, 0, 1024, 768});
    // The foreign window covers the whole screen and is found above ours.
    EXPECT_EQ(ws.windowFromPoint({160, 170}), other);
    ws.pumpMessages();
    EXPECT_EQ(ws.userClick(Point{160, 170}), 0u) << "another program's window takes it";
    EXPECT_TRUE(ws.queuedMessages().empty());
}

TEST_F(HeadlessWindowsTest, PackedCoordinatesAreSixteenBitsEach) {
    // -50 becomes 0xFFCE in the low word; 70000 keeps only 70000 - 65536 = 4464, which is 0x1170,
    // in the high word.
    EXPECT_EQ(makeLParam(-50, 70000), std::intptr_t(0x1170FFCE));
    // 0xFFCE read unsigned is 65536 - 50 = 65486.
    EXPECT_EQ(loWord(std::uintptr_t(makeLParam(-50, 3))), 65486u) << "read unsigned: a large move";
}

TEST_F(HeadlessWindowsTest, NonClientMetricAndChildrenFollowTheirParent) {
    Recorder r;
    const WindowHandle f = frame(r, {0, 0, 200, 100}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // 200 - 2 x 4 = 192 wide and 100 - 2 x 4 - 20 = 72 high.
    EXPECT_EQ(ws.clientRect(f), (Rect{0, 0, 192, 72}));  // 4 px frame, 20 px caption
    EXPECT_EQ(ws.clientToScreen(f, {0, 0}), (Point{4, 24}));
    const WindowHandle c = control(WindowKind::Container, f, {10, 10, 30, 20});
    // The child's offset (10, 10) from the client origin (4, 24) puts it at screen (14, 34)-(34,
    // 44).
    EXPECT_EQ(ws.windowRect(c), (Rect{14, 34, 34, 44}));

    r.seen.clear();
    // Moving to (100, 50) at 300 x 200 puts the client origin at (104, 74) and the child at (114,
    // 84).
    ws.setWindowPos(f, HWND_TOP, 100, 50, 300, 200, SWP_NOZORDER);
    EXPECT_EQ(ws.windowRect(c), (Rect{114, 84, 134, 94}));
    ASSERT_EQ(r.of(WM_SIZE).size(), 1u);
    // WM_SIZE carries the new client size, 300 - 8 by 200 - 28.
    EXPECT_EQ(r.of(WM_SIZE)[0].lParam, makeLParam(292, 172));
    ASSERT_EQ(r.of(WM_MOVE).size(), 1u);
    // WM_MOVE carries the client origin in screen coordinates.
    EXPECT_EQ(r.of(WM_MOVE)[0].lParam, makeLParam(104, 74));

    const WindowHandle tool = frame(r, {0, 0, 50, 50}, WS_POPUP | WS_BORDER);
    ws.setExStyle(tool, WS_EX_CLIENTEDGE);
    // A border plus a client edge take 6 pixels from each dimension, so 50 becomes 44.
    EXPECT_EQ(ws.clientRect(tool), (Rect{0, 0, 44, 44}));
}

TEST_F(HeadlessWindowsTest, AWindowPutIntoAPreviewWindowFillsItsRectangle) {
    // A foreign child standing in for a preview area, 152 x 112 at screen (100, 50).
    const WindowHandle preview = ws.addForeignWindow("", {100, 50, 252, 162}, WS_CHILD | WS_VISIBLE);
    Recorder r;
    const WindowHandle f = frame(r, {0, 0, 640, 480}, WS_OVERLAPPEDWINDOW);
    // The frame takes the preview's style with WS_CHILD and WS_DISABLED added before it is moved
    // in.
    ws.setStyle(f, ws.style(preview) | WS_CHILD | WS_DISABLED);
    // setParent returns 0 because the frame had no parent before.
    EXPECT_EQ(ws.setParent(f, preview), 0u);
    const Rect p = ws.windowRect(preview);
    // Placed at (0, 0) of the preview and sized to match it, the frame covers it exactly;
    // SWP_SHOWWINDOW makes it visible.
    ws.setWindowPos(f, HWND_TOP, 0, 0, p.right - p.left, p.bottom - p.top,
                    SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    EXPECT_EQ(ws.windowRect(f), (Rect{100, 50, 252, 162}));
    EXPECT_EQ(ws.parent(f), preview);
    EXPECT_TRUE(ws.isVisible(f));
    // The new style has no caption or frame, so the client size is the whole 152 x 112.
    EXPECT_EQ(r.of(WM_SIZE).back().lParam, makeLParam(152, 112));
    // A disabled child passes the click to its foreign parent, so none of our windows gets it and
    // 0 is returned.
    EXPECT_EQ(ws.userClick(Point{150, 100}), 0u) << "the disabled saver leaves input to the foreign window";
}

TEST_F(HeadlessWindowsTest, MaximizedBorderlessWindowCoversTheScreen) {
    ws.setScreenSize({800, 600});
    Recorder r;
    const WindowHandle f = frame(r, {10, 10, 100, 100}, WS_POPUP);
    ws.showWindow(f, SW_MAXIMIZE);
    EXPECT_EQ(ws.windowRect(f), (Rect{0, 0, 800, 600}));
    EXPECT_TRUE(ws.style(f) & WS_MAXIMIZE);
    EXPECT_EQ(r.of(WM_SIZE).back().wParam, 2u);  // SIZE_MAXIMIZED
    EXPECT_EQ(ws.foregroundWindow(), f);
    ws.showWindow(f, SW_RESTORE);
    // Restoring brings back the bounds held before maximizing.
    EXPECT_EQ(ws.windowRect(f), (Rect{10, 10, 100, 100}));
}

TEST_F(HeadlessWindowsTest, FindEnableAndForegroundOtherProgramsWindows) {
    const WindowHandle dp = ws.addForeignWindow("Display Properties", {200, 200, 600, 640});
    EXPECT_EQ(ws.findWindow("Display Properties"), dp);
    // Only the whole caption matches.
    EXPECT_EQ(ws.findWindow("Display"), 0u) << "the whole caption";
    // enableWindow returns whether the window was disabled before: false the first time, true when
    // it is enabled again.
    EXPECT_FALSE(ws.enableWindow(dp, false));
    EXPECT_FALSE(ws.isEnabled(dp));
    EXPECT_TRUE(ws.enableWindow(dp, true)) << "it was disabled";
    EXPECT_TRUE(ws.setForegroundWindow(dp));
    EXPECT_EQ(ws.foregroundWindow(), dp);

    // Both calls are logged with the flag as a number, 0 and then 1.
    const auto enables = hb.log().of(Call::enableWindow);
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0].window, dp);
    EXPECT_EQ(enables[0].numbers, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(enables[1].numbers, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(hb.log().last(Call::setForegroundWindow)->window, dp);
    EXPECT_EQ(ws.findWindow("Nobody"), 0u);
}

TEST_F(HeadlessWindowsTest, CursorCountIsOneCounterFromZero) {
    // The count starts at 0; each hide lowers it, each show raises it, and the cursor shows while
    // the count is 0 or more.
    EXPECT_EQ(ws.showCursor(false), -1);
    EXPECT_FALSE(ws.cursorShown());
    EXPECT_EQ(ws.showCursor(false), -2);
    EXPECT_EQ(ws.showCursor(true), -1);
    EXPECT_EQ(ws.showCursor(true), 0);
    EXPECT_TRUE(ws.cursorShown());
    const auto calls = hb.log().of(Call::showCursor);
    ASSERT_EQ(calls.size(), 4u);
    // The second call logged the hide as 0, with result -2.
    EXPECT_EQ(calls[1].numbers, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(calls[1].result, -2);
}

// ---- procedures ----

TEST_F(HeadlessWindowsTest, ReplacedProcedureSeesEveryMessageAndCanSwallowOne) {
    Recorder own;
    const WindowHandle f = frame(own);
    ws.pumpMessages();
    own.seen.clear();

    // old is captured by reference and filled from setProcedure's return before any message
    // reaches the hook.
    ProcedureRef old = 0;
    const ProcedureRef hook = ws.makeObjectInstance([&](WindowMessage& m) {
        // SC_SCREENSAVE is swallowed here, so neither the Recorder nor the default processing sees
        // it.
        if (m.message == WM_SYSCOMMAND && m.wParam == SC_SCREENSAVE) {
            m.result = 0;
            return;
        }
        m.result = ws.callProcedure(old, m.window, m.message, m.wParam, m.lParam);
    });
    old = ws.setProcedure(f, hook);
    EXPECT_EQ(ws.procedure(f), hook);

    ws.sendMessage(f, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    EXPECT_TRUE(own.of(WM_SYSCOMMAND).empty());
    EXPECT_EQ(hb.log().count(Call::screenSaveCommand), 0u);

    // SC_SCREENSAVE + 1 gets past the hook, which catches only the exact value.
    ws.postMessage(f, WM_SYSCOMMAND, SC_SCREENSAVE + 1, 0);
    ws.pumpMessages();
    EXPECT_EQ(own.of(WM_SYSCOMMAND).size(), 1u) << "dispatch goes through the current procedure";
    EXPECT_EQ(hb.log().count(Call::screenSaveCommand), 1u) << "the default processing ignores the low four bits";

    // setProcedure returns the procedure it replaces.
    EXPECT_EQ(ws.setProcedure(f, old), hook);
    ws.freeObjectInstance(hook);
    // Calling a freed entry returns 0.
    EXPECT_EQ(ws.callProcedure(hook, f, WM_USER, 0, 0), 0);
    // The attempt fails, so f keeps its own procedure and the Recorder receives the next message.
    EXPECT_EQ(ws.setProcedure(f, hook), 0u) << "a freed entry cannot be installed";
    ws.sendMessage(f, WM_USER, 0, 0);
    EXPECT_EQ(own.of(WM_USER).size(), 1u);
}

TEST_F(HeadlessWindowsTest, DestroyingAParentDestroysItsChildrenAndTheirMessages) {
    Recorder parentLog;
    Recorder childLog;
    const WindowHandle f = frame(parentLog);
    const WindowHandle c = control(WindowKind::Edit, f, {0, 0, 50, 20}, &childLog);
    // Focus is put on the child, so destroying it must clear the focus.
    ws.setFocus(c);
    // A posted message that must never arrive.
    ws.postMessage(c, WM_USER, 0, 0);
    std::vector<WindowHandle> destroyed;
    const ProcedureRef own = ws.procedure(f);
    ws.setProcedure(f, ws.makeObjectInstance([&](WindowMessage& m) {
        if (m.message == WM_DESTROY) destroyed.push_back(m.window);
        m.result = ws.callProcedure(own, m.window, m.message, m.wParam, m.lParam);
    }));
    const ProcedureRef childOwn = ws.procedure(c);
    ws.setProcedure(c, ws.makeObjectInstance([&](WindowMessage& m) {
        if (m.message == WM_DESTROY) destroyed.push_back(m.window);
        m.result = ws.callProcedure(childOwn, m.window, m.message, m.wParam, m.lParam);
    }));

    // The parent gets WM_DESTROY before its child.
    ws.destroyWindow(f);
    EXPECT_EQ(destroyed, (std::vector<WindowHandle>{f, c}));
    EXPECT_FALSE(ws.isWindow(f));
    EXPECT_FALSE(ws.isWindow(c));
    EXPECT_EQ(ws.focus(), 0u);
    // The child's posted WM_USER was dropped along with it.
    EXPECT_TRUE(ws.queuedMessages().empty());
    ws.pumpMessages();
    EXPECT_TRUE(childLog.of(WM_USER).empty());
}

// ---- standard controls ----

TEST_F(HeadlessWindowsTest, CheckBoxReportsClicksAndLeavesTheMarkToItsOwner) {
    Recorder owner;
    const WindowHandle f = frame(owner);
    const WindowHandle box = control(WindowKind::CheckBox, f, {10, 10, 110, 27});
    ws.pumpMessages();
    owner.seen.clear();

    // userClick with a handle clicks that control; the parent is told with BN_CLICKED, the control
    // id in the low word and the box as lParam.
    ws.userClick(box);
    ws.pumpMessages();
    ASSERT_EQ(owner.of(WM_COMMAND).size(), 1u);
    const WindowMessage click = owner.of(WM_COMMAND)[0];
    EXPECT_EQ(hiWord(click.wParam), BN_CLICKED);
    EXPECT_EQ(loWord(click.wParam), ws.controlId(box));
    EXPECT_EQ(WindowHandle(click.lParam), box);
    // Clicking does not check this box; setting the mark is left to its owner.
    EXPECT_FALSE(ws.checked(box)) << "not an automatic check box";
    EXPECT_EQ(ws.focus(), box);

    ws.userClick(box);  // at once: a double click, which a button takes as a click
    // Space on the focused box also counts as a click.
    ws.userPressKey(VK_SPACE);
    ws.pumpMessages();
    EXPECT_EQ(owner.notifications(), (std::vector<std::uint16_t>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));

    ws.enableWindow(box, false);
    // A second apart, the next click is not part of a double click.
    ws.advanceBy(1000);
    ws.userClick(Point{ws.windowRect(box).left + 5, ws.windowRect(box).top + 5});
    ws.pumpMessages();
    // Still three notifications: the disabled box reported nothing.
    EXPECT_EQ(owner.of(WM_COMMAND).size(), 3u) << "a disabled box reports nothing; its parent gets the click";
    // The click went to the parent as a plain WM_LBUTTONDOWN.
    EXPECT_FALSE(owner.of(WM_LBUTTONDOWN).empty());
}

TEST_F(HeadlessWindowsTest, ListBoxSelectsByUserWithNotificationAndByCodeWithout) {
    Recorder owner;
    const WindowHandle f = frame(owner);
    const WindowHandle list = control(WindowKind::ListBox, f, {10, 10, 110, 74});  // 4 rows of 16 px
    for (const char* item : {"alpha", "beta", "cat", "dog", "echo", "fox", "golf", "hotel"}) {
        ws.listInsert(list, -1, item);
    }
    ws.pumpMessages();
    owner.seen.clear();

    // Selection by code is checked before any user input.
    ws.listSetSelection(list, 1);
    EXPECT_EQ(ws.listSelection(list), 1);
    EXPECT_TRUE(owner.notifications().empty()) << "selection by code notifies nobody";

    ws.userSelectListItem(list, 6);
    ws.pumpMessages();
    EXPECT_EQ(ws.listSelection(list), 6);
    // Row 6 shows at the bottom of four visible rows, so the top row is 3.
    EXPECT_EQ(ws.listTopIndex(list), 3);
    EXPECT_EQ(owner.count(LBN_SELCHANGE), 1u);
    EXPECT_EQ(ws.focus(), list);

    ws.userPressKey(VK_DOWN);
    ws.userPressKey(VK_DOWN);  // already the last: nothing changes
    ws.pumpMessages();
    EXPECT_EQ(ws.listSelection(list), 7);
    // Only the first arrow changed the selection, so the count rises by one.
    EXPECT_EQ(owner.count(LBN_SELCHANGE), 2u);

    // Typing d selects the item that starts with d, dog, at index 3.
    ws.userType("d");
    ws.pumpMessages();
    EXPECT_EQ(ws.listText(list, ws.listSelection(list)), "dog");

    // The insert moves dog from 3 to 4, and the selection moves with it.
    ws.listInsert(list, 0, "aardvark");
    EXPECT_EQ(ws.listText(list, ws.listSelection(list)), "dog") << "the selection follows its item";
    ws.listDelete(list, ws.listSelection(list));
    // Deleting the selected item leaves nothing selected.
    EXPECT_EQ(ws.listSelection(list), -1);
    ws.listInsert(list, 99, "nowhere");
    // 8 items, plus aardvark, minus dog, make 8: the insert at 99 added nothing.
    EXPECT_EQ(ws.listCount(list), 8);
}

TEST_F(HeadlessWindowsTest, EditInsertsTypedTextUnlessReadOnly) {
    Recorder owner;
    const WindowHandle f = frame(owner);
    const WindowHandle edit = control(WindowKind::Edit, f, {10, 10, 110, 30});
    ws.setFocus(edit);
    ws.pumpMessages();
    owner.seen.clear();

    ws.userType("ab确");
    ws.userPressKey(VK_BACK);
    ws.pumpMessages();
    EXPECT_EQ(ws.text(edit), "ab");
    // One EN_CHANGE for each character and one for the backspace.
    EXPECT_EQ(owner.notifications(), (std::vector<std::uint16_t>(4, EN_CHANGE)));

    ws.setText(edit, "30");
    EXPECT_EQ(owner.notifications().size(), 5u) << "a text set by code notifies too";
    // With a limit of 4 and 30 already there, only two of 1, 2 and 3 get in.
    ws.setTextLimit(edit, 4);
    ws.userType("123");
    ws.pumpMessages();
    EXPECT_EQ(ws.text(edit), "3012");

    ws.setReadOnly(edit, true);
    ws.userType("9");
    ws.userPressKey(VK_BACK);
    ws.pumpMessages();
    // A read-only edit ignores both typing and backspace.
    EXPECT_EQ(ws.text(edit), "3012");
    EXPECT_TRUE(ws.style(edit) & ES_READONLY);

    ws.setFocus(f);
    // Moving the focus away sends EN_KILLFOCUS.
    EXPECT_EQ(owner.notifications().back(), EN_KILLFOCUS);
}

TEST_F(HeadlessWindowsTest, UpDownArrowsScrollTheirParent) {
    Recorder owner;
    const WindowHandle f = frame(owner);
    const WindowHandle arrows = control(WindowKind::UpDown, f, {0, 0, 16, 22});
    ws.pumpMessages();
    // (8, 3) is in the upper half of the 22-pixel arrows and (8, 18) in the lower half.
    ws.userClick(ws.clientToScreen(arrows, {8, 3}));
    // A second apart, the two clicks do not form a double click.
    ws.advanceBy(1000);
    ws.userClick(ws.clientToScreen(arrows, {8, 18}));
    ws.pumpMessages();
    const auto scrolls = owner.of(WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(loWord(scrolls[0].wParam), SB_LINEUP);
    EXPECT_EQ(loWord(scrolls[1].wParam), SB_LINEDOWN);
    // lParam holds the up-down control's handle.
    EXPECT_EQ(WindowHandle(scrolls[0].lParam), arrows);
}

TEST_F(HeadlessWindowsTest, WrongKindOfControlIsACallersMistake) {
    Recorder owner;
    const WindowHandle f = frame(owner);
    // A frame is not a list box.
    EXPECT_THROW(ws.listCount(f), std::invalid_argument);
    // Nor is it a check box.
    EXPECT_THROW(ws.setChecked(f, true), std::invalid_argument);
    // Clicking a hidden control, style 0, throws logic_error.
    EXPECT_THROW(ws.userClick(control(WindowKind::Container, f, {0, 0, 5, 5}, nullptr, 0)), std::logic_error);
}

}  // namespace
}  // namespace platform
