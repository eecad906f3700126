#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/format/BasicRecords.h"
#include "engine/format/DisplayTags.h"
#include "engine/movie/Character.h"

namespace engine::movie {

class MovieClip;
class TextField;

// One instance on a display list: a character placed at a depth with its
// transform, colour transform, ratio and clip depth. The renderer walks
// these; a MovieClip holds children of its own.
class DisplayObject {
public:
  DisplayObject(uint32_t id, const Character* character, int depth);
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  // Unique within a movie for its whole run; names the object to scripts.
  uint32_t id() const { return m_id; }
  int depth() const { return m_depth; }
  // The character, or nullptr for a placeholder of a missing one.
  const Character* character() const { return m_character; }
  uint16_t characterId() const { return m_character ? m_character->id : 0; }
  Character::Kind kind() const { return m_character ? m_character->kind : Character::Kind::Other; }

  const format::Matrix& matrix() const { return m_matrix; }
  const format::ColorTransform& colorTransform() const { return m_colorTransform; }
  uint16_t ratio() const { return m_ratio; }
  // Objects above this depth up to clipDepth are masked by this one; 0
  // when it is no mask.
  int clipDepth() const { return m_clipDepth; }
  const std::string& name() const { return m_name; }
  bool visible() const { return m_visible; }
  format::BlendMode blendMode() const { return m_blendMode; }
  const std::vector<format::Filter>& filters() const { return m_filters; }

  MovieClip* parent() const { return m_parent; }
  // The object a script made this one's mask (setMask), and the one this
  // object masks that way; nullptr for none. Either end unlinks both when
  // it goes or is given another.
  DisplayObject* scriptMask() const { return m_scriptMask; }
  DisplayObject* maskedObject() const { return m_maskedObject; }
  void setScriptMask(DisplayObject* mask);
  // The frame of the parent's timeline whose tag placed it, or -1 when a
  // script created it.
  int placeFrame() const { return m_placeFrame; }
  // A timeline object a script moved to another depth (swapDepths): the
  // script's from then on, but still the timeline's when it rewinds.
  bool depthSwapped() const { return m_depthSwapped; }

  virtual MovieClip* asMovieClip() { return nullptr; }
  virtual const MovieClip* asMovieClip() const { return nullptr; }
  virtual TextField* asTextField() { return nullptr; }
  virtual const TextField* asTextField() const { return nullptr; }

  // Scale (percent) and rotation (degrees) as scripts see them, and the
  // skew of the y axis (radians) that goes with them: as a script last set
  // them, else as the matrix gives them.
  struct ScaleAndRotation {
    double xscale = 100, yscale = 100, rotation = 0, skew = 0;
  };
  ScaleAndRotation scaleAndRotation() const;

  // Takes what a PlaceObject record sets, leaving the rest.
  void applyPlace(const format::PlaceObject& place);
  void setMatrix(const format::Matrix& m) {
    m_matrix = m;
    m_scriptTransform.reset();
  }
  // A script's change: the matrix and the scale and rotation it came from.
  void setMatrix(const format::Matrix& m, const ScaleAndRotation& t) {
    m_matrix = m;
    m_scriptTransform = t;
  }
  void setColorTransform(const format::ColorTransform& c) { m_colorTransform = c; }
  void setName(std::string name) { m_name = std::move(name); }
  void setVisible(bool visible) { m_visible = visible; }
  void setCharacter(const Character* character) { m_character = character; }
  void setParent(MovieClip* parent) { m_parent = parent; }
  void setPlaceFrame(int frame) { m_placeFrame = frame; }
  void setDepthSwapped() { m_depthSwapped = true; }
  void setDepth(int depth) { m_depth = depth; }

private:
  uint32_t m_id;
  const Character* m_character;
  int m_depth;
  format::Matrix m_matrix;
  std::optional<ScaleAndRotation> m_scriptTransform;
  format::ColorTransform m_colorTransform;
  uint16_t m_ratio = 0;
  int m_clipDepth = 0;
  std::string m_name;
  bool m_visible = true;
  format::BlendMode m_blendMode = format::BlendMode::Normal;
  std::vector<format::Filter> m_filters;
  MovieClip* m_parent = nullptr;
  int m_placeFrame = -1;
  bool m_depthSwapped = false;
  DisplayObject* m_scriptMask = nullptr;
  DisplayObject* m_maskedObject = nullptr;
};

}  // namespace engine::movie
