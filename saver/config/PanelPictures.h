#pragma once

// The configuration panel's two pictures, drawn by the program itself.
//
// The monitor: 184 x 164 pixels, a light-grey monitor on a stand on white
// (the bottom-left pixel, so the white is the see-through colour), its
// black screen spanning columns 14 to 165 and rows 17 to 128, where the
// preview player lies.
//
// The browse button's glyph: 16 x 16 pixels in the 16 standard colours, an
// opening yellow folder with a curved arrow on silver (the bottom-left
// pixel, so the silver is see-through).

#include "components/Graphics.h"

// Picture geometry the panel's layout relies on.
constexpr int kMonitorWidth = 184;
constexpr int kMonitorHeight = 164;
constexpr TRect kMonitorScreen{14, 17, 166, 129};  // left, top, right, bottom (exclusive)

void DrawMonitorPicture(TBitmap& Bitmap);
void DrawOpenFolderGlyph(TBitmap& Bitmap);
