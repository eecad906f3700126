#include "engine/movie/Dictionary.h"

namespace engine::movie {

namespace {

// Linkage names match without ASCII case, in every version.
std::string foldCase(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return name;
}

}  // namespace

Character::Kind characterKindOf(format::TagCode code) {
  using format::TagCode;
  using Kind = Character::Kind;
  switch (code) {
    case TagCode::DefineSprite: return Kind::Sprite;
    case TagCode::DefineShape:
    case TagCode::DefineShape2:
    case TagCode::DefineShape3:
    case TagCode::DefineShape4: return Kind::Shape;
    case TagCode::DefineMorphShape:
    case TagCode::DefineMorphShape2: return Kind::MorphShape;
    case TagCode::DefineBits:
    case TagCode::DefineBitsJpeg2:
    case TagCode::DefineBitsJpeg3:
    case TagCode::DefineBitsJpeg4:
    case TagCode::DefineBitsLossless:
    case TagCode::DefineBitsLossless2: return Kind::Bitmap;
    case TagCode::DefineText:
    case TagCode::DefineText2: return Kind::Text;
    case TagCode::DefineEditText: return Kind::EditText;
    case TagCode::DefineButton:
    case TagCode::DefineButton2: return Kind::Button;
    case TagCode::DefineFont:
    case TagCode::DefineFont2:
    case TagCode::DefineFont3:
    case TagCode::DefineFont4: return Kind::Font;
    case TagCode::DefineSound: return Kind::Sound;
    case TagCode::DefineVideoStream: return Kind::Video;
    case TagCode::DefineBinaryData: return Kind::BinaryData;
    default: return Kind::Other;
  }
}

bool Dictionary::add(Character character) {
  uint16_t id = character.id;
  return m_characters.emplace(id, std::move(character)).second;
}

const Character* Dictionary::find(uint16_t id) const {
  auto it = m_characters.find(id);
  return it == m_characters.end() ? nullptr : &it->second;
}

void Dictionary::exportName(std::string name, uint16_t id, int frame) {
  m_exports.emplace(foldCase(std::move(name)), Export{id, frame});
}

uint16_t Dictionary::exported(std::string_view name) const {
  auto it = m_exports.find(foldCase(std::string(name)));
  return it == m_exports.end() ? 0 : it->second.id;
}

int Dictionary::exportFrame(std::string_view name) const {
  auto it = m_exports.find(foldCase(std::string(name)));
  return it == m_exports.end() ? -1 : it->second.frame;
}

}  // namespace engine::movie
