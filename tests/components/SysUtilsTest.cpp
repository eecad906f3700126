/*
 * Checks the string, file-name, date-time and process helpers from SysUtils.h against fixed
 * inputs. The pure helpers use plain TEST cases; Now, ParamCount, ParamStr, FileExists and
 * DirectoryExists read the fixture's fake clock, argument list and file system, so they use the
 * ComponentsTest fixture under the name SystemHelpers. Dates are TDateTime values counting days
 * from 1899-12-30, with the time of day as the fraction.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "components/SysUtils.h"

namespace components_test {
namespace {

TEST(StrToIntDef, AcceptsTheIntegerFormsAndNothingElse) {
    struct Case {
        const char* text;
        int expected;  // -999 stands for "not an integer"
    };
    // Only a sign, leading blanks and one hexadecimal marker are accepted, and the value must fit
    // 32 bits; hexadecimal is read as the raw bit pattern, so $FFFFFFFF gives -1.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"  42", 42},          // leading blanks
        {"+7", 7},
        {"-7", -7},
        {"$1F", 31},           // hexadecimal after $, x or X
        {"x1f", 31},
        {"X10", 16},
        {"-$10", -16},
        {"$FFFFFFFF", -1},     // all 32 bits
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", -999},  // out of range
        {"$100000000", -999},
        {"0x10", -999},        // "0x" is not a prefix here
        {"42 ", -999},         // nothing may follow
        {"4 2", -999},
        {"", -999},
        {"  ", -999},
        {"-", -999},
        {"$", -999},
        {"+-1", -999},
        {"1.5", -999},
        {"abc", -999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToIntDef(c.text, -999), c.expected) << '"' << c.text << '"';
    }
}

TEST(StrToInt, RaisesAConvertErrorNamingTheText) {
    try {
        StrToInt("abc");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // The message quotes the rejected text.
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
}

TEST(UpperCase, ChangesOnlyAsciiLetters) {
    EXPECT_EQ(UpperCase("/s:123 demo1"), "/S:123 DEMO1");
    EXPECT_EQ(UpperCase("ä星期z"), "ä星期Z");  // other bytes stay as they are
    EXPECT_EQ(LowerCase("ABC-Ä"), "abc-Ä");
}

TEST(CompareText, FoldsAsciiCaseAndOrdersOtherBytesByValue) {
    EXPECT_EQ(CompareText("Movie.SWF", "movie.swf"), 0);
    EXPECT_LT(CompareText("a.swf", "B.swf"), 0);
    EXPECT_LT(CompareText("a_b", "aab"), 0);  // letters fold to lower case, so "_" sorts first
    // A prefix sorts before the longer string.
    EXPECT_LT(CompareText("a", "ab"), 0);
    // The first byte of the wide character is above every ASCII byte when compared by value, so
    // "z" sorts first.
    EXPECT_LT(CompareText("z.swf", "中.swf"), 0);
}

TEST(FileNames, SplitAtTheLastBackslashOrColon) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    // The folder part keeps its trailing separator, so folder plus name rebuilds the path in every
    // case.
    const Case cases[] = {
        {"D:\\movies\\ocean.swf", "D:\\movies\\", "ocean.swf"},
        {"D:ocean.swf", "D:", "ocean.swf"},
        {"ocean.swf", "", "ocean.swf"},
        {"D:\\movies\\", "D:\\movies\\", ""},
        {"\\\\server\\share\\影片.swf", "\\\\server\\share\\", "影片.swf"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    }
    // The extension is searched for only after the last backslash, so the dot in the folder name
    // "a.b" is ignored.
    EXPECT_EQ(ExtractFileExt("C:\\a.b\\saver.scr"), ".scr");
    EXPECT_EQ(ExtractFileExt("C:\\a.b\\saver"), "");
    // Changing to an empty extension strips it.
    EXPECT_EQ(ChangeFileExt("C:\\a.b\\vesk30.scr", ""), "C:\\a.b\\vesk30");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\x"), "C:\\x\\");
    EXPECT_EQ(IncludeTrailingBackslash("C:\\x\\"), "C:\\x\\");
    // Even an empty path gets the backslash.
    EXPECT_EQ(IncludeTrailingBackslash(""), "\\");
}

TEST(DateTime, EncodesDaysFromTheEndOf1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2 and earlier dates are negative.
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2024, 5, 15), 45427.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    // The round trips cover year 1, year 9999 and leap days in 1600 and 2000, both century leap
    // years.
    for (const auto& [y, m, d] : {std::tuple{1, 1, 1}, {1600, 2, 29}, {2000, 2, 29}, {2024, 12, 31}, {9999, 12, 31}}) {
        int year = 0, month = 0, day = 0;
        DecodeDate(EncodeDate(y, m, d), year, month, day);
        EXPECT_EQ(std::tuple(year, month, day), std::tuple(y, m, d));
    }
    // Impossible dates and times raise instead of rolling over.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, DayOfWeekCountsFromSunday) {
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 5, 12)), 1);  // Sunday
    // The time fraction does not change the day: 2024-05-15 plus 0.99 is still Wednesday, 4.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 5, 15) + 0.99), 4);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 5, 18)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(0.0), 7);                      // 1899-12-30 was a Saturday
}

TEST(DateTime, FormatsTheClockStripPattern) {
    const TDateTime t = EncodeDate(2024, 5, 15) + EncodeTime(14, 3, 9, 0);
    // Letters run in groups: yyyy the year, mm the month, dd the day and hh:nn:ss the time, all
    // zero-padded; single letters give unpadded numbers and yy the last two digits of the year.
    EXPECT_EQ(FormatDateTime("yyyy年mm月dd日 '星期三' hh:nn:ss", t), "2024年05月15日 星期三 14:03:09");
    // Quoted text is copied without its quotes, letters in it untouched.
    EXPECT_EQ(FormatDateTime("\"d m y\" d/m/yy h:n:s", t), "d m y 15/5/24 14:3:9");
    // "mm" right after an hour means minutes.
    EXPECT_EQ(FormatDateTime("hh:mm", t), "14:03");
    // zzz gives milliseconds as three digits.
    EXPECT_EQ(FormatDateTime("hh:mm:ss.zzz", EncodeTime(0, 0, 0, 7)), "00:00:00.007");
}

using SystemHelpers = ComponentsTest;

TEST_F(SystemHelpers, NowReadsTheLocalClock) {
    platform::LocalTime t;
    t.year = 2023;
    t.month = 1;
    t.day = 1;  // a Sunday
    t.hour = 23;
    t.minute = 59;
    t.second = 58;
    // The fake clock is set two seconds before midnight.
    clock().setLocalTime(t);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()), "2023-01-01 23:59:58");
    EXPECT_EQ(DayOfWeek(Now()), 1);
    clock().advance(2000);
    // Advancing 2000 ms rolls the date over, and the weekday to Monday, 2.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()), "2023-01-02 00:00:00");
    EXPECT_EQ(DayOfWeek(Now()), 2);
    // At midnight Now is a whole day number, within rounding.
    EXPECT_NEAR(Now() - EncodeDate(2023, 1, 2), 0.0, 1e-9);
}

TEST_F(SystemHelpers, ParamCountStopsAtTheFirstEmptyArgument) {
    sys().setArguments({"/p", "", "1234"});
    // The count ends before the empty second argument, yet ParamStr still reaches the third.
    EXPECT_EQ(ParamCount(), 1);
    EXPECT_EQ(ParamStr(1), "/p");
    EXPECT_EQ(ParamStr(2), "");
    EXPECT_EQ(ParamStr(3), "1234");
    // Past the end ParamStr gives an empty string; index 0 is the module's own file name.
    EXPECT_EQ(ParamStr(4), "");
    EXPECT_EQ(ParamStr(0), sys().moduleFileName());
}

TEST_F(SystemHelpers, FileAndFolderTestsUseTheAttributeWord) {
    sys().addFile("C:\\movies\\a.swf", "x", platform::win::FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(FileExists("C:\\movies\\a.swf"));
    // File names match without regard to case.
    EXPECT_TRUE(FileExists("c:\\MOVIES\\A.SWF"));
    EXPECT_FALSE(FileExists("C:\\movies"));
    // The folder exists because a file was added under it, and each function tells a file from a
    // folder.
    EXPECT_TRUE(DirectoryExists("C:\\movies"));
    EXPECT_FALSE(DirectoryExists("C:\\movies\\a.swf"));
    EXPECT_FALSE(FileExists("C:\\movies\\b.swf"));
    EXPECT_FALSE(DirectoryExists("C:\\nothing"));
}

}  // namespace
}  // namespace components_test
