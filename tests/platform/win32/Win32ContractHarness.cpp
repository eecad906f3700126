// The contract cases run against the real System, under Wine here and on
// Windows alike. Set-up and inspection use the Windows API directly.

#include "tests/platform/contract/ContractHarness.h"

#include "platform/win32/WindowsApi.h"

#include <aclapi.h>

#include <stdexcept>

#include "platform/win32/TextConversion.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Win32System.h"

namespace platform::contract {
namespace {

using namespace platform::win32;

// The message carries GetLastError; for APIs that return a status instead, callers store it with
// SetLastError before calling this.
void check(bool ok, const std::string& what) {
    if (!ok) {
        throw std::runtime_error(what + " failed (error " + std::to_string(GetLastError()) + ")");
    }
}

// A DACL that lets everyone read and list, or do everything. Under Wine the
// server turns it into the Unix mode of the folder.
void setFolderAccess(const std::wstring& path, bool writable) {
    EXPLICIT_ACCESSW access{};
    // Read-only access keeps read and execute, so the folder can still be listed and traversed.
    access.grfAccessPermissions = writable ? GENERIC_ALL : (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE);
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    // The trustee name needs a writable buffer, so the literal is copied into an array.
    wchar_t everyone[] = L"EVERYONE";
    access.Trustee.ptstrName = everyone;
    PACL acl = nullptr;
    check(SetEntriesInAclW(1, &access, nullptr, &acl) == ERROR_SUCCESS, "SetEntriesInAcl");
    // SetEntriesInAclW allocates the ACL; `owner` releases it on every path, including when a
    // later check throws.
    UniqueLocalMemory owner(reinterpret_cast<HLOCAL>(acl));
    std::wstring mutablePath = path;
    // The protected flag stops entries inherited from the parent from applying, so only the entry
    // built here decides access.
    const DWORD status = SetNamedSecurityInfoW(mutablePath.data(), SE_FILE_OBJECT,
                                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                               nullptr, nullptr, acl, nullptr);
    // SetNamedSecurityInfoW reports its error as a return value, which is stored so that check()
    // can include it.
    SetLastError(status);
    check(status == ERROR_SUCCESS, "SetNamedSecurityInfo");
}

bool runningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // The export is looked up rather than called; its presence alone marks Wine.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Under Wine a folder's access list does not reach the Unix side, and its
// mode is what the kernel checks: the mode is set with chmod, which Wine
// starts as a Unix program. The command ends by creating a marker file,
// whose appearance tells that it has run.
void setUnixMode(const std::wstring& path, const char* mode) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    // Resolved at run time, since the export exists only under Wine; check() throws when it is
    // missing.
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    check(unixName != nullptr, "wine_get_unix_file_name");
    char* unixPath = unixName(path.c_str());
    check(unixPath != nullptr, "wine_get_unix_file_name");
    const std::wstring folder = toWide(unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);  // Wine allocates the name on the process heap
    // The marker lies beside the folder, under the same name plus a suffix.
    const std::wstring marker = path + L".chmod-done";
    // Runs /bin/sh -c "chmod MODE 'folder' && touch 'folder.chmod-done'" on the Unix path; the
    // touch runs only if chmod succeeded.
    std::wstring command = L"/bin/sh -c \"chmod " + toWide(mode) + L" '" + folder + L"' && touch '" + folder +
                           L".chmod-done'\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // The shell is started through the Z: drive, which this path assumes reaches the Unix root.
    check(CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process),
          "CreateProcess /bin/sh");
    // The handles are closed at once; completion is judged by the marker, not by waiting on the
    // process.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Waits at most 1000 times 10 ms, about ten seconds; if the marker never appears, DeleteFileW
    // fails and check() throws.
    for (int i = 0; i < 1000 && GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
        Sleep(10);
    }
    check(DeleteFileW(marker.c_str()), "chmod through /bin/sh");
}

void setFolderWritable(const std::wstring& path, bool writable) {
    setFolderAccess(path, writable);
    if (runningUnderWine()) {
        // 555 takes write permission away from everyone; 755 gives it back to the owner.
        setUnixMode(path, writable ? "755" : "555");
    }
}

// Removes a folder and everything in it, read-only entries and locked
// folders included.
void removeTree(const std::wstring& path) {
    // Full access is granted first so that a folder locked by makeFolderUnwritable can be listed
    // and emptied.
    setFolderAccess(path, true);
    WIN32_FIND_DATAW found{};
    UniqueFind search(FindFirstFileW((path + L"\\*").c_str(), &found));
    if (search) {
        do {
            const std::wstring name = found.cFileName;
            // Skipping "." and ".." keeps the recursion from revisiting the folder or climbing to
            // its parent.
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring full = path + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(full);
            } else {
                // Clearing the read-only attribute first lets DeleteFileW remove such a file;
                // failures here are ignored.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(search.get(), &found));
    }
    // The search handle is closed before the folder itself is removed; removal failures are not
    // reported.
    search.reset();
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

std::wstring uniqueName(const wchar_t* prefix) {
    static unsigned s_counter = 0;
    // The process id and a per-process counter give names such as prefix1234-1, then prefix1234-2,
    // distinct within a run and between processes running together.
    return std::wstring(prefix) + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++s_counter);
}

std::wstring tempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring path(buffer, length);
    while (!path.empty() && path.back() == L'\\') {
        path.pop_back();
    }
    return path;
}

// Whether a folder made unwritable refuses a new file for this process:
// always on Windows, under Wine only without root's file-access override.
bool probeRefusal() {
    // Creates a scratch folder, locks it, tries to create a file in it, then unlocks and removes
    // it; the result is only whether creation was refused.
    const std::wstring folder = tempFolder() + L"\\" + uniqueName(L"lumora-probe-");
    check(CreateDirectoryW(folder.c_str(), nullptr), "CreateDirectory");
    setFolderWritable(folder, false);
    UniqueFile file(CreateFileW((folder + L"\\probe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    // CREATE_NEW makes the probe fail on any existing file as well as on a refused write.
    const bool refused = !file;
    file.reset();
    setFolderWritable(folder, true);
    removeTree(folder);
    return refused;
}

class Win32ContractHarness : public ContractHarness {
public:
    ~Win32ContractHarness() override {
        // Locked folders are unlocked first, since under Wine removeTree's access change alone
        // does not restore the Unix mode that chmod removed.
        for (const std::wstring& folder : m_lockedFolders) {
            setFolderWritable(folder, true);
        }
        if (!m_sandbox.empty()) {
            removeTree(m_sandbox);
        }
        if (!m_registryKey.empty()) {
            // Only the case's own key is deleted; the shared parent key is left in place.
            RegDeleteTreeW(HKEY_CURRENT_USER, m_registryKey.c_str());
            RegDeleteKeyW(HKEY_CURRENT_USER, m_registryKey.c_str());
        }
    }

    System& system() override { return m_system; }

    // The sandbox is created on the first call only; later calls return the same folder in UTF-8.
    std::string sandbox() override {
        if (m_sandbox.empty()) {
            m_sandbox = tempFolder() + L"\\" + uniqueName(L"lumora-contract-");
            check(CreateDirectoryW(m_sandbox.c_str(), nullptr), "CreateDirectory");
        }
        return toUtf8(m_sandbox);
    }

    void makeFile(const std::string& path, const std::string& bytes, std::uint32_t attributes,
                  FileTime lastWriteTime) override {
        const std::wstring wide = toWide(path);
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only file is replaced too
        {
            // CREATE_ALWAYS truncates an existing file to the given bytes.
            UniqueFile file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
            check(bool(file), "CreateFile " + path);
            DWORD written = 0;
            check(WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                      written == bytes.size(),
                  "WriteFile " + path);
        }
        {
            // The time is set on a handle opened after writing, so that
            // closing the written file cannot move it again.
            UniqueFile file(CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            check(bool(file), "CreateFile for its time " + path);
            // The 64-bit time is split into FILETIME's low and high halves: 0x0000000100000002
            // gives low 2, high 1.
            const FILETIME time{DWORD(lastWriteTime & 0xFFFFFFFFu), DWORD(lastWriteTime >> 32)};
            // Only the last-write time is changed; creation and access times are passed as null.
            check(SetFileTime(file.get(), nullptr, nullptr, &time), "SetFileTime " + path);
        }
        // Attributes are set last, so a read-only attribute cannot block the writing or the time
        // change above.
        check(SetFileAttributesW(wide.c_str(), attributes), "SetFileAttributes " + path);
    }

    void makeFolder(const std::string& path) override {
        check(CreateDirectoryW(toWide(path).c_str(), nullptr), "CreateDirectory " + path);
    }

    std::optional<std::string> readFile(const std::string& path) override {
        UniqueFile file(CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        // A file that cannot be opened gives nullopt; a read error ends the loop and returns what
        // was read so far.
        if (!file) {
            return std::nullopt;
        }
        std::string bytes;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) {
            bytes.append(buffer, got);
        }
        return bytes;
    }

    void makeFolderUnwritable(const std::string& path) override {
        setFolderWritable(toWide(path), false);
        // Recorded so that the destructor can unlock the folder before the sandbox is removed.
        m_lockedFolders.push_back(toWide(path));
    }

    std::string registrySandbox() override {
        if (m_registryKey.empty()) {
            // The key path is relative to HKEY_CURRENT_USER and unique for each harness.
            m_registryKey = L"Software\\LumoraContract\\" + uniqueName(L"case-");
            HKEY key = nullptr;
            const LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, m_registryKey.c_str(), 0, nullptr, 0,
                                                KEY_ALL_ACCESS, nullptr, &key, nullptr);
            SetLastError(DWORD(status));
            check(status == ERROR_SUCCESS, "RegCreateKeyEx");
            // The key is only created here; setRegistryValue opens it again by name.
            RegCloseKey(key);
        }
        return toUtf8(m_registryKey);
    }

    void setRegistryValue(const std::string& keyUnderCurrentUser, const std::string& name,
                          const RegistryValue& value) override {
        UniqueKey key;
        HKEY opened = nullptr;
        LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, toWide(keyUnderCurrentUser).c_str(), 0, KEY_SET_VALUE, &opened);
        key.reset(opened);
        SetLastError(DWORD(status));
        check(status == ERROR_SUCCESS, "RegOpenKeyEx");
        // Texts cross the seam in UTF-8; the registry keeps them in UTF-16.
        std::vector<BYTE> data(value.data.begin(), value.data.end());
        // For the three text types the UTF-8 bytes are converted to UTF-16: two ASCII bytes become
        // four bytes. Other types are written byte for byte.
        if (value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ) {
            const std::wstring text =
                toWide(std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size()));
            const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
            data.assign(bytes, bytes + text.size() * sizeof(wchar_t));
        }
        status = RegSetValueExW(key.get(), toWide(name).c_str(), 0, value.type, data.data(), DWORD(data.size()));
        SetLastError(DWORD(status));
        check(status == ERROR_SUCCESS, "RegSetValueEx");
    }

    bool underWine() const override { return runningUnderWine(); }

    bool refusesWritesToFolders() const override {
        // A function-local static runs the probe once per process, on the first call, and every
        // harness shares its answer.
        static const bool s_refuses = probeRefusal();
        return s_refuses;
    }

private:
    Win32System m_system;
    std::wstring m_sandbox;
    std::wstring m_registryKey;
    std::vector<std::wstring> m_lockedFolders;
};

}  // namespace

// Each call returns a new harness with its own sandbox and registry key, both created on first
// use.
std::unique_ptr<ContractHarness> makeContractHarness() { return std::make_unique<Win32ContractHarness>(); }

}  // namespace platform::contract
