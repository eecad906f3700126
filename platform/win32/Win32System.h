#pragma once

// The system services over kernel32, advapi32, shell32 and comdlg32,
// through the wide API. The profile functions keep a file without a
// byte-order mark in the system code page, so the bytes a value may take
// are counted in that code page.

#include <string>

#include "platform/System.h"

namespace platform::win32 {

class Win32System : public System {
public:
    Win32System();
    ~Win32System() override;

    std::vector<std::string> commandLineArguments() const override;
    std::string moduleFileName() const override;
    std::uint32_t platformId() const override;
    std::uint32_t lastError() const override;

    std::string systemDirectory() const override;
    std::string windowsDirectory() const override;
    std::string currentDirectory() const override;

    std::vector<FindEntry> findFiles(const std::string& pattern) const override;
    std::optional<std::uint32_t> fileAttributes(const std::string& path) const override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool deleteFile(const std::string& path) override;
    FileTime fileTimeToLocal(FileTime utc) const override;
    std::optional<std::uint32_t> fileTimeToDosDateTime(FileTime local) const override;

    std::string getProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue, const std::string& fileName,
                                 std::uint32_t bufferSize) override;
    bool writeProfileString(const std::optional<std::string>& section, const std::optional<std::string>& key,
                            const std::optional<std::string>& value, const std::string& fileName) override;

    std::optional<std::uintptr_t> openKey(std::uintptr_t root, const std::string& path) override;
    std::optional<RegistryValue> queryValue(std::uintptr_t key, const std::string& name) override;
    void closeKey(std::uintptr_t key) override;

    LibraryHandle loadLibrary(const std::string& path) override;
    ProcAddress procAddress(LibraryHandle library, const std::string& name) override;
    void freeLibrary(LibraryHandle library) override;
    PwdChangePasswordProc pwdChangePassword(ProcAddress entry) override;
    VerifyScreenSavePwdProc verifyScreenSavePwd(ProcAddress entry) override;

    std::intptr_t shellExecute(WindowHandle owner, const std::string& verb, const std::string& file,
                               const std::string& parameters, const std::string& directory,
                               int showCommand) override;
    bool setScreenSaverRunning(bool running) override;

    KernelHandle openProcessToken(std::uint32_t access) override;
    std::optional<std::uint64_t> lookupPrivilegeValue(const std::string& name) override;
    bool adjustTokenPrivileges(KernelHandle token, std::uint64_t luid, std::uint32_t attributes) override;
    void closeHandle(KernelHandle handle) override;
    bool exitWindows(std::uint32_t flags, std::uint32_t reason) override;

    LocalTime localTime() const override;
    std::uint32_t tickCount() const override;
    std::unique_ptr<WaveOut> openWaveOut(std::uint32_t rate, std::string& error) override;

    int messageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   std::uint32_t type) override;
    std::optional<std::string> openFileDialog(const OpenFileOptions& options) override;

    // The open-file dialog's filter: "name|pattern|name|pattern" as the class
    // library writes it, as the list of zero-terminated strings that ends in
    // an empty one (so the result holds the final two zeros).
    static std::wstring filterList(const std::string& filter);

    // The largest registry value read; a longer one is refused.
    static constexpr std::uint32_t kMaxValueBytes = 1u << 20;
};

}  // namespace platform::win32
