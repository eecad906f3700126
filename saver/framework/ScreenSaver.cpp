/*
 * Turns the owner form into a screen saver according to the first command-line argument. The
 * constructor records the owner in OwnerForm. Loaded checks the configuration panel and, outside
 * design time and with AutoEnable set, calls SelectMode, which runs one of four set-ups, each
 * between a "before" event and an "active" event. The main set-up hooks the form's window
 * procedure. The destructor undoes the hook, the cursor hiding, the system-keys switch and the
 * disabling of Display Properties. CanCloseSaver is the close check, which asks for the password
 * only on an "S" start.
 */
#include "saver/framework/ScreenSaver.h"

#include <memory>

#include "components/Dialogs.h"
#include "components/Registry.h"
#include "components/SysUtils.h"
#include "platform/Backend.h"

using namespace platform::win;

// Holds nullptr when the last owner was not a form; the set-ups then skip their window work.
TForm* OwnerForm = nullptr;

namespace {

// The application window's extended style in preview and password mode:
// a tool window (no taskbar button), topmost.
constexpr std::uint32_t kHiddenAppExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;  // 136
// Added to the preview parent's style word to make the form's own.
constexpr std::uint32_t kPreviewChildBits = WS_CHILD | WS_DISABLED;  // 0x48000000
// With SWP_NOZORDER the HWND_TOP passed to setWindowPos is ignored, so the form keeps its place
// among the parent's children.
constexpr std::uint32_t kPreviewPosFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;  // 0x54

// Matched by exact window title: a window with any other caption is not found, and the helpers
// below then do nothing.
const char* const kDisplayProperties = "Display Properties";

platform::WindowSystem& Windows() { return platform::current().windows(); }
platform::System& Sys() { return platform::current().system(); }

void EnableDisplayProperties(bool Enable) {
    auto& ws = Windows();
    if (const auto w = ws.findWindow(kDisplayProperties)) {
        ws.enableWindow(w, Enable);
    }
}

void ForegroundDisplayProperties() {
    auto& ws = Windows();
    if (const auto w = ws.findWindow(kDisplayProperties)) {
        ws.setForegroundWindow(w);
    }
}

// A library loaded at run time from the system folder for the one call it
// serves. A path without a folder (the system folder could not be had) is
// not loaded: the loader would search the program's and other folders for
// it, where anyone may have put a library of that name. It counts as a
// missing library.
class TLoadedLibrary {
public:
    // SystemFilePath returns a name with no backslash only when the system folder string is empty,
    // so this test catches exactly that case and leaves FHandle at 0.
    explicit TLoadedLibrary(const std::string& FileName) {
        const std::string path = SystemFilePath(FileName);
        if (path.find('\\') != std::string::npos) {
            FHandle = Sys().loadLibrary(path);
        }
    }
    // Only a handle that was actually loaded is freed, so a failed load frees nothing.
    ~TLoadedLibrary() {
        if (FHandle) {
            Sys().freeLibrary(FHandle);
        }
    }
    // Copying is forbidden so that a handle is never freed twice.
    TLoadedLibrary(const TLoadedLibrary&) = delete;
    TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;

    bool Loaded() const { return FHandle != 0; }
    // Callers ask for an entry only after Loaded() is true.
    platform::ProcAddress Entry(const std::string& Name) const { return Sys().procAddress(FHandle, Name); }

private:
    platform::LibraryHandle FHandle = 0;
};

}  // namespace

// --- the mode choice ------------------------------------------------------------

std::string ModeLetter(const std::string& FirstArgument) {
    // For example, "/s" becomes "/S" and gives "S", "/c:1234" gives "C", and "x" or an empty
    // argument gives "".
    const std::string upper = UpperCase(FirstArgument);
    return upper.size() < 2 ? std::string() : upper.substr(1, 1);
}

scrmode ModeOfArgument(const std::string& FirstArgument) {
    const std::string upper = UpperCase(FirstArgument);
    // The demo names are tested first because their letter would otherwise decide: "DEMO1" gives
    // "E", which would fall through to the configuration box.
    if (upper == "DEMO1" || upper == "DEMO2" || upper == "USERDEMO") {
        return mRun;
    }
    const std::string letter = ModeLetter(FirstArgument);
    if (letter == "P") {
        return mPreview;
    }
    if (letter == "S") {
        return mRun;
    }
    if (letter == "A") {
        return mPassword;
    }
    // Any other letter, including none at all (no argument), opens the configuration box.
    return mConfig;
}

// For example, folder "C:\Windows\System32" and "MPR.DLL" give "C:\Windows\System32\MPR.DLL"; a
// folder that already ends in "\" gets no second one.
std::string SystemFilePath(const std::string& FileName) {
    std::string folder = Sys().systemDirectory();
    if (!folder.empty() && folder.back() != '\\') {
        folder += '\\';
    }
    return folder + FileName;
}

// --- TScreenSaver ---------------------------------------------------------------------

TScreenSaver::TScreenSaver(TComponent* AOwner)
    : TComponent(AOwner), FConfigurationBoxMessage("欢迎使用屏幕保护程序。") {
    // Overwrites whatever an earlier component stored, and stores nullptr when the owner is not a
    // form.
    OwnerForm = dynamic_cast<TForm*>(AOwner);
}

TScreenSaver::~TScreenSaver() {
    // At design time, or when no platform backend is installed, nothing is touched.
    if (Designing() || !platform::installed()) {
        return;
    }
    // Teardown runs whatever mode was chosen, and reports nothing.
    try {
        // The hook comes out first, while the form's window may still exist.
        UnhookWindow();
        // DoConfigBox in panel style disables Display Properties on a "C" start and never
        // re-enables it, so the re-enabling happens here.
        if (ModeLetter(ParamStr(1)) == "C") {
            EnableDisplayProperties(true);
        }
        // Clears the switch DoMainSaver sets; this runs whichever set-up ran.
        if (FSystemKeysDisabled) {
            Sys().setScreenSaverRunning(false);
        }
        if (FAutoMouseHide) {
            Windows().showCursor(true);
        }
    } catch (...) {
    }
}

void TScreenSaver::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Forgets the panel when it is destroyed, so Loaded and DoConfigBox never reach a freed panel.
    if (Operation == opRemove && AComponent == FConfigurationBoxPanel) {
        FConfigurationBoxPanel = nullptr;
    }
}

void TScreenSaver::Loaded() {
    TComponent::Loaded();
    // The panel test: the configuration panel must be one of the owner
    // form's own panels (identity, not name).
    int found = 0;
    if (OwnerForm) {
        for (int i = 0; i < OwnerForm->ComponentCount(); ++i) {
            auto* panel = dynamic_cast<TPanel*>(OwnerForm->Components(i));
            if (panel && panel == FConfigurationBoxPanel) {
                ++found;
            }
        }
    }
    // No match, for example a panel owned by another form, falls back to the message box and drops
    // the panel.
    if (found == 0) {
        FConfigurationBoxStyle = cbsMessageDlg;
        FConfigurationBoxPanel = nullptr;
    } else if (FAutoPanelHide) {
        FConfigurationBoxPanel->Hide();
    }
    // The mode is chosen here, at the end of loading, so every stored property is already in
    // place.
    if (!Designing() && FAutoEnable) {
        SelectMode();
    }
}

void TScreenSaver::SelectMode() {
    // Overwrites any stored mode value with the one the command line selects.
    Fmode = ModeOfArgument(ParamStr(1));
    switch (Fmode) {
    case mPreview: DoPreview(); break;
    case mRun: DoMainSaver(); break;
    case mPassword: DoPasswordSet(); break;
    case mConfig: DoConfigBox(); break;
    }
}

void TScreenSaver::HideApplicationWindow() {
    auto& ws = Windows();
    // Without an Application the title is empty.
    const std::string title = Application ? Application->Title() : std::string();
    if (const auto w = ws.findWindow(title)) {
        ws.showWindow(w, SW_HIDE);
    }
}

void TScreenSaver::DoPreview() {
    Raise(OnBeforePreviewActive);
    if (FPreviewWindow && OwnerForm) {
        auto& ws = Windows();
        HideApplicationWindow();
        if (Application) {
            ws.setExStyle(Application->Handle(), kHiddenAppExStyle);
        }
        const TWindowHandle form = OwnerForm->Handle();
        // The second argument carries the parent window handle, as a decimal number.
        const std::string argument = ParamStr(2);
        // Handles are 32-bit values on every Windows, sign-extended on 64-bit.
        const auto parent = TWindowHandle(std::intptr_t(StrToIntDef(argument, 0)));
        // The two defaults tell parsing failure apart: "/p" with no second argument gives -1 and
        // leaves the form a top-level window. A literal "-1" is treated the same way.
        if (StrToIntDef(argument, -1) != -1) {
            // The form takes the parent's style plus the child and disabled bits, so it sits
            // inside the preview and takes no input.
            ws.setStyle(form, ws.style(parent) | kPreviewChildBits);
            ws.setExStyle(form, ws.exStyle(parent));
            ws.setParent(form, parent);
            OwnerForm->SetPosition(poDesigned);
            if (FAutoMaximize) {
                OwnerForm->SetWidth(Screen->Width());
                OwnerForm->SetHeight(Screen->Height());
            }
            // GetWindowRect's right and bottom are exclusive: the rectangle
            // (0, 0, W - 1, H - 1) built from W = right - left + 1 gives
            // exactly the parent's width and height.
            const TRect r = ws.windowRect(parent);
            // For example, a parent at (100, 200, 252, 313) gives w = 153 and h = 114, fit = (0,
            // 0, 152, 113), and a size of 152 x 113.
            const int w = r.right - r.left + 1;
            const int h = r.bottom - r.top + 1;
            const TRect fit = Rect(0, 0, w - 1, h - 1);
            ws.setWindowPos(form, HWND_TOP, 0, 0, fit.right, fit.bottom, kPreviewPosFlags);
        }
    }
    // Raised even when the preview is switched off or there is no form.
    Raise(OnPreviewActive);
}

void TScreenSaver::DoMainSaver() {
    Raise(OnBeforeMainSaverActive);
    if (FMainScreenSaver && OwnerForm) {
        HideApplicationWindow();
        // The system-keys switch is turned on here and cleared in the destructor.
        if (FSystemKeysDisabled) {
            Sys().setScreenSaverRunning(true);
        }
        if (FAutoMouseHide) {
            Windows().showCursor(false);
        }
        if (FAutoMaximize) {
            OwnerForm->SetWindowState(wsMaximized);
        }
        if (FAutoBorderLess) {
            OwnerForm->SetBorderStyle(bsNone);
        }
        if (FAutoOnTop) {
            OwnerForm->SetFormStyle(fsStayOnTop);
        }
    }
    // The hook is installed even when MainScreenSaver is off; HookWindow itself only needs a form.
    HookWindow();
    Raise(OnMainSaverActive);
}

void TScreenSaver::DoConfigBox() {
    Raise(OnBeforeConfigBoxActive);
    const std::string letter = ModeLetter(ParamStr(1));
    // When switched off, only the events fire and the program keeps running.
    if (!FConfigurationBox || !OwnerForm) {
        Raise(OnConfigBoxActive);
        return;
    }
    if (FConfigurationBoxStyle == cbsPanel && FConfigurationBoxPanel) {
        // Panels are compared by name, so every other panel the form owns is hidden, including any
        // placed inside the box.
        const std::string keep = FConfigurationBoxPanel->Name();
        for (int i = 0; i < OwnerForm->ComponentCount(); ++i) {
            auto* panel = dynamic_cast<TPanel*>(OwnerForm->Components(i));
            if (panel && panel->Name() != keep) {
                panel->Hide();
            }
        }
        TPanel* box = FConfigurationBoxPanel;
        box->Show();
        // The box is moved to the client origin and the form is sized to it, so the dialog shows
        // exactly the panel.
        box->SetLeft(0);
        box->SetTop(0);
        box->BringToFront();
        OwnerForm->SetWindowState(wsNormal);
        OwnerForm->SetBorderStyle(bsDialog);
        OwnerForm->SetClientWidth(box->Width());
        OwnerForm->SetClientHeight(box->Height());
        OwnerForm->SetPosition(poScreenCenter);
        if (letter == "C") {
            EnableDisplayProperties(false);
            ForegroundDisplayProperties();
        }
        // Panel style returns without terminating: the form stays open as the dialog.
        Raise(OnConfigBoxActive);
        return;
    }
    // Message-box style.
    if (letter == "C") {
        EnableDisplayProperties(false);
    }
    // The form is set back to normal first so that the SetLeft below takes effect.
    if (OwnerForm->WindowState() != wsNormal) {
        OwnerForm->SetWindowState(wsNormal);
    }
    // The form is moved left by its own width plus 100, entirely off-screen, so only the message
    // shows; for example, width 400 gives left -500.
    OwnerForm->SetLeft(-OwnerForm->Width() - 100);
    // Modal: this blocks until the user presses OK.
    MessageDlg(FConfigurationBoxMessage, mtInformation, TMsgDlgButtons{mbOK}, 0);
    Raise(OnConfigBoxActive);
    if (letter == "C") {
        EnableDisplayProperties(true);
        ForegroundDisplayProperties();
    }
    if (Application) {
        Application->Terminate();
    }
}

void TScreenSaver::DoPasswordSet() {
    Raise(OnBeforePasswordSet);
    if (FPasswordSetting && OwnerForm) {
        HideApplicationWindow();
        // The form is minimised and kept out of the taskbar, so only the system's password dialog
        // appears.
        OwnerForm->SetWindowState(wsMinimized);
        if (Application) {
            Windows().setExStyle(Application->Handle(), kHiddenAppExStyle);
        }
        // The second argument is the owner window's handle; anything that does not parse gives 0.
        const auto owner = TWindowHandle(std::intptr_t(StrToIntDef(UpperCase(ParamStr(2)), 0)));
        // The library is freed when this block ends, after the dialog returns.
        TLoadedLibrary mpr("MPR.DLL");
        if (mpr.Loaded()) {
            if (const auto entry = mpr.Entry("PwdChangePasswordA")) {
                if (auto change = Sys().pwdChangePassword(entry)) {
                    change("SCRSAVE", owner, 0, 0);
                }
            }
        }
    }
    Raise(OnPasswordSet);
    // The program ends only when password setting is on; otherwise the form stays.
    if (FPasswordSetting && Application) {
        Application->Terminate();
    }
}

// --- guards -----------------------------------------------------------------------------

void TScreenSaver::SetAutoMouseHide(bool Value) {
    // An unchanged value returns early, so repeated sets do not stack cursor show or hide calls.
    if (Value == FAutoMouseHide) {
        return;
    }
    FAutoMouseHide = Value;
    // Without a backend, for example while the form is being streamed, the value is only stored.
    if (platform::installed()) {
        Windows().showCursor(!Value);
    }
}

void TScreenSaver::HookWindow() {
    if (!Owner() || !OwnerForm) {
        return;
    }
    auto& ws = Windows();
    const TWindowHandle form = OwnerForm->Handle();
    // The old procedure is saved before it is replaced; HookWndProc forwards to it and
    // UnhookWindow restores it.
    FOldWndProc = ws.procedure(form);
    // The instance captures this and copies the message into a TSaverMessage and the result back;
    // it lives until UnhookWindow frees it.
    FHookInstance = ws.makeObjectInstance([this](platform::WindowMessage& m) {
        TSaverMessage message{m.message, m.wParam, m.lParam, m.result};
        HookWndProc(message);
        m.result = message.Result;
    });
    ws.setProcedure(form, FHookInstance);
}

void TScreenSaver::HookWndProc(TSaverMessage& Message) {
    if (!Owner()) {
        return;
    }
    // SC_SCREENSAVE exactly: the low four bits are not masked.
    if (Message.Msg == WM_SYSCOMMAND && Message.WParam == SC_SCREENSAVE) {
        // The screen-saver system command is answered with 0 and never reaches the old procedure.
        Message.Result = 0;
        return;
    }
    // Every other message goes to the saved procedure with the form's current handle.
    Message.Result = Windows().callProcedure(FOldWndProc, OwnerForm ? OwnerForm->Handle() : 0, Message.Msg,
                                             Message.WParam, Message.LParam);
}

void TScreenSaver::UnhookWindow() {
    auto& ws = Windows();
    // The form's window may be gone already (a form destroys its window
    // before its components); a window that is gone needs no restoring,
    // and asking the form for its handle would make a new one.
    if (Owner() && FOldWndProc && OwnerForm && OwnerForm->HandleAllocated() &&
        ws.isWindow(OwnerForm->Handle())) {
        ws.setProcedure(OwnerForm->Handle(), FOldWndProc);
    }
    // The instance is freed even when the procedure could not be restored.
    if (FHookInstance) {
        ws.freeObjectInstance(FHookInstance);
    }
    // Both values are zeroed, so a second call, such as the destructor's after an explicit unhook,
    // does nothing.
    FHookInstance = 0;
    FOldWndProc = 0;
}

bool TScreenSaver::CanCloseSaver() {
    auto& ws = Windows();
    // The foreground window is taken before anything else runs; it becomes the owner of the
    // password dialog.
    const TWindowHandle foreground = ws.foregroundWindow();
    if (FAutoMouseHide) {
        // The cursor is shown so the user can work the dialog; it is hidden again at the bottom of
        // this function only if the password is refused.
        ws.showCursor(true);
    }
    // Only an "S" start asks for a password: previews and demos close freely.
    if (ModeLetter(ParamStr(1)) != "S") {
        return true;
    }
    bool answer = true;
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // OpenKey with false does not create the key, so a missing key or value leaves the answer
    // true.
    if (registry.OpenKey("Control Panel\\Desktop", false) && registry.ValueExists("ScreenSaveUsePassword")) {
        int usePassword = 0;
        try {
            usePassword = registry.ReadInteger("ScreenSaveUsePassword");
        } catch (const ERegistryException&) {
            // A value that is not a 4-byte integer says nothing about a
            // password: the saver may close, as when the value is missing.
            usePassword = 0;
        }
        if (usePassword != 0) {
            TLoadedLibrary library("PASSWORD.CPL");
            if (library.Loaded()) {
                if (const auto entry = library.Entry("VerifyScreenSavePwd")) {
                    auto verify = Sys().verifyScreenSavePwd(entry);
                    // If the library does not load, the entry is missing, or no function pointer
                    // is available, the answer stays true.
                    answer = verify ? verify(foreground) : true;
                    if (!answer && FAutoMouseHide) {
                        ws.showCursor(false);
                    }
                }
            }
        }
    }
    return answer;
}
