#pragma once

#include <cstdint>
#include <span>

namespace fuzz {

// Everything the fuzz target does with one input: load it as a movie and
// parse every tag, sprites' tags and action blocks included. Widen this to
// run more of the engine over the same inputs.
void fuzzMovie(std::span<const uint8_t> input);

}  // namespace fuzz
