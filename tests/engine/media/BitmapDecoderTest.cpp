#include "engine/media/BitmapDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/media/ImageCodec.h"
#ifndef _WIN32
#include "engine/media/libpng/PngWriter.h"
#endif
#include "engine/render/Pixel.h"

namespace engine::media {
namespace {

using render::Bitmap;

// A zlib stream of stored blocks: the simplest valid encoding.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  do {
    size_t n = std::min<size_t>(65535, data.size() - pos);
    bool last = pos + n == data.size();
    z.push_back(last ? 1 : 0);
    z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), data.begin() + std::ptrdiff_t(pos), data.begin() + std::ptrdiff_t(pos + n));
    pos += n;
  } while (pos < data.size());
  uint32_t a = 1, b = 0;
  for (uint8_t c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  uint32_t adler = b << 16 | a;
  z.insert(z.end(), {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)});
  return z;
}

std::string fixturePath(const char* name) {
  std::string path = std::string(LUMORA_ENGINE_TESTS_DIR) + "/media/fixtures/" + name;
#ifdef _WIN32
  if (path[0] == '/') path = "Z:" + path;
#endif
  return path;
}

std::vector<uint8_t> readFixture(const char* name) {
  std::ifstream in(fixturePath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The platform's codecs, as the character cache holds them.
struct Codecs {
  std::unique_ptr<JpegCodec> jpeg = JpegCodec::createPlatform();
  std::unique_ptr<ImageCodec> png = ImageCodec::createPng();
  std::unique_ptr<ImageCodec> gif = ImageCodec::createGif();
  BitmapDecoder decoder{*jpeg, *png, *gif};
};

TEST(BitmapDecoder, LosslessFormats) {
  struct Case {
    const char* name;
    uint8_t version, format;
    uint16_t width, height, colors;
    std::vector<uint8_t> unpacked;
    std::vector<uint32_t> expected;  // premultiplied 0xAARRGGBB
    bool opaque;
  };
  const Case cases[] = {
      // Two-entry RGB table, rows of 2 pixels padded to 4 bytes.
      {"colour-mapped", 1, 3, 2, 2, 2, {255, 0, 0, 0, 0, 255, /*rows*/ 0, 1, 9, 9, 1, 0, 9, 9},
       {0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000}, true},
      // RGBA table stored premultiplied; index beyond the table is clear.
      {"colour-mapped with alpha", 2, 3, 3, 1, 2, {128, 0, 0, 128, 10, 20, 30, 255, 0, 1, 5, 0},
       {0x80800000, 0xFF0A141E, 0x00000000}, false},
      // 0RRRRRGGGGGBBBBB big-endian, rows padded to 4 bytes.
      {"15-bit", 1, 4, 1, 2, 0, {0x7C, 0x00, 0, 0, 0x03, 0xFF, 0, 0}, {0xFFFF0000, 0xFF00FFFF}, true},
      {"24-bit", 1, 5, 2, 1, 0, {0, 1, 2, 3, 99, 250, 251, 252}, {0xFF010203, 0xFFFAFBFC}, true},
      // ARGB premultiplied; colour above alpha is clamped.
      {"32-bit with alpha", 2, 5, 2, 1, 0, {128, 64, 128, 200, 0, 0, 0, 0}, {0x80408080, 0x00000000}, false},
  };
  Codecs codecs;
  BitmapDecoder& decoder = codecs.decoder;
  for (const Case& c : cases) {
    std::vector<uint8_t> z = zlibStored(c.unpacked);
    format::DefineBitsLossless tag;
    tag.version = c.version;
    tag.format = c.format;
    tag.width = c.width;
    tag.height = c.height;
    tag.colorTableSize = c.colors;
    tag.zlibData.bytes = z;
    Bitmap b;
    std::string error;
    ASSERT_TRUE(decoder.decodeLossless(tag, b, error)) << c.name << ": " << error;
    ASSERT_EQ(b.width, c.width);
    ASSERT_EQ(b.height, c.height);
    EXPECT_EQ(b.pixels, c.expected) << c.name;
    EXPECT_EQ(b.opaque, c.opaque) << c.name;
  }
}

TEST(BitmapDecoder, DamagedLosslessDataIsRefused) {
  Codecs codecs;
  BitmapDecoder& decoder = codecs.decoder;
  format::DefineBitsLossless tag;
  tag.format = 5;
  tag.width = 4;
  tag.height = 4;
  std::vector<uint8_t> shortData = zlibStored(std::vector<uint8_t>(40, 7));  // needs 64 bytes
  std::vector<uint8_t> garbage = {0x78, 0x01, 0xFF, 0xFF, 0xFF};
  for (const auto* data : {&shortData, &garbage}) {
    tag.zlibData.bytes = *data;
    Bitmap b;
    std::string error;
    EXPECT_FALSE(decoder.decodeLossless(tag, b, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(b.empty());
  }
  tag.width = 0;
  Bitmap b;
  std::string error;
  EXPECT_FALSE(decoder.decodeLossless(tag, b, error));
}

// Splits a JPEG into the tables (quantisation and Huffman segments, framed
// by start and end markers, as a movie's JPEGTables) and the rest.
void splitJpeg(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& tables, std::vector<uint8_t>& image) {
  tables = {0xFF, 0xD8};
  image = {0xFF, 0xD8};
  size_t pos = 2;
  while (pos + 4 <= jpeg.size()) {
    uint8_t marker = jpeg[pos + 1];
    size_t len = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
    auto& dst = marker == 0xDB || marker == 0xC4 ? tables : image;
    if (marker == 0xDA) {  // scan data runs to the end
      image.insert(image.end(), jpeg.begin() + std::ptrdiff_t(pos), jpeg.end());
      break;
    }
    dst.insert(dst.end(), jpeg.begin() + std::ptrdiff_t(pos), jpeg.begin() + std::ptrdiff_t(pos + 2 + len));
    pos += 2 + len;
  }
  tables.insert(tables.end(), {0xFF, 0xD9});
}

void expectTwoColours(const Bitmap& b) {
  ASSERT_EQ(b.width, 16);
  ASSERT_EQ(b.height, 8);
  render::Rgba left = render::pixel::unpremultiply(b.at(2, 4)), right = render::pixel::unpremultiply(b.at(13, 4));
  EXPECT_NEAR(left.r, 0x33, 6); EXPECT_NEAR(left.g, 0x66, 6); EXPECT_NEAR(left.b, 0xCC, 6);
  EXPECT_NEAR(right.r, 0xFF, 6); EXPECT_NEAR(right.g, 0x88, 6); EXPECT_NEAR(right.b, 0x00, 6);
}

TEST(BitmapDecoder, JpegWholeWithTablesAndWithAlpha) {
  std::vector<uint8_t> jpeg = readFixture("two_colours.jpg");
  ASSERT_FALSE(jpeg.empty());
  Codecs codecs;
  BitmapDecoder& decoder = codecs.decoder;
  std::string error;

  format::DefineBits whole;
  whole.version = 2;
  whole.format = format::ImageFormat::Jpeg;
  // Old writers put an end/start marker pair in front.
  std::vector<uint8_t> withStray = {0xFF, 0xD9, 0xFF, 0xD8};
  withStray.insert(withStray.end(), jpeg.begin(), jpeg.end());
  whole.imageData.bytes = withStray;
  Bitmap b;
  ASSERT_TRUE(decoder.decodeBits(whole, {}, b, error)) << error;
  expectTwoColours(b);
  EXPECT_TRUE(b.opaque);

  std::vector<uint8_t> tables, image;
  splitJpeg(jpeg, tables, image);
  format::DefineBits v1;
  v1.version = 1;
  v1.format = format::ImageFormat::Jpeg;
  v1.imageData.bytes = image;
  Bitmap split;
  ASSERT_TRUE(decoder.decodeBits(v1, tables, split, error)) << error;
  EXPECT_EQ(split.pixels, b.pixels);

  // Version 3: an alpha plane, half transparent on the left.
  std::vector<uint8_t> alpha(16 * 8);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = i % 16 < 8 ? 128 : 255;
  std::vector<uint8_t> z = zlibStored(alpha);
  format::DefineBits v3 = whole;
  v3.version = 3;
  v3.alphaData.bytes = z;
  Bitmap translucent;
  ASSERT_TRUE(decoder.decodeBits(v3, {}, translucent, error)) << error;
  EXPECT_FALSE(translucent.opaque);
  EXPECT_EQ(translucent.at(2, 4) >> 24, 128u);
  EXPECT_EQ(translucent.at(2, 4), render::pixel::scale(b.at(2, 4), 128));
  EXPECT_EQ(translucent.at(13, 4), b.at(13, 4));
}

TEST(BitmapDecoder, DamagedJpegIsRefused) {
  std::vector<uint8_t> jpeg = readFixture("two_colours.jpg");
  Codecs codecs;
  BitmapDecoder& decoder = codecs.decoder;
  format::DefineBits tag;
  tag.version = 2;
  tag.format = format::ImageFormat::Jpeg;
  for (size_t cut : {size_t(0), size_t(3), size_t(40)}) {
    std::vector<uint8_t> part(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(std::min(cut, jpeg.size())));
    tag.imageData.bytes = part;
    Bitmap b;
    std::string error;
    EXPECT_FALSE(decoder.decodeBits(tag, {}, b, error)) << cut;
    EXPECT_FALSE(error.empty());
  }
}

format::DefineBits imageTag(const std::vector<uint8_t>& data) {
  format::DefineBits tag;
  tag.version = 2;
  tag.imageData.bytes = data;
  tag.format = format::detectImageFormat(data);
  return tag;
}

// Channels within `tolerance` of each other: the Windows imaging
// component may round a premultiplied channel the other way.
::testing::AssertionResult samePixel(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = int(actual >> shift & 255), e = int(expected >> shift & 255);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
  }
  return ::testing::AssertionSuccess();
}

// PNG and GIF files inside DefineBitsJPEG2, each decoded by the platform's
// codec into premultiplied pixels that keep the image's transparency.
TEST(BitmapDecoder, PngAndGifImagesKeepTheirTransparency) {
  struct Probe {
    int x, y;
    uint32_t pixel;  // premultiplied 0xAARRGGBB
  };
  struct Case {
    const char* file;
    format::ImageFormat kind;
    int width, height;
    bool opaque;
    std::vector<Probe> probes;
  };
  const uint32_t blueHalf = render::pixel::premultiply({0x33, 0x66, 0xCC, 0x80});
  const Case cases[] = {
      {"two_colours.png", format::ImageFormat::Png, 16, 8, true, {{2, 4, 0xFF3366CC}, {13, 4, 0xFFFF8800}}},
      {"half_transparent.png", format::ImageFormat::Png, 16, 8, false, {{2, 4, blueHalf}, {13, 4, 0xFFFF8800}}},
      {"palette_transparent.png", format::ImageFormat::Png, 16, 8, false, {{0, 0, 0}, {7, 7, 0}, {8, 0, 0xFFFF8800}}},
      {"transparent.gif", format::ImageFormat::Gif, 16, 8, false, {{0, 0, 0}, {7, 7, 0}, {8, 0, 0xFFFF8800}}},
      // Rows come in four passes; each band must land on its own rows.
      {"bands_interlaced.gif", format::ImageFormat::Gif, 8, 24, true,
       {{3, 0, 0xFFFF0000}, {3, 7, 0xFFFF0000}, {3, 8, 0xFF00FF00}, {3, 13, 0xFF00FF00}, {3, 16, 0xFF0000FF},
        {3, 23, 0xFF0000FF}}},
  };
  Codecs codecs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> data = readFixture(c.file);
    ASSERT_FALSE(data.empty());
    format::DefineBits tag = imageTag(data);
    ASSERT_EQ(tag.format, c.kind);
    Bitmap b;
    std::string error;
    ASSERT_TRUE(codecs.decoder.decodeBits(tag, {}, b, error)) << error;
    ASSERT_EQ(b.width, c.width);
    ASSERT_EQ(b.height, c.height);
    EXPECT_EQ(b.opaque, c.opaque);
    for (const Probe& p : c.probes) EXPECT_TRUE(samePixel(b.at(p.x, p.y), p.pixel, 1)) << p.x << "," << p.y;
    // A valid premultiplied pixel never has a channel above its alpha.
    for (uint32_t p : b.pixels)
      EXPECT_TRUE((p >> 16 & 255) <= p >> 24 && (p >> 8 & 255) <= p >> 24 && (p & 255) <= p >> 24);

    // In a version 3 tag an alpha plane belongs to JPEG data only: the
    // image's own transparency stays.
    std::vector<uint8_t> clear = zlibStored(std::vector<uint8_t>(size_t(c.width * c.height), 0));
    format::DefineBits v3 = tag;
    v3.version = 3;
    v3.alphaData.bytes = clear;
    Bitmap withPlane;
    ASSERT_TRUE(codecs.decoder.decodeBits(v3, {}, withPlane, error)) << error;
    EXPECT_EQ(withPlane.pixels, b.pixels);
  }
}

TEST(BitmapDecoder, DamagedPngAndGifAreRefusedCleanly) {
  Codecs codecs;
  for (const char* file : {"two_colours.png", "half_transparent.png", "transparent.gif", "bands_interlaced.gif"}) {
    const std::vector<uint8_t> data = readFixture(file);
    ASSERT_FALSE(data.empty()) << file;
    std::vector<std::vector<uint8_t>> damaged;
    // Cut inside the header, cut inside the image data.
    for (size_t cut : {size_t(10), data.size() * 3 / 4}) damaged.emplace_back(data.begin(), data.begin() + long(cut));
    if (file[std::strlen(file) - 1] == 'g' && file[std::strlen(file) - 2] == 'n') {
      // A PNG byte changed inside the image data fails its chunk's CRC.
      std::vector<uint8_t> flipped = data;
      flipped[40] ^= 0x55;
      damaged.push_back(flipped);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
      format::DefineBits tag = imageTag(damaged[i]);
      Bitmap b;
      b.width = -7;  // left untouched on failure
      std::string error;
      EXPECT_FALSE(codecs.decoder.decodeBits(tag, {}, b, error)) << file << " case " << i;
      EXPECT_FALSE(error.empty()) << file << " case " << i;
      EXPECT_EQ(b.width, -7) << file << " case " << i;
    }
  }
}

void putBig32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Where a GIF's first image descriptor starts: after the header, the
// logical screen, the global colour table and any extension blocks.
size_t gifImageDescriptor(const std::vector<uint8_t>& d) {
  size_t at = 13;
  if (d[10] & 0x80) at += 3u << ((d[10] & 7) + 1);
  while (d[at] == 0x21) {
    at += 2;
    while (d[at] != 0) at += d[at] + 1u;
    ++at;
  }
  return at;
}

// Headers claiming 65536 x 65536 (PNG) or 65535 x 65535 (GIF) pixels with
// a few bytes of data: refused on their size, not decoded.
TEST(BitmapDecoder, ImagesOverThePixelLimitAreRefusedBeforeDecoding) {
  std::vector<uint8_t> png = readFixture("two_colours.png");
  ASSERT_GT(png.size(), 33u);
  putBig32(png, 16, 65536);
  putBig32(png, 20, 65536);
  putBig32(png, 29, uint32_t(crc32(0, png.data() + 12, 17)));  // "IHDR" and its 13 bytes

  std::vector<uint8_t> gif = readFixture("transparent.gif");
  ASSERT_GT(gif.size(), 13u);
  gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
  const size_t desc = gifImageDescriptor(gif);
  ASSERT_EQ(gif[desc], 0x2C);
  for (size_t i = 5; i < 9; ++i) gif[desc + i] = 0xFF;

  Codecs codecs;
  for (const auto* data : {&png, &gif}) {
    format::DefineBits tag = imageTag(*data);
    Bitmap b;
    std::string error;
    EXPECT_FALSE(codecs.decoder.decodeBits(tag, {}, b, error));
#ifdef _WIN32
    // Wine's imaging component refuses these files itself while the
    // decoder is being made, before the codec can ask for the size, so the
    // reason given there is damage.
    EXPECT_FALSE(error.empty());
#else
    EXPECT_NE(error.find("size is out of range"), std::string::npos) << error;
#endif
  }
}

#ifndef _WIN32
// The tools' and golden images' writer: every alpha level and colour
// survives writing and reading back.
TEST(PngWriter, RoundTripsPremultipliedPixels) {
  std::vector<uint32_t> pixels;
  for (uint32_t i = 0; i < 256; ++i) pixels.push_back(render::pixel::premultiply({uint8_t(i), uint8_t(255 - i), 7, uint8_t(i)}));
  std::vector<uint8_t> png = PngWriter::encode(16, 16, pixels.data());
  ASSERT_FALSE(png.empty());
  Bitmap b;
  std::string error;
  ASSERT_TRUE(ImageCodec::createPng()->decode(png, b, error)) << error;
  EXPECT_EQ(b.pixels, pixels);
  EXPECT_FALSE(b.opaque);
}
#endif

} // namespace
} // namespace engine::media
