#pragma once

// Canvas over a GDI device context. The canvas draws on a context it is
// given and does not own it; the window system's paint and window canvases
// derive from it and give their context back when they go.

#include "platform/win32/WindowsApi.h"

#include "platform/Canvas.h"
#include "platform/win32/UniqueHandle.h"

namespace platform::win32 {

class GdiCanvas : public Canvas {
public:
    explicit GdiCanvas(HDC dc);
    ~GdiCanvas() override;

    void fillRect(const Rect& r, Color color) override;
    void line(Point from, Point to, Color color) override;
    void drawText(const Rect& r, const std::string& utf8, const Font& font, TextAlign align,
                  TextVAlign valign) override;
    Size textExtent(const std::string& utf8, const Font& font) override;
    void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap, bool useTransparent,
                    std::uint32_t transparent) override;
    void drawPixels(const Rect& dest, const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                    std::int32_t stride) override;

    HDC dc() const { return m_dc; }

    // A GDI font for a platform font: its face name and its character height
    // in pixels (a negative logical height, so that the internal leading is
    // not counted).
    static UniqueFont createFont(const Font& font);

private:
    HFONT fontFor(const Font& font);

    HDC m_dc;
    Font m_cachedFont;
    UniqueFont m_cachedHandle;
};

}  // namespace platform::win32
