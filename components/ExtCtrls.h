#pragma once

// Panels, images and timers.

#include <cstdint>
#include <memory>
#include <string>

#include "components/Controls.h"
#include "components/Graphics.h"

enum TBevelCut { bvNone, bvLowered, bvRaised };

// A container that paints its bevels, its colour and its caption
// (centred by default, in its font). Override Paint to draw more; call
// the inherited Paint first to keep the panel's own face.
class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);

    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

    // Aligned children share what the bevels and the border leave.
    void AdjustClientRect(TRect& Rect) override;
    void Paint() override;

private:
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TAlignment FAlignment = taCenter;
};

class TPanel : public TCustomPanel {
public:
    explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

// Draws a 3-D frame Width pixels wide inside Rect (top and left edges in
// TopColor, bottom and right in BottomColor) and shrinks Rect by it.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width);

// A windowless picture. With AutoSize the control takes the picture's
// size; with Transparent the picture's transparent colour (its bottom-left
// pixel) lets the parent show through.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);

    TPicture* Picture() { return FPicture.get(); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);

    void Paint() override;

private:
    void PictureChanged();
    std::unique_ptr<TPicture> FPicture;
    bool FAutoSize = false;
    bool FTransparent = false;
    bool FCenter = false;
    bool FStretch = false;
};

// A message-driven timer. Its countdown runs while Enabled and Interval
// is above 0; each tick raises OnTimer when assigned. Changing Interval or
// switching Enabled on restarts the countdown; assigning the value a
// property already has does nothing. Needs the application object (the
// ticks arrive at its window).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned Value);

    TNotifyEvent OnTimer;

    // One tick (called by the application window).
    void Timer();

private:
    void UpdateTimer();
    bool FEnabled = true;
    unsigned FInterval = 1000;
    std::uintptr_t FId = 0;
    class TApplication* FApplication = nullptr;
};
