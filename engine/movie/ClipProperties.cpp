#include "engine/movie/ClipProperties.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/movie/MovieClip.h"
#include "engine/movie/TextField.h"
#include "engine/script/Builtins.h"
#include "engine/script/NumberText.h"

namespace engine::movie {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180 / kPi;
// Clips nested deeper than this add nothing to their parent's bounds.
constexpr int kMaxBoundsDepth = 64;

bool is(std::string_view name, const char* property) { return script::equalsName(name, property, 6); }

int32_t twips(double px) {
  return std::isfinite(px) ? int32_t(std::clamp(std::trunc(px * 20), -2147483648.0, 2147483647.0)) : 0;
}

bool empty(const format::Rect& r) { return r.xMin == 0 && r.xMax == 0 && r.yMin == 0 && r.yMax == 0; }

// The bounds a definition tag states: shapes, morph shapes (their start),
// texts and edit texts put a rectangle right after their id; lossless
// bitmaps their size.
format::Rect characterBounds(const Character& character, bool withStrokes) {
  format::ByteReader r = character.tag.reader();
  r.u16();  // id
  switch (character.kind) {
    case Character::Kind::Shape:
      if (!withStrokes && character.tag.code == format::TagCode::DefineShape4) {
        // Without strokes: the edge bounds that follow the shape's own.
        format::readRect(r);
        format::Rect rect = format::readRect(r);
        return r.ok() ? rect : format::Rect{};
      }
      [[fallthrough]];
    case Character::Kind::MorphShape:
    case Character::Kind::Text:
    case Character::Kind::EditText: {
      format::Rect rect = format::readRect(r);
      return r.ok() ? rect : format::Rect{};
    }
    case Character::Kind::Bitmap: {
      format::TagCode code = character.tag.code;
      if (code != format::TagCode::DefineBitsLossless && code != format::TagCode::DefineBitsLossless2)
        return {};
      r.u8();  // format
      int32_t width = r.u16();
      int32_t height = r.u16();
      return r.ok() ? format::Rect{0, width * 20, 0, height * 20} : format::Rect{};
    }
    default: return {};
  }
}

// A box in doubles, grown by rectangles carried through a matrix.
struct Box {
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;

  void add(const format::Rect& r, const Affine& m) {
    if (empty(r)) return;
    const double xs[2] = {double(r.xMin), double(r.xMax)}, ys[2] = {double(r.yMin), double(r.yMax)};
    for (double x : xs) {
      for (double y : ys) {
        const double px = m.a * x + m.c * y + m.tx, py = m.b * x + m.d * y + m.ty;
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
      }
    }
  }
  format::Rect rect() const {
    if (x0 > x1) return {};
    auto twip = [](double v) { return int32_t(script::roundWithin(v, -2147483648.0, 2147483647.0)); };
    return {twip(x0), twip(x1), twip(y0), twip(y1)};
  }
};

// Every shape under the object carried into the target space by the whole
// matrix on its way, as Flash measures a clip: a rotated child's shapes
// count, not the box of their box.
void addBounds(Box& box, const DisplayObject& object, const Affine& m, int depth, bool withStrokes) {
  if (const MovieClip* clip = object.asMovieClip()) {
    if (depth >= kMaxBoundsDepth) return;
    if (const ClipDrawing* drawing = clip->drawing())
      if (std::optional<format::Rect> drawn = drawing->bounds(withStrokes)) box.add(*drawn, m);
    for (const auto& child : clip->children())
      addBounds(box, *child, m * Affine::of(child->matrix()), depth + 1, withStrokes);
    return;
  }
  if (const TextField* text = object.asTextField()) {
    box.add(text->bounds(), m);
    return;
  }
  if (object.character()) box.add(characterBounds(*object.character(), withStrokes), m);
}

}  // namespace

Affine Affine::operator*(const Affine& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
          b * o.tx + d * o.ty + ty};
}

bool Affine::invert() {
  const double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return false;
  *this = {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  return true;
}

format::Rect boundsIn(const DisplayObject& object, const Affine& toSpace, bool withStrokes) {
  Box box;
  addBounds(box, object, toSpace, 0, withStrokes);
  return box.rect();
}

format::Rect localBounds(const DisplayObject& object) { return boundsIn(object, Affine{}, true); }

format::Rect transformedBox(const format::Rect& r, const Affine& m) {
  Box box;
  box.add(r, m);
  return box.rect();
}

double displayNumber(const script::Value& value) {
  switch (value.kind()) {
    case script::Value::Kind::Boolean: return value.asBoolean() ? 1 : 0;
    case script::Value::Kind::Number: return value.asNumber();
    case script::Value::Kind::String: return script::stringToNumber(value.asString().view(), 7);
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

std::optional<script::Value> getDisplayProperty(const DisplayObject& object, std::string_view name) {
  using script::Value;
  const format::Matrix& m = object.matrix();
  if (is(name, "_x")) return Value::number(m.tx / 20.0);
  if (is(name, "_y")) return Value::number(m.ty / 20.0);
  if (is(name, "_xscale")) return Value::number(object.scaleAndRotation().xscale);
  if (is(name, "_yscale")) return Value::number(object.scaleAndRotation().yscale);
  if (is(name, "_rotation")) return Value::number(object.scaleAndRotation().rotation);
  if (is(name, "_alpha")) return Value::number(object.colorTransform().aMult * 100.0 / 256.0);
  if (is(name, "_visible")) return Value::boolean(object.visible());
  if (is(name, "_width") || is(name, "_height")) {
    format::Rect r = transformedBox(localBounds(object), Affine::of(m));
    if (empty(r)) return Value::number(0);
    return Value::number(is(name, "_width") ? (r.xMax - r.xMin) / 20.0 : (r.yMax - r.yMin) / 20.0);
  }
  return std::nullopt;
}

bool setDisplayProperty(DisplayObject& object, std::string_view name, const script::Value& value) {
  const double number = displayNumber(value);
  format::Matrix m = object.matrix();
  if (is(name, "_x") || is(name, "_y")) {
    // An infinite coordinate is the lowest a position in twips can be.
    if (!std::isnan(number)) {
      (is(name, "_x") ? m.tx : m.ty) = std::isfinite(number) ? twips(number) : std::numeric_limits<int32_t>::min();
      object.setMatrix(m, object.scaleAndRotation());
    }
    return true;
  }
  if (is(name, "_visible")) {
    // Strings count by their number, as the property always has.
    object.setVisible(value.isBoolean() ? value.asBoolean() : (number != 0 && !std::isnan(number)));
    return true;
  }
  if (is(name, "_alpha")) {
    if (std::isfinite(number)) {
      format::ColorTransform cx = object.colorTransform();
      cx.aMult = int16_t(std::clamp(number * 256 / 100, -32768.0, 32767.0));
      object.setColorTransform(cx);
    }
    return true;
  }
  DisplayObject::ScaleAndRotation t = object.scaleAndRotation();
  if (is(name, "_xscale") || is(name, "_yscale")) {
    if (!std::isfinite(number)) return true;
    (is(name, "_xscale") ? t.xscale : t.yscale) = number;
  } else if (is(name, "_rotation")) {
    if (!std::isfinite(number)) return true;
    double r = std::fmod(number, 360.0);
    if (r > 180) r -= 360;
    if (r < -180) r += 360;
    t.rotation = r;
  } else if (is(name, "_width") || is(name, "_height")) {
    // The scale that gives the box that size, the rotation kept.
    format::Rect local = localBounds(object);
    double extent = is(name, "_width") ? local.xMax - local.xMin : local.yMax - local.yMin;
    if (!std::isfinite(number) || extent <= 0) return true;
    (is(name, "_width") ? t.xscale : t.yscale) = number * 20 / extent * 100;
  } else {
    return false;
  }
  const double rotation = t.rotation / kDegrees;
  const double skewed = rotation + t.skew;
  m.a = t.xscale / 100 * std::cos(rotation);
  m.b = t.xscale / 100 * std::sin(rotation);
  m.c = -t.yscale / 100 * std::sin(skewed);
  m.d = t.yscale / 100 * std::cos(skewed);
  object.setMatrix(m, t);
  return true;
}

}  // namespace engine::movie
