#include "engine/movie/ClipDrawing.h"

#include <algorithm>

#include "engine/movie/DisplayLimits.h"
#include "engine/movie/Movie.h"

namespace engine::movie {

namespace {

using Record = format::ShapeRecord;

}  // namespace

bool ClipDrawing::admit(size_t records) {
  if (m_shape.records.size() + records <= DisplayLimits::kMaxDrawingRecords &&
      m_shape.styles.size() < DisplayLimits::kMaxDrawingRecords)
    return true;
  m_limited = true;
  return false;
}

void ClipDrawing::startStyleSet(const format::FillStyle* fill) {
  format::StyleSet set;
  if (fill) set.fills.push_back(*fill);
  if (m_line) set.lines.push_back(*m_line);
  m_lineIndex = m_line ? 1 : 0;
  Record r;
  r.kind = Record::Kind::StyleChange;
  r.hasNewStyles = true;
  r.newStyles = uint16_t(m_shape.styles.size());
  r.hasFillStyle0 = r.hasFillStyle1 = r.hasLineStyle = true;
  r.fillStyle0 = fill ? 1 : 0;
  r.lineStyle = m_lineIndex;
  r.hasMoveTo = true;
  r.moveX = m_x;
  r.moveY = m_y;
  m_shape.styles.push_back(std::move(set));
  m_shape.records.push_back(r);
}

void ClipDrawing::selectStyles(bool moveTo, int32_t x, int32_t y) {
  Record r;
  r.kind = Record::Kind::StyleChange;
  r.hasLineStyle = true;
  r.lineStyle = m_lineIndex;
  r.hasMoveTo = moveTo;
  r.moveX = x;
  r.moveY = y;
  m_shape.records.push_back(r);
}

void ClipDrawing::closeFill() {
  if (!m_fillOpen || !m_fillHasEdge) return;
  if (m_x != m_fillStartX || m_y != m_fillStartY) {
    // The closing edge carries no line.
    const uint16_t line = m_lineIndex;
    if (line != 0) {
      m_lineIndex = 0;
      selectStyles(false, 0, 0);
    }
    Record r;
    r.dx = m_fillStartX - m_x;
    r.dy = m_fillStartY - m_y;
    m_shape.records.push_back(r);
    m_x = m_fillStartX;
    m_y = m_fillStartY;
    if (line != 0) {
      m_lineIndex = line;
      selectStyles(false, 0, 0);
    }
  }
  m_fillHasEdge = false;
}

void ClipDrawing::beginFill(const std::optional<format::FillStyle>& fill) {
  if (!admit(4)) return;
  ++m_revision;
  closeFill();
  m_fillOpen = fill.has_value();
  m_fillStartX = m_x;
  m_fillStartY = m_y;
  m_fillHasEdge = false;
  startStyleSet(fill ? &*fill : nullptr);
}

void ClipDrawing::endFill() { beginFill(std::nullopt); }

void ClipDrawing::lineStyle(const std::optional<format::LineStyle>& line) {
  if (!admit(2)) return;
  ++m_revision;
  m_line = line;
  if (!line) {
    m_lineIndex = 0;
    selectStyles(false, 0, 0);
    return;
  }
  if (m_shape.styles.empty() || !m_fillOpen) {
    startStyleSet(nullptr);
    return;
  }
  // The open fill keeps its set: the line joins it.
  std::vector<format::LineStyle>& lines = m_shape.styles.back().lines;
  lines.push_back(*line);
  m_lineIndex = uint16_t(std::min<size_t>(lines.size(), 0xFFFF));
  selectStyles(false, 0, 0);
}

void ClipDrawing::lineFill(const format::FillStyle& fill) {
  if (m_lineIndex == 0 || m_shape.styles.empty()) return;
  ++m_revision;
  format::LineStyle& line = m_shape.styles.back().lines[m_lineIndex - 1];
  line.hasFill = true;
  line.fill = fill;
  m_line = line;
}

void ClipDrawing::moveTo(int32_t x, int32_t y) {
  if (!admit(3)) return;
  ++m_revision;
  closeFill();
  m_x = m_fillStartX = x;
  m_y = m_fillStartY = y;
  selectStyles(true, x, y);
}

void ClipDrawing::edge(bool curve, int32_t cx, int32_t cy, int32_t x, int32_t y) {
  if (!admit(1)) return;
  ++m_revision;
  if (m_shape.styles.empty()) startStyleSet(nullptr);
  Record r;
  r.kind = curve ? Record::Kind::CurvedEdge : Record::Kind::StraightEdge;
  if (curve) {
    r.controlDx = cx - m_x;
    r.controlDy = cy - m_y;
    r.dx = x - cx;
    r.dy = y - cy;
  } else {
    r.dx = x - m_x;
    r.dy = y - m_y;
  }
  m_shape.records.push_back(r);
  m_x = x;
  m_y = y;
  m_fillHasEdge = true;
}

void ClipDrawing::lineTo(int32_t x, int32_t y) { edge(false, 0, 0, x, y); }

void ClipDrawing::curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) { edge(true, cx, cy, x, y); }

void ClipDrawing::clear() {
  ++m_revision;
  m_shape = format::Shape{};
  m_line.reset();
  m_fillOpen = false;
  m_lineIndex = 0;
  m_x = m_y = m_fillStartX = m_fillStartY = 0;
  m_fillHasEdge = false;
  m_limited = false;
}

void ClipDrawing::grow(format::Rect& box, bool& any, int32_t x, int32_t y, int32_t pad) const {
  if (!any) {
    box = {x - pad, x + pad, y - pad, y + pad};
    any = true;
    return;
  }
  box.xMin = std::min(box.xMin, x - pad);
  box.xMax = std::max(box.xMax, x + pad);
  box.yMin = std::min(box.yMin, y - pad);
  box.yMax = std::max(box.yMax, y + pad);
}

std::optional<format::Rect> ClipDrawing::bounds(bool withStrokes) const {
  format::Rect box;
  bool any = false;
  const format::StyleSet* set = nullptr;
  uint16_t line = 0;
  int32_t x = 0, y = 0;
  for (const Record& r : m_shape.records) {
    if (r.kind == Record::Kind::StyleChange) {
      if (r.hasNewStyles && r.newStyles < m_shape.styles.size()) set = &m_shape.styles[r.newStyles];
      if (r.hasLineStyle) line = r.lineStyle;
      if (r.hasMoveTo) {
        x = r.moveX;
        y = r.moveY;
      }
      continue;
    }
    int32_t pad = 0;
    if (withStrokes && set && line > 0 && line <= set->lines.size()) pad = set->lines[line - 1].width / 2;
    grow(box, any, x, y, pad);
    if (r.kind == Record::Kind::CurvedEdge) {
      // The curve's own extent: its extreme points between the ends.
      const double cx = x + r.controlDx, cy = y + r.controlDy;
      const double ex = cx + r.dx, ey = cy + r.dy;
      auto extreme = [](double a, double c, double b, double& t) {
        const double den = a - 2 * c + b;
        if (den == 0) return false;
        t = (a - c) / den;
        return t > 0 && t < 1;
      };
      auto at = [](double a, double c, double b, double t) { return (1 - t) * (1 - t) * a + 2 * t * (1 - t) * c + t * t * b; };
      double t;
      if (extreme(x, cx, ex, t)) grow(box, any, int32_t(at(x, cx, ex, t)), int32_t(at(y, cy, ey, t)), pad);
      if (extreme(y, cy, ey, t)) grow(box, any, int32_t(at(x, cx, ex, t)), int32_t(at(y, cy, ey, t)), pad);
      x = int32_t(ex);
      y = int32_t(ey);
    } else {
      x += r.dx;
      y += r.dy;
    }
    grow(box, any, x, y, pad);
  }
  if (!any) return std::nullopt;
  return box;
}

}  // namespace engine::movie

// ---------------------------------------------------------------------------
// The movie's side: scripts' drawing commands reach the clip's drawing.

namespace engine::movie {

void Movie::drawingLimited(const ClipDrawing& drawing) {
  if (!drawing.limited()) return;
  m_unsupported.add(UnsupportedKind::Limit, "drawing commands in one clip");
  warn("movie: the bound on drawing commands in one clip was reached; commands past it were dropped");
}

void Movie::drawFill(script::ClipRef c, const std::optional<format::FillStyle>& fill) {
  if (MovieClip* m = clip(c)) {
    ClipDrawing& drawing = m->drawingToChange();
    drawing.beginFill(fill);
    drawingLimited(drawing);
  }
}

void Movie::drawLineStyle(script::ClipRef c, const std::optional<format::LineStyle>& line) {
  if (MovieClip* m = clip(c)) {
    ClipDrawing& drawing = m->drawingToChange();
    drawing.lineStyle(line);
    drawingLimited(drawing);
  }
}

void Movie::drawLineFill(script::ClipRef c, const format::FillStyle& fill) {
  if (MovieClip* m = clip(c)) m->drawingToChange().lineFill(fill);
}

void Movie::drawPen(script::ClipRef c, PenMove move, int32_t x, int32_t y, int32_t cx, int32_t cy) {
  MovieClip* m = clip(c);
  if (!m) return;
  ClipDrawing& drawing = m->drawingToChange();
  switch (move) {
    case PenMove::MoveTo: drawing.moveTo(x, y); break;
    case PenMove::LineTo: drawing.lineTo(x, y); break;
    case PenMove::CurveTo: drawing.curveTo(cx, cy, x, y); break;
  }
  drawingLimited(drawing);
}

void Movie::clearDrawing(script::ClipRef c) {
  MovieClip* m = clip(c);
  if (m && m->drawing()) m->drawingToChange().clear();
}

}  // namespace engine::movie
