#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/format/ButtonTags.h"
#include "engine/format/TextTags.h"
#include "engine/media/BitmapDecoder.h"
#include "engine/media/JpegCodec.h"
#include "engine/movie/Character.h"
#include "engine/movie/MovieDefinition.h"
#include "engine/movie/TextField.h"
#include "engine/render/Font.h"
#include "engine/render/MorphShape.h"
#include "engine/render/Shape.h"
#include "engine/render/TextLayout.h"

namespace engine::render {

// The drawable form of a movie's characters, made on first use and kept
// for the movie's life: shapes, morphs (with the shape at the ratio last
// asked for), decoded bitmaps, fonts, laid-out text and parsed buttons. A
// character that cannot be parsed or decoded is remembered as missing,
// with a problem noted once, and draws nothing.
//
// Entries are keyed by the addresses of the definition's characters, so
// they hold only while that very definition lives. A host that loads a
// movie again frees the old definition, and the allocator may hand its
// memory straight to the new one: an address alone cannot tell them
// apart. The cache therefore watches the definition it serves through a
// weak reference, which outlives nothing but says for certain whether the
// definition it names is still the one alive.
class CharacterCache {
public:
  CharacterCache();
  ~CharacterCache();

  // Starts over when the movie is not the one cached (another definition,
  // or a new one where a freed one was); returns true when it did.
  bool use(const std::shared_ptr<const movie::MovieDefinition>& movie);

  // The character an id inside `from` names: ids name characters of the
  // movie `from` comes from, which for an imported character is not the
  // movie being drawn.
  const movie::Character* find(const movie::Character& from, uint16_t id) const;
  const Shape* shape(const movie::Character& c);
  const Shape* morph(const movie::Character& c, uint16_t ratio);
  std::shared_ptr<const Bitmap> bitmap(const movie::Character& from, uint16_t id);
  const Font* font(const movie::Character& from, uint16_t id);
  const TextBlock* text(const movie::Character& c);
  // A text field as it stands: laid out again when its revision moves on.
  const TextBlock* field(const movie::TextField& f);
  const format::DefineButton* button(const movie::Character& c);

  const std::vector<std::string>& problems() const { return m_problems; }

private:
  struct MorphEntry {
    std::optional<MorphShape> definition;
    Shape current;
    int ratio = -1;
  };

  void problem(std::string what);
  std::span<const uint8_t> jpegTables(const movie::MovieDefinition* movie);

  std::weak_ptr<const movie::MovieDefinition> m_watched;
  const movie::MovieDefinition* m_movie = nullptr;
  std::unique_ptr<media::JpegCodec> m_jpeg;
  std::unique_ptr<media::ImageCodec> m_png;
  std::unique_ptr<media::ImageCodec> m_gif;
  std::unique_ptr<media::BitmapDecoder> m_decoder;
  std::unordered_map<const movie::Character*, std::optional<Shape>> m_shapes;
  std::unordered_map<const movie::Character*, MorphEntry> m_morphs;
  // Bitmaps and fonts by their characters: an id alone would mix up the
  // characters of two movies when one imports from the other.
  std::unordered_map<const movie::Character*, std::shared_ptr<const Bitmap>> m_bitmaps;
  std::unordered_map<const movie::Character*, std::optional<Font>> m_fonts;
  std::unordered_map<const movie::Character*, std::optional<TextBlock>> m_texts;
  std::unordered_map<const movie::Character*, std::optional<format::DefineButton>> m_buttons;
  struct FieldEntry {
    uint64_t revision = 0;
    TextBlock block;
  };
  // By the fields' ids, which are never reused within a movie.
  std::unordered_map<uint32_t, FieldEntry> m_fields;
  std::unordered_map<const movie::MovieDefinition*, std::vector<uint8_t>> m_tables;
  std::vector<std::string> m_problems;
};

} // namespace engine::render
