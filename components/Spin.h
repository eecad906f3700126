#pragma once

// The spin edit: an edit field for an integer with an up-down arrow pair.

#include "components/StdCtrls.h"

// Value is the field's text read as an integer (MinValue when the text is
// no integer; see TryStrToInt). A value set from code is brought into
// MinValue..MaxValue at once; a typed one when the field loses the focus.
// The arrows and the Up and Down keys step the value by Increment within
// the range. Typing takes only digits, "+", "-" and the decimal separator
// ("."), plus control characters other than Enter (Backspace and the
// clipboard keys); anything else beeps and is dropped. With MinValue equal
// to MaxValue nothing is clamped.
class TSpinEdit : public TCustomEdit {
public:
    explicit TSpinEdit(TComponent* AOwner);

    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value) { FMinValue = Value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value) { FMaxValue = Value; }
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = Value; }
    int Value() const;
    void SetValue(int Value);

    // The arrows.
    void UpClick();
    void DownClick();
    // The value brought into the range.
    int CheckValue(int Value) const;
    // The up-down window (0 until the field has its window).
    TWindowHandle ButtonHandle() const { return FButton; }

protected:
    void InitializeWnd() override;
    void DestroyingWnd() override;
    void WndProc(TMessage& Message) override;
    void KeyPress(char16_t& Key) override;
    void KeyDown(std::uint16_t& Key) override;
    void DoExit() override;

private:
    int FMinValue = 0;
    int FMaxValue = 0;
    int FIncrement = 1;
    TWindowHandle FButton = 0;
};

// The width of the arrow pair inside the field.
constexpr int kSpinButtonWidth = 15;
