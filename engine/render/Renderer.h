#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/ColorTransform.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Paint.h"
#include "engine/render/RampCache.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Shape.h"
#include "engine/render/Stroker.h"
#include "engine/render/Transform.h"

namespace engine::render {

// The movie's quality levels: Low draws without anti-aliasing, Medium
// anti-aliases, High and Best also smooth bitmaps that ask for it.
enum class Quality : uint8_t { Low, Medium, High, Best };

// Draws shapes into a frame buffer, with colour transforms and masks.
// Every buffer it needs is a member that keeps its size between frames,
// so a steady stream of frames allocates nothing.
//
// Shapes are drawn in batches: each is turned into coverage cells and
// paints when it is given, and the target's pixels are written later, a
// band of rows at a time, every shape of the batch in turn, so that a band
// stays in the cache while all of them blend into it. The target holds the
// whole picture after end(), and after setTarget(), fillRect() and the
// mask calls, which write the batch first. Bitmaps the shapes fill with
// are held until then.
//
// Masks: beginMask() starts a mask; shapes drawn until endMask() add to it
// (their colours are ignored, their coverage counts). Then everything
// drawn is clipped by that mask, and by the masks around it, until
// popMask(). Masks nest.
class Renderer {
public:
  void begin(FrameBuffer& target, Quality quality);
  void end();

  // toDevice maps the shape's twips to device pixels. stageScale is the
  // device pixels per stage pixel, for strokes that do not scale.
  void drawShape(const Shape& shape, const Transform& toDevice, const ColorTransform& cx);
  void setStageScale(double pixelsPerStagePixel) { m_stageScale = pixelsPerStagePixel; }

  void beginMask();
  void endMask();
  void popMask();
  int maskDepth() const { return int(m_maskCount); }

  // Fills a device rectangle with a colour (the stage background).
  void fillRect(int x0, int y0, int x1, int y1, uint32_t premultiplied);

  Quality quality() const { return m_quality; }
  FrameBuffer* target() const { return m_target; }
  // Draws into another buffer of the target's size from now on (the layer
  // of a blend mode, and back); the masks stay in force.
  void setTarget(FrameBuffer& target);

  // How far a flattened curve may stray, in pixels; with point sampling
  // (no anti-aliasing) it also decides which centres a curve takes in,
  // and Flash's pictures agree best at this value.
  static constexpr double kTolerance = 0.1;

private:
  struct MaskLevel {
    std::vector<uint8_t> alpha;
    // The rectangle written so far (empty when x0 >= x1).
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };

  struct Clip {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
  };

  // A shape's coverage waiting in the batch: where its cells (or lines),
  // row (or chunk) starts and paints (slot 0 unused, as style 0 is none)
  // are in the batch's buffers, and what a sweep needs besides.
  struct Batched {
    size_t cellsAt, rowsAt, paintsAt;
    Rasterizer::Cells cells;  // pointers unset until the batch is written
    FillRule rule;
    const uint8_t* mask;
  };

  Clip currentClip() const;
  void drawLayer(const ShapeLayer& layer, const Transform& m, const ColorTransform& cx, FillRule rule, Clip clip);
  void drawStrokes(const ShapeLayer& layer, const Transform& m, const ColorTransform& cx, Clip clip);
  // Makes room in the batch for `cells` and returns the paints to make
  // ready for its styles 1..styles.
  Paint* newPaints(const Rasterizer::Cells& cells, int styles);
  void prepare(Paint& paint, const FillStyle& style, const Transform& m, const ColorTransform& cx);
  // Adds the cells, with the paints newPaints() gave, to the batch (or to
  // the mask being defined, straight away).
  void sweep(const Rasterizer::Cells& cells, int styles, FillRule rule);
  void flushBatch();
  const uint8_t* activeMask() const;

  FrameBuffer* m_target = nullptr;
  Quality m_quality = Quality::High;
  double m_stageScale = 1;
  bool m_antiAlias = true;

  Rasterizer m_raster;
  Stroker m_stroker;
  std::vector<Batched> m_batch;
  std::vector<Rasterizer::Cell> m_batchCells;
  std::vector<Rasterizer::Line> m_batchLines;
  std::vector<uint32_t> m_batchRows;
  size_t m_batchWeight = 0;
  size_t batchEntries() const { return m_batchCells.size() + m_batchLines.size(); }
  std::vector<Paint> m_batchPaints;
  size_t m_paintsInUse = 0;
  std::vector<std::shared_ptr<const Bitmap>> m_batchBitmaps;
  uint32_t m_hints = 0;
  RampCache m_ramps;
  std::vector<uint32_t> m_span;
  std::vector<Point> m_polyline;
  std::vector<uint8_t> m_corners;
  std::vector<uint32_t> m_lineOrder;
  std::vector<uint32_t> m_lineStart;
  std::vector<Point> m_devicePoly;

  std::vector<MaskLevel> m_masks;
  size_t m_maskCount = 0;
  // Levels still being drawn into (the top ones) versus in force.
  bool m_defining = false;
  int m_ignoredMasks = 0;
};

} // namespace engine::render
