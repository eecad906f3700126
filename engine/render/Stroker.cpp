#include "engine/render/Stroker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::render {

namespace {

Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point mul(Point a, double k) { return {a.x * k, a.y * k}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
double length(Point a) { return std::sqrt(dot(a, a)); }
Point normalLeft(Point d) { return {-d.y, d.x}; }

// Angle step that keeps a flattened arc of radius r within tolerance.
double arcStep(double r, double tolerance) {
  if (r <= tolerance) return std::numbers::pi / 2;
  double step = 2 * std::acos(std::clamp(1 - tolerance / r, -1.0, 1.0));
  return std::clamp(step, std::numbers::pi / 64, std::numbers::pi / 2);
}

} // namespace

void Stroker::clear() {
  m_points.clear();
  m_ends.clear();
}

void Stroker::finish(size_t begin) {
  size_t n = m_points.size() - begin;
  if (n < 3) {
    m_points.resize(begin);
    return;
  }
  double area = 0;
  for (size_t i = 0; i < n; ++i) area += cross(m_points[begin + i], m_points[begin + (i + 1) % n]);
  if (area < 0) std::reverse(m_points.begin() + std::ptrdiff_t(begin), m_points.end());
  if (area == 0) {
    m_points.resize(begin);
    return;
  }
  m_ends.push_back(m_points.size());
}

double Stroker::step(double r, double tolerance) {
  if (r != m_stepRadius || tolerance != m_stepTolerance) {
    m_stepRadius = r;
    m_stepTolerance = tolerance;
    m_step = arcStep(r, tolerance);
  }
  return m_step;
}

void Stroker::turn(double angle, double& cs, double& sn) {
  // Joins and caps of one outline mostly turn by the same angles.
  if (angle != m_turnAngle) {
    m_turnAngle = angle;
    m_turnCos = std::cos(angle);
    m_turnSin = std::sin(angle);
  }
  cs = m_turnCos;
  sn = m_turnSin;
}

// Points on an arc from c + v0 through `sweep` radians, turning the radius
// vector a fixed step at a time (at most one sine and cosine per arc, not per
// point); the caller adds the end point, exactly where the next edge
// starts.
void Stroker::arcPoints(Point c, Point v0, double r, double sweep, double tolerance) {
  int n = std::max(1, int(std::ceil(std::fabs(sweep) / step(r, tolerance))));
  double cs, sn;
  turn(sweep / n, cs, sn);
  double vx = v0.x, vy = v0.y;
  for (int i = 0; i < n; ++i) {
    push({c.x + vx, c.y + vy});
    const double x = vx * cs - vy * sn;
    vy = vx * sn + vy * cs;
    vx = x;
  }
}

void Stroker::circle(Point c, double r, double tolerance) {
  size_t begin = m_points.size();
  int n = std::max(4, int(std::ceil(2 * std::numbers::pi / step(r, tolerance))));
  double cs, sn;
  turn(2 * std::numbers::pi / n, cs, sn);
  double vx = r, vy = 0;
  for (int i = 0; i < n; ++i) {
    push({c.x + vx, c.y + vy});
    const double x = vx * cs - vy * sn;
    vy = vx * sn + vy * cs;
    vx = x;
  }
  finish(begin);
}

void Stroker::cap(const Style& s, CapStyle cap, Point p, Point d) {
  const double r = s.halfWidth;
  if (cap == CapStyle::Round) {
    circle(p, r, s.tolerance);
  } else if (cap == CapStyle::Square) {
    Point n = mul(normalLeft(d), r), e = mul(d, r);
    size_t begin = m_points.size();
    push(add(p, n));
    push(add(add(p, n), e));
    push(sub(add(p, e), n));
    push(sub(p, n));
    finish(begin);
  }
}

void Stroker::join(const Style& s, Point p, Point d0, Point d1, bool corner) {
  const double r = s.halfWidth;
  double turn = cross(d0, d1);
  double along = dot(d0, d1);
  if (std::fabs(turn) < 1e-12 && along > 0) return;
  // The outer side of the turn is where the offset lines part.
  double side = turn > 0 ? -1 : 1;
  Point o0 = mul(normalLeft(d0), r * side), o1 = mul(normalLeft(d1), r * side);
  JoinStyle style = corner ? s.join : JoinStyle::Bevel;
  size_t begin = m_points.size();
  if (style == JoinStyle::Round) {
    double sweep = std::atan2(cross(o0, o1), dot(o0, o1));
    push(p);
    arcPoints(p, o0, r, sweep, s.tolerance);
    push(add(p, o1));
    finish(begin);
    return;
  }
  push(p);
  push(add(p, o0));
  if (style == JoinStyle::Miter) {
    // The miter tip lies along the bisector at r / cos(theta / 2), theta
    // being the turn; past the limit it is cut square at limit * r.
    Point bis = add(o0, o1);
    double bl = length(bis);
    if (bl > 1e-12 * r) {
      Point m = mul(bis, 1 / bl);
      double cosHalf = dot(m, o0) / r;
      double limit = std::max(s.miterLimit, 1.0) * r;
      if (cosHalf > 1e-9 && r / cosHalf <= limit) {
        push(add(p, mul(m, r / cosHalf)));
      } else {
        double k0 = dot(d0, m), k1 = -dot(d1, m);
        if (k0 > 1e-9 && k1 > 1e-9) {
          push(add(add(p, o0), mul(d0, (limit - dot(o0, m)) / k0)));
          push(sub(add(p, o1), mul(d1, (limit - dot(o1, m)) / k1)));
        }
      }
    }
  }
  push(add(p, o1));
  finish(begin);
}

bool Stroker::strokeRun(const Style& s, size_t first, size_t last, size_t count) {
  // Segments first..last-1 of the cleaned polyline (indices wrap).
  const double r = s.halfWidth;
  auto point = [&](size_t i) { return m_clean[i % count]; };
  auto dir = [&](size_t i) {
    Point d = sub(point(i + 1), point(i));
    return mul(d, 1 / length(d));
  };
  m_left.clear();
  m_right.clear();
  for (size_t i = first; i <= last; ++i) {
    Point n;
    if (i == first) {
      n = mul(normalLeft(dir(i)), r);
    } else if (i == last) {
      n = mul(normalLeft(dir(i - 1)), r);
    } else {
      Point d0 = dir(i - 1), d1 = dir(i);
      Point m = add(normalLeft(d0), normalLeft(d1));
      double ml = length(m);
      double cosHalf = ml / 2;
      if (cosHalf < 0.7) return false;  // a sharp bend inside a run
      n = mul(m, r / (ml * cosHalf));
    }
    m_left.push_back(add(point(i), n));
    m_right.push_back(sub(point(i), n));
  }
  // Folding: an offset segment running against its segment.
  for (size_t k = 0; k + 1 < m_left.size(); ++k) {
    Point d = sub(point(first + k + 1), point(first + k));
    if (dot(sub(m_left[k + 1], m_left[k]), d) <= 0 || dot(sub(m_right[k + 1], m_right[k]), d) <= 0) return false;
  }
  size_t begin = m_points.size();
  for (const Point& p : m_left) push(p);
  for (size_t k = m_right.size(); k-- > 0;) push(m_right[k]);
  finish(begin);
  return true;
}

void Stroker::addPolyline(const Style& s, const Point* points, const uint8_t* corner, size_t n, bool closed) {
  if (n == 0 || !(s.halfWidth > 0) || !std::isfinite(s.halfWidth)) return;
  // Drop repeated points; their direction is undefined.
  m_clean.clear();
  m_cleanCorner.clear();
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) continue;
    if (!m_clean.empty() && points[i].x == m_clean.back().x && points[i].y == m_clean.back().y) {
      if (corner[i]) m_cleanCorner.back() = 1;
      continue;
    }
    m_clean.push_back(points[i]);
    m_cleanCorner.push_back(corner[i]);
  }
  if (closed && m_clean.size() > 1 && m_clean.front().x == m_clean.back().x && m_clean.front().y == m_clean.back().y) {
    m_clean.pop_back();
    m_cleanCorner.pop_back();
  }
  const size_t count = m_clean.size();
  if (count == 0) return;
  if (count == 1) {
    // A dot: drawn by its caps.
    Point d{1, 0};
    cap(s, s.startCap, m_clean[0], {-d.x, -d.y});
    cap(s, s.endCap, m_clean[0], d);
    return;
  }
  if (count == 2) closed = false;
  const double r = s.halfWidth;
  const size_t segments = closed ? count : count - 1;
  auto dir = [&](size_t i) {
    Point d = sub(m_clean[(i + 1) % count], m_clean[i]);
    return mul(d, 1 / length(d));
  };
  // Runs of segments between corners (the flattening of one curve, say)
  // become one polygon: the left offsets forwards, the right ones back,
  // offset at each inner point along the mean normal. Where the curve is
  // tighter than the half width the inner offsets would fold back; such a
  // run is drawn segment by segment instead.
  size_t runStart = 0;
  for (size_t i = 1; i <= segments; ++i) {
    const size_t at = i % count;
    if (i < segments && !m_cleanCorner[at]) continue;
    if (!strokeRun(s, runStart, i, count)) {
      for (size_t k = runStart; k < i; ++k) {
        Point a = m_clean[k], b = m_clean[(k + 1) % count];
        Point d = dir(k), nl = mul(normalLeft(d), r);
        size_t begin = m_points.size();
        push(add(a, nl));
        push(add(b, nl));
        push(sub(b, nl));
        push(sub(a, nl));
        finish(begin);
      }
      for (size_t k = runStart + 1; k < i; ++k) join(s, m_clean[k], dir(k - 1), dir(k), false);
    }
    runStart = i;
  }
  for (size_t i = 1; i < count - (closed ? 0 : 1); ++i) {
    if (m_cleanCorner[i]) join(s, m_clean[i], dir(i - 1), dir(i), true);
  }
  if (closed) {
    join(s, m_clean[0], dir(count - 1), dir(0), true);
  } else {
    Point d0 = dir(0), d1 = dir(count - 2);
    cap(s, s.startCap, m_clean[0], {-d0.x, -d0.y});
    cap(s, s.endCap, m_clean[count - 1], d1);
  }
}

} // namespace engine::render
