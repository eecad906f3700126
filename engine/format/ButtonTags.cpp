/*
 * Reads button tags into records. DefineButton walks button records until the zero byte that ends
 * them, then reads its actions. In version 1 the actions are one list that takes the rest of the
 * tag; in version 2 they are size-prefixed action records found through an offset field. Records
 * and actions are appended only while the reader is ok, and each reader ends in finishTag.
 */
#include "engine/format/ButtonTags.h"

namespace engine::format {
namespace {

// Button records up to the closing zero byte.
void readButtonRecords(ByteReader& r, unsigned version, std::vector<ButtonRecord>& out) {
  r.setField("button record");
  while (r.ok()) {
    uint8_t flags = r.u8();
    // A zero flags byte ends the list; a failed read also returns zero, so the loop stops in
    // either case.
    if (flags == 0 || r.failed()) break;
    ButtonRecord b;
    // The blend and filter bits count only in version 2.
    bool hasBlendMode = version >= 2 && (flags & 0x20);
    bool hasFilters = version >= 2 && (flags & 0x10);
    b.hitTest = flags & 0x08;
    b.down = flags & 0x04;
    b.over = flags & 0x02;
    b.up = flags & 0x01;
    b.characterId = r.u16();
    b.depth = r.u16();
    b.matrix = readMatrix(r);
    if (version >= 2) {
      b.colorTransform = readColorTransform(r, true);
      if (hasFilters) b.filters = readFilterList(r);
      if (hasBlendMode) b.blendMode = blendModeFromByte(r.u8());
    }
    r.setField("button record");
    // Restores the field name, so a failure on the next flags byte is reported as a button record.
    if (r.ok()) out.push_back(std::move(b));
  }
}

}  // namespace

ParseResult<DefineButton> readDefineButton(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineButton b;
  b.version = tag.code == TagCode::DefineButton2 ? 2 : 1;
  r.setField("button id");
  b.id = r.u16();
  if (b.version == 1) {
    readButtonRecords(r, 1, b.records);
    ButtonAction a;
    a.conditions = static_cast<uint16_t>(ButtonCondition::OverDownToOverUp);
    a.actions = readRest(r);
    b.actions.push_back(a);
    return finishTag(tag, r, std::move(b));
  }

  r.setField("flags");
  b.trackAsMenu = r.u8() & 0x01;
  r.setField("action offset");
  uint16_t actionOffset = r.u16();
  // The offset counts from the start of its own two-byte field. If the field is read at position
  // 3, the position is then 5, and an offset of 20 puts the actions at 23.
  size_t actionsAt = r.position() - 2 + actionOffset;
  readButtonRecords(r, 2, b.records);
  // An offset of zero means the button has no actions.
  if (r.failed() || actionOffset == 0) return finishTag(tag, r, std::move(b));
  // The offset counts from its own field; it normally points right here.
  if (actionsAt < r.position() || actionsAt > r.size()) {
    r.setField("action offset");
    r.fail("action offset points outside the tag");
    return finishTag(tag, r, std::move(b));
  }
  // Skips any bytes between the last button record and the actions.
  r.skip(actionsAt - r.position());
  while (r.ok() && !r.atEnd()) {
    r.setField("button action size");
    uint16_t size = r.u16();
    r.setField("button conditions");
    uint16_t conditions = r.u16();
    ButtonAction a;
    // The low 9 bits are ButtonCondition flags and the top 7 bits a key code: 0x1208 gives
    // conditions 0x0008 and key 9.
    a.conditions = conditions & 0x01ff;
    a.keyCode = static_cast<uint8_t>(conditions >> 9);
    r.setField("button actions");
    // A size of zero marks the last record, whose actions take the rest of the tag; any other size
    // includes the 4-byte header of size and conditions.
    if (size == 0) {
      a.actions = readRest(r);
    } else {
      if (size < 4) {
        r.setField("button action size");
        r.fail("button action size too small");
        break;
      }
      a.actions = readData(r, size - 4);
    }
    if (r.ok()) b.actions.push_back(a);
    if (size == 0) break;
  }
  return finishTag(tag, r, std::move(b));
}

ParseResult<DefineButtonCxform> readDefineButtonCxform(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineButtonCxform t;
  r.setField("button id");
  t.buttonId = r.u16();
  r.setField("color transform");
  t.colorTransform = readColorTransform(r, false);
  return finishTag(tag, r, std::move(t));
}

ParseResult<DefineButtonSound> readDefineButtonSound(const Tag& tag) {
  ByteReader r = tag.reader();
  DefineButtonSound t;
  r.setField("button id");
  t.buttonId = r.u16();
  for (ButtonSound& s : t.sounds) {
    r.setField("sound id");
    s.soundId = r.u16();
    // A zero sound id means no SoundInfo follows for that slot.
    if (s.soundId != 0) s.info = readSoundInfo(r);
  }
  return finishTag(tag, r, std::move(t));
}

}  // namespace engine::format
