#include "engine/movie/ClipGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/movie/ClipProperties.h"
#include "engine/movie/Movie.h"
#include "engine/script/NumberText.h"

namespace engine::movie {

namespace {

// Curves are tested as this many straight pieces: a hit test is a yes or
// no at a point, and a piece's error at this count stays under a twip for
// the curves movies draw.
constexpr int kCurvePieces = 16;
// Objects deeper than this are not tested.
constexpr int kMaxHitDepth = 64;
// A hairline is about a pixel wide on the stage.
constexpr double kHairlineHalfWidth = 10;

struct Winding {
  size_t set;
  uint16_t fill;
  int count;
};

double distanceToSegment(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

// A point's local coordinates under a matrix, or false when the matrix
// flattens space (nothing can be hit then).
bool inverse(const format::Matrix& m, double& x, double& y) {
  const double det = m.a * m.d - m.b * m.c;
  if (det == 0 || !std::isfinite(det)) return false;
  const double u = x - m.tx, v = y - m.ty;
  x = (m.d * u - m.c * v) / det;
  y = (m.a * v - m.b * u) / det;
  return true;
}

void apply(const Affine& m, double& x, double& y) {
  const double nx = m.a * x + m.c * y + m.tx, ny = m.b * x + m.d * y + m.ty;
  x = nx;
  y = ny;
}

bool inside(const format::Rect& r, double x, double y) {
  return !(r.xMin == 0 && r.xMax == 0 && r.yMin == 0 && r.yMax == 0) && x >= r.xMin && x <= r.xMax &&
         y >= r.yMin && y <= r.yMax;
}

bool containsAt(const DisplayObject& object, double x, double y, int depth, bool asMask = false);

bool clipContains(const MovieClip& clip, double x, double y, int depth) {
  if (const ClipDrawing* drawing = clip.drawing(); drawing && shapeContains(drawing->shape(), x, y)) return true;
  // A child under a mask counts only where the mask is hit too.
  const DisplayObject* mask = nullptr;
  for (const auto& child : clip.children()) {
    if (mask && child->depth() > mask->clipDepth()) mask = nullptr;
    if (child->clipDepth() > 0) {
      mask = child.get();
      continue;
    }
    if (!containsAt(*child, x, y, depth + 1)) continue;
    if (!mask || containsAt(*mask, x, y, depth + 1)) return true;
  }
  return false;
}

// Whether a point in the object's parent space hits the mask a script
// gave the object, if it has one; the mask may be anywhere in the tree.
bool insideScriptMask(const DisplayObject& object, double x, double y, int depth) {
  const DisplayObject* mask = object.scriptMask();
  if (!mask) return true;
  if (const MovieClip* parent = object.parent()) apply(stageMatrixOf(*parent), x, y);
  if (const MovieClip* parent = mask->parent()) {
    Affine toParent = stageMatrixOf(*parent);
    if (!toParent.invert()) return false;
    apply(toParent, x, y);
  }
  return containsAt(*mask, x, y, depth + 1, true);
}

// A clip serving as another's mask is hit only when tested as that mask.
bool containsAt(const DisplayObject& object, double x, double y, int depth, bool asMask) {
  if (depth > kMaxHitDepth || (object.maskedObject() && !asMask)) return false;
  if (!insideScriptMask(object, x, y, depth)) return false;
  if (!inverse(object.matrix(), x, y)) return false;
  if (const MovieClip* clip = object.asMovieClip()) return clipContains(*clip, x, y, depth);
  const Character* character = object.character();
  if (!character) return false;
  if (character->kind == Character::Kind::Shape) {
    format::ParseResult<format::Shape> shape = format::readDefineShape(character->tag);
    return shape.ok() && shapeContains(shape.value(), x, y);
  }
  // Morph shapes, text and bitmaps are hit within their bounds.
  return inside(localBounds(object), x, y);
}

}  // namespace

bool shapeContains(const format::Shape& shape, double px, double py) {
  std::vector<Winding> windings;
  auto wind = [&](size_t set, uint16_t fill, int by) {
    if (fill == 0) return;
    for (Winding& w : windings) {
      if (w.set == set && w.fill == fill) {
        w.count += by;
        return;
      }
    }
    windings.push_back({set, fill, by});
  };
  size_t set = 0;
  uint16_t fill0 = 0, fill1 = 0, line = 0;
  double x = 0, y = 0;
  bool onLine = false;
  auto segment = [&](double x0, double y0, double x1, double y1) {
    // A point on a top edge or a right edge is outside, as in Flash.
    if ((y0 < py) != (y1 < py)) {
      const double cross = x0 + (py - y0) * (x1 - x0) / (y1 - y0);
      if (cross > px) {
        const int direction = y1 > y0 ? 1 : -1;
        wind(set, fill0, direction);
        wind(set, fill1, -direction);
      }
    }
    if (line > 0 && !onLine && set < shape.styles.size() && line <= shape.styles[set].lines.size()) {
      const double half = std::max(shape.styles[set].lines[line - 1].width / 2.0, kHairlineHalfWidth);
      onLine = distanceToSegment(px, py, x0, y0, x1, y1) <= half;
    }
  };
  for (const format::ShapeRecord& r : shape.records) {
    switch (r.kind) {
      case format::ShapeRecord::Kind::StyleChange:
        if (r.hasNewStyles) {
          set = r.newStyles;
          fill0 = fill1 = line = 0;
        }
        if (r.hasFillStyle0) fill0 = r.fillStyle0;
        if (r.hasFillStyle1) fill1 = r.fillStyle1;
        if (r.hasLineStyle) line = r.lineStyle;
        if (r.hasMoveTo) {
          x = r.moveX;
          y = r.moveY;
        }
        break;
      case format::ShapeRecord::Kind::StraightEdge:
        segment(x, y, x + r.dx, y + r.dy);
        x += r.dx;
        y += r.dy;
        break;
      case format::ShapeRecord::Kind::CurvedEdge: {
        const double cx = x + r.controlDx, cy = y + r.controlDy;
        const double ex = cx + r.dx, ey = cy + r.dy;
        double lx = x, ly = y;
        for (int i = 1; i <= kCurvePieces; ++i) {
          const double t = double(i) / kCurvePieces, s = 1 - t;
          const double nx = s * s * x + 2 * s * t * cx + t * t * ex;
          const double ny = s * s * y + 2 * s * t * cy + t * t * ey;
          segment(lx, ly, nx, ny);
          lx = nx;
          ly = ny;
        }
        x = ex;
        y = ey;
        break;
      }
    }
  }
  if (onLine) return true;
  for (const Winding& w : windings)
    if (shape.usesFillWindingRule ? w.count != 0 : (w.count & 1) != 0) return true;
  return false;
}

bool objectContains(const DisplayObject& object, double x, double y) { return containsAt(object, x, y, 0); }

Affine stageMatrixOf(const DisplayObject& object) {
  Affine m;
  int depth = 0;
  for (const DisplayObject* o = &object; o && depth <= kMaxHitDepth; o = o->parent(), ++depth)
    m = Affine::of(o->matrix()) * m;
  return m;
}

// ---------------------------------------------------------------------------
// ScriptHost

std::optional<format::Rect> Movie::clipBounds(script::ClipRef c, script::ClipRef space, bool withStrokes) {
  MovieClip* m = clip(c);
  MovieClip* target = clip(space);
  if (!m || !target) return std::nullopt;
  // Flash's empty bounds are a corner far out, 0x7FFFFFF twips; once bounds
  // have been measured in the space of a clip in an SWF 8 movie (or in a
  // movie loaded into one), the player reads that corner as 0x8000000 for
  // the rest of its run, whichever movie asks.
  int version = m_version;
  for (const MovieClip* c = target; c; c = c->parent())
    if (const Character* character = c->character(); character && character->definition)
      version = std::max(version, character->definition->version());
  if (version >= 8) m_boundsMeasuredBySwf8 = true;
  // The clip's own box, carried whole into the other space.
  const format::Rect local = boundsIn(*m, Affine{}, withStrokes);
  if (local == format::Rect{}) {
    // A clip measured in its own space keeps the first corner.
    const int32_t corner = m_boundsMeasuredBySwf8 && m != target ? 0x8000000 : 0x7FFFFFF;
    return format::Rect{corner, corner, corner, corner};
  }
  if (m == target) return local;
  // Flash carries the box onto the stage, to whole twips, and from there
  // into the target's space.
  Affine toSpace = stageMatrixOf(*target);
  if (!toSpace.invert()) return format::Rect{};
  toSpace.tx = std::round(toSpace.tx);
  toSpace.ty = std::round(toSpace.ty);
  return transformedBox(transformedBox(local, stageMatrixOf(*m)), toSpace);
}

void Movie::setMask(script::ClipRef c, script::ClipRef mask) {
  if (MovieClip* m = clip(c)) m->setScriptMask(clip(mask));
}

std::optional<format::Matrix> Movie::stageMatrix(script::ClipRef c) {
  MovieClip* m = clip(c);
  if (!m) return std::nullopt;
  const Affine a = stageMatrixOf(*m);
  auto twip = [](double v) { return int32_t(script::roundWithin(v, -2147483648.0, 2147483647.0)); };
  return format::Matrix{a.a, a.b, a.c, a.d, twip(a.tx), twip(a.ty)};
}

bool Movie::hitTestPoint(script::ClipRef c, double x, double y, bool shapeFlag) {
  MovieClip* m = clip(c);
  if (!m) return false;
  // The point is in the main timeline's space: onto the stage first.
  const Affine rootMatrix = Affine::of(m_root->matrix());
  const double sx = rootMatrix.a * x + rootMatrix.c * y + rootMatrix.tx;
  const double sy = rootMatrix.b * x + rootMatrix.d * y + rootMatrix.ty;
  if (!shapeFlag) return inside(transformedBox(localBounds(*m), stageMatrixOf(*m)), sx, sy);
  // Into the parent's space, where the clip's own matrix applies.
  double px = sx, py = sy;
  if (m->parent()) {
    Affine toParent = stageMatrixOf(*m->parent());
    if (!toParent.invert()) return false;
    px = toParent.a * sx + toParent.c * sy + toParent.tx;
    py = toParent.b * sx + toParent.d * sy + toParent.ty;
  }
  return objectContains(*m, px, py);
}

}  // namespace engine::movie
