// MovieClip's drawing methods: the fill and line styles and the pen's
// moves are read from the script's values here and drawn by the host.

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/script/Machine.h"
#include "engine/script/NumberText.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

// The most stops a gradient takes; Flash drops the rest.
constexpr uint32_t kMaxGradientStops = 15;
// The size of the gradient square in twips: a gradient fill's matrix
// carries it onto the shape.
constexpr double kGradientSquare = 32768;

ClipRef self(NativeCall& c) { return c.machine.clipOf(c.thisValue); }

// Pixels to twips, as the drawing methods round them; what is no number
// draws at 0.
int32_t twips(double pixels) {
  // Non-finite input gives 0, and the product is clamped to the int32 range before the cast,
  // because converting an out-of-range double to int32_t is undefined. For example, 10.03 pixels
  // becomes round(200.6) = 201 twips.
  if (!std::isfinite(pixels)) return 0;
  return int32_t(std::clamp(std::round(pixels * 20), -2147483648.0, 2147483647.0));
}

// The rgb value goes through toUint32 and only its low 24 bits are kept. Alpha is a percentage
// mapped to 0..255: absent gives 100 (opaque), NaN gives 0, and 50 gives lround(127.5) = 128.
format::Rgba color(Machine& m, const Value& rgb, const Value& alpha, bool hasAlpha) {
  uint32_t value = toUint32(m.toNumber(rgb));
  double a = hasAlpha ? m.toNumber(alpha) : 100;
  if (std::isnan(a)) a = 0;
  a = std::clamp(a, 0.0, 100.0);
  return {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value), uint8_t(std::lround(a * 255 / 100))};
}

// A throwing getter or valueOf leaves the machine unwinding, so callers check m.unwinding() after
// these reads.
double number(Machine& m, Object* object, const char* name) { return m.toNumber(m.get(object, name)); }

// The matrix of a gradient fill: a box ({matrixType: "box", x, y, w, h,
// r}), a flash.geom.Matrix-like object ({a, b, c, d, tx, ty}, mapping the
// gradient square in pixels of 1638.4), or the old 3x3 form ({a, b, d, e,
// g, h}, mapping a unit square centred on the origin).
std::optional<format::Matrix> gradientMatrix(Machine& m, const Value& value) {
  // A matrix argument that is not an object yields nothing, so gradientFill makes no gradient.
  Object* o = value.objectOrNull();
  if (!o) return std::nullopt;
  format::Matrix out;
  auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  Value type = m.get(o, "matrixType");
  // A getter on matrixType may throw, so the check comes before any form is chosen.
  if (m.unwinding()) return std::nullopt;
  if (type.isString() && type.asString().view() == "box") {
    const double x = finite(number(m, o, "x")), y = finite(number(m, o, "y"));
    const double w = finite(number(m, o, "w")), h = finite(number(m, o, "h"));
    const double r = finite(number(m, o, "r"));
    // The 1638.4-pixel gradient square (32768 twips) is scaled to w by h and rotated by r radians.
    // For example, w = 100 and r = 0 give a = 100 / 1638.4 ≈ 0.061.
    out.a = w / 1638.4 * std::cos(r);
    out.b = h / 1638.4 * std::sin(r);
    out.c = -w / 1638.4 * std::sin(r);
    out.d = h / 1638.4 * std::cos(r);
    // The gradient is centred on the box. For example, x = 10 and w = 100 give 60 pixels, which is
    // 1200 twips.
    out.tx = twips(x + w / 2);
    out.ty = twips(y + h / 2);
    return out;
  }
  // The mere presence of a tx property selects this form, even when its value is undefined (finite
  // then turns it into 0).
  if (m.hasProperty(o, m.intern("tx"))) {
    out.a = finite(number(m, o, "a"));
    out.b = finite(number(m, o, "b"));
    out.c = finite(number(m, o, "c"));
    out.d = finite(number(m, o, "d"));
    out.tx = twips(finite(number(m, o, "tx")));
    out.ty = twips(finite(number(m, o, "ty")));
    return out;
  }
  // With unit = 20 / 32768, a scale of 1 shrinks the gradient square to one pixel. For example, a
  // = 200 gives ≈ 0.122, a gradient 200 pixels wide. Note that d and e become the matrix's c and
  // d.
  const double unit = 20 / kGradientSquare;
  out.a = finite(number(m, o, "a")) * unit;
  out.b = finite(number(m, o, "b")) * unit;
  out.c = finite(number(m, o, "d")) * unit;
  out.d = finite(number(m, o, "e")) * unit;
  out.tx = twips(finite(number(m, o, "g")));
  out.ty = twips(finite(number(m, o, "h")));
  return out;
}

// The arguments of beginGradientFill and lineGradientStyle: type, colors,
// alphas, ratios, matrix, then spreadMethod, interpolationMethod and
// focalPointRatio. Nothing when they do not make a gradient (arrays of
// different lengths, an unknown type).
std::optional<format::FillStyle> gradientFill(NativeCall& c) {
  Machine& m = c.machine;
  // With fewer than five arguments (the matrix included), there is no gradient.
  if (c.count() < 5) return std::nullopt;
  String type = m.toString(c.arg(0));
  if (m.unwinding()) return std::nullopt;
  format::FillStyle fill;
  // Focal means an eighth argument that is not undefined. It turns a radial gradient into a focal
  // one.
  const bool focal = c.count() > 7 && !c.arg(7).isUndefined();
  if (type.view() == "linear") fill.kind = format::FillKind::LinearGradient;
  else if (type.view() == "radial") fill.kind = focal ? format::FillKind::FocalGradient : format::FillKind::RadialGradient;
  else return std::nullopt;
  Object* colors = c.arg(1).objectOrNull();
  Object* alphas = c.arg(2).objectOrNull();
  Object* ratios = c.arg(3).objectOrNull();
  if (!colors || !alphas || !ratios) return std::nullopt;
  const double count = number(m, colors, "length");
  if (m.unwinding()) return std::nullopt;
  // The condition !(count > 0) rejects zero, negative and NaN lengths. All three arrays must
  // report the same length.
  if (!(count > 0) || number(m, alphas, "length") != count || number(m, ratios, "length") != count) return std::nullopt;
  // Extra stops are dropped, and a fractional length is truncated. For example, a length of 20
  // gives 15 stops, and 2.5 gives 2.
  const uint32_t stops = uint32_t(std::min<double>(count, kMaxGradientStops));
  for (uint32_t i = 0; i < stops; ++i) {
    // Array elements are read by their index names "0", "1" and so on.
    String index = m.intern(numberToString(i));
    Value rgb = m.get(Value::object(colors), index);
    Value alpha = m.get(Value::object(alphas), index);
    double ratio = m.toNumber(m.get(Value::object(ratios), index));
    if (m.unwinding()) return std::nullopt;
    format::GradientRecord record;
    record.color = color(m, rgb, alpha, true);
    // The ratio is clamped and then truncated by the cast: 127.9 gives 127, and NaN or infinity
    // gives 0.
    record.ratio = uint8_t(std::isfinite(ratio) ? std::clamp(ratio, 0.0, 255.0) : 0);
    fill.gradient.records.push_back(record);
  }
  // The matrix is read only after every stop has been read. A missing or failed matrix discards
  // the whole gradient.
  std::optional<format::Matrix> matrix = gradientMatrix(m, c.arg(4));
  if (m.unwinding() || !matrix) return std::nullopt;
  fill.matrix = *matrix;
  // Strings that are not recognised leave the spread and interpolation at the fill's defaults.
  if (c.count() > 5) {
    String spread = m.toString(c.arg(5));
    if (spread.view() == "reflect") fill.gradient.spread = format::SpreadMode::Reflect;
    else if (spread.view() == "repeat") fill.gradient.spread = format::SpreadMode::Repeat;
  }
  if (c.count() > 6) {
    String interpolation = m.toString(c.arg(6));
    if (interpolation.view() == "linearRGB") fill.gradient.interpolation = format::InterpolationMode::Linear;
  }
  if (focal) {
    double f = m.toNumber(c.arg(7));
    fill.gradient.focalPoint = std::isfinite(f) ? std::clamp(f, -1.0, 1.0) : 0;
  }
  // Any of the toString or toNumber calls on arguments 5 to 7 may have thrown; this single check
  // covers them all.
  if (m.unwinding()) return std::nullopt;
  return fill;
}

Value beginFill(NativeCall& c) {
  ClipRef clip = self(c);
  if (!clip) return Value();
  // Calling beginFill() or beginFill(undefined) ends the current fill, as endFill does.
  if (c.count() < 1 || c.arg(0).isUndefined()) {
    c.machine.host().drawFill(clip, std::nullopt);
    return Value();
  }
  format::FillStyle fill;
  // Any second argument counts as an alpha, even undefined, which reads as NaN and so gives alpha
  // 0.
  fill.color = color(c.machine, c.arg(0), c.arg(1), c.count() > 1);
  if (c.machine.unwinding()) return Value();
  c.machine.host().drawFill(clip, fill);
  return Value();
}

Value beginGradientFill(NativeCall& c) {
  ClipRef clip = self(c);
  if (!clip) return Value();
  // A refused gradient arrives here as nullopt and is handed on as is.
  std::optional<format::FillStyle> fill = gradientFill(c);
  if (c.machine.unwinding()) return Value();
  // A gradient Flash refuses leaves no fill.
  c.machine.host().drawFill(clip, fill);
  return Value();
}

// No bitmap data exists to fill with: the fill draws nothing, its outline
// still shapes the clip.
Value beginBitmapFill(NativeCall& c) {
  ClipRef clip = self(c);
  if (!clip) return Value();
  // The warning is emitted on every call.
  c.machine.host().warn("MovieClip.beginBitmapFill: bitmap data is not available, the fill draws nothing");
  format::FillStyle fill;
  fill.kind = format::FillKind::RepeatingBitmap;
  fill.bitmapId = 0;
  c.machine.host().drawFill(clip, fill);
  return Value();
}

// Each optional argument is read only when passed. Values other than the recognised strings keep
// the LineStyle defaults.
Value lineStyle(NativeCall& c) {
  Machine& m = c.machine;
  ClipRef clip = self(c);
  if (!clip) return Value();
  // Calling lineStyle() or lineStyle(undefined) removes the line style.
  if (c.count() < 1 || c.arg(0).isUndefined()) {
    m.host().drawLineStyle(clip, std::nullopt);
    return Value();
  }
  format::LineStyle line;
  double width = m.toNumber(c.arg(0));
  // Width is in pixels, clamped to 0..255, then converted to twips. For example, 2.5 gives 50.
  width = std::isfinite(width) ? std::clamp(width, 0.0, 255.0) : 0;
  line.width = uint16_t(std::lround(width * 20));
  // Unlike beginFill, an undefined alpha counts as absent here, which makes the line opaque.
  line.color = color(m, c.arg(1), c.arg(2), c.count() > 2 && !c.arg(2).isUndefined());
  if (m.unwinding()) return Value();
  // Pixel hinting is off unless a fourth argument is given and is truthy.
  line.pixelHinting = c.count() > 3 && m.toBoolean(c.arg(3));
  if (c.count() > 4) {
    String mode = m.toString(c.arg(4));
    if (mode.view() == "none") line.noHScale = line.noVScale = true;
    else if (mode.view() == "vertical") line.noVScale = true;
    else if (mode.view() == "horizontal") line.noHScale = true;
  }
  if (c.count() > 5) {
    String caps = m.toString(c.arg(5));
    if (caps.view() == "none") line.startCap = line.endCap = format::CapStyle::None;
    else if (caps.view() == "square") line.startCap = line.endCap = format::CapStyle::Square;
  }
  if (c.count() > 6) {
    String joints = m.toString(c.arg(6));
    if (joints.view() == "bevel") line.join = format::JoinStyle::Bevel;
    else if (joints.view() == "miter") line.join = format::JoinStyle::Miter;
  }
  if (c.count() > 7) {
    double limit = m.toNumber(c.arg(7));
    // The miter limit is set only when an eighth argument is given. It is clamped to 1..255, and a
    // non-finite value gives 3.
    line.miterLimit = std::isfinite(limit) ? std::clamp(limit, 1.0, 255.0) : 3;
  }
  // Any of the toString, toNumber or toBoolean calls on arguments 3 to 7 may have thrown; this
  // check covers them.
  if (m.unwinding()) return Value();
  m.host().drawLineStyle(clip, line);
  return Value();
}

Value lineGradientStyle(NativeCall& c) {
  ClipRef clip = self(c);
  if (!clip) return Value();
  std::optional<format::FillStyle> fill = gradientFill(c);
  // A failed gradient changes nothing here, whereas beginGradientFill passes nullopt on to the
  // host.
  if (!c.machine.unwinding() && fill) c.machine.host().drawLineFill(clip, *fill);
  return Value();
}

// moveTo and lineTo want both coordinates, curveTo all four; with fewer
// the pen stays.
Value pen(NativeCall& c, ScriptHost::PenMove move, size_t arguments) {
  Machine& m = c.machine;
  ClipRef clip = self(c);
  // The check is made before any argument is converted, so a call with too few arguments runs no
  // valueOf at all.
  if (!clip || c.count() < arguments) return Value();
  // The array is zeroed so that the second pair stays 0 for moveTo and lineTo.
  double values[4] = {};
  for (size_t i = 0; i < arguments; ++i) {
    values[i] = m.toNumber(c.arg(i));
    if (m.unwinding()) return Value();
  }
  // curveTo's arguments are the control point then the anchor, but the host takes the anchor
  // first. For example, curveTo(10, 20, 30, 40) passes 600, 800, 200, 400.
  if (move == ScriptHost::PenMove::CurveTo)
    m.host().drawPen(clip, move, twips(values[2]), twips(values[3]), twips(values[0]), twips(values[1]));
  else
    m.host().drawPen(clip, move, twips(values[0]), twips(values[1]), 0, 0);
  return Value();
}

Value moveTo(NativeCall& c) { return pen(c, ScriptHost::PenMove::MoveTo, 2); }
Value lineTo(NativeCall& c) { return pen(c, ScriptHost::PenMove::LineTo, 2); }
Value curveTo(NativeCall& c) { return pen(c, ScriptHost::PenMove::CurveTo, 4); }

Value endFill(NativeCall& c) {
  // endFill() hands the host the same empty fill as beginFill() with no argument.
  if (ClipRef clip = self(c)) c.machine.host().drawFill(clip, std::nullopt);
  return Value();
}

Value clear(NativeCall& c) {
  if (ClipRef clip = self(c)) c.machine.host().clearDrawing(clip);
  return Value();
}

}  // namespace

void installMovieClipDrawing(Machine& m, Object* proto) {
  // All the methods are hidden. The bitmap fill and lineGradientStyle carry the Version8 flag, and
  // the rest carry Version6.
  constexpr uint16_t kFrom6 = PropertyFlag::Hidden | PropertyFlag::Version6;
  constexpr uint16_t kFrom8 = PropertyFlag::Hidden | PropertyFlag::Version8;
  m.defineMethod(proto, "beginFill", beginFill, kFrom6);
  m.defineMethod(proto, "beginGradientFill", beginGradientFill, kFrom6);
  m.defineMethod(proto, "beginBitmapFill", beginBitmapFill, kFrom8);
  m.defineMethod(proto, "lineStyle", lineStyle, kFrom6);
  m.defineMethod(proto, "lineGradientStyle", lineGradientStyle, kFrom8);
  m.defineMethod(proto, "moveTo", moveTo, kFrom6);
  m.defineMethod(proto, "lineTo", lineTo, kFrom6);
  m.defineMethod(proto, "curveTo", curveTo, kFrom6);
  m.defineMethod(proto, "endFill", endFill, kFrom6);
  m.defineMethod(proto, "clear", clear, kFrom6);
}

}  // namespace engine::script::builtins
