/*
 * Draws a player's frame into a frame buffer, skipping the work when nothing visible has changed.
 * draw() hashes the display tree and player settings into a signature, then clears to the
 * background and walks the root through drawList, drawBlended, drawObject and drawCharacter, with
 * drawButton and drawDrawing along the way. Every shape ends in drawShape and every mask step in
 * mask(); both forward to the renderer and to any recorder. draw() resets the per-frame counters
 * (layer depth, layers made, mask definitions) that drawBlended reads, and bumps m_drawingFrame so
 * script drawings not drawn this frame can be dropped afterwards.
 */
#include "engine/render/StageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/movie/MovieClip.h"
#include "engine/player/Player.h"
#include "engine/render/BlendMode.h"
#include "engine/render/Filters.h"
#include "engine/render/Pixel.h"
#include "engine/render/ShapeConverter.h"

namespace engine::render {

namespace {

ColorTransform toColorTransform(const format::ColorTransform& c) {
  return {c.rMult, c.gMult, c.bMult, c.aMult, c.rAdd, c.gAdd, c.bAdd, c.aAdd};
}

// Paints white glyphs in a text colour.
ColorTransform colorize(Rgba c) {
  // Zero multipliers turn a white glyph into the add colour; alpha is scaled in integer steps, so
  // c.a = 255 gives 256 and c.a = 128 gives 128.
  return {0, 0, 0, c.a * 256 / 255, c.r, c.g, c.b, 0};
}

// AutoLow draws as Low; any value not named here draws as High.
Quality toQuality(engine::Quality q) {
  switch (q) {
  case engine::Quality::Low:
  case engine::Quality::AutoLow: return Quality::Low;
  case engine::Quality::Medium: return Quality::Medium;
  case engine::Quality::Best: return Quality::Best;
  default: return Quality::High;
  }
}

// FNV-1a over the values that decide a frame's picture.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T> void value(const T& v) { bytes(&v, sizeof v); }
};

// Stops at the same nesting limit as drawList, so sprites too deep to be drawn cannot change the
// signature. A script drawing counts by clip id and revision, and a text field by id and revision,
// rather than by their content.
void hashTree(Hasher& h, const movie::MovieClip& clip, int nesting) {
  if (nesting > StageRenderer::kMaxNesting) return;
  if (const movie::ClipDrawing* drawing = clip.drawing()) {
    h.value(clip.id());
    h.value(drawing->revision());
  }
  for (const auto& child : clip.children()) {
    const movie::DisplayObject& o = *child;
    h.value(o.character());
    h.value(o.depth());
    const format::Matrix& m = o.matrix();
    h.value(m.a); h.value(m.b); h.value(m.c); h.value(m.d); h.value(m.tx); h.value(m.ty);
    const format::ColorTransform& c = o.colorTransform();
    // The colour transform is hashed as its raw bytes in one call.
    h.bytes(&c, sizeof c);
    h.value(o.ratio());
    h.value(o.clipDepth());
    h.value(o.visible());
    h.value(o.blendMode());
    for (const format::Filter& f : o.filters()) {
      h.value(f.type);
      h.value(f.blurX); h.value(f.blurY); h.value(f.angle); h.value(f.distance); h.value(f.strength);
      h.value(f.color); h.value(f.highlightColor); h.value(f.passes);
      h.value(f.inner); h.value(f.knockout); h.value(f.compositeSource); h.value(f.onTop);
      for (float v : f.colorMatrix) h.value(v);
    }
    if (const movie::TextField* field = o.asTextField()) {
      h.value(field->id());
      h.value(field->revision());
    }
    if (const movie::MovieClip* sub = o.asMovieClip()) {
      h.value(sub->currentFrame());
      hashTree(h, *sub, nesting + 1);
    }
  }
}

} // namespace

// Worked example: a frame of 0..11000 by 0..8000 twips is 550 by 400 pixels; on a 1100 by 600
// target, sx = 2 and sy = 1.5. ShowAll takes 1.5 for both, leaving 1100 - 825 = 275 spare pixels,
// so ox = 137.5 and oy = 0. The result is a = d = 0.075 per twip and tx = 137.5. max(1, ...) keeps
// an empty frame from dividing by zero.
Transform StageRenderer::stageTransform(const Player& player, int width, int height) {
  const movie::Movie* mv = player.movie();
  format::Rect frame;
  if (mv) frame = mv->definition().header().frameSize;
  const double sw = std::max(1, frame.xMax - frame.xMin) / 20.0, sh = std::max(1, frame.yMax - frame.yMin) / 20.0;
  double sx = width / sw, sy = height / sh;
  switch (player.scaleMode()) {
  case ScaleMode::ShowAll: sx = sy = std::min(sx, sy); break;
  case ScaleMode::NoBorder: sx = sy = std::max(sx, sy); break;
  case ScaleMode::ExactFit: break;
  case ScaleMode::NoScale: sx = sy = 1; break;
  }
  const double ox = (width - sw * sx) / 2, oy = (height - sh * sy) / 2;
  return Transform{sx / 20, 0, 0, sy / 20, ox - frame.xMin * sx / 20, oy - frame.yMin * sy / 20};
}

uint64_t StageRenderer::signature(const Player& player, int width, int height) const {
  Hasher h;
  h.value(width);
  h.value(height);
  h.value(player.scaleMode());
  h.value(player.quality());
  h.value(player.backgroundColor());
  // Whether a movie is loaded counts too, since without one only the background is drawn.
  h.value(player.movie() != nullptr);
  if (const movie::MovieClip* root = player.root()) hashTree(h, *root, 0);
  return h.h;
}

bool StageRenderer::draw(const Player& player, FrameBuffer& target) {
  const movie::Movie* mv = player.movie();
  // A movie loaded anew is never the one drawn last, even where the same
  // characters at the same addresses would sign the same frame.
  if (mv && m_cache.use(mv->sharedDefinition())) {
    m_valid = false;
    m_drawings.clear();
  }
  const uint64_t sig = signature(player, target.width(), target.height());
  // The buffer must also report this signature as its picture, so a different buffer, or one drawn
  // over since, is still redrawn.
  if (m_valid && sig == m_lastSignature && target.picture() == sig) return false;
  m_lastSignature = sig;
  m_valid = true;

  const uint32_t bg = player.backgroundColor();
  // The high byte is forced on, so the background is always opaque.
  target.clear(0xFF000000u | bg);
  const movie::MovieClip* root = player.root();
  if (!mv || !root || target.width() == 0 || target.height() == 0) {
    target.setPicture(sig);
    return true;
  }
  const Transform stage = stageTransform(player, target.width(), target.height());
  m_renderer.begin(target, toQuality(player.quality()));
  // Device pixels per stage pixel, e.g. 0.075 * 20 = 1.5; filters scale their sizes by it.
  m_stageScale = stage.a * 20;
  m_filterScratch.budget = kFilterBudgetPerFrame;
  m_layerDepth = 0;
  m_layersThisFrame = 0;
  m_maskDefinitions = 0;
  m_renderer.setStageScale(stage.a * 20);
  // Frame counts start at 1, so a new m_drawings entry, still at frame 0, always gets converted.
  ++m_drawingFrame;
  drawList(*root, stage, {}, 0);
  m_renderer.end();
  // Drops drawings of clips that were not reached this frame.
  std::erase_if(m_drawings, [&](const auto& entry) { return entry.second.frame != m_drawingFrame; });
  target.setPicture(sig);
  return true;
}

void StageRenderer::drawDrawing(const movie::MovieClip& clip, const Transform& m, const ColorTransform& cx) {
  const movie::ClipDrawing* drawing = clip.drawing();
  if (!drawing || drawing->empty()) return;
  DrawnShape& drawn = m_drawings[clip.id()];
  // Converts again only for a new entry or a changed revision.
  if (drawn.frame == 0 || drawn.revision != drawing->revision()) {
    // Bitmap fills have no bitmap to paint with: they draw nothing.
    drawn.shape = ShapeConverter([](uint16_t) { return std::shared_ptr<const Bitmap>(); }).convert(drawing->shape());
    drawn.revision = drawing->revision();
  }
  drawn.frame = m_drawingFrame;
  drawShape(drawn.shape, m, cx);
}

void StageRenderer::drawList(const movie::MovieClip& clip, const Transform& m, const ColorTransform& cx, int nesting) {
  if (nesting > kMaxNesting) return;
  // Clip depths of the masks opened on this list, innermost last.
  int open[kMaxNesting];
  int openCount = 0;
  drawDrawing(clip, m, cx);
  for (const auto& child : clip.children()) {
    const movie::DisplayObject& o = *child;
    // A mask covers children up to its clip depth. With a mask at clip depth 3, children at depths
    // 2 and 3 are masked, and a child at depth 4 pops the mask first.
    while (openCount > 0 && o.depth() > open[openCount - 1]) {
      mask(DrawCall::Kind::PopMask);
      --openCount;
    }
    // Composed as parent times child, so the child's own matrix applies first.
    const Transform om = m * ShapeConverter::toTransform(o.matrix());
    const ColorTransform ocx = cx * toColorTransform(o.colorTransform());
    // Masks are drawn whatever their visibility. The content between BeginMask and EndMask defines
    // the mask, and m_maskDefinitions keeps drawBlended from making layers inside it.
    if (o.clipDepth() > 0) {
      // With the open-mask array full, the mask object is skipped and the children it would clip
      // draw unmasked.
      if (openCount == kMaxNesting) continue;
      mask(DrawCall::Kind::BeginMask);
      ++m_maskDefinitions;
      drawObject(o, om, ocx, nesting);
      --m_maskDefinitions;
      mask(DrawCall::Kind::EndMask);
      open[openCount++] = o.clipDepth();
      continue;
    }
    if (!o.visible()) continue;
    drawBlended(o, om, ocx, nesting);
  }
  while (openCount-- > 0) mask(DrawCall::Kind::PopMask);
}

void StageRenderer::drawShape(const Shape& s, const Transform& m, const ColorTransform& cx) {
  if (m_recorder) m_recorder->push_back({DrawCall::Kind::Shape, s, m, cx});
  m_renderer.drawShape(s, m, cx);
}

void StageRenderer::mask(DrawCall::Kind kind) {
  if (m_recorder) m_recorder->push_back({kind, {}, {}, {}});
  if (kind == DrawCall::Kind::BeginMask) m_renderer.beginMask();
  else if (kind == DrawCall::Kind::EndMask) m_renderer.endMask();
  else m_renderer.popMask();
}

void StageRenderer::drawObject(const movie::DisplayObject& o, const Transform& m, const ColorTransform& cx, int nesting) {
  if (const movie::MovieClip* clip = o.asMovieClip()) {
    drawList(*clip, m, cx, nesting + 1);
    return;
  }
  if (const movie::TextField* field = o.asTextField()) {
    if (const TextBlock* t = m_cache.field(*field)) {
      if (t->hasBox) drawShape(t->box, m, cx);
      for (const GlyphPlacement& g : t->glyphs) drawShape(*g.glyph, m * g.transform, cx * colorize(g.color));
    }
    return;
  }
  if (const movie::Character* c = o.character()) drawCharacter(*c, o.ratio(), m, cx, nesting);
}

void StageRenderer::drawBlended(const movie::DisplayObject& o, const Transform& m, const ColorTransform& cx, int nesting) {
  const format::BlendMode mode = o.blendMode();
  // Alpha and erase work on the layer they are drawn into; drawn straight
  // onto the stage they change nothing.
  const bool needsEnclosingLayer = mode == format::BlendMode::Alpha || mode == format::BlendMode::Erase;
  // Inside a mask definition, an alpha or erase object falls through to the plain draw below.
  if (needsEnclosingLayer && m_layerDepth == 0 && m_maskDefinitions == 0) return;
  FrameBuffer* under = m_renderer.target();
  const std::vector<format::Filter>& filters = o.filters();
  if ((mode == format::BlendMode::Normal && filters.empty()) || m_maskDefinitions > 0 ||
      m_layerDepth >= kMaxLayerNesting || m_layersThisFrame >= kMaxLayersPerFrame || !under) {
    drawObject(o, m, cx, nesting);
    return;
  }
  // Layers are indexed by nesting depth. Raising m_layerDepth before drawing makes a nested
  // blended object take the next layer; clearing to 0 makes the layer transparent.
  FrameBuffer& layer = m_layers[size_t(m_layerDepth)];
  layer.resize(under->width(), under->height());
  layer.clear(0);
  ++m_layerDepth;
  ++m_layersThisFrame;
  m_renderer.setTarget(layer);
  drawObject(o, m, cx, nesting);
  m_renderer.setTarget(*under);
  --m_layerDepth;
  // Only the layer's content area is blended. Filters may change that area, for example when a
  // blur grows it.
  PixelArea area = contentArea(layer);
  if (!filters.empty()) area = applyFilters(layer, area, filters, m_stageScale, m_filterScratch);
  // Alpha clears what its layer leaves transparent: all of the layer counts.
  if (mode == format::BlendMode::Alpha) area = {0, 0, under->width(), under->height()};
  for (int y = area.y0; y < area.y1; ++y) blendSpan(mode, under->row(y) + area.x0, layer.row(y) + area.x0, area.width());
}

void StageRenderer::drawCharacter(const movie::Character& c, uint16_t ratio, const Transform& m, const ColorTransform& cx,
                                  int nesting) {
  switch (c.kind) {
  case movie::Character::Kind::Shape:
    if (const Shape* s = m_cache.shape(c)) drawShape(*s, m, cx);
    break;
  case movie::Character::Kind::MorphShape:
    if (const Shape* s = m_cache.morph(c, ratio)) drawShape(*s, m, cx);
    break;
  case movie::Character::Kind::Text:
  case movie::Character::Kind::EditText:
    if (const TextBlock* t = m_cache.text(c)) {
      if (t->hasBox) drawShape(t->box, m, cx);
      for (const GlyphPlacement& g : t->glyphs) drawShape(*g.glyph, m * g.transform, cx * colorize(g.color));
    }
    break;
  case movie::Character::Kind::Button:
    // Buttons count as a nesting level, so buttons that contain one another stop at kMaxNesting.
    if (nesting < kMaxNesting) drawButton(c, m, cx, nesting + 1);
    break;
  default:
    break;
  }
}

void StageRenderer::drawButton(const movie::Character& c, const Transform& m, const ColorTransform& cx, int nesting) {
  const format::DefineButton* b = m_cache.button(c);
  if (!b) return;
  // The up state, lowest depth first. Sprites inside buttons have no
  // instance to draw from yet and are left out.
  for (uint32_t depth = 0; depth <= 0xFFFF;) {
    uint32_t next = 0x10000;
    for (const format::ButtonRecord& r : b->records) {
      if (!r.up) continue;
      if (r.depth == depth) {
        const movie::Character* part = m_cache.find(c, r.characterId);
        // A record naming the button itself is skipped.
        if (part && part != &c) {
          drawCharacter(*part, 0, m * ShapeConverter::toTransform(r.matrix), cx * toColorTransform(r.colorTransform), nesting);
        }
      } else if (r.depth > depth) {
        next = std::min<uint32_t>(next, r.depth);
      }
    }
    depth = next;
  }
}

}  // namespace engine::render
