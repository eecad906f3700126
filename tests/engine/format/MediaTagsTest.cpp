// Bitmap and sound tags: headers parsed, data kept as views.

#include <gtest/gtest.h>

#include "engine/format/BitmapTags.h"
#include "engine/format/SoundTags.h"
#include "FormatTestUtil.h"

namespace engine::format {
namespace {

using test::BitWriter;
using test::Bytes;
using test::hex;
using test::makeTag;

// Each case reads one tag body with readDefineBits. The version follows the tag code, while the
// two JPEG2 cases show that the image format comes from the data itself, not from the tag.
TEST(BitmapTags, JpegFamily) {
  struct Case {
    const char* name;
    TagCode code;
    Bytes body;
    uint8_t version;
    ImageFormat format;
    Bytes image;
    Bytes alpha;
    double deblocking;
  };
  // In the JPEG3 and JPEG4 bodies, the 32-bit little-endian value after the first two bytes is the
  // image length. 3 splits ffd8ff from the alpha 789c01; 6 covers the whole GIF, so no alpha is
  // left. In JPEG4, the 16-bit 0x0080 before the image gives a deblocking of 128 / 256 = 0.5.
  const Case cases[] = {
      {"DefineBits", TagCode::DefineBits, hex("0100 ffd8 ffdb 00"), 1, ImageFormat::Jpeg, hex("ffd8ffdb00"), {}, 0},
      {"JPEG2 with the stray leading end marker", TagCode::DefineBitsJpeg2, hex("0200 ffd9 ffd8 ffd8"), 2,
       ImageFormat::Jpeg, hex("ffd9ffd8ffd8"), {}, 0},
      {"JPEG2 holding a PNG", TagCode::DefineBitsJpeg2, hex("0300 89504e470d0a1a0a 00"), 2, ImageFormat::Png,
       hex("89504e470d0a1a0a00"), {}, 0},
      {"JPEG3 with alpha", TagCode::DefineBitsJpeg3, hex("0400 03000000 ffd8ff 789c01"), 3, ImageFormat::Jpeg,
       hex("ffd8ff"), hex("789c01"), 0},
      {"JPEG3 holding a GIF, no alpha", TagCode::DefineBitsJpeg3, hex("0500 06000000 474946383961"), 3,
       ImageFormat::Gif, hex("474946383961"), {}, 0},
      {"JPEG4 with deblocking", TagCode::DefineBitsJpeg4, hex("0600 02000000 8000 ffd8 aa"), 4, ImageFormat::Jpeg,
       hex("ffd8"), hex("aa"), 0.5},
  };
  for (const Case& c : cases) {
    auto bits = readDefineBits(makeTag(c.code, c.body, 8, 100));
    ASSERT_TRUE(bits) << c.name << ": " << bits.error();
    EXPECT_EQ(bits->version, c.version) << c.name;
    EXPECT_EQ(bits->format, c.format) << c.name;
    EXPECT_EQ(bits->imageData, DataRef{c.image}) << c.name;
    EXPECT_EQ(bits->alphaData, DataRef{c.alpha}) << c.name;
    EXPECT_EQ(bits->deblocking, c.deblocking) << c.name;
  }
  // Views point into the tag, with file offsets.
  Bytes body = hex("0400 03000000 ffd8ff 789c01");
  auto bits = readDefineBits(makeTag(TagCode::DefineBitsJpeg3, body, 8, 100));
  // Image bytes start 6 into the body (2 bytes, then the 4-byte length); the pointer comparison
  // shows the view aliases the tag's own bytes.
  EXPECT_EQ(bits->imageData.bytes.data(), body.data() + 6);
  // Alpha begins after the 3 image bytes, at body index 9, so its file offset is the body's 100
  // plus 9 = 109.
  EXPECT_EQ(bits->alphaData.offset, 109u);

  // An image length of 9 with only 3 bytes after it must fail rather than give a view past the
  // tag.
  Bytes bad = hex("0400 09000000 ffd8ff");
  auto broken = readDefineBits(makeTag(TagCode::DefineBitsJpeg3, bad));
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("alpha data offset is past the tag"), std::string::npos) << broken.error();
}

TEST(BitmapTags, Lossless) {
  // Format 3 with width 5, height 2 and table byte 0x0f, which is one less than the table size of
  // 16.
  Bytes mapped = hex("0700 03 0500 0200 0f 789c");
  auto b = readDefineBitsLossless(makeTag(TagCode::DefineBitsLossless2, mapped));
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(b->id, 7);
  EXPECT_EQ(b->version, 2);
  EXPECT_EQ(b->format, DefineBitsLossless::ColorMapped8);
  EXPECT_EQ(b->width, 5);
  EXPECT_EQ(b->height, 2);
  EXPECT_EQ(b->colorTableSize, 16);
  EXPECT_EQ(b->zlibData, DataRef{hex("789c")});
  // 16 RGBA entries, then rows of 5 padded to 8.
  EXPECT_EQ(b->unpackedSize(), 16u * 4 + 8 * 2);

  Bytes rgb15 = hex("0800 04 0300 0100 00");
  auto b15 = readDefineBitsLossless(makeTag(TagCode::DefineBitsLossless, rgb15));
  ASSERT_TRUE(b15) << b15.error();
  EXPECT_EQ(b15->unpackedSize(), 8u);  // 3 pixels of 2 bytes, padded to 8
  // Both dimensions are 65535 and there is no data, yet the header still parses; 65535 * 65535 * 4
  // is about 1.7e10, beyond 32 bits.
  Bytes rgb32 = hex("0900 05 ffff ffff");
  auto b32 = readDefineBitsLossless(makeTag(TagCode::DefineBitsLossless2, rgb32));
  ASSERT_TRUE(b32);
  EXPECT_EQ(b32->unpackedSize(), 65535ull * 65535 * 4);  // 64-bit, no overflow

  // 15-bit colour exists only in version 1; format 6 never.
  EXPECT_FALSE(readDefineBitsLossless(makeTag(TagCode::DefineBitsLossless2, rgb15)));
  Bytes unknown = hex("0800 06 0300 0100 00");
  auto broken = readDefineBitsLossless(makeTag(TagCode::DefineBitsLossless, unknown));
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("field 'format' unknown bitmap format"), std::string::npos) << broken.error();
}

TEST(SoundTags, DefineSoundAndStreams) {
  // MP3, 44 kHz, 16-bit, stereo: 0010 11 1 1.
  Bytes define = hex("0300 2f 10270000 fffb 90");
  // The 32-bit sample count 10270000 reads little-endian as 0x2710 = 10000; everything after it is
  // the data view.
  auto s = readDefineSound(makeTag(TagCode::DefineSound, define));
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->id, 3);
  EXPECT_EQ(s->format.codec, static_cast<uint8_t>(SoundCodec::Mp3));
  EXPECT_EQ(s->format.sampleRate(), 44100u);
  EXPECT_TRUE(s->format.is16Bit);
  EXPECT_TRUE(s->format.stereo);
  EXPECT_EQ(s->sampleCount, 10000u);
  EXPECT_EQ(s->data, DataRef{hex("fffb90")});

  struct HeadCase {
    const char* name;
    Bytes body;
    uint8_t codec;
    uint32_t rate;
    int16_t latency;
  };
  // The second byte uses DefineSound's bit layout: 0x12 is codec 1 at rate code 0 (5512), while
  // 0x2e and 0x2a are MP3 at 44100 and 22050. After the 16-bit block size, f0ff is a signed
  // latency of 0xfff0 = -16. Bodies that end at the block size read a latency of 0.
  const HeadCase heads[] = {
      {"ADPCM 5.5 kHz mono", hex("02 12 7001"), 1, 5512, 0},
      {"MP3 with latency seek", hex("0e 2e 4004 f0ff"), 2, 44100, -16},
      {"MP3 without latency seek", hex("0e 2a 4004"), 2, 22050, 0},
  };
  for (const HeadCase& c : heads) {
    auto h = readSoundStreamHead(makeTag(TagCode::SoundStreamHead2, c.body));
    ASSERT_TRUE(h) << c.name << ": " << h.error();
    EXPECT_EQ(h->stream.codec, c.codec) << c.name;
    EXPECT_EQ(h->stream.sampleRate(), c.rate) << c.name;
    EXPECT_EQ(h->latencySeek, c.latency) << c.name;
  }
  // The same body read as the older tag code. Its first byte 0x0e is the playback format (44100
  // Hz, 16-bit), and 4004 is the block size 0x0440 = 1088.
  auto head = readSoundStreamHead(makeTag(TagCode::SoundStreamHead, heads[1].body));
  EXPECT_EQ(head->playback.sampleRate(), 44100u);
  EXPECT_TRUE(head->playback.is16Bit);
  EXPECT_EQ(head->samplesPerBlock, 1088);
}

TEST(SoundTags, StartSoundInfo) {
  // Every optional part: sync stop, in, out, 3 loops, two envelope points.
  Bytes body = hex("0400 2f 10000000 20000000 0300 02 00000000 0080 0000 44ac0000 0000 0080");
  // Flags 0x2f: 0x20 sets sync stop, and the low four bits switch on the in point, out point, loop
  // count and envelope, read in that order. Each envelope point is a 32-bit position followed by
  // 16-bit left and right levels, so 0080 is 32768 and 44ac0000 is 44100.
  auto s = readStartSound(makeTag(TagCode::StartSound, body));
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->soundId, 4);
  EXPECT_TRUE(s->info.syncStop);
  EXPECT_FALSE(s->info.syncNoMultiple);
  EXPECT_EQ(s->info.inPoint, 16u);
  EXPECT_EQ(s->info.outPoint, 32u);
  EXPECT_EQ(s->info.loopCount, 3);
  ASSERT_TRUE(s->info.envelope);
  EXPECT_EQ(*s->info.envelope,
            (std::vector<SoundEnvelopePoint>{{0, 32768, 0}, {44100, 0, 32768}}));

  Bytes byClass = hex("536e6400 10");
  // StartSound2 starts with a zero-terminated class name instead of an id; its flags byte 0x10
  // sets only no-multiple.
  auto s2 = readStartSound(makeTag(TagCode::StartSound2, byClass));
  ASSERT_TRUE(s2) << s2.error();
  EXPECT_EQ(s2->className, "Snd");
  EXPECT_TRUE(s2->info.syncNoMultiple);
  EXPECT_FALSE(s2->info.loopCount);

  Bytes tooManyPoints = hex("0400 08 ff 00000000");
  // Only the envelope flag is set, and the count is 255 points of 8 bytes each, with just 4 bytes
  // left.
  auto broken = readStartSound(makeTag(TagCode::StartSound, tooManyPoints));
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("envelope point count exceeds the tag"), std::string::npos) << broken.error();
}

}  // namespace
}  // namespace engine::format
