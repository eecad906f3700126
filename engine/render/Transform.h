#pragma once

#include <cmath>

namespace engine::render {

struct Point {
  double x = 0;
  double y = 0;
};

// An affine transform, x' = a*x + c*y + tx, y' = b*x + d*y + ty, the layout
// of the movie's matrices (a, d scale; b, c skew).
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

  Point apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  Point apply(Point p) const { return apply(p.x, p.y); }
  // The image of a vector: no translation.
  Point applyVector(double x, double y) const { return {a * x + c * y, b * x + d * y}; }

  // This transform applied after `inner`: (this * inner)(p) = this(inner(p)).
  Transform operator*(const Transform& inner) const {
    return {a * inner.a + c * inner.b,  b * inner.a + d * inner.b,
            a * inner.c + c * inner.d,  b * inner.c + d * inner.d,
            a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
  }

  double determinant() const { return a * d - b * c; }

  // The inverse, or false when the transform collapses the plane (a
  // zero-scale matrix is common in movies and must draw nothing).
  bool invert(Transform& out) const {
    double det = determinant();
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    double r = 1.0 / det;
    out = {d * r, -b * r, -c * r, a * r, (c * ty - d * tx) * r, (b * tx - a * ty) * r};
    return true;
  }

  // Lengths of the images of the unit x and y vectors.
  double scaleX() const { return std::sqrt(a * a + b * b); }
  double scaleY() const { return std::sqrt(c * c + d * d); }
  // The geometric mean scale, for widths and flattening tolerances.
  double meanScale() const { return std::sqrt(std::fabs(determinant())); }
  double maxScale() const { return scaleX() > scaleY() ? scaleX() : scaleY(); }
};

} // namespace engine::render
