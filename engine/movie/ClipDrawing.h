#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/format/ShapeTags.h"

namespace engine::movie {

// What a script has drawn into a clip with the drawing methods (beginFill,
// lineStyle, moveTo, lineTo, curveTo, endFill, clear), kept as the records
// of a shape tag so that the renderer draws it as it draws the timeline's
// shapes. Coordinates are twips in the clip's own space.
//
// How the commands build the shape: each fill begun starts a style set of
// its own holding that fill and the line style in effect, so that what is
// drawn later lies above what was drawn before; a line style set while a
// fill is open joins that fill's set. A fill's outline is closed with a
// straight edge back to where it started when the fill ends, when another
// one begins and when the pen moves. The pen starts at (0, 0).
//
// Commands past DisplayLimits::kMaxDrawingRecords are dropped (limited()
// then says so), so a movie that draws in a loop without clearing holds a
// bounded shape.
class ClipDrawing {
public:
  // A fill to begin; nullopt ends the fill without starting another.
  void beginFill(const std::optional<format::FillStyle>& fill);
  void endFill();
  // nullopt draws no lines from here on.
  void lineStyle(const std::optional<format::LineStyle>& line);
  // Gives the current line a fill (lineGradientStyle) in place of its colour.
  void lineFill(const format::FillStyle& fill);
  void moveTo(int32_t x, int32_t y);
  void lineTo(int32_t x, int32_t y);
  void curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
  void clear();

  const format::Shape& shape() const { return m_shape; }
  bool empty() const { return m_shape.records.empty(); }
  // Changes with every command that changes the picture.
  uint64_t revision() const { return m_revision; }
  // Some command was dropped at the bound.
  bool limited() const { return m_limited; }

  // The box of the edges drawn, with or without the half width of their
  // lines; nullopt when nothing is drawn.
  std::optional<format::Rect> bounds(bool withStrokes) const;

private:
  bool admit(size_t records);
  // Starts a new style set holding the given fill (if any) and the current line.
  void startStyleSet(const format::FillStyle* fill);
  void selectStyles(bool moveTo, int32_t x, int32_t y);
  void closeFill();
  void edge(bool curve, int32_t cx, int32_t cy, int32_t x, int32_t y);
  void grow(format::Rect& box, bool& any, int32_t x, int32_t y, int32_t pad) const;

  format::Shape m_shape;
  std::optional<format::LineStyle> m_line;
  bool m_fillOpen = false;
  // The line index (1-based) of the current set, 0 for none.
  uint16_t m_lineIndex = 0;
  int32_t m_x = 0, m_y = 0;
  int32_t m_fillStartX = 0, m_fillStartY = 0;
  // Whether the current fill's outline has an edge since it last started.
  bool m_fillHasEdge = false;
  uint64_t m_revision = 0;
  bool m_limited = false;
};

}  // namespace engine::movie
