// The gradient panel against exact colours, read back from the simulated
// backend's pixel surfaces.

#include <gtest/gtest.h>

#include <memory>

#include "components/Components.h"
#include "platform/headless/HeadlessBackend.h"
#include "saver/config/GPanel.h"

namespace {

// Packs a colour as 0xRRGGBB, the layout the tests compare pixels in; TColor keeps red in its low
// byte, so rgbOf(2, 129, 129) is 0x028181 while the same colour as a TColor is 0x818102.
constexpr std::uint32_t rgbOf(int r, int g, int b) { return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b); }

class GPanelTest : public ::testing::Test {
protected:
    // m_backend is declared before m_use, so the backend is fully built when m_use is initialised
    // from it, and both exist before the application and form are made.
    GPanelTest() : m_use(m_backend) {
        m_application = std::make_unique<TApplication>();
        m_form = MakeComponent<TForm>();
        m_form->SetBounds(0, 0, 600, 500);
    }
    // The form is released before the application, and both go while the backend members are still
    // alive.
    ~GPanelTest() override {
        m_form.reset();
        m_application.reset();
    }

    // The panel is owned and parented by the form; showing the form and pumping messages lets the
    // first paint happen before any pixel is read.
    TGPanel* MakePanel(int Width, int Height) {
        auto* panel = Create<TGPanel>(m_form.get());
        panel->SetParent(m_form.get());
        panel->SetBounds(0, 0, Width, Height);
        m_form->Show();
        Application->ProcessMessages();
        return panel;
    }
    // Reads the panel window's surface in the backend, in the 0xRRGGBB layout of rgbOf.
    std::uint32_t Pixel(TGPanel* panel, int x, int y) { return m_backend.windows().pixel(panel->Handle(), x, y); }

    platform::HeadlessBackend m_backend;
    platform::ScopedBackend m_use;
    std::unique_ptr<TApplication> m_application;
    TComponentPtr<TForm> m_form;
};

// With 100 entries the table steps by (to - from) / 100 per entry and truncates each channel, so
// entry 99 is the last one and the end colour itself is never produced.
TEST(GPanelColorTable, EntriesTruncateAfterA64BitStep) {
    struct Case {
        TColor from, to;
        int index;
        TColor expected;
    };
    const Case cases[] = {
        {0x000000, 0x000006, 50, 0x000002},  // 50 * 0.06 falls just below 3
        {0x000000, 0x000006, 51, 0x000003},
        {0x0000FF, 0x000000, 1, 0x0000FC},   // falling: 255 - 2.55 = 252.45
        {0x0000FF, 0x000000, 99, 0x000002},
        {clTeal, clWhite, 1, 0x818102},      // red 2, green 129, blue 129
        {clTeal, clWhite, 99, 0xFDFDFC},
        {clTeal, clWhite, 98, 0xFCFCF9},
        {clMoneyGreen, clCream, 99, 0xEFFAFE},  // (254, 250, 239): the end colour is never reached
        {0x123456, 0x123456, 73, 0x123456},
    };
    for (const auto& c : cases) {
        // Colours print in hex and the index in decimal, so a failure names the case.
        EXPECT_EQ(TGPanel::ColorTableEntry(c.from, c.to, 100, c.index), c.expected)
            << std::hex << c.from << " -> " << c.to << " entry " << std::dec << c.index;
    }
}

// The result is a * b / c rounded to the nearest integer, with halves moving away from zero.
TEST(GPanelMulDiv, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(TGPanel::MulDiv(1, 489, 100), 5);   // 4.89
    EXPECT_EQ(TGPanel::MulDiv(1, 50, 100), 1);    // 0.5 rounds up
    EXPECT_EQ(TGPanel::MulDiv(-1, 50, 100), -1);  // and away from zero below
    EXPECT_EQ(TGPanel::MulDiv(3, 50, 100), 2);    // 1.5
    EXPECT_EQ(TGPanel::MulDiv(7, 417, 100), 29);  // 29.19
    // A zero divisor yields -1.
    EXPECT_EQ(TGPanel::MulDiv(5, 5, 0), -1);
}

// 200 pixels across 100 bands makes each band 2 pixels wide, so x = 98 is band 49 and x = 100 is
// band 50. Band b on the left half shows entry 2b + 1, and band b on the right half shows entry 2
// * (99 - b).
TEST_F(GPanelTest, DefaultPanelIsAMirroredTealToWhite) {
    auto* panel = MakePanel(200, 40);
    EXPECT_EQ(panel->BackGroundEffect(), bdVertIn);
    EXPECT_EQ(panel->ColorStart(), clTeal);
    EXPECT_EQ(panel->ColorEnd(), clWhite);
    EXPECT_EQ(panel->Caption(), "");
    // The bands are vertical, so the row chosen does not matter.
    EXPECT_EQ(Pixel(panel, 0, 10), rgbOf(2, 129, 129));      // first band: entry 1
    EXPECT_EQ(Pixel(panel, 199, 10), rgbOf(0, 128, 128));    // last band: entry 0
    EXPECT_EQ(Pixel(panel, 98, 39), rgbOf(252, 253, 253));   // band 49: entry 99
    EXPECT_EQ(Pixel(panel, 100, 0), rgbOf(249, 252, 252));   // band 50: entry 98
}

// At 489 pixels, 100 columns are 4.89 pixels wide on average. Column 0 ends at MulDiv(1, 489, 100)
// = 5, so x 0 to 4 all show entry 0, which is clMoneyGreen itself.
TEST_F(GPanelTest, ConfigurationPanelColumns) {
    auto* panel = MakePanel(489, 417);
    panel->SetBackGroundEffect(bdLeft);
    panel->SetColorStart(clMoneyGreen);
    panel->SetColorEnd(clCream);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(Pixel(panel, x, 200), rgbOf(192, 220, 192)) << x;
    }
    EXPECT_EQ(Pixel(panel, 488, 416), rgbOf(254, 250, 239));
    // Column k spans MulDiv(k, 489, 100) up to MulDiv(k + 1, 489, 100).
    for (int k = 0; k < 100; ++k) {
        const int left = TGPanel::MulDiv(k, 489, 100);
        const int right = TGPanel::MulDiv(k + 1, 489, 100);
        const TColor entry = TGPanel::ColorTableEntry(clMoneyGreen, clCream, 100, k);
        // Swaps the TColor's low red byte and high blue byte into the rgbOf layout.
        const std::uint32_t want = rgbOf(entry & 0xFF, (entry >> 8) & 0xFF, (entry >> 16) & 0xFF);
        // Rounded boundaries make every column 4 or 5 pixels wide and leave no gaps.
        ASSERT_TRUE(right - left == 4 || right - left == 5) << k;
        EXPECT_EQ(Pixel(panel, left, 0), want) << k;
        EXPECT_EQ(Pixel(panel, right - 1, 416), want) << k;
    }
}

// 100 entries over 50 rows gives one row for every second entry, so odd entries are never drawn.
// Row 49 shows entry 98, whose red is 196.
TEST_F(GPanelTest, ShortPanelLeavesOddBandsEmpty) {
    auto* panel = MakePanel(30, 50);
    panel->SetColorStart(0x000000);
    panel->SetColorEnd(0x0000C8);  // red 0 -> 200: entry k has red 2k
    panel->SetBackGroundEffect(bdUp);
    for (int y = 0; y < 50; ++y) {
        EXPECT_EQ(Pixel(panel, 10, y), rgbOf(4 * y, 0, 0)) << y;  // row y shows entry 2y
    }
}

// Up and Left start at ColorStart with entry 0, while Down and Right run the table backwards from
// ColorEnd. The mirrored In and Out effects begin at entry 1. Horz effects are sampled at y = 0
// and Vert effects at x = 0.
TEST_F(GPanelTest, EffectsRunTheirWay) {
    struct Case {
        TDirection effect;
        int x, y;  // a pixel in the first band of the effect
        int entry;
        bool fromEnd;  // the table runs from ColorEnd to ColorStart
    };
    const Case cases[] = {
        {bdUp, 50, 0, 0, false},    {bdDown, 50, 0, 0, true},     {bdLeft, 0, 50, 0, false},
        {bdRight, 0, 50, 0, true},  {bdHorzIn, 50, 0, 1, false},  {bdHorzOut, 50, 0, 1, true},
        {bdVertIn, 0, 50, 1, false}, {bdVertOut, 0, 50, 1, true},
    };
    auto* panel = MakePanel(200, 200);
    panel->SetColorStart(0x000000);
    panel->SetColorEnd(0x00C800);  // green 0 -> 200
    for (const auto& c : cases) {
        panel->SetBackGroundEffect(c.effect);
        // Green rises 2 per entry, so a reversed table gives 200 - 2 * entry.
        const int green = c.fromEnd ? 200 - 2 * c.entry : 2 * c.entry;
        EXPECT_EQ(Pixel(panel, c.x, c.y), rgbOf(0, green, 0)) << int(c.effect);
    }
}

// bdFlat fills the panel with ColorStart alone. With equal start and end colours, every entry is
// that colour, whatever the effect.
TEST_F(GPanelTest, FlatAndEqualColours) {
    auto* panel = MakePanel(120, 80);
    panel->SetColorStart(clNavy);
    panel->SetColorEnd(clYellow);
    panel->SetBackGroundEffect(bdFlat);
    EXPECT_EQ(Pixel(panel, 0, 0), rgbOf(0, 0, 128));
    EXPECT_EQ(Pixel(panel, 119, 79), rgbOf(0, 0, 128));
    panel->SetColorEnd(clNavy);
    for (TDirection effect : {bdUp, bdRight, bdHorzOut, bdVertIn}) {
        panel->SetBackGroundEffect(effect);
        for (auto [x, y] : {std::pair{0, 0}, {60, 40}, {119, 79}}) {
            EXPECT_EQ(Pixel(panel, x, y), rgbOf(0, 0, 128)) << int(effect);
        }
    }
}

// Each setter paints before returning, with no message pump needed.
TEST_F(GPanelTest, EveryWriteRepaintsAtOnce) {
    auto* panel = MakePanel(100, 100);
    panel->SetBackGroundEffect(bdFlat);
    panel->SetColorStart(clRed);
    EXPECT_EQ(Pixel(panel, 50, 50), rgbOf(255, 0, 0));  // no message pumped in between
    // A write of the value the panel already has paints all the same.
    m_backend.windows().windowCanvas(panel->Handle())->fillRect({0, 0, 100, 100}, 0);
    // The canvas was just cleared to 0, so red here can only come from this repeated write
    // repainting the panel.
    panel->SetColorStart(clRed);
    EXPECT_EQ(Pixel(panel, 50, 50), rgbOf(255, 0, 0));
}

}  // namespace
