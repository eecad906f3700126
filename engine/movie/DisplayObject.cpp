#include "engine/movie/DisplayObject.h"

#include <cmath>

namespace engine::movie {

DisplayObject::DisplayObject(uint32_t id, const Character* character, int depth)
    : m_id(id), m_character(character), m_depth(depth) {}

DisplayObject::~DisplayObject() {
  setScriptMask(nullptr);
  if (m_maskedObject) m_maskedObject->m_scriptMask = nullptr;
}

void DisplayObject::setScriptMask(DisplayObject* mask) {
  if (m_scriptMask) m_scriptMask->m_maskedObject = nullptr;
  m_scriptMask = nullptr;
  // A mask masks one object at a time: the last to take it keeps it.
  if (!mask || mask == this) return;
  if (mask->m_maskedObject) mask->m_maskedObject->m_scriptMask = nullptr;
  mask->m_maskedObject = this;
  m_scriptMask = mask;
}

void DisplayObject::applyPlace(const format::PlaceObject& place) {
  if (place.matrix) setMatrix(*place.matrix);
  if (place.colorTransform) m_colorTransform = *place.colorTransform;
  if (place.ratio) m_ratio = *place.ratio;
  if (place.name) m_name = *place.name;
  if (place.clipDepth) m_clipDepth = *place.clipDepth;
  if (place.blendMode) m_blendMode = *place.blendMode;
  if (place.filters) m_filters = *place.filters;
  if (place.visible) m_visible = *place.visible;
}

DisplayObject::ScaleAndRotation DisplayObject::scaleAndRotation() const {
  if (m_scriptTransform) return *m_scriptTransform;
  const format::Matrix& m = m_matrix;
  ScaleAndRotation t;
  t.xscale = 100 * std::hypot(m.a, m.b);
  t.yscale = 100 * std::hypot(m.c, m.d);
  const double rotation = std::atan2(m.b, m.a);
  t.rotation = rotation * 180 / 3.14159265358979323846;
  t.skew = std::atan2(-m.c, m.d) - rotation;
  return t;
}

}  // namespace engine::movie
