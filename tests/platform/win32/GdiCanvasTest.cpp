// The GDI canvas, drawing into a 32-bit DIB section whose pixels the tests
// read directly.

#include "platform/win32/GdiCanvas.h"

#include <gtest/gtest.h>

namespace platform::win32::test {
namespace {

// at() masks off the top byte, so these hold only the 24 colour bits of the DIB's layout.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xFF0000;    // pixels: 0x00RRGGBB
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

class GdiCanvasTest : public ::testing::Test {
protected:
    // The DIB is 64 x 40; at() does no bounds check, so every test keeps x below 64 and y below
    // 40.
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 40;

    void SetUp() override {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        // A negative height makes the DIB top-down, so row y starts at m_pixels[y * kWidth], as
        // at() assumes.
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc.reset(CreateCompatibleDC(nullptr));
        void* bits = nullptr;
        // The tests expect every pixel not drawn over to read as kBlack.
        m_bitmap.reset(CreateDIBSection(m_dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        // An assertion failing in SetUp stops the test before any of these pointers is used.
        ASSERT_TRUE(m_dc && m_bitmap && bits);
        m_pixels = static_cast<std::uint32_t*>(bits);
        m_old = SelectObject(m_dc.get(), m_bitmap.get());
        // The canvas is made after the DIB is selected into the DC, so its drawing lands in
        // `m_pixels`.
        m_canvas = std::make_unique<GdiCanvas>(m_dc.get());
    }
    void TearDown() override {
        m_canvas.reset();
        // Reselecting the original object releases the DIB from the DC, so `m_bitmap`, destroyed
        // before `m_dc` in reverse declaration order, is no longer selected when it is freed.
        SelectObject(m_dc.get(), m_old);
    }

    std::uint32_t at(int x, int y) {
        // GDI may batch calls; flushing first makes the pixel memory reflect every drawing call
        // made so far.
        GdiFlush();
        // Row-major index: pixel (5, 7) is element 7 * 64 + 5 = 453.
        return m_pixels[y * kWidth + x] & 0xFFFFFF;
    }
    // The columns in which some pixel of the rows [top, bottom) differs
    // from `background`.
    std::pair<int, int> inkedColumns(int top, int bottom, std::uint32_t background) {
        // When no pixel differs, the result stays {kWidth, -1}, which the text test uses to tell
        // that nothing was drawn.
        int first = kWidth, last = -1;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (at(x, y) != background) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return {first, last};
    }

    UniqueMemoryDc m_dc;
    UniqueBitmap m_bitmap;
    HGDIOBJ m_old = nullptr;
    std::uint32_t* m_pixels = nullptr;
    std::unique_ptr<GdiCanvas> m_canvas;
};

TEST_F(GdiCanvasTest, FillRectCoversLeftAndTopEdgesButNotRightAndBottom) {
    // The last two values act as an exclusive right and bottom: pixels (2, 3) through (5, 7) are
    // red, column 6 and row 8 are not.
    m_canvas->fillRect({2, 3, 6, 8}, rgb(255, 0, 0));
    EXPECT_EQ(at(2, 3), kRed);
    EXPECT_EQ(at(5, 7), kRed);
    EXPECT_EQ(at(6, 7), kBlack);
    EXPECT_EQ(at(5, 8), kBlack);
    EXPECT_EQ(at(1, 3), kBlack);
}

TEST_F(GdiCanvasTest, LinesLeaveTheirEndPointOut) {
    // The green line covers x 0 to 4 and the blue one y 0 to 3.
    m_canvas->line({0, 1}, {5, 1}, rgb(0, 255, 0));
    m_canvas->line({10, 0}, {10, 4}, rgb(0, 0, 255));
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(at(x, 1), kGreen) << x;
    }
    EXPECT_EQ(at(5, 1), kBlack);
    EXPECT_EQ(at(10, 3), kBlue);
    EXPECT_EQ(at(10, 4), kBlack);
}

TEST_F(GdiCanvasTest, BitmapsAreCopiedWithTheirTransparentColourLeftOut) {
    m_canvas->fillRect({0, 0, kWidth, kHeight}, rgb(255, 255, 255));
    // Three pixels a row: row 0 is red, green, blue; row 1 is green, black, red. With green
    // transparent, (11, 5) and (10, 6) keep the white fill.
    Bitmap picture{3, 2, {kRed, kGreen, kBlue, kGreen, kBlack, kRed}};
    m_canvas->drawBitmap(10, 5, picture, true, kGreen);
    EXPECT_EQ(at(10, 5), kRed);
    EXPECT_EQ(at(11, 5), kWhite) << "transparent";
    EXPECT_EQ(at(12, 5), kBlue);
    EXPECT_EQ(at(10, 6), kWhite) << "transparent";
    EXPECT_EQ(at(11, 6), kBlack);
    EXPECT_EQ(at(12, 6), kRed);

    // Without transparency the colour argument is not used, so 0 is passed.
    m_canvas->drawBitmap(20, 5, picture, false, 0);
    EXPECT_EQ(at(21, 5), kGreen) << "without transparency every pixel is copied";
    EXPECT_EQ(at(22, 6), kRed);

    // A picture whose pixel array is too short is not drawn.
    m_canvas->drawBitmap(30, 5, Bitmap{4, 4, {kRed}}, false, 0);
    EXPECT_EQ(at(30, 5), kWhite);
}

TEST_F(GdiCanvasTest, PixelsAreStretchedFromARowStride) {
    // 2 x 2 pixels in rows of 3: the third column must never show.
    const std::uint32_t frame[] = {kRed, kGreen, kWhite,  //
                                   kBlue, kBlack, kWhite};
    m_canvas->fillRect({0, 0, kWidth, kHeight}, rgb(128, 128, 128));
    // Each source pixel covers a 2 x 2 block of the 4 x 4 target: red at (4..5, 4..5), green at
    // (6..7, 4..5), blue and black below; column 8 keeps the grey fill 0x808080.
    m_canvas->drawPixels({4, 4, 8, 8}, frame, 2, 2, 3);
    EXPECT_EQ(at(4, 4), kRed);
    EXPECT_EQ(at(5, 5), kRed);
    EXPECT_EQ(at(7, 4), kGreen);
    EXPECT_EQ(at(4, 7), kBlue);
    EXPECT_EQ(at(7, 7), kBlack);
    EXPECT_EQ(at(8, 4), 0x808080u);
}

TEST_F(GdiCanvasTest, TextIsDrawnInItsColourOnATransparentBackgroundWithItsAlignment) {
    const Font font{"宋体", 12, rgb(255, 255, 255), false};
    m_canvas->drawText({0, 0, kWidth, 16}, "请进", font, TextAlign::Left, TextVAlign::Top);
    m_canvas->drawText({0, 20, kWidth, 36}, "请进", font, TextAlign::Right, TextVAlign::Top);
    // Each line is searched only within its own 16 rows, so ink from one line cannot count for the
    // other.
    const auto [leftFirst, leftLast] = inkedColumns(0, 16, kBlack);
    const auto [rightFirst, rightLast] = inkedColumns(20, 36, kBlack);
    ASSERT_LT(leftFirst, kWidth) << "the glyphs were drawn";
    // Left-aligned ink starts within the first four columns; right-aligned ink must end past
    // column 59.
    EXPECT_LT(leftFirst, 4);
    EXPECT_GT(rightLast, kWidth - 5);
    EXPECT_GT(rightFirst, leftFirst);
    EXPECT_EQ(at(kWidth - 1, 2), kBlack) << "no background box behind left-aligned text";
    EXPECT_EQ(at(0, 38), kBlack) << "nothing below the rectangle";

    const Size one = m_canvas->textExtent("请", font);
    const Size two = m_canvas->textExtent("请进", font);
    EXPECT_GE(one.height, 12);
    EXPECT_LE(one.height, 18);
    EXPECT_GT(one.width, 6);
    // Both characters are measured in the same font, and the test expects equal advances for them,
    // so two of them measure exactly twice one.
    EXPECT_EQ(two.width, 2 * one.width);
    EXPECT_EQ(m_canvas->textExtent("", font).width, 0);
}

}  // namespace
}  // namespace platform::win32::test
