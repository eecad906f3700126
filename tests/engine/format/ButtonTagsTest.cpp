/*
 * Checks the button tag readers on hand-built tag bodies. It covers DefineButton and DefineButton2
 * records and action blocks, the error text given for broken bodies, and the DefineButtonCxform
 * and DefineButtonSound readers.
 */
#include "engine/format/ButtonTags.h"

#include <gtest/gtest.h>

#include "FormatTestUtil.h"

namespace engine::format {
namespace {

using test::BitWriter;
using test::Bytes;
using test::hex;
using test::makeTag;

TEST(ButtonTags, ButtonOneRunsItsActionsOnRelease) {
  // Up+over state shape 4 at depth 1 (identity matrix), hit area shape 5.
  Bytes body = hex("0800 03 0400 0100 00 08 0500 0100 00 00 07 00");
  auto b = readDefineButton(makeTag(TagCode::DefineButton, body));
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(b->id, 8);
  ASSERT_EQ(b->records.size(), 2u);
  EXPECT_TRUE(b->records[0].up);
  EXPECT_TRUE(b->records[0].over);
  EXPECT_FALSE(b->records[0].down);
  EXPECT_TRUE(b->records[1].hitTest);
  EXPECT_EQ(b->records[1].characterId, 5);
  ASSERT_EQ(b->actions.size(), 1u);
  // DefineButton has one action block and no condition field; the reader reports that block under
  // the release condition.
  EXPECT_TRUE(b->actions[0].has(ButtonCondition::OverDownToOverUp));
  // Actions come back as a DataRef over the tag bytes and are compared by content.
  EXPECT_EQ(b->actions[0].actions, DataRef{hex("0700")});
}

TEST(ButtonTags, ButtonTwoRecordsAndConditionActions) {
  BitWriter records;
  // Down state, with a colour transform (no terms), one blur filter and
  // blend mode screen.
  records.u8(0x20 | 0x10 | 0x04).u16(6).u16(2).u8(0).u8(0)
      .u8(1).u8(1).u32(2 << 16).u32(2 << 16).u8(1 << 3).u8(4);
  records.u8(0);
  Bytes first = hex("0700");      // on (press): Play, End
  Bytes second = hex("0600");     // on (keyPress 'A'): Stop, End
  BitWriter w;
  // Button id 9, then a flags byte whose low bit sets trackAsMenu.
  w.u16(9).u8(0x01);
  // The action offset counts from its own two bytes, so a records block of n bytes gives an offset
  // of n + 2.
  w.u16(uint16_t(2 + records.bytes().size()));
  w.raw(records.bytes());
  // Each condition record's size covers its 4-byte header and its actions; condition 0x0004 is the
  // press condition checked below.
  w.u16(uint16_t(4 + first.size())).u16(0x0004).raw(first);
  // A size of 0 marks the last condition record. 'A' << 9 is 33280, and with bit 0 set the word is
  // 33281: the key code 'A' sits in the top seven bits and the idle-to-over-up condition in bit 0.
  w.u16(0).u16(uint16_t('A' << 9 | 0x0001)).raw(second);
  Bytes body = w.bytes();
  auto b = readDefineButton(makeTag(TagCode::DefineButton2, body));
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(b->version, 2);
  EXPECT_TRUE(b->trackAsMenu);
  ASSERT_EQ(b->records.size(), 1u);
  const ButtonRecord& r = b->records[0];
  EXPECT_TRUE(r.down);
  EXPECT_EQ(r.depth, 2);
  EXPECT_EQ(r.colorTransform, ColorTransform{});
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].blurX, 2.0);
  EXPECT_EQ(r.blendMode, BlendMode::Screen);
  ASSERT_EQ(b->actions.size(), 2u);
  EXPECT_TRUE(b->actions[0].has(ButtonCondition::OverUpToOverDown));
  EXPECT_EQ(b->actions[0].keyCode, 0);
  EXPECT_EQ(b->actions[0].actions, DataRef{first});
  EXPECT_TRUE(b->actions[1].has(ButtonCondition::IdleToOverUp));
  EXPECT_EQ(b->actions[1].keyCode, 'A');
  EXPECT_EQ(b->actions[1].actions, DataRef{second});
}

TEST(ButtonTags, BrokenButtonsNameTheField) {
  struct Case {
    const char* name;
    Bytes body;
    const char* message;
  };
  const Case cases[] = {
      {"action offset past the tag", hex("0100 00 ff00 00"), "field 'action offset' action offset points outside the tag"},
      {"action size below its header", hex("0100 00 0300 00 0200 0800"), "button action size too small"},
      {"action longer than the tag", hex("0100 00 0300 00 2000 0800 00"), "field 'button actions'"},
      {"records without end", hex("0100 00 0000 01 0200"), "field 'button record'"},
  };
  // Each broken body must fail, and its error must contain the expected text, which in most cases
  // names the field being read.
  for (const Case& c : cases) {
    auto b = readDefineButton(makeTag(TagCode::DefineButton2, c.body));
    ASSERT_FALSE(b) << c.name;
    EXPECT_NE(b.error().find(c.message), std::string::npos) << c.name << ": " << b.error();
  }
}

TEST(ButtonTags, CxformAndSounds) {
  // Flags say add terms are present and multiply terms are not; each field is 6 bits and the adds
  // are -8, 0 and 8.
  Bytes cx = BitWriter().u16(3).ub(1, 1).ub(1, 0).ub(4, 6).sb(6, -8).sb(6, 0).sb(6, 8).align().bytes();
  auto c = readDefineButtonCxform(makeTag(TagCode::DefineButtonCxform, cx));
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->buttonId, 3);
  EXPECT_EQ(c->colorTransform.rAdd, -8);
  EXPECT_EQ(c->colorTransform.bAdd, 8);
  // No multiply terms were written, so rMult keeps 256.
  EXPECT_EQ(c->colorTransform.rMult, 256);

  // Sounds for roll-over (state 1, looping twice) and release (state 3).
  Bytes snd = hex("0300 0000 0a00 04 0200 0000 0b00 00");
  auto s = readDefineButtonSound(makeTag(TagCode::DefineButtonSound, snd));
  ASSERT_TRUE(s) << s.error();
  // The sounds array is indexed by state; state 0 holds sound id 0 in this body.
  EXPECT_EQ(s->sounds[0].soundId, 0);
  EXPECT_EQ(s->sounds[1].soundId, 10);
  EXPECT_EQ(s->sounds[1].info.loopCount, 2);
  EXPECT_EQ(s->sounds[3].soundId, 11);
  // A body cut off after its first sound id is refused.
  EXPECT_FALSE(readDefineButtonSound(makeTag(TagCode::DefineButtonSound, hex("0300 0a00"))));
}

}  // namespace
}  // namespace engine::format
