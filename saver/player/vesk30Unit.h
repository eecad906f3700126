#pragma once

// TveskForm: the saver's one form, the main form in every mode.
//
// Its stored design (vesk30Design.cpp) makes the screen-saver component,
// the configuration panel with its controls, the run screen (the black
// panel with the main player and the clock strip) and the timers. Once
// the design is read the screen-saver component has chosen the mode and
// shaped the window; FormCreate then reads the settings, builds the
// playlist and, by mode, starts the first movie.
//
// Index of vesk30Unit.cpp:
//   start-up     FormCreate, FormShow, FormResize
//   playlist     FillFileList, ListBox1Click
//   stall check  Timer1Timer
//   clock strip  Timer4Timer; timed power-off Timer2Timer (PowerOff.h)
//   input        AppMessage, FormKeyPress, FormCloseQuery
//   panel        SpeedButton1Click (OK), SpeedButton2Click (Cancel),
//                SpeedButton4Click and Label4Click (the web page), sp5Click
//                (browse), CheckBox3Click, CheckBox4Click (the settings
//                reader relies on these two)

#include <cstdint>
#include <string>

#include "components/Buttons.h"
#include "components/Dialogs.h"
#include "components/ExtCtrls.h"
#include "components/Forms.h"
#include "components/Spin.h"
#include "components/StdCtrls.h"
#include "saver/config/GPanel.h"
#include "saver/framework/ScreenSaver.h"
#include "saver/player/SaverMain.h"
#include "saver/player/ShockwaveFlash.h"

class TveskForm : public TForm {
public:
    explicit TveskForm(TComponent* AOwner);

    // Components, in declared order.
    TScreenSaver* ScreenSaver1 = nullptr;
    TGPanel* Panel2 = nullptr;
    TPanel* Panel3 = nullptr;
    TShockwaveFlash* Flash1 = nullptr;
    TTimer* Timer1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TOpenDialog* od1 = nullptr;
    TPanel* timelabel = nullptr;
    TLabel* Label3 = nullptr;
    TSpeedButton* sp5 = nullptr;
    TEdit* Edit1 = nullptr;
    TCheckBox* CheckBox3 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TImage* Image1 = nullptr;
    TShockwaveFlash* flash2 = nullptr;
    TLabel* Label4 = nullptr;
    TCheckBox* CheckBox2 = nullptr;
    TCheckBox* CheckBox6 = nullptr;
    TSpinEdit* SpinEdit2 = nullptr;
    TLabel* Label2 = nullptr;
    TCheckBox* CheckBox8 = nullptr;
    TTimer* Timer4 = nullptr;
    TTimer* Timer2 = nullptr;
    TCheckBox* CheckBox4 = nullptr;
    TCheckBox* CheckBox5 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;

    // Event handlers.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyPress(TObject* Sender, char16_t& Key);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void Timer1Timer(TObject* Sender);
    void Timer4Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void CheckBox3Click(TObject* Sender);
    void CheckBox4Click(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton4Click(TObject* Sender);
    void Label4Click(TObject* Sender);
    void sp5Click(TObject* Sender);

    // The form's state, read by tests.
    TDateTime StartTime() const { return FStartTime; }
    TPoint Anchor() const { return FAnchor; }
    int LastFrame() const { return FLastFrame; }
    int PrevFrame() const { return FPrevFrame; }
    bool StallPending() const { return FStallPending; }
    bool SkipStalls() const { return FSkipStalls; }
    const std::string& PlayDir() const { return FPlayDir; }
    bool PlayDirectory() const { return FPlayDirectory; }
    const std::string& PlayFile() const { return FPlayFile; }
    bool Shutdown() const { return FShutdown; }
    int ShutdownMs() const { return FShutdownMs; }

private:
    void ReadDesign();
    void AppMessage(TMsg& Msg, bool& Handled);
    void FillFileList();

    TDateTime FStartTime = 0;
    TPoint FAnchor;
    int FLastFrame = 0;
    int FPrevFrame = 0;
    bool FStallPending = false;
    bool FSkipStalls = false;
    std::string FPlayDir;
    bool FPlayDirectory = false;
    std::string FPlayFile;
    bool FShutdown = false;
    int FShutdownMs = 0;
};

// The form of this program.
extern TveskForm* veskForm;
