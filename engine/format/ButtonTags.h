#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/format/BasicRecords.h"
#include "engine/format/DisplayTags.h"
#include "engine/format/ParseResult.h"
#include "engine/format/SoundTags.h"
#include "engine/format/Tag.h"

namespace engine::format {

// Records of the button tags: DefineButton 1-2 with their characters and
// actions, DefineButtonCxform and DefineButtonSound.

struct ButtonRecord {
  bool up = false, over = false, down = false, hitTest = false;
  uint16_t characterId = 0;
  uint16_t depth = 0;
  Matrix matrix;
  ColorTransform colorTransform;  // version 2
  std::vector<Filter> filters;    // version 2
  BlendMode blendMode = BlendMode::Normal;
  friend bool operator==(const ButtonRecord&, const ButtonRecord&) = default;
};

// State transitions that run a button's actions, as bits of
// ButtonAction::conditions (the file's 16-bit word, key code excluded).
enum class ButtonCondition : uint16_t {
  IdleToOverUp = 0x0001,
  OverUpToIdle = 0x0002,
  OverUpToOverDown = 0x0004,
  OverDownToOverUp = 0x0008,
  OverDownToOutDown = 0x0010,
  OutDownToOverDown = 0x0020,
  OutDownToIdle = 0x0040,
  IdleToOverDown = 0x0080,
  OverDownToIdle = 0x0100,
};

struct ButtonAction {
  uint16_t conditions = 0;
  uint8_t keyCode = 0;  // 0 for none
  DataRef actions;

  bool has(ButtonCondition c) const { return (conditions & static_cast<uint16_t>(c)) != 0; }
  friend bool operator==(const ButtonAction&, const ButtonAction&) = default;
};

struct DefineButton {
  uint16_t id = 0;
  uint8_t version = 1;
  bool trackAsMenu = false;
  std::vector<ButtonRecord> records;
  // Version 1 has one action list, run on release (OverDownToOverUp).
  std::vector<ButtonAction> actions;
};

struct DefineButtonCxform {
  uint16_t buttonId = 0;
  ColorTransform colorTransform;
};

struct ButtonSound {
  uint16_t soundId = 0;  // 0 for none
  SoundInfo info;
  friend bool operator==(const ButtonSound&, const ButtonSound&) = default;
};

struct DefineButtonSound {
  uint16_t buttonId = 0;
  // OverUpToIdle, IdleToOverUp, OverUpToOverDown, OverDownToOverUp.
  std::array<ButtonSound, 4> sounds;
};

ParseResult<DefineButton> readDefineButton(const Tag& tag);
ParseResult<DefineButtonCxform> readDefineButtonCxform(const Tag& tag);
ParseResult<DefineButtonSound> readDefineButtonSound(const Tag& tag);

}  // namespace engine::format
