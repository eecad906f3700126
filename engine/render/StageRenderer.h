#pragma once

#include <array>
#include <unordered_map>
#include <cstdint>

#include "engine/render/CharacterCache.h"
#include "engine/render/ColorTransform.h"
#include "engine/render/Filters.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Transform.h"

namespace engine {
class Player;
namespace movie {
class DisplayObject;
class MovieClip;
}
} // namespace engine

namespace engine::render {

// Draws a player's current frame: the stage background, then the display
// list (shapes, morphs at their ratio, nested sprites, static and edit
// text, buttons in their up state) with every object's transform and
// colour transform, masks by clip depth, blend modes and filters. The stage is fitted
// to the frame buffer by the player's scale mode; ShowAll letterboxes it
// with the background colour.
//
// An object with a blend mode or filters is drawn into a layer of its own;
// the filters run on that layer (Filters.h), which is then composited onto
// what lies under it by the blend mode (BlendMode.h).
// Alpha and erase act on an enclosing layer; with none they leave the
// picture as it is. Layers nest up to kMaxLayerNesting deep and a frame
// makes at most kMaxLayersPerFrame of them; objects past either draw as
// normal.
//
// A frame that looks the same as the last one drawn into the same buffer
// is not drawn again: draw() compares a signature of everything that
// decides the picture (the display tree's characters, matrices, colour
// transforms, ratios and masks, the background, size, scale mode and
// quality) and returns false without touching the pixels. The buffer
// itself says which picture it holds (FrameBuffer::picture()), and a movie
// loaded anew always draws afresh: both a buffer and a definition may be
// made where a freed one was, so neither is known by its address.
class StageRenderer {
public:
  // What draw() asked of the renderer, for benchmarks that replay a frame
  // through another library.
  struct DrawCall {
    enum class Kind : uint8_t { Shape, BeginMask, EndMask, PopMask } kind;
    Shape shape;
    Transform transform;
    ColorTransform colorTransform;
  };
  // Records every call of the next draws into `calls` (null stops).
  void setRecorder(std::vector<DrawCall>* calls) { m_recorder = calls; }

  // Returns true when the frame buffer was redrawn.
  bool draw(const Player& player, FrameBuffer& target);
  // Forces the next draw() to redraw.
  void invalidate() { m_valid = false; }

  // Stage twips to device pixels for a target of this size.
  static Transform stageTransform(const Player& player, int width, int height);

  // Problems met while preparing characters (damaged shapes, bitmaps).
  const std::vector<std::string>& problems() const { return m_cache.problems(); }

  // Deepest nesting of sprites drawn; deeper ones are skipped.
  static constexpr int kMaxNesting = 64;
  static constexpr int kMaxLayerNesting = 8;
  static constexpr int kMaxLayersPerFrame = 64;

private:
  void drawList(const movie::MovieClip& clip, const Transform& m, const ColorTransform& cx, int nesting);
  void drawObject(const movie::DisplayObject& object, const Transform& m, const ColorTransform& cx, int nesting);
  void drawBlended(const movie::DisplayObject& object, const Transform& m, const ColorTransform& cx, int nesting);
  void drawCharacter(const movie::Character& c, uint16_t ratio, const Transform& m, const ColorTransform& cx, int nesting);
  void drawButton(const movie::Character& c, const Transform& m, const ColorTransform& cx, int nesting);
  uint64_t signature(const Player& player, int width, int height) const;
  void drawShape(const Shape& s, const Transform& m, const ColorTransform& cx);
  // What scripts drew into a clip, beneath its children.
  void drawDrawing(const movie::MovieClip& clip, const Transform& m, const ColorTransform& cx);
  void mask(DrawCall::Kind kind);

  CharacterCache m_cache;
  Renderer m_renderer;
  bool m_valid = false;
  uint64_t m_lastSignature = 0;
  std::vector<DrawCall>* m_recorder = nullptr;
  // Layers of blend modes, by nesting; each keeps its pixels between frames.
  std::array<FrameBuffer, kMaxLayerNesting> m_layers;
  int m_layerDepth = 0;
  int m_layersThisFrame = 0;
  // Inside a mask's own content no layer is made.
  int m_maskDefinitions = 0;
  FilterScratch m_filterScratch;
  double m_stageScale = 1;
  // Clips' drawings converted for the renderer, by clip id, kept while the
  // clip is drawn and its drawing unchanged.
  struct DrawnShape {
    uint64_t revision = 0;
    uint64_t frame = 0;
    Shape shape;
  };
  std::unordered_map<uint32_t, DrawnShape> m_drawings;
  uint64_t m_drawingFrame = 0;
};

} // namespace engine::render
