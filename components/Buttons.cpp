#include "components/Buttons.h"

#include "components/ExtCtrls.h"

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    FWidth = 23;
    FHeight = 22;
    FSetCaptionFromName = false;
    FGlyph->OnChange = [this](TObject*) {
        FGlyph->SetTransparent(true);
        Invalidate();
    };
}

void TSpeedButton::SetFlat(bool Value) {
    if (Value != FFlat) {
        FFlat = Value;
        Invalidate();
    }
}

void TSpeedButton::SetSpacing(int Value) {
    if (Value != FSpacing) {
        FSpacing = Value;
        Invalidate();
    }
}

void TSpeedButton::MouseDown(TMouseButton Button, int X, int Y) {
    if (Button == mbLeft && Enabled()) {
        FState = bsDown;
        Repaint();
    }
    TGraphicControl::MouseDown(Button, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, int X, int Y) {
    if (Button == mbLeft && FState == bsDown) {
        FState = bsUp;
        Repaint();
    }
    TGraphicControl::MouseUp(Button, X, Y);
}

void TSpeedButton::MouseEnter() {
    if (FFlat && Enabled()) {
        Repaint();
    }
}

void TSpeedButton::MouseLeave() {
    if (FFlat && Enabled()) {
        Repaint();
    }
}

void TSpeedButton::Paint() {
    TCanvas* canvas = Canvas();
    TRect r{0, 0, Width(), Height()};
    const bool down = FState == bsDown;
    if (!FFlat) {
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(r);
        TRect frame = r;
        Frame3D(canvas, frame, down ? clBtnShadow : clBtnHighlight, down ? clBtnShadow : cl3DDkShadow, 1);
    } else if (Enabled() && (down || MouseInControl())) {
        TRect frame = r;
        Frame3D(canvas, frame, down ? clBtnShadow : clBtnHighlight, down ? clBtnHighlight : clBtnShadow, 1);
    }

    const int shift = down ? 1 : 0;
    const bool hasGlyph = !FGlyph->Empty();
    canvas->Font()->Assign(*Font());
    if (!Enabled()) {
        canvas->Font()->SetColor(clGrayText);
    }
    const TPoint text = Caption().empty() ? TPoint{0, 0} : canvas->TextExtent(Caption());
    const int glyphWidth = hasGlyph ? FGlyph->Width() : 0;
    const int gap = hasGlyph && !Caption().empty() ? FSpacing : 0;
    const int total = glyphWidth + gap + text.x;
    int x = (Width() - total) / 2 + shift;
    if (hasGlyph) {
        canvas->Draw(x, (Height() - FGlyph->Height()) / 2 + shift, *FGlyph);
        x += glyphWidth + gap;
    }
    if (!Caption().empty()) {
        canvas->Brush()->SetStyle(bsClear);
        const int y = (Height() - text.y) / 2 + shift;
        canvas->TextRect(TRect{x, y, x + text.x, y + text.y}, Caption(), taLeftJustify, platform::TextVAlign::Top);
    }
}
