#include "engine/format/LzmaDecoder.h"

#include <gtest/gtest.h>

#ifdef LUMORA_TEST_HAVE_LZMA

#include <lzma.h>

#include <random>
#include <string>
#include <vector>

#include "engine/format/SwfLoader.h"
#include "tests/engine/support/SwfWriter.h"

// Our LZMA decoder against liblzma's encoder: ZWS movies made from bodies
// of several sizes and contents, with several encoder settings, must load
// through the loader in turns to exactly the uncompressed movie.

namespace engine::format {
namespace {

using Bytes = std::vector<uint8_t>;

struct Settings {
  const char* name;
  uint32_t preset;
  int lc = -1, lp = -1, pb = -1;  // -1: the preset's
  bool endMarker = true;
};

// The raw LZMA stream of `data` and its five property bytes, from
// liblzma's LZMA1 encoder. Without an end marker the decoder must stop at
// the size the movie's header gives.
Bytes lzmaCompress(const Bytes& data, const Settings& s, Bytes& properties) {
  lzma_options_lzma options;
  EXPECT_FALSE(lzma_lzma_preset(&options, s.preset));
  if (s.lc >= 0) options.lc = uint32_t(s.lc);
  if (s.lp >= 0) options.lp = uint32_t(s.lp);
  if (s.pb >= 0) options.pb = uint32_t(s.pb);
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (!s.endMarker) {
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    options.ext_flags = 0;
    options.ext_size_low = uint32_t(data.size());
    options.ext_size_high = uint32_t(uint64_t(data.size()) >> 32);
  }
  properties.assign(5, 0);
  EXPECT_EQ(lzma_properties_encode(&filters[0], properties.data()), LZMA_OK);
  lzma_stream z = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_raw_encoder(&z, filters), LZMA_OK);
  Bytes out(data.size() + data.size() / 2 + 4096);
  z.next_in = data.data();
  z.avail_in = data.size();
  z.next_out = out.data();
  z.avail_out = out.size();
  EXPECT_EQ(lzma_code(&z, LZMA_FINISH), LZMA_STREAM_END);
  out.resize(z.total_out);
  lzma_end(&z);
  return out;
}

// "ZWS", version, uncompressed length (4 bytes LE), compressed length
// (4 bytes LE), the five properties, then the raw stream.
Bytes asZws(const Bytes& fws, const Bytes& properties, const Bytes& stream) {
  Bytes zws(fws.begin(), fws.begin() + 8);
  zws[0] = 'Z';
  for (int i = 0; i < 4; ++i) zws.push_back(uint8_t(stream.size() >> (8 * i)));
  zws.insert(zws.end(), properties.begin(), properties.end());
  zws.insert(zws.end(), stream.begin(), stream.end());
  return zws;
}

// Recipe of each body: one frame whose filler tag (code 77) holds the
// content; text is a repeated sentence, random bytes come from seed 7.
Bytes movieWith(const Bytes& content) {
  test::SwfWriter swf;
  swf.root().tag(77, content).showFrame();
  return swf.bytes();
}

std::vector<std::pair<std::string, Bytes>> contents() {
  std::mt19937 rng(7);
  auto random = [&](size_t n) {
    Bytes b(n);
    for (auto& v : b) v = uint8_t(rng());
    return b;
  };
  auto text = [](size_t n) {
    const std::string line = "a movie of shapes, sprites and sounds; frame after frame. ";
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(line[i % line.size()] + (i / 4093) % 3);
    return b;
  };
  Bytes mixed = text(300000);
  Bytes noise = random(200000);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  Bytes tail = text(500000);
  mixed.insert(mixed.end(), tail.begin(), tail.end());
  return {
      {"empty", {}},
      {"one byte", {0x42}},
      {"short text", text(5000)},
      {"zeros", Bytes(400000, 0)},
      {"text", text(300000)},
      {"random (incompressible)", random(300000)},
      {"text, random, text", mixed},
  };
}

TEST(LzmaDecoder, ZwsMoviesFromLiblzmaLoadInFull) {
  const Settings settings[] = {
      {"preset 0", 0},
      {"preset 6", 6},
      {"lc 0 lp 2 pb 0", 6, 0, 2, 0},
      {"lc 1 lp 3 pb 4", 6, 1, 3, 4},
      {"no end marker", 6, -1, -1, -1, false},
  };
  for (const auto& [name, content] : contents()) {
    const Bytes fws = movieWith(content);
    for (const Settings& s : settings) {
      SCOPED_TRACE(name + ", " + s.name);
      Bytes properties;
      const Bytes stream = lzmaCompress(Bytes(fws.begin() + 8, fws.end()), s, properties);
      const Bytes zws = asZws(fws, properties, stream);
      for (size_t budget : {size_t(777), size_t(1) << 20}) {
        SwfLoader loader(zws);
        while (loader.step(budget) == SwfLoader::State::Loading) {
        }
        ASSERT_EQ(loader.state(), SwfLoader::State::Done) << loader.error();
        SwfFile file = loader.take();
        EXPECT_EQ(file.header().compression, Compression::Lzma);
        EXPECT_TRUE(file.problems().empty()) << file.problems().front();
        Bytes data(file.data().begin(), file.data().end());
        data[0] = 'F';
        EXPECT_TRUE(data == fws) << "budget " << budget << ": " << data.size() << " of " << fws.size() << " bytes";
      }
    }
  }
}

Bytes decode(const Bytes& input, size_t limit, Inflater::Status* status, const char** error) {
  Bytes out;
  LzmaDecoder decoder(input, out, limit);
  do *status = decoder.run(1000);
  while (*status == Inflater::Status::Running);
  *error = decoder.error();
  return out;
}

TEST(LzmaDecoder, DamagedStreamsEndInAStatus) {
  Bytes text(20000);
  for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t("shapes and sprites "[i % 19] + i % 7);
  Bytes properties;
  const Bytes stream = lzmaCompress(text, {"preset 6", 6}, properties);
  Bytes whole = properties;
  whole.insert(whole.end(), stream.begin(), stream.end());

  Inflater::Status status;
  const char* error;
  EXPECT_TRUE(decode(whole, text.size() * 2, &status, &error) == text);
  EXPECT_EQ(status, Inflater::Status::Finished);

  struct Case {
    const char* name;
    Bytes input;
    Inflater::Status expected;
  };
  Bytes cut(whole.begin(), whole.begin() + long(whole.size() / 2));
  Bytes badProperties = whole;
  badProperties[0] = 225;
  Bytes badFirstByte = whole;
  badFirstByte[5] = 1;
  const Case cases[] = {
      {"cut in half", cut, Inflater::Status::InputEnded},
      {"properties only", properties, Inflater::Status::InputEnded},
      {"no properties", Bytes{0x5d, 0}, Inflater::Status::InputEnded},
      {"properties out of range", badProperties, Inflater::Status::Corrupt},
      {"range coder's first byte not zero", badFirstByte, Inflater::Status::Corrupt},
  };
  for (const Case& c : cases) {
    Bytes out = decode(c.input, text.size() * 2, &status, &error);
    EXPECT_EQ(status, c.expected) << c.name;
    EXPECT_NE(std::string(error), "") << c.name;
  }

  // Flipped bytes: a status, never a crash, a hang or output past the
  // limit (the sanitizer builds check for over-reads).
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    Bytes damaged = whole;
    damaged[5 + rng() % (damaged.size() - 5)] ^= uint8_t(1 + rng() % 255);
    Bytes out = decode(damaged, text.size(), &status, &error);
    EXPECT_NE(status, Inflater::Status::Running);
    EXPECT_LE(out.size(), text.size());
  }
}

}  // namespace
}  // namespace engine::format

#endif
