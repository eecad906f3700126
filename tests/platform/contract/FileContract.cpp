// The file system: wildcard listing with attribute words and times, file
// age as a packed DOS date-time, copy and delete.

#include <string>

#include "tests/platform/contract/ContractTest.h"

namespace platform::contract {
namespace {

using namespace win;

// Every time and attribute check below compares for exact equality, so a System that rounds this
// time to two seconds or drops its half second fails both the listing and the copy cases.
constexpr FileTime kSourceTime = fileTimeOf(2021, 3, 4, 5, 6, 7, 500);  // odd second, half a second in
constexpr FileTime kOtherTime = fileTimeOf(2019, 1, 1, 12, 0, 0);

class FileContract : public ContractTest {};

TEST_F(FileContract, ListingGivesNamesAttributeWordsAndTimesInNameOrder) {
    harness().makeFile(at("a.swf"), "a", FILE_ATTRIBUTE_ARCHIVE, kSourceTime);
    harness().makeFile(at("B.swf"), "b", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, kOtherTime);
    harness().makeFile(at("c.swf"), "c", FILE_ATTRIBUTE_NORMAL, kOtherTime);
    harness().makeFile(at("h.swf"), "h", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, kOtherTime);
    harness().makeFile(at("d.swfx"), "d", FILE_ATTRIBUTE_ARCHIVE, kOtherTime);
    harness().makeFile(at("e.txt"), "e", FILE_ATTRIBUTE_ARCHIVE, kOtherTime);
    harness().makeFolder(at("sub.swf"));

    // After sorting, the indexes are 0 a, 1 B, 2 c, 3 d.swfx, 4 h, 5 sub.swf. The attribute checks
    // below rely on that order, and index 3 is not checked.
    const auto entries = sys().findFiles(at("*.swf"));
    std::vector<std::string> names;
    for (const FindEntry& e : entries) {
        names.push_back(e.name);
    }
    // Sorted without regard to case; "d.swfx" matches through its 8.3 alias
    // D~1.SWF (a volume that makes short names, as Wine's do).
    ASSERT_EQ(names, (std::vector<std::string>{"a.swf", "B.swf", "c.swf", "d.swfx", "h.swf", "sub.swf"}));

    EXPECT_EQ(entries[0].attributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(entries[0].lastWriteTime, kSourceTime);
    EXPECT_EQ(entries[1].attributes, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    if (!harness().underWine()) {
        EXPECT_EQ(entries[2].attributes, FILE_ATTRIBUTE_NORMAL) << "a file with no other attribute reads as normal";
    } else {
        // Wine cannot keep the normal attribute: a plain file reads as archive.
        EXPECT_EQ(entries[2].attributes, FILE_ATTRIBUTE_ARCHIVE);
    }
    EXPECT_EQ(entries[4].attributes, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    // A folder may carry other attribute bits, so the test checks only the directory bit.
    EXPECT_TRUE(entries[5].attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// With no wildcard, the lookup ignores case. The entry still reports the name with the case it was
// stored under.
TEST_F(FileContract, ListingWithoutWildcardsFindsTheOneEntryWhateverTheCase) {
    harness().makeFile(at("Saver.scr"), "s", FILE_ATTRIBUTE_ARCHIVE, kSourceTime);
    const auto entries = sys().findFiles(at("SAVER.SCR"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Saver.scr");
    EXPECT_EQ(entries[0].lastWriteTime, kSourceTime);

    EXPECT_TRUE(sys().findFiles(at("*.none")).empty());
    // A folder that does not exist gives an empty list, just as a pattern that matches nothing
    // does.
    EXPECT_TRUE(sys().findFiles(at("missing\\*.swf")).empty());
}

TEST_F(FileContract, AttributesOfOneEntry) {
    harness().makeFile(at("r.swf"), "r", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, kSourceTime);
    harness().makeFolder(at("dir"));
    EXPECT_EQ(sys().fileAttributes(at("r.swf")), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    // fileAttributes returns an optional. It is asserted before the dereference on the next line.
    ASSERT_TRUE(sys().fileAttributes(at("dir")));
    EXPECT_TRUE(*sys().fileAttributes(at("dir")) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(sys().fileAttributes(at("missing.swf")));
}

// The packed value is an optional that is empty outside 1980 to 2107. Inside that range, seconds
// fall in two-second steps, so 8 s and 9.999 s pack alike and 10 s packs one higher.
TEST_F(FileContract, DosDateTimePacking) {
    struct Case {
        FileTime time;
        std::optional<std::uint32_t> packed;
        const char* what;
    };
    const Case cases[] = {
        {fileTimeOf(1980, 1, 1), 0x00210000u, "the first packable moment"},
        {fileTimeOf(2024, 5, 15, 14, 3, 9), 0x58AF7064u, "odd seconds are halved down"},
        {fileTimeOf(2024, 5, 15, 14, 3, 8), 0x58AF7064u, "same two-second step"},
        {fileTimeOf(2024, 5, 15, 14, 3, 9, 999), 0x58AF7064u, "milliseconds dropped"},
        {fileTimeOf(2024, 5, 15, 14, 3, 10), 0x58AF7065u, "next step"},
        {fileTimeOf(2107, 12, 31, 23, 59, 59), 0xFF9FBF7Du, "the last packable moment"},
        {fileTimeOf(1979, 12, 31, 23, 59, 59), std::nullopt, "before 1980"},
        {fileTimeOf(2108, 1, 1), std::nullopt, "after 2107"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sys().fileTimeToDosDateTime(c.time), c.packed) << c.what;
    }
}

// One offset is expected for every date. A January and a July instant must therefore shift by the
// same amount, even where the local zone keeps daylight saving.
TEST_F(FileContract, LocalFileTimeUsesOneOffsetForEveryDate) {
    const FileTime winter = fileTimeOf(2023, 1, 15, 12);
    const FileTime summer = fileTimeOf(2023, 7, 15, 12);
    // Subtracting as signed 64-bit values lets an offset west of UTC come out negative instead of
    // wrapping.
    const std::int64_t winterOffset = std::int64_t(sys().fileTimeToLocal(winter)) - std::int64_t(winter);
    const std::int64_t summerOffset = std::int64_t(sys().fileTimeToLocal(summer)) - std::int64_t(summer);
    EXPECT_EQ(winterOffset, summerOffset) << "today's offset applies to any date";
    // A quarter hour is 15 × 60 × 10,000,000 = 9,000,000,000 ticks. UTC+5:30 gives 198,000,000,000
    // ticks, which is 22 quarter hours and passes.
    EXPECT_EQ(winterOffset % (15 * 60 * 10'000'000LL), 0);
}

TEST_F(FileContract, CopyKeepsBytesAndLastWriteTimeAndOverwrites) {
    // The length argument keeps the embedded zero byte. Built from the bare literal, the string
    // would stop at "MZ".
    harness().makeFile(at("src.scr"), std::string("MZ\0\x01", 4), FILE_ATTRIBUTE_ARCHIVE, kSourceTime);
    ASSERT_TRUE(sys().copyFile(at("src.scr"), at("dst.scr"), false));
    EXPECT_EQ(harness().readFile(at("dst.scr")), std::string("MZ\0\x01", 4));
    auto copied = sys().findFiles(at("dst.scr"));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].lastWriteTime, kSourceTime);

    // The second copy overwrites an existing target. Both its bytes and its older time must give
    // way to the source's.
    harness().makeFile(at("old.scr"), "old", FILE_ATTRIBUTE_ARCHIVE, kOtherTime);
    ASSERT_TRUE(sys().copyFile(at("src.scr"), at("old.scr"), false));
    EXPECT_EQ(harness().readFile(at("old.scr")), std::string("MZ\0\x01", 4));
    copied = sys().findFiles(at("old.scr"));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].lastWriteTime, kSourceTime);
}

TEST_F(FileContract, CopyFailures) {
    harness().makeFile(at("src.scr"), "new", FILE_ATTRIBUTE_ARCHIVE, kSourceTime);
    harness().makeFile(at("dst.scr"), "old", FILE_ATTRIBUTE_ARCHIVE, kOtherTime);

    // With the third argument true, copying onto an existing file fails, and the target keeps
    // "old".
    EXPECT_FALSE(sys().copyFile(at("src.scr"), at("dst.scr"), true));
    EXPECT_EQ(sys().lastError(), 80u);  // ERROR_FILE_EXISTS
    EXPECT_EQ(harness().readFile(at("dst.scr")), "old");

    // A missing source fails with file-not-found, and no empty target is left behind.
    EXPECT_FALSE(sys().copyFile(at("missing.scr"), at("x.scr"), false));
    EXPECT_EQ(sys().lastError(), win::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(harness().readFile(at("x.scr")));
}

TEST_F(FileContract, DeleteRemovesAFileButRefusesAReadOnlyOne) {
    harness().makeFile(at("plain.scr"), "p", FILE_ATTRIBUTE_ARCHIVE, kSourceTime);
    harness().makeFile(at("locked.scr"), "l", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, kSourceTime);

    EXPECT_TRUE(sys().deleteFile(at("plain.scr")));
    EXPECT_FALSE(harness().readFile(at("plain.scr")));

    // A read-only file is refused with access denied and stays unchanged. The test never clears
    // the attribute first.
    EXPECT_FALSE(sys().deleteFile(at("locked.scr")));
    EXPECT_EQ(sys().lastError(), win::ERROR_ACCESS_DENIED);
    EXPECT_EQ(harness().readFile(at("locked.scr")), "l");

    EXPECT_FALSE(sys().deleteFile(at("plain.scr")));
    EXPECT_EQ(sys().lastError(), win::ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace platform::contract
