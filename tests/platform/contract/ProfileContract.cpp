// Private-profile (INI) reading and writing: GetPrivateProfileString and
// WritePrivateProfileString.

#include <string>

#include "tests/platform/contract/ContractTest.h"

namespace platform::contract {

// Splits on '\n', strips one trailing '\r', trims spaces and tabs, and drops lines that end up
// empty. On an entry line, it also trims around the first '='. For example, "a = 1\r" becomes
// "a=1". Section headers and lines without '=' (such as "; note") keep their inner blanks. Empty
// text gives an empty list.
std::vector<std::string> meaningfulLines(const std::string& text) {
    auto trim = [](const std::string& s) {
        const std::size_t b = s.find_first_not_of(" \t");
        const std::size_t e = s.find_last_not_of(" \t");
        // A line of blanks alone yields an empty string. Otherwise the length e - b + 1 keeps the
        // last non-blank character.
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    std::vector<std::string> out;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        // The final line may lack '\n'. Without a newline, it runs to the end of the text.
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        line = trim(line);
        const std::size_t eq = line.find('=');
        // Lines starting with '[' are left whole, even if they contain '='.
        if (!line.empty() && line[0] != '[' && eq != std::string::npos) {
            line = trim(line.substr(0, eq)) + "=" + trim(line.substr(eq + 1));
        }
        if (!line.empty()) {
            out.push_back(line);
        }
        // After a trailing newline, begin equals the text size, so the loop ends without adding an
        // empty line.
        begin = end + 1;
    }
    return out;
}

namespace {

constexpr FileTime kSomeTime = fileTimeOf(2020, 2, 3, 4, 5, 6);
// This is the default buffer for reads. A read returns at most one byte less than the buffer size.
constexpr std::uint32_t kBuffer = 2048;

class ProfileContract : public ContractTest {
protected:
    // The default "<default>" lets a case tell a missing key from a key that is present but empty.
    std::string get(const std::string& section, const std::string& key, const std::string& file,
                    std::uint32_t buffer = kBuffer, const std::string& defaultValue = "<default>") {
        return sys().getProfileString(section, key, defaultValue, file, buffer);
    }
};

// A new file is written with CRLF line ends. A second key goes after the first, inside the same
// section.
TEST_F(ProfileContract, NewFileGetsSectionHeaderAndKeyLinesInCrLf) {
    const std::string file = at("new.ini");
    ASSERT_TRUE(sys().writeProfileString("config", "skip", "1", file));
    EXPECT_EQ(harness().readFile(file), "[config]\r\nskip=1\r\n");

    ASSERT_TRUE(sys().writeProfileString("config", "playfile", "D:\\movies\\ocean.swf", file));
    EXPECT_EQ(harness().readFile(file), "[config]\r\nskip=1\r\nplayfile=D:\\movies\\ocean.swf\r\n");
    EXPECT_EQ(get("config", "playfile", file), "D:\\movies\\ocean.swf");
}

// The replaced key stays between its neighbours. The comment line and the other section survive
// the rewrite.
TEST_F(ProfileContract, ExistingKeyIsReplacedWhereItStands) {
    const std::string file = at("replace.ini");
    harness().makeFile(file, "[other]\r\na = 1\r\n\r\n[config]\r\nskip=0\r\n; note\r\nshuttime=30\r\n",
                       win::FILE_ATTRIBUTE_ARCHIVE, kSomeTime);
    ASSERT_TRUE(sys().writeProfileString("config", "skip", "1", file));

    const auto text = harness().readFile(file);
    ASSERT_TRUE(text);
    if (!harness().underWine()) {
        // Windows edits in place: every other byte stays.
        EXPECT_EQ(*text, "[other]\r\na = 1\r\n\r\n[config]\r\nskip=1\r\n; note\r\nshuttime=30\r\n");
    } else {
        // Wine writes the whole file anew (blank lines dropped, blanks
        // trimmed): the same lines by meaning.
        EXPECT_EQ(meaningfulLines(*text),
                  (std::vector<std::string>{"[other]", "a=1", "[config]", "skip=1", "; note", "shuttime=30"}));
    }
    EXPECT_EQ(get("other", "a", file), "1");
}

// The new key goes after the section's last entry and before the blank line that separates
// sections.
TEST_F(ProfileContract, MissingKeyIsAddedAtTheEndOfItsSection) {
    const std::string file = at("append.ini");
    harness().makeFile(file, "[config]\r\nskip=1\r\n\r\n[other]\r\nx=1\r\n", win::FILE_ATTRIBUTE_ARCHIVE, kSomeTime);
    ASSERT_TRUE(sys().writeProfileString("config", "showtime", "1", file));

    const auto text = harness().readFile(file);
    ASSERT_TRUE(text);
    if (!harness().underWine()) {
        EXPECT_EQ(*text, "[config]\r\nskip=1\r\nshowtime=1\r\n\r\n[other]\r\nx=1\r\n");
    } else {
        // Wine: the same order, its blank line dropped.
        EXPECT_EQ(*text, "[config]\r\nskip=1\r\nshowtime=1\r\n[other]\r\nx=1\r\n");
    }
}

// A new section goes at the end of the file. The existing section still reads back afterwards.
TEST_F(ProfileContract, MissingSectionIsAppendedAndOthersStayUntouched) {
    const std::string file = at("section.ini");
    harness().makeFile(file, "[a]\r\nx=1\r\n", win::FILE_ATTRIBUTE_ARCHIVE, kSomeTime);
    ASSERT_TRUE(sys().writeProfileString("b", "y", "2", file));
    if (!harness().underWine()) {
        EXPECT_EQ(harness().readFile(file), "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
    } else {
        // Wine appends a new section without a blank line before it.
        EXPECT_EQ(harness().readFile(file), "[a]\r\nx=1\r\n[b]\r\ny=2\r\n");
    }
    EXPECT_EQ(get("a", "x", file), "1");
    EXPECT_EQ(get("b", "y", file), "2");
}

TEST_F(ProfileContract, SectionAndKeyNamesIgnoreCase) {
    const std::string file = at("case.ini");
    harness().makeFile(file, "[CONFIG]\r\nSKIP=0\r\n", win::FILE_ATTRIBUTE_ARCHIVE, kSomeTime);
    EXPECT_EQ(get("config", "skip", file), "0");
    EXPECT_EQ(get("Config", "Skip", file), "0");

    // The write finds the same entry: no second section, no second key.
    ASSERT_TRUE(sys().writeProfileString("config", "skip", "1", file));
    const auto text = harness().readFile(file);
    ASSERT_TRUE(text);
    const auto lines = meaningfulLines(*text);
    // Exactly two lines must remain: the header and the one key. A duplicated section or key would
    // make three or four. The case of the rewritten names is not checked.
    ASSERT_EQ(lines.size(), 2u) << *text;
    EXPECT_EQ(get("CONFIG", "SKIP", file), "1");
}

TEST_F(ProfileContract, ReadingRules) {
    const std::string file = at("read.ini");
    // The file mixes a stray line before any section, padded and quoted values, a repeated key, an
    // empty value and a second section holding a key named like one in the first.
    harness().makeFile(file,
                       "stray=0\r\n"
                       "[s]\r\n"
                       "blanks =  v w  \r\n"
                       "quoted=\"a b\"\r\n"
                       "twice=first\r\n"
                       "twice=second\r\n"
                       "empty=\r\n"
                       "[t]\r\n"
                       "k=t\r\n",
                       win::FILE_ATTRIBUTE_ARCHIVE, kSomeTime);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"s", "blanks", "v w"},          // blanks around the value dropped
        {"s", "quoted", "a b"},          // one pair of quotes removed
        {"s", "twice", "first"},         // the first entry counts
        {"s", "empty", ""},              // present but empty: not the default
        {"s", "k", "<default>"},         // a key of another section
        {"s", "stray", "<default>"},     // a line before any section belongs to none
        {"missing", "k", "<default>"},
        {"t", "k", "t"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get(c.section, c.key, file), c.expected) << c.section << "/" << c.key;
    }
    // Reading a file that does not exist returns the default.
    EXPECT_EQ(get("s", "k", at("absent.ini")), "<default>");
    EXPECT_FALSE(harness().readFile(at("absent.ini"))) << "reading never creates the file";
}

// Worked cuts: a 2048-byte buffer gives 2047 characters and a 4-byte buffer gives 3. A 3001-byte
// buffer gives the whole 3000, and the default is cut the same way.
TEST_F(ProfileContract, ReadReturnsAtMostBufferSizeLessOneBytes) {
    const std::string file = at("long.ini");
    const std::string value(3000, 'x');
    harness().makeFile(file, "[s]\r\nk=" + value + "\r\n", win::FILE_ATTRIBUTE_ARCHIVE, kSomeTime);
    EXPECT_EQ(get("s", "k", file, 2048), std::string(2047, 'x'));
    EXPECT_EQ(get("s", "k", file, 4), "xxx");
    EXPECT_EQ(get("s", "k", file, 3001), value);
    EXPECT_EQ(get("s", "missing", file, 4, "abcdef"), "abc") << "the default is cut the same way";
}

TEST_F(ProfileContract, BareFileNameLiesInTheWindowsFolder) {
    // The tick count makes the name differ between runs. The file lies outside the sandbox, so the
    // harness will not remove it.
    const std::string name = "contract-" + std::to_string(sys().tickCount()) + ".ini";
    const std::string full = sys().windowsDirectory() + "\\" + name;
    ASSERT_TRUE(sys().writeProfileString("config", "skip", "1", name));
    EXPECT_EQ(harness().readFile(full), "[config]\r\nskip=1\r\n");
    EXPECT_EQ(sys().getProfileString("config", "skip", "", name, kBuffer), "1");
    // The file is removed through the System itself, because nothing else cleans the Windows
    // folder.
    EXPECT_TRUE(sys().deleteFile(full));
}

TEST_F(ProfileContract, WriteIntoUnwritableFolderFailsWithAccessDenied) {
    if (!harness().refusesWritesToFolders()) {
        GTEST_SKIP() << "this system cannot refuse writes here (under Wine only when root's file-access "
                        "override is dropped)";
    }
    const std::string folder = at("locked");
    harness().makeFolder(folder);
    harness().makeFolderUnwritable(folder);
    // The target file lies inside the locked folder. Only the folder, not the file, is refused.
    EXPECT_FALSE(sys().writeProfileString("config", "skip", "1", folder + "\\x.ini"));
    EXPECT_EQ(sys().lastError(), win::ERROR_ACCESS_DENIED);
    EXPECT_FALSE(harness().readFile(folder + "\\x.ini"));
}

TEST_F(ProfileContract, WriteIntoMissingFolderFails) {
    EXPECT_FALSE(sys().writeProfileString("config", "skip", "1", at("nowhere\\x.ini")));
    // A path through a missing folder fails with this code, not with file-not-found.
    EXPECT_EQ(sys().lastError(), 3u);  // ERROR_PATH_NOT_FOUND
}

TEST_F(ProfileContract, FlushCallReportsFalseAndChangesNothing) {
    const std::string file = at("flush.ini");
    harness().makeFile(file, "[s]\r\nk=v\r\n", win::FILE_ATTRIBUTE_ARCHIVE, kSomeTime);
    // Passing nothing for section, key and value asks only for a flush. The call reports false and
    // leaves the bytes alone.
    EXPECT_FALSE(sys().writeProfileString(std::nullopt, std::nullopt, std::nullopt, file));
    EXPECT_EQ(harness().readFile(file), "[s]\r\nk=v\r\n");
}

}  // namespace
}  // namespace platform::contract
