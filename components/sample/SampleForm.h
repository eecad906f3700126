#pragma once

// A sample program of these components: one form with a plain panel, a
// check box, a sorted list, a label that a timer keeps up to date and a
// button that closes the form (and with it the program).

#include "components/Components.h"

class TSampleForm : public TForm {
public:
    explicit TSampleForm(TComponent* AOwner);

    TPanel* Panel1 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TTimer* Timer1 = nullptr;

    void FormCreate(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void ListBox1Click(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);

    int Ticks() const { return FTicks; }

private:
    int FTicks = 0;
};

extern TSampleForm* SampleForm;

namespace sample {

// The program: the application object, the form as the main form, the
// message loop. Returns the exit code.
int Run();

}  // namespace sample
