/*
 * Maps the dialog calls onto the platform backend's system services. The open-file dialog copies
 * the component's properties into platform options and writes the chosen path back into FileName.
 * The message-box helpers turn a button set and a dialog type into message-box style bits and a
 * caption. Every dialog is parented to the window that dialogOwner picks.
 */
#include "components/Dialogs.h"

#include "components/Forms.h"
#include "platform/Backend.h"

using namespace platform::win;

namespace {

// Walks up the ownership chain from owner and returns the first windowed control that already has
// a handle, without creating one. Failing that it uses the main form's existing window, then the
// application window (which Application->Handle creates on demand). It returns 0 when no
// application object exists, as can happen for the null owner that MessageDlg and ShowMessage
// pass.
TWindowHandle dialogOwner(TComponent* owner) {
    for (TComponent* c = owner; c; c = c->Owner()) {
        if (auto* control = dynamic_cast<TWinControl*>(c); control && control->HandleAllocated()) {
            return control->Handle();
        }
    }
    if (Application) {
        if (Application->MainForm() && Application->MainForm()->HandleAllocated()) {
            return Application->MainForm()->Handle();
        }
        return Application->Handle();
    }
    return 0;
}

// Button-set and question-icon style values, in the Win32 MessageBox numbering.
constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr std::uint32_t MB_YESNOCANCEL = 0x3;
constexpr std::uint32_t MB_YESNO = 0x4;
constexpr std::uint32_t MB_RETRYCANCEL = 0x5;
constexpr std::uint32_t MB_ICONQUESTION = 0x20;

}  // namespace

bool TOpenDialog::Execute() {
    platform::OpenFileOptions options;
    options.owner = dialogOwner(Owner());
    options.filter = FFilter;
    options.defaultExtension = FDefaultExt;
    options.fileName = FFileName;
    options.initialDir = FInitialDir;
    options.title = FTitle;
    options.hideReadOnly = FOptions.Contains(ofHideReadOnly);
    options.pathMustExist = FOptions.Contains(ofPathMustExist);
    options.fileMustExist = FOptions.Contains(ofFileMustExist);
    options.enableSizing = FOptions.Contains(ofEnableSizing);
    // An empty optional means no file was chosen; FFileName then keeps its starting value.
    const auto chosen = platform::current().system().openFileDialog(options);
    if (!chosen) {
        return false;
    }
    FFileName = *chosen;
    return true;
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    (void)HelpCtx;
    std::uint32_t type = MB_OK;
    // The first matching rule wins, so requested buttons outside the standard sets are dropped.
    // For example, {mbYes, mbNo, mbAbort} yields Abort/Retry/Ignore, both {mbOK, mbCancel} and
    // {mbCancel} alone yield OK/Cancel, and an empty set or {mbOK} stays MB_OK.
    if (Buttons.Contains(mbAbort) || Buttons.Contains(mbIgnore)) {
        type = MB_ABORTRETRYIGNORE;
    } else if (Buttons.Contains(mbYes) || Buttons.Contains(mbNo)) {
        type = Buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    } else if (Buttons.Contains(mbRetry)) {
        type = MB_RETRYCANCEL;
    } else if (Buttons.Contains(mbCancel)) {
        type = MB_OKCANCEL;
    }
    std::string caption;
    switch (DlgType) {
    case mtWarning:
        type |= MB_ICONWARNING;
        caption = "Warning";
        break;
    case mtError:
        type |= MB_ICONERROR;
        caption = "Error";
        break;
    case mtInformation:
        type |= MB_ICONINFORMATION;
        caption = "Information";
        break;
    case mtConfirmation:
        type |= MB_ICONQUESTION;
        caption = "Confirm";
        break;
    case mtCustom:
        // mtCustom adds no icon bits, and without an application the caption is empty.
        caption = Application ? Application->Title() : std::string();
        break;
    }
    // The backend's result is returned unchanged, and the mr constants follow the button ids, so a
    // press of Yes comes back as 6 (mrYes).
    return platform::current().system().messageBox(dialogOwner(nullptr), Msg, caption, type);
}

void ShowMessage(const std::string& Msg) {
    platform::current().system().messageBox(dialogOwner(nullptr), Msg, Application ? Application->Title() : "", MB_OK);
}
