#pragma once

// The system services the application calls, each with the meaning of the
// Windows call it stands for. Paths and texts are UTF-8 on this side; the
// real backend speaks the wide API, and the profile functions keep files in
// the system code page, as Windows does for a file without a byte-order
// mark.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/WaveOut.h"

namespace platform {

struct RegistryValue {
    std::uint32_t type = 0;          // REG_*
    std::vector<std::uint8_t> data;  // as stored
};

struct OpenFileOptions {
    WindowHandle owner = 0;
    std::string filter;            // "name|pattern" pairs, as the class library writes them
    std::string defaultExtension;  // without the dot
    std::string fileName;          // initial file name (full path or empty)
    std::string initialDir;
    std::string title;
    bool hideReadOnly = false;
    bool pathMustExist = false;
    bool fileMustExist = false;
    bool enableSizing = false;
};

// An entry of a library loaded at run time, typed by what it is.
using PwdChangePasswordProc = std::function<std::uint32_t(const std::string& provider, WindowHandle owner,
                                                          std::uint32_t reserved1, std::uint32_t reserved2)>;
using VerifyScreenSavePwdProc = std::function<bool(WindowHandle owner)>;

class System {
public:
    virtual ~System() = default;

    // Process.
    virtual std::vector<std::string> commandLineArguments() const = 0;  // without the program name
    virtual std::string moduleFileName() const = 0;                     // GetModuleFileName(NULL)
    virtual std::uint32_t platformId() const = 0;                       // GetVersionEx's dwPlatformId
    virtual std::uint32_t lastError() const = 0;                        // GetLastError

    // Folders.
    virtual std::string systemDirectory() const = 0;   // GetSystemDirectory; empty on failure
    virtual std::string windowsDirectory() const = 0;  // GetWindowsDirectory
    virtual std::string currentDirectory() const = 0;

    // Files. A pattern may hold * and ? in its last component.
    virtual std::vector<FindEntry> findFiles(const std::string& pattern) const = 0;
    virtual std::optional<std::uint32_t> fileAttributes(const std::string& path) const = 0;  // none: no such entry
    virtual bool copyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;
    virtual bool deleteFile(const std::string& path) = 0;
    virtual FileTime fileTimeToLocal(FileTime utc) const = 0;  // FileTimeToLocalFileTime
    // FileTimeToDosDateTime packed as date << 16 | time; none when the time
    // cannot be packed (before 1980 or after 2107).
    virtual std::optional<std::uint32_t> fileTimeToDosDateTime(FileTime local) const = 0;

    // Private profile (INI) files. A bare file name lies in the Windows
    // folder. The read returns at most bufferSize - 1 bytes. The write
    // returns false on failure; with no section, key and value it flushes.
    virtual std::string getProfileString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue, const std::string& fileName,
                                         std::uint32_t bufferSize) = 0;
    virtual bool writeProfileString(const std::optional<std::string>& section, const std::optional<std::string>& key,
                                    const std::optional<std::string>& value, const std::string& fileName) = 0;

    // Registry (no creation of keys is needed by the application).
    virtual std::optional<std::uintptr_t> openKey(std::uintptr_t root, const std::string& path) = 0;
    virtual std::optional<RegistryValue> queryValue(std::uintptr_t key, const std::string& name) = 0;
    virtual void closeKey(std::uintptr_t key) = 0;

    // Libraries loaded at run time and the two entries the saver uses.
    virtual LibraryHandle loadLibrary(const std::string& path) = 0;
    virtual ProcAddress procAddress(LibraryHandle library, const std::string& name) = 0;
    virtual void freeLibrary(LibraryHandle library) = 0;
    virtual PwdChangePasswordProc pwdChangePassword(ProcAddress entry) = 0;
    virtual VerifyScreenSavePwdProc verifyScreenSavePwd(ProcAddress entry) = 0;

    // Shell and system switches.
    virtual std::intptr_t shellExecute(WindowHandle owner, const std::string& verb, const std::string& file,
                                       const std::string& parameters, const std::string& directory,
                                       int showCommand) = 0;
    // SystemParametersInfo(SPI_SCREENSAVERRUNNING, on, &old, 0).
    virtual bool setScreenSaverRunning(bool running) = 0;

    // Power-off.
    virtual KernelHandle openProcessToken(std::uint32_t access) = 0;  // 0 on failure
    virtual std::optional<std::uint64_t> lookupPrivilegeValue(const std::string& name) = 0;
    virtual bool adjustTokenPrivileges(KernelHandle token, std::uint64_t luid, std::uint32_t attributes) = 0;
    virtual void closeHandle(KernelHandle handle) = 0;
    virtual bool exitWindows(std::uint32_t flags, std::uint32_t reason) = 0;

    // Time.
    virtual LocalTime localTime() const = 0;
    virtual std::uint32_t tickCount() const = 0;  // milliseconds since start

    // Sound: the default output device at `rate` frames per second, 16-bit
    // stereo. None when the machine has none (or refuses the format), with
    // the reason in `error`.
    virtual std::unique_ptr<WaveOut> openWaveOut(std::uint32_t rate, std::string& error) = 0;

    // Dialogs. messageBox returns the button id (IDOK...).
    virtual int messageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                           std::uint32_t type) = 0;
    virtual std::optional<std::string> openFileDialog(const OpenFileOptions& options) = 0;
};

}  // namespace platform
