#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Shape.h"
#include "engine/render/Transform.h"

namespace engine::render {

// Turns a polyline into closed polygons whose non-zero union is the
// stroke: one quadrilateral per segment, a wedge per join, a cap at each
// open end. Every polygon is given the same orientation, so overlaps add
// up instead of cancelling, and the union has no double-blended joints
// because it is filled once as a single style.
class Stroker {
public:
  struct Style {
    double halfWidth = 0.5;
    CapStyle startCap = CapStyle::Round;
    CapStyle endCap = CapStyle::Round;
    JoinStyle join = JoinStyle::Round;
    double miterLimit = 3;
    // Largest distance a flattened arc may stray from the true arc.
    double tolerance = 0.1;
  };

  void clear();
  // points[0..n); `corner[i]` is false for points that only flatten a
  // curve, where a small bevel is enough whatever the join style.
  void addPolyline(const Style& style, const Point* points, const uint8_t* corner, size_t n, bool closed);

  size_t polygonCount() const { return m_ends.size(); }
  const Point* polygon(size_t i, size_t& count) const {
    size_t begin = i == 0 ? 0 : m_ends[i - 1];
    count = m_ends[i] - begin;
    return m_points.data() + begin;
  }

private:
  void join(const Style& s, Point p, Point d0, Point d1, bool corner);
  void cap(const Style& s, CapStyle cap, Point p, Point d);
  void circle(Point c, double r, double tolerance);
  void arcPoints(Point c, Point v0, double r, double sweep, double tolerance);
  bool strokeRun(const Style& s, size_t first, size_t last, size_t count);
  void finish(size_t begin);
  void push(Point p) { m_points.push_back(p); }
  // The angle step of arcs of radius r, and the cosine and sine of an
  // angle, each kept from the last call with the same arguments.
  double step(double r, double tolerance);
  void turn(double angle, double& cs, double& sn);

  std::vector<Point> m_points;
  std::vector<size_t> m_ends;
  std::vector<Point> m_clean;
  std::vector<uint8_t> m_cleanCorner;
  std::vector<Point> m_left, m_right;
  double m_stepRadius = -1, m_stepTolerance = -1, m_step = 0;
  double m_turnAngle = 0, m_turnCos = 1, m_turnSin = 0;
};

} // namespace engine::render
