#pragma once

// Drawing on a window. The class library paints its own controls (panels,
// labels, images, flat buttons, the player's stage) through this interface;
// the real backend draws with GDI, the simulated one into a pixel surface
// that tests read back.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

struct Font {
    std::string name = "宋体";  // UTF-8
    std::int32_t height = 12;    // character height in pixels
    Color color = 0;
    bool bold = false;

    friend bool operator==(const Font&, const Font&) = default;
};

// A 32-bit picture, rows top-down, each pixel 0x00RRGGBB (no alpha).
struct Bitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(std::int32_t x, std::int32_t y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Text placement inside a rectangle, as DrawText's flags.
enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

class Canvas {
public:
    virtual ~Canvas() = default;

    // Fills the rectangle: left and top edges included, right and bottom
    // left out (as Windows' FillRect).
    virtual void fillRect(const Rect& r, Color color) = 0;

    // A one-pixel line from `from` to `to`, the end point left out.
    virtual void line(Point from, Point to, Color color) = 0;

    // One line of text in the rectangle; a transparent background leaves
    // what is behind the glyphs.
    virtual void drawText(const Rect& r, const std::string& utf8, const Font& font, TextAlign align,
                          TextVAlign valign) = 0;
    virtual Size textExtent(const std::string& utf8, const Font& font) = 0;

    // Copies a picture at (x, y); pixels equal to `transparent`, when set,
    // are left out.
    virtual void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap, bool useTransparent,
                            std::uint32_t transparent) = 0;

    // Stretches 32-bit pixels (0x00RRGGBB, `stride` pixels per row) into the
    // destination rectangle: the player's stage, one blit per frame.
    virtual void drawPixels(const Rect& dest, const std::uint32_t* pixels, std::int32_t width,
                            std::int32_t height, std::int32_t stride) = 0;
};

}  // namespace platform
