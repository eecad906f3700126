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
  const size_t n = m_points.size() - begin;
  double area = 0;
  if (n >= 3) {
    const Point* p = m_points.data() + begin;
    for (size_t i = 0; i + 1 < n; ++i) area += cross(p[i], p[i + 1]);
    area += cross(p[n - 1], p[0]);
  }
  if (area == 0) {
    // Too few points, or all on a line: nothing to fill.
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

// The points strictly inside an arc from c + v0 through `sweep` radians
// (positive from x towards y), turning the radius vector a fixed step at a
// time: at most one sine and cosine per arc, not per point. The caller
// gives both ends, exactly where the edges beside the arc end.
void Stroker::arcPoints(std::vector<Point>& out, Point c, Point v0, double r, double sweep, double tolerance) {
  const int n = std::max(1, int(std::ceil(std::fabs(sweep) / step(r, tolerance))));
  double cs, sn;
  turn(sweep / n, cs, sn);
  double vx = v0.x, vy = v0.y;
  for (int i = 1; i < n; ++i) {
    const double x = vx * cs - vy * sn;
    vy = vx * sn + vy * cs;
    vx = x;
    out.push_back({c.x + vx, c.y + vy});
  }
}

// The cap at p, d being the way out and n the left offset: the points from
// p - n round to p + n, both ends left out.
void Stroker::capPoints(std::vector<Point>& out, const Style& s, CapStyle cap, Point p, Point d, Point n) {
  if (cap == CapStyle::Round) {
    arcPoints(out, p, mul(n, -1), s.halfWidth, std::numbers::pi, s.tolerance);
  } else if (cap == CapStyle::Square) {
    const Point e = mul(d, s.halfWidth);
    out.push_back(add(sub(p, n), e));
    out.push_back(add(add(p, n), e));
  }
}

// The join at point `vertex` between segments `before` and `after`, added
// to both sides.
void Stroker::joinPoints(const Style& s, size_t vertex, size_t before, size_t after) {
  const double r = s.halfWidth;
  const Point p = m_clean[vertex], d0 = m_dir[before], d1 = m_dir[after];
  const Point n0 = mul(normalLeft(d0), r), n1 = mul(normalLeft(d1), r);
  const double turning = cross(d0, d1), along = dot(d0, d1);
  if (std::fabs(turning) < 1e-12 && along > 0) {
    m_left.push_back(add(p, n0));
    m_right.push_back(sub(p, n0));
    return;
  }
  // The inner side goes through the corner; the outer side (where the
  // offset lines part) takes the join's shape, turning as the polyline
  // turns. Going straight back counts as a right turn.
  const bool left = turning > 0;
  std::vector<Point>& inner = left ? m_left : m_right;
  std::vector<Point>& outer = left ? m_right : m_left;
  const double side = left ? -1 : 1;
  const Point o0 = mul(n0, side), o1 = mul(n1, side);
  inner.push_back(sub(p, o0));
  inner.push_back(p);
  inner.push_back(sub(p, o1));
  outer.push_back(add(p, o0));
  const JoinStyle style = m_cleanCorner[vertex] ? s.join : JoinStyle::Bevel;
  if (style == JoinStyle::Round) {
    const double sweep = std::atan2(std::fabs(turning), along);
    arcPoints(outer, p, o0, r, left ? sweep : -sweep, s.tolerance);
  } else if (style == JoinStyle::Miter) {
    // The miter tip lies along the bisector at r / cos(theta / 2), theta
    // being the turn; past the limit it is cut square at limit * r.
    const Point bis = add(o0, o1);
    const double bl = length(bis);
    if (bl > 1e-12 * r) {
      const Point m = mul(bis, 1 / bl);
      const double cosHalf = dot(m, o0) / r;
      const double limit = std::max(s.miterLimit, 1.0) * r;
      if (cosHalf > 1e-9 && r / cosHalf <= limit) {
        outer.push_back(add(p, mul(m, r / cosHalf)));
      } else {
        const double k0 = dot(d0, m), k1 = -dot(d1, m);
        if (k0 > 1e-9 && k1 > 1e-9) {
          outer.push_back(add(add(p, o0), mul(d0, (limit - dot(o0, m)) / k0)));
          outer.push_back(sub(add(p, o1), mul(d1, (limit - dot(o1, m)) / k1)));
        }
      }
    }
  }
  outer.push_back(add(p, o1));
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
  const double r = s.halfWidth;
  if (count == 1) {
    // A dot: a segment of no length, pointing right, drawn by its caps.
    const Point p = m_clean[0], d{1, 0}, nl{0, r};
    const size_t begin = m_points.size();
    m_points.push_back(sub(p, nl));
    capPoints(m_points, s, s.endCap, p, d, nl);
    m_points.push_back(add(p, nl));
    capPoints(m_points, s, s.startCap, p, mul(d, -1), mul(nl, -1));
    finish(begin);
    return;
  }
  if (count == 2) closed = false;
  const size_t segments = closed ? count : count - 1;
  m_dir.resize(segments);
  for (size_t k = 0; k < segments; ++k) {
    const Point d = sub(m_clean[(k + 1) % count], m_clean[k]);
    m_dir[k] = mul(d, 1 / length(d));
  }
  // A point that only flattens a curve, where the polyline bends gently,
  // is offset along the mean of its segments' normals: the outline follows
  // the curve. Where the curve is tighter than the half width an offset
  // segment would run backwards and fold the outline; the points at its
  // ends are joined as corners instead (a bevel, through the point inside).
  const auto segmentBefore = [&](size_t i) { return i == 0 ? segments - 1 : i - 1; };
  m_smooth.assign(count, 0);
  m_offset.resize(count);
  for (size_t i = closed ? 0 : 1; i < (closed ? count : count - 1); ++i) {
    if (m_cleanCorner[i]) continue;
    const Point m = add(normalLeft(m_dir[segmentBefore(i)]), normalLeft(m_dir[i]));
    const double ml = length(m), cosHalf = ml / 2;
    if (cosHalf < 0.7) continue;
    m_offset[i] = mul(m, r / (ml * cosHalf));
    m_smooth[i] = 1;
  }
  // A point joined as a corner changes both its segments: the next one is
  // checked next anyway, the one before is checked again at once, so a
  // fold spreading along the curve costs a step per point, not a pass.
  // Only a closed polyline's first segment waits for another pass.
  for (bool folded = true; folded;) {
    folded = false;
    for (size_t k = 0; k < segments;) {
      const size_t a = k, b = (k + 1) % count;
      if (m_smooth[a] || m_smooth[b]) {
        const Point nk = mul(normalLeft(m_dir[k]), r);
        const Point na = m_smooth[a] ? m_offset[a] : nk, nb = m_smooth[b] ? m_offset[b] : nk;
        const Point d = sub(m_clean[b], m_clean[a]), shift = sub(nb, na);
        if (dot(add(d, shift), d) <= 0 || dot(sub(d, shift), d) <= 0) {
          const bool back = m_smooth[a] && k > 0;
          m_smooth[a] = m_smooth[b] = 0;
          folded = true;
          if (back) {
            --k;
            continue;
          }
        }
      }
      ++k;
    }
  }
  m_left.clear();
  m_right.clear();
  const Point first = m_clean[0], last = m_clean[count - 1];
  const Point nFirst = mul(normalLeft(m_dir[0]), r), nLast = mul(normalLeft(m_dir[segments - 1]), r);
  if (!closed) {
    m_left.push_back(add(first, nFirst));
    m_right.push_back(sub(first, nFirst));
  }
  for (size_t i = closed ? 0 : 1; i < (closed ? count : count - 1); ++i) {
    if (m_smooth[i]) {
      m_left.push_back(add(m_clean[i], m_offset[i]));
      m_right.push_back(sub(m_clean[i], m_offset[i]));
    } else {
      joinPoints(s, i, segmentBefore(i), i);
    }
  }
  size_t begin = m_points.size();
  m_points.insert(m_points.end(), m_right.begin(), m_right.end());
  if (closed) {
    finish(begin);
    begin = m_points.size();
    m_points.insert(m_points.end(), m_left.rbegin(), m_left.rend());
    finish(begin);
    return;
  }
  m_points.push_back(sub(last, nLast));
  capPoints(m_points, s, s.endCap, last, m_dir[segments - 1], nLast);
  m_points.push_back(add(last, nLast));
  m_points.insert(m_points.end(), m_left.rbegin(), m_left.rend());
  capPoints(m_points, s, s.startCap, first, mul(m_dir[0], -1), mul(nFirst, -1));
  finish(begin);
}

} // namespace engine::render
