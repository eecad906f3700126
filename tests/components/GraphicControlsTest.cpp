/*
 * Tests bitmap loading and the graphic controls that paint on their parent form. MakeBmp builds
 * bitmap file images in memory, so the loader tests need no files. The Bitmap tests use TBitmap
 * alone, while GraphicControlsTest gives each test a lime 400 by 300 form, so a pixel read back
 * from the form's window shows whether a control painted there or let the form through. Screen
 * turns form client coordinates into the screen points that the fake mouse takes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Fixture.h"

namespace components_test {
namespace {

using namespace platform::win;

// A Windows bitmap file image, made here: the 14-byte file header, a
// 40-byte info header, the palette (for up to 8 bits per pixel), then the
// rows bottom-up, each padded to 4 bytes. `rows` holds palette indices
// (or 0x00RRGGBB for 24 bits), top row first.
std::vector<std::uint8_t> MakeBmp(int bitCount, const std::vector<std::vector<std::uint32_t>>& rows,
                                  const std::vector<std::uint32_t>& palette = {}) {
    // Height is the number of rows and width comes from the first row, so rows must not be empty
    // and every row must be as long as the first.
    const int height = int(rows.size());
    const int width = int(rows.front().size());
    // Rows are padded to a multiple of 4 bytes. Three 4-bit pixels need 12 bits, (12 + 31) / 32 =
    // 1 word, so 4 bytes; two 24-bit pixels need 48 bits, 2 words, so 8 bytes.
    const int rowBytes = ((width * bitCount + 31) / 32) * 4;
    const int paletteBytes = int(palette.size()) * 4;
    const int offset = 14 + 40 + paletteBytes;
    std::vector<std::uint8_t> out;
    auto u16 = [&](std::uint32_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    // File header: the total size, a reserved zero, then the offset where the pixels start, 14 +
    // 40 + palette bytes.
    u32(std::uint32_t(offset + rowBytes * height));
    u32(0);
    u32(std::uint32_t(offset));
    u32(40);
    u32(std::uint32_t(width));
    u32(std::uint32_t(height));
    u16(1);
    u16(std::uint32_t(bitCount));
    u32(0);  // uncompressed
    u32(std::uint32_t(rowBytes * height));
    u32(0);
    u32(0);
    // The number of palette colours used, matching the entries written below.
    u32(std::uint32_t(palette.size()));
    u32(0);
    for (std::uint32_t c : palette) {
        u32(c);  // blue, green, red, 0 as little-endian 0x00RRGGBB
    }
    // Rows go into the file bottom-up, so the last entry of rows is written first.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(std::size_t(rowBytes), 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = rows[std::size_t(y)][std::size_t(x)];
            // Two 4-bit indices share a byte, with the even x in the high nibble. Bit counts other
            // than 4 and 24 leave the row as zeros.
            if (bitCount == 4) {
                row[std::size_t(x / 2)] |= std::uint8_t(x % 2 ? v : v << 4);
            } else if (bitCount == 24) {
                // A 24-bit pixel is stored blue, green, red: the low byte of 0x00RRGGBB comes
                // first.
                row[std::size_t(x * 3)] = std::uint8_t(v);
                row[std::size_t(x * 3 + 1)] = std::uint8_t(v >> 8);
                row[std::size_t(x * 3 + 2)] = std::uint8_t(v >> 16);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Palette index 1 is red and index 3 blue, so (0, 0) reads clRed and (2, 1) reads clBlue. The
// bottom-left pixel, index 7, sets the transparent colour.
TEST(Bitmap, ReadsSixteenColourAndTrueColourImages) {
    // Silver background (index 7), a red pixel (index 1) at the top left.
    const auto glyph = MakeBmp(4, {{1, 7, 7}, {7, 7, 3}}, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0, 0, 0, 0xC0C0C0});
    TBitmap bitmap;
    bitmap.LoadFromMemory(glyph.data(), glyph.size());
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Pixels(0, 0), clRed);
    EXPECT_EQ(bitmap.Pixels(2, 1), clBlue);
    EXPECT_EQ(bitmap.TransparentColor(), clSilver);  // the bottom-left pixel

    // Loading again replaces the image, and the new bottom-left pixel 0x405060 now sets the
    // transparent colour.
    const auto photo = MakeBmp(24, {{0x102030, 0xFFFFFF}, {0x405060, 0x708090}});
    bitmap.LoadFromMemory(photo.data(), photo.size());
    EXPECT_EQ(bitmap.Image().at(0, 0), 0x102030u);
    EXPECT_EQ(bitmap.Image().at(1, 1), 0x708090u);
    EXPECT_EQ(bitmap.TransparentColor(), RGB(0x40, 0x50, 0x60));
}

// Each case patches one field of a valid 70-byte image. Byte 18 is the width's low byte, turning 2
// into 0, and byte 21 its high byte, making the width huge. Byte 30 is the compression and byte 28
// the bit count. Byte 10 is the low byte of the pixel offset; setting it to 240 points past the
// end.
TEST(Bitmap, RefusesBrokenImagesWithAClearError) {
    const auto good = MakeBmp(24, {{1, 2}, {3, 4}});
    struct Case {
        const char* defect;
        std::vector<std::uint8_t> bytes;
    };
    auto patched = [&](std::size_t at, std::uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a bitmap", patched(0, 'X')},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"zero width", patched(18, 0)},
        {"huge width", patched(21, 0x7F)},
        {"run-length compressed", patched(30, 1)},
        {"16 bits per pixel", patched(28, 16)},
        {"pixels past the end", patched(10, 0xF0)},
    };
    for (const auto& c : cases) {
        TBitmap bitmap;
        EXPECT_THROW(bitmap.LoadFromMemory(c.bytes.data(), c.bytes.size()), EInvalidGraphic) << c.defect;
        // A failed load leaves the bitmap empty.
        EXPECT_TRUE(bitmap.Empty()) << c.defect;
    }
}

class GraphicControlsTest : public ComponentsTest {
protected:
    GraphicControlsTest() {
        form = MakeComponent<TForm>();
        form->SetBounds(0, 0, 400, 300);
        form->SetColor(clLime);
    }
    platform::Point Screen(int x, int y) {
        const auto o = ws().clientToScreen(form->Handle(), {0, 0});
        return {o.x + x, o.y + y};
    }
    TComponentPtr<TForm> form;
};

// AutoSize shrinks the image to the 3 by 3 picture at (10, 20). Opaque, its white edge covers the
// form. With Transparent on, pixels of the bottom-left colour let the lime form through, while the
// black centre at (11, 21) stays.
TEST_F(GraphicControlsTest, TransparentImageLetsItsBottomLeftColourThrough) {
    auto* image = Create<TImage>(form.get());
    image->SetParent(form.get());
    image->SetBounds(10, 20, 50, 50);
    image->SetAutoSize(true);
    // White around a black square; the bottom-left pixel is white.
    const auto picture = MakeBmp(24, {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
                                      {0xFFFFFF, 0x000000, 0xFFFFFF},
                                      {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}});
    image->Picture()->Bitmap()->LoadFromMemory(picture.data(), picture.size());
    EXPECT_EQ(image->BoundsRect(), (platform::Rect{10, 20, 13, 23}));
    form->Show();
    Pump();
    const auto h = form->Handle();
    EXPECT_EQ(ws().pixel(h, 10, 20), 0xFFFFFFu);  // opaque: the picture's white
    image->SetTransparent(true);
    Pump();
    EXPECT_EQ(ws().pixel(h, 10, 20), 0x00FF00u);  // the form shows through
    EXPECT_EQ(ws().pixel(h, 11, 21), 0x000000u);
    EXPECT_EQ(ws().pixel(h, 13, 23), 0x00FF00u);  // outside the image
}

// The flat button draws no frame until the mouse is over it. Its 24 by 12 caption is centred at
// 200 + (75 - 24) / 2 = 225 across and 16 + (25 - 12) / 2 = 22 down.
TEST_F(GraphicControlsTest, SpeedButtonClicksWithoutTakingTheFocus) {
    auto* edit = Create<TEdit>(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 100, 20);
    auto* button = Create<TSpeedButton>(form.get());
    button->SetParent(form.get());
    button->SetBounds(200, 16, 75, 25);
    button->SetFlat(true);
    button->SetCaption("确定");
    int clicks = 0;
    button->OnClick = [&](TObject* Sender) {
        EXPECT_EQ(Sender, button);
        ++clicks;
    };
    form->Show();
    edit->SetFocus();
    Pump();
    const auto h = form->Handle();
    // Flat and not under the mouse: no frame.
    EXPECT_EQ(ws().pixel(h, 200, 16), 0x00FF00u);
    const auto caption = ws().findText("确定");
    ASSERT_TRUE(caption.has_value());
    EXPECT_EQ(caption->rect, (platform::Rect{200 + (75 - 24) / 2, 16 + (25 - 12) / 2, 200 + (75 - 24) / 2 + 24,
                                             16 + (25 - 12) / 2 + 12}));

    ws().userMoveMouse(Screen(210, 20));
    Pump();
    EXPECT_EQ(ws().pixel(h, 200, 16), 0xFFFFFFu);  // raised while the mouse is over it
    // Pressing only sets bsDown; OnClick runs on release, and the edit keeps the focus throughout.
    ws().userMouseDown(Screen(210, 20));
    Pump();
    EXPECT_EQ(button->State(), bsDown);
    EXPECT_EQ(clicks, 0);
    ws().userMouseUp(Screen(210, 20));
    Pump();
    EXPECT_EQ(button->State(), bsUp);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(edit->Focused());

    // A disabled button ignores a click.
    button->SetEnabled(false);
    clock().advance(1000);
    ws().userClick(Screen(210, 20));
    Pump();
    EXPECT_EQ(clicks, 1);
}

// Glyph pixels in its bottom-left colour, silver, are not drawn. Centring the 2 by 2 glyph in 24
// pixels puts it (24 - 2) / 2 = 11 in from the edges, so 137 + 11 and 6 + 11.
TEST_F(GraphicControlsTest, SpeedButtonGlyphLeavesOutItsBottomLeftColour) {
    auto* button = Create<TSpeedButton>(form.get());
    button->SetParent(form.get());
    button->SetBounds(137, 6, 24, 24);
    button->SetFlat(true);
    const auto glyph = MakeBmp(4, {{1, 7}, {7, 7}}, {0x000000, 0xFF0000, 0, 0, 0, 0, 0, 0xC0C0C0});
    button->Glyph()->LoadFromMemory(glyph.data(), glyph.size());
    form->Show();
    Pump();
    const auto h = form->Handle();
    // The 2 x 2 glyph is centred: its top-left pixel at (148, 17).
    EXPECT_EQ(ws().pixel(h, 148, 17), 0xFF0000u);
    EXPECT_EQ(ws().pixel(h, 149, 17), 0x00FF00u);  // silver left out
    EXPECT_EQ(ws().pixel(h, 148, 18), 0x00FF00u);
}

}  // namespace
}  // namespace components_test
