/*
 * Implements the panel, image and timer components. The panel's bevel and border setters both
 * realign and repaint, because AdjustClientRect and Paint consume the same outer bevel, border and
 * inner bevel widths in the same order. Frame3D draws one ring per pixel and shrinks the rectangle
 * for the next layer. The image reacts to picture edits through the picture's OnChange callback.
 * The timer registers with the global Application, which routes its ticks back to Timer by id.
 */
#include "components/ExtCtrls.h"

#include "components/Forms.h"

// === TCustomPanel ===============================================================

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FSetCaptionFromName = true;
    // A new panel starts at 185 by 41 pixels.
    FWidth = 185;
    FHeight = 41;
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
    if (Value != FBevelInner) {
        FBevelInner = Value;
        Realign();
        Invalidate();
    }
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
    if (Value != FBevelOuter) {
        FBevelOuter = Value;
        Realign();
        Invalidate();
    }
}

// Widths below 1 are clamped to 1, so a bevel that is switched on takes at least one pixel; the
// border, in the next setter, may be 0.
void TCustomPanel::SetBevelWidth(int Value) {
    Value = std::max(Value, 1);
    if (Value != FBevelWidth) {
        FBevelWidth = Value;
        Realign();
        Invalidate();
    }
}

void TCustomPanel::SetBorderWidth(int Value) {
    Value = std::max(Value, 0);
    if (Value != FBorderWidth) {
        FBorderWidth = Value;
        Realign();
        Invalidate();
    }
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    if (Value != FAlignment) {
        FAlignment = Value;
        Invalidate();
    }
}

// Each visible bevel and the border shrink every side. For example, a raised outer bevel of width
// 2, an inner bevel of bvNone and a border of 3 give an inset of 5, turning 0,0,100,50 into
// 5,5,95,45.
void TCustomPanel::AdjustClientRect(TRect& Rect) {
    int inset = FBorderWidth;
    if (FBevelOuter != bvNone) {
        inset += FBevelWidth;
    }
    if (FBevelInner != bvNone) {
        inset += FBevelWidth;
    }
    Rect = TRect{Rect.left + inset, Rect.top + inset, Rect.right - inset, Rect.bottom - inset};
}

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
    auto* brush = Canvas->Brush();
    // The loop stops early once the rectangle has no area left, so an oversized Width simply fills
    // it.
    for (int i = 0; i < Width && Rect.width() > 0 && Rect.height() > 0; ++i) {
        brush->SetColor(TopColor);
        // The top and left edges stop one pixel short of the far corners, so the bottom and right
        // edges, drawn second, own those corners.
        Canvas->FillRect(TRect{Rect.left, Rect.top, Rect.right - 1, Rect.top + 1});
        Canvas->FillRect(TRect{Rect.left, Rect.top, Rect.left + 1, Rect.bottom - 1});
        brush->SetColor(BottomColor);
        Canvas->FillRect(TRect{Rect.left, Rect.bottom - 1, Rect.right, Rect.bottom});
        Canvas->FillRect(TRect{Rect.right - 1, Rect.top, Rect.right, Rect.bottom});
        Rect = TRect{Rect.left + 1, Rect.top + 1, Rect.right - 1, Rect.bottom - 1};
    }
}

void TCustomPanel::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvRaised) {
            Frame3D(canvas, r, clBtnHighlight, clBtnShadow, FBevelWidth);
        } else if (cut == bvLowered) {
            Frame3D(canvas, r, clBtnShadow, clBtnHighlight, FBevelWidth);
        }
    };
    // The painting order matches AdjustClientRect's insets: outer bevel, border in the panel
    // colour, inner bevel, then the fill. Since r shrinks at each step, the caption is laid out
    // inside all three layers.
    bevel(FBevelOuter);
    if (FBorderWidth > 0) {
        Frame3D(canvas, r, Color(), Color(), FBorderWidth);
    }
    bevel(FBevelInner);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    if (!Caption().empty()) {
        canvas->Font()->Assign(*Font());
        // A clear brush keeps TextRect from overwriting the face that was just filled behind the
        // glyphs.
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextRect(r, Caption(), FAlignment, platform::TextVAlign::Center);
    }
}

// === TImage =====================================================================

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    FWidth = 105;
    FHeight = 105;
    // Any change to the picture reapplies Transparent and AutoSize and then repaints.
    FPicture->OnChange = [this](TObject*) { PictureChanged(); };
}

void TImage::PictureChanged() {
    FPicture->Bitmap()->SetTransparent(FTransparent);
    // AutoSize only resizes to a non-empty bitmap, so clearing the picture leaves the control at
    // its last size.
    if (FAutoSize && !FPicture->Bitmap()->Empty()) {
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    }
    Invalidate();
}

void TImage::SetAutoSize(bool Value) {
    if (Value != FAutoSize) {
        FAutoSize = Value;
        PictureChanged();
    }
}

void TImage::SetTransparent(bool Value) {
    if (Value != FTransparent) {
        FTransparent = Value;
        PictureChanged();
    }
}

void TImage::SetCenter(bool Value) {
    if (Value != FCenter) {
        FCenter = Value;
        Invalidate();
    }
}

void TImage::SetStretch(bool Value) {
    if (Value != FStretch) {
        FStretch = Value;
        Invalidate();
    }
}

void TImage::Paint() {
    const TBitmap& bitmap = *FPicture->Bitmap();
    if (bitmap.Empty()) {
        return;
    }
    // Stretching is used only for opaque images; a transparent image is drawn at its own size, at
    // the origin or centred, even when Stretch is set.
    if (FStretch && !FTransparent) {
        Canvas()->DrawPixels(TRect{0, 0, Width(), Height()}, bitmap.Image().pixels.data(), bitmap.Width(),
                             bitmap.Height(), bitmap.Width());
        return;
    }
    // Centring gives negative offsets when the bitmap is larger than the control. For example, a
    // 200-wide bitmap in a 105-wide image starts at x = (105 - 200) / 2 = -47, which clips both
    // sides.
    const int x = FCenter ? (Width() - bitmap.Width()) / 2 : 0;
    const int y = FCenter ? (Height() - bitmap.Height()) / 2 : 0;
    Canvas()->Draw(x, y, bitmap);
}

// === TTimer =====================================================================

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { UpdateTimer(); }

TTimer::~TTimer() {
    // Unregisters only from the application it registered with, and only while that application is
    // still the global Application.
    if (FId && FApplication && FApplication == Application) {
        FApplication->UnregisterTimer(FId);
    }
}

void TTimer::SetEnabled(bool Value) {
    if (Value != FEnabled) {
        FEnabled = Value;
        UpdateTimer();
    }
}

void TTimer::SetInterval(unsigned Value) {
    if (Value != FInterval) {
        FInterval = Value;
        UpdateTimer();
    }
}

void TTimer::UpdateTimer() {
    // Without an application an enabled timer with an interval cannot run, so this throws. A
    // disabled timer, or one with Interval 0, is accepted and registers on a later setter call
    // once an application exists.
    if (!Application) {
        if (FEnabled && FInterval > 0) {
            throw EInvalidOperation("A timer needs the application object");
        }
        return;
    }
    // The id is taken once and then kept. Later changes reuse it, so setTimer restarts the
    // countdown under the same id.
    if (!FId) {
        FApplication = Application;
        FId = Application->RegisterTimer(this);
    }
    auto& ws = WindowSystem();
    if (FEnabled && FInterval > 0) {
        ws.setTimer(FApplication->Handle(), FId, FInterval);
    } else {
        ws.killTimer(FApplication->Handle(), FId);
    }
}

void TTimer::Timer() {
    // Ticks that arrive after Enabled went false are ignored.
    if (FEnabled && OnTimer) {
        OnTimer(this);
    }
}
