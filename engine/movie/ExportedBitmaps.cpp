// BitmapData.loadBitmap: a bitmap of the library, found by its linkage
// name and decoded by the media layer for a script to paint on.

#include <memory>
#include <string>

#include "engine/format/BitmapTags.h"
#include "engine/format/TagStream.h"
#include "engine/media/BitmapDecoder.h"
#include "engine/movie/Movie.h"
#include "engine/render/Bitmap.h"

namespace engine::movie {

namespace {

// A movie's JPEGTables, for the version 1 JPEG tags that share them.
std::vector<uint8_t> jpegTables(const MovieDefinition& movie) {
  format::TagStream tags = movie.file().tags();
  format::Tag tag;
  while (tags.next(tag))
    if (tag.code == format::TagCode::JpegTables) return {tag.body.begin(), tag.body.end()};
  return {};
}

}  // namespace

bool Movie::exportedBitmap(std::string_view linkageName, int& width, int& height, std::vector<uint32_t>& pixels) {
  const Dictionary& dictionary = m_definition->dictionary();
  const uint16_t id = dictionary.exported(linkageName);
  const Character* character = id ? dictionary.find(id) : nullptr;
  if (!character || character->kind != Character::Kind::Bitmap) return false;
  // Decoded once per call: scripts load library bitmaps rarely, and the
  // codecs are cheap to make next to the pixels.
  auto jpeg = media::JpegCodec::createPlatform();
  auto png = media::ImageCodec::createPng();
  auto gif = media::ImageCodec::createGif();
  media::BitmapDecoder decoder(*jpeg, *png, *gif);
  render::Bitmap bitmap;
  std::string error;
  bool ok = false;
  const format::TagCode code = character->tag.code;
  if (code == format::TagCode::DefineBitsLossless || code == format::TagCode::DefineBitsLossless2) {
    auto tag = format::readDefineBitsLossless(character->tag);
    ok = tag && decoder.decodeLossless(*tag, bitmap, error);
    if (!tag) error = tag.error();
  } else {
    auto tag = format::readDefineBits(character->tag);
    const MovieDefinition& owner = character->definition ? *character->definition : *m_definition;
    const std::vector<uint8_t> tables = jpegTables(owner);
    ok = tag && decoder.decodeBits(*tag, tables, bitmap, error);
    if (!tag) error = tag.error();
  }
  if (!ok || bitmap.empty()) {
    warn("loadBitmap: bitmap '" + std::string(linkageName) + "': " + error);
    return false;
  }
  width = bitmap.width;
  height = bitmap.height;
  pixels = std::move(bitmap.pixels);
  return true;
}

}  // namespace engine::movie
