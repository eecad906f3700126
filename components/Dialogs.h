#pragma once

// The open-file dialog and message boxes.

#include <string>

#include "components/Classes.h"

enum TOpenOption { ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing };
using TOpenOptions = Set<TOpenOption>;

// The system's open-file dialog. Filter is "name|pattern" pairs joined by
// "|" ("flash文件|*.swf"); DefaultExt (no dot) is added to a typed name
// without extension. Execute shows the dialog modally, starting from
// FileName, and on OK stores the chosen path in FileName.
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }
    const std::string& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
    const std::string& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const std::string& Value) { FInitialDir = Value; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }

    // True when the user chose a file.
    bool Execute();

private:
    std::string FFileName;
    std::string FFilter;
    std::string FDefaultExt;
    std::string FInitialDir;
    std::string FTitle;
    TOpenOptions FOptions = {ofHideReadOnly, ofEnableSizing};
};

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };
using TMsgDlgButtons = Set<TMsgDlgBtn>;

// Results of dialogs (the numbers of the buttons' ids).
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// A modal message box with the type's icon and caption ("Warning",
// "Error", "Information", "Confirm"; the application's title for
// mtCustom) and the buttons' nearest standard set (OK; OK and Cancel;
// Yes and No, with Cancel; Abort, Retry and Ignore; Retry and Cancel).
// Returns the button pressed (mrOk...). HelpCtx is not used.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// An OK box captioned with the application's title.
void ShowMessage(const std::string& Msg);
