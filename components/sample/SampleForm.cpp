/*
 * Builds the sample form in code and wires its handlers. The timer and the check box share
 * Timer1Timer: it counts a tick and shows the time in Label1 only while the box is checked. A list
 * selection shows the chosen item in Label2, and the speed button closes the form. Run is the
 * entry point that creates the form, runs the message loop and turns an uncaught exception into a
 * report and exit code 1.
 */
#include "components/sample/SampleForm.h"

TSampleForm* SampleForm = nullptr;

TSampleForm::TSampleForm(TComponent* AOwner) : TForm(AOwner) {
    // The design, in declared order.
    SetName("SampleForm");
    SetCaption("Lumora 组件示例");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 360, 260);
    SetColor(clBtnFace);
    SetKeyPreview(true);

    // The panel fills the client area; every visible control is parented to it.
    Panel1 = Create<TPanel>(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetAlign(alClient);
    Panel1->SetBevelOuter(bvRaised);
    Panel1->SetBevelInner(bvLowered);
    Panel1->SetColor(clMoneyGreen);
    Panel1->SetCaption("");

    CheckBox1 = Create<TCheckBox>(this);
    CheckBox1->SetName("CheckBox1");
    CheckBox1->SetParent(Panel1);
    CheckBox1->SetBounds(16, 16, 160, 17);
    CheckBox1->SetCaption("显示时间");
    // OnClick is assigned only after this, so the initial check runs no handler. CheckBox1Click
    // would touch Label1, which does not exist yet.
    CheckBox1->SetChecked(true);
    CheckBox1->OnClick = [this](TObject* Sender) { CheckBox1Click(Sender); };

    ListBox1 = Create<TListBox>(this);
    ListBox1->SetName("ListBox1");
    ListBox1->SetParent(Panel1);
    ListBox1->SetBounds(16, 44, 150, 120);
    // Sorted is set before FormCreate adds the items, so Add places each one in CompareText order.
    ListBox1->SetSorted(true);
    ListBox1->SetItemHeight(14);
    ListBox1->OnClick = [this](TObject* Sender) { ListBox1Click(Sender); };

    Label1 = Create<TLabel>(this);
    Label1->SetName("Label1");
    Label1->SetParent(Panel1);
    Label1->SetBounds(180, 48, 160, 14);
    // A transparent label shows the panel's colour behind the text.
    Label1->SetTransparent(true);
    Label1->Font()->SetColor(clNavy);

    Label2 = Create<TLabel>(this);
    Label2->SetName("Label2");
    Label2->SetParent(Panel1);
    Label2->SetBounds(180, 72, 160, 14);
    Label2->SetTransparent(true);

    SpeedButton1 = Create<TSpeedButton>(this);
    SpeedButton1->SetName("SpeedButton1");
    SpeedButton1->SetParent(Panel1);
    SpeedButton1->SetBounds(250, 180, 75, 25);
    SpeedButton1->SetFlat(true);
    SpeedButton1->SetCaption("关闭");
    SpeedButton1->OnClick = [this](TObject* Sender) { SpeedButton1Click(Sender); };

    // The timer has no parent; it fires OnTimer every 1000 ms.
    Timer1 = Create<TTimer>(this);
    Timer1->SetName("Timer1");
    Timer1->SetInterval(1000);
    Timer1->OnTimer = [this](TObject* Sender) { Timer1Timer(Sender); };

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TSampleForm::FormCreate(TObject*) {
    for (const char* name : {"ocean.swf", "Birds.swf", "clock.swf", "Aurora.swf"}) {
        ListBox1->Items()->Add(name);
    }
    // After sorting, index 0 is "Aurora.swf", and Strings(0) reads the same item for the caption.
    ListBox1->SetItemIndex(0);  // by code: no click
    Label2->SetCaption("选中: " + ListBox1->Items()->Strings(0));
    // Called directly so the time shows at once; this call also counts as a tick.
    Timer1Timer(Timer1);
}

void TSampleForm::Timer1Timer(TObject*) {
    ++FTicks;
    if (CheckBox1->Checked()) {
        Label1->SetCaption(FormatDateTime("hh:nn:ss", Now()));
    }
}

void TSampleForm::CheckBox1Click(TObject*) {
    if (!CheckBox1->Checked()) {
        Label1->SetCaption("--:--:--");
    } else {
        // Rechecking refreshes the time at once, and that adds a tick.
        Timer1Timer(Timer1);
    }
}

void TSampleForm::ListBox1Click(TObject*) {
    // ItemIndex is -1 when nothing is selected, so the caption is updated only for a real item.
    if (ListBox1->ItemIndex() >= 0) {
        Label2->SetCaption("选中: " + ListBox1->Items()->Strings(ListBox1->ItemIndex()));
    }
}

void TSampleForm::SpeedButton1Click(TObject*) { Close(); }

namespace sample {

// The exception handler reports with ShowException and returns 1; SampleForm is cleared on both
// paths.
int Run() {
    TApplication App;
    Application->Initialize();
    Application->SetTitle("Lumora sample");
    try {
        Application->CreateForm(SampleForm);
        Application->Run();
    } catch (const std::exception& E) {
        Application->ShowException(E);
        SampleForm = nullptr;
        return 1;
    }
    SampleForm = nullptr;
    return 0;
}

}  // namespace sample
