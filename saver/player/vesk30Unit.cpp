#include "saver/player/vesk30Unit.h"

#include <cstdlib>

#include "components/SysUtils.h"
#include "platform/Backend.h"
#include "saver/config/Settings.h"
#include "saver/player/DebugLog.h"
#include "saver/player/PowerOff.h"

using namespace platform::win;

TveskForm* veskForm = nullptr;

namespace {

// Input is ignored for this long after the first message: 2 s in days.
constexpr TDateTime kGracePeriod = 1.0 / 43200.0;
// Movement up to this many pixels on each axis from the anchor is no move.
constexpr int kMoveThreshold = 15;
// Stall check: the usual tick, and the wait from a seen stall to the nudge.
constexpr unsigned kWatchInterval = 500;
constexpr unsigned kStallInterval = 3000;
// The attribute words a listed movie may carry: read-only, hidden, system,
// volume label, folder and archive.
constexpr std::uint32_t kListedAttributes = 63;

const char* const kNoMovieCaption = "请进行配置!";

// The maker's web page: a setting of the build (LUMORA_HOME_PAGE).
const char* const HomePageAddress = LUMORA_HOME_PAGE;

std::string WithBackslash(std::string Folder) {
    if (Folder.empty() || Folder.back() != '\\') {
        Folder += '\\';
    }
    return Folder;
}

}  // namespace

TveskForm::TveskForm(TComponent* AOwner) : TForm(AOwner) { ReadDesign(); }

// --- start-up ---------------------------------------------------------------------------

void TveskForm::FormCreate(TObject* Sender) {
    Panel3->SetAlign(alClient);
    Flash1->SetAlign(alClient);
    FPrevFrame = 0;
    FLastFrame = 0;
    FStallPending = false;
    FSkipStalls = false;

    {
        // A check box whose state changes here runs its click handler at
        // once: folder play checks CheckBox1, allowed clicks check CheckBox8.
        TSettingsReader ini;
        CheckBox1->SetChecked(ini.Skip());
        CheckBox3->SetChecked(ini.PlayDirectory());
        if (CheckBox3->Checked()) {
            CheckBox1->SetChecked(true);
            CheckBox1->SetEnabled(false);
        }
        FPlayDirectory = CheckBox3->Checked();
        Edit1->SetText(ini.PlayFile());
        FPlayFile = Edit1->Text();
        FSkipStalls = CheckBox1->Checked();
        CheckBox6->SetChecked(ini.Shutdown());
        SpinEdit2->SetValue(ini.ShutTime());
        CheckBox8->SetChecked(ini.AllowMouse());
        CheckBox4->SetChecked(ini.AllowClick());
        CheckBox5->SetChecked(ini.AllowKey());
        CheckBox2->SetChecked(ini.ShowTime());
    }

    ScreenSaver1->SetAutoMouseHide(!CheckBox4->Checked());
    FShutdown = CheckBox6->Checked();
    FShutdownMs = SpinEdit2->Value() * 60000;
    Panel3->SendToBack();
    Flash1->SetBGColor("");
    Flash1->SetBackgroundColor(-1);

    if (FPlayDirectory) {
        FPlayDir = DirectoryExists(FPlayFile) ? FPlayFile : ExtractFilePath(FPlayFile);
        FPlayDir = WithBackslash(FPlayDir);
        FillFileList();
    } else if (FileExists(FPlayFile)) {
        // A bare file name was found in the current folder: the movie is
        // played from there, not from the root of the current drive.
        const std::string folder = ExtractFilePath(FPlayFile);
        FPlayDir = WithBackslash(folder.empty() ? platform::current().system().currentDirectory() : folder);
        ListBox1->Items()->Add(ExtractFileName(FPlayFile));
    }

    if (ScreenSaver1->mode() == mRun) {
        Timer2->SetInterval(unsigned(FShutdownMs));
        Timer2->SetEnabled(FShutdown);
        timelabel->SetVisible(CheckBox2->Checked());
        Flash1->SetLoop(ListBox1->Count() < 2 && !FSkipStalls);
        if (ListBox1->Count() == 0) {
            Flash1->Hide();
            Flash1->SetBounds(0, 0, 0, 0);
            Panel3->SetCaption(kNoMovieCaption);
        } else {
            // Playback begins with the first item of the sorted list,
            // whichever item FillFileList selected.
            ListBox1->SetItemIndex(0);
            Flash1->SetBGColor("");
            Flash1->SetBackgroundColor(-1);
            Flash1->SetMovie(FPlayDir + ListBox1->Items()->Strings(0));
            Flash1->SetLoop(false);
            Flash1->Play();
            Timer1->SetEnabled(true);
        }
    }

    if (ScreenSaver1->mode() == mPreview) {
        timelabel->Hide();
        Panel3->Show();
        Flash1->SetLoop(true);
        if (ListBox1->Count() > 0) {
            Flash1->SetMovie(FPlayDir + ListBox1->Items()->Strings(0));
        }
        Flash1->DoObjectVerb(OLEIVERB_SHOW);
        Flash1->Play();
    }

    FStartTime = 0;
    Application->OnMessage = [this](TMsg& Msg, bool& Handled) { AppMessage(Msg, Handled); };
}

void TveskForm::FormShow(TObject* Sender) {
    Flash1->SetBGColor("");
    Flash1->SetBackgroundColor(-1);
    Flash1->DoObjectVerb(OLEIVERB_SHOW);
}

void TveskForm::FormResize(TObject* Sender) {
    Flash1->SetBGColor("");
    Flash1->SetBackgroundColor(-1);
    Flash1->DoObjectVerb(OLEIVERB_SHOW);
    Panel3->Realign();
}

// --- playlist ---------------------------------------------------------------------------

void TveskForm::FillFileList() {
    ListBox1->Clear();
    for (const auto& entry : platform::current().system().findFiles(FPlayDir + "*.swf")) {
        // Any attribute bit outside the mask (normal, temporary, compressed,
        // not content-indexed...) keeps the entry out.
        if ((entry.attributes & kListedAttributes) == entry.attributes) {
            ListBox1->Items()->Add(entry.name);
        }
    }
    if (ListBox1->Count() == 0) {
        return;
    }
    const int chosen = ListBox1->FindExact(ExtractFileName(Edit1->Text()));
    ListBox1->SetItemIndex(chosen >= 0 ? chosen : 0);
    ListBox1Click(nullptr);
}

void TveskForm::ListBox1Click(TObject* Sender) {
    if (ListBox1->ItemIndex() < 0 || ListBox1->Count() == 0) {
        return;
    }
    flash2->SetBGColor("");
    flash2->SetBackgroundColor(-1);
    const std::string path = FPlayDir + ListBox1->Items()->Strings(ListBox1->ItemIndex());
    Edit1->SetText(path);
    flash2->SetMovie(path);
    flash2->Play();
}

// --- stall check ------------------------------------------------------------------------

// ---- clock strip and timed power-off -------------------------------------

// Once a second, in every mode, whether or not the strip shows.
void TveskForm::Timer4Timer(TObject*) { timelabel->SetCaption(ClockCaption(Now())); }

// The power-off is attempted once.
void TveskForm::Timer2Timer(TObject*) {
    Timer2->SetEnabled(false);
    PowerOff(true);
}

void TveskForm::Timer1Timer(TObject* Sender) {
    if (!FSkipStalls) {
        return;
    }
    if (Flash1->ReadyState() == 4) {
        if (FStallPending) {
            FStallPending = false;
            const int before = Flash1->CurrentFrame();
            if (FLastFrame < Flash1->TotalFrames() - 1) {
                Flash1->Forward();
            } else {
                Flash1->Rewind();
            }
            const int after = Flash1->CurrentFrame();
            if (after > before || ListBox1->ItemIndex() < 0) {
                if (!Flash1->IsPlaying()) {
                    Flash1->Play();
                }
                Timer1->SetInterval(kWatchInterval);
            } else {
                // No progress: the next movie, wrapping to the first. The
                // interval stays at the stall wait until a nudge helps.
                const int i = ListBox1->ItemIndex();
                const int n = ListBox1->Count();
                ListBox1->SetItemIndex(i >= n - 1 ? 0 : i + 1);
                Flash1->SetBGColor("");
                Flash1->SetBackgroundColor(-1);
                Flash1->SetMovie(FPlayDir + ListBox1->Items()->Strings(ListBox1->ItemIndex()));
                Flash1->Play();
                Flash1->SetLoop(false);
                return;
            }
        }
        FLastFrame = Flash1->CurrentFrame();
        if (!Flash1->IsPlaying() || Flash1->CurrentFrame() == FPrevFrame) {
            Timer1->SetInterval(kStallInterval);
            FStallPending = true;
        }
    }
    FPrevFrame = Flash1->CurrentFrame();
}

// --- input ------------------------------------------------------------------------------

void TveskForm::AppMessage(TMsg& Msg, bool& Handled) {
    Handled = false;
    if (FStartTime == 0) {
        FStartTime = Now();
    }
    // A right-button press never reaches any window, in any mode.
    if (Msg.message == WM_RBUTTONDOWN) {
        Handled = true;
        return;
    }
    if (ScreenSaver1->mode() != mRun) {
        return;
    }
    if (!Visible() || Now() - FStartTime < kGracePeriod) {
        FAnchor = platform::current().windows().cursorPos();
        return;
    }
    bool ends = false;
    if (Msg.message == WM_MOUSEMOVE) {
        // The packed position, read unsigned: a coordinate left of or above
        // the primary screen reads as 32768 or more, a large move.
        const int x = platform::loWord(std::uintptr_t(Msg.lParam));
        const int y = platform::hiWord(std::uintptr_t(Msg.lParam));
        const bool moved = std::abs(x - FAnchor.x) > kMoveThreshold || std::abs(y - FAnchor.y) > kMoveThreshold;
        ends = moved && !CheckBox8->Checked() && !CheckBox4->Checked();
    } else {
        ends = (!CheckBox5->Checked() && (Msg.message == WM_KEYDOWN || Msg.message == WM_KEYUP)) ||
               (!CheckBox4->Checked() && (Msg.message == WM_LBUTTONDOWN || Msg.message == WM_MBUTTONDOWN));
    }
    if (ends) {
        Handled = true;
        Close();
    }
}

void TveskForm::FormKeyPress(TObject* Sender, char16_t& Key) {
    if (ScreenSaver1->mode() == mRun && !CheckBox4->Checked()) {
        Close();
    }
}

void TveskForm::FormCloseQuery(TObject* Sender, bool& CanClose) { CanClose = ScreenSaver1->CanCloseSaver(); }

// --- the configuration panel ----------------------------------------------------------

// Folder play forces stall skipping; the settings reader relies on this.
void TveskForm::CheckBox3Click(TObject* Sender) {
    if (CheckBox3->Checked()) {
        CheckBox1->SetChecked(true);
        CheckBox1->SetEnabled(false);
    } else {
        CheckBox1->SetEnabled(true);
    }
}

// Clicks allowed imply movement allowed (for CheckBox4 and CheckBox5 both).
void TveskForm::CheckBox4Click(TObject* Sender) {
    if (CheckBox4->Checked()) {
        CheckBox8->SetChecked(true);
    }
}

// OK. A failing write raises, the error box reports it and the panel
// stays open; the keys written before the failing one stay written.
void TveskForm::SpeedButton1Click(TObject* Sender) {
    TSaverSettings settings;
    settings.Skip = CheckBox1->Checked();
    settings.PlayDirectory = CheckBox3->Checked();
    settings.PlayFile = Edit1->Text();
    settings.Shutdown = CheckBox6->Checked();
    // The minutes as typed, possibly outside the range; 5 when no integer.
    settings.ShutTime = SpinEdit2->Value();
    settings.AllowMouse = CheckBox8->Checked();
    settings.AllowClick = CheckBox4->Checked();
    settings.AllowKey = CheckBox5->Checked();
    settings.ShowTime = CheckBox2->Checked();
    WriteSettings(settings);
    Close();
}

// Cancel: nothing is written.
void TveskForm::SpeedButton2Click(TObject* Sender) { Close(); }

// The maker's web page in the default browser; whether the shell could
// open it is not looked at.
void TveskForm::SpeedButton4Click(TObject* Sender) {
    platform::current().system().shellExecute(0, "open", HomePageAddress, "", "", SW_SHOW);
}

void TveskForm::Label4Click(TObject* Sender) { SpeedButton4Click(Sender); }

void TveskForm::sp5Click(TObject* Sender) {
    // The dialog opens on the movie already chosen, when it still exists;
    // otherwise with the name it had.
    if (FileExists(Edit1->Text())) {
        od1->SetFileName(Edit1->Text());
    }
    if (!od1->Execute()) {
        return;
    }
    Edit1->SetText(od1->FileName());
    FPlayDir = WithBackslash(ExtractFilePath(od1->FileName()));
    // The folder's movies whether or not folder play is on; the chosen one
    // (or the first) selected and shown in the preview.
    FillFileList();
}

// --- the program ------------------------------------------------------------------------

int SaverMain() {
    StartDebugLog();
    int code = 0;
    {
        TApplication application;
        try {
            Application->Initialize();
            Application->CreateForm(veskForm);
            DebugLog("mode=" + std::to_string(int(veskForm->ScreenSaver1->mode())));
            Application->Run();
        } catch (...) {
            // The form could not be made (a window or a player that could
            // not be created): the error is reported and the program ends.
            Application->HandleException(nullptr);
            code = 1;
        }
    }
    veskForm = nullptr;
    DebugLog("exit");
    return code;
}
