/*
 * Draws into a window's pixel surface, which the canvas holds. Every write goes through plot or
 * fillClipped, so nothing lands outside the surface. Colours arrive as COLORREF and pixelOf turns
 * them into surface pixels. Bitmap and pixel-array sources are already in surface order and only
 * lose their top byte. Text is measured by counting lead bytes and drawn as a filled box, then
 * recorded through the sink when one was given.
 */
#include "platform/headless/SurfaceCanvas.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

std::uint32_t SurfaceCanvas::pixelOf(Color color) {
    // Moves red to bits 16-23 and blue to the low byte: red 0x12, green 0x34, blue 0x56 become
    // 0x00123456.
    return (std::uint32_t(redOf(color)) << 16) | (std::uint32_t(greenOf(color)) << 8) | blueOf(color);
}

Size SurfaceCanvas::measure(const std::string& utf8, const Font& font) {
    // Adds one width per lead byte and skips continuation bytes, so each code point counts once.
    // At height 12, "é" (two bytes) adds 12 and "a" adds 6.
    std::int32_t width = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: counted with its lead byte
        }
        width += byte < 0x80 ? font.height / 2 : font.height;
    }
    return {width, font.height};
}

void SurfaceCanvas::plot(std::int32_t x, std::int32_t y, std::uint32_t pixel) {
    // The one bounds check for single-pixel writes, so callers may pass any coordinate.
    if (x >= 0 && y >= 0 && x < m_surface.width && y < m_surface.height) {
        m_surface.pixels[std::size_t(y) * std::size_t(m_surface.width) + std::size_t(x)] = pixel;
    }
}

void SurfaceCanvas::fillClipped(const Rect& r, const Rect& clip, std::uint32_t pixel) {
    // Intersects r with clip and with the surface. An empty result draws nothing: no rows when top
    // reaches bottom, and the max keeps a row's end from falling before its start.
    const std::int32_t left = std::max({r.left, clip.left, 0});
    const std::int32_t top = std::max({r.top, clip.top, 0});
    const std::int32_t right = std::min({r.right, clip.right, m_surface.width});
    const std::int32_t bottom = std::min({r.bottom, clip.bottom, m_surface.height});
    for (std::int32_t y = top; y < bottom; ++y) {
        std::uint32_t* row = m_surface.pixels.data() + std::size_t(y) * std::size_t(m_surface.width);
        std::fill(row + left, row + std::max(left, right), pixel);
    }
}

void SurfaceCanvas::fillRect(const Rect& r, Color color) {
    fillClipped(r, {0, 0, m_surface.width, m_surface.height}, pixelOf(color));
}

void SurfaceCanvas::line(Point from, Point to, Color color) {
    // A DDA along the longer axis, the minor coordinate rounded to the
    // nearest pixel; the end point is left out, as GDI's LineTo does. Only
    // the steps that can land on the surface are walked, so far-off
    // coordinates cost nothing.
    const std::uint32_t pixel = pixelOf(color);
    // Differences are taken in 64 bits, so coordinates at the int32 limits cannot overflow.
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    const std::int64_t dy = std::int64_t(to.y) - from.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
    // A zero-length line draws nothing, since its only point is the end point, which is left out.
    if (steps == 0) {
        return;
    }
    const std::int64_t majorStart = xMajor ? from.x : from.y;
    const std::int64_t majorDir = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorStart = xMajor ? from.y : from.x;
    const std::int64_t minorDelta = xMajor ? dy : dx;
    const std::int64_t majorLimit = xMajor ? m_surface.width : m_surface.height;

    // Steps i with majorStart + i * majorDir inside [0, majorLimit).
    std::int64_t first = 0;
    std::int64_t last = steps;  // exclusive
    if (majorDir > 0) {
        first = std::max<std::int64_t>(first, -majorStart);
        last = std::min<std::int64_t>(last, majorLimit - majorStart);
    } else {
        first = std::max<std::int64_t>(first, majorStart - (majorLimit - 1));
        last = std::min<std::int64_t>(last, majorStart + 1);
    }
    for (std::int64_t i = first; i < last; ++i) {
        // Rounds i * |minorDelta| / steps to the nearest value, halves upward, before the sign is
        // applied. From (0,0) to (4,2), steps is 4 and x 0..3 get y 0, 1, 1, 2.
        const std::int64_t num = 2 * i * std::llabs(minorDelta) + steps;
        const std::int64_t offset = num / (2 * steps);
        const std::int64_t minor = minorStart + (minorDelta < 0 ? -offset : offset);
        const std::int64_t major = majorStart + i * majorDir;
        if (xMajor) {
            // The minor coordinate is checked before narrowing to int32, since it can lie far
            // outside the surface.
            if (minor >= 0 && minor < m_surface.height) {
                plot(std::int32_t(major), std::int32_t(minor), pixel);
            }
        } else if (minor >= 0 && minor < m_surface.width) {
            plot(std::int32_t(minor), std::int32_t(major), pixel);
        }
    }
}

void SurfaceCanvas::drawText(const Rect& r, const std::string& utf8, const Font& font, TextAlign align,
                             TextVAlign valign) {
    // Places the box by the measured extent, and centring rounds toward zero. "Ab" at 12 px in a
    // rectangle 30 wide starts 9 to the right of its left edge.
    const Size extent = measure(utf8, font);
    std::int32_t left = r.left;
    if (align == TextAlign::Center) {
        left = r.left + (r.width() - extent.width) / 2;
    } else if (align == TextAlign::Right) {
        left = r.right - extent.width;
    }
    std::int32_t top = r.top;
    if (valign == TextVAlign::Center) {
        top = r.top + (r.height() - extent.height) / 2;
    } else if (valign == TextVAlign::Bottom) {
        top = r.bottom - extent.height;
    }
    const Rect box{left, top, left + extent.width, top + extent.height};
    // The fill is clipped to r and to the surface, while the record keeps the unclipped box.
    fillClipped(box, r, pixelOf(font.color));
    if (m_sink) {
        m_sink(TextRecord{m_window, utf8, r, box, font, align, valign});
    }
}

void SurfaceCanvas::drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap, bool useTransparent,
                               std::uint32_t transparent) {
    // Draws nothing when the pixel vector is shorter than width times height. Negative sizes count
    // as zero.
    if (bitmap.pixels.size() < std::size_t(std::max(bitmap.width, 0)) * std::size_t(std::max(bitmap.height, 0))) {
        return;
    }
    for (std::int32_t row = 0; row < bitmap.height; ++row) {
        const std::int64_t ty = std::int64_t(y) + row;
        if (ty < 0 || ty >= m_surface.height) {
            continue;
        }
        for (std::int32_t col = 0; col < bitmap.width; ++col) {
            // Both the pixel and the transparent key lose their top byte, so only the colour
            // decides transparency.
            const std::uint32_t p = bitmap.at(col, row) & 0x00FFFFFFu;
            if (useTransparent && p == (transparent & 0x00FFFFFFu)) {
                continue;
            }
            const std::int64_t tx = std::int64_t(x) + col;
            if (tx >= 0 && tx < m_surface.width) {
                plot(std::int32_t(tx), std::int32_t(ty), p);
            }
        }
    }
}

void SurfaceCanvas::drawPixels(const Rect& dest, const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                               std::int32_t stride) {
    // Draws nothing for a null or empty source, an empty destination, or a stride smaller than the
    // width.
    if (!pixels || width <= 0 || height <= 0 || stride < width || dest.width() <= 0 || dest.height() <= 0) {
        return;
    }
    const std::int32_t left = std::max(dest.left, 0);
    const std::int32_t top = std::max(dest.top, 0);
    const std::int32_t right = std::min(dest.right, m_surface.width);
    const std::int32_t bottom = std::min(dest.bottom, m_surface.height);
    for (std::int32_t y = top; y < bottom; ++y) {
        // Nearest-neighbour scaling, rounded down: a 2-wide source stretched over 4 pixels gives
        // source columns 0, 0, 1, 1. Offsets are taken from dest.left and dest.top, so clipping
        // part of dest does not shift the image.
        const std::int64_t sy = std::int64_t(y - dest.top) * height / dest.height();
        for (std::int32_t x = left; x < right; ++x) {
            const std::int64_t sx = std::int64_t(x - dest.left) * width / dest.width();
            plot(x, y, pixels[std::size_t(sy) * std::size_t(stride) + std::size_t(sx)] & 0x00FFFFFFu);
        }
    }
}

}  // namespace platform
