#pragma once

#include <cstdint>

#include "engine/format/BasicRecords.h"
#include "engine/format/ParseResult.h"
#include "engine/format/Tag.h"

namespace engine::format {

// Records of the bitmap tags. Nothing is decoded here: the image and alpha
// data stay views into the movie, to be decoded on first use.

enum class ImageFormat : uint8_t { Unknown, Jpeg, Png, Gif };

// Sniffs the image kind from its first bytes. JPEG data may open with the
// stray FF D9 FF D8 that old writers put first.
ImageFormat detectImageFormat(std::span<const uint8_t> data);

struct JpegTables {
  DataRef data;
};

// DefineBits (version 1: JPEG that needs the movie's JPEGTables), and
// DefineBitsJPEG2-4 (whole JPEG, PNG or GIF; 3 and 4 add zlib-compressed
// alpha, 4 a deblocking strength).
struct DefineBits {
  uint16_t id = 0;
  uint8_t version = 1;
  ImageFormat format = ImageFormat::Unknown;
  DataRef imageData;
  DataRef alphaData;     // zlib stream of one byte a pixel; may be empty
  double deblocking = 0;
};

// DefineBitsLossless 1-2: zlib-compressed pixels.
struct DefineBitsLossless {
  enum Format : uint8_t { ColorMapped8 = 3, Rgb15 = 4, Rgb32 = 5 };
  uint16_t id = 0;
  uint8_t version = 1;   // 2 has alpha
  uint8_t format = Rgb32;
  uint16_t width = 0, height = 0;
  uint16_t colorTableSize = 0;  // entries, with ColorMapped8
  DataRef zlibData;

  // Bytes the zlib data unpacks to: the colour table and rows padded to
  // four bytes. Check against this before decoding.
  uint64_t unpackedSize() const;
};

ParseResult<JpegTables> readJpegTables(const Tag& tag);
ParseResult<DefineBits> readDefineBits(const Tag& tag);
ParseResult<DefineBitsLossless> readDefineBitsLossless(const Tag& tag);

}  // namespace engine::format
