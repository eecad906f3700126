#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Shape.h"
#include "engine/render/Transform.h"

namespace engine::render {

// Turns a polyline into the outline of its stroke: one closed polygon for
// an open polyline (its right side forwards, the end cap, its left side
// back, the start cap), two for a closed one (the right side forwards, the
// left side back). A join puts its shape (round, bevel or miter) on the
// outer side of the turn and goes through the corner itself on the inner
// side, so the outline winds as the stroke's pieces (a quadrilateral per
// segment, a wedge per join) would together: filled non-zero, it is their
// union, however short the segments or sharp the turns. All outlines wind
// the same way, so overlapping strokes add up instead of cancelling.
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
  void joinPoints(const Style& s, size_t vertex, size_t before, size_t after);
  void capPoints(std::vector<Point>& out, const Style& s, CapStyle cap, Point p, Point d, Point n);
  void arcPoints(std::vector<Point>& out, Point c, Point v0, double r, double sweep, double tolerance);
  void finish(size_t begin);
  // The angle step of arcs of radius r, and the cosine and sine of an
  // angle, each kept from the last call with the same arguments.
  double step(double r, double tolerance);
  void turn(double angle, double& cs, double& sn);

  std::vector<Point> m_points;
  std::vector<size_t> m_ends;
  // The polyline without repeated points, its corners, each segment's
  // direction, and how each point is offset (see addPolyline).
  std::vector<Point> m_clean;
  std::vector<uint8_t> m_cleanCorner;
  std::vector<Point> m_dir;
  std::vector<Point> m_offset;
  std::vector<uint8_t> m_smooth;
  // The two sides of the outline, both in the polyline's direction.
  std::vector<Point> m_left, m_right;
  double m_stepRadius = -1, m_stepTolerance = -1, m_step = 0;
  double m_turnAngle = 0, m_turnCos = 1, m_turnSin = 0;
};

} // namespace engine::render
