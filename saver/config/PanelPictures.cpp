/*
 * Draws two bitmaps pixel by pixel: a monitor picture and a 16 by 16 open-folder glyph. The
 * monitor is built in layers on a white backdrop, first the case and then the stand, and later
 * layers overwrite earlier pixels. The glyph maps each letter of a row table to a colour. Each
 * drawing sets the bitmap's size before writing any pixel and marks the bitmap transparent last.
 */
#include "saver/config/PanelPictures.h"

namespace {

// A rounded rectangle, corners inclusive, with corner radius Radius.
struct TRoundRect {
    int Left, Top, Right, Bottom, Radius;

    // Clamps the point into the rectangle shrunk by Radius and tests the distance to that clamped
    // point. For body {2, 4, 181, 143, 7}, the corner pixel (2, 4) is 7 away on both axes, and 98
    // > 49, so it is outside; (2, 11) gives 49 and is inside.
    bool Contains(int X, int Y) const {
        if (X < Left || X > Right || Y < Top || Y > Bottom) {
            return false;
        }
        // Within a corner square the point must lie inside the corner's circle.
        const int cx = X < Left + Radius ? Left + Radius : X > Right - Radius ? Right - Radius : X;
        const int cy = Y < Top + Radius ? Top + Radius : Y > Bottom - Radius ? Bottom - Radius : Y;
        const int dx = X - cx, dy = Y - cy;
        return dx * dx + dy * dy <= Radius * Radius;
    }
    // Inside, with a 4-neighbour outside.
    bool OnEdge(int X, int Y) const {
        // Only the four direct neighbours count, so the edge is a ring one pixel wide.
        return Contains(X, Y) &&
               (!Contains(X - 1, Y) || !Contains(X + 1, Y) || !Contains(X, Y - 1) || !Contains(X, Y + 1));
    }
};

constexpr TColor Grey(int Level) { return TColor(Level | (Level << 8) | (Level << 16)); }

constexpr TColor kBackdrop = clWhite;
constexpr TColor kBody = Grey(200);
constexpr TColor kOutline = Grey(112);
constexpr TColor kHighlight = Grey(236);
constexpr TColor kShade = Grey(160);
constexpr TColor kStand = Grey(184);
constexpr TColor kLamp = TColor(0x00C800);  // green

// Bounds are inclusive; Right below Left draws nothing.
void Fill(TBitmap& Bitmap, int Left, int Top, int Right, int Bottom, TColor Color) {
    for (int y = Top; y <= Bottom; ++y) {
        for (int x = Left; x <= Right; ++x) {
            Bitmap.SetPixels(x, y, Color);
        }
    }
}

void DrawCase(TBitmap& Bitmap) {
    const TRoundRect body{2, 4, 181, 143, 7};
    // inner is body inset by one pixel, so its edge is the ring just inside the outline, drawn as
    // a bevel.
    const TRoundRect inner{3, 5, 180, 142, 6};
    for (int y = body.Top; y <= body.Bottom; ++y) {
        for (int x = body.Left; x <= body.Right; ++x) {
            if (!body.Contains(x, y)) {
                continue;
            }
            TColor color = kBody;
            // Pixels nearer the top left by summed distance are lit. Inner corner (3, 5) scores 0
            // against 314 and gets the highlight, while (180, 142) is the reverse and gets the
            // shade.
            if (body.OnEdge(x, y)) {
                color = kOutline;
            } else if (inner.OnEdge(x, y)) {
                // Lit from the top left.
                color = (x - inner.Left) + (y - inner.Top) < (inner.Right - x) + (inner.Bottom - y) ? kHighlight : kShade;
            }
            Bitmap.SetPixels(x, y, color);
        }
    }
    // The screen sits in a recess: shaded above and left, lit below and right.
    const TRect& s = kMonitorScreen;
    // The frame lies outside the screen's left and top but on its right column and bottom row, so
    // the black fill stops one pixel short there. The bottom row is drawn after the left column,
    // so the bottom-left corner ends lit.
    Fill(Bitmap, s.left - 1, s.top - 1, s.right, s.top - 1, kShade);
    Fill(Bitmap, s.left - 1, s.top - 1, s.left - 1, s.bottom, kShade);
    Fill(Bitmap, s.left - 1, s.bottom, s.right, s.bottom, kHighlight);
    Fill(Bitmap, s.right, s.top, s.right, s.bottom, kHighlight);
    Fill(Bitmap, s.left, s.top, s.right - 1, s.bottom - 1, clBlack);
    // The power lamp below the screen's right corner.
    Fill(Bitmap, 160, 134, 163, 135, kLamp);
}

// The neck starts at row 144, just below the case's last row, 143.
void DrawStand(TBitmap& Bitmap) {
    // The neck.
    for (int y = 144; y <= 151; ++y) {
        for (int x = 80; x <= 103; ++x) {
            Bitmap.SetPixels(x, y, x == 80 || x == 103 ? kOutline : kStand);
        }
    }
    // The foot: a plate widening towards the viewer.
    for (int y = 152; y <= 159; ++y) {
        // half grows by 2 per row: row 152 spans x 52..131 and row 159 spans 38..145, both centred
        // on 91.5 like the case's 2..181.
        const int half = 40 + (y - 152) * 2;
        for (int x = 92 - half; x <= 91 + half; ++x) {
            const bool edge = y == 159 || x == 92 - half || x == 91 + half;
            Bitmap.SetPixels(x, y, edge ? kOutline : y == 152 ? kHighlight : kBody);
        }
    }
}

// The glyph as rows of colour letters.
const char* const kFolderRows[16] = {
    "................",
    "..........kkk...",
    ".........k...k.k",
    "..............kk",
    ".kkkk........kkk",
    "kwyywk..........",
    "kywyyykkkkkkk...",
    "kyywyyyyyyyyk...",
    "kywyykkkkkkkkkkk",
    "kyyykyyyyyyyyyok",
    "kywkyyyyyyyyyok.",
    "kykyyyyyyyyyok..",
    "kkyyyyyyyyyyok..",
    "kkoooooooooook..",
    ".kkkkkkkkkkkkk..",
    "................",
};

// Any other letter, '.' included, becomes silver.
TColor GlyphColor(char Letter) {
    switch (Letter) {
        case 'k': return clBlack;
        case 'y': return clYellow;
        case 'o': return clOlive;
        case 'w': return clWhite;
        default: return clSilver;
    }
}

}  // namespace

void DrawMonitorPicture(TBitmap& Bitmap) {
    Bitmap.SetSize(kMonitorWidth, kMonitorHeight);
    Fill(Bitmap, 0, 0, kMonitorWidth - 1, kMonitorHeight - 1, kBackdrop);
    DrawCase(Bitmap);
    DrawStand(Bitmap);
    Bitmap.SetTransparent(true);
}

void DrawOpenFolderGlyph(TBitmap& Bitmap) {
    Bitmap.SetSize(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            Bitmap.SetPixels(x, y, GlyphColor(kFolderRows[y][x]));
        }
    }
    Bitmap.SetTransparent(true);
}
