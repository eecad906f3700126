/*
 * Checks loading of whole movies through SwfFile::load and SwfLoader: header fields of an
 * uncompressed movie, zlib and LZMA bodies, and refusals whose messages say why. It also covers
 * damage after the header, where the movie still loads but problems() lists the damage.
 * sampleMovie and compressMovie build the inputs. tagCodes walks a loaded file's TagStream to its
 * end and fails the test if the stream stopped on an error rather than at the end.
 */
#include "engine/format/SwfFile.h"

#include <gtest/gtest.h>

#include "engine/format/SwfLoader.h"
#include "FormatTestUtil.h"

#include <zlib.h>

namespace engine::format {
namespace {

using test::Bytes;
using test::hex;

Bytes sampleMovie() {
  // Version 8 with 3 frames; the other header values expected below come from movieBytes.
  return test::movieBytes(8, 3,
                          {test::tagBytes(TagCode::SetBackgroundColor, hex("112233")),
                           test::tagBytes(TagCode::ShowFrame, {})});
}

std::vector<uint16_t> tagCodes(const SwfFile& file) {
  std::vector<uint16_t> codes;
  TagStream s = file.tags();
  Tag t;
  while (s.next(t)) codes.push_back(static_cast<uint16_t>(t.code));
  EXPECT_FALSE(s.failed()) << s.error();
  return codes;
}

TEST(SwfFile, LoadsUncompressedMovie) {
  Bytes bytes = sampleMovie();
  auto file = SwfFile::load(bytes);
  ASSERT_TRUE(file) << file.error();
  const SwfHeader& h = file->header();
  EXPECT_EQ(h.compression, Compression::None);
  EXPECT_EQ(h.version, 8);
  EXPECT_EQ(h.fileLength, bytes.size());
  EXPECT_EQ(h.frameSize, (Rect{0, 11000, 0, 8000}));
  EXPECT_EQ(h.framesPerSecond(), 12.0);
  EXPECT_EQ(h.frameCount, 3);
  // 8 fixed bytes, plus the 9-byte rect (a 5-bit width then four 15-bit fields, 5 + 60 = 65 bits),
  // plus 4 bytes of frame rate and count: 21 in all.
  EXPECT_EQ(h.tagsOffset, 8u + 9 + 4);  // a 65-bit rect takes 9 bytes
  EXPECT_TRUE(file->problems().empty());
  // 9 and 1 are the two tags passed in; the trailing 0 is the End tag the movie also holds.
  EXPECT_EQ(tagCodes(*file), (std::vector<uint16_t>{9, 1, 0}));
}

// A ZWS movie made with Python: the body of a version 13 movie with one
// SetBackgroundColor(112233), a ShowFrame and an End, compressed by
// lzma.compress(body, format=lzma.FORMAT_ALONE, preset=6); the file is
// "ZWS", version, total length, the compressed length, the five property
// bytes, then the data after the 13-byte .lzma header.
const char* kLzmaMovie =
    "5a57530d1e0000001f0000005d00008000003bfffca614165a7bf05a04678ea2ae87374976412074eae5fffff72b6000";

TEST(SwfFile, LzmaMovieLoads) {
  auto file = SwfFile::load(hex(kLzmaMovie));
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->header().compression, Compression::Lzma);
  EXPECT_EQ(file->header().version, 13);
  // gtest evaluates the streamed message only when the check fails, so problems()[0] is read only
  // when the list is not empty.
  EXPECT_TRUE(file->problems().empty()) << file->problems()[0];
  EXPECT_EQ(tagCodes(*file), (std::vector<uint16_t>{9, 1, 0}));
}

TEST(SwfFile, RefusesBrokenHeadersSayingWhy) {
  Bytes cutRect = sampleMovie();
  // 12 bytes keep the 8-byte header but only 4 of the 9 rect bytes.
  cutRect.resize(12);
  // A declared length of 4, below the 8-byte header.
  Bytes cwsTiny = hex("43 57 53 08 04 00 00 00 78 9c");
  // Little-endian 0x40000000 as the declared length.
  Bytes cwsHuge = hex("43 57 53 08 00 00 00 40 78 9c");
  // The bytes after the length are not a valid zlib stream.
  Bytes cwsGarbage = hex("43 57 53 08 40 00 00 00 12 34 56 78 9a bc de f0");
  // A zlib header with nothing after it.
  Bytes cwsCut = hex("43 57 53 08 40 00 00 00 78 9c");
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty file", {}, "too short"},
      {"not a movie", hex("47 49 46 38 39 61 01 00 01 00"), "not a SWF movie: the file starts with \"GIF\""},
      {"frame size cut off", cutRect, "header is cut off: the frame size is missing"},
      {"declared length below the header", cwsTiny, "shorter than the header"},
      {"declared length over the limit", cwsHuge, "more than the limit"},
      {"compressed header damaged", cwsGarbage, "compressed data is damaged"},
      {"compressed header cut off", cwsCut, "file is truncated"},
  };
  for (const Case& c : cases) {
    auto file = SwfFile::load(c.bytes);
    ASSERT_FALSE(file) << c.name;
    EXPECT_NE(file.error().find(c.reason), std::string::npos) << c.name << ": " << file.error();
  }
}

TEST(SwfFile, BytesPastTheDeclaredLengthAreNotPartOfTheMovie) {
  Bytes bytes = sampleMovie();
  size_t declared = bytes.size();
  bytes.insert(bytes.end(), {0x3f, 0x03, 0xff, 0xff});  // a tag that is not there
  auto file = SwfFile::load(bytes);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->data().size(), declared);
  ASSERT_EQ(file->problems().size(), 1u);
  EXPECT_NE(file->problems()[0].find("4 bytes past the declared"), std::string::npos) << file->problems()[0];
}

TEST(SwfFile, TruncatedUncompressedMovieLoadsWithAProblem) {
  Bytes bytes = sampleMovie();
  // Dropping 3 bytes leaves the header whole, so the load succeeds and lists a single problem.
  bytes.resize(bytes.size() - 3);
  auto file = SwfFile::load(bytes);
  ASSERT_TRUE(file) << file.error();
  ASSERT_EQ(file->problems().size(), 1u);
  EXPECT_NE(file->problems()[0].find("file is truncated"), std::string::npos);
}

Bytes compressMovie(const Bytes& fws) {
  // Compresses everything after the 8-byte header with zlib at level 9, then reuses that header
  // with the signature letter changed to 'C'. The length field keeps the uncompressed size.
  uLongf size = compressBound(fws.size());
  Bytes body(size);
  compress2(body.data(), &size, fws.data() + 8, fws.size() - 8, 9);
  body.resize(size);
  Bytes out(8 + body.size());
  std::copy(fws.begin(), fws.begin() + 8, out.begin());
  std::copy(body.begin(), body.end(), out.begin() + 8);
  out[0] = 'C';
  return out;
}

TEST(SwfFile, CompressedMovieMatchesUncompressed) {
  Bytes fws = sampleMovie();
  auto file = SwfFile::load(compressMovie(fws));
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->header().compression, Compression::Zlib);
  EXPECT_TRUE(file->problems().empty());
  // Same bytes after the signature letter, so the same tag offsets.
  Bytes data(file->data().begin(), file->data().end());
  data[0] = 'F';
  EXPECT_EQ(data, fws);
}

TEST(SwfFile, LoaderSlicesGiveTheSameMovie) {
  Bytes fws = test::movieBytes(6, 1, {test::tagBytes(TagCode::Metadata, Bytes(5000, 'm'))});
  SwfLoader loader(compressMovie(fws));
  int steps = 0;
  while (loader.step(100) == SwfLoader::State::Loading) ++steps;
  ASSERT_EQ(loader.state(), SwfLoader::State::Done);
  EXPECT_GT(steps, 10);
  EXPECT_EQ(loader.loadedBytes(), fws.size());
  SwfFile file = loader.take();
  EXPECT_EQ(file.data().size(), fws.size());
  // Bytes from 8 onwards are compared, skipping the header, whose signature letter differs.
  EXPECT_TRUE(std::equal(file.data().begin() + 8, file.data().end(), fws.begin() + 8));
}

TEST(SwfFile, DamageAfterTheHeaderIsAProblemNotARefusal) {
  Bytes cws = compressMovie(test::movieBytes(6, 1, {test::tagBytes(TagCode::Metadata, Bytes(3000, 'm'))}));
  Bytes badChecksum = cws;
  // The last byte of a zlib stream belongs to its Adler-32 trailer, so flipping it damages only
  // the checksum.
  badChecksum.back() ^= 0xff;
  // Dropping the 4 trailer bytes leaves the stream without its end.
  Bytes cut(cws.begin(), cws.end() - 4);
  struct Case {
    const char* name;
    Bytes bytes;
    const char* problem;
  };
  const Case cases[] = {
      {"checksum", badChecksum, "compressed data is damaged (incorrect data check)"},
      {"cut short", cut, "file is truncated"},
  };
  for (const Case& c : cases) {
    auto file = SwfFile::load(c.bytes);
    ASSERT_TRUE(file) << c.name << ": " << file.error();
    ASSERT_EQ(file->problems().size(), 1u) << c.name;
    EXPECT_NE(file->problems()[0].find(c.problem), std::string::npos) << file->problems()[0];
  }
}

}  // namespace
}  // namespace engine::format
