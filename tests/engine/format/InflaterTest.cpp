/*
 * Drives Inflater, a resumable zlib decoder, through a helper that calls run with a budget until
 * the status leaves Running. Each test checks the final status and the bytes appended to the
 * output vector. The cases cover known streams, damaged headers, blocks and checksums, the output
 * limit, an output vector that already holds bytes, and random byte flips.
 */
#include "engine/format/Inflater.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include <zlib.h>

#include "FormatTestUtil.h"

namespace engine::format {
namespace {

using test::Bytes;
using test::hex;
using Status = Inflater::Status;

// Passes the same budget to every call; a small one, as 100 below, makes the loop resume the
// decoder repeatedly.
Bytes inflate(const Bytes& in, size_t limit, Status* status, size_t budget = size_t(1) << 30) {
  Bytes out;
  Inflater inflater(in, out, limit);
  Status s;
  do s = inflater.run(budget);
  while (s == Status::Running);
  *status = s;
  return out;
}

// Streams as zlib makes them, and their damaged forms: the statuses the
// loader turns into its messages.
TEST(Inflater, DecodesKnownStreams) {
  struct Case {
    const char* name;
    Bytes stream;
    std::string expected;
  };
  const Case cases[] = {
      // zlib.compress(b"hello hello hello hello")
      {"fixed codes with a match", hex("789ccb48cdc9c957c8402701680308b1"), "hello hello hello hello"},
      // zlib.compress(b"", 9)
      {"empty", hex("78da030000000001"), ""},
      // stored block: zlib.compress(b"abc", 0)
      {"stored", hex("7801010300fcff61626302 4d 01 27"), "abc"},
  };
  for (const Case& c : cases) {
    Status status;
    Bytes out = inflate(c.stream, 1 << 20, &status);
    EXPECT_EQ(status, Status::Finished) << c.name;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.name;
  }
}

TEST(Inflater, ReportsDamage) {
  Bytes good = hex("789ccb48cdc9c957c8402701680308b1");
  struct Case {
    const char* name;
    Bytes stream;
    Status expected;
  };
  Bytes badChecksum = good;
  badChecksum.back() ^= 1;
  // Dropping the last six bytes ends the input before the four-byte checksum, which must read as
  // InputEnded rather than Corrupt.
  Bytes cut(good.begin(), good.end() - 6);
  // 0x789c = 30876 = 31 × 996 passes the header check that 0x789d fails. 0x78bb = 30907 = 31 × 997
  // passes it but sets the dictionary bit 0x20. 0x7f has a method nibble other than 8. A stored
  // block of length 3 needs 0xfffc as its complement, not 0.
  const Case cases[] = {
      {"bad checksum", badChecksum, Status::Corrupt},
      {"cut short", cut, Status::InputEnded},
      {"no header", {}, Status::InputEnded},
      {"not deflate", hex("7f9c 0000"), Status::Corrupt},
      {"header check", hex("789d 0000"), Status::Corrupt},
      {"preset dictionary", hex("78bb 00000000"), Status::Corrupt},
      {"reserved block type", hex("789c 07"), Status::Corrupt},
      {"stored length check", hex("7801 01 0300 0000"), Status::Corrupt},
      // fixed block whose first code is a match with nothing before it
      {"distance too far", hex("789c 03 02 00"), Status::Corrupt},
  };
  for (const Case& c : cases) {
    Status status;
    inflate(c.stream, 1 << 20, &status);
    EXPECT_EQ(status, c.expected) << c.name;
  }
}

TEST(Inflater, StopsAtTheOutputLimit) {
  Bytes good = hex("789ccb48cdc9c957c8402701680308b1");
  Status status;
  Bytes out = inflate(good, 7, &status);
  EXPECT_EQ(status, Status::OutputFull);
  EXPECT_EQ(std::string(out.begin(), out.end()), "hello h");
  // A limit of exactly the stream's size still verifies it to the end.
  out = inflate(good, 23, &status);
  // 23 is exactly the text's length, so filling the output completely still ends as Finished.
  EXPECT_EQ(status, Status::Finished);
}

TEST(Inflater, KeepsThePrefixOfTheOutputVector) {
  Bytes out = {'F', 'W', 'S'};
  Bytes good = hex("789ccb48cdc9c957c8402701680308b1");
  Inflater inflater(good, out, 100);
  EXPECT_EQ(inflater.run(1000), Status::Finished);
  EXPECT_EQ(std::string(out.begin(), out.end()), "FWShello hello hello hello");
}

Bytes zlibCompress(const Bytes& data, int level) {
  // compress2 lowers size from the bound to the bytes written, hence the resize.
  uLongf size = compressBound(data.size());
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), level), Z_OK);
  out.resize(size);
  return out;
}

// Damaged streams end in a status, never a crash or an over-read (the
// sanitizer builds check the latter).
TEST(Inflater, SurvivesFlippedBytes) {
  Bytes text;
  for (int i = 0; i < 2000; ++i) text.push_back(static_cast<uint8_t>("abcdefgh"[i % 8] + i % 5));
  Bytes stream = zlibCompress(text, 9);
  std::mt19937 rng(99);
  for (int round = 0; round < 500; ++round) {
    Bytes damaged = stream;
    damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    Status status;
    // With a limit of twice the text and a budget of 100, each damaged stream must reach a final
    // status without exceeding the limit.
    Bytes out = inflate(damaged, text.size() * 2, &status, 100);
    EXPECT_NE(status, Status::Running);
    EXPECT_LE(out.size(), text.size() * 2);
  }
}

}  // namespace
}  // namespace engine::format
