/*
 * Converts the movie format's shapes, morph shapes and glyph outlines into the renderer's own
 * Shape and MorphShape. walkRecords turns relative drawing records into absolute edges that carry
 * the fill and line indices in force. convert() opens a new ShapeLayer each time the records bring
 * new styles, converts those styles with convertFill and convertLine, and then computes the
 * bounds. A morph shape becomes paired start and end style lists, built through the same
 * conversions, plus two flat edge lists. A glyph becomes one layer with a single white solid fill
 * and non-zero winding.
 */
#include "engine/render/ShapeConverter.h"

namespace engine::render {

namespace {

// Walks shape records, calling onStyles(index) for each new style set and
// onEdge(edge) for each edge with the styles in force.
template <class OnStyles, class OnEdge>
void walkRecords(const std::vector<format::ShapeRecord>& records, OnStyles onStyles, OnEdge onEdge) {
  // The pen starts at the origin, and each edge begins where the last one ended.
  int32_t x = 0, y = 0;
  uint16_t fill0 = 0, fill1 = 0, line = 0;
  for (const format::ShapeRecord& r : records) {
    switch (r.kind) {
    case format::ShapeRecord::Kind::StyleChange:
      if (r.hasNewStyles) {
        onStyles(r.newStyles);
        // New styles mean new arrays, so fill and line indices are reset to none until the records
        // pick from the new set.
        fill0 = fill1 = line = 0;
      }
      // A move is absolute, unlike the edge deltas.
      if (r.hasMoveTo) {
        x = r.moveX;
        y = r.moveY;
      }
      if (r.hasFillStyle0) fill0 = r.fillStyle0;
      if (r.hasFillStyle1) fill1 = r.fillStyle1;
      if (r.hasLineStyle) line = r.lineStyle;
      break;
    case format::ShapeRecord::Kind::StraightEdge: {
      Edge e;
      e.x0 = x; e.y0 = y;
      x += r.dx; y += r.dy;
      e.x1 = x; e.y1 = y;
      e.fill0 = fill0; e.fill1 = fill1; e.line = line;
      onEdge(e);
      break;
    }
    case format::ShapeRecord::Kind::CurvedEdge: {
      Edge e;
      e.x0 = x; e.y0 = y;
      e.cx = x + r.controlDx; e.cy = y + r.controlDy;
      // The control delta is taken from the start and the anchor delta from the control point:
      // start (0,0), controlDx 10, dx 5 gives control (10,0) and end (15,0).
      x = e.cx + r.dx; y = e.cy + r.dy;
      e.x1 = x; e.y1 = y;
      e.curve = true;
      e.fill0 = fill0; e.fill1 = fill1; e.line = line;
      onEdge(e);
      break;
    }
    }
  }
}

SpreadMode toSpread(format::SpreadMode s) {
  switch (s) {
  case format::SpreadMode::Reflect: return SpreadMode::Reflect;
  case format::SpreadMode::Repeat: return SpreadMode::Repeat;
  // Any other value, Pad included, pads.
  default: return SpreadMode::Pad;
  }
}

FillStyle::Kind toKind(format::FillKind k) {
  switch (k) {
  case format::FillKind::LinearGradient: return FillStyle::Kind::LinearGradient;
  case format::FillKind::RadialGradient: return FillStyle::Kind::RadialGradient;
  case format::FillKind::FocalGradient: return FillStyle::Kind::FocalGradient;
  // Every remaining kind is either one of the bitmap kinds or solid.
  default: return format::isBitmap(k) ? FillStyle::Kind::Bitmap : FillStyle::Kind::Solid;
  }
}

CapStyle toCap(format::CapStyle c) {
  // Any value other than None or Square becomes Round.
  return c == format::CapStyle::None ? CapStyle::None : c == format::CapStyle::Square ? CapStyle::Square : CapStyle::Round;
}

JoinStyle toJoin(format::JoinStyle j) {
  return j == format::JoinStyle::Bevel ? JoinStyle::Bevel : j == format::JoinStyle::Miter ? JoinStyle::Miter : JoinStyle::Round;
}

} // namespace

FillStyle ShapeConverter::convertFill(const format::FillStyle& f) const {
  FillStyle out;
  out.kind = toKind(f.kind);
  out.color = toRgba(f.color);
  out.matrix = toTransform(f.matrix);
  // Colour and matrix are copied for every kind; only gradients and bitmaps read further fields.
  if (format::isGradient(f.kind)) {
    out.spread = toSpread(f.gradient.spread);
    out.interpolation = f.gradient.interpolation == format::InterpolationMode::Linear ? Interpolation::LinearRgb : Interpolation::Rgb;
    out.focal = f.gradient.focalPoint;
    for (const auto& g : f.gradient.records) out.stops.push_back({g.ratio, toRgba(g.color)});
  } else if (format::isBitmap(f.kind)) {
    // With no lookup set, the fill keeps a null bitmap and draws nothing.
    out.bitmap = m_bitmaps ? m_bitmaps(f.bitmapId) : nullptr;
    // The two repeating kinds repeat; smoothing is on only for RepeatingBitmap and ClippedBitmap.
    out.repeat = f.kind == format::FillKind::RepeatingBitmap || f.kind == format::FillKind::NonSmoothedRepeatingBitmap;
    out.smooth = f.kind == format::FillKind::RepeatingBitmap || f.kind == format::FillKind::ClippedBitmap;
  }
  return out;
}

LineStyle ShapeConverter::convertLine(const format::LineStyle& l) const {
  LineStyle out;
  out.width = l.width;
  out.color = toRgba(l.color);
  out.startCap = toCap(l.startCap);
  out.endCap = toCap(l.endCap);
  out.join = toJoin(l.join);
  out.miterLimit = l.miterLimit;
  out.noHScale = l.noHScale;
  out.noVScale = l.noVScale;
  out.noClose = l.noClose;
  out.hasFill = l.hasFill;
  // Without a fill, the line keeps the default FillStyle.
  if (l.hasFill) out.fill = convertFill(l.fill);
  return out;
}

Shape ShapeConverter::convert(const format::Shape& shape) const {
  Shape out;
  out.nonZero = shape.usesFillWindingRule;
  auto startLayer = [&](size_t index) {
    ShapeLayer layer;
    // An index past the shape's style sets yields a layer with no styles.
    if (index < shape.styles.size()) {
      for (const auto& f : shape.styles[index].fills) layer.fills.push_back(convertFill(f));
      for (const auto& l : shape.styles[index].lines) layer.lines.push_back(convertLine(l));
    }
    out.layers.push_back(std::move(layer));
  };
  // Layer 0 holds the shape's initial styles and every edge drawn before the first new style set.
  startLayer(0);
  // Edges always go to the newest layer.
  walkRecords(shape.records, startLayer, [&](const Edge& e) { out.layers.back().edges.push_back(e); });
  out.computeBounds();
  return out;
}

MorphShape ShapeConverter::convert(const format::MorphShape& morph) const {
  MorphShape out;
  for (const auto& f : morph.fills) {
    // Each morph fill is split into two format fills so that convertFill handles both ends; kind,
    // spread, interpolation and bitmap are shared.
    format::FillStyle start, end;
    start.kind = end.kind = f.kind;
    start.color = f.startColor;
    end.color = f.endColor;
    start.matrix = f.startMatrix;
    end.matrix = f.endMatrix;
    start.gradient.spread = end.gradient.spread = f.spread;
    start.gradient.interpolation = end.gradient.interpolation = f.interpolation;
    start.gradient.focalPoint = f.startFocalPoint;
    end.gradient.focalPoint = f.endFocalPoint;
    for (const auto& g : f.gradient) {
      start.gradient.records.push_back({g.startRatio, g.startColor});
      end.gradient.records.push_back({g.endRatio, g.endColor});
    }
    start.bitmapId = end.bitmapId = f.bitmapId;
    out.startFills.push_back(convertFill(start));
    out.endFills.push_back(convertFill(end));
  }
  for (const auto& l : morph.lines) {
    format::LineStyle start;
    start.width = l.startWidth;
    start.color = l.startColor;
    start.startCap = l.startCap;
    start.endCap = l.endCap;
    start.join = l.join;
    start.miterLimit = l.miterLimit;
    start.noHScale = l.noHScale;
    start.noVScale = l.noVScale;
    start.noClose = l.noClose;
    // The end copies the start and overrides only width and colour.
    format::LineStyle end = start;
    end.width = l.endWidth;
    end.color = l.endColor;
    LineStyle a = convertLine(start), b = convertLine(end);
    if (l.hasFill) {
      a.hasFill = b.hasFill = true;
      // A line's fill is converted by running this function on a morph shape holding only that
      // fill.
      format::MorphShape one;
      one.fills.push_back(l.fill);
      MorphShape fills = convert(one);
      a.fill = fills.startFills[0];
      b.fill = fills.endFills[0];
    }
    out.startLines.push_back(a);
    out.endLines.push_back(b);
  }
  // Morph edges ignore style changes and go into flat lists, with no layers and no bounds
  // computed.
  walkRecords(morph.startRecords, [](size_t) {}, [&](const Edge& e) { out.start.push_back(e); });
  walkRecords(morph.endRecords, [](size_t) {}, [&](const Edge& e) { out.end.push_back(e); });
  return out;
}

Shape ShapeConverter::convertGlyph(const std::vector<format::ShapeRecord>& records) {
  Shape out;
  out.nonZero = true;
  ShapeLayer layer;
  layer.fills.push_back(FillStyle::solid({255, 255, 255, 255}));
  walkRecords(records, [](size_t) {}, [&](Edge e) {
    // Fill on whichever side the glyph names one; none on the other.
    e.fill0 = e.fill0 ? 1 : 0;
    e.fill1 = e.fill1 ? 1 : 0;
    // Glyph edges are never stroked.
    e.line = 0;
    layer.edges.push_back(e);
  });
  out.layers.push_back(std::move(layer));
  out.computeBounds();
  return out;
}

} // namespace engine::render
