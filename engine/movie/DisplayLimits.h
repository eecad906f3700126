#pragma once

#include <cstddef>

namespace engine::movie {

// Bounds on the display list a movie may build. Sprites may place
// themselves or each other, so a few hundred bytes of tags can ask for
// millions of objects in one frame (a sprite placing the one below it five
// times, ten levels deep, and taking them off again, asks for 5^10). A
// placement past a bound is dropped with a warning, and the movie plays
// on: such a movie costs a frame a few milliseconds, not seconds, and no
// more memory than the bound. Real movies stay far below them.
struct DisplayLimits {
  // Sprites inside sprites: each level is a call deep in building the list
  // and in drawing it.
  static constexpr int kMaxNestingDepth = 32;
  // Display objects alive at once, the main timeline included. A frame
  // steps every clip alive: at this bound that takes about 10 ms here.
  static constexpr size_t kMaxObjects = 65'536;
  // Display objects made in one frame (or one goto of the host), alive or
  // already taken off again. Making one costs about 0.2 microseconds in a
  // release build and some forty times that under the sanitizers (measured
  // with bench/movie_bench): at the bound a frame's building takes under
  // 2 ms, or about 100 ms in the sanitizer build.
  static constexpr size_t kMaxObjectsMadePerFrame = 10'000;
  // Records of what a script draws into one clip (each moveTo, lineTo,
  // curveTo and style change is one or a few): a script drawing in a loop
  // without clearing stops adding at the bound, at a few megabytes.
  static constexpr size_t kMaxDrawingRecords = 65'536;
};

}  // namespace engine::movie
