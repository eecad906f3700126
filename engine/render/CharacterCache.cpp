/*
 * Turns a movie's characters into drawable shapes, morphs, bitmaps, fonts, laid-out text and
 * buttons, each built on first request and kept in a map keyed by the character's address. A
 * failed parse or decode is stored too, as an empty entry, so later requests return null without
 * retrying, and its message goes to the problem list once. use() must be given the movie first,
 * and it clears those maps, the JPEG tables and the problems when the definition changes. Shapes
 * and text reach bitmap() and font() through lambdas that resolve ids in the requesting
 * character's own movie.
 */
#include "engine/render/CharacterCache.h"

#include "engine/format/BitmapTags.h"
#include "engine/format/FontTags.h"
#include "engine/format/ShapeTags.h"
#include "engine/render/ShapeConverter.h"

namespace engine::render {

namespace {

// Later problems are dropped, so a movie full of broken characters cannot grow the list without
// bound.
constexpr size_t kMaxProblems = 64;

} // namespace

// m_decoder is declared after the three codecs, so they exist before it takes references to them,
// and it is destroyed before them.
CharacterCache::CharacterCache()
    : m_jpeg(media::JpegCodec::createPlatform()), m_png(media::ImageCodec::createPng()),
      m_gif(media::ImageCodec::createGif()),
      m_decoder(std::make_unique<media::BitmapDecoder>(*m_jpeg, *m_png, *m_gif)) {}

CharacterCache::~CharacterCache() = default;

bool CharacterCache::use(const std::shared_ptr<const movie::MovieDefinition>& movie) {
  // lock() is empty once the watched definition is gone, so a newcomer
  // at its address never passes for it.
  if (m_movie == movie.get() && m_watched.lock() == movie) return false;
  m_watched = movie;
  m_movie = movie.get();
  m_shapes.clear();
  m_morphs.clear();
  m_bitmaps.clear();
  m_fonts.clear();
  m_texts.clear();
  m_buttons.clear();
  m_tables.clear();
  m_problems.clear();
  return true;
}

void CharacterCache::problem(std::string what) {
  if (m_problems.size() < kMaxProblems) m_problems.push_back(std::move(what));
}

const movie::Character* CharacterCache::find(const movie::Character& from, uint16_t id) const {
  // An imported character carries its own definition; otherwise the movie given to use() is
  // searched, and before any use() nothing is found.
  const movie::MovieDefinition* movie = from.definition ? from.definition : m_movie;
  return movie ? movie->dictionary().find(id) : nullptr;
}

std::span<const uint8_t> CharacterCache::jpegTables(const movie::MovieDefinition* movie) {
  // try_emplace stores an empty vector on the first request, so a movie without a JpegTables tag,
  // or a null movie, is scanned once and from then on yields an empty span. Only the first such
  // tag is taken.
  auto [it, added] = m_tables.try_emplace(movie);
  if (added && movie) {
    format::TagStream tags = movie->file().tags();
    format::Tag tag;
    while (tags.next(tag)) {
      if (tag.code == format::TagCode::JpegTables) {
        it->second.assign(tag.body.begin(), tag.body.end());
        break;
      }
    }
  }
  // The span points into the map's vector; unordered_map keeps its elements in place across later
  // insertions, so the span stays valid until use() clears the map.
  return it->second;
}

const Shape* CharacterCache::shape(const movie::Character& c) {
  auto it = m_shapes.find(&c);
  if (it == m_shapes.end()) {
    auto parsed = format::readDefineShape(c.tag);
    std::optional<Shape> s;
    if (parsed) {
      ShapeConverter conv([this, &c](uint16_t id) { return bitmap(c, id); });
      s = conv.convert(*parsed);
    } else {
      problem(parsed.error());
    }
    it = m_shapes.emplace(&c, std::move(s)).first;
  }
  return it->second ? &*it->second : nullptr;
}

const Shape* CharacterCache::morph(const movie::Character& c, uint16_t ratio) {
  auto it = m_morphs.find(&c);
  if (it == m_morphs.end()) {
    // ratio starts at -1, which no uint16_t equals, so the first request always interpolates.
    MorphEntry entry;
    auto parsed = format::readDefineMorphShape(c.tag);
    if (parsed) {
      ShapeConverter conv([this, &c](uint16_t id) { return bitmap(c, id); });
      entry.definition = conv.convert(*parsed);
    } else {
      problem(parsed.error());
    }
    it = m_morphs.emplace(&c, std::move(entry)).first;
  }
  MorphEntry& e = it->second;
  if (!e.definition) return nullptr;
  if (e.ratio != ratio) {
    // Ratio 0 gives 0.0, 65535 gives 1.0 and 32768 gives about 0.5. The result is written into
    // e.current, so a pointer returned earlier for this morph now shows the new ratio.
    e.definition->interpolate(ratio / 65535.0, e.current);
    e.ratio = ratio;
  }
  return &e.current;
}

std::shared_ptr<const Bitmap> CharacterCache::bitmap(const movie::Character& from, uint16_t id) {
  const movie::Character* c = find(from, id);
  if (!c || c->kind != movie::Character::Kind::Bitmap) return nullptr;
  auto it = m_bitmaps.find(c);
  if (it != m_bitmaps.end()) return it->second;
  auto b = std::make_shared<Bitmap>();
  std::string error;
  bool ok = false;
  const format::TagCode code = c->tag.code;
  // Both lossless kinds go to the lossless decoder; every other bitmap tag is read as JPEG data.
  if (code == format::TagCode::DefineBitsLossless || code == format::TagCode::DefineBitsLossless2) {
    auto tag = format::readDefineBitsLossless(c->tag);
    ok = tag && m_decoder->decodeLossless(*tag, *b, error);
    if (!tag) error = tag.error();
  } else {
    // JPEG tables are the movie's own: an imported bitmap takes its
    // movie's.
    auto tag = format::readDefineBits(c->tag);
    ok = tag && m_decoder->decodeBits(*tag, jpegTables(c->definition ? c->definition : m_movie), *b, error);
    if (!tag) error = tag.error();
  }
  std::shared_ptr<const Bitmap> result;
  if (ok) result = std::move(b);
  else problem("bitmap " + std::to_string(id) + ": " + error);
  // A failure is stored as a null pointer, so it is reported once and answered from the map
  // afterwards.
  m_bitmaps.emplace(c, result);
  return result;
}

const Font* CharacterCache::font(const movie::Character& from, uint16_t id) {
  const movie::Character* c = find(from, id);
  if (!c || c->kind != movie::Character::Kind::Font) return nullptr;
  auto it = m_fonts.find(c);
  if (it == m_fonts.end()) {
    std::optional<Font> font;
    auto parsed = format::readDefineFont(c->tag);
    if (parsed) {
      Font f;
      f.emSize = parsed->version >= 3 ? 20480 : 1024;
      for (const auto& g : parsed->glyphs) f.glyphs.push_back(ShapeConverter::convertGlyph(g));
      f.codes = parsed->codes;
      // Layout metrics are copied only when the tag has them, and hasLayout tells users whether
      // they are there.
      if (parsed->layout) {
        f.hasLayout = true;
        f.ascent = parsed->layout->ascent;
        f.descent = parsed->layout->descent;
        f.leading = parsed->layout->leading;
        f.advances = parsed->layout->advances;
      }
      font = std::move(f);
    } else {
      problem(parsed.error());
    }
    it = m_fonts.emplace(c, std::move(font)).first;
  }
  return it->second ? &*it->second : nullptr;
}

const TextBlock* CharacterCache::text(const movie::Character& c) {
  auto it = m_texts.find(&c);
  if (it == m_texts.end()) {
    std::optional<TextBlock> block;
    auto fonts = [this, &c](uint16_t id) { return font(c, id); };
    // Any kind other than static text is read as edit text.
    if (c.kind == movie::Character::Kind::Text) {
      auto parsed = format::readDefineText(c.tag);
      if (parsed) block = TextLayout::layoutStatic(*parsed, fonts);
      else problem(parsed.error());
    } else {
      auto parsed = format::readDefineEditText(c.tag);
      if (parsed) {
        // A field with no initial text lays out as empty; HTML content is reduced to plain text
        // first.
        std::string content = parsed->initialText.value_or("");
        if (parsed->html) content = TextLayout::plainFromHtml(content);
        block = TextLayout::layoutEdit(*parsed, content, fonts);
      } else {
        problem(parsed.error());
      }
    }
    it = m_texts.emplace(&c, std::move(block)).first;
  }
  return it->second ? &*it->second : nullptr;
}

const TextBlock* CharacterCache::field(const movie::TextField& f) {
  // Fields come and go while a movie plays: the entries of gone ones are
  // dropped together once there are many.
  constexpr size_t kMaxFields = 4096;
  auto it = m_fields.find(f.id());
  // The cached layout is reused only while the field's revision is unchanged.
  if (it != m_fields.end() && it->second.revision == f.revision()) return &it->second.block;
  // Only adding a new id can clear the map. At 4096 entries every entry is dropped, live fields
  // included, and those are laid out again on their next call.
  if (it == m_fields.end() && m_fields.size() >= kMaxFields) m_fields.clear();
  const movie::Character* c = f.character();
  auto fonts = [this, c](uint16_t id) { return c ? font(*c, id) : nullptr; };
  TextBlock block = TextLayout::layoutEdit(f.record(), f.text(), fonts);
  if (block.hasBox && !block.box.layers.empty()) {
    // The field's own colours; a part it does not show is see-through.
    ShapeLayer& layer = block.box.layers[0];
    const uint32_t bg = f.backgroundColor(), line = f.borderColor();
    // Colours are 0xRRGGBB: bits 16 up give red, bits 8 up give green and the low byte gives blue.
    // Alpha is 255 only when the field shows its background, and the border below gets the same
    // treatment.
    if (!layer.fills.empty())
      layer.fills[0] = FillStyle::solid({uint8_t(bg >> 16), uint8_t(bg >> 8), uint8_t(bg), uint8_t(f.background() ? 255 : 0)});
    if (!layer.lines.empty())
      layer.lines[0].color = {uint8_t(line >> 16), uint8_t(line >> 8), uint8_t(line), uint8_t(f.border() ? 255 : 0)};
  }
  // operator[] keeps an existing entry at the same address, so a pointer handed out earlier for
  // this field now sees the new layout.
  FieldEntry& entry = m_fields[f.id()];
  entry.revision = f.revision();
  entry.block = std::move(block);
  return &entry.block;
}

const format::DefineButton* CharacterCache::button(const movie::Character& c) {
  auto it = m_buttons.find(&c);
  if (it == m_buttons.end()) {
    std::optional<format::DefineButton> b;
    auto parsed = format::readDefineButton(c.tag);
    if (parsed) b = std::move(*parsed);
    else problem(parsed.error());
    it = m_buttons.emplace(&c, std::move(b)).first;
  }
  return it->second ? &*it->second : nullptr;
}

} // namespace engine::render
