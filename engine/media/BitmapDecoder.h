#pragma once

#include <span>
#include <string>

#include "engine/format/BitmapTags.h"
#include "engine/media/ImageCodec.h"
#include "engine/media/JpegCodec.h"
#include "engine/render/Bitmap.h"

namespace engine::media {

// Turns the movie's bitmap tags into premultiplied pixels: lossless
// bitmaps (colour-mapped, 15-bit, 24/32-bit, with alpha) inflated by zlib,
// JPEG, PNG and GIF through the platform's codecs. Errors leave `out`
// untouched and say why.
class BitmapDecoder {
public:
  BitmapDecoder(JpegCodec& jpeg, ImageCodec& png, ImageCodec& gif) : m_jpeg(jpeg), m_png(png), m_gif(gif) {}

  bool decodeLossless(const format::DefineBitsLossless& tag, render::Bitmap& out, std::string& error);
  // `tables` are the movie's JPEGTables, used by version 1 tags.
  bool decodeBits(const format::DefineBits& tag, std::span<const uint8_t> tables, render::Bitmap& out,
                  std::string& error);

  // JPEG data as the movie stores it made into one stream: the tables put
  // in front, and the stray end/start marker pairs of old writers taken
  // out.
  static void mergeJpeg(std::span<const uint8_t> tables, std::span<const uint8_t> data, std::vector<uint8_t>& out);

private:
  JpegCodec& m_jpeg;
  ImageCodec& m_png;
  ImageCodec& m_gif;
  std::vector<uint8_t> m_buffer;
};

} // namespace engine::media
