// The window side of the real backend, under Wine (or Windows): windows of
// each kind, their properties, procedures and hooks, controls and their
// notifications, timers, the queue and painting.

#include "platform/win32/Win32Backend.h"

#include "platform/win32/WindowsApi.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/win32/TextConversion.h"
#include "tests/platform/win32/TestSupport.h"

namespace platform::win32::test {
namespace {

// Names longer than 63 characters are cut off. All the class names compared here are shorter.
std::wstring classOf(WindowHandle window) {
    wchar_t name[64] = {};
    GetClassNameW(reinterpret_cast<HWND>(window), name, 64);
    return name;
}

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every window's messages, in order, after its handler has passed
        // them on.
        m_frame = make({WindowKind::Frame, 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {100, 80, 500, 380}, "测试窗口",
                        recorder()});
    }
    void TearDown() override {
        // Windows are destroyed newest first, so children go before the parents they were made
        // under. Windows already gone, whether destroyed by a test or together with their parent,
        // are skipped.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
            if (ws().isWindow(*it)) {
                ws().destroyWindow(*it);
            }
        }
    }

    WindowSystem& ws() { return m_backend.windows(); }

    MessageHandler recorder() {
        // The copy is stored before the default procedure runs, so the recorded message never
        // carries the default's result.
        return [this](WindowMessage& m) {
            m_seen.push_back(m);
            m.result = ws().callDefault(m);
        };
    }
    WindowHandle make(CreateParams params) {
        const WindowHandle w = ws().createWindow(params);
        m_made.push_back(w);
        return w;
    }
    WindowHandle child(WindowKind kind, Rect bounds, std::uint32_t style = WS_VISIBLE, const std::string& text = "",
                       MessageHandler handler = {}) {
        // Children always hang under the frame, and a child without its own handler gets the
        // recorder.
        return make({kind, m_frame, style, 0, bounds, text, handler ? handler : recorder()});
    }
    // Returns the matching messages in the order they arrived. A window that got none gives an
    // empty vector.
    std::vector<WindowMessage> seen(WindowHandle window, std::uint32_t message) const {
        std::vector<WindowMessage> out;
        for (const WindowMessage& m : m_seen) {
            if (m.window == window && m.message == message) {
                out.push_back(m);
            }
        }
        return out;
    }
    void click(WindowHandle window, int x, int y) {
        // The press and the release go to the same client point, which a button needs before it
        // reports a click.
        ws().sendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, makeLParam(x, y));
        ws().sendMessage(window, WM_LBUTTONUP, 0, makeLParam(x, y));
    }

    Win32Backend m_backend;
    std::vector<WindowHandle> m_made;
    std::vector<WindowMessage> m_seen;
    WindowHandle m_frame = 0;
};

TEST_F(WindowSystemTest, EachKindIsMadeWithItsClassParentRectangleAndCaption) {
    struct Case {
        WindowKind kind;
        std::uint32_t askedStyle;
        const wchar_t* className;
        int width;
    };
    // A list keeps its height only with LBS_NOINTEGRALHEIGHT (else it is
    // rounded to whole items); the arrows are asked 16 wide, the width Wine
    // gives an up-down control whatever it is asked.
    const Case cases[] = {
        {WindowKind::Container, WS_VISIBLE, L"LumoraContainer", 100},
        {WindowKind::CheckBox, WS_VISIBLE | BS_AUTOCHECKBOX, L"Button", 100},
        {WindowKind::Edit, WS_VISIBLE | ES_READONLY, L"Edit", 100},
        {WindowKind::ListBox, WS_VISIBLE | LBS_SORT | LBS_NOINTEGRALHEIGHT, L"ListBox", 100},
        {WindowKind::UpDown, WS_VISIBLE, L"msctls_updown32", 16},
    };
    // Client coordinates are turned into screen coordinates here because windowRect reports in
    // screen coordinates. The child rectangles checked below are this origin plus the asked
    // bounds.
    const Point origin = ws().clientToScreen(m_frame, {0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.className));
        const WindowHandle w = child(c.kind, {10, 20, 10 + c.width, 45}, c.askedStyle, "选项一");
        EXPECT_TRUE(ws().isWindow(w));
        EXPECT_EQ(_wcsicmp(classOf(w).c_str(), c.className), 0) << toUtf8(classOf(w));
        EXPECT_EQ(ws().parent(w), m_frame);
        EXPECT_TRUE(ws().style(w) & WS_CHILD) << "a window with a parent is its child";
        EXPECT_EQ(ws().windowRect(w), (Rect{origin.x + 10, origin.y + 20, origin.x + 10 + c.width, origin.y + 45}));
        // The window text is compared only for kinds other than the up-down and the list.
        if (c.kind != WindowKind::UpDown && c.kind != WindowKind::ListBox) {
            EXPECT_EQ(ws().text(w), "选项一");
        }
    }
    const WindowHandle box = ws().findWindow("测试窗口");
    EXPECT_EQ(box, m_frame) << "the caption went through the wide API";
    EXPECT_EQ(ws().parent(m_frame), 0u);
    // A top-level frame's rectangle is in screen coordinates already, so it matches the asked
    // bounds exactly.
    EXPECT_EQ(ws().windowRect(m_frame), (Rect{100, 80, 500, 380}));
    EXPECT_EQ(_wcsicmp(classOf(m_frame).c_str(), L"LumoraFrame"), 0);
}

TEST_F(WindowSystemTest, ControlStylesAreThoseTheClassLibraryRelies) {
    const WindowHandle check = child(WindowKind::CheckBox, {0, 0, 80, 20}, WS_VISIBLE | BS_AUTOCHECKBOX);
    // BS_AUTOCHECKBOX was asked for, yet the stored type must be the plain BS_CHECKBOX.
    EXPECT_EQ(ws().style(check) & BS_TYPEMASK, DWORD(BS_CHECKBOX)) << "the owner sets the mark, not the box";
    const WindowHandle list = child(WindowKind::ListBox, {0, 0, 80, 80}, WS_VISIBLE | LBS_SORT);
    // The backend removes the asked LBS_SORT and adds LBS_NOTIFY.
    EXPECT_FALSE(ws().style(list) & LBS_SORT) << "the owner keeps the order";
    EXPECT_TRUE(ws().style(list) & LBS_NOTIFY) << "selections by the user are reported";
}

TEST_F(WindowSystemTest, StylesParentsAndPositionsAsAPreviewChildIsMade) {
    // A preview host and a form that becomes its child, as in preview mode:
    // the host's style with WS_CHILD and WS_DISABLED, its extended style,
    // then parent, then position at the client origin, shown.
    const WindowHandle host = make({WindowKind::Frame, 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {200, 150, 352, 262},
                                    "host", recorder()});
    const WindowHandle form = make({WindowKind::Frame, 0, WS_OVERLAPPEDWINDOW, 0, {0, 0, 300, 200}, "form", recorder()});
    ws().setStyle(form, ws().style(host) | WS_CHILD | WS_DISABLED);
    ws().setExStyle(form, WS_EX_TOOLWINDOW);
    EXPECT_EQ(ws().style(form) & (WS_CHILD | WS_DISABLED), DWORD(WS_CHILD | WS_DISABLED));
    EXPECT_TRUE(ws().exStyle(form) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(ws().isEnabled(form));

    // setParent returns the previous parent, which is 0 for a top-level window.
    EXPECT_EQ(ws().setParent(form, host), 0u) << "it had no parent before";
    EXPECT_EQ(ws().parent(form), host);
    const Rect hostRect = ws().windowRect(host);
    // The host is 152 by 112, so the form becomes 112 by 62. The position 0,0 is relative to the
    // host's client area now that the form is its child.
    ASSERT_TRUE(ws().setWindowPos(form, 0, 0, 0, hostRect.width() - 40, hostRect.height() - 50,
                                  SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW));
    const Point origin = ws().clientToScreen(host, {0, 0});
    EXPECT_EQ(ws().windowRect(form),
              (Rect{origin.x, origin.y, origin.x + hostRect.width() - 40, origin.y + hostRect.height() - 50}));
    EXPECT_TRUE(ws().isVisible(form));

    // Like EnableWindow, the result tells whether the window was disabled before the call, not
    // whether the call worked.
    EXPECT_TRUE(ws().enableWindow(form, true)) << "it was disabled";
    EXPECT_TRUE(ws().isEnabled(form));
}

TEST_F(WindowSystemTest, FindEnableShowAndForeground) {
    const WindowHandle dialog = make({WindowKind::Frame, 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {50, 50, 250, 150},
                                      "Display Properties", recorder()});
    EXPECT_EQ(ws().findWindow("Display Properties"), dialog);
    EXPECT_EQ(ws().findWindow("Display"), 0u) << "the caption must match exactly";
    EXPECT_EQ(ws().findWindow("display properties"), dialog) << "as FindWindow, without regard to case";

    // Returns false because the dialog was enabled before this call.
    EXPECT_FALSE(ws().enableWindow(dialog, false));
    EXPECT_FALSE(ws().isEnabled(dialog));
    EXPECT_TRUE(ws().enableWindow(dialog, true)) << "it was disabled";
    EXPECT_TRUE(ws().isEnabled(dialog));

    ws().setForegroundWindow(dialog);
    EXPECT_EQ(ws().foregroundWindow(), dialog);

    // Like ShowWindow, the result tells whether the window was visible before the call.
    EXPECT_TRUE(ws().showWindow(dialog, SW_HIDE)) << "it was visible";
    EXPECT_FALSE(ws().isVisible(dialog));
    ws().setText(dialog, "其他");
    // A caption changed by setText must be found again with FindWindow.
    EXPECT_EQ(ws().findWindow("其他"), dialog);
}

TEST_F(WindowSystemTest, TheHandlerSeesAControlsMessagesFirst) {
    // The edit's handler drops typed x and passes the rest on to the edit.
    const WindowHandle edit = child(WindowKind::Edit, {10, 10, 200, 30}, WS_VISIBLE, "", [this](WindowMessage& m) {
        if (m.message == WM_CHAR && m.wParam == 'x') {
            return;
        }
        m.result = ws().callDefault(m);
    });
    // The lParam of 1 is a repeat count of one keystroke. The 'x' characters are dropped, so
    // "axbx中" leaves "ab中".
    for (wchar_t c : std::wstring(L"axbx中")) {
        ws().sendMessage(edit, WM_CHAR, c, 1);
    }
    EXPECT_EQ(ws().text(edit), "ab中");
    // The edit reported its changes to the frame.
    const auto commands = seen(m_frame, WM_COMMAND);
    ASSERT_FALSE(commands.empty());
    // The notification code is in the high word of wParam and the control's handle in lParam. The
    // last command is checked because each accepted character may report a change.
    EXPECT_EQ(hiWord(commands.back().wParam), EN_CHANGE);
    EXPECT_EQ(WindowHandle(commands.back().lParam), edit);

    ws().setReadOnly(edit, true);
    ws().sendMessage(edit, WM_CHAR, 'c', 1);
    // With read-only set, the typed 'c' changes nothing.
    EXPECT_EQ(ws().text(edit), "ab中");
    EXPECT_TRUE(ws().style(edit) & ES_READONLY);
    ws().setTextLimit(edit, 2);
    // The limit is read straight from the control. It can be set below the three characters
    // already there without cutting them.
    EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(edit), EM_GETLIMITTEXT, 0, 0), 2);
}

TEST_F(WindowSystemTest, ACheckBoxClickIsReportedToItsParentAndDoesNotCheckTheBox) {
    const WindowHandle box = child(WindowKind::CheckBox, {10, 10, 150, 30}, WS_VISIBLE, "显示系统时间");
    click(box, 5, 5);
    const auto commands = seen(m_frame, WM_COMMAND);
    // Exactly one command is expected: the click is reported once.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(hiWord(commands[0].wParam), BN_CLICKED);
    EXPECT_EQ(WindowHandle(commands[0].lParam), box);
    // The stored style is the plain checkbox, so the click leaves the mark as it was for the owner
    // to set.
    EXPECT_FALSE(ws().checked(box));
    ws().setChecked(box, true);
    EXPECT_TRUE(ws().checked(box));
    EXPECT_EQ(seen(m_frame, WM_COMMAND).size(), 1u) << "setting the mark reports nothing";

    // A box whose handler keeps the button press to itself reports no click.
    const WindowHandle mute = child(WindowKind::CheckBox, {10, 40, 150, 60}, WS_VISIBLE, "mute", [this](WindowMessage& m) {
        // With the press kept back, the button never starts a click, so the release alone reports
        // nothing.
        if (m.message != WM_LBUTTONDOWN) {
            m.result = ws().callDefault(m);
        }
    });
    click(mute, 5, 5);
    EXPECT_EQ(seen(m_frame, WM_COMMAND).size(), 1u);
}

TEST_F(WindowSystemTest, AListKeepsTheOwnersOrderAndReportsOnlyTheUsersSelection) {
    const WindowHandle list = child(WindowKind::ListBox, {10, 10, 150, 150}, WS_VISIBLE | LBS_NOINTEGRALHEIGHT);
    // An index of -1 appends and 0 inserts at the front. The list does not sort, so the items stay
    // in insertion order: c, b, a, 海洋.
    ws().listInsert(list, -1, "b.swf");
    ws().listInsert(list, -1, "a.swf");
    ws().listInsert(list, 0, "c.swf");
    ws().listInsert(list, -1, "海洋.swf");
    ASSERT_EQ(ws().listCount(list), 4);
    EXPECT_EQ(ws().listText(list, 0), "c.swf");
    EXPECT_EQ(ws().listText(list, 1), "b.swf");
    EXPECT_EQ(ws().listText(list, 2), "a.swf");
    EXPECT_EQ(ws().listText(list, 3), "海洋.swf");
    // An index past the end gives an empty string, and a list with nothing selected gives -1.
    EXPECT_EQ(ws().listText(list, 9), "");
    EXPECT_EQ(ws().listSelection(list), -1);

    ws().listSetSelection(list, 1);
    EXPECT_EQ(ws().listSelection(list), 1);
    EXPECT_TRUE(seen(m_frame, WM_COMMAND).empty()) << "a selection by code is not reported";
    auto selectionChanges = [&] {
        int n = 0;
        for (const WindowMessage& m : seen(m_frame, WM_COMMAND)) {
            // Each LBN_SELCHANGE from this list counts as one. Commands from other controls are
            // skipped.
            n += hiWord(m.wParam) == LBN_SELCHANGE && WindowHandle(m.lParam) == list;
        }
        return n;
    };

    ws().listSetItemHeight(list, 12);
    EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(list), LB_GETITEMHEIGHT, 0, 0), 12);
    // With 12-pixel items, y = 29 lies in the third item (24 to 35), which is index 2.
    click(list, 5, 2 * 12 + 5);
    EXPECT_EQ(ws().listSelection(list), 2);
    EXPECT_EQ(selectionChanges(), 1) << "the user's selection is reported";

    ws().listDelete(list, 0);
    EXPECT_EQ(ws().listCount(list), 3);
    // Deleting index 0 removes "c.swf", so "b.swf" moves to the front.
    EXPECT_EQ(ws().listText(list, 0), "b.swf");
    ws().listClear(list);
    EXPECT_EQ(ws().listCount(list), 0);
    EXPECT_EQ(ws().listSelection(list), -1);
}

TEST_F(WindowSystemTest, UpDownArrowsReachTheParentAsLineUpAndLineDown) {
    const WindowHandle panel = child(WindowKind::Container, {10, 10, 200, 100});
    const WindowHandle arrows =
        make({WindowKind::UpDown, panel, WS_VISIBLE, 0, {50, 10, 66, 40}, "", recorder()});
    click(arrows, 8, 3);    // upper arrow
    click(arrows, 8, 26);   // lower arrow
    click(arrows, 8, 3);
    std::vector<std::uint16_t> codes;
    for (const WindowMessage& m : seen(panel, WM_VSCROLL)) {
        EXPECT_EQ(WindowHandle(m.lParam), arrows);
        // A scroll message carries its code in the low word of wParam and the sending control in
        // lParam.
        codes.push_back(loWord(m.wParam));
    }
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{std::uint16_t(SB_LINEUP), std::uint16_t(SB_LINEDOWN), std::uint16_t(SB_LINEUP)}))
        << "one line step per press, nothing else";
    // No WM_NOTIFY may reach the panel; the arrows' only messages to it are the scroll messages
    // above.
    EXPECT_TRUE(seen(panel, WM_NOTIFY).empty());
}

TEST_F(WindowSystemTest, AParentAnswersItsControlsColourRequestsFromSetColors) {
    const WindowHandle box = child(WindowKind::CheckBox, {10, 10, 150, 30}, WS_VISIBLE, "x");
    const WindowHandle plain = child(WindowKind::CheckBox, {10, 40, 150, 60}, WS_VISIBLE, "y");
    ws().setColors(box, rgb(255, 0, 0), rgb(192, 220, 192));
    HDC dc = GetDC(reinterpret_cast<HWND>(m_frame));
    // A colour request carries the control's device context in wParam and the control in lParam.
    // The parent's answer is the brush for the background.
    const auto brush = reinterpret_cast<HBRUSH>(
        ws().sendMessage(m_frame, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), LPARAM(box)));
    ASSERT_NE(brush, nullptr);
    LOGBRUSH logBrush{};
    ASSERT_EQ(GetObjectW(brush, sizeof(logBrush), &logBrush), int(sizeof(logBrush)));
    EXPECT_EQ(logBrush.lbColor, rgb(192, 220, 192));
    // Besides returning the brush, answering the request sets the text colour on the context it
    // was given.
    EXPECT_EQ(GetTextColor(dc), rgb(255, 0, 0));
    const auto other = reinterpret_cast<HBRUSH>(
        ws().sendMessage(m_frame, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), LPARAM(plain)));
    EXPECT_NE(other, brush) << "a control without colours gets the default answer";
    ReleaseDC(reinterpret_cast<HWND>(m_frame), dc);
}

TEST_F(WindowSystemTest, FontsAreMadeFromFaceNameAndPixelHeight) {
    const WindowHandle box = child(WindowKind::CheckBox, {10, 10, 150, 30}, WS_VISIBLE, "x");
    // The first font is set only so that the second call below has one to replace.
    ws().setFont(box, Font{"宋体", 12, 0, false});
    ws().setFont(box, Font{"宋体", 16, 0, true});  // replacing one font with another
    const auto font = reinterpret_cast<HFONT>(ws().sendMessage(box, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW lf{};
    ASSERT_GT(GetObjectW(font, sizeof(lf), &lf), 0);
    EXPECT_STREQ(lf.lfFaceName, L"宋体");
    // A negative height asks for a character height in pixels, so 16 comes back as -16.
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
}

TEST_F(WindowSystemTest, AHookMadeWithAnObjectInstanceSeesEveryMessageAndChainsToTheOldProcedure) {
    // The frame's current procedure is kept so that the hook can chain to it and the test can put
    // it back.
    const ProcedureRef old = ws().procedure(m_frame);
    ASSERT_NE(old, 0u);
    int hooked = 0;
    const ProcedureRef hook = ws().makeObjectInstance([&](WindowMessage& m) {
        ++hooked;
        if (m.message == WM_SYSCOMMAND && m.wParam == SC_SCREENSAVE) {
            m.result = 0;  // swallowed
            return;
        }
        // Any message other than the screen saver command is passed to the old procedure, whose
        // result becomes the hook's answer.
        m.result = ws().callProcedure(old, m.window, m.message, m.wParam, m.lParam);
    });
    ASSERT_NE(hook, 0u);
    EXPECT_EQ(ws().setProcedure(m_frame, hook), old);
    EXPECT_EQ(ws().procedure(m_frame), hook);

    ws().sendMessage(m_frame, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    EXPECT_TRUE(seen(m_frame, WM_SYSCOMMAND).empty());
    // Passed on, the frame's handler gets it and its result comes back.
    ws().sendMessage(m_frame, WM_APP + 1, 7, 8);
    ASSERT_EQ(seen(m_frame, WM_APP + 1).size(), 1u);
    EXPECT_EQ(seen(m_frame, WM_APP + 1)[0].wParam, 7u);
    // Two calls are counted: the swallowed command and WM_APP + 1. The count holds only if no
    // other message reached the frame in between.
    EXPECT_EQ(hooked, 2);

    EXPECT_EQ(ws().setProcedure(m_frame, old), hook);
    ws().freeObjectInstance(hook);
    ws().sendMessage(m_frame, WM_APP + 1, 0, 0);
    // With the old procedure back and the instance freed, the hook count stays 2 while the
    // recorder gets the message again.
    EXPECT_EQ(hooked, 2);
    EXPECT_EQ(seen(m_frame, WM_APP + 1).size(), 2u);
    EXPECT_EQ(ws().setProcedure(m_frame, 0), 0u) << "a null procedure is refused";
    EXPECT_EQ(ws().procedure(m_frame), old);
}

TEST_F(WindowSystemTest, ObjectInstancesAreReusedAfterFreeingAndTheirNumberIsBounded) {
    std::vector<ProcedureRef> made;
    try {
        // The loop stops at the first runtime_error the pool throws. Reaching 1000 instances
        // without one fails the test.
        for (int i = 0; i < 1000; ++i) {
            made.push_back(ws().makeObjectInstance([](WindowMessage& m) { m.result = 1; }));
        }
        FAIL() << "the pool never ran out";
    } catch (const std::runtime_error&) {
    }
    ASSERT_GE(made.size(), 32u);
    const ProcedureRef freed = made[3];
    ws().freeObjectInstance(freed);
    const ProcedureRef again = ws().makeObjectInstance([](WindowMessage& m) { m.result = 42; });
    // The freed slot is handed out again at the same address, now carrying the new handler.
    EXPECT_EQ(again, freed);
    EXPECT_EQ(ws().callProcedure(again, m_frame, WM_APP, 0, 0), 42) << "the new handler answers";
    // The slot now holds the new instance, so the cleanup loop frees it exactly once.
    made[3] = again;
    for (ProcedureRef p : made) {
        ws().freeObjectInstance(p);
    }
}

TEST_F(WindowSystemTest, AnErrorInAHandlerReachesTheCallThatLedThere) {
    const WindowHandle thrower = make({WindowKind::Frame, 0, WS_OVERLAPPEDWINDOW, 0, {0, 0, 100, 100}, "thrower",
                                       [this](WindowMessage& m) {
                                           if (m.message == WM_APP) {
                                               throw std::runtime_error("handler failed");
                                           }
                                           m.result = ws().callDefault(m);
                                       }});
    // The exception thrown inside the handler travels out through sendMessage to its caller.
    EXPECT_THROW(ws().sendMessage(thrower, WM_APP, 0, 0), std::runtime_error);

    ws().postMessage(thrower, WM_APP, 0, 0);
    Message m;
    ASSERT_TRUE(ws().peekMessage(m));
    // The same holds for a posted message: the error comes out of dispatchMessage.
    EXPECT_THROW(ws().dispatchMessage(m), std::runtime_error);

    // Through another handler: it can catch the error of the nested call.
    std::string caught;
    const WindowHandle caller = make({WindowKind::Frame, 0, WS_OVERLAPPEDWINDOW, 0, {0, 0, 100, 100}, "caller",
                                      [&](WindowMessage& msg) {
                                          if (msg.message == WM_APP) {
                                              try {
                                                  // The nested sendMessage throws inside this handler,
                                                  // so the handler can catch the error and still give
                                                  // its own result.
                                                  ws().sendMessage(thrower, WM_APP, 0, 0);
                                              } catch (const std::runtime_error& e) {
                                                  caught = e.what();
                                              }
                                              msg.result = 5;
                                              return;
                                          }
                                          msg.result = ws().callDefault(msg);
                                      }});
    EXPECT_EQ(ws().sendMessage(caller, WM_APP, 0, 0), 5);
    EXPECT_EQ(caught, "handler failed");
    // If an error from the nested call were still pending, this next send would throw.
    EXPECT_NO_THROW(ws().sendMessage(caller, WM_NULL, 0, 0)) << "nothing is left over";

    // While the window is being made: the error, and no window.
    EXPECT_THROW(ws().createWindow({WindowKind::Frame, 0, WS_OVERLAPPEDWINDOW, 0, {0, 0, 100, 100}, "half-made",
                                    [this](WindowMessage& msg) {
                                        // Throwing during WM_CREATE must make createWindow throw
                                        // and leave no window behind, as findWindow then shows.
                                        if (msg.message == WM_CREATE) {
                                            throw std::runtime_error("cannot create");
                                        }
                                        msg.result = ws().callDefault(msg);
                                    }}),
                 std::runtime_error);
    EXPECT_EQ(ws().findWindow("half-made"), 0u);
}

TEST_F(WindowSystemTest, AWindowMayDestroyItselfInsideItsHandler) {
    bool destroyedSeen = false;
    const WindowHandle self = make({WindowKind::Frame, 0, WS_OVERLAPPEDWINDOW, 0, {0, 0, 100, 100}, "self",
                                    [&, captured = std::string(100, 'x')](WindowMessage& m) {
                                        if (m.message == WM_APP) {
                                            // WM_DESTROY reaches this same handler during the
                                            // call, which sets destroyedSeen before the call
                                            // returns.
                                            ws().destroyWindow(m.window);
                                            // The handler and what it holds are still alive here.
                                            EXPECT_EQ(captured.size(), 100u);
                                            return;
                                        }
                                        if (m.message == WM_DESTROY) {
                                            destroyedSeen = true;
                                        }
                                        m.result = ws().callDefault(m);
                                    }});
    ws().sendMessage(self, WM_APP, 0, 0);
    EXPECT_TRUE(destroyedSeen);
    EXPECT_FALSE(ws().isWindow(self));
}

TEST_F(WindowSystemTest, PostedMessagesCarryTheirFieldsAndTheQuitMessageEndsTheLoop) {
    ws().postMessage(m_frame, WM_APP + 2, 11, -22);
    Message m;
    // Other messages (painting, activation) may be queued before ours.
    bool found = false;
    while (ws().peekMessage(m)) {
        if (m.message == WM_APP + 2) {
            found = true;
            break;
        }
        // Messages before ours are dispatched so that their windows handle them as usual.
        ws().dispatchMessage(m);
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(m.window, m_frame);
    EXPECT_EQ(m.wParam, 11u);
    // The negative lParam must come back as -22, not as a large unsigned number.
    EXPECT_EQ(m.lParam, -22);
    EXPECT_NE(m.time, 0u);
    ws().dispatchMessage(m);
    ASSERT_EQ(seen(m_frame, WM_APP + 2).size(), 1u);

    ws().postQuitMessage(3);
    Message quit;
    // getMessage returns false on WM_QUIT, which ends the loop. The quit message is still filled
    // in, carrying the code 3 that was posted.
    while (ws().getMessage(quit)) {
        ws().dispatchMessage(quit);
    }
    EXPECT_EQ(quit.message, WM_QUIT);
    EXPECT_EQ(quit.wParam, 3u);
}

TEST_F(WindowSystemTest, TimersTickOnTheirWindowUntilKilled) {
    // Timer id 7 fires every 20 ms on the frame, and each tick carries the id in wParam.
    ws().setTimer(m_frame, 7, 20);
    const DWORD start = GetTickCount();
    // The loop ends after three ticks or five seconds, whichever comes first.
    while (seen(m_frame, WM_TIMER).size() < 3 && GetTickCount() - start < 5000) {
        Message m;
        ASSERT_TRUE(ws().getMessage(m));
        ws().dispatchMessage(m);
    }
    const auto ticks = seen(m_frame, WM_TIMER);
    ASSERT_EQ(ticks.size(), 3u);
    for (const WindowMessage& t : ticks) {
        EXPECT_EQ(t.wParam, 7u);
    }
    ws().killTimer(m_frame, 7);
    pump(ws(), 150);
    // After killTimer, further pumping adds no ticks.
    EXPECT_EQ(seen(m_frame, WM_TIMER).size(), 3u);
}

TEST_F(WindowSystemTest, PaintingReachesTheScreen) {
    bool painted = false;
    const WindowHandle panel = child(WindowKind::Container, {20, 20, 120, 80}, WS_VISIBLE, "", [&](WindowMessage& m) {
        if (m.message == WM_PAINT) {
            auto canvas = ws().beginPaint(m.window);
            // The fill covers the panel's whole 100 by 60 client area, so (50, 30) lies inside it.
            canvas->fillRect({0, 0, 100, 60}, rgb(0, 0, 255));
            painted = true;
            return;
        }
        m.result = ws().callDefault(m);
    });
    // Pending paints from creation are handled first so that the forced paint below is the one
    // observed.
    pump(ws(), 100);
    // Invalidating and then updating delivers WM_PAINT right away, so painted is already true on
    // the next line.
    ws().invalidate(panel);
    ws().update(panel);
    EXPECT_TRUE(painted);
    HDC dc = GetDC(reinterpret_cast<HWND>(panel));
    EXPECT_EQ(GetPixel(dc, 50, 30), rgb(0, 0, 255));
    ReleaseDC(reinterpret_cast<HWND>(panel), dc);

    {
        // The canvas lives only inside this block, so it is gone before the pixels are read back.
        auto canvas = ws().windowCanvas(panel);
        canvas->fillRect({0, 0, 10, 10}, rgb(255, 255, 0));
    }
    dc = GetDC(reinterpret_cast<HWND>(panel));
    EXPECT_EQ(GetPixel(dc, 5, 5), rgb(255, 255, 0));
    // The rectangle's right and bottom edges are exclusive, so (10, 10) keeps the blue from the
    // earlier paint.
    EXPECT_EQ(GetPixel(dc, 10, 10), rgb(0, 0, 255));
    ReleaseDC(reinterpret_cast<HWND>(panel), dc);
}

TEST_F(WindowSystemTest, ScreenAndCursor) {
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    EXPECT_EQ(ws().screenSize(), (Size{desktop.right - desktop.left, desktop.bottom - desktop.top}));
    SetCursorPos(321, 123);
    EXPECT_EQ(ws().cursorPos(), (Point{321, 123}));
    // The result is the display counter after the call. Calls of true, false, false and true step
    // it up one, down two and up one, ending where it started.
    const int before = ws().showCursor(true);
    EXPECT_EQ(ws().showCursor(false), before - 1);
    EXPECT_EQ(ws().showCursor(false), before - 2);
    ws().showCursor(true);
}

}  // namespace
}  // namespace platform::win32::test
