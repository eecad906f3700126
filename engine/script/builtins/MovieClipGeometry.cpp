// MovieClip's geometry methods: bounds in another clip's space, points
// between a clip's space and the stage's, hit tests, and the SWF version.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/script/Machine.h"
#include "engine/script/builtins/Install.h"

namespace engine::script::builtins {

namespace {

// Empty bounds read as this corner in every direction, in twips.
constexpr double kNoBounds = 0x7FFFFFF;

ClipRef self(NativeCall& c) { return c.machine.clipOf(c.thisValue); }

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine of(const format::Matrix& m) { return {m.a, m.b, m.c, m.d, double(m.tx), double(m.ty)}; }
  void apply(double& x, double& y) const {
    const double nx = a * x + c * y + tx, ny = b * x + d * y + ty;
    x = nx;
    y = ny;
  }
  // False when the matrix flattens space.
  bool invert(double& x, double& y) const {
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return false;
    const double u = x - tx, v = y - ty;
    x = (d * u - c * v) / det;
    y = (a * v - b * u) / det;
    return true;
  }
};

// The clip a target argument names: a clip, or a path from this clip.
ClipRef targetClip(Machine& m, ClipRef clip, const Value& target) {
  if (target.isObject()) {
    if (ClipRef other = m.clipOf(target)) return other;
  }
  String path = m.toString(target);
  if (m.unwinding() || path.view().empty()) return {};
  return m.resolvePath(clip, path.view());
}

// getBounds and getRect: the clip's box carried into the target's space
// (the clip's own without one), or undefined when the target is no clip.
Value bounds(NativeCall& c, bool withStrokes) {
  Machine& m = c.machine;
  ClipRef clip = self(c);
  if (!clip) return Value();
  ClipRef target = c.count() > 0 ? targetClip(m, clip, c.arg(0)) : clip;
  if (!target || m.unwinding()) return Value();
  std::optional<format::Rect> box = m.host().clipBounds(clip, target, withStrokes);
  if (!box) return Value();
  double xMin = kNoBounds, xMax = kNoBounds, yMin = kNoBounds, yMax = kNoBounds;
  if (!(box->xMin == 0 && box->xMax == 0 && box->yMin == 0 && box->yMax == 0)) {
    xMin = box->xMin;
    xMax = box->xMax;
    yMin = box->yMin;
    yMax = box->yMax;
  }
  // Twips to pixels, to the twip as Flash keeps them.
  auto pixels = [](double twips) { return std::round(twips) / 20; };
  Object* result = m.newObject();
  m.set(result, "xMin", Value::number(pixels(xMin)));
  m.set(result, "xMax", Value::number(pixels(xMax)));
  m.set(result, "yMin", Value::number(pixels(yMin)));
  m.set(result, "yMax", Value::number(pixels(yMax)));
  return Value::object(result);
}

Value getBounds(NativeCall& c) { return bounds(c, true); }
Value getRect(NativeCall& c) { return bounds(c, false); }

// localToGlobal and globalToLocal change the x and y of the object given.
Value convertPoint(NativeCall& c, bool toStage) {
  Machine& m = c.machine;
  ClipRef clip = self(c);
  Object* point = c.count() > 0 ? c.arg(0).objectOrNull() : nullptr;
  if (!clip || !point) return Value();
  std::optional<format::Matrix> matrix = m.host().stageMatrix(clip);
  if (!matrix) return Value();
  String xName = m.intern("x"), yName = m.intern("y");
  if (!m.hasProperty(point, xName) || !m.hasProperty(point, yName)) return Value();
  double x = m.toNumber(m.get(Value::object(point), xName)) * 20;
  if (m.unwinding()) return Value();
  double y = m.toNumber(m.get(Value::object(point), yName)) * 20;
  if (m.unwinding()) return Value();
  const Affine affine = Affine::of(*matrix);
  if (toStage) affine.apply(x, y);
  else if (!affine.invert(x, y)) return Value();
  m.set(Value::object(point), xName, Value::number(std::round(x) / 20));
  if (m.unwinding()) return Value();
  m.set(Value::object(point), yName, Value::number(std::round(y) / 20));
  return Value();
}

Value localToGlobal(NativeCall& c) { return convertPoint(c, true); }
Value globalToLocal(NativeCall& c) { return convertPoint(c, false); }

// hitTest(x, y[, shapeFlag]) tests a point of the main timeline's space; hitTest(target) whether
// two clips' boxes on the stage overlap.
Value hitTest(NativeCall& c) {
  Machine& m = c.machine;
  ClipRef clip = self(c);
  if (!clip || c.count() == 0) return Value::boolean(false);
  if (c.count() >= 2) {
    const double x = m.toNumber(c.arg(0)), y = m.toNumber(c.arg(1));
    const bool shapeFlag = c.count() > 2 && m.toBoolean(c.arg(2));
    if (m.unwinding() || !std::isfinite(x) || !std::isfinite(y)) return Value::boolean(false);
    return Value::boolean(m.host().hitTestPoint(clip, x * 20, y * 20, shapeFlag));
  }
  ClipRef other = targetClip(m, clip, c.arg(0));
  if (!other || m.unwinding()) return Value::boolean(false);
  // Both boxes in the main timeline's space.
  ClipRef root = m.host().root(clip);
  std::optional<format::Rect> a = m.host().clipBounds(clip, root, true);
  std::optional<format::Rect> b = m.host().clipBounds(other, root, true);
  // Empty bounds come as all zeros or as one far corner.
  auto none = [](const std::optional<format::Rect>& r) {
    return !r || (r->xMin == r->xMax && r->yMin == r->yMax && r->xMin == r->yMin &&
                  (r->xMin == 0 || r->xMin >= kNoBounds));
  };
  if (none(a) || none(b)) return Value::boolean(false);
  return Value::boolean(a->xMin <= b->xMax && b->xMin <= a->xMax && a->yMin <= b->yMax && b->yMin <= a->yMax);
}

// -1 when called on what is no clip.
Value getSWFVersion(NativeCall& c) {
  ClipRef clip = self(c);
  return Value::number(clip ? c.machine.host().swfVersion(clip) : -1);
}

// setMask(mask) makes another clip this clip's mask; null or undefined
// takes the mask away. True once done, false when no clip is named.
Value setMask(NativeCall& c) {
  Machine& m = c.machine;
  ClipRef clip = self(c);
  if (!clip || c.count() == 0) return Value();
  const Value& arg = c.arg(0);
  if (arg.isNullish()) {
    m.host().setMask(clip, {});
    return Value::boolean(true);
  }
  ClipRef mask = m.clipOf(arg);
  if (!mask) {
    // A path (any other object reads as its string, whatever its
    // toString gives): a colon parts its names like a dot ("_level0:a" is
    // _level0.a), and a name is looked for beside this clip as well as
    // in it.
    std::string path = m.toStdString(arg);
    if (m.unwinding()) return Value();
    std::replace(path.begin(), path.end(), ':', '.');
    if (!path.empty()) {
      mask = m.resolvePath(clip, path);
      if (ClipRef parent = mask ? ClipRef{} : m.host().parent(clip)) mask = m.resolvePath(parent, path);
    }
  }
  if (!mask) return Value::boolean(false);
  m.host().setMask(clip, mask);
  return Value::boolean(true);
}

}  // namespace

void installMovieClipGeometry(Machine& m, Object* proto) {
  m.defineMethod(proto, "getBounds", getBounds);
  m.defineMethod(proto, "getRect", getRect, PropertyFlag::Hidden | PropertyFlag::Version8);
  m.defineMethod(proto, "localToGlobal", localToGlobal);
  m.defineMethod(proto, "globalToLocal", globalToLocal);
  m.defineMethod(proto, "hitTest", hitTest);
  m.defineMethod(proto, "getSWFVersion", getSWFVersion);
  m.defineMethod(proto, "setMask", setMask, PropertyFlag::Hidden | PropertyFlag::Version6);
}

}  // namespace engine::script::builtins
