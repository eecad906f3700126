/*
 * Walks tags in a byte buffer with TagStream, checking each tag's code, length, offsets and
 * version. It also checks how the walk stops: cleanly at End or at the end of the data, or with an
 * error naming the tag and offset. The constructor takes the data, the file offset of its first
 * byte and the movie version. Each tag's offsets are that base plus its position in the buffer.
 */
#include "engine/format/TagStream.h"

#include <gtest/gtest.h>

#include "FormatTestUtil.h"

namespace engine::format {
namespace {

using test::Bytes;
using test::hex;

TEST(TagStream, ReadsShortAndLongHeadersWithOffsets) {
  Bytes data = test::tagBytes(TagCode::SetBackgroundColor, hex("010203"));
  // true forces the 6-byte long header even for a 1-byte body.
  Bytes longTag = test::tagBytes(TagCode::DoAction, hex("00"), true);
  Bytes big = test::tagBytes(TagCode::Metadata, Bytes(100, 'x'));
  data.insert(data.end(), longTag.begin(), longTag.end());
  data.insert(data.end(), big.begin(), big.end());
  data.insert(data.end(), {0, 0, 0xff, 0xff});  // End, then ignored bytes

  TagStream s(data, 1000, 7);
  Tag t;
  ASSERT_TRUE(s.next(t));
  EXPECT_EQ(t.code, TagCode::SetBackgroundColor);
  EXPECT_EQ(t.length, 3u);
  EXPECT_EQ(t.offset, 1000u);
  EXPECT_EQ(t.bodyOffset, 1002u);
  EXPECT_EQ(t.body[2], 3);
  EXPECT_EQ(t.version, 7);
  ASSERT_TRUE(s.next(t));
  EXPECT_EQ(t.code, TagCode::DoAction);
  EXPECT_EQ(t.length, 1u);
  // The first tag takes a 2-byte header and 3 body bytes, so the second starts at 1000 + 5 = 1005.
  // Its long header puts the body at 1005 + 6 = 1011.
  EXPECT_EQ(t.offset, 1005u);
  EXPECT_EQ(t.bodyOffset, 1011u);
  ASSERT_TRUE(s.next(t));
  EXPECT_EQ(t.code, TagCode::Metadata);
  EXPECT_EQ(t.length, 100u);
  ASSERT_TRUE(s.next(t));
  EXPECT_EQ(t.code, TagCode::End);
  EXPECT_FALSE(s.next(t));
  EXPECT_TRUE(s.sawEndTag());
  EXPECT_FALSE(s.failed());
}

TEST(TagStream, EndOfDataWithoutEndTagIsClean) {
  Bytes data = test::tagBytes(TagCode::ShowFrame, {});
  TagStream s(data, 0, 6);
  Tag t;
  EXPECT_TRUE(s.next(t));
  EXPECT_FALSE(s.next(t));
  EXPECT_TRUE(s.finished());
  EXPECT_FALSE(s.failed());
  EXPECT_FALSE(s.sawEndTag());
}

TEST(TagStream, OverrunningTagStopsWithItsName) {
  struct Case {
    const char* name;
    Bytes data;
    const char* error;
  };
  const Case cases[] = {
      // PlaceObject2 (26) claiming 10 bytes with 2 present.
      {"short form overrun", hex("8a 06 01 02"), "PlaceObject2 (code 26) at offset 50 declares 10 bytes but only 2 remain"},
      {"long form overrun", hex("ff 09 ff ff ff 7f 00"), "DefineSprite (code 39"},
      {"header cut off", hex("40"), "tag header at offset 50 is cut off"},
      {"long length cut off", hex("ff 09 01 00"), "tag header at offset 50 is cut off"},
  };
  for (const Case& c : cases) {
    TagStream s(c.data, 50, 6);
    Tag t;
    EXPECT_FALSE(s.next(t)) << c.name;
    EXPECT_TRUE(s.failed()) << c.name;
    EXPECT_NE(s.error().find(c.error), std::string::npos) << c.name << ": " << s.error();
    // Once the stream has failed, next keeps returning false.
    EXPECT_FALSE(s.next(t)) << c.name;
  }
}

}  // namespace
}  // namespace engine::format
