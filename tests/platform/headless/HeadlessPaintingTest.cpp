// Painting on the simulated backend: what each Canvas call leaves in a
// window's surface, the texts it records, and when windows are painted.

#include <gtest/gtest.h>

#include "platform/headless/HeadlessBackend.h"

namespace platform {
namespace {

using namespace win;

// The rows() helper compares against these exact words, so a cell prints as '#' only when a fill
// of rgb(255, 0, 0) reads back as kRed or rgb(0, 0, 255) as kBlue.
constexpr std::uint32_t kRed = 0xFF0000;  // surface pixels are 0x00RRGGBB
constexpr std::uint32_t kBlue = 0x0000FF;

class HeadlessPaintingTest : public ::testing::Test {
protected:
    // Each test gets its own backend, so windows, surfaces and recorded texts never carry over
    // from one test to the next.
    HeadlessBackend hb;
    // Bound to the backend declared just above; members are built in declaration order, so hb must
    // stay first or this reference would point into an unbuilt object.
    HeadlessWindows& ws = hb.windows();
    // Handles of windows whose WM_PAINT reached a paint callback, in delivery order; frames
    // created without a callback never add to it.
    std::vector<std::uint32_t> paints;

    // A borderless frame whose procedure counts paints and leaves the rest
    // to the default processing.
    WindowHandle frame(const Rect& bounds, std::uint32_t style = WS_POPUP | WS_VISIBLE,
                       std::function<void(Canvas&)> paint = nullptr) {
        CreateParams p;
        p.style = style;
        p.bounds = bounds;
        // The lambda keeps its own copy of paint because it runs long after frame() returns,
        // whenever the backend delivers a message.
        p.handler = [this, paint](WindowMessage& m) {
            if (m.message == WM_PAINT && paint) {
                paints.push_back(std::uint32_t(m.window));
                // Returning here skips callDefault for this message, so m.result stays as the
                // message came in.
                paint(*ws.beginPaint(m.window));
                return;
            }
            m.result = ws.callDefault(m);
        };
        return ws.createWindow(p);
    }

    // The rows of a surface as text, '#' for `ink`, '.' for anything else.
    static std::vector<std::string> rows(const Bitmap& b, std::uint32_t ink) {
        std::vector<std::string> out;
        for (std::int32_t y = 0; y < b.height; ++y) {
            std::string row;
            for (std::int32_t x = 0; x < b.width; ++x) {
                // Only an exact match counts, so any other colour prints as '.', including a
                // different ink drawn over it.
                row += b.at(x, y) == ink ? '#' : '.';
            }
            out.push_back(row);
        }
        return out;
    }
};

TEST_F(HeadlessPaintingTest, FillAndLineLeaveOutTheRightBottomAndEndPoint) {
    const WindowHandle f = frame({0, 0, 6, 5}, WS_POPUP);
    auto canvas = ws.windowCanvas(f);
    // Right and bottom edges are exclusive: {1, 1, 3, 4} covers columns 1 and 2 of rows 1 to 3,
    // six pixels.
    canvas->fillRect({1, 1, 3, 4}, rgb(255, 0, 0));
    EXPECT_EQ(rows(ws.surface(f), kRed), (std::vector<std::string>{"......", ".##...", ".##...", ".##...", "......"}));

    // Clearing to 0 first keeps the red block out of the line checks.
    canvas->fillRect({0, 0, 6, 5}, 0);
    // A line leaves out its end point: (0, 0) to (5, 0) sets x 0 to 4, hence '#####.'.
    canvas->line({0, 0}, {5, 0}, rgb(255, 0, 0));
    // Walked from (5, 4) towards (1, 0), it sets (5, 4), (4, 3), (3, 2) and (2, 1) and skips (1,
    // 0), which row 0 already has from the first line.
    canvas->line({5, 4}, {1, 0}, rgb(255, 0, 0));  // diagonal, drawn backwards
    // Equal start and end draw nothing, so (0, 4) stays '.'.
    canvas->line({0, 4}, {0, 4}, rgb(255, 0, 0));  // empty
    EXPECT_EQ(rows(ws.surface(f), kRed), (std::vector<std::string>{"#####.", "..#...", "...#..", "....#.", ".....#"}));

    canvas->line({-2'000'000'000, 2}, {2'000'000'000, 2}, rgb(0, 0, 255));  // far off: clipped, not walked
    EXPECT_EQ(rows(ws.surface(f), kBlue)[2], "######");
    // A rectangle far larger than the 6 x 5 surface is cut down to it and still reaches the last
    // pixel.
    canvas->fillRect({-1'000'000, -1'000'000, 1'000'000, 1'000'000}, rgb(0, 0, 255));
    EXPECT_EQ(ws.pixel(f, 5, 4), kBlue);
    // x runs from 0 to 5 on a surface 6 pixels wide, so 6 is past the end.
    EXPECT_THROW(ws.pixel(f, 6, 0), std::out_of_range);
}

TEST_F(HeadlessPaintingTest, BitmapsSkipTheTransparentColourAndPixelsStretchNearest) {
    const WindowHandle f = frame({0, 0, 4, 4}, WS_POPUP);
    auto canvas = ws.windowCanvas(f);
    Bitmap glyph;
    glyph.width = 2;
    glyph.height = 2;
    glyph.pixels = {0xC0C0C0, kRed, kRed, 0xC0C0C0};
    canvas->fillRect({0, 0, 4, 4}, rgb(0, 0, 255));
    // Placed at (1, 1), red lands on (2, 1) and (1, 2); the two silver pixels match the
    // transparent colour and are not written.
    canvas->drawBitmap(1, 1, glyph, true, 0xC0C0C0);
    EXPECT_EQ(rows(ws.surface(f), kRed), (std::vector<std::string>{"....", "..#.", ".#..", "...."}));
    EXPECT_EQ(ws.pixel(f, 1, 1), kBlue) << "the transparent pixel left what was there";
    // Without transparency, only glyph pixel (0, 0), which is silver, falls inside the 4 x 4
    // surface at (3, 3); the other three lie past the edge.
    canvas->drawBitmap(3, 3, glyph, false, 0);  // clipped at the edge
    EXPECT_EQ(ws.pixel(f, 3, 3), 0xC0C0C0u);

    const std::uint32_t source[] = {1, 2, 0, 0xFF000003, 4, 0};  // 2 x 2, stride 3; alpha dropped
    // Stretching 2 x 2 onto 4 x 4 by nearest sample turns each source pixel into a 2 x 2 block;
    // the third word loses its top byte and reads 3.
    canvas->drawPixels({0, 0, 4, 4}, source, 2, 2, 3);
    const Bitmap& s = ws.surface(f);
    EXPECT_EQ(s.pixels, (std::vector<std::uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    // A 1 x 1 target samples source (0, 0), which holds 1.
    canvas->drawPixels({1, 1, 2, 2}, source, 2, 2, 3);  // shrunk to one pixel
    EXPECT_EQ(ws.pixel(f, 1, 1), 1u);
}

TEST_F(HeadlessPaintingTest, TextIsRecordedAndItsBoxFilledAtTheFixedMetric) {
    const WindowHandle f = frame({0, 0, 100, 40}, WS_POPUP);
    auto canvas = ws.windowCanvas(f);
    Font font;
    font.height = 12;
    font.color = rgb(255, 0, 0);
    // At height 12, each of the two ASCII characters counts 6 pixels wide and each wide character
    // counts 12; the height is the font's in every case.
    EXPECT_EQ(canvas->textExtent("Ab", font), (Size{12, 12}));
    EXPECT_EQ(canvas->textExtent("确定", font), (Size{24, 12}));
    EXPECT_EQ(canvas->textExtent("", font), (Size{0, 12}));

    // 2024年 is 4 x 6 + 12 = 36 wide. Right-aligned in 0..100 and bottom-aligned in 0..24 at height
    // 12, its box is {64, 12, 100, 24}.
    canvas->drawText({0, 0, 100, 24}, "2024年", font, TextAlign::Right, TextVAlign::Bottom);
    const auto texts = ws.texts(f);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "2024年");
    EXPECT_EQ(texts[0].box, (Rect{64, 12, 100, 24}));
    EXPECT_EQ(texts[0].align, TextAlign::Right);
    // The box is filled with the font colour: its left edge at x 64 is red, while x 63 keeps the
    // surface's 0.
    EXPECT_EQ(ws.pixel(f, 64, 12), kRed);
    EXPECT_EQ(ws.pixel(f, 63, 12), 0u);

    // Twelve characters need 72 pixels, far more than the 10-pixel rectangle, so centring would
    // spill to the left of x 10.
    canvas->drawText({10, 30, 20, 40}, "centred wide", font, TextAlign::Center, TextVAlign::Center);
    EXPECT_EQ(ws.pixel(f, 9, 35), 0u) << "clipped to its rectangle";
    // findText matches part of a recorded text, here the start of "centred wide", and reports
    // which window drew it.
    ASSERT_TRUE(ws.findText("centred"));
    EXPECT_EQ(ws.findText("centred")->window, f);
    EXPECT_FALSE(ws.findText("absent"));
}

TEST_F(HeadlessPaintingTest, InvalidVisibleWindowsArePaintedAfterTheirBackgroundIsErased) {
    const WindowHandle f = frame({0, 0, 20, 10}, WS_POPUP | WS_VISIBLE, [](Canvas& c) {
        c.fillRect({0, 0, 5, 5}, rgb(255, 0, 0));
    });
    const WindowHandle hidden = frame({0, 0, 20, 10}, WS_POPUP, [](Canvas&) {});
    ws.pumpMessages();
    EXPECT_EQ(paints, (std::vector<std::uint32_t>{std::uint32_t(f)}));
    EXPECT_EQ(ws.pixel(f, 0, 0), kRed);
    // Outside the red 5 x 5 corner, the erase left the background colour.
    EXPECT_EQ(ws.pixel(f, 10, 5), 0xF0F0F0u) << "the default background";
    EXPECT_FALSE(ws.isInvalid(f));
    EXPECT_TRUE(ws.isInvalid(hidden));

    ws.invalidate(f);
    // update delivers the paint without waiting for the queue, so the pump that follows finds f
    // already valid.
    ws.update(f);
    EXPECT_EQ(paints.size(), 2u) << "update paints at once";
    ws.pumpMessages();
    EXPECT_EQ(paints.size(), 2u);
}

TEST_F(HeadlessPaintingTest, SnapshotLaysVisibleChildrenOverTheirParent) {
    const WindowHandle f = frame({0, 0, 8, 4}, WS_POPUP | WS_VISIBLE, [](Canvas& c) {
        c.fillRect({0, 0, 8, 4}, rgb(0, 0, 255));
    });
    CreateParams p;
    p.kind = WindowKind::Container;
    p.parent = f;
    p.style = WS_VISIBLE;
    p.bounds = {2, 1, 5, 3};
    p.handler = [this](WindowMessage& m) {
        if (m.message == WM_PAINT) {
            ws.beginPaint(m.window)->fillRect({0, 0, 3, 2}, rgb(255, 0, 0));
            return;
        }
        m.result = ws.callDefault(m);
    };
    const WindowHandle child = ws.createWindow(p);
    ws.pumpMessages();
    // snapshot draws the child's surface at its offset (2, 1) inside f's picture: columns 2 to 4
    // of rows 1 and 2.
    EXPECT_EQ(rows(ws.snapshot(f), kRed), (std::vector<std::string>{"........", "..###...", "..###...", "........"}));
    EXPECT_EQ(rows(ws.surface(f), kRed)[1], "........") << "the parent's own surface is untouched";

    ws.showWindow(child, SW_HIDE);
    EXPECT_EQ(rows(ws.snapshot(f), kRed)[1], "........");
    // f sits at the screen origin, so the screen's first pixel is its blue.
    EXPECT_EQ(ws.screenshot().at(0, 0), kBlue);
}

TEST_F(HeadlessPaintingTest, StandardControlsPaintTheirStateAndCaption) {
    const WindowHandle f = frame({0, 0, 200, 100});
    CreateParams p;
    p.kind = WindowKind::CheckBox;
    p.parent = f;
    p.style = WS_VISIBLE;
    p.bounds = {0, 0, 120, 17};
    p.text = "显示系统时间";
    const WindowHandle box = ws.createWindow(p);
    // The second colour, 192, 220, 192, reads back as 0xC0DCC0.
    ws.setColors(box, rgb(0, 0, 0), rgb(192, 220, 192));
    ws.setChecked(box, true);
    ws.pumpMessages();
    EXPECT_EQ(ws.pixel(box, 6, 8), 0u) << "the mark";
    EXPECT_EQ(ws.pixel(box, 119, 0), 0xC0DCC0u) << "the background colour it was given";
    const auto texts = ws.texts(box);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "显示系统时间");

    p.kind = WindowKind::ListBox;
    p.bounds = {0, 20, 100, 60};
    // p still holds the check box's fields; clearing the text leaves the list's rows as its only
    // recorded texts.
    p.text.clear();
    const WindowHandle list = ws.createWindow(p);
    ws.listInsert(list, -1, "a.swf");
    ws.listInsert(list, -1, "b.swf");
    ws.listSetSelection(list, 1);
    ws.pumpMessages();
    ASSERT_EQ(ws.texts(list).size(), 2u);
    EXPECT_EQ(ws.texts(list)[1].text, "b.swf");
    // The selected row's text is drawn in white.
    EXPECT_EQ(ws.texts(list)[1].font.color, rgb(255, 255, 255)) << "the selected row in highlight";
}

}  // namespace
}  // namespace platform
