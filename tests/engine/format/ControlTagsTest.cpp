/*
 * Tests the control-tag readers on hand-built bodies: background colour, frame labels, file
 * attributes, script limits, metadata, export and import lists, password hashes, action blocks,
 * sprites, scaling grids and tab order. The local makeTag places every body at file offset 40.
 * Readers that return views into the tag can then be checked both for the bytes they point at and
 * for their absolute offsets.
 */
#include "engine/format/ControlTags.h"

#include <gtest/gtest.h>

#include "FormatTestUtil.h"

namespace engine::format {
namespace {

using test::Bytes;
using test::hex;

// Version defaults to 8; the sprite case passes 7.
Tag makeTag(TagCode code, const Bytes& body, uint8_t version = 8) {
  Tag t;
  t.code = code;
  t.body = body;
  t.length = static_cast<uint32_t>(body.size());
  // A fixed non-zero offset tells absolute offsets apart from body-relative ones: 40 for DoAction,
  // 42 once a two-byte sprite id comes first.
  t.bodyOffset = 40;
  t.version = version;
  return t;
}

TEST(ControlTags, SimpleRecords) {
  auto bg = readSetBackgroundColor(makeTag(TagCode::SetBackgroundColor, hex("ff8000")));
  ASSERT_TRUE(bg);
  // Only three colour bytes are read, and alpha comes back as 255.
  EXPECT_EQ(bg->color, (Rgba{255, 128, 0, 255}));

  struct LabelCase {
    Bytes body;
    std::string name;
    bool anchor;
  };
  // The same name with one more byte after its NUL sets anchor; an empty name is still a valid
  // label.
  for (const LabelCase& c : {LabelCase{hex("6c6f6f7000"), "loop", false},
                             LabelCase{hex("6c6f6f700001"), "loop", true},
                             LabelCase{hex("00"), "", false}}) {
    auto label = readFrameLabel(makeTag(TagCode::FrameLabel, c.body));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->name, c.name);
    EXPECT_EQ(label->anchor, c.anchor);
  }

  auto attrs = readFileAttributes(makeTag(TagCode::FileAttributes, hex("19000000")));
  ASSERT_TRUE(attrs);
  EXPECT_TRUE(attrs->hasMetadata);
  EXPECT_TRUE(attrs->actionScript3);
  EXPECT_TRUE(attrs->useNetwork);
  EXPECT_FALSE(attrs->useGpu);
  // A body shorter than four bytes still parses.
  auto shortAttrs = readFileAttributes(makeTag(TagCode::FileAttributes, hex("01")));
  ASSERT_TRUE(shortAttrs);
  EXPECT_TRUE(shortAttrs->useNetwork);

  // Little-endian: e8 03 is 1000 and 0f 00 is 15.
  auto limits = readScriptLimits(makeTag(TagCode::ScriptLimits, hex("e803 0f00")));
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->maxRecursionDepth, 1000);
  EXPECT_EQ(limits->scriptTimeoutSeconds, 15);

  auto meta = readMetadata(makeTag(TagCode::Metadata, hex("3c783e00")));
  ASSERT_TRUE(meta);
  // The string ends at its NUL.
  EXPECT_EQ(meta->xml, "<x>");
}

TEST(ControlTags, Assets) {
  // A count of 2, then each asset's id and NUL-ended name.
  auto exports = readExportAssets(makeTag(TagCode::ExportAssets, hex("0200 0100 6100 0200 626300")));
  ASSERT_TRUE(exports);
  EXPECT_EQ(exports->assets, (std::vector<AssetName>{{1, "a"}, {2, "bc"}}));

  auto imports = readImportAssets(makeTag(TagCode::ImportAssets, hex("6c69622e73776600 0100 0700 7800")));
  ASSERT_TRUE(imports);
  EXPECT_EQ(imports->url, "lib.swf");
  EXPECT_EQ(imports->assets, (std::vector<AssetName>{{7, "x"}}));

  auto imports2 = readImportAssets(makeTag(TagCode::ImportAssets2, hex("6c00 0100 0100 0700 7800")));
  ASSERT_TRUE(imports2);
  EXPECT_EQ(imports2->url, "l");
  EXPECT_EQ(imports2->assets, (std::vector<AssetName>{{7, "x"}}));

  // A count far beyond the tag is refused before anything is allocated.
  auto huge = readExportAssets(makeTag(TagCode::ExportAssets, hex("ffff 0100 6100")));
  ASSERT_FALSE(huge);
  EXPECT_NE(huge.error().find("asset count exceeds the tag"), std::string::npos) << huge.error();
}

TEST(ControlTags, PasswordTags) {
  struct Case {
    TagCode code;
    Bytes body;
    std::string hash;
  };
  const Case cases[] = {
      {TagCode::Protect, {}, ""},
      {TagCode::Protect, hex("2431245800"), "$1$X"},
      {TagCode::EnableDebugger, hex("2431245800"), "$1$X"},
      {TagCode::EnableDebugger2, hex("0000 2431245800"), "$1$X"},
  };
  // Protect with an empty body gives an empty hash, not an error; for EnableDebugger2 the two
  // bytes before the hash are not part of it.
  for (const Case& c : cases) {
    auto p = readPasswordTag(makeTag(c.code, c.body));
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->passwordHash, c.hash);
  }
}

TEST(ControlTags, ActionsAndSpritesAreViewsWithOffsets) {
  Bytes action = hex("07 06 00");
  auto doAction = readDoAction(makeTag(TagCode::DoAction, action));
  ASSERT_TRUE(doAction);
  EXPECT_EQ(doAction->actions.size(), 3u);
  EXPECT_EQ(doAction->actions.offset, 40u);
  // The test needs the actions to point at the caller's own buffer, not at a copy.
  EXPECT_EQ(doAction->actions.bytes.data(), action.data());

  auto init = readDoInitAction(makeTag(TagCode::DoInitAction, hex("0500 07 00")));
  ASSERT_TRUE(init);
  EXPECT_EQ(init->spriteId, 5);
  EXPECT_EQ(init->actions.size(), 2u);
  EXPECT_EQ(init->actions.offset, 42u);
  // One byte cannot hold the two-byte sprite id, so the read fails.
  EXPECT_FALSE(readDoInitAction(makeTag(TagCode::DoInitAction, hex("05"))));

  // A sprite with ShowFrame, ShowFrame, End.
  Bytes spriteBody = hex("0300 0200 4000 4000 0000");
  auto sprite = readDefineSprite(makeTag(TagCode::DefineSprite, spriteBody, 7));
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->id, 3);
  EXPECT_EQ(sprite->frameCount, 2);
  // Nested tags start after the id and frame count, at 40 + 4 = 44. Each two-byte tag header with
  // no body moves on by 2, giving 44, 46 and 48.
  TagStream s = sprite->tags(7);
  Tag t;
  std::vector<TagCode> codes;
  std::vector<uint64_t> offsets;
  while (s.next(t)) {
    codes.push_back(t.code);
    offsets.push_back(t.offset);
  }
  EXPECT_EQ(codes, (std::vector<TagCode>{TagCode::ShowFrame, TagCode::ShowFrame, TagCode::End}));
  EXPECT_EQ(offsets, (std::vector<uint64_t>{44, 46, 48}));
}

TEST(ControlTags, ScalingGridAndTabIndex) {
  Bytes body = test::BitWriter().u16(4).rect(8, -10, 100, 0, 50).bytes();
  auto grid = readDefineScalingGrid(makeTag(TagCode::DefineScalingGrid, body));
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->characterId, 4);
  // The values come back in the order they were written, with 8-bit fields.
  EXPECT_EQ(grid->splitter, (Rect{-10, 100, 0, 50}));
  auto tab = readSetTabIndex(makeTag(TagCode::SetTabIndex, hex("0200 0900")));
  ASSERT_TRUE(tab);
  // The first u16 is not checked; the second gives tabIndex 9.
  EXPECT_EQ(tab->tabIndex, 9);
}

}  // namespace
}  // namespace engine::format
