/*
 * Converts colours, keeps font and bitmap state, decodes uncompressed BMP data and draws through a
 * canvas. Font, bitmap and picture setters raise OnChange only when a value really changes.
 * TCanvas draws on a target given by Attach while painting; outside painting, a Lease gets a
 * target from Acquire for the length of one drawing call. Every drawing call first clips canvas
 * coordinates to FClip, then shifts them by FOrigin into device coordinates. TColor values hold
 * 0x00BBGGRR, while bitmap pixels hold 0x00RRGGBB, so colours are swapped on their way in and out.
 */
#include "components/Graphics.h"

#include <cstring>

// --- colours ----------------------------------------------------------------

platform::Color ColorToRGB(TColor Color) {
    // The default scheme of current Windows, by colour index.
    static constexpr platform::Color system[] = {
        platform::rgb(200, 200, 200),  // scroll bar
        platform::rgb(0, 0, 0),        // desktop
        platform::rgb(153, 180, 209),  // active caption
        platform::rgb(191, 205, 219),  // inactive caption
        platform::rgb(240, 240, 240),  // menu
        platform::rgb(255, 255, 255),  // window
        platform::rgb(100, 100, 100),  // window frame
        platform::rgb(0, 0, 0),        // menu text
        platform::rgb(0, 0, 0),        // window text
        platform::rgb(0, 0, 0),        // caption text
        platform::rgb(180, 180, 180),  // active border
        platform::rgb(244, 247, 252),  // inactive border
        platform::rgb(171, 171, 171),  // application workspace
        platform::rgb(51, 153, 255),   // highlight
        platform::rgb(255, 255, 255),  // highlight text
        platform::rgb(240, 240, 240),  // button face
        platform::rgb(160, 160, 160),  // button shadow
        platform::rgb(109, 109, 109),  // grey text
        platform::rgb(0, 0, 0),        // button text
        platform::rgb(0, 0, 0),        // inactive caption text
        platform::rgb(255, 255, 255),  // button highlight
        platform::rgb(105, 105, 105),  // 3-D dark shadow
        platform::rgb(227, 227, 227),  // 3-D light
        platform::rgb(0, 0, 0),        // tooltip text
        platform::rgb(255, 255, 225),  // tooltip background
    };
    // With the high bit set, the low byte indexes the table above: 0x8000000F gives index 15, the
    // button face. An index past the table's 25 entries gives black; any other colour keeps only
    // its low 24 bits.
    const auto value = std::uint32_t(Color);
    if (value & 0x80000000u) {
        const auto index = value & 0xFFu;
        return index < std::size(system) ? system[index] : platform::rgb(0, 0, 0);
    }
    return value & 0x00FFFFFFu;
}

// --- font -------------------------------------------------------------------

TFont::TFont() {
    // The name and height start from a default-constructed platform font, so a new TFont matches
    // what the platform uses.
    const platform::Font defaults;
    FName = defaults.name;
    FHeight = defaults.height;
}

// Like the other setters, this raises OnChange only on a real change, so setting the same value
// again stays silent.
void TFont::SetName(const std::string& Value) {
    if (Value != FName) {
        FName = Value;
        Changed();
    }
}

void TFont::SetHeight(int Value) {
    // A negative height is stored as its magnitude, so -16 and 16 give the same font.
    if (Value < 0) {
        Value = -Value;
    }
    if (Value != FHeight) {
        FHeight = Value;
        Changed();
    }
}

// Converts the pixel height at 96 pixels per inch to points, rounding to the nearest point: a
// height of 16 gives 1200/96, which is 12.
int TFont::Size() const { return (FHeight * 72 + 48) / 96; }

// Converts points back to pixels, rounding to the nearest pixel: size 12 gives 1188/72, which is
// 16; a negative size uses its magnitude.
void TFont::SetSize(int Value) { SetHeight((std::abs(Value) * 96 + 36) / 72); }

void TFont::SetColor(TColor Value) {
    if (Value != FColor) {
        FColor = Value;
        Changed();
    }
}

void TFont::SetStyle(TFontStyles Value) {
    if (!(Value == FStyle)) {
        FStyle = Value;
        Changed();
    }
}

// Copies all four properties and raises a single OnChange; nothing happens when they already
// match, which also covers assigning a font to itself.
void TFont::Assign(const TFont& Source) {
    if (SameAs(Source)) {
        return;
    }
    FName = Source.FName;
    FHeight = Source.FHeight;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    Changed();
}

bool TFont::SameAs(const TFont& Other) const {
    return FName == Other.FName && FHeight == Other.FHeight && FColor == Other.FColor && FStyle == Other.FStyle;
}

// Only the bold style reaches the platform font; the colour is resolved through ColorToRGB, so
// system colours work.
platform::Font TFont::Native() const {
    platform::Font f;
    f.name = FName;
    f.height = FHeight;
    f.color = ColorToRGB(FColor);
    f.bold = FStyle.Contains(fsBold);
    return f;
}

void TFont::Changed() {
    if (OnChange) {
        OnChange(this);
    }
}

// --- bitmap -----------------------------------------------------------------

namespace {

// 0x00BBGGRR <-> 0x00RRGGBB
std::uint32_t swapRedBlue(std::uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Both SetSize and LoadFromMemory reject larger sides.
constexpr std::int32_t kMaxBitmapSide = 16384;
// Only LoadFromMemory checks this total pixel count.
constexpr std::int64_t kMaxBitmapPixels = 64ll * 1024 * 1024;

}  // namespace

// Zero sizes are allowed and leave the bitmap empty. Any accepted size clears every pixel to 0, so
// the previous picture is lost.
void TBitmap::SetSize(int AWidth, int AHeight) {
    if (AWidth < 0 || AHeight < 0 || AWidth > kMaxBitmapSide || AHeight > kMaxBitmapSide) {
        throw EInvalidGraphic("Invalid bitmap size");
    }
    FImage.width = AWidth;
    FImage.height = AHeight;
    FImage.pixels.assign(std::size_t(AWidth) * std::size_t(AHeight), 0);
    Changed();
}

// Reading outside the bitmap gives clNone. Inside it, the stored RRGGBB value is swapped back to
// TColor order.
TColor TBitmap::Pixels(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= FImage.width || Y >= FImage.height) {
        return clNone;
    }
    return TColor(swapRedBlue(FImage.at(X, Y)));
}

// Writes outside the bitmap are ignored without an OnChange. System colours are resolved before
// the value is stored.
void TBitmap::SetPixels(int X, int Y, TColor Value) {
    if (X < 0 || Y < 0 || X >= FImage.width || Y >= FImage.height) {
        return;
    }
    FImage.pixels[std::size_t(Y) * std::size_t(FImage.width) + std::size_t(X)] = swapRedBlue(ColorToRGB(Value));
    Changed();
}

void TBitmap::SetTransparent(bool Value) {
    if (Value != FTransparent) {
        FTransparent = Value;
        Changed();
    }
}

// The bottom-left pixel sets the transparent colour, because rows are stored top row first.
TColor TBitmap::TransparentColor() const {
    if (Empty()) {
        return clNone;
    }
    return Pixels(0, FImage.height - 1);
}

// Assigning a bitmap to itself returns early, so it raises no OnChange.
void TBitmap::Assign(const TBitmap& Source) {
    if (&Source == this) {
        return;
    }
    FImage = Source.FImage;
    FTransparent = Source.FTransparent;
    Changed();
}

// The pixel count must equal width times height. On a bad size it throws and keeps the current
// image.
void TBitmap::SetImage(platform::Bitmap Image) {
    if (Image.width < 0 || Image.height < 0 ||
        Image.pixels.size() != std::size_t(Image.width) * std::size_t(Image.height)) {
        throw EInvalidGraphic("Invalid bitmap size");
    }
    FImage = std::move(Image);
    Changed();
}

void TBitmap::Changed() {
    if (OnChange) {
        OnChange(this);
    }
}

// Reads a BMP file: a 14-byte file header, then an info header of at least 40 bytes, then an
// optional palette and the pixel rows. All fields are little-endian.
void TBitmap::LoadFromMemory(const std::uint8_t* Data, std::size_t Size) {
    auto u16 = [&](std::size_t at) { return std::uint32_t(Data[at]) | (std::uint32_t(Data[at + 1]) << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    auto fail = [](const char* why) { throw EInvalidGraphic(std::string("Bitmap image is not valid: ") + why); };

    // At least 54 bytes are needed so that every fixed field read below, up to colorsUsed at
    // offset 46, lies inside Data.
    if (!Data || Size < 14 + 40 || Data[0] != 'B' || Data[1] != 'M') {
        fail("no bitmap header");
    }
    const std::uint32_t pixelOffset = u32(10);
    const std::uint32_t headerSize = u32(14);
    // The palette starts right after the info header, so that header must fit inside the data.
    if (headerSize < 40 || 14 + std::uint64_t(headerSize) > Size) {
        fail("unsupported header");
    }
    const auto width = std::int32_t(u32(18));
    const auto rawHeight = std::int32_t(u32(22));
    const std::uint32_t bitCount = u16(28);
    const std::uint32_t compression = u32(30);
    std::uint32_t colorsUsed = u32(46);
    // A negative stored height means the rows run top-down. Otherwise the first stored row is the
    // bottom one.
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -std::int64_t(rawHeight) : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        std::int64_t(width) * height > kMaxBitmapPixels) {
        fail("bad size");
    }
    // Besides uncompressed data, only 32-bit bitfields are accepted. For those, bytes 0 to 2 of
    // each pixel are read as blue, green and red, and byte 3 is dropped.
    const bool bitfields32 = compression == 3 && bitCount == 32;
    if (compression != 0 && !bitfields32) {
        fail("compressed");
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
        fail("unsupported depth");
    }
    std::vector<std::uint32_t> palette;
    // A colour count of 0, or one that is too large, means a full table of 2^bitCount entries. The
    // table always has that full size, so every index in the pixel data is in range; entries the
    // file doesn't give stay black.
    if (bitCount <= 8) {
        const std::uint32_t maxColors = 1u << bitCount;
        if (colorsUsed == 0 || colorsUsed > maxColors) {
            colorsUsed = maxColors;
        }
        const std::uint64_t paletteAt = 14 + std::uint64_t(headerSize);
        if (paletteAt + std::uint64_t(colorsUsed) * 4 > Size) {
            fail("short palette");
        }
        palette.resize(maxColors, 0);
        for (std::uint32_t i = 0; i < colorsUsed; ++i) {
            const auto at = std::size_t(paletteAt + i * 4);
            palette[i] = (std::uint32_t(Data[at + 2]) << 16) | (std::uint32_t(Data[at + 1]) << 8) | Data[at];
        }
    }
    // Each row is padded to a multiple of 4 bytes: width 10 at 24 bits is 240 bits, which rounds
    // up to 8 words, or 32 bytes.
    const std::uint64_t rowBytes = ((std::uint64_t(width) * bitCount + 31) / 32) * 4;
    // Checking pixelOffset first keeps Size - pixelOffset from wrapping around.
    if (pixelOffset > Size || rowBytes * std::uint64_t(height) > Size - pixelOffset) {
        fail("short pixel data");
    }

    platform::Bitmap image;
    image.width = width;
    image.height = std::int32_t(height);
    image.pixels.resize(std::size_t(width) * std::size_t(height));
    // Stored row r lands on image row r when the data is top-down, else on row height-1-r, so the
    // image always starts with its top row.
    for (std::int64_t row = 0; row < height; ++row) {
        const std::uint8_t* src = Data + pixelOffset + rowBytes * std::uint64_t(row);
        const std::int64_t y = topDown ? row : height - 1 - row;
        std::uint32_t* dst = image.pixels.data() + std::size_t(y) * std::size_t(width);
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            switch (bitCount) {
            // At 1 bit per pixel, the most significant bit of each byte is the leftmost pixel; at
            // 4 bits, the high nibble comes first.
            case 1:
                pixel = palette[(src[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                pixel = palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
                break;
            case 8:
                pixel = palette[src[x]];
                break;
            case 24:
                pixel = (std::uint32_t(src[x * 3 + 2]) << 16) | (std::uint32_t(src[x * 3 + 1]) << 8) | src[x * 3];
                break;
            case 32:
                pixel = (std::uint32_t(src[x * 4 + 2]) << 16) | (std::uint32_t(src[x * 4 + 1]) << 8) | src[x * 4];
                break;
            }
            dst[x] = pixel;
        }
    }
    // The image is replaced only after a full decode, so a failure leaves the previous image in
    // place.
    FImage = std::move(image);
    Changed();
}

// Each change to the bitmap is passed on as the picture's OnChange, with the picture as sender.
TPicture::TPicture() : FBitmap(std::make_unique<TBitmap>()) {
    FBitmap->OnChange = [this](TObject*) {
        if (OnChange) {
            OnChange(this);
        }
    };
}

// --- canvas -----------------------------------------------------------------

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

// While attached, all drawing goes to Target. The clip is in canvas coordinates, and the origin is
// added to reach the target's coordinates.
void TCanvas::Attach(platform::Canvas* Target, TPoint Origin, TRect Clip) {
    FTarget = Target;
    FOrigin = Origin;
    FClip = Clip;
}

// After Detach, drawing calls fall back to fetching a target through Acquire.
void TCanvas::Detach() { FTarget = nullptr; }

// Outside painting the target is fetched for one drawing call (nested
// calls share it) and let go when that call ends.
class TCanvas::Lease {
public:
    // The depth is counted only when no target is attached, and only the outermost lease calls
    // Acquire. Without Acquire the target is null, and callers then skip drawing.
    explicit Lease(TCanvas& c) : FCanvas(c) {
        if (!c.FTarget && c.FLeaseDepth++ == 0 && c.Acquire) {
            c.FOwnTarget = c.Acquire();
        }
        FTarget = c.FTarget ? c.FTarget : c.FOwnTarget.get();
    }
    // The last lease to end frees the fetched target.
    ~Lease() {
        if (!FCanvas.FTarget && --FCanvas.FLeaseDepth == 0) {
            FCanvas.FOwnTarget.reset();
        }
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    platform::Canvas* get() const { return FTarget; }

private:
    TCanvas& FCanvas;
    platform::Canvas* FTarget = nullptr;
};

// Intersects R with the clip, then shifts it by the origin; an empty result gives a zero
// rectangle. Clip {0,0,100,50}, origin {10,20} and R {-5,10,30,80} give {0,10,30,50}, then
// {10,30,40,70}.
TRect TCanvas::ToDevice(const TRect& R) const {
    TRect r{std::max(R.left, FClip.left), std::max(R.top, FClip.top), std::min(R.right, FClip.right),
            std::min(R.bottom, FClip.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        return TRect{};
    }
    return TRect{r.left + FOrigin.x, r.top + FOrigin.y, r.right + FOrigin.x, r.bottom + FOrigin.y};
}

// A clear brush fills nothing.
void TCanvas::FillRect(const TRect& R) {
    if (FBrush.Style() == bsClear) {
        return;
    }
    const TRect d = ToDevice(R);
    if (d.width() <= 0 || d.height() <= 0) {
        return;
    }
    Lease lease(*this);
    if (auto* t = lease.get()) {
        t->fillRect(d, ColorToRGB(FBrush.Color()));
    }
}

// Draws a 1-pixel border in the brush colour as four thin fills. The style is forced to solid, so
// even a clear brush draws the frame, and the old style is restored afterwards.
void TCanvas::FrameRect(const TRect& R) {
    if (R.width() <= 0 || R.height() <= 0) {
        return;
    }
    const TBrushStyle style = FBrush.Style();
    FBrush.SetStyle(bsSolid);
    FillRect(TRect{R.left, R.top, R.right, R.top + 1});
    FillRect(TRect{R.left, R.bottom - 1, R.right, R.bottom});
    FillRect(TRect{R.left, R.top, R.left + 1, R.bottom});
    FillRect(TRect{R.right - 1, R.top, R.right, R.bottom});
    FBrush.SetStyle(style);
}

// Fills the interior, inset by 1, with the brush, then frames the outline in the pen colour. The
// brush colour and style are restored afterwards.
void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    FillRect(TRect{X1 + 1, Y1 + 1, X2 - 1, Y2 - 1});
    const TColor brush = FBrush.Color();
    const TBrushStyle style = FBrush.Style();
    FBrush.SetColor(FPen.Color());
    FrameRect(TRect{X1, Y1, X2, Y2});
    FBrush.SetColor(brush);
    FBrush.SetStyle(style);
}

void TCanvas::MoveTo(int X, int Y) { FPenPos = TPoint{X, Y}; }

// The pen moves to X, Y even when the line itself is left out.
void TCanvas::LineTo(int X, int Y) {
    const TPoint from = FPenPos;
    FPenPos = TPoint{X, Y};
    // Lines are clipped only as a whole: one outside the clip is left out.
    if (!FClip.contains(from) && !FClip.contains(TPoint{X, Y})) {
        return;
    }
    Lease lease(*this);
    if (auto* t = lease.get()) {
        t->line(TPoint{from.x + FOrigin.x, from.y + FOrigin.y}, TPoint{X + FOrigin.x, Y + FOrigin.y},
                ColorToRGB(FPen.Color()));
    }
}

// Gives {0,0} when no target is available.
TPoint TCanvas::TextExtent(const std::string& Text) {
    Lease lease(*this);
    if (auto* t = lease.get()) {
        const auto size = t->textExtent(Text, FFont.Native());
        return TPoint{size.width, size.height};
    }
    return TPoint{};
}

// Paints the text's background with the brush first; a clear brush leaves the background as it is.
// FillRect's own lease is nested in this one, so both use the same target. The text is drawn
// whenever any part of it falls inside the clip.
void TCanvas::TextOut(int X, int Y, const std::string& Text) {
    Lease lease(*this);
    auto* t = lease.get();
    if (!t) {
        return;
    }
    const auto font = FFont.Native();
    const auto size = t->textExtent(Text, font);
    const TRect r{X, Y, X + size.width, Y + size.height};
    FillRect(r);
    const TRect d = ToDevice(r);
    if (d.width() > 0 && d.height() > 0) {
        t->drawText(TRect{X + FOrigin.x, Y + FOrigin.y, X + FOrigin.x + size.width, Y + FOrigin.y + size.height},
                    Text, font, platform::TextAlign::Left, platform::TextVAlign::Top);
    }
}

// Unlike TextOut, this paints no background, and the text is limited to the clipped rectangle.
void TCanvas::TextRect(const TRect& R, const std::string& Text, TAlignment Alignment, platform::TextVAlign VAlign) {
    const TRect d = ToDevice(R);
    if (d.width() <= 0 || d.height() <= 0) {
        return;
    }
    Lease lease(*this);
    auto* t = lease.get();
    if (!t) {
        return;
    }
    const auto align = Alignment == taCenter         ? platform::TextAlign::Center
                       : Alignment == taRightJustify ? platform::TextAlign::Right
                                                     : platform::TextAlign::Left;
    t->drawText(d, Text, FFont.Native(), align, VAlign);
}

// The transparent key is the bottom-left pixel, resolved and swapped to the image's RRGGBB order.
// A fully visible bitmap is passed as it is; a partly visible one is first cut down to its visible
// part.
void TCanvas::Draw(int X, int Y, const TBitmap& Bitmap) {
    if (Bitmap.Empty()) {
        return;
    }
    Lease lease(*this);
    auto* t = lease.get();
    if (!t) {
        return;
    }
    const TRect whole{X, Y, X + Bitmap.Width(), Y + Bitmap.Height()};
    const TRect visible = ToDevice(whole);
    if (visible.width() <= 0 || visible.height() <= 0) {
        return;
    }
    const auto transparent = std::uint32_t(ColorToRGB(Bitmap.TransparentColor()));
    const auto key = ((transparent & 0xFF) << 16) | (transparent & 0xFF00) | ((transparent >> 16) & 0xFF);
    if (visible.width() == Bitmap.Width() && visible.height() == Bitmap.Height()) {
        t->drawBitmap(visible.left, visible.top, Bitmap.Image(), Bitmap.Transparent(), key);
        return;
    }
    // Partly clipped: copy the visible part.
    platform::Bitmap part;
    part.width = visible.width();
    part.height = visible.height();
    part.pixels.resize(std::size_t(part.width) * std::size_t(part.height));
    // This is where the visible part starts within the bitmap. For X = -3, origin 0 and clip left
    // 0, the visible part starts at device x 0, so sx is 3.
    const int sx = visible.left - FOrigin.x - X;
    const int sy = visible.top - FOrigin.y - Y;
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            part.pixels[std::size_t(y) * std::size_t(part.width) + std::size_t(x)] = Bitmap.Image().at(sx + x, sy + y);
        }
    }
    t->drawBitmap(visible.left, visible.top, part, Bitmap.Transparent(), key);
}

// Only the origin is applied here; the destination is not clipped to FClip.
void TCanvas::DrawPixels(const TRect& Dest, const std::uint32_t* Pixels, int Width, int Height, int Stride) {
    Lease lease(*this);
    if (auto* t = lease.get()) {
        t->drawPixels(TRect{Dest.left + FOrigin.x, Dest.top + FOrigin.y, Dest.right + FOrigin.x, Dest.bottom + FOrigin.y},
                      Pixels, Width, Height, Stride);
    }
}
