#pragma once

// A Canvas that draws into a window's pixel surface (0x00RRGGBB, rows top
// down, client coordinates), clipped to the surface. Text has no glyphs
// here: each drawText fills the text's box with the font colour and is
// recorded (text, rectangle, box, font, alignment) so tests can find it.
//
// Text metric (textExtent): the height is the font's height; each code
// point below U+0080 is half the height wide (rounded down), any other one
// the full height. "Ab" at 12 px is 12 x 12, "确定" 24 x 12.

#include <functional>
#include <memory>
#include <string>

#include "platform/Canvas.h"

namespace platform {

struct TextRecord {
    WindowHandle window = 0;
    std::string text;
    Rect rect;  // the rectangle given to drawText
    Rect box;   // where the text's box landed (before clipping)
    Font font;
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Top;
};

class SurfaceCanvas : public Canvas {
public:
    using TextSink = std::function<void(const TextRecord&)>;

    // The canvas keeps the surface alive: a window may go while its canvas
    // is still held.
    SurfaceCanvas(WindowHandle window, std::shared_ptr<Bitmap> surface, TextSink sink)
        : m_window(window), m_keep(std::move(surface)), m_surface(*m_keep), m_sink(std::move(sink)) {}

    void fillRect(const Rect& r, Color color) override;
    void line(Point from, Point to, Color color) override;
    void drawText(const Rect& r, const std::string& utf8, const Font& font, TextAlign align,
                  TextVAlign valign) override;
    Size textExtent(const std::string& utf8, const Font& font) override { return measure(utf8, font); }
    void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap, bool useTransparent,
                    std::uint32_t transparent) override;
    void drawPixels(const Rect& dest, const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                    std::int32_t stride) override;

    static Size measure(const std::string& utf8, const Font& font);
    // A COLORREF (0x00BBGGRR) as a surface pixel (0x00RRGGBB).
    static std::uint32_t pixelOf(Color color);

private:
    void plot(std::int32_t x, std::int32_t y, std::uint32_t pixel);
    void fillClipped(const Rect& r, const Rect& clip, std::uint32_t pixel);

    WindowHandle m_window;
    std::shared_ptr<Bitmap> m_keep;
    Bitmap& m_surface;
    TextSink m_sink;
};

}  // namespace platform
