/*
 * Tests TIniFile against files in the headless system's Windows folder. It checks how ReadInteger,
 * ReadBool and ReadString parse and bound values, that each write reaches the file at once, and
 * that a failed write raises an error naming the file. Store rewrites the file before each case,
 * and a fresh TIniFile then reads it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Fixture.h"

namespace components_test {
namespace {

class IniFileTest : public ComponentsTest {
protected:
    // vesk30.ini in the Windows folder with one key set to `value`.
    void Store(const std::string& value) {
        sys().addFile("C:\\WINDOWS\\vesk30.ini", "[config]\r\nkey=" + value + "\r\n");
    }
};

// Decimal and hex values are accepted after leading spaces, with a sign and with 0x, 0X, $ or a
// leading x marking hex. Anything else, trailing text, or a value beyond int range gives the
// default 30.
TEST_F(IniFileTest, ReadIntegerRules) {
    struct Case {
        const char* value;
        int expected;  // with default 30
    };
    const Case cases[] = {
        {"3", 3},      {"2000", 2000}, {"  12", 12},  {"+5", 5},    {"-4", -4},
        {"0x3C", 60},  {"0X3c", 60},   {"$3C", 60},   {"x10", 16},  {"-$10", -16},
        {"0x", 30},    {"abc", 30},    {"", 30},      {"1.5", 30},  {"12abc", 30},
        {"0x-1", 30},  {"99999999999", 30},
    };
    for (const auto& c : cases) {
        Store(c.value);
        TIniFile ini("vesk30.ini");
        EXPECT_EQ(ini.ReadInteger("config", "key", 30), c.expected) << '"' << c.value << '"';
    }
    TIniFile ini("vesk30.ini");
    EXPECT_EQ(ini.ReadInteger("config", "missing", 30), 30);
    // Section and key match without case, so this reads the last stored value, "0x-1", which is no
    // integer and falls back to 30.
    EXPECT_EQ(ini.ReadInteger("CONFIG", "KEY", 30), 30);  // names without case: "0x-1" is no integer
}

// A value that reads as an integer is true when non-zero, and any other text gives the default.
TEST_F(IniFileTest, ReadBoolIsANonZeroIntegerWithTheDefaultAsOneOrZero) {
    struct Case {
        const char* value;
        bool withTrue;
        bool withFalse;
    };
    const Case cases[] = {
        {"1", true, true},   {"2", true, true},     {"-1", true, true}, {"0x10", true, true},
        {"0", false, false}, {"yes", true, false},  {"", true, false},  {"true", true, false},
    };
    for (const auto& c : cases) {
        Store(c.value);
        TIniFile ini("vesk30.ini");
        EXPECT_EQ(ini.ReadBool("config", "key", true), c.withTrue) << c.value;
        EXPECT_EQ(ini.ReadBool("config", "key", false), c.withFalse) << c.value;
    }
}

// The 3000 bytes come back cut to 2047. Reading from a missing file returns the default and does
// not create the file.
TEST_F(IniFileTest, ReadStringTakesAtMost2047Bytes) {
    Store(std::string(3000, 'a'));
    TIniFile ini("vesk30.ini");
    EXPECT_EQ(ini.ReadString("config", "key", ""), std::string(2047, 'a'));
    EXPECT_EQ(ini.ReadString("config", "other", "默认"), "默认");
    EXPECT_FALSE(sys().exists("C:\\WINDOWS\\other.ini"));
    TIniFile other("other.ini");
    EXPECT_EQ(other.ReadString("config", "key", ""), "");
    EXPECT_FALSE(sys().exists("C:\\WINDOWS\\other.ini"));  // reading never creates it
}

TEST_F(IniFileTest, WritesEachValueAtOnceAndFlushesWhenFreed) {
    {
        TIniFile ini("vesk30.ini");
        ini.WriteBool("config", "skip", true);
        ini.WriteString("config", "playfile", "D:\\movies\\ocean.swf");
        ini.WriteInteger("config", "shuttime", 30);
        ini.WriteBool("config", "showtime", false);
        EXPECT_EQ(sys().readFile("C:\\WINDOWS\\vesk30.ini"),
                  "[config]\r\nskip=1\r\nplayfile=D:\\movies\\ocean.swf\r\nshuttime=30\r\nshowtime=0\r\n");
        // Each write is its own platform call, four in all.
        EXPECT_EQ(log().count(platform::Call::writeProfileString), 4u);
    }
    // Leaving the scope adds one more call, with null section, key and value and the ini as the
    // file: the flush.
    const auto* flush = log().last(platform::Call::writeProfileString);
    ASSERT_NE(flush, nullptr);
    EXPECT_EQ(flush->texts, (std::vector<std::string>{"<null>", "<null>", "<null>", "vesk30.ini"}));
}

TEST_F(IniFileTest, AFailedWriteRaisesNamingTheFile) {
    // With the folder read-only the first write throws and no file appears.
    sys().setFolderReadOnly("C:\\WINDOWS");
    TIniFile ini("vesk30.ini");
    try {
        ini.WriteBool("config", "skip", true);
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to vesk30.ini");
    }
    EXPECT_FALSE(sys().exists("C:\\WINDOWS\\vesk30.ini"));
}

}  // namespace
}  // namespace components_test
