// Movie benchmarks: what building the display list costs the host. The
// movie is the fixture of nested sprites (tests/engine/fixtures/found),
// each sprite placing the one below it four times, ten levels deep: the
// engine bounds what one frame may create, and this measures a frame at
// that bound, drawing left out.
//
// The numbers that matter: BM_NestedSpritesLoad is the load with its first
// frame, which asks for 5^10 objects and makes the bound's worth (about
// 2 s before the bound, about 1.5 ms with it); BM_NestedSpritesFrame a
// frame after it, where what is left steps and nothing more is made. Both
// must stay well under 100 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/player/Player.h"

namespace {

std::vector<uint8_t> nestedSprites() {
  std::ifstream in(LUMORA_ENGINE_FIXTURES "/found/nested-sprites-exponential.swf", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BM_NestedSpritesLoad(benchmark::State& state) {
  const std::vector<uint8_t> bytes = nestedSprites();
  if (bytes.empty()) {
    state.SkipWithError("fixture not found");
    return;
  }
  for (auto _ : state) {
    auto player = std::make_unique<engine::Player>();
    player->loadFromBytes(bytes);
    benchmark::DoNotOptimize(player->root());
    // Tearing the objects down is not what the host waits for at load.
    state.PauseTiming();
    player.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NestedSpritesLoad)->Unit(benchmark::kMillisecond);

void BM_NestedSpritesFrame(benchmark::State& state) {
  const std::vector<uint8_t> bytes = nestedSprites();
  if (bytes.empty()) {
    state.SkipWithError("fixture not found");
    return;
  }
  engine::Player player;
  player.loadFromBytes(bytes);
  for (auto _ : state) {
    player.stepFrame();
    benchmark::DoNotOptimize(player.root());
  }
  state.counters["objects"] = double(player.movie()->objectCount());
}
BENCHMARK(BM_NestedSpritesFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
