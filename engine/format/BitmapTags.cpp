/*
 * Turns bitmap tags into records that point at their image, alpha or pixel bytes without decoding
 * them. Each reader takes the tag's ByteReader, names each field before reading it, and hands the
 * reader and record to finishTag for the ParseResult. The JPEG tags sniff the image kind from its
 * first bytes. The lossless tag checks its format byte and offers unpackedSize for sizing the zlib
 * output.
 */
#include "engine/format/BitmapTags.h"

namespace engine::format {

ImageFormat detectImageFormat(std::span<const uint8_t> d) {
  // FF D9 is accepted beside FF D8, so data that opens with the stray end-of-image marker still
  // counts as JPEG.
  if (d.size() >= 2 && d[0] == 0xff && (d[1] == 0xd8 || d[1] == 0xd9)) return ImageFormat::Jpeg;
  if (d.size() >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G' && d[4] == 0x0d &&
      d[5] == 0x0a && d[6] == 0x1a && d[7] == 0x0a)
    return ImageFormat::Png;
  if (d.size() >= 6 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8' &&
      (d[4] == '7' || d[4] == '9') && d[5] == 'a')
    return ImageFormat::Gif;
  return ImageFormat::Unknown;
}

uint64_t DefineBitsLossless::unpackedSize() const {
  uint64_t w = width, h = height;
  switch (format) {
    case ColorMapped8:
      // Example: version 1, 256 entries, width 5 and height 2 give 256*3 + 8*2 = 784 bytes; in
      // version 2 each table entry takes four bytes.
      return uint64_t(colorTableSize) * (version == 2 ? 4 : 3) + ((w + 3) & ~uint64_t(3)) * h;
    case Rgb15:
      return ((w * 2 + 3) & ~uint64_t(3)) * h;
    default:
      // Covers Rgb32 and any other format value; at four bytes a pixel, rows need no padding.
      return w * h * 4;
  }
}

ParseResult<JpegTables> readJpegTables(const Tag& tag) {
  ByteReader r = tag.reader();
  JpegTables t{readRest(r)};
  return finishTag(tag, r, std::move(t));
}

ParseResult<DefineBits> readDefineBits(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineBits b;
  switch (tag.code) {
    case TagCode::DefineBitsJpeg2: b.version = 2; break;
    case TagCode::DefineBitsJpeg3: b.version = 3; break;
    case TagCode::DefineBitsJpeg4: b.version = 4; break;
    default: b.version = 1; break;
  }
  r.setField("bitmap id");
  b.id = r.u16();
  if (b.version >= 3) {
    r.setField("alpha data offset");
    // The offset is the length of the image data, which ends where the alpha stream begins.
    uint32_t alphaOffset = r.u32();
    if (b.version == 4) {
      r.setField("deblocking");
      // 8.8 fixed point: 0x0100 gives 1.0.
      b.deblocking = r.u16() / 256.0;
    }
    r.setField("image data");
    // Checked before readData, so the message names the offset rather than a plain overrun.
    if (r.ok() && alphaOffset > r.remaining()) r.fail("alpha data offset is past the tag");
    b.imageData = readData(r, alphaOffset);
    b.alphaData = readRest(r);
  } else {
    r.setField("image data");
    b.imageData = readRest(r);
  }
  b.format = detectImageFormat(b.imageData.bytes);
  return finishTag(tag, r, std::move(b));
}

ParseResult<DefineBitsLossless> readDefineBitsLossless(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineBitsLossless b;
  b.version = tag.code == TagCode::DefineBitsLossless2 ? 2 : 1;
  r.setField("bitmap id");
  b.id = r.u16();
  r.setField("format");
  b.format = r.u8();
  // ColorMapped8 and Rgb32 pass in both versions; Rgb15 passes only in version 1.
  if (r.ok() && b.format != DefineBitsLossless::ColorMapped8 && b.format != DefineBitsLossless::Rgb32 &&
      !(b.format == DefineBitsLossless::Rgb15 && b.version == 1))
    r.fail("unknown bitmap format");
  r.setField("size");
  b.width = r.u16();
  b.height = r.u16();
  if (b.format == DefineBitsLossless::ColorMapped8) {
    r.setField("color table size");
    // The byte stores the entry count minus one: 0 means 1 entry and 255 means 256.
    b.colorTableSize = static_cast<uint16_t>(r.u8() + 1);
  }
  r.setField("pixel data");
  b.zlibData = readRest(r);
  return finishTag(tag, r, std::move(b));
}

}  // namespace engine::format
