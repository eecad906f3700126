/*
 * Provides the helpers shared by the Windows backend tests: a message pump over a WindowSystem, a
 * timer-driven driver that polls while a modal loop runs, the child mode that records the
 * process's folder and arguments in a file, line reading, the temp folder path, and the test
 * program's entry. ModalDriver keeps its state in file-scope globals that the timer callback
 * reads, so only one driver can be active at a time, and its callback runs only while the creating
 * thread dispatches messages. main reads the raw command line and either runs the child mode or
 * hands the arguments to Google Test.
 */
#include "tests/platform/win32/TestSupport.h"

#include <gtest/gtest.h>

#include "platform/Backend.h"
#include "platform/win32/TextConversion.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Win32Backend.h"

namespace platform::win32::test {

void pump(WindowSystem& windows, DWORD ms) {
    // The end time is taken before the first drain; with `ms` 0 the body runs exactly once,
    // draining the queue without sleeping.
    const DWORD end = GetTickCount() + ms;
    do {
        Message m;
        while (windows.peekMessage(m)) {
            windows.translateMessage(m);
            windows.dispatchMessage(m);
        }
        // Sleeping between drains keeps a timed pump from spinning while it waits for messages to
        // arrive.
        if (ms) {
            Sleep(5);
        }
    } while (ms && GetTickCount() < end);
}

namespace {

// A thread timer's callback gets no user pointer, so the active driver's poll, tick count and
// result live here.
std::function<bool()> g_poll;
int g_ticks = 0;
bool g_done = false;

// Once the driver has given up, every dialog box of this thread is
// cancelled, so that a test that went wrong fails instead of waiting.
BOOL CALLBACK cancelDialog(HWND window, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770") {
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
    return TRUE;
}

void CALLBACK modalTick(HWND, UINT, UINT_PTR, DWORD) {
    // At one tick per 50 ms, 200 ticks is about ten seconds; from then on every tick cancels the
    // thread's dialogs again and `poll` is no longer called.
    if (++g_ticks > 200) {
        EnumThreadWindows(GetCurrentThreadId(), cancelDialog, 0);
        return;
    }
    // The result latches: once `poll` has returned true it is not called again.
    if (!g_done) {
        g_done = g_poll();
    }
}

}  // namespace

ModalDriver::ModalDriver(std::function<bool()> poll) {
    g_poll = std::move(poll);
    g_ticks = 0;
    g_done = false;
    // With no window, SetTimer returns a new id and the WM_TIMER messages go to this thread's
    // queue, so the callback also runs from inside a modal loop's own dispatching.
    m_timer = SetTimer(nullptr, 0, 50, modalTick);
}

ModalDriver::~ModalDriver() {
    KillTimer(nullptr, m_timer);
    // Clearing the poll releases whatever it captured once the driver is gone.
    g_poll = nullptr;
}

bool ModalDriver::done() const { return g_done; }

// Only argv[2], the output file, is taken from `argv`; the arguments written are the ones the
// backend's System reports.
int runChildMode(int argc, wchar_t** argv) {
    std::string text;
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    text += toUtf8(folder) + "\n";
    Win32Backend backend;
    for (const std::string& argument : backend.system().commandLineArguments()) {
        text += argument + "\n";
    }
    // CREATE_ALWAYS replaces an existing file, so the file holds only this run's lines.
    UniqueFile file(CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), text.data(), DWORD(text.size()), &written, nullptr);
    return 0;
}

std::vector<std::string> readLines(const std::wstring& path) {
    // The wide share mode lets the file be read while another handle still has it open.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::vector<std::string> lines;
    if (!file) {
        return lines;
    }
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    // Splits on '\n' only: "a\n\nb\n" gives "a", "" and "b"; a final newline adds no empty line,
    // and any '\r' stays in its line.
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

std::wstring tempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    // The string takes the length GetTempPathW returns; trailing backslashes are stripped so
    // callers can append "\\" and a name.
    std::wstring path(buffer, GetTempPathW(MAX_PATH + 1, buffer));
    while (!path.empty() && path.back() == L'\\') {
        path.pop_back();
    }
    return path;
}

}  // namespace platform::win32::test

// The test program's entry: the child mode, or the tests.
int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // The argument array from CommandLineToArgvW is released through `owner` when main returns.
    platform::win32::UniqueLocalMemory owner(reinterpret_cast<HLOCAL>(argv));
    // Child mode needs at least the flag and the output file, as in "prog --child-args FILE
    // ARGS...".
    if (argc >= 3 && std::wstring(argv[1]) == L"--child-args") {
        return platform::win32::test::runChildMode(argc, argv);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(platform::win32::toUtf8(argv[i]));
    }
    // Google Test takes a null-terminated `char**`; the pointers point into `arguments`, which
    // must outlive InitGoogleTest.
    std::vector<char*> pointers;
    for (std::string& a : arguments) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    // InitGoogleTest removes the flags it recognises and lowers `gtestArgc` to match.
    int gtestArgc = argc;
    testing::InitGoogleTest(&gtestArgc, pointers.data());
    return RUN_ALL_TESTS();
}
