#pragma once

// The simulated System: every service the application asks of Windows,
// answered from in-memory state that tests set up and read back, with the
// calls that matter written to the CallLog.
//
// Where it follows Windows and where Wine differs:
// - Profile files follow Windows (see ProfileFile.h): edits in place, a
//   bare file name (no "\", "/" or ":") lies in the Windows folder, a read
//   returns at most bufferSize - 1 bytes (the default too, its trailing
//   blanks cut), a write into an unwritable folder or over a read-only file
//   returns false with last error 5, a write into a missing folder false
//   with 3. The flush call (no section, key or value) returns false, as
//   Windows documents ("always returns FALSE after flushing") and as Wine
//   does. No section with a key or value: false, last error 87. Reading
//   never creates a file. Wine instead rewrites the whole file on each
//   write; compare by meaning when the two matter.
// - File attribute words are stored as given, so the normal (128),
//   compressed (2048) and not-content-indexed (8192) words that Wine cannot
//   set can be modelled. A file the application writes gets archive (32).
// - CopyFile keeps the source's last-write time exactly (Windows and Wine
//   agree); DeleteFile refuses a read-only file with error 5.
// - FileTimeToLocalFileTime adds the clock's one fixed offset (today's
//   offset, as on Windows and Wine).
// - ExitWindowsEx never ends anything: it is logged, and on the NT platform
//   it fails with error 1314 unless the shutdown privilege was enabled
//   through AdjustTokenPrivileges.
// - LoadLibrary finds only libraries that tests registered (addLibrary); a
//   bare name is looked for in the program's folder, the system folder, the
//   Windows folder and the current folder, in that order.
//
// Defaults: Windows folder C:\WINDOWS, system folder C:\WINDOWS\system32,
// module C:\Program Files\Lumora\saver.scr, no arguments, platform id 2
// (NT), shell requests answered 42, message boxes answered IDOK, the
// open-file dialog cancelled, the process holding the shutdown privilege, a
// sound device (see HeadlessWaveOut.h).

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/System.h"
#include "platform/headless/CallLog.h"
#include "platform/headless/HeadlessWaveOut.h"
#include "platform/headless/VirtualClock.h"
#include "platform/headless/VirtualFileSystem.h"
#include "platform/headless/VirtualRegistry.h"

namespace platform {

class HeadlessSystem : public System {
public:
    HeadlessSystem(VirtualClock& clock, CallLog& log);

    // ---- System ----
    std::vector<std::string> commandLineArguments() const override { return m_arguments; }
    std::string moduleFileName() const override { return m_moduleFileName; }
    std::uint32_t platformId() const override { return m_platformId; }
    std::uint32_t lastError() const override { return m_lastError; }
    std::string systemDirectory() const override { return m_systemDirectory; }
    std::string windowsDirectory() const override { return m_windowsDirectory; }
    std::string currentDirectory() const override { return m_files.currentDirectory(); }
    std::vector<FindEntry> findFiles(const std::string& pattern) const override;
    std::optional<std::uint32_t> fileAttributes(const std::string& path) const override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool deleteFile(const std::string& path) override;
    FileTime fileTimeToLocal(FileTime utc) const override { return m_clock.toLocal(utc); }
    std::optional<std::uint32_t> fileTimeToDosDateTime(FileTime local) const override;
    std::string getProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                 const std::string& fileName, std::uint32_t bufferSize) override;
    bool writeProfileString(const std::optional<std::string>& section, const std::optional<std::string>& key,
                            const std::optional<std::string>& value, const std::string& fileName) override;
    std::optional<std::uintptr_t> openKey(std::uintptr_t root, const std::string& path) override;
    std::optional<RegistryValue> queryValue(std::uintptr_t key, const std::string& name) override;
    void closeKey(std::uintptr_t key) override { m_registry.close(key); }
    LibraryHandle loadLibrary(const std::string& path) override;
    ProcAddress procAddress(LibraryHandle library, const std::string& name) override;
    void freeLibrary(LibraryHandle library) override;
    PwdChangePasswordProc pwdChangePassword(ProcAddress entry) override;
    VerifyScreenSavePwdProc verifyScreenSavePwd(ProcAddress entry) override;
    std::intptr_t shellExecute(WindowHandle owner, const std::string& verb, const std::string& file,
                               const std::string& parameters, const std::string& directory, int showCommand) override;
    bool setScreenSaverRunning(bool running) override;
    KernelHandle openProcessToken(std::uint32_t access) override;
    std::optional<std::uint64_t> lookupPrivilegeValue(const std::string& name) override;
    bool adjustTokenPrivileges(KernelHandle token, std::uint64_t luid, std::uint32_t attributes) override;
    void closeHandle(KernelHandle handle) override;
    bool exitWindows(std::uint32_t flags, std::uint32_t reason) override;
    LocalTime localTime() const override { return m_clock.localNow(); }
    std::uint32_t tickCount() const override { return m_clock.tickCount(); }
    int messageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   std::uint32_t type) override;
    std::optional<std::string> openFileDialog(const OpenFileOptions& options) override;
    std::unique_ptr<WaveOut> openWaveOut(std::uint32_t rate, std::string& error) override;

    // ---- Test API: files ----
    VirtualFileSystem& files() { return m_files; }
    const VirtualFileSystem& files() const { return m_files; }
    // Without a time, entries get the clock's current UTC time.
    void addFile(const std::string& path, const std::string& bytes,
                 std::uint32_t attributes = win::FILE_ATTRIBUTE_ARCHIVE,
                 std::optional<FileTime> lastWriteTime = std::nullopt);
    void addFolder(const std::string& path, std::optional<FileTime> lastWriteTime = std::nullopt);
    bool setAttributes(const std::string& path, std::uint32_t attributes) { return m_files.setAttributes(path, attributes); }
    bool setLastWriteTime(const std::string& path, FileTime t) { return m_files.setLastWriteTime(path, t); }
    // A folder whose entries cannot be created, replaced or deleted (error 5).
    bool setFolderReadOnly(const std::string& folder, bool readOnly = true) {
        return m_files.setFolderWritable(folder, !readOnly);
    }
    // The bytes of a file; none when there is no such file.
    std::optional<std::string> readFile(const std::string& path) const;
    bool exists(const std::string& path) const { return m_files.exists(path); }
    // Throws std::invalid_argument for a folder that does not exist.
    void setCurrentDirectory(const std::string& folder);
    void setListingOrder(const std::string& folder, std::vector<std::string> names) {
        m_files.setListingOrder(folder, std::move(names));
    }

    // ---- Test API: process and folders ----
    void setArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    // Splits at blanks; double quotes group and are dropped; no escapes
    // (a backslash is an ordinary character). "" gives an empty argument.
    void setCommandLine(const std::string& arguments);
    void setModuleFileName(const std::string& path) { m_moduleFileName = path; }
    // The folders are created when missing; an empty system folder models
    // GetSystemDirectory failing.
    void setWindowsDirectory(const std::string& path);
    void setSystemDirectory(const std::string& path);
    void setPlatformId(std::uint32_t id) { m_platformId = id; }
    void setLastError(std::uint32_t error) { m_lastError = error; }

    // ---- Test API: registry ----
    VirtualRegistry& registry() { return m_registry; }
    void setRegistryDword(std::uintptr_t root, const std::string& key, const std::string& name, std::uint32_t value) {
        m_registry.setDword(root, key, name, value);
    }
    void setRegistryString(std::uintptr_t root, const std::string& key, const std::string& name,
                           const std::string& value) {
        m_registry.setString(root, key, name, value);
    }
    void setRegistryValue(std::uintptr_t root, const std::string& key, const std::string& name, RegistryValue value) {
        m_registry.setValue(root, key, name, std::move(value));
    }

    // ---- Test API: libraries ----
    // An exported entry of a registered library; each kind answers through
    // the seam's typed call of the same name (the other stays empty).
    struct LibraryEntry {
        VerifyScreenSavePwdProc verifyScreenSavePwd;
        PwdChangePasswordProc pwdChangePassword;
    };
    static LibraryEntry verifyEntry(bool answer);
    static LibraryEntry verifyEntry(VerifyScreenSavePwdProc answer);
    static LibraryEntry pwdChangeEntry(std::uint32_t result = 0);
    // Registers a library at a full path (entry names are case-sensitive,
    // as GetProcAddress's).
    void addLibrary(const std::string& path, std::map<std::string, LibraryEntry> entries);
    // The two password libraries in the system folder: PASSWORD.CPL with
    // VerifyScreenSavePwd answering `passwordAccepted`, MPR.DLL with
    // PwdChangePasswordA returning 0.
    void addPasswordLibraries(bool passwordAccepted);
    // How many libraries are loaded now (each counted once).
    int loadedLibraryCount() const;

    // ---- Test API: scripted answers and state ----
    // Answers are taken in order; when none is queued the handler (if set)
    // decides, else the default (IDOK; cancel for the dialog).
    void queueMessageBoxResult(int id) { m_messageBoxResults.push_back(id); }
    void setMessageBoxHandler(std::function<int(const CallRecord&)> handler) { m_messageBoxHandler = std::move(handler); }
    void queueOpenFileResult(std::optional<std::string> path) { m_openFileResults.push_back(std::move(path)); }
    void setOpenFileHandler(std::function<std::optional<std::string>(const OpenFileOptions&)> handler) {
        m_openFileHandler = std::move(handler);
    }
    void setShellExecuteResult(std::intptr_t result) { m_shellResult = result; }
    void setOpenProcessTokenFails(bool fails) { m_tokenFails = fails; }
    void setLookupPrivilegeFails(bool fails) { m_lookupFails = fails; }
    // Without the privilege, AdjustTokenPrivileges succeeds but leaves last
    // error 1300 (not all assigned), as for an ordinary account.
    void setShutdownPrivilegeHeld(bool held) { m_privilegeHeld = held; }
    bool shutdownPrivilegeEnabled() const { return m_privilegeEnabled; }
    bool screenSaverRunning() const { return m_screenSaverRunning; }
    // The sound device: present by default; what was played through it.
    void setSoundDevice(bool present) { m_soundDevice = present; }
    const HeadlessSound& sound() const { return *m_sound; }
    std::size_t openKernelHandles() const { return m_tokens.size(); }

private:
    struct Library {
        std::string path;
        LibraryHandle handle = 0;
        int references = 0;
        std::vector<std::pair<std::string, LibraryEntry>> entries;
    };
    std::string profilePath(const std::string& fileName) const;
    Library* libraryByHandle(LibraryHandle handle);
    const LibraryEntry* entryAt(ProcAddress address, std::string* name = nullptr);
    void fail(std::uint32_t error) const { m_lastError = error; }

    VirtualClock& m_clock;
    CallLog& m_log;
    bool m_soundDevice = true;
    std::shared_ptr<HeadlessSound> m_sound = std::make_shared<HeadlessSound>();
    VirtualFileSystem m_files;
    VirtualRegistry m_registry;

    std::vector<std::string> m_arguments;
    std::string m_moduleFileName = "C:\\Program Files\\Lumora\\saver.scr";
    std::string m_windowsDirectory = "C:\\WINDOWS";
    std::string m_systemDirectory = "C:\\WINDOWS\\system32";
    std::uint32_t m_platformId = win::VER_PLATFORM_WIN32_NT;
    mutable std::uint32_t m_lastError = 0;

    std::map<std::string, Library> m_libraries;  // by upper-cased full path

    std::deque<int> m_messageBoxResults;
    std::function<int(const CallRecord&)> m_messageBoxHandler;
    std::deque<std::optional<std::string>> m_openFileResults;
    std::function<std::optional<std::string>(const OpenFileOptions&)> m_openFileHandler;
    std::intptr_t m_shellResult = 42;
    bool m_screenSaverRunning = false;
    bool m_tokenFails = false;
    bool m_lookupFails = false;
    bool m_privilegeHeld = true;
    bool m_privilegeEnabled = false;
    std::map<KernelHandle, bool> m_tokens;
    KernelHandle m_nextToken = 0x2000;
};

}  // namespace platform
