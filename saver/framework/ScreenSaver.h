#pragma once

// TScreenSaver: the non-visual component that turns the form it sits on
// into a screen saver.
//
// Index:
//   the mode choice   ModeLetter, ModeOfArgument: pure functions of the
//                     first command-line argument, apart from any window
//   SystemFilePath    a file in the system folder
//   TScreenSaver      properties, Loaded and the four set-ups; the guards
//                     (cursor, system-keys switch, window-procedure hook,
//                     the close check) and the teardown in the destructor
//
// Every window operation acts on the form through the unit-wide OwnerForm,
// which each constructor sets to its owner: with several components in one
// program, the owner of the one made last is used by all of them.

#include <cstdint>
#include <functional>
#include <string>

#include "components/Classes.h"
#include "components/ExtCtrls.h"
#include "components/Forms.h"

enum scrmode : std::uint8_t { mPreview, mRun, mConfig, mPassword };
enum TConfigBoxStyle : std::uint8_t { cbsMessageDlg, cbsPanel };

// The mode letter: the second character of the upper-cased argument
// (the first is never looked at), or empty for a shorter argument.
std::string ModeLetter(const std::string& FirstArgument);
// The mode the first argument selects; each mode has exactly one set-up.
scrmode ModeOfArgument(const std::string& FirstArgument);

// The path of a file in the system folder, as the password libraries are
// loaded: the folder, a "\" when it lacks one, then the name; the bare name
// when the folder cannot be had (a library is then not loaded at all).
std::string SystemFilePath(const std::string& FileName);

// The eight notification events, each a type of its own with the one
// argument Sender (the component).
template <class Tag>
struct TSaverNotifyEvent : std::function<void(TObject* Sender)> {
    using std::function<void(TObject* Sender)>::function;
    using std::function<void(TObject* Sender)>::operator=;
};
using TOnPreviewEvent = TSaverNotifyEvent<struct PreviewTag>;
using TOnMainSaverEvent = TSaverNotifyEvent<struct MainSaverTag>;
using TOnConfigBoxEvent = TSaverNotifyEvent<struct ConfigBoxTag>;
using TOnPasswordSetEvent = TSaverNotifyEvent<struct PasswordSetTag>;
using TOnBeforePreviewEvent = TSaverNotifyEvent<struct BeforePreviewTag>;
using TOnBeforeMainSaverEvent = TSaverNotifyEvent<struct BeforeMainSaverTag>;
using TOnBeforeConfigBoxEvent = TSaverNotifyEvent<struct BeforeConfigBoxTag>;
using TOnBeforePasswordSetEvent = TSaverNotifyEvent<struct BeforePasswordSetTag>;

// The form the screen-saver components act on (see the file comment).
extern TForm* OwnerForm;

// The message record the hook receives.
struct TSaverMessage {
    std::uint32_t Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

class TScreenSaver : public TComponent {
public:
    explicit TScreenSaver(TComponent* AOwner);
    ~TScreenSaver() override;

    void Loaded() override;

    // Reads the command line, sets mode, runs exactly one set-up.
    void SelectMode();
    void DoPreview();
    void DoMainSaver();
    void DoConfigBox();
    void DoPasswordSet();

    // May the saver close now: asks for the screen-saver password after an
    // "S" start when the user has one; true otherwise.
    bool CanCloseSaver();
    void HookWindow();
    void UnhookWindow();
    void HookWndProc(TSaverMessage& Message);

    // Published properties, in their stored order.
    scrmode mode() const { return Fmode; }
    void Setmode(scrmode Value) { Fmode = Value; }
    bool AutoEnable() const { return FAutoEnable; }
    void SetAutoEnable(bool Value) { FAutoEnable = Value; }
    bool AutoMaximize() const { return FAutoMaximize; }
    void SetAutoMaximize(bool Value) { FAutoMaximize = Value; }
    bool AutoBorderLess() const { return FAutoBorderLess; }
    void SetAutoBorderLess(bool Value) { FAutoBorderLess = Value; }
    bool AutoOnTop() const { return FAutoOnTop; }
    void SetAutoOnTop(bool Value) { FAutoOnTop = Value; }
    bool AutoMouseHide() const { return FAutoMouseHide; }
    // Stores the value, then shows or hides the cursor when it changed.
    void SetAutoMouseHide(bool Value);
    bool AutoPanelHide() const { return FAutoPanelHide; }
    void SetAutoPanelHide(bool Value) { FAutoPanelHide = Value; }
    bool PreviewWindow() const { return FPreviewWindow; }
    void SetPreviewWindow(bool Value) { FPreviewWindow = Value; }
    bool MainScreenSaver() const { return FMainScreenSaver; }
    void SetMainScreenSaver(bool Value) { FMainScreenSaver = Value; }
    bool ConfigurationBox() const { return FConfigurationBox; }
    void SetConfigurationBox(bool Value) { FConfigurationBox = Value; }
    TConfigBoxStyle ConfigurationBoxStyle() const { return FConfigurationBoxStyle; }
    void SetConfigurationBoxStyle(TConfigBoxStyle Value) { FConfigurationBoxStyle = Value; }
    TPanel* ConfigurationBoxPanel() const { return FConfigurationBoxPanel; }
    void SetConfigurationBoxPanel(TPanel* Value) { FConfigurationBoxPanel = Value; }
    std::string ConfigurationBoxMessage() const { return FConfigurationBoxMessage; }
    void SetConfigurationBoxMessage(const std::string& Value) { FConfigurationBoxMessage = Value; }
    bool SystemKeysDisabled() const { return FSystemKeysDisabled; }
    void SetSystemKeysDisabled(bool Value) { FSystemKeysDisabled = Value; }
    bool PasswordSetting() const { return FPasswordSetting; }
    void SetPasswordSetting(bool Value) { FPasswordSetting = Value; }

    TOnPreviewEvent OnPreviewActive;
    TOnMainSaverEvent OnMainSaverActive;
    TOnConfigBoxEvent OnConfigBoxActive;
    TOnPasswordSetEvent OnPasswordSet;
    TOnBeforePreviewEvent OnBeforePreviewActive;
    TOnBeforeMainSaverEvent OnBeforeMainSaverActive;
    TOnBeforeConfigBoxEvent OnBeforeConfigBoxActive;
    TOnBeforePasswordSetEvent OnBeforePasswordSet;

    // The hook's state, for the form's tests.
    platform::ProcedureRef OldWndProc() const { return FOldWndProc; }
    platform::ProcedureRef HookInstance() const { return FHookInstance; }

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    template <class E>
    void Raise(const E& Event) {
        if (Event) {
            Event(this);
        }
    }
    bool Designing() const { return ComponentState().Contains(csDesigning); }
    void HideApplicationWindow();

    scrmode Fmode = mPreview;
    bool FAutoEnable = true;
    bool FAutoMaximize = true;
    bool FAutoBorderLess = true;
    bool FAutoOnTop = true;
    bool FPreviewWindow = true;
    bool FMainScreenSaver = true;
    bool FConfigurationBox = true;
    TConfigBoxStyle FConfigurationBoxStyle = cbsMessageDlg;
    TPanel* FConfigurationBoxPanel = nullptr;
    std::string FConfigurationBoxMessage;
    bool FSystemKeysDisabled = true;
    bool FPasswordSetting = true;
    bool FAutoMouseHide = true;
    bool FAutoPanelHide = true;
    platform::ProcedureRef FOldWndProc = 0;
    platform::ProcedureRef FHookInstance = 0;
};
