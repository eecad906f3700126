#include "engine/movie/DisplayObject.h"

namespace engine::movie {

DisplayObject::DisplayObject(uint32_t id, const Character* character, int depth)
    : m_id(id), m_character(character), m_depth(depth) {}

void DisplayObject::applyPlace(const format::PlaceObject& place) {
  if (place.matrix) m_matrix = *place.matrix;
  if (place.colorTransform) m_colorTransform = *place.colorTransform;
  if (place.ratio) m_ratio = *place.ratio;
  if (place.name) m_name = *place.name;
  if (place.clipDepth) m_clipDepth = *place.clipDepth;
  if (place.blendMode) m_blendMode = *place.blendMode;
  if (place.filters) m_filters = *place.filters;
  if (place.visible) m_visible = *place.visible;
}

}  // namespace engine::movie
