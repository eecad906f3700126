#pragma once

#include <cstdint>
#include <span>

namespace fuzz {

// Everything the fuzz target does with one input: load it as a movie,
// parse every tag, sprites' tags and action blocks included, then play its
// first frames through the player and draw each into a small frame buffer.
void fuzzMovie(std::span<const uint8_t> input);

}  // namespace fuzz
