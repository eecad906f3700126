// The System services that the contract cases do not cover: the process,
// folders, libraries and their typed entries, the shell, privileges, time
// and the two dialogs.

#include "platform/win32/Win32System.h"

#include "platform/win32/WindowsApi.h"

#include <gtest/gtest.h>

#include "platform/win32/TextConversion.h"
#include "platform/win32/Win32Backend.h"
#include "tests/platform/win32/TestSupport.h"

namespace {

// An entry with the shape of the password-change entry, exported by this
// program so that the typed call can be checked argument by argument.
std::string g_provider;
HWND g_owner = nullptr;
DWORD g_reserved[2] = {99, 99};

}  // namespace

// Matches the shape of PwdChangePasswordA: a narrow provider name, an owner window and two
// reserved words. It records every argument and returns 42, so the test can tell the wrapper's
// result came from this entry.
extern "C" __declspec(dllexport) DWORD WINAPI lumoraTestPwdChange(LPCSTR provider, HWND owner, DWORD r1, DWORD r2) {
    g_provider = provider;
    g_owner = owner;
    g_reserved[0] = r1;
    g_reserved[1] = r2;
    return 42;
}

// Has the shape of the screen saver's password check. It always refuses, so the wrapper's false
// result can only come from here.
extern "C" __declspec(dllexport) BOOL WINAPI lumoraTestRefuse(HWND) { return FALSE; }

namespace platform::win32::test {
namespace {

#ifdef _WIN64
constexpr const char* kPwdChangeName = "lumoraTestPwdChange";
constexpr const char* kRefuseName = "lumoraTestRefuse";
#else
// On 32-bit builds WINAPI entries are exported under stdcall decorated names: the byte count of
// the arguments follows '@'. Four 4-byte arguments give @16 and one gives @4.
constexpr const char* kPwdChangeName = "lumoraTestPwdChange@16";
constexpr const char* kRefuseName = "lumoraTestRefuse@4";
#endif

// Sets *found when a child window shows the message box's text.
BOOL CALLBACK markText(HWND child, LPARAM found) {
    // Window text longer than 63 characters is cut off, so only a child whose whole text fits can
    // match.
    wchar_t text[64] = {};
    GetWindowTextW(child, text, 64);
    if (std::wstring(text) == L"请进行配置!") {
        *reinterpret_cast<bool*>(found) = true;
    }
    // Returning TRUE keeps the enumeration going, so every child is examined even after a match.
    return TRUE;
}

// Each test gets its own backend, which is built before the test body and torn down after it.
class SystemTest : public ::testing::Test {
protected:
    System& sys() { return m_backend.system(); }
    WindowSystem& ws() { return m_backend.windows(); }

    Win32Backend m_backend;
};

// Each '|' becomes a zero and the list ends with one extra zero. For example "A|*.a;*.b|All|*.*"
// has three separators and gives four zero-terminated parts plus the closing zero. An empty filter
// stays empty rather than becoming two zeros.
TEST(FilterListTest, PairsBecomeAZeroSeparatedListEndingInTwoZeros) {
    using namespace std::string_literals;
    EXPECT_EQ(Win32System::filterList("flash文件|*.swf"), L"flash文件\0*.swf\0\0"s);
    EXPECT_EQ(Win32System::filterList("A|*.a;*.b|All|*.*"), L"A\0*.a;*.b\0All\0*.*\0\0"s);
    EXPECT_EQ(Win32System::filterList(""), L""s);
}

TEST_F(SystemTest, ProcessAndFolders) {
    const std::string module = sys().moduleFileName();
    // The module is this test program itself, so its own executable name must appear in the path.
    EXPECT_NE(module.find("platform_win32_tests"), std::string::npos) << module;
    ASSERT_TRUE(sys().fileAttributes(module));

    const std::string windows = sys().windowsDirectory();
    const std::string system = sys().systemDirectory();
    ASSERT_FALSE(windows.empty());
    // The system folder must begin with the Windows folder. Only that prefix is compared, and case
    // is ignored, because the two calls may spell it differently.
    EXPECT_EQ(_stricmp(system.substr(0, windows.size()).c_str(), windows.c_str()), 0) << system;
    ASSERT_TRUE(sys().fileAttributes(system));
    EXPECT_TRUE(*sys().fileAttributes(system) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(sys().fileAttributes(sys().currentDirectory()));

    EXPECT_EQ(sys().platformId(), VER_PLATFORM_WIN32_NT);
}

TEST_F(SystemTest, CommandLineArgumentsIncludingEmptyAndChineseOnes) {
    // The output file is deleted first so that lines from an earlier run cannot pass for this
    // child's.
    const std::wstring out = tempFolder() + L"\\lumora-args.txt";
    DeleteFileW(out.c_str());
    // The arguments cover a quoted path, an empty quoted argument, one argument with a space and a
    // non-ASCII one. The whole line goes through the wide API, so none of them is lost to a code
    // page.
    std::wstring command = L"\"" + toWide(sys().moduleFileName()) + L"\" --child-args \"" + out +
                           L"\" /p 1234 \"\" \"two words\" 配置";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // The wait returns after 20 seconds even if the child is still running. Its result is not
    // checked, so reading the file below then decides the test.
    WaitForSingleObject(process.hProcess, 20000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const auto lines = readLines(out);
    // Eight lines are expected: the first is left unchecked here, then comes one line for each
    // argument after the program name. The empty argument gets a line of its own at index 5.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], "--child-args");
    EXPECT_EQ(lines[3], "/p");
    EXPECT_EQ(lines[4], "1234");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "two words");
    EXPECT_EQ(lines[7], "配置");
    DeleteFileW(out.c_str());
}

TEST_F(SystemTest, ShellExecuteStartsAProgramWithItsParametersAndFolder) {
    const std::wstring out = tempFolder() + L"\\lumora-shell.txt";
    DeleteFileW(out.c_str());
    const std::string folder = sys().windowsDirectory();
    const std::intptr_t result = sys().shellExecute(0, "open", sys().moduleFileName(),
                                                    "--child-args \"" + toUtf8(out) + "\" 安装", folder, SW_SHOW);
    // ShellExecute signals success with a value above 32 and failure with 32 or less, which is why
    // the missing program below is checked with EXPECT_LE.
    EXPECT_GT(result, 32);
    std::vector<std::string> lines;
    // The started program runs on its own, so the file is polled every 50 ms. Polling stops once
    // four lines are there or after 400 tries, about 20 seconds.
    for (int i = 0; i < 400 && lines.size() < 4; ++i) {
        Sleep(50);
        lines = readLines(out);
    }
    ASSERT_EQ(lines.size(), 4u);
    // The child's first line is compared with the folder passed to shellExecute, so the working
    // folder reached the program.
    EXPECT_EQ(_stricmp(lines[0].c_str(), folder.c_str()), 0) << "started in the given folder: " << lines[0];
    EXPECT_EQ(lines[3], "安装");
    DeleteFileW(out.c_str());

    EXPECT_LE(sys().shellExecute(0, "open", toUtf8(tempFolder()) + "\\no-such-program.exe", "", "", SW_SHOW), 32);
}

TEST_F(SystemTest, LibrariesAndTheirTypedEntries) {
    // The password-change library of the system and its entry.
    const LibraryHandle mpr = sys().loadLibrary(sys().systemDirectory() + "\\MPR.DLL");
    ASSERT_NE(mpr, 0u);
    EXPECT_NE(sys().procAddress(mpr, "PwdChangePasswordA"), 0u);
    // An unknown entry and a null library handle both give 0 rather than an error.
    EXPECT_EQ(sys().procAddress(mpr, "NoSuchEntry"), 0u);
    sys().freeLibrary(mpr);
    EXPECT_EQ(sys().loadLibrary(sys().systemDirectory() + "\\no-such-library.cpl"), 0u);
    EXPECT_EQ(sys().procAddress(0, "PwdChangePasswordA"), 0u);

    // The typed calls, through entries of this very program.
    const LibraryHandle self = sys().loadLibrary(sys().moduleFileName());
    ASSERT_NE(self, 0u);
    const auto change = sys().pwdChangePassword(sys().procAddress(self, kPwdChangeName));
    ASSERT_TRUE(change);
    // The owner is passed as a number and must arrive as the same HWND value. The two zeros must
    // replace the 99s the reserved words started with.
    EXPECT_EQ(change("SCRSAVE", 0x1234, 0, 0), 42u);
    EXPECT_EQ(g_provider, "SCRSAVE");
    EXPECT_EQ(g_owner, reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(g_reserved[0], 0u);
    EXPECT_EQ(g_reserved[1], 0u);

    const auto refuse = sys().verifyScreenSavePwd(sys().procAddress(self, kRefuseName));
    ASSERT_TRUE(refuse);
    EXPECT_FALSE(refuse(0));
    sys().freeLibrary(self);

    // A system entry of the same shape as the password check: IsWindow.
    const LibraryHandle user32 = sys().loadLibrary("user32.dll");
    // IsWindow takes one HWND and returns BOOL, the same signature the password check wrapper
    // expects. Checking a live and then a destroyed window shows the wrapper passes its argument
    // through and returns the real answer.
    const auto isWindow = sys().verifyScreenSavePwd(sys().procAddress(user32, "IsWindow"));
    ASSERT_TRUE(isWindow);
    const WindowHandle frame =
        ws().createWindow({WindowKind::Frame, 0, WS_OVERLAPPEDWINDOW, 0, {0, 0, 100, 100}, "f", {}});
    EXPECT_TRUE(isWindow(frame));
    ws().destroyWindow(frame);
    EXPECT_FALSE(isWindow(frame));
    sys().freeLibrary(user32);

    // A null entry gives an empty wrapper, which tests false, instead of a callable one.
    EXPECT_FALSE(sys().pwdChangePassword(0));
    EXPECT_FALSE(sys().verifyScreenSavePwd(0));
}

TEST_F(SystemTest, ShutdownPrivilegeIsEnabledThroughTheToken) {
    // Everything of the power-off path but the power-off itself.
    const KernelHandle token = sys().openProcessToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
    ASSERT_NE(token, 0u);
    const auto luid = sys().lookupPrivilegeValue("SeShutdownPrivilege");
    ASSERT_TRUE(luid);
    EXPECT_FALSE(sys().lookupPrivilegeValue("SeNoSuchPrivilege"));

    // The call succeeds even when the token does not hold the privilege. The outcome is reported
    // through the last error, which is read right after the call.
    ASSERT_TRUE(sys().adjustTokenPrivileges(token, *luid, SE_PRIVILEGE_ENABLED));
    const std::uint32_t error = sys().lastError();
    // ERROR_NOT_ALL_ASSIGNED means the account lacks the shutdown privilege. In that case the
    // check below is skipped.
    EXPECT_TRUE(error == ERROR_SUCCESS || error == ERROR_NOT_ALL_ASSIGNED) << error;
    if (error == ERROR_SUCCESS) {
        // The token now holds the privilege, enabled.
        PRIVILEGE_SET set{};
        set.PrivilegeCount = 1;
        // The 64-bit value carries the LUID's LowPart in its low 32 bits and its HighPart in its
        // high 32 bits.
        set.Privilege[0].Luid.LowPart = DWORD(*luid);
        set.Privilege[0].Luid.HighPart = LONG(*luid >> 32);
        BOOL held = FALSE;
        ASSERT_TRUE(PrivilegeCheck(reinterpret_cast<HANDLE>(token), &set, &held));
        EXPECT_TRUE(held);
    }
    sys().closeHandle(token);

    // A null token must fail and leave a nonzero last error.
    EXPECT_FALSE(sys().adjustTokenPrivileges(0, *luid, SE_PRIVILEGE_ENABLED));
    EXPECT_NE(sys().lastError(), 0u);
}

TEST_F(SystemTest, TheScreenSaverSwitchIsAccepted) {
    EXPECT_TRUE(sys().setScreenSaverRunning(true));
    EXPECT_TRUE(sys().setScreenSaverRunning(false));
}

TEST_F(SystemTest, LocalTimeIsACoherentDateAndTicksAdvance) {
    const LocalTime t = sys().localTime();
    EXPECT_GE(t.year, 2020);
    ASSERT_GE(t.month, 1);
    ASSERT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LT(t.hour, 24);
    EXPECT_LT(t.minute, 60);
    EXPECT_LT(t.milliseconds, 1000);
    // The weekday belongs to the date (Sakamoto's method, 0 = Sunday).
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the previous year in this method, which is why the
    // year is lowered by one for them.
    const int y = t.year - (t.month < 3 ? 1 : 0);
    EXPECT_EQ(t.dayOfWeek, (y + y / 4 - y / 100 + y / 400 + offsets[t.month - 1] + t.day) % 7);

    const std::uint32_t before = sys().tickCount();
    Sleep(60);
    // The subtraction is unsigned, so it stays right across a tick counter wraparound. The bound
    // of 40 instead of 60 leaves room for the coarse steps of the tick clock.
    EXPECT_GE(sys().tickCount() - before, 40u);
}

TEST_F(SystemTest, MessageBoxShowsCaptionAndTextAndReturnsTheButton) {
    bool sawText = false;
    // The lambda returns false while no window with the caption exists yet. It returns true only
    // after it has looked at the box and asked it to close.
    ModalDriver driver([&] {
        HWND box = FindWindowW(nullptr, L"提示 lumora");
        if (!box) {
            return false;
        }
        EnumChildWindows(box, markText, reinterpret_cast<LPARAM>(&sawText));
        // Sending IDCANCEL as a command closes the box as if Cancel were pressed. That is the
        // answer messageBox must then return.
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    const int answer = sys().messageBox(0, "请进行配置!", "提示 lumora", MB_OKCANCEL | MB_ICONINFORMATION);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(sawText);
}

class OpenFileDialogTest : public SystemTest {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes running at the same time from
        // sharing files.
        m_folder = tempFolder() + L"\\lumora-open-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_folder.c_str(), nullptr);
        for (const wchar_t* name : {L"\\movie.swf", L"\\other.txt"}) {
            // Each file is created empty and its handle closed at once, so the dialog finds real
            // files and nothing holds them open.
            CloseHandle(CreateFileW((m_folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        }
    }
    void TearDown() override {
        DeleteFileW((m_folder + L"\\movie.swf").c_str());
        DeleteFileW((m_folder + L"\\other.txt").c_str());
        // The files are removed before the folder because RemoveDirectoryW fails on a folder that
        // is not empty.
        RemoveDirectoryW(m_folder.c_str());
    }
    OpenFileOptions options() {
        OpenFileOptions o;
        o.filter = "flash文件|*.swf";
        o.defaultExtension = "swf";
        o.initialDir = toUtf8(m_folder);
        o.title = "选择 lumora";
        // fileMustExist makes the dialog refuse names of files that do not exist, so accepting
        // movie.swf shows that the initial folder was used.
        o.hideReadOnly = o.pathMustExist = o.fileMustExist = o.enableSizing = true;
        return o;
    }
    // Types a name into the dialog's file name field and presses a button.
    static std::function<bool()> answer(const wchar_t* name, int button) {
        // The name pointer is captured as it is, so it must point to storage that outlives the
        // dialog. The string literals used by the tests do.
        return [name, button] {
            HWND dialog = FindWindowW(nullptr, L"选择 lumora");
            if (!dialog) {
                return false;
            }
            // A null name leaves the field untouched, as the cancel test needs.
            if (name) {
                // The name field is a combo box (cmb13) or an edit (edt1),
                // depending on the dialog's template.
                SendMessageW(dialog, CDM_SETCONTROLTEXT, 0x047c, reinterpret_cast<LPARAM>(name));
                SendMessageW(dialog, CDM_SETCONTROLTEXT, 0x0480, reinterpret_cast<LPARAM>(name));
            }
            PostMessageW(dialog, WM_COMMAND, button, 0);
            return true;
        };
    }

    std::wstring m_folder;
};

// The name is typed with its extension: Wine's dialog, unlike Windows',
// refuses a name that exists only with the default extension added when
// the file must exist, so that rule is left to Windows.
TEST_F(OpenFileDialogTest, TheChosenFileComesBackWithItsFolder) {
    ModalDriver driver(answer(L"movie.swf", IDOK));
    const auto chosen = sys().openFileDialog(options());
    EXPECT_TRUE(driver.done());
    ASSERT_TRUE(chosen);
    // Case is ignored because the dialog may return the path in another case than the folder was
    // made with.
    EXPECT_EQ(_wcsicmp(toWide(*chosen).c_str(), (m_folder + L"\\movie.swf").c_str()), 0) << *chosen;
}

TEST_F(OpenFileDialogTest, CancelGivesNothing) {
    ModalDriver driver(answer(nullptr, IDCANCEL));
    // Cancelling must give an empty result, not an empty path.
    EXPECT_FALSE(sys().openFileDialog(options()));
    EXPECT_TRUE(driver.done());
}

}  // namespace
}  // namespace platform::win32::test
