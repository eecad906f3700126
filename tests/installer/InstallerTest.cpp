// The installer on the simulated backend: which saver it picks, when it
// copies, and what it asks the shell.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "installer/Installer.h"
#include "installer/Unit1.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

using platform::Call;
using platform::civil::fileTime;
namespace win = platform::win;

constexpr const char* kOwnFolder = "C:\\Setup\\";
constexpr const char* kSystemFolder = "C:\\WINDOWS\\system32\\";

struct Scenario {
    const char* name;
    std::function<void(platform::HeadlessSystem&)> arrange;
    // The saver copied into the system folder (its name), or none.
    std::optional<std::string> copied;
    // The file the "install" request names, or none when nothing is asked.
    std::optional<std::string> installs;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

const platform::FileTime kMay15 = fileTime(2024, 5, 15, 12, 0, 0);
const platform::FileTime kMay16 = fileTime(2024, 5, 16, 12, 0, 0);

void addSaver(platform::HeadlessSystem& s, const std::string& path, platform::FileTime t,
              std::uint32_t attributes = win::FILE_ATTRIBUTE_ARCHIVE, const std::string& bytes = "MZ saver") {
    s.addFile(path, bytes, attributes, t);
}

class InstallerScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(InstallerScenario, CopiesAndInstalls) {
    const Scenario& scenario = GetParam();
    platform::HeadlessBackend hb;
    platform::ScopedBackend use(hb);
    auto& s = hb.system();
    s.setModuleFileName(std::string(kOwnFolder) + "veskinst.exe");
    s.addFile(std::string(kOwnFolder) + "veskinst.exe", "MZ installer");
    scenario.arrange(s);

    veskinst::Run();

    const auto copies = hb.log().of(Call::copyFile);
    if (scenario.copied) {
        const std::string source = std::string(kOwnFolder) + *scenario.copied;
        const std::string destination = std::string(kSystemFolder) + *scenario.copied;
        ASSERT_FALSE(copies.empty()) << hb.log().describe();
        EXPECT_EQ(copies.front().text(0), source);
        EXPECT_EQ(copies.front().text(1), destination);
        EXPECT_EQ(s.readFile(destination), s.readFile(source));
        // The copy keeps the source's last-write time.
        EXPECT_EQ(s.files().find(destination)->lastWriteTime, s.files().find(source)->lastWriteTime);
    } else {
        EXPECT_TRUE(copies.empty()) << hb.log().describe();
        EXPECT_EQ(hb.log().count(Call::deleteFile), 0u);
    }

    const auto requests = hb.log().of(Call::shellExecute);
    if (scenario.installs) {
        ASSERT_EQ(requests.size(), 1u) << hb.log().describe();
        EXPECT_EQ(requests[0].text(0), "install");
        EXPECT_EQ(requests[0].text(1), *scenario.installs);
        EXPECT_EQ(requests[0].text(2), "");
        EXPECT_EQ(requests[0].text(3), "");
        EXPECT_EQ(requests[0].number(0), win::SW_SHOW);
        EXPECT_EQ(requests[0].window, 0u);
    } else {
        EXPECT_TRUE(requests.empty()) << hb.log().describe();
    }
    // The installer shows no window of its own.
    EXPECT_EQ(hb.log().count(Call::messageBox), 0u);
}

const std::string kSys = kSystemFolder;
const std::string kOwn = kOwnFolder;

INSTANTIATE_TEST_SUITE_P(
    Installer, InstallerScenario,
    ::testing::Values(
        Scenario{"OneArgumentNamesTheSaver",
                 [](auto& s) {
                     s.setArguments({"b.scr"});
                     addSaver(s, kOwn + "a.scr", kMay15);
                     addSaver(s, kOwn + "b.scr", kMay15);
                 },
                 "b.scr", kSys + "b.scr"},
        Scenario{"NoArgumentTakesTheFirstListed",
                 [](auto& s) {
                     addSaver(s, kOwn + "b.scr", kMay15);
                     addSaver(s, kOwn + "a.scr", kMay15);
                 },
                 "a.scr", kSys + "a.scr"},
        Scenario{"TwoArgumentsAreIgnored",
                 [](auto& s) {
                     s.setArguments({"b.scr", "c.scr"});
                     addSaver(s, kOwn + "a.scr", kMay15);
                     addSaver(s, kOwn + "b.scr", kMay15);
                 },
                 "a.scr", kSys + "a.scr"},
        Scenario{"AnEmptyArgumentEndsTheCount",
                 [](auto& s) {
                     s.setArguments({"", "b.scr"});
                     addSaver(s, kOwn + "a.scr", kMay15);
                     addSaver(s, kOwn + "b.scr", kMay15);
                 },
                 "a.scr", kSys + "a.scr"},
        Scenario{"OnlyTheFirstEntryIsConsidered",
                 [](auto& s) {
                     s.setListingOrder("C:\\Setup", {"z.scr", "a.scr"});
                     addSaver(s, kOwn + "z.scr", kMay15);
                     addSaver(s, kOwn + "a.scr", kMay15);
                 },
                 "z.scr", kSys + "z.scr"},
        Scenario{"FirstEntryNormalAttribute",
                 [](auto& s) { addSaver(s, kOwn + "a.scr", kMay15, win::FILE_ATTRIBUTE_NORMAL); }, std::nullopt,
                 std::nullopt},
        Scenario{"FirstEntryCompressed",
                 [](auto& s) {
                     addSaver(s, kOwn + "a.scr", kMay15, win::FILE_ATTRIBUTE_COMPRESSED | win::FILE_ATTRIBUTE_ARCHIVE);
                     addSaver(s, kOwn + "b.scr", kMay15);
                 },
                 std::nullopt, std::nullopt},
        Scenario{"FirstEntryNotContentIndexed",
                 [](auto& s) {
                     addSaver(s, kOwn + "a.scr", kMay15,
                              win::FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | win::FILE_ATTRIBUTE_ARCHIVE);
                 },
                 std::nullopt, std::nullopt},
        Scenario{"ReadOnlyHiddenSystemSaverPasses",
                 [](auto& s) {
                     addSaver(s, kOwn + "a.scr", kMay15,
                              win::FILE_ATTRIBUTE_READONLY | win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_SYSTEM |
                                  win::FILE_ATTRIBUTE_ARCHIVE);
                 },
                 "a.scr", kSys + "a.scr"},
        Scenario{"NoSaverAtAll", [](auto&) {}, std::nullopt, std::nullopt},
        Scenario{"AFolderNamedLikeASaver",
                 [](auto& s) {
                     s.addFolder(kOwn + "a.scr");
                     addSaver(s, kOwn + "b.scr", kMay15);
                 },
                 std::nullopt, kSys + "a.scr"},
        Scenario{"ArgumentNamingNoFileStillInstalls", [](auto& s) { s.setArguments({"missing.scr"}); },
                 std::nullopt, kSys + "missing.scr"},
        Scenario{"SameAgeIsLeftAlone",
                 [](auto& s) {
                     addSaver(s, kOwn + "a.scr", kMay15);
                     addSaver(s, kSys + "a.scr", kMay15, win::FILE_ATTRIBUTE_ARCHIVE, "MZ old");
                 },
                 std::nullopt, kSys + "a.scr"},
        Scenario{"OlderDestinationIsReplaced",
                 [](auto& s) {
                     addSaver(s, kOwn + "a.scr", kMay16);
                     addSaver(s, kSys + "a.scr", kMay15, win::FILE_ATTRIBUTE_ARCHIVE, "MZ old");
                 },
                 "a.scr", kSys + "a.scr"},
        Scenario{"NewerDestinationIsReplaced",
                 [](auto& s) {
                     addSaver(s, kOwn + "a.scr", kMay15);
                     addSaver(s, kSys + "a.scr", kMay16, win::FILE_ATTRIBUTE_ARCHIVE, "MZ newer");
                 },
                 "a.scr", kSys + "a.scr"},
        Scenario{"TimesInOneTwoSecondStepCompareEqual",
                 [](auto& s) {
                     addSaver(s, kOwn + "a.scr", fileTime(2024, 5, 15, 12, 0, 0));
                     addSaver(s, kSys + "a.scr", fileTime(2024, 5, 15, 12, 0, 1) + 5'000'000, win::FILE_ATTRIBUTE_ARCHIVE,
                              "MZ old");
                 },
                 std::nullopt, kSys + "a.scr"},
        // A name that is not a bare file name would join onto both folders
        // and let the delete-then-copy reach files elsewhere: refused.
        Scenario{"ArgumentClimbingOutOfTheFolderIsRefused",
                 [](auto& s) {
                     s.setArguments({"..\\a.scr"});
                     addSaver(s, "C:\\a.scr", kMay15);
                 },
                 std::nullopt, std::nullopt},
        Scenario{"ArgumentWithADriveIsRefused",
                 [](auto& s) {
                     s.setArguments({"D:a.scr"});
                     addSaver(s, kOwn + "a.scr", kMay15);
                 },
                 std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(Installer, InsideTheSystemFolderInstallsInPlace) {
    platform::HeadlessBackend hb;
    platform::ScopedBackend use(hb);
    auto& s = hb.system();
    s.setModuleFileName(kSys + "veskinst.exe");
    addSaver(s, kSys + "a.scr", kMay15);

    veskinst::Run();

    EXPECT_EQ(hb.log().count(Call::copyFile), 0u);
    EXPECT_EQ(hb.log().count(Call::deleteFile), 0u);
    ASSERT_EQ(hb.log().count(Call::shellExecute), 1u);
    EXPECT_EQ(hb.log().last(Call::shellExecute)->text(1), kSys + "a.scr");
    EXPECT_TRUE(s.exists(kSys + "a.scr"));
}

TEST(Installer, AReadOnlyDestinationStays) {
    platform::HeadlessBackend hb;
    platform::ScopedBackend use(hb);
    auto& s = hb.system();
    s.setModuleFileName(kOwn + "veskinst.exe");
    addSaver(s, kOwn + "a.scr", kMay16);
    addSaver(s, kSys + "a.scr", kMay15, win::FILE_ATTRIBUTE_ARCHIVE | win::FILE_ATTRIBUTE_READONLY, "MZ old");

    veskinst::Run();

    // A read-only destination refuses both the delete and the copies over
    // it: the old file stays, and the program still asks to install it.
    EXPECT_EQ(hb.log().count(Call::copyFile), 1u) << hb.log().describe();
    EXPECT_EQ(s.readFile(kSys + "a.scr"), std::optional<std::string>("MZ old"));
    EXPECT_EQ(hb.log().count(Call::shellExecute), 1u);
}

TEST(Installer, FileAgePacksLocalTime) {
    platform::HeadlessBackend hb;
    platform::ScopedBackend use(hb);
    auto& s = hb.system();
    hb.clock().setTimeZoneOffset(60);
    // 2024-05-15 12:00:01 UTC is 13:00:01 local: the seconds halve down.
    addSaver(s, "C:\\x.scr", fileTime(2024, 5, 15, 12, 0, 1));
    const std::uint32_t date = (2024 - 1980) << 9 | 5 << 5 | 15;
    const std::uint32_t time = 13 << 11 | 0 << 5 | 0;
    EXPECT_EQ(veskinst::FileAge("C:\\x.scr"), std::int32_t(date << 16 | time));
    s.addFolder("C:\\folder.scr");
    EXPECT_EQ(veskinst::FileAge("C:\\folder.scr"), -1);
    EXPECT_EQ(veskinst::FileAge("C:\\missing.scr"), -1);
}

TEST(Installer, OwnFolderRule) {
    EXPECT_EQ(veskinst::OwnFolder("C:\\Setup\\veskinst.exe"), "C:\\Setup\\");
    EXPECT_EQ(veskinst::OwnFolder("C:veskinst.exe"), "C:\\");
    EXPECT_EQ(veskinst::OwnFolder("veskinst.exe"), "\\");
    EXPECT_EQ(veskinst::OwnFolder("C:\\安装\\veskinst.exe"), "C:\\安装\\");
}

}  // namespace
