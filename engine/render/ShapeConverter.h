#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/format/ShapeTags.h"
#include "engine/render/MorphShape.h"
#include "engine/render/Shape.h"

namespace engine::render {

// Turns the movie's shape records into the renderer's shapes: relative
// edges become absolute ones carrying their fill and line styles, and each
// set of new styles starts a layer. Bitmap fills ask `bitmaps` for the
// pixels of a character id (null when missing).
class ShapeConverter {
public:
  using BitmapLookup = std::function<std::shared_ptr<const Bitmap>(uint16_t id)>;

  explicit ShapeConverter(BitmapLookup bitmaps) : m_bitmaps(std::move(bitmaps)) {}

  Shape convert(const format::Shape& shape) const;
  MorphShape convert(const format::MorphShape& morph) const;
  // A glyph outline, filled with white wherever it names any fill (text
  // colour comes from a colour transform), non-zero so that overlapping
  // contours stay filled.
  static Shape convertGlyph(const std::vector<format::ShapeRecord>& records);

  static Transform toTransform(const format::Matrix& m) { return {m.a, m.b, m.c, m.d, double(m.tx), double(m.ty)}; }
  static Rgba toRgba(format::Rgba c) { return {c.r, c.g, c.b, c.a}; }

private:
  FillStyle convertFill(const format::FillStyle& f) const;
  LineStyle convertLine(const format::LineStyle& l) const;

  BitmapLookup m_bitmaps;
};

} // namespace engine::render
