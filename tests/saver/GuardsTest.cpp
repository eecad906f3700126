// The guards of the running saver: the cursor count, the system-keys
// switch, the hook on the form's window procedure, the password check
// before closing, and the teardown.

#include <gtest/gtest.h>

#include <deque>

#include "saver/framework/ScreenSaver.h"
#include "tests/saver/SaverTestSupport.h"

using namespace platform;
using namespace platform::win;

namespace saver_test {
namespace {

// Registry key under HKEY_CURRENT_USER that holds the ScreenSaveUsePassword value the saver reads.
const char* const kDesktop = "Control Panel\\Desktop";

class Guards : public SaverTest {
protected:
    // The show (1) and hide (0) calls made since the log was last cleared.
    std::vector<std::int64_t> cursorCalls() {
        std::vector<std::int64_t> out;
        // Records come in log order, so the vector shows the sequence of cursor calls and not just
        // their totals.
        for (const auto& r : hb.log().of(Call::showCursor)) {
            out.push_back(r.number(0));
        }
        return out;
    }
    // PASSWORD.CPL answering from a queue; the owners it was asked with.
    void passwordAnswers(std::deque<bool> answers) {
        // The queue is shared so every call of the stored entry consumes the same answers in
        // order; {false, true} refuses the first check and accepts the second.
        auto queue = std::make_shared<std::deque<bool>>(std::move(answers));
        sys().addLibrary(sys().systemDirectory() + "\\PASSWORD.CPL",
                         {{"VerifyScreenSavePwd",
                           platform::HeadlessSystem::verifyEntry([this, queue](WindowHandle owner) {
                               // Each check records the window it was given as owner, so a test
                               // can compare it with the foreground window.
                               owners.push_back(owner);
                               const bool a = queue->front();
                               queue->pop_front();
                               return a;
                           })}});
    }
    // Owner windows passed to VerifyScreenSavePwd, one per check, in call order.
    std::vector<WindowHandle> owners;
};

using Calls = std::vector<std::int64_t>;

// Traces one refused and one accepted close: start hides the cursor (0); the refused check shows
// it for the prompt and hides it again; the accepted one shows it (1) and ends; teardown shows it
// once more and clears the running flag.
TEST_F(Guards, CursorAndPasswordThroughARefusedThenAcceptedClose) {
    sys().setRegistryDword(HKEY_CURRENT_USER, kDesktop, "ScreenSaveUsePassword", 1);
    passwordAnswers({false, true});
    start("/s");
    show();
    EXPECT_EQ(cursorCalls(), (Calls{0}));
    hb.log().clear();

    // Captured before Close, because the prompt is expected to be owned by the window that was in
    // front at that moment.
    const auto foreground = win().foregroundWindow();
    form().Close();
    EXPECT_FALSE(ended());
    EXPECT_EQ(cursorCalls(), (Calls{1, 0}));  // shown for the prompt, hidden again
    EXPECT_EQ(owners, (std::vector<WindowHandle>{foreground}));
    // The password library is unloaded after each check, not kept between closes.
    EXPECT_EQ(sys().loadedLibraryCount(), 0);
    hb.log().clear();

    form().Close();
    EXPECT_TRUE(ended());
    EXPECT_EQ(cursorCalls(), (Calls{1}));
    hb.log().clear();

    finish();
    EXPECT_EQ(cursorCalls(), (Calls{1}));
    EXPECT_EQ(win().cursorCount(), 1);
    EXPECT_FALSE(sys().screenSaverRunning());
    EXPECT_EQ(hb.log().last(Call::setScreenSaverRunning)->number(0), 0);
}

// With allowclick=1 the start-up shows the cursor right after the run set-up hid it; close and
// teardown then make no cursor calls, leaving the count at 0.
TEST_F(Guards, AllowedClicksShowTheCursorAtOnceAndLeaveItAloneAfter) {
    writeIni("[config]\r\nallowclick=1\r\n");
    start("/s");
    EXPECT_EQ(cursorCalls(), (Calls{0, 1}));  // hidden by the run set-up, shown by the start-up
    hb.log().clear();
    form().Close();
    EXPECT_TRUE(ended());
    finish();
    EXPECT_TRUE(cursorCalls().empty());
    EXPECT_EQ(win().cursorCount(), 0);
}

TEST_F(Guards, WritingAutoMouseHideCallsOnlyOnAChange) {
    app = std::make_unique<TApplication>();
    auto saver = MakeComponent<TScreenSaver>();
    // Writing true makes no call, so a new component already holds true; only the later writes,
    // which change the value, call show then hide.
    saver->SetAutoMouseHide(true);
    EXPECT_TRUE(cursorCalls().empty());
    saver->SetAutoMouseHide(false);
    saver->SetAutoMouseHide(true);
    EXPECT_EQ(cursorCalls(), (Calls{1, 0}));
}

// A design that stores false, loaded in /c mode, makes exactly one show call during creation.
TEST_F(Guards, ADesignThatStoresAutoMouseHideOffShowsTheCursorWhileLoading) {
    sys().setCommandLine("/c");
    app = std::make_unique<TApplication>();
    Create<SaverForm>(Application, [](SaverForm& f) { f.Saver->SetAutoMouseHide(false); });
    EXPECT_EQ(cursorCalls(), (Calls{1}));
}

// Each case must let Close quit without loading any library, i.e. without a password check: only
// /s with a 4-byte value of 1 would ask.
TEST_F(Guards, OnlyAnSStartWithAPasswordInUseAsksForIt) {
    struct Case {
        const char* name;
        const char* commandLine;
        std::function<void(platform::HeadlessSystem&)> registry;
    } cases[] = {
        {"value 0", "/s", [](auto& s) { s.setRegistryDword(HKEY_CURRENT_USER, kDesktop, "ScreenSaveUsePassword", 0); }},
        {"no value", "/s", [](auto& s) { s.setRegistryDword(HKEY_CURRENT_USER, kDesktop, "Other", 1); }},
        {"no key", "/s", [](auto&) {}},
        {"not a 4-byte integer", "/s",
         [](auto& s) { s.setRegistryString(HKEY_CURRENT_USER, kDesktop, "ScreenSaveUsePassword", "1"); }},
        {"DEMO1", "DEMO1", [](auto& s) { s.setRegistryDword(HKEY_CURRENT_USER, kDesktop, "ScreenSaveUsePassword", 1); }},
        {"preview", "/p", [](auto& s) { s.setRegistryDword(HKEY_CURRENT_USER, kDesktop, "ScreenSaveUsePassword", 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh backend per case, made current for the loop body by ScopedBackend, keeps
        // registry, log and windows apart from the fixture's and from the other cases.
        platform::HeadlessBackend backend;
        platform::ScopedBackend use(backend);
        backend.system().addPasswordLibraries(false);
        c.registry(backend.system());
        backend.system().setCommandLine(c.commandLine);
        auto application = std::make_unique<TApplication>();
        Application->CreateForm(veskForm);
        veskForm->Close();
        EXPECT_TRUE(backend.windows().quitCode().has_value());
        EXPECT_EQ(backend.log().count(Call::loadLibrary), 0u);
        // The application and the global form pointer are released so the next case's CreateForm
        // starts from nothing.
        application.reset();
        veskForm = nullptr;
    }
}

TEST_F(Guards, AMissingPasswordLibraryOrEntryLetsTheSaverClose) {
    // Covers both a missing PASSWORD.CPL and one without a VerifyScreenSavePwd entry; in each the
    // load is attempted from the system folder, closing goes through and nothing stays loaded.
    for (bool libraryPresent : {false, true}) {
        SCOPED_TRACE(libraryPresent);
        platform::HeadlessBackend backend;
        platform::ScopedBackend use(backend);
        backend.system().setRegistryDword(HKEY_CURRENT_USER, kDesktop, "ScreenSaveUsePassword", 1);
        if (libraryPresent) {
            backend.system().addLibrary(backend.system().systemDirectory() + "\\PASSWORD.CPL",
                                        {{"SomethingElse", platform::HeadlessSystem::verifyEntry(false)}});
        }
        backend.system().setCommandLine("/s");
        auto application = std::make_unique<TApplication>();
        Application->CreateForm(veskForm);
        veskForm->Close();
        EXPECT_TRUE(backend.windows().quitCode().has_value());
        EXPECT_EQ(backend.log().last(Call::loadLibrary)->text(0), "C:\\WINDOWS\\system32\\PASSWORD.CPL");
        EXPECT_EQ(backend.system().loadedLibraryCount(), 0);
        application.reset();
        veskForm = nullptr;
    }
}

TEST_F(Guards, PasswordLibrariesComeFromTheSystemFolderOnly) {
    struct Case {
        const char* systemFolder;
        const char* loaded;  // nullptr: nothing is loaded
    } cases[] = {
        {"C:\\WINDOWS\\system32", "C:\\WINDOWS\\system32\\MPR.DLL"},
        {"C:\\", "C:\\MPR.DLL"},
        {"", nullptr},  // no folder: a bare name would be searched for anywhere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemFolder);
        platform::HeadlessBackend backend;
        platform::ScopedBackend use(backend);
        // /a 7 loads MPR.DLL from the system folder joined with the name: "C:\\" gives
        // "C:\\MPR.DLL" with no doubled separator, and an empty folder gives no load at all, yet
        // the password-change mode still quits.
        backend.system().setSystemDirectory(c.systemFolder);
        // A library of that name beside the program must never be taken.
        backend.system().addLibrary("C:\\WINDOWS\\system32\\MPR.DLL",
                                    {{"PwdChangePasswordA", platform::HeadlessSystem::pwdChangeEntry(0)}});
        backend.system().setCommandLine("/a 7");
        auto application = std::make_unique<TApplication>();
        Application->CreateForm(veskForm);
        const auto load = backend.log().last(Call::loadLibrary);
        if (c.loaded) {
            ASSERT_NE(load, nullptr);
            EXPECT_EQ(load->text(0), c.loaded);
        } else {
            EXPECT_EQ(load, nullptr);
        }
        EXPECT_TRUE(backend.windows().quitCode().has_value());
        application.reset();
        veskForm = nullptr;
    }
}

TEST_F(Guards, TheHookSwallowsExactlyTheScreenSaveCommandInRunMode) {
    start("/s");
    const auto f = form().Handle();
    // The hook answers 0 for exactly SC_SCREENSAVE and never forwards it, so no screenSaveCommand
    // reaches the log.
    EXPECT_EQ(win().sendMessage(f, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(hb.log().count(Call::screenSaveCommand), 0u);
    // A value that differs in the low four bits is passed on.
    win().sendMessage(f, WM_SYSCOMMAND, SC_SCREENSAVE | 1, 0);
    EXPECT_EQ(hb.log().count(Call::screenSaveCommand), 1u);
    // Everything else reaches the form as before.
    form().SetCaption("still the form's own");
    EXPECT_EQ(win().text(f), "still the form's own");
}

TEST_F(Guards, OtherModesKeepTheFormsOwnProcedure) {
    const auto preview = win().addForeignWindow("preview", TRect{0, 0, 152, 112}, WS_CHILD | WS_VISIBLE);
    // A preview with a real foreign parent and a configuration start both leave SC_SCREENSAVE to
    // the form's own procedure, so each pass logs it once; the log is cleared between passes.
    for (const std::string& line : {"/p " + std::to_string(preview), std::string("/c")}) {
        SCOPED_TRACE(line);
        start(line);
        win().sendMessage(form().Handle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
        EXPECT_EQ(hb.log().count(Call::screenSaveCommand), 1u);
        finish();
        hb.log().clear();
    }
}

// Preview never sets the running flag, yet teardown still clears it once with 0 and makes one show
// call.
TEST_F(Guards, TeardownAfterPreviewStillSwitchesTheSystemKeysOffAndRaisesTheCursor) {
    start("/p");
    EXPECT_EQ(hb.log().count(Call::setScreenSaverRunning), 0u);
    finish();
    ASSERT_EQ(hb.log().count(Call::setScreenSaverRunning), 1u);
    EXPECT_EQ(hb.log().last(Call::setScreenSaverRunning)->number(0), 0);
    EXPECT_EQ(cursorCalls(), (Calls{1}));
}

}  // namespace
}  // namespace saver_test
