#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/format/DisplayTags.h"
#include "engine/movie/ClipDrawing.h"
#include "engine/movie/DisplayList.h"
#include "engine/movie/DisplayObject.h"
#include "engine/movie/TimelineDefinition.h"
#include "engine/script/Value.h"

namespace engine::movie {

// A sprite instance or the main timeline: a playhead over its own
// timeline and a display list of children. Its timeline variables live in
// its script object, in the movie's script machine.
class MovieClip : public DisplayObject {
public:
  MovieClip(uint32_t id, const Character* character, int depth, const TimelineDefinition& timeline,
            uint64_t serial);

  MovieClip* asMovieClip() override { return this; }
  const MovieClip* asMovieClip() const override { return this; }

  const TimelineDefinition& timeline() const { return *m_timeline; }
  // A movie loaded into the clip brings its own timeline.
  void setTimeline(const TimelineDefinition& timeline) { m_timeline = &timeline; }
  // From 0; -1 before the first frame has run.
  int currentFrame() const { return m_currentFrame; }
  int totalFrames() const { return m_timeline->frameCount(); }
  bool playing() const { return m_playing; }
  void setPlaying(bool playing) { m_playing = playing; }
  void setCurrentFrame(int frame) { m_currentFrame = frame; }

  // Creation order within the movie: frames run clips newest first.
  uint64_t serial() const { return m_serial; }

  // The onClipEvent blocks of the tag that placed the clip (the code
  // stays in the movie's data).
  const std::vector<format::ClipAction>& clipActions() const { return m_clipActions; }
  void setClipActions(std::vector<format::ClipAction> actions) { m_clipActions = std::move(actions); }
  bool hasClipEvent(format::ClipEvent event) const;

  // Removed from its parent but kept, at a depth below the timeline's,
  // until its unload handlers have run.
  bool unloading() const { return m_unloading; }
  void setUnloading() { m_unloading = true; }

  DisplayList& children() { return m_children; }
  const DisplayList& children() const { return m_children; }

  // What scripts drew into the clip, beneath its children; null when
  // nothing was ever drawn.
  const ClipDrawing* drawing() const { return m_drawing.get(); }
  ClipDrawing& drawingToChange() {
    if (!m_drawing) m_drawing = std::make_unique<ClipDrawing>();
    return *m_drawing;
  }

private:
  const TimelineDefinition* m_timeline;
  int m_currentFrame = -1;
  bool m_playing = true;
  uint64_t m_serial;
  bool m_unloading = false;
  std::vector<format::ClipAction> m_clipActions;
  DisplayList m_children;
  std::unique_ptr<ClipDrawing> m_drawing;
};

}  // namespace engine::movie
