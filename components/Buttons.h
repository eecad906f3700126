#pragma once

// The speed button: a windowless push button (it takes no focus) with a
// caption and an optional glyph.

#include <memory>

#include "components/Controls.h"

enum TButtonState { bsUp, bsDisabled, bsDown };

// Flat buttons show a frame only while the mouse is over them (raised) or
// presses them (lowered); others always look like a button. The glyph's
// transparent colour is its bottom-left pixel; glyph and caption are
// centred together, the glyph first, Spacing pixels apart.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);

    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    TBitmap* Glyph() { return FGlyph.get(); }
    void SetGlyph(const TBitmap& Value) { FGlyph->Assign(Value); }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    TButtonState State() const { return FState; }

    void Paint() override;
    void MouseDown(TMouseButton Button, int X, int Y) override;
    void MouseUp(TMouseButton Button, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    std::unique_ptr<TBitmap> FGlyph;
    bool FFlat = false;
    int FSpacing = 4;
    TButtonState FState = bsUp;
};
