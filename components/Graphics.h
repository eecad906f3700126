#pragma once

// Colours, fonts, pictures and the canvas controls paint on.
//
// TColor is the VCL colour: 0x00BBGGRR for a plain colour; the values with
// the high bit set name the system's colours (clBtnFace...). ColorToRGB
// resolves those from a fixed table (the default scheme of current
// Windows), since the library paints them itself.
//
// A TCanvas draws on a window through the platform's Canvas, shifted by an
// origin and clipped to a rectangle, so that a windowless control paints on
// its parent's window in its own coordinates.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/Classes.h"
#include "platform/Canvas.h"

using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours: the Windows colour index with the high bit set.
constexpr TColor SystemColor(int Index) { return TColor(std::uint32_t(0x80000000u) | std::uint32_t(Index)); }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

// The plain colour (0x00BBGGRR) a TColor paints with.
platform::Color ColorToRGB(TColor Color);
constexpr TColor RGB(int R, int G, int B) { return TColor(platform::rgb(std::uint8_t(R), std::uint8_t(G), std::uint8_t(B))); }

// --- font, brush, pen -------------------------------------------------------

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle>;

class TFont : public TObject {
public:
    TFont();
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    // Character height in pixels (a negative value is taken as its size).
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    // Size in points at 96 pixels per inch.
    int Size() const;
    void SetSize(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);

    void Assign(const TFont& Source);
    bool SameAs(const TFont& Other) const;
    // The platform's description of the font (colour resolved).
    platform::Font Native() const;

    TNotifyEvent OnChange;

private:
    void Changed();
    std::string FName;
    int FHeight;
    TColor FColor = clWindowText;
    TFontStyles FStyle;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TObject {
public:
    TColor Color() const { return FColor; }
    // Setting a colour makes the brush solid.
    void SetColor(TColor Value) {
        FColor = Value;
        FStyle = bsSolid;
    }
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value) { FStyle = Value; }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

class TPen : public TObject {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }

private:
    TColor FColor = clBlack;
};

// --- pictures ---------------------------------------------------------------

// A 32-bit picture (0x00RRGGBB pixels, rows top-down). Transparent pictures
// leave out the pixels of the transparent colour, which is the colour of
// the bottom-left pixel.
class TBitmap : public TObject {
public:
    int Width() const { return FImage.width; }
    int Height() const { return FImage.height; }
    bool Empty() const { return FImage.width <= 0 || FImage.height <= 0; }
    void SetSize(int AWidth, int AHeight);  // cleared to black
    // Pixels as TColor (0x00BBGGRR); out-of-range reads give clNone.
    TColor Pixels(int X, int Y) const;
    void SetPixels(int X, int Y, TColor Value);

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // The colour of the bottom-left pixel; clNone for an empty picture.
    TColor TransparentColor() const;

    // Reads a Windows bitmap file image (BITMAPFILEHEADER onwards):
    // uncompressed 1, 4, 8, 24 and 32 bits per pixel, bottom-up or
    // top-down. Raises EInvalidGraphic for anything else or a short image.
    void LoadFromMemory(const std::uint8_t* Data, std::size_t Size);
    void Assign(const TBitmap& Source);

    const platform::Bitmap& Image() const { return FImage; }
    void SetImage(platform::Bitmap Image);

    TNotifyEvent OnChange;

private:
    void Changed();
    platform::Bitmap FImage;
    bool FTransparent = false;
};

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// The picture of an image control: one bitmap.
class TPicture : public TObject {
public:
    TPicture();
    TBitmap* Bitmap() { return FBitmap.get(); }
    const TBitmap* Bitmap() const { return FBitmap.get(); }
    int Width() const { return FBitmap->Width(); }
    int Height() const { return FBitmap->Height(); }
    void Assign(const TBitmap& Source) { FBitmap->Assign(Source); }

    TNotifyEvent OnChange;

private:
    std::unique_ptr<TBitmap> FBitmap;
};

// --- canvas -----------------------------------------------------------------

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TCanvas : public TObject {
public:
    TCanvas();
    ~TCanvas() override;

    TBrush* Brush() { return &FBrush; }
    TPen* Pen() { return &FPen; }
    TFont* Font() { return &FFont; }

    // Fills with the brush (nothing when the brush is clear); right and
    // bottom edges left out.
    void FillRect(const TRect& R);
    // A one-pixel outline in the brush colour.
    void FrameRect(const TRect& R);
    // Outline in the pen colour, inside filled with the brush.
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);  // the end point is left out
    TPoint PenPos() const { return FPenPos; }
    // Text at (X, Y) in the font; a solid brush fills behind it first.
    void TextOut(int X, int Y, const std::string& Text);
    // Text placed inside a rectangle.
    void TextRect(const TRect& R, const std::string& Text, TAlignment Alignment, platform::TextVAlign VAlign);
    TPoint TextExtent(const std::string& Text);  // x = width, y = height
    int TextWidth(const std::string& Text) { return TextExtent(Text).x; }
    int TextHeight(const std::string& Text) { return TextExtent(Text).y; }
    void Draw(int X, int Y, const TBitmap& Bitmap);
    // Raw 0x00RRGGBB pixels stretched into a rectangle.
    void DrawPixels(const TRect& Dest, const std::uint32_t* Pixels, int Width, int Height, int Stride);

    // The drawing target: a platform canvas, the origin of this canvas's
    // coordinates in it and the clip rectangle (in this canvas's
    // coordinates). Set by the control that paints.
    void Attach(platform::Canvas* Target, TPoint Origin, TRect Clip);
    void Detach();
    bool Attached() const { return FTarget != nullptr; }
    // A canvas that is not attached fetches its target from here when it
    // draws outside painting (the control's window canvas).
    std::function<std::unique_ptr<platform::Canvas>()> Acquire;
    TPoint Origin() const { return FOrigin; }
    TRect ClipRect() const { return FClip; }
    void SetOrigin(TPoint Origin, TRect Clip) {
        FOrigin = Origin;
        FClip = Clip;
    }

private:
    class Lease;
    TRect ToDevice(const TRect& R) const;  // clipped, shifted

    TBrush FBrush;
    TPen FPen;
    TFont FFont;
    TPoint FPenPos;
    platform::Canvas* FTarget = nullptr;
    std::unique_ptr<platform::Canvas> FOwnTarget;
    int FLeaseDepth = 0;
    TPoint FOrigin;
    TRect FClip{-0x40000000, -0x40000000, 0x40000000, 0x40000000};
};
