#pragma once

// The class library the application is written against: a small,
// portable stand-in for a VCL-style library, over the platform seam
// (platform/Backend.h). Include this header for all of it.
//
// Vocabulary and conventions
//   - Names follow the VCL: TComponent, TForm, TPanel, TCheckBox, TTimer,
//     TIniFile, Application, Screen, MessageDlg...
//   - Properties are a getter and a setter: Checked() / SetChecked(bool).
//   - Events are std::function members (OnClick, OnTimer...), raised only
//     when assigned. TNotifyEvent takes the sender.
//   - Strings are UTF-8 std::string; typed characters are char16_t.
//   - Colours are TColor (0x00BBGGRR, system colours with the high bit).
//
// Ownership and creation (Classes.h)
//   - Create<T>(owner) makes a component the owner destroys (the owner
//     keeps its components in creation order: ComponentCount/Components);
//     MakeComponent<T>() makes one held by a TComponentPtr.
//   - A form builds its design in its constructor with csLoading set; then
//     Loaded runs on the form and on every component in order, then
//     OnCreate (Forms.h). Application->CreateForm(form) makes the first
//     form the main form.
//
// Windows and messages (Controls.h)
//   - Windowed controls get their native window on first use of Handle().
//     The library keeps every control's state and mirrors it into the
//     native control; user actions come back as WM_COMMAND notifications.
//   - An error escaping any event handler that runs from a message (and
//     from OnCreate) is reported by Application->HandleException in an
//     error box titled with Application->Title(), the message ending in a
//     full stop, and the program goes on.
//
// Headers
//   SysUtils.h  Exception, StrToIntDef, UpperCase, ExtractFilePath/Name,
//               FileExists, DirectoryExists, ParamStr, TDateTime, Now,
//               DayOfWeek, FormatDateTime
//   Classes.h   TObject, Set<>, TStrings/TStringList, TComponent, Create<T>
//   Graphics.h  TColor and clXXX, TFont, TBrush, TPen, TBitmap, TPicture,
//               TCanvas
//   Controls.h  TControl, TGraphicControl, TWinControl, TCustomControl
//   Forms.h     TForm, TApplication (Application), TScreen (Screen)
//   StdCtrls.h  TCheckBox, TEdit, TListBox, TLabel
//   ExtCtrls.h  TPanel (TCustomPanel), TImage, TTimer
//   Buttons.h   TSpeedButton
//   Spin.h      TSpinEdit
//   Dialogs.h   TOpenDialog, MessageDlg, ShowMessage
//   IniFiles.h  TIniFile
//   Registry.h  TRegistry

#include "components/Buttons.h"
#include "components/Classes.h"
#include "components/Controls.h"
#include "components/Dialogs.h"
#include "components/ExtCtrls.h"
#include "components/Forms.h"
#include "components/Graphics.h"
#include "components/IniFiles.h"
#include "components/Registry.h"
#include "components/Spin.h"
#include "components/StdCtrls.h"
#include "components/SysUtils.h"
