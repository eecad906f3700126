#include "platform/win32/Win32System.h"

#include "platform/win32/WindowsApi.h"

#include <algorithm>

#include "platform/win32/CallbackGuard.h"
#include "platform/win32/TextConversion.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Win32WaveOut.h"

// Index:
//   process and folders
//   files
//   profile files and the registry
//   libraries, shell and switches
//   power-off, time and dialogs

namespace platform::win32 {

namespace {

// A null pointer for an empty text, where the API gives "none" a meaning of
// its own (the default verb, no parameters, the current folder...).
const wchar_t* orNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

// The text of a call that fills a buffer and returns the length it needs
// when the buffer is too small (GetSystemDirectory and friends).
template <typename Call>
std::string bufferedText(Call call) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const UINT length = call(buffer.data(), UINT(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return toUtf8(buffer);
        }
        buffer.assign(std::size_t(length) + 1, L'\0');
    }
    return {};
}

FileTime fromFileTime(const FILETIME& t) { return (FileTime(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

FILETIME toFileTime(FileTime t) { return FILETIME{DWORD(t & 0xFFFFFFFFu), DWORD(t >> 32)}; }

// Registry texts are stored in UTF-16; across the seam they are UTF-8,
// with their zeros (the terminator, the separators of a multi-string)
// kept where they stand. An odd last byte is dropped.
std::vector<std::uint8_t> utf8OfStoredText(const std::vector<std::uint8_t>& stored) {
    std::wstring text(stored.size() / 2, L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = wchar_t(stored[2 * i] | (stored[2 * i + 1] << 8));
    }
    const std::string utf8 = toUtf8(text);
    return std::vector<std::uint8_t>(utf8.begin(), utf8.end());
}

// Profile values are read through a wide buffer of at most this many
// characters, whatever size the caller asks for.
constexpr std::uint32_t kMaxProfileChars = 1u << 20;

}  // namespace

Win32System::Win32System() = default;
Win32System::~Win32System() = default;

// ---- process and folders ----------------------------------------------------

std::vector<std::string> Win32System::commandLineArguments() const {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    UniqueLocalMemory owner(reinterpret_cast<HLOCAL>(argv));
    std::vector<std::string> arguments;
    for (int i = 1; argv && i < count; ++i) {
        arguments.push_back(toUtf8(argv[i]));
    }
    return arguments;
}

std::string Win32System::moduleFileName() const {
    std::wstring buffer(MAX_PATH, L'\0');
    while (buffer.size() <= 32768) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return toUtf8(buffer);
        }
        buffer.assign(buffer.size() * 2, L'\0');
    }
    return {};
}

std::uint32_t Win32System::platformId() const {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL ok = GetVersionExW(&info);
#pragma GCC diagnostic pop
    return ok ? std::uint32_t(info.dwPlatformId) : 0;
}

std::uint32_t Win32System::lastError() const { return std::uint32_t(GetLastError()); }

std::string Win32System::systemDirectory() const {
    return bufferedText([](wchar_t* b, UINT n) { return GetSystemDirectoryW(b, n); });
}

std::string Win32System::windowsDirectory() const {
    return bufferedText([](wchar_t* b, UINT n) { return GetWindowsDirectoryW(b, n); });
}

std::string Win32System::currentDirectory() const {
    return bufferedText([](wchar_t* b, UINT n) { return UINT(GetCurrentDirectoryW(n, b)); });
}

// ---- files --------------------------------------------------------------------

std::vector<FindEntry> Win32System::findFiles(const std::string& pattern) const {
    std::vector<FindEntry> entries;
    WIN32_FIND_DATAW found{};
    UniqueFind search(FindFirstFileW(toWide(pattern).c_str(), &found));
    if (!search) {
        return entries;
    }
    do {
        entries.push_back(
            FindEntry{toUtf8(found.cFileName), std::uint32_t(found.dwFileAttributes), fromFileTime(found.ftLastWriteTime)});
    } while (FindNextFileW(search.get(), &found));
    return entries;
}

std::optional<std::uint32_t> Win32System::fileAttributes(const std::string& path) const {
    const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    return std::uint32_t(attributes);
}

bool Win32System::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    return CopyFileW(toWide(from).c_str(), toWide(to).c_str(), failIfExists ? TRUE : FALSE) != FALSE;
}

bool Win32System::deleteFile(const std::string& path) { return DeleteFileW(toWide(path).c_str()) != FALSE; }

FileTime Win32System::fileTimeToLocal(FileTime utc) const {
    const FILETIME in = toFileTime(utc);
    FILETIME out{};
    if (!FileTimeToLocalFileTime(&in, &out)) {
        return utc;
    }
    return fromFileTime(out);
}

std::optional<std::uint32_t> Win32System::fileTimeToDosDateTime(FileTime local) const {
    // The packed year has seven bits: 1980 to 2107. Wine's conversion wraps
    // later years around instead of failing as Windows does, so the end of
    // the range is checked here.
    constexpr FileTime kFirst2108 = FileTime(185177) * 86400 * 10'000'000;  // 2108-01-01, in days since 1601
    if (local >= kFirst2108) {
        return std::nullopt;
    }
    const FILETIME in = toFileTime(local);
    WORD date = 0;
    WORD time = 0;
    if (!FileTimeToDosDateTime(&in, &date, &time)) {
        return std::nullopt;
    }
    return (std::uint32_t(date) << 16) | time;
}

// ---- profile files and the registry -----------------------------------------

std::string Win32System::getProfileString(const std::string& section, const std::string& key,
                                          const std::string& defaultValue, const std::string& fileName,
                                          std::uint32_t bufferSize) {
    if (bufferSize == 0) {
        return {};
    }
    // A byte of the file is at most one character, so bufferSize characters
    // hold every value that can fit in bufferSize - 1 bytes.
    const DWORD chars = std::min(bufferSize, kMaxProfileChars);
    std::wstring buffer(chars, L'\0');
    const DWORD length = GetPrivateProfileStringW(toWide(section).c_str(), toWide(key).c_str(),
                                                  toWide(defaultValue).c_str(), buffer.data(), chars,
                                                  toWide(fileName).c_str());
    buffer.resize(std::min<DWORD>(length, chars));
    const std::string ansi = toAnsi(buffer);
    if (ansi.size() < bufferSize) {
        return toUtf8(buffer);
    }
    // Longer in the code page than the caller's buffer: cut where the ANSI
    // call would, on a character boundary.
    return toUtf8(fromAnsi(cutAnsi(ansi, bufferSize - 1)));
}

bool Win32System::writeProfileString(const std::optional<std::string>& section, const std::optional<std::string>& key,
                                     const std::optional<std::string>& value, const std::string& fileName) {
    const std::wstring s = section ? toWide(*section) : std::wstring();
    const std::wstring k = key ? toWide(*key) : std::wstring();
    const std::wstring v = value ? toWide(*value) : std::wstring();
    return WritePrivateProfileStringW(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr,
                                      value ? v.c_str() : nullptr, toWide(fileName).c_str()) != FALSE;
}

std::optional<std::uintptr_t> Win32System::openKey(std::uintptr_t root, const std::string& path) {
    // Opens an existing key only; the application reads and never creates.
    HKEY key = nullptr;
    const LONG status =
        RegOpenKeyExW(reinterpret_cast<HKEY>(root), toWide(path).c_str(), 0, KEY_READ, &key);
    SetLastError(DWORD(status));
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::uintptr_t(key);
}

std::optional<RegistryValue> Win32System::queryValue(std::uintptr_t key, const std::string& name) {
    const std::wstring valueName = toWide(name);
    HKEY hkey = reinterpret_cast<HKEY>(key);
    DWORD type = 0;
    DWORD size = 0;
    LONG status = RegQueryValueExW(hkey, valueName.c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between the two calls; try again a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
            break;
        }
        if (size > kMaxValueBytes) {
            return std::nullopt;
        }
        RegistryValue value;
        value.data.resize(size);
        DWORD got = size;
        status = RegQueryValueExW(hkey, valueName.c_str(), nullptr, &type, value.data.empty() ? nullptr : value.data.data(),
                                  &got);
        if (status == ERROR_SUCCESS) {
            value.type = type;
            value.data.resize(std::min(got, size));
            if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
                value.data = utf8OfStoredText(value.data);
            }
            return value;
        }
        size = got;
    }
    SetLastError(DWORD(status));
    return std::nullopt;
}

void Win32System::closeKey(std::uintptr_t key) { RegCloseKey(reinterpret_cast<HKEY>(key)); }

// ---- libraries, shell and switches --------------------------------------------

LibraryHandle Win32System::loadLibrary(const std::string& path) {
    return LibraryHandle(LoadLibraryW(toWide(path).c_str()));
}

ProcAddress Win32System::procAddress(LibraryHandle library, const std::string& name) {
    if (!library) {
        return 0;
    }
    // Export names are plain ASCII byte strings.
    return ProcAddress(GetProcAddress(reinterpret_cast<HMODULE>(library), name.c_str()));
}

void Win32System::freeLibrary(LibraryHandle library) {
    if (library) {
        FreeLibrary(reinterpret_cast<HMODULE>(library));
    }
}

PwdChangePasswordProc Win32System::pwdChangePassword(ProcAddress entry) {
    if (!entry) {
        return {};
    }
    using Entry = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);
    const auto call = reinterpret_cast<Entry>(entry);
    return [call](const std::string& provider, WindowHandle owner, std::uint32_t reserved1, std::uint32_t reserved2) {
        // The entry takes an ANSI string.
        const std::string ansi = toAnsi(toWide(provider));
        const DWORD result = call(ansi.c_str(), reinterpret_cast<HWND>(owner), reserved1, reserved2);
        rethrowParkedException();  // the dialog runs a modal loop
        return std::uint32_t(result);
    };
}

VerifyScreenSavePwdProc Win32System::verifyScreenSavePwd(ProcAddress entry) {
    if (!entry) {
        return {};
    }
    using Entry = BOOL(WINAPI*)(HWND);
    const auto call = reinterpret_cast<Entry>(entry);
    return [call](WindowHandle owner) {
        const BOOL result = call(reinterpret_cast<HWND>(owner));
        rethrowParkedException();
        return result != FALSE;
    };
}

std::intptr_t Win32System::shellExecute(WindowHandle owner, const std::string& verb, const std::string& file,
                                        const std::string& parameters, const std::string& directory,
                                        int showCommand) {
    const std::wstring v = toWide(verb);
    const std::wstring f = toWide(file);
    const std::wstring p = toWide(parameters);
    const std::wstring d = toWide(directory);
    HINSTANCE result = ShellExecuteW(reinterpret_cast<HWND>(owner), orNull(v), f.c_str(), orNull(p), orNull(d),
                                     showCommand);
    rethrowParkedException();
    return std::intptr_t(result);
}

bool Win32System::setScreenSaverRunning(bool running) {
    BOOL previous = FALSE;  // handed back by the call, not used
    return SystemParametersInfoW(SPI_SCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0) != FALSE;
}

// ---- power-off, time and dialogs ----------------------------------------------

KernelHandle Win32System::openProcessToken(std::uint32_t access) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), access, &token)) {
        return 0;
    }
    return KernelHandle(token);
}

std::optional<std::uint64_t> Win32System::lookupPrivilegeValue(const std::string& name) {
    LUID luid{};
    if (!LookupPrivilegeValueW(nullptr, toWide(name).c_str(), &luid)) {
        return std::nullopt;
    }
    return (std::uint64_t(std::uint32_t(luid.HighPart)) << 32) | luid.LowPart;
}

bool Win32System::adjustTokenPrivileges(KernelHandle token, std::uint64_t luid, std::uint32_t attributes) {
    TOKEN_PRIVILEGES state{};
    state.PrivilegeCount = 1;
    state.Privileges[0].Luid.LowPart = DWORD(luid & 0xFFFFFFFFu);
    state.Privileges[0].Luid.HighPart = LONG(luid >> 32);
    state.Privileges[0].Attributes = attributes;
    // The previous state goes to a buffer of 16 bytes, room for one entry.
    alignas(TOKEN_PRIVILEGES) unsigned char previous[16] = {};
    static_assert(sizeof(previous) >= sizeof(TOKEN_PRIVILEGES));
    DWORD returned = 0;
    // Success with ERROR_NOT_ALL_ASSIGNED is told by GetLastError only; the
    // caller asks lastError() next.
    return AdjustTokenPrivileges(reinterpret_cast<HANDLE>(token), FALSE, &state, sizeof(previous),
                                 reinterpret_cast<PTOKEN_PRIVILEGES>(previous), &returned) != FALSE;
}

void Win32System::closeHandle(KernelHandle handle) {
    if (handle) {
        CloseHandle(reinterpret_cast<HANDLE>(handle));
    }
}

bool Win32System::exitWindows(std::uint32_t flags, std::uint32_t reason) {
    return ExitWindowsEx(flags, reason) != FALSE;
}

LocalTime Win32System::localTime() const {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return LocalTime{t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

std::uint32_t Win32System::tickCount() const { return std::uint32_t(GetTickCount()); }

std::unique_ptr<WaveOut> Win32System::openWaveOut(std::uint32_t rate, std::string& error) {
    return openWin32WaveOut(rate, error);
}

int Win32System::messageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                            std::uint32_t type) {
    const int result =
        MessageBoxW(reinterpret_cast<HWND>(owner), toWide(text).c_str(), toWide(caption).c_str(), type);
    rethrowParkedException();  // the box's own loop dispatches our windows' messages
    return result;
}

std::wstring Win32System::filterList(const std::string& filter) {
    if (filter.empty()) {
        return {};
    }
    std::wstring list = toWide(filter);
    std::replace(list.begin(), list.end(), L'|', L'\0');
    list.push_back(L'\0');
    list.push_back(L'\0');
    return list;
}

std::optional<std::string> Win32System::openFileDialog(const OpenFileOptions& options) {
    const std::wstring filter = filterList(options.filter);
    const std::wstring initialDir = toWide(options.initialDir);
    const std::wstring title = toWide(options.title);
    const std::wstring defaultExtension = toWide(options.defaultExtension);
    std::wstring file(32768, L'\0');
    toWide(options.fileName).copy(file.data(), file.size() - 1);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = reinterpret_cast<HWND>(options.owner);
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = orNull(initialDir);
    ofn.lpstrTitle = orNull(title);
    ofn.lpstrDefExt = orNull(defaultExtension);
    ofn.Flags = OFN_EXPLORER;
    if (options.hideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
    if (options.pathMustExist) ofn.Flags |= OFN_PATHMUSTEXIST;
    if (options.fileMustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
    if (options.enableSizing) ofn.Flags |= OFN_ENABLESIZING;

    const BOOL chosen = GetOpenFileNameW(&ofn);
    rethrowParkedException();
    if (!chosen) {
        return std::nullopt;
    }
    file.resize(file.find(L'\0'));
    return toUtf8(file);
}

}  // namespace platform::win32
