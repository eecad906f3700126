// libFuzzer entry point: every input is a candidate movie.

#include <cstddef>
#include <cstdint>

#include "FuzzMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::fuzzMovie({data, size});
  return 0;
}
