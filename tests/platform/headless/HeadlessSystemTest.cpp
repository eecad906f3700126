// The simulated System where the contract cases cannot reach: attribute
// words a real Wine cannot set, path resolution, listing orders, profile
// deletions, libraries, scripted answers and the clock.

#include <gtest/gtest.h>

#include "platform/headless/HeadlessBackend.h"

namespace platform {
namespace {

using namespace win;

// Each test builds its own backend, so files, registry values, the call log and the clock all
// start fresh.
class HeadlessSystemTest : public ::testing::Test {
protected:
    HeadlessBackend hb;
    // Bound to hb, which is declared first and therefore built first.
    HeadlessSystem& sys = hb.system();

    // Returns only the names of the entries, in the order findFiles gives them.
    std::vector<std::string> names(const std::string& pattern) {
        std::vector<std::string> out;
        for (const FindEntry& e : sys.findFiles(pattern)) {
            out.push_back(e.name);
        }
        return out;
    }
};

TEST_F(HeadlessSystemTest, AttributeWordsAreKeptAsGiven) {
    const std::uint32_t words[] = {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_COMPRESSED,
                                   FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE,
                                   FILE_ATTRIBUTE_TEMPORARY};
    for (std::uint32_t word : words) {
        // The same path is added each time with a new word; one entry is expected afterwards, so
        // each later add replaces the one before.
        sys.addFile("C:\\m\\a.swf", "x", word);
        const auto entries = sys.findFiles("C:\\m\\*.swf");
        ASSERT_EQ(entries.size(), 1u);
        // Each word comes back unchanged, including words with several bits set.
        EXPECT_EQ(entries[0].attributes, word);
    }
}

TEST_F(HeadlessSystemTest, PathsResolveLikeGetFullPathName) {
    sys.addFolder("D:\\movies\\sub");
    sys.setCurrentDirectory("D:\\movies");
    const VirtualFileSystem& fs = sys.files();
    struct Case {
        const char* path;
        const char* full;
    };
    // Each case pairs an input with the full path expected. Dots and '..' fold away, slashes turn
    // into backslashes, drive letters are upper-cased, and trailing dots and blanks are dropped.
    const Case cases[] = {
        {"a.swf", "D:\\movies\\a.swf"},
        {"\\a.swf", "D:\\a.swf"},  // the root of the current drive
        {"sub\\..\\b.swf", "D:\\movies\\b.swf"},
        {"D:c.swf", "D:\\movies\\c.swf"},  // drive-relative, current drive
        {"C:c.swf", "C:\\c.swf"},          // drive-relative, another drive
        {"c:/x/y.swf", "C:\\x\\y.swf"},
        {"..\\..\\..\\z", "D:\\z"},        // never above the root
        {"D:\\movies\\e.swf. ", "D:\\movies\\e.swf"},
    };
    for (const Case& c : cases) {
        // The input is printed with any failure, so the broken case is named.
        EXPECT_EQ(fs.resolve(c.path), c.full) << c.path;
    }
    // A share path and an empty string both yield no path at all.
    EXPECT_FALSE(fs.resolve("\\\\server\\share\\a"));
    EXPECT_FALSE(fs.resolve(""));
    EXPECT_EQ(sys.currentDirectory(), "D:\\movies");
    // A folder that does not exist cannot become the current one.
    EXPECT_THROW(sys.setCurrentDirectory("D:\\missing"), std::invalid_argument);
}

TEST_F(HeadlessSystemTest, ListingNamesCaseOrderAndWildcards) {
    // Seven files; readme is the only one without an extension.
    for (const char* name : {"b.swf", "A.SWF", "_c.swf", "longname.swfx", "x1.swf", "x22.swf", "readme"}) {
        sys.addFile(std::string("C:\\m\\") + name, "");
    }
    // Folded to upper case, so "_" (0x5F) sorts after the letters.
    EXPECT_EQ(names("C:\\m\\*.swf"),
              (std::vector<std::string>{"A.SWF", "b.swf", "longname.swfx", "x1.swf", "x22.swf", "_c.swf"}));
    // '?' stands for exactly one character, so x22.swf is left out.
    EXPECT_EQ(names("C:\\m\\x?.swf"), (std::vector<std::string>{"x1.swf"}));
    // The seven files plus the . and .. entries; *.* also matches readme, even though it has no
    // dot.
    EXPECT_EQ(names("C:\\m\\*.*").size(), 9u) << "every entry, with . and ..";
    // The dot entries come first in a listing.
    EXPECT_EQ(names("C:\\m\\*")[0], ".");

    // With short-name matching on, longname.swfx matched *.swf through its 8.3 alias, just as
    // shortName turns d.swfx into D~1.SWF.
    sys.files().setShortNameMatching(false);
    EXPECT_EQ(names("C:\\m\\*.swf").size(), 5u) << "without 8.3 aliases longname.swfx no longer matches";

    // The named entries go first, in the given order, and the rest follow in the folded order;
    // longname.swfx stays out because short-name matching is still off.
    sys.setListingOrder("C:\\m", {"x22.swf", "b.swf"});
    EXPECT_EQ(names("C:\\m\\*.swf"), (std::vector<std::string>{"x22.swf", "b.swf", "A.SWF", "x1.swf", "_c.swf"}));
}

TEST_F(HeadlessSystemTest, ShortNamesOfLongNames) {
    // A long extension is cut to three characters and the base gets ~1.
    EXPECT_EQ(VirtualFileSystem::shortName("d.swfx"), "D~1.SWF");
    // This is already a valid 8.3 name, so it is only upper-cased.
    EXPECT_EQ(VirtualFileSystem::shortName("ocean.swf"), "OCEAN.SWF");
    // The blank is dropped and the base is cut to six characters before ~1 is added: MYMOVI~1.
    EXPECT_EQ(VirtualFileSystem::shortName("my movie.swf"), "MYMOVI~1.SWF");
    // Every dot but the last is dropped from the base, which still takes ~1.
    EXPECT_EQ(VirtualFileSystem::shortName("a.b.c"), "AB~1.C");
}

TEST_F(HeadlessSystemTest, UnwritableFolderRefusesNewReplacedAndDeletedFiles) {
    // A bare profile name below is looked for in C:\WINDOWS, the Windows folder this backend
    // starts with.
    sys.addFile("C:\\WINDOWS\\old.ini", "[s]\r\nk=1\r\n");
    sys.setFolderReadOnly("C:\\WINDOWS");

    // Replacing a file in the locked folder fails, and the file's text stays as it was.
    EXPECT_FALSE(sys.writeProfileString("s", "k", "2", "old.ini"));
    EXPECT_EQ(sys.lastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(sys.readFile("C:\\WINDOWS\\old.ini"), "[s]\r\nk=1\r\n");
    // A new file cannot be made there either.
    EXPECT_FALSE(sys.writeProfileString("s", "k", "2", "new.ini"));
    EXPECT_FALSE(sys.exists("C:\\WINDOWS\\new.ini"));
    EXPECT_FALSE(sys.deleteFile("C:\\WINDOWS\\old.ini"));
    // A copy whose destination is in the locked folder is refused too.
    EXPECT_FALSE(sys.copyFile("C:\\WINDOWS\\old.ini", "C:\\WINDOWS\\copy.ini", false));

    sys.setFolderReadOnly("C:\\WINDOWS", false);
    // Unlocking the folder lets the same write succeed.
    EXPECT_TRUE(sys.writeProfileString("s", "k", "2", "old.ini"));
}

TEST_F(HeadlessSystemTest, ProfileWritesUseTheSettableWindowsFolderAndStampTheFile) {
    sys.setWindowsDirectory("E:\\WINNT");
    // A zero offset makes local time and file time the same moment.
    hb.clock().setTimeZoneOffset(0);
    hb.clock().setLocalTime(civil::makeLocalTime(2025, 1, 2, 3, 4, 6));
    ASSERT_TRUE(sys.writeProfileString("config", "skip", "1", "vesk30.ini"));
    // A new file gets the section header and the key, each line ending in CR LF.
    EXPECT_EQ(sys.readFile("E:\\WINNT\\vesk30.ini"), "[config]\r\nskip=1\r\n");
    const auto entries = sys.findFiles("E:\\WINNT\\vesk30.ini");
    ASSERT_EQ(entries.size(), 1u);
    // The written file is stamped with the clock's local time and marked archive.
    EXPECT_EQ(entries[0].lastWriteTime, civil::fileTime(2025, 1, 2, 3, 4, 6));
    EXPECT_EQ(entries[0].attributes, FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(HeadlessSystemTest, ProfileDeletionsAndLayoutEdges) {
    const std::string file = "C:\\p.ini";
    struct Case {
        const char* before;
        std::optional<std::string> key;
        std::optional<std::string> value;
        const char* section;
        const char* after;
    };
    const Case cases[] = {
        // No value deletes the key's line; no key deletes the section.
        {"[a]\r\nx=1\r\ny=2\r\n", "x", std::nullopt, "a", "[a]\r\ny=2\r\n"},
        {"[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", std::nullopt, std::nullopt, "a", "[b]\r\ny=2\r\n"},
        // A last line without an ending gets one before the new key.
        {"[a]\r\nx=1", "y", "2", "a", "[a]\r\nx=1\r\ny=2\r\n"},
        // LF-only lines stay LF; the new line is CR LF.
        {"[a]\nx=1\n", "x", "3", "a", "[a]\nx=3\n"},
        {"[a]\nx=1\n", "y", "3", "a", "[a]\nx=1\ny=3\r\n"},
        // A comment before any section; blanks around a stored name.
        {"; top\r\n", "k", "v", "s", "; top\r\n\r\n[s]\r\nk=v\r\n"},
        {"[ a ]\r\n  x  =1\r\n", "X", "2", "A", "[ a ]\r\nx=2\r\n"},
    };
    for (const Case& c : cases) {
        // addFile replaces the file's contents before each case, so no case builds on the one
        // before it.
        sys.addFile(file, c.before);
        // The section, key and value may each be absent, as the calls after the loop show; inside
        // the loop the section is always given.
        EXPECT_TRUE(sys.writeProfileString(std::string(c.section), c.key, c.value, file));
        EXPECT_EQ(sys.readFile(file), c.after) << c.before;
    }
    sys.files().remove(file);
    // Deleting a key from a file that is not there still reports success.
    EXPECT_TRUE(sys.writeProfileString(std::string("a"), std::string("x"), std::nullopt, file));
    EXPECT_FALSE(sys.exists(file)) << "deleting from a missing file creates nothing";
    // A key and value without a section fail and set error 87.
    EXPECT_FALSE(sys.writeProfileString(std::nullopt, std::string("x"), std::string("1"), file));
    EXPECT_EQ(sys.lastError(), 87u);
}

TEST_F(HeadlessSystemTest, DefaultValueLosesTrailingBlanksOnly) {
    // The two trailing blanks go and the two leading ones stay.
    EXPECT_EQ(sys.getProfileString("s", "k", "  x  ", "none.ini", 2048), "  x");
    // A size of 0 returns an empty string, whatever the default.
    EXPECT_EQ(sys.getProfileString("s", "k", "abc", "none.ini", 0), "");
}

TEST_F(HeadlessSystemTest, CopyKeepsAttributesAndRefusesItself) {
    sys.addFile("C:\\a.scr", "x", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, 42);
    // The copy keeps the source's attributes, read-only included.
    ASSERT_TRUE(sys.copyFile("C:\\a.scr", "C:\\b.scr", false));
    EXPECT_EQ(sys.fileAttributes("C:\\b.scr"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    // The destination b.scr is now read-only itself, so the second copy is refused with access
    // denied.
    EXPECT_FALSE(sys.copyFile("C:\\a.scr", "C:\\b.scr", false)) << "a read-only destination is not overwritten";
    EXPECT_EQ(sys.lastError(), ERROR_ACCESS_DENIED);
    // A destination that differs from the source only in case names the same file, and copying a
    // file onto itself fails.
    EXPECT_FALSE(sys.copyFile("C:\\a.scr", "c:\\A.SCR", false));
    // A destination folder that does not exist gives error 3.
    EXPECT_FALSE(sys.copyFile("C:\\a.scr", "C:\\nowhere\\a.scr", false));
    EXPECT_EQ(sys.lastError(), 3u);
    const auto copies = hb.log().of(Call::copyFile);
    // Every attempt is logged, failures included: four calls, the first with result 1 and the
    // second with 0.
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[0].texts, (std::vector<std::string>{"C:\\a.scr", "C:\\b.scr"}));
    EXPECT_EQ(copies[0].result, 1);
    EXPECT_EQ(copies[1].result, 0);
}

TEST_F(HeadlessSystemTest, RegistryOpensWithoutCreating) {
    const auto desktop = sys.openKey(HKEY_CURRENT_USER, "Control Panel\\Desktop");
    ASSERT_TRUE(desktop) << "present as on a fresh profile";
    // The fresh key has no ScreenSaveUsePassword value.
    EXPECT_FALSE(sys.queryValue(*desktop, "ScreenSaveUsePassword")) << "but without the password switch";
    sys.closeKey(*desktop);
    EXPECT_FALSE(sys.openKey(HKEY_CURRENT_USER, "Control Panel\\Nothing"));
    // A failed open leaves no key behind.
    EXPECT_FALSE(sys.registry().keyExists(HKEY_CURRENT_USER, "Control Panel\\Nothing"));
    // A subkey path must not start with a backslash.
    EXPECT_FALSE(sys.openKey(HKEY_CURRENT_USER, "\\Control Panel\\Desktop")) << "a leading backslash names no key";
    // An unknown root handle opens nothing.
    EXPECT_FALSE(sys.openKey(0x1234, "Software"));

    sys.setRegistryDword(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveUsePassword", 1);
    // Key and value names match without regard to case.
    const auto key = sys.openKey(HKEY_CURRENT_USER, "control panel\\desktop");
    ASSERT_TRUE(key);
    const auto value = sys.queryValue(*key, "SCREENSAVEUSEPASSWORD");
    ASSERT_TRUE(value);
    // The DWORD 1 is stored as four little-endian bytes.
    EXPECT_EQ(value->data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    // The Desktop key was closed earlier, so only this handle is open.
    EXPECT_EQ(sys.registry().openHandles(), 1u);
    sys.closeKey(*key);
    EXPECT_EQ(sys.registry().openHandles(), 0u);
    // The stale handle still held in key finds nothing once it is closed.
    EXPECT_FALSE(sys.queryValue(*key, "ScreenSaveUsePassword")) << "a closed handle reads nothing";
}

TEST_F(HeadlessSystemTest, PasswordLibrariesLoadFromTheSystemFolderAndAnswerAsScripted) {
    sys.addPasswordLibraries(false);
    const LibraryHandle lib = sys.loadLibrary("C:\\WINDOWS\\system32\\password.cpl");
    ASSERT_NE(lib, 0u);
    // Entry names must match case exactly; the failed lookup sets error 127.
    EXPECT_EQ(sys.procAddress(lib, "verifyscreensavepwd"), 0u) << "entry names are case-sensitive";
    EXPECT_EQ(sys.lastError(), 127u);
    const ProcAddress entry = sys.procAddress(lib, "VerifyScreenSavePwd");
    ASSERT_NE(entry, 0u);
    // Called with window 0x1234, the entry answers false; the log checked below records this call.
    EXPECT_FALSE(sys.verifyScreenSavePwd(entry)(0x1234));
    // The verify entry cannot be used as a password-change entry.
    EXPECT_THROW(sys.pwdChangePassword(entry), std::invalid_argument);
    EXPECT_EQ(sys.loadedLibraryCount(), 1);
    sys.freeLibrary(lib);
    EXPECT_EQ(sys.loadedLibraryCount(), 0);
    // The entry is still a number after freeLibrary, but calling through it throws.
    EXPECT_THROW(sys.verifyScreenSavePwd(entry), std::logic_error) << "calling into an unloaded library";

    const LibraryHandle mpr = sys.loadLibrary("MPR.DLL");  // bare: found in the system folder
    ASSERT_NE(mpr, 0u);
    // Called with SCRSAVE and window 0x99, the change entry returns 0.
    EXPECT_EQ(sys.pwdChangePassword(sys.procAddress(mpr, "PwdChangePasswordA"))("SCRSAVE", 0x99, 0, 0), 0u);
    sys.freeLibrary(mpr);

    // The same file name outside the system folder is not found, giving error 126.
    EXPECT_EQ(sys.loadLibrary("C:\\elsewhere\\PASSWORD.CPL"), 0u);
    EXPECT_EQ(sys.lastError(), 126u);

    // The log keeps the window and result of each call, so the earlier verify can be checked after
    // its library is gone.
    const CallRecord* verify = hb.log().last(Call::verifyScreenSavePwd);
    ASSERT_TRUE(verify);
    EXPECT_EQ(verify->window, 0x1234u);
    EXPECT_EQ(verify->result, 0);
    const CallRecord* change = hb.log().last(Call::pwdChangePassword);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->texts, (std::vector<std::string>{"SCRSAVE"}));
    EXPECT_EQ(change->window, 0x99u);
}

TEST_F(HeadlessSystemTest, PowerOffPrivilegeScripts) {
    // An ordinary account: the adjustment "succeeds" with error 1300 and
    // the power-off is refused.
    sys.setShutdownPrivilegeHeld(false);
    KernelHandle token = sys.openProcessToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
    ASSERT_NE(token, 0u);
    auto luid = sys.lookupPrivilegeValue("SeShutdownPrivilege");
    ASSERT_TRUE(luid);
    EXPECT_TRUE(sys.adjustTokenPrivileges(token, *luid, SE_PRIVILEGE_ENABLED));
    EXPECT_EQ(sys.lastError(), ERROR_NOT_ALL_ASSIGNED);
    // Without the privilege, the power-off fails.
    EXPECT_FALSE(sys.exitWindows(EWX_POWEROFF | EWX_FORCE, 0));
    sys.closeHandle(token);

    sys.setShutdownPrivilegeHeld(true);
    // The account now holds the privilege; the token is opened again, with its access given as a
    // number.
    token = sys.openProcessToken(0x28);
    EXPECT_TRUE(sys.adjustTokenPrivileges(token, *luid, SE_PRIVILEGE_ENABLED));
    EXPECT_EQ(sys.lastError(), ERROR_SUCCESS);
    EXPECT_TRUE(sys.exitWindows(12, 0));
    sys.closeHandle(token);
    // Both tokens were closed, so no kernel handle is left open.
    EXPECT_EQ(sys.openKernelHandles(), 0u);

    sys.setOpenProcessTokenFails(true);
    // Scripted failure: no token is returned.
    EXPECT_EQ(sys.openProcessToken(0x28), 0u);
    sys.setLookupPrivilegeFails(true);
    // With lookups set to fail, even a known name returns nothing.
    EXPECT_FALSE(sys.lookupPrivilegeValue("SeShutdownPrivilege"));
    EXPECT_FALSE(sys.lookupPrivilegeValue("NoSuchPrivilege"));

    const CallRecord* exit = hb.log().last(Call::exitWindows);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->numbers, (std::vector<std::int64_t>{12, 0}));
    // The refused power-off is logged too, so there are two calls.
    EXPECT_EQ(hb.log().count(Call::exitWindows), 2u);
}

TEST_F(HeadlessSystemTest, OnAnOlderPlatformPowerOffNeedsNoPrivilege) {
    sys.setPlatformId(VER_PLATFORM_WIN32_WINDOWS);
    sys.setShutdownPrivilegeHeld(false);
    // On this platform no privilege is needed, so the power-off succeeds.
    EXPECT_TRUE(sys.exitWindows(EWX_POWEROFF, 0));
}

TEST_F(HeadlessSystemTest, DialogsAnswerFromTheQueueThenTheHandlerThenTheDefault) {
    sys.queueMessageBoxResult(IDCANCEL);
    // The queued answer is used once, for the first box only.
    EXPECT_EQ(sys.messageBox(0, "PowerOff Error", "AdjustTokenPrivileges() Failed", MB_OK), IDCANCEL);
    // text(1) is the second string passed to messageBox.
    sys.setMessageBoxHandler([](const CallRecord& r) { return r.text(1) == "ask" ? IDCANCEL : IDOK; });
    EXPECT_EQ(sys.messageBox(0, "x", "ask", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(sys.messageBox(0, "x", "other", MB_OK), IDOK);
    // The log keeps both strings in the order they were passed.
    EXPECT_EQ(hb.log().of(Call::messageBox)[0].texts,
              (std::vector<std::string>{"PowerOff Error", "AdjustTokenPrivileges() Failed"}));

    OpenFileOptions options;
    options.filter = "flash文件|*.swf";
    options.defaultExtension = "swf";
    options.fileMustExist = true;
    // With nothing queued, the dialog reports a cancel.
    EXPECT_EQ(sys.openFileDialog(options), std::nullopt) << "cancelled unless scripted";
    sys.queueOpenFileResult("D:\\movies\\ocean.swf");
    EXPECT_EQ(sys.openFileDialog(options), "D:\\movies\\ocean.swf");
    const CallRecord* dialog = hb.log().last(Call::openFileDialog);
    // dialog holds the options the dialog was opened with.
    ASSERT_TRUE(dialog && dialog->dialog);
    EXPECT_EQ(dialog->dialog->filter, "flash文件|*.swf");
    EXPECT_TRUE(dialog->dialog->fileMustExist);
    EXPECT_EQ(dialog->result, 1);
}

TEST_F(HeadlessSystemTest, CommandLineSplitsAtBlanksWithQuotesGrouping) {
    sys.setCommandLine("/p  1234");
    // Two blanks in a row do not make an empty argument.
    EXPECT_EQ(sys.commandLineArguments(), (std::vector<std::string>{"/p", "1234"}));
    sys.setCommandLine("\"C:\\my dir\\a.scr\" \"\" x\\");
    // Quotes keep the blank inside the path, an empty pair gives an empty argument, and a trailing
    // backslash stays.
    EXPECT_EQ(sys.commandLineArguments(), (std::vector<std::string>{"C:\\my dir\\a.scr", "", "x\\"}));
    sys.setCommandLine("");
    EXPECT_TRUE(sys.commandLineArguments().empty());
}

TEST_F(HeadlessSystemTest, ClockGivesLocalTimeWithWeekdayAndOneOffset) {
    VirtualClock& clock = hb.clock();
    const LocalTime start = sys.localTime();
    EXPECT_EQ(start, civil::makeLocalTime(2024, 5, 15, 14, 3, 9));
    // Weekdays count from Sunday as 0, as the 2024-05-12 case below confirms.
    EXPECT_EQ(start.dayOfWeek, 3) << "a Wednesday";

    clock.setLocalTime(civil::makeLocalTime(2024, 12, 31, 23, 59, 59, 500));
    // The window system shares this clock: 600 ms past 23:59:59.500 is 100 ms past midnight on
    // 2025-01-01.
    hb.windows().advanceBy(600);
    const LocalTime next = sys.localTime();
    EXPECT_EQ(next.year, 2025);
    EXPECT_EQ(next.month, 1);
    EXPECT_EQ(next.day, 1);
    // 2025-01-01 falls on a Wednesday, 3.
    EXPECT_EQ(next.dayOfWeek, 3);
    EXPECT_EQ(next.milliseconds, 100);

    clock.setTimeZoneOffset(-300);
    // An offset of -300 minutes takes five hours off the file time, so 12:00 becomes 07:00.
    EXPECT_EQ(sys.fileTimeToLocal(civil::fileTime(2024, 7, 1, 12)), civil::fileTime(2024, 7, 1, 7));
    EXPECT_NE(sys.localTime(), next) << "the machine moved zones: the same moment reads 13 hours earlier";

    const std::uint32_t ticks = sys.tickCount();
    hb.windows().advanceBy(250);
    // Only the difference is checked, and unsigned subtraction gives it even if the count wraps.
    EXPECT_EQ(sys.tickCount() - ticks, 250u);
}

TEST_F(HeadlessSystemTest, CivilDatesRoundTripWithTheirWeekdays) {
    struct Case {
        int y, m, d, weekday;
    };
    // 1601-01-01, the first day of the file time scale, is a Monday; 2000-02-29 is the leap day of
    // a century year divisible by 400.
    const Case cases[] = {{1601, 1, 1, 1}, {1980, 1, 1, 2}, {2000, 2, 29, 2}, {2024, 5, 12, 0}, {2024, 5, 18, 6},
                          {2107, 12, 31, 6}};
    for (const Case& c : cases) {
        const LocalTime t = civil::breakDown(civil::fileTime(c.y, c.m, c.d, 13, 14, 15, 16));
        // LocalTime puts the weekday between month and day, so the expected values are listed in
        // that order.
        EXPECT_EQ(t, (LocalTime{c.y, c.m, c.weekday, c.d, 13, 14, 15, 16})) << c.y << "-" << c.m << "-" << c.d;
    }
}

}  // namespace
}  // namespace platform
