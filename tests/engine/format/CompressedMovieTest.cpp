#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/format/SwfLoader.h"
#include "engine/player/Player.h"
#include "tests/engine/support/SwfWriter.h"

// CWS movies made the way real authoring tools and zlib make them: a body
// that mixes compressible and incompressible data, so the stream holds
// stored blocks between compressed ones. Each must unpack in full through
// the loader in small turns, and every frame the header declares must play.

namespace engine::format {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kTextFrames = 10;    // 10 KB of text a frame, 100 KB each side
constexpr int kRandomFrames = 4;   // 10 KB of random bytes a frame, 40 KB
constexpr size_t kChunk = 10000;

// Recipe: frames of one filler tag (code 77) and a trace of the frame's
// number; the fillers hold 100 KB of repetitive text, then 40 KB of random
// bytes (seed 2024), then 100 KB of text again. Uncompressed (FWS).
Bytes mixedMovie(size_t* randomStart, size_t* randomEnd) {
  test::SwfWriter swf;
  std::mt19937 rng(2024);
  const std::string line = "frame after frame, the movie plays its sprites and shapes; ";
  int frame = 0;
  auto addFrames = [&](int count, bool random) {
    for (int i = 0; i < count; ++i, ++frame) {
      Bytes chunk(kChunk);
      for (size_t k = 0; k < kChunk; ++k)
        chunk[k] = random ? uint8_t(rng()) : uint8_t(line[(k + size_t(frame) * 7) % line.size()]);
      swf.root().tag(77, chunk).trace("frame " + std::to_string(frame)).showFrame();
    }
  };
  addFrames(kTextFrames, false);
  addFrames(kRandomFrames, true);
  addFrames(kTextFrames, false);
  Bytes fws = swf.bytes();
  // Where the random stretch lies in the file: the first and last bytes
  // that differ from what text would give.
  Bytes first(kChunk), last(kChunk);
  std::mt19937 again(2024);
  for (auto& b : first) b = uint8_t(again());
  for (int f = 1; f < kRandomFrames; ++f)
    for (auto& b : last) b = uint8_t(again());
  *randomStart = size_t(std::search(fws.begin(), fws.end(), first.begin(), first.end()) - fws.begin());
  *randomEnd = size_t(std::search(fws.begin(), fws.end(), last.begin(), last.end()) - fws.begin()) + kChunk;
  return fws;
}

// One switch of deflate's settings: from `offset` in the body on, deflate
// at `level`, flushing fully after every `flushEvery` bytes (0: never).
struct Stretch {
  size_t offset;
  int level;
  size_t flushEvery;
};

Bytes deflateBody(const Bytes& body, const std::vector<Stretch>& plan) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, plan[0].level), Z_OK);
  Bytes out(compressBound(uLong(body.size())) + 65536);
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  for (size_t s = 0; s < plan.size(); ++s) {
    const size_t end = s + 1 < plan.size() ? plan[s + 1].offset : body.size();
    if (s > 0) {
      EXPECT_EQ(deflateParams(&z, plan[s].level, Z_DEFAULT_STRATEGY), Z_OK);
    }
    size_t at = plan[s].offset;
    while (at < end) {
      size_t n = plan[s].flushEvery ? std::min(plan[s].flushEvery, end - at) : end - at;
      z.next_in = const_cast<Bytef*>(body.data() + at);
      z.avail_in = uInt(n);
      EXPECT_EQ(deflate(&z, plan[s].flushEvery ? Z_FULL_FLUSH : Z_NO_FLUSH), Z_OK);
      EXPECT_EQ(z.avail_in, 0u);
      at += n;
    }
  }
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes asCws(const Bytes& fws, const Bytes& packed) {
  Bytes cws(8 + packed.size());
  std::copy(fws.begin(), fws.begin() + 8, cws.begin());
  std::copy(packed.begin(), packed.end(), cws.begin() + 8);
  cws[0] = 'C';
  return cws;
}

struct Case {
  std::string name;
  Bytes packed;
};

std::vector<Case> compressedVariants(const Bytes& fws, size_t randomStart, size_t randomEnd) {
  const Bytes body(fws.begin() + 8, fws.end());
  const size_t rs = randomStart - 8, re = randomEnd - 8;
  std::vector<Case> cases;
  for (int level = 0; level <= 9; ++level) {
    cases.push_back({"level " + std::to_string(level), deflateBody(body, {{0, level, 0}})});
  }
  // Stored blocks of these sizes through the random stretch, compressed
  // text on each side; the stretch is at least one block long.
  for (size_t size : {size_t(16384), size_t(20000), size_t(65535)}) {
    const size_t end = std::max(re, rs + size);
    cases.push_back({"stored blocks of " + std::to_string(size),
                     deflateBody(body, {{0, 6, 0}, {rs, 0, size}, {end, 6, 0}})});
  }
  // 32 KiB stored blocks starting on a 32 KiB boundary of the output, so a
  // block ends where the sliding window wraps.
  const size_t aligned = rs / 32768 * 32768;
  cases.push_back({"32 KiB aligned stored blocks",
                   deflateBody(body, {{0, 6, 0}, {aligned, 0, 32768}, {aligned + 2 * 32768, 9, 0}})});
  // Compressed and stored blocks taking turns every few KB.
  std::vector<Stretch> alternating;
  for (size_t at = 0, i = 0; at < body.size(); at += 7000, ++i) alternating.push_back({at, i % 2 ? 0 : 6, 0});
  cases.push_back({"alternating levels", deflateBody(body, alternating)});
  return cases;
}

TEST(CompressedMovie, MixedDataUnpacksInFullInTurnsAndPlaysEveryFrame) {
  size_t randomStart = 0, randomEnd = 0;
  const Bytes fws = mixedMovie(&randomStart, &randomEnd);
  ASSERT_LT(randomStart, randomEnd);
  ASSERT_LE(randomEnd, fws.size());
  const int frames = 2 * kTextFrames + kRandomFrames;

  for (const Case& c : compressedVariants(fws, randomStart, randomEnd)) {
    SCOPED_TRACE(c.name);
    // Some of the random bytes appear as they are in the stream: it really
    // holds stored blocks, after compressed ones for all but level 0.
    bool stored = false;
    for (size_t at = randomStart; at + 1000 <= randomEnd; at += 4000) {
      const Bytes window(fws.begin() + long(at), fws.begin() + long(at) + 1000);
      stored |= std::search(c.packed.begin(), c.packed.end(), window.begin(), window.end()) != c.packed.end();
    }
    EXPECT_TRUE(stored);
    const Bytes cws = asCws(fws, c.packed);

    for (size_t budget : {size_t(1000), size_t(100000)}) {
      SwfLoader loader(cws);
      int turns = 0;
      while (loader.step(budget) == SwfLoader::State::Loading) ++turns;
      ASSERT_EQ(loader.state(), SwfLoader::State::Done) << loader.error();
      EXPECT_GT(turns, int(fws.size() / budget / 2)) << "budget " << budget;
      SwfFile file = loader.take();
      EXPECT_TRUE(file.problems().empty()) << file.problems().front();
      Bytes data(file.data().begin(), file.data().end());
      data[0] = 'F';
      EXPECT_TRUE(data == fws) << "budget " << budget << ": " << data.size() << " of " << fws.size() << " bytes";
    }

    Player player;
    ASSERT_TRUE(player.loadFromBytes(cws)) << player.loadError();
    while (player.readyState() < 4) player.stepFrame();
    EXPECT_EQ(player.loadError(), "");
    EXPECT_EQ(player.totalFrames(), frames);
    for (int f = 1; f < frames; ++f) player.stepFrame();
    EXPECT_EQ(player.currentFrame(), frames - 1);
    const auto& log = player.traceLog();
    EXPECT_EQ(log.size(), size_t(frames));
    for (size_t f = 0; f < std::min(log.size(), size_t(frames)); ++f) EXPECT_EQ(log[f], "frame " + std::to_string(f));
  }
}

}  // namespace
}  // namespace engine::format
