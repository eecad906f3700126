// Loading benchmarks: how long a host is held up when it hands the player
// a big movie. The movie is generated here: 40 MB of bitmap tags (left
// unparsed at load, as drawing decodes them on first use) and 2,000 frames
// of placements and actions. The compressed copy is real deflate (fixed
// Huffman codes, literals only), so inflating costs what it costs.
//
// BM_Inflate* time the decompression alone on the same streams: the
// literal-only one above, and the same body as zlib's own level-6 deflate,
// with matches and dynamic codes. BM_InflateInSlices goes through the
// engine's Inflater (zlib fed a slice at a time, output grown as it
// comes), BM_InflateOneCall is zlib's uncompress into a buffer of the
// right size: the difference is what slicing costs.
//
// The numbers that matter: BM_LoadUncompressed and BM_LoadCompressedFirstTurn
// are what one call blocks the host for (the target is about 50 ms);
// BM_LoadCompressedToReady is the whole unpacking, spread over turns.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/format/Inflater.h"
#include "engine/player/Player.h"

#include <zlib.h>

namespace {

void appendU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void appendU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void appendTag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body) {
  appendU16(out, uint16_t((code << 6) | 0x3F));
  appendU32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

// The body of an uncompressed movie (everything after the 8-byte header).
std::vector<uint8_t> movieBody() {
  // Stage rectangle 0..11000 x 0..8000 twips in 16-bit fields.
  std::vector<uint8_t> body = {0x80, 0x00, 0x01, 0x57, 0xC0, 0x00, 0x00, 0xFA, 0x00};
  appendU16(body, 24 << 8);  // 24 fps
  appendU16(body, 2000);
  std::mt19937 random(7);
  // 160 bitmaps of 256 KB: JPEG tags with noise for data.
  for (uint16_t id = 1; id <= 160; ++id) {
    std::vector<uint8_t> tag;
    appendU16(tag, id);
    tag.resize(256 * 1024);
    for (size_t i = 2; i < tag.size(); ++i) tag[i] = uint8_t(random());
    appendTag(body, 21, tag);
  }
  // 2,000 frames: place a bitmap character, a small action, show.
  for (int frame = 0; frame < 2000; ++frame) {
    uint16_t depth = uint16_t(1 + frame % 50);
    std::vector<uint8_t> place = {0x02};  // has character
    appendU16(place, depth);
    appendU16(place, uint16_t(1 + frame % 160));
    appendTag(body, 26, place);
    appendTag(body, 12, {0x96, 0x02, 0x00, 0x05, 0x01, 0x17, 0x00});  // push true, pop
    appendU16(body, 1 << 6);  // ShowFrame
  }
  appendU16(body, 0);
  return body;
}

std::vector<uint8_t> withHeader(char signature, const std::vector<uint8_t>& payload, size_t bodySize) {
  std::vector<uint8_t> out = {uint8_t(signature), 'W', 'S', 10};
  appendU32(out, uint32_t(8 + bodySize));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A zlib stream of one fixed-Huffman block holding every byte as a
// literal. Codes are written most significant bit first into an LSB-first
// bit stream, as deflate packs them.
std::vector<uint8_t> deflateLiterals(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0x78, 0x01};
  uint64_t bits = 0;
  unsigned count = 0;
  auto put = [&](uint32_t value, unsigned n) {  // value's low n bits, in order
    bits |= uint64_t(value) << count;
    count += n;
    while (count >= 8) {
      out.push_back(uint8_t(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  auto putCode = [&](uint32_t code, unsigned n) {  // Huffman code, MSB first
    uint32_t reversed = 0;
    for (unsigned i = 0; i < n; ++i) reversed |= ((code >> i) & 1) << (n - 1 - i);
    put(reversed, n);
  };
  put(1, 1);  // final block
  put(1, 2);  // fixed Huffman
  for (uint8_t byte : data) {
    if (byte < 144) putCode(0x30 + byte, 8);
    else putCode(0x190 + (byte - 144), 9);
  }
  putCode(0, 7);  // end of block
  if (count) put(0, 8 - count);
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  uint32_t check = (b << 16) | a;
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(check >> (8 * i)));
  return out;
}

const std::vector<uint8_t>& uncompressedMovie() {
  static const std::vector<uint8_t> movie = [] {
    std::vector<uint8_t> body = movieBody();
    return withHeader('F', body, body.size());
  }();
  return movie;
}

const std::vector<uint8_t>& compressedMovie() {
  static const std::vector<uint8_t> movie = [] {
    std::vector<uint8_t> body = movieBody();
    return withHeader('C', deflateLiterals(body), body.size());
  }();
  return movie;
}

void BM_LoadUncompressed(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint8_t> bytes = uncompressedMovie();
    engine::Player player;
    state.ResumeTiming();
    bool ok = player.loadFromBytes(std::move(bytes));
    benchmark::DoNotOptimize(ok);
    if (!ok || player.readyState() != 4) state.SkipWithError("load failed");
    state.PauseTiming();
    player.loadFromBytes({});  // the teardown is not part of loading
    state.ResumeTiming();
  }
  state.counters["MB"] = double(uncompressedMovie().size()) / (1 << 20);
}
BENCHMARK(BM_LoadUncompressed)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoadCompressedFirstTurn(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint8_t> bytes = compressedMovie();
    engine::Player player;
    state.ResumeTiming();
    player.loadFromBytes(std::move(bytes));
    benchmark::DoNotOptimize(player.readyState());
    state.PauseTiming();
    player.loadFromBytes({});
    state.ResumeTiming();
  }
  state.counters["MB"] = double(compressedMovie().size()) / (1 << 20);
}
BENCHMARK(BM_LoadCompressedFirstTurn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LoadCompressedToReady(benchmark::State& state) {
  int turns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint8_t> bytes = compressedMovie();
    engine::Player player;
    state.ResumeTiming();
    player.loadFromBytes(std::move(bytes));
    turns = 1;
    while (player.readyState() < 4) {
      player.advance(16);
      ++turns;
    }
    if (!player.loadError().empty() || player.totalFrames() != 2000) state.SkipWithError("load failed");
    state.PauseTiming();
    player.loadFromBytes({});
    state.ResumeTiming();
  }
  state.counters["turns"] = turns;
}
BENCHMARK(BM_LoadCompressedToReady)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument 0: the literal-only stream; 1: zlib's level-6 deflate.
std::vector<uint8_t> zlibStream(int kind) {
  const std::vector<uint8_t> body = movieBody();
  if (kind == 0) return deflateLiterals(body);
  uLongf size = compressBound(uLong(body.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, body.data(), uLong(body.size()), 6) != Z_OK) return {};
  out.resize(size);
  return out;
}

void BM_InflateInSlices(benchmark::State& state) {
  const std::vector<uint8_t> stream = zlibStream(int(state.range(0)));
  const size_t size = movieBody().size();
  if (stream.empty()) {
    state.SkipWithError("no stream");
    return;
  }
  std::vector<uint8_t> out;
  for (auto _ : state) {
    out.clear();
    out.reserve(size + 1024);
    auto status = engine::format::Inflater::inflateAll(stream, out, size);
    if (status != engine::format::Inflater::Status::Finished || out.size() != size) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_InflateInSlices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InflateOneCall(benchmark::State& state) {
  const std::vector<uint8_t> stream = zlibStream(int(state.range(0)));
  const size_t size = movieBody().size();
  std::vector<uint8_t> out(size + 1024);
  for (auto _ : state) {
    uLongf n = uLongf(out.size());
    if (uncompress(out.data(), &n, stream.data(), uLong(stream.size())) != Z_OK || n != size) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_InflateOneCall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
