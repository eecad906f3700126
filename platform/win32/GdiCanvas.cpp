/*
 * Implements the Canvas drawing calls on a borrowed GDI device context. Each call creates its own
 * brush, pen or bitmap and selects it only while it draws, through SelectedObject, so the
 * context's earlier objects are put back. Text is converted from UTF-8 to UTF-16 with toWide. One
 * GDI font is cached per canvas and is rebuilt only when the face, height or boldness changes.
 * Pictures reach GDI as top-down 32-bit DIBs whose memory layout already matches the 0x00RRGGBB
 * pixels; only the transparent colour key needs converting.
 */
#include "platform/win32/GdiCanvas.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/win32/TextConversion.h"

namespace platform::win32 {

namespace {

// Bitmap pixels are 0x00RRGGBB; GDI colours are 0x00BBGGRR.
COLORREF colorOfPixel(std::uint32_t pixel) {
    // Example: pixel 0x00112233 gives RGB(0x11, 0x22, 0x33), which GDI holds as 0x00332211.
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// A top-down 32-bit DIB header: the row layout of 0x00RRGGBB pixels in
// memory (blue, green, red, unused) is exactly BI_RGB's.
BITMAPINFO topDownInfo(std::int32_t width, std::int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the first row in memory the top row, as in Bitmap; a positive one
    // would draw the picture upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

GdiCanvas::GdiCanvas(HDC dc) : m_dc(dc) {}

GdiCanvas::~GdiCanvas() = default;

UniqueFont GdiCanvas::createFont(const Font& font) {
    LOGFONTW lf{};
    lf.lfHeight = -font.height;
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // lf was value-initialised, so the slot after the copied characters already holds the zero
    // that copy does not write.
    const std::wstring face = toWide(font.name);
    // LOGFONT holds at most 31 characters of face name and its zero.
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    return UniqueFont(CreateFontIndirectW(&lf));
}

HFONT GdiCanvas::fontFor(const Font& font) {
    // Only the face, height and weight make the GDI font; the colour does not.
    if (!m_cachedHandle || m_cachedFont.name != font.name || m_cachedFont.height != font.height ||
        m_cachedFont.bold != font.bold) {
        // This assignment deletes the previous font. That font is not selected at this point,
        // because drawText and textExtent call fontFor before their SelectedObject exists, and
        // each SelectedObject puts the old font back before it goes. An empty handle from a failed
        // creation is tried again on the next call.
        m_cachedHandle = createFont(font);
        m_cachedFont = font;
    }
    return m_cachedHandle.get();
}

void GdiCanvas::fillRect(const Rect& r, Color color) {
    // FillRect takes the brush directly without selecting it, and the brush is deleted when the
    // call ends; the right and bottom edges are not filled.
    UniqueBrush brush(CreateSolidBrush(color));
    RECT rc{r.left, r.top, r.right, r.bottom};
    FillRect(m_dc, &rc, brush.get());
}

void GdiCanvas::line(Point from, Point to, Color color) {
    UniquePen pen(CreatePen(PS_SOLID, 1, color));
    // selected is destroyed before pen, since locals go in reverse order, so the pen is deselected
    // before it is deleted.
    SelectedObject selected(m_dc, pen.get());
    MoveToEx(m_dc, from.x, from.y, nullptr);
    LineTo(m_dc, to.x, to.y);  // leaves the end point out
}

void GdiCanvas::drawText(const Rect& r, const std::string& utf8, const Font& font, TextAlign align,
                         TextVAlign valign) {
    std::wstring text = toWide(utf8);
    SelectedObject selected(m_dc, fontFor(font));
    // Transparent mode paints only the glyphs; the mode and colour are restored afterwards so
    // later drawing on the shared context is unaffected.
    const int oldMode = SetBkMode(m_dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(m_dc, font.color);
    UINT flags = DT_SINGLELINE | DT_NOPREFIX;
    // DT_VCENTER and DT_BOTTOM take effect only with DT_SINGLELINE, which is always set here.
    flags |= align == TextAlign::Center ? DT_CENTER : align == TextAlign::Right ? DT_RIGHT : DT_LEFT;
    flags |= valign == TextVAlign::Center ? DT_VCENTER : valign == TextVAlign::Bottom ? DT_BOTTOM : DT_TOP;
    RECT rc{r.left, r.top, r.right, r.bottom};
    DrawTextW(m_dc, text.c_str(), int(text.size()), &rc, flags);
    SetTextColor(m_dc, oldColor);
    SetBkMode(m_dc, oldMode);
}

Size GdiCanvas::textExtent(const std::string& utf8, const Font& font) {
    std::wstring text = toWide(utf8);
    SelectedObject selected(m_dc, fontFor(font));
    SIZE size{};
    // If the call fails, size stays zero and {0, 0} is returned.
    GetTextExtentPoint32W(m_dc, text.c_str(), int(text.size()), &size);
    return {size.cx, size.cy};
}

void GdiCanvas::drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap, bool useTransparent,
                           std::uint32_t transparent) {
    // Example: a 4×3 bitmap with only 11 pixels draws nothing.
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() < std::size_t(bitmap.width) * std::size_t(bitmap.height)) {
        return;
    }
    const BITMAPINFO info = topDownInfo(bitmap.width, bitmap.height);
    if (!useTransparent) {
        // Copies every pixel opaquely at its own size.
        SetDIBitsToDevice(m_dc, x, y, DWORD(bitmap.width), DWORD(bitmap.height), 0, 0, 0, UINT(bitmap.height),
                          bitmap.pixels.data(), &info, DIB_RGB_COLORS);
        return;
    }
    // TransparentBlt works between device contexts: the picture goes into a
    // DIB section selected into a memory context first.
    UniqueMemoryDc memory(CreateCompatibleDC(m_dc));
    void* bits = nullptr;
    UniqueBitmap section(CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !section || !bits) {
        return;
    }
    // Exactly width×height pixels are copied; any further pixels in the vector are ignored.
    std::copy(bitmap.pixels.begin(), bitmap.pixels.begin() + std::ptrdiff_t(bitmap.width) * bitmap.height,
              static_cast<std::uint32_t*>(bits));
    GdiFlush();
    // Declared after memory and section, so it is destroyed first and deselects the section before
    // the section and the memory context are deleted.
    SelectedObject selected(memory.get(), section.get());
    // Pixels equal to the key are not drawn; the key is converted to COLORREF order so that it
    // compares against the section's pixels as GDI sees them.
    TransparentBlt(m_dc, x, y, bitmap.width, bitmap.height, memory.get(), 0, 0, bitmap.width, bitmap.height,
                   colorOfPixel(transparent));
}

void GdiCanvas::drawPixels(const Rect& dest, const std::uint32_t* pixels, std::int32_t width,
                           std::int32_t height, std::int32_t stride) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) {
        return;
    }
    // The DIB is `stride` pixels wide; only its first `width` columns are
    // the picture.
    const BITMAPINFO info = topDownInfo(stride, height);
    // COLORONCOLOR drops rows and columns when shrinking instead of blending them; the earlier
    // mode is restored afterwards.
    const int oldMode = SetStretchBltMode(m_dc, COLORONCOLOR);
    StretchDIBits(m_dc, dest.left, dest.top, dest.width(), dest.height(), 0, 0, width, height, pixels, &info,
                  DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(m_dc, oldMode);
}

}  // namespace platform::win32
