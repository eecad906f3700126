// The four set-ups on the saver's form: the window each mode makes, the
// events and switches around them.

#include <gtest/gtest.h>

#include "components/Dialogs.h"
#include "saver/framework/ScreenSaver.h"
#include "tests/saver/SaverTestSupport.h"

using namespace platform;
using namespace platform::win;

namespace saver_test {
namespace {

// Uses the shared saver fixture unchanged; each test starts the application with its own command
// line.
class Modes : public SaverTest {};

TEST_F(Modes, PreviewMakesTheFormAChildFilledIntoThePreviewWindow) {
    // The preview parent spans (100,50)-(252,162) on screen, so a filled child must get the same
    // rectangle, 152 × 112.
    const auto preview =
        win().addForeignWindow("preview", TRect{100, 50, 252, 162}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0x4);
    // The parent's handle is passed in decimal after /p.
    start("/p " + std::to_string(preview));
    const auto f = form().Handle();
    EXPECT_EQ(form().ScreenSaver1->mode(), mPreview);
    EXPECT_EQ(win().parent(f), preview);
    // Ignoring visibility, the form's style must be exactly child, clip-siblings and disabled,
    // with no caption or other bits left over.
    EXPECT_EQ(win().style(f) & ~WS_VISIBLE, (WS_CHILD | WS_CLIPSIBLINGS | WS_DISABLED));
    // The form's extended style must match the preview window's 0x4.
    EXPECT_EQ(win().exStyle(f), 0x4u);
    // At the parent's origin, exactly as large as it is: 152 x 112.
    EXPECT_EQ(win().windowRect(f), (TRect{100, 50, 252, 162}));
    EXPECT_TRUE(win().isVisible(f));
    EXPECT_EQ(form().Position(), poDesigned);
    // The application window is hidden and made a topmost tool window.
    EXPECT_FALSE(win().isVisible(Application->Handle()));
    EXPECT_EQ(win().exStyle(Application->Handle()), 136u);
    // The player fills the form; the clock strip stays hidden; no timer runs.
    EXPECT_EQ(form().Flash1->Width(), 152);
    EXPECT_FALSE(form().timelabel->Visible());
    EXPECT_FALSE(form().Timer1->Enabled());
    EXPECT_FALSE(ended());
}

TEST_F(Modes, PreviewWithoutAUsableHandleEmbedsNothing) {
    // No number, a negative one and a non-number all keep preview mode and a real form window, but
    // with no parent and no WS_CHILD; the application window is still hidden.
    for (const char* line : {"/p", "/p -1", "/p abc"}) {
        SCOPED_TRACE(line);
        start(line);
        EXPECT_EQ(form().ScreenSaver1->mode(), mPreview);
        EXPECT_TRUE(form().HandleAllocated());
        EXPECT_EQ(win().parent(form().Handle()), 0u);
        EXPECT_EQ(win().style(form().Handle()) & WS_CHILD, 0u);
        EXPECT_FALSE(win().isVisible(Application->Handle()));
        EXPECT_EQ(win().exStyle(Application->Handle()), 136u);
        finish();
    }
}

TEST_F(Modes, APreviewHandleThatNamesNoWindowLeavesTheFormUnparented) {
    // 424242 names no window in the backend, so the form stays top-level and the saver survives a
    // pump.
    start("/p 424242");
    show();
    pump();
    EXPECT_EQ(form().ScreenSaver1->mode(), mPreview);
    EXPECT_EQ(win().parent(form().Handle()), 0u);
    EXPECT_FALSE(ended());
}

TEST_F(Modes, RunMakesABorderlessTopmostFullScreenFormAndSwitchesTheGuardsOn) {
    start("/s");
    show();
    const auto f = form().Handle();
    EXPECT_EQ(form().ScreenSaver1->mode(), mRun);
    EXPECT_EQ(form().WindowState(), wsMaximized);
    EXPECT_EQ(form().BorderStyle(), bsNone);
    EXPECT_EQ(form().FormStyle(), fsStayOnTop);
    // The headless screen is 1024 × 768, so the maximized borderless form covers it exactly.
    EXPECT_EQ(win().windowRect(f), (TRect{0, 0, 1024, 768}));
    EXPECT_NE(win().exStyle(f) & WS_EX_TOPMOST, 0u);
    EXPECT_EQ(win().style(f) & WS_CAPTION, 0u);
    EXPECT_TRUE(sys().screenSaverRunning());
    EXPECT_FALSE(win().cursorShown());
    // The form's window procedure is replaced by the saver's hook instance in run mode.
    EXPECT_EQ(win().procedure(f), form().ScreenSaver1->HookInstance());
    EXPECT_FALSE(win().isVisible(Application->Handle()));
    // The configuration panel stays hidden; the black run screen fills it all.
    EXPECT_FALSE(form().Panel2->Visible());
    EXPECT_EQ(form().Panel3->BoundsRect(), (TRect{0, 0, 1024, 768}));
}

TEST_F(Modes, ConfigurationShowsThePanelAsACentredDialogAndLocksDisplayProperties) {
    const auto display = win().addForeignWindow("Display Properties", TRect{0, 0, 400, 440});
    // The ":5678" suffix still selects configuration; Display Properties is in front at start, is
    // disabled while the dialog shows and is enabled again by teardown.
    start("/c:5678");
    EXPECT_EQ(win().foregroundWindow(), display);
    show();
    EXPECT_EQ(form().ScreenSaver1->mode(), mConfig);
    EXPECT_EQ(form().BorderStyle(), bsDialog);
    EXPECT_EQ(form().ClientWidth(), 489);
    EXPECT_EQ(form().ClientHeight(), 417);
    const TRect r = win().windowRect(form().Handle());
    // Centred on the 1024 × 768 screen: left = (1024 - width) / 2, top = (768 - height) / 2.
    EXPECT_EQ(r.left, (1024 - r.width()) / 2);
    EXPECT_EQ(r.top, (768 - r.height()) / 2);
    EXPECT_TRUE(form().Panel2->Visible());
    EXPECT_EQ(form().Panel2->BoundsRect(), (TRect{0, 0, 489, 417}));
    EXPECT_FALSE(form().Panel3->Visible());
    EXPECT_FALSE(form().timelabel->Visible());
    EXPECT_FALSE(win().isEnabled(display));
    EXPECT_NE(win().procedure(form().Handle()), form().ScreenSaver1->HookInstance());
    // Configuration installs no hook, so the hook instance stays 0.
    EXPECT_EQ(form().ScreenSaver1->HookInstance(), 0u);
    EXPECT_FALSE(ended());
    finish();
    EXPECT_TRUE(win().isEnabled(display));
}

TEST_F(Modes, OtherLettersConfigureWithoutTouchingDisplayProperties) {
    const auto display = win().addForeignWindow("Display Properties", TRect{0, 0, 400, 440});
    // /x, "s" and "" all configure but make no enableWindow call at all, so Display Properties is
    // never locked.
    for (const char* line : {"/x", "s", ""}) {
        SCOPED_TRACE(line);
        start(line);
        EXPECT_EQ(form().ScreenSaver1->mode(), mConfig);
        EXPECT_TRUE(form().Panel2->Visible());
        finish();
    }
    EXPECT_EQ(hb.log().count(Call::enableWindow), 0u);
    EXPECT_TRUE(win().isEnabled(display));
}

TEST_F(Modes, PasswordChangeCallsTheSystemDialogOwnedByTheGivenWindowThenEnds) {
    sys().addPasswordLibraries(true);
    // /a 1234 calls PwdChangePasswordA with "SCRSAVE", owner 1234 and two zero numbers, loading
    // MPR.DLL from the system folder and unloading it after.
    start("/a 1234");
    const auto change = hb.log().last(Call::pwdChangePassword);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->text(0), "SCRSAVE");
    EXPECT_EQ(change->window, 1234u);
    EXPECT_EQ(change->number(0), 0);
    EXPECT_EQ(change->number(1), 0);
    EXPECT_EQ(hb.log().last(Call::loadLibrary)->text(0), "C:\\WINDOWS\\system32\\MPR.DLL");
    EXPECT_EQ(sys().loadedLibraryCount(), 0);
    EXPECT_EQ(form().ScreenSaver1->mode(), mPassword);
    EXPECT_EQ(form().WindowState(), wsMinimized);
    EXPECT_EQ(win().exStyle(Application->Handle()), 136u);
    EXPECT_TRUE(ended());
}

TEST_F(Modes, PasswordChangeWithoutOwnerOrLibraryStillEnds) {
    sys().addPasswordLibraries(true);
    start("/a");
    // With no number after /a the owner passed is 0.
    EXPECT_EQ(hb.log().last(Call::pwdChangePassword)->window, 0u);
    EXPECT_TRUE(ended());
    finish();

    // A backend with no password libraries: the change call is skipped but the application still
    // quits.
    platform::HeadlessBackend bare;
    platform::ScopedBackend useBare(bare);
    bare.system().setCommandLine("/a 99");
    auto application = std::make_unique<TApplication>();
    Application->CreateForm(veskForm);
    EXPECT_EQ(bare.log().count(Call::pwdChangePassword), 0u);
    EXPECT_TRUE(bare.windows().quitCode().has_value());
    application.reset();
    veskForm = nullptr;
}

class Component : public SaverTest {
protected:
    // Events in the order raised, with the log's length at that moment.
    std::vector<std::pair<std::string, std::size_t>> events;

    // Sets the command line, makes a new application and creates the form, letting the design
    // callback set the saver's properties; the four event handlers are set first, so every event
    // raised is captured.
    SaverForm* make(const std::string& commandLine, const std::function<void(SaverForm&)>& design) {
        sys().setCommandLine(commandLine);
        app = std::make_unique<TApplication>();
        return Create<SaverForm>(Application, [&](SaverForm& f) {
            // Each handler records its name with the log's length at that moment, so tests can
            // place events between logged calls.
            auto note = [this](const char* name) {
                return [this, name](TObject*) { events.emplace_back(name, hb.log().all().size()); };
            };
            f.Saver->OnBeforeConfigBoxActive = note("before config");
            f.Saver->OnConfigBoxActive = note("config");
            f.Saver->OnBeforeMainSaverActive = note("before run");
            f.Saver->OnMainSaverActive = note("run");
            design(f);
        });
    }
};

// A panel owned by another form is refused: the style falls back to the message box, the panel is
// cleared, and the form is moved off screen to Left = -Width - 100.
TEST_F(Component, APanelOfAnotherFormFallsBackToTheMessageBox) {
    const auto display = win().addForeignWindow("Display Properties", TRect{0, 0, 400, 440});
    sys().setCommandLine("/c");
    app = std::make_unique<TApplication>();
    auto* other = Create<TForm>(Application);
    auto* foreignPanel = Create<TPanel>(other);
    auto* f = Create<SaverForm>(Application, [&](SaverForm& form) {
        form.Saver->SetConfigurationBoxStyle(cbsPanel);
        form.Saver->SetConfigurationBoxPanel(foreignPanel);
        form.Saver->SetConfigurationBoxMessage("你好");
        form.Saver->OnConfigBoxActive = [&](TObject*) { events.emplace_back("config", hb.log().all().size()); };
    });
    EXPECT_EQ(f->Saver->ConfigurationBoxStyle(), cbsMessageDlg);
    EXPECT_EQ(f->Saver->ConfigurationBoxPanel(), nullptr);
    EXPECT_EQ(f->Left(), -f->Width() - 100);

    // The box, then the event (once), then Display Properties enabled again.
    const auto& all = hb.log().all();
    // Both indexes default to the log's length, so a missing box fails the box < event check.
    std::size_t box = all.size(), enable = all.size();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].call == Call::messageBox) {
            box = i;
            EXPECT_EQ(all[i].text(0), "你好");
            // Splits the flags into the icon nibble and the button nibble and checks each
            // separately.
            EXPECT_EQ(all[i].number(0) & 0xF0, MB_ICONINFORMATION);
            EXPECT_EQ(all[i].number(0) & 0x0F, MB_OK);
        }
        if (all[i].call == Call::enableWindow && all[i].number(0) == 1) {
            enable = i;
        }
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_LT(box, events[0].second);
    EXPECT_LE(events[0].second, enable);
    EXPECT_TRUE(win().isEnabled(display));
    EXPECT_TRUE(ended());
}

TEST_F(Component, SwitchedOffSetUpsOnlyRaiseTheirEvents) {
    // With the configuration box off, /c still raises both its events but shows no box, keeps the
    // sizeable border and does not end.
    auto* config = make("/c", [](SaverForm& f) { f.Saver->SetConfigurationBox(false); });
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(hb.log().count(Call::messageBox), 0u);
    EXPECT_EQ(config->BorderStyle(), bsSizeable);
    EXPECT_FALSE(ended());
    finish();
    events.clear();

    // Run without its window work still hooks the form.
    auto* run = make("/s", [](SaverForm& f) { f.Saver->SetMainScreenSaver(false); });
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(run->WindowState(), wsNormal);
    EXPECT_FALSE(sys().screenSaverRunning());
    EXPECT_NE(run->Saver->HookInstance(), 0u);
    EXPECT_EQ(win().procedure(run->Handle()), run->Saver->HookInstance());
}

TEST_F(Component, WithoutAutoEnableTheDesignedModeStays) {
    // With AutoEnable off the mode set in the design, mPassword, survives the /c command line and
    // no set-up event is raised.
    auto* f = make("/c", [](SaverForm& form) {
        form.Saver->SetAutoEnable(false);
        form.Saver->Setmode(mPassword);
    });
    EXPECT_EQ(f->Saver->mode(), mPassword);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace saver_test
