#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

namespace engine::render {
namespace {

// A font of square glyphs 512 units wide (advance 600) for 'A'..'C' and a
// space, on the 1024 em.
Font squareFont() {
  Font f;
  f.emSize = 1024;
  f.hasLayout = true;
  f.ascent = 800;
  f.descent = 224;
  for (uint16_t code : {uint16_t('A'), uint16_t('B'), uint16_t('C'), uint16_t(' ')}) {
    Shape s;
    s.layers.resize(1);
    s.xMin = 0; s.xMax = 512; s.yMin = -512; s.yMax = 0;
    f.glyphs.push_back(s);
    f.codes.push_back(code);
    f.advances.push_back(600);
  }
  return f;
}

format::DefineEditText box(format::TextAlign align, int widthPx) {
  format::DefineEditText t;
  t.bounds = {0, widthPx * 20, 0, 400};
  t.fontId = 1;
  t.fontHeight = 1024;  // twips: glyph units map 1:1
  t.align = align;
  t.multiline = true;
  return t;
}

TEST(TextLayout, EditTextAlignsEachLine) {
  Font font = squareFont();
  auto fonts = [&](uint16_t id) { return id == 1 ? &font : nullptr; };
  struct Case {
    format::TextAlign align;
    double firstX;  // of "AB" in a 200-px box (gutter 40 twips each side)
  };
  // Line width 1200 twips; the box inside the gutters spans 40..3960.
  const Case cases[] = {{format::TextAlign::Left, 40}, {format::TextAlign::Right, 3960 - 1200},
                        {format::TextAlign::Center, 40 + (3920 - 1200) / 2.0}};
  for (const Case& c : cases) {
    TextBlock b = TextLayout::layoutEdit(box(c.align, 200), "AB", fonts);
    ASSERT_EQ(b.glyphs.size(), 2u);
    EXPECT_DOUBLE_EQ(b.glyphs[0].transform.tx, c.firstX) << int(c.align);
    EXPECT_DOUBLE_EQ(b.glyphs[1].transform.tx, c.firstX + 600);
    EXPECT_DOUBLE_EQ(b.glyphs[0].transform.ty, 40 + 800);  // gutter + ascent
    EXPECT_EQ(b.glyphs[0].color, (Rgba{0, 0, 0, 255}));
  }
}

TEST(TextLayout, NewlinesAndWordWrapStartNewLines) {
  Font font = squareFont();
  auto fonts = [&](uint16_t id) { return id == 1 ? &font : nullptr; };
  format::DefineEditText t = box(format::TextAlign::Left, 100);  // 1920 twips inside
  t.wordWrap = true;
  TextBlock b = TextLayout::layoutEdit(t, "AB AB\nC", fonts);
  // "AB " fits (1800), the second "AB" wraps, "C" follows the newline.
  ASSERT_EQ(b.glyphs.size(), 6u);  // A, B, space, A, B, C
  const double line = 800 + 224;
  EXPECT_DOUBLE_EQ(b.glyphs[3].transform.tx, 40);
  EXPECT_DOUBLE_EQ(b.glyphs[3].transform.ty, b.glyphs[0].transform.ty + line);
  EXPECT_DOUBLE_EQ(b.glyphs[5].transform.ty, b.glyphs[0].transform.ty + 2 * line);
  // A glyph the font lacks keeps its room but draws nothing.
  TextBlock missing = TextLayout::layoutEdit(box(format::TextAlign::Left, 200), "AzB", fonts);
  ASSERT_EQ(missing.glyphs.size(), 2u);
  EXPECT_GT(missing.glyphs[1].transform.tx - missing.glyphs[0].transform.tx, 600);
}

TEST(TextLayout, WithoutAnEmbeddedFontOnlyTheBoxShows) {
  auto none = [](uint16_t) -> const Font* { return nullptr; };
  format::DefineEditText t = box(format::TextAlign::Left, 50);
  t.border = true;
  TextBlock b = TextLayout::layoutEdit(t, "AB", none);
  EXPECT_TRUE(b.glyphs.empty());
  EXPECT_TRUE(b.hasBox);
}

TEST(TextLayout, HtmlBecomesPlainText) {
  EXPECT_EQ(TextLayout::plainFromHtml("<p align=\"left\"><font color=\"#ff0000\">a &amp; b</font></p><p>c<br>d</p>"),
            "a & b\nc\nd");
  EXPECT_EQ(TextLayout::plainFromHtml("x < y"), "x ");  // an unclosed tag ends the text
}

TEST(TextLayout, StaticTextFollowsItsRecords) {
  Font font = squareFont();
  auto fonts = [&](uint16_t id) { return id == 1 ? &font : nullptr; };
  format::DefineText t;
  t.matrix.tx = 100;
  format::TextRecord r;
  r.fontId = 1;
  r.textHeight = 512;  // half the em
  r.color = format::Rgba{10, 20, 30, 255};
  r.xOffset = 50;
  r.yOffset = 400;
  r.glyphs = {{0, 300}, {2, 300}, {9, 300}};  // the last index is past the font
  t.records.push_back(r);
  TextBlock b = TextLayout::layoutStatic(t, fonts);
  ASSERT_EQ(b.glyphs.size(), 2u);
  EXPECT_DOUBLE_EQ(b.glyphs[0].transform.a, 0.5);
  EXPECT_DOUBLE_EQ(b.glyphs[0].transform.tx, 150);
  EXPECT_DOUBLE_EQ(b.glyphs[1].transform.tx, 450);
  EXPECT_DOUBLE_EQ(b.glyphs[1].transform.ty, 400);
  EXPECT_EQ(b.glyphs[1].glyph, &font.glyphs[2]);
  EXPECT_EQ(b.glyphs[1].color, (Rgba{10, 20, 30, 255}));
}

} // namespace
} // namespace engine::render
