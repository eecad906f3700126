/*
 * Simulates the Windows system services for tests over an in-memory file system, registry, library
 * table and token table, sharing the backend's virtual clock and call log. Each service checks its
 * scripted state and reports failures through fail with an error code. The calls listed in
 * CallLog.h also append a CallRecord stamped with m_clock.now(). Libraries must be registered with
 * addLibrary before loadLibrary can find them. Entry points are then reached through loadLibrary,
 * procAddress, and pwdChangePassword or verifyScreenSavePwd, whose wrappers log each invocation.
 * Profile strings are parsed from, and written back to, files in the same virtual file system.
 */
#include "platform/headless/HeadlessSystem.h"

#include <stdexcept>

#include "platform/headless/CivilTime.h"
#include "platform/headless/ProfileFile.h"

namespace platform {

namespace {

constexpr std::uint32_t kInvalidHandle = 6;
constexpr std::uint32_t kInvalidParameter = 87;
constexpr std::uint32_t kModuleNotFound = 126;
constexpr std::uint32_t kProcNotFound = 127;
constexpr std::uint32_t kNoSuchPrivilege = 1313;
constexpr std::uint32_t kPrivilegeNotHeld = 1314;
constexpr std::uint64_t kShutdownPrivilege = 19;

// Upper-cases ASCII letters only, so library paths and privilege names compare without regard to
// case; other bytes pass through unchanged.
std::string fold(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return s;
}

// A name with no slash, backslash or drive colon, such as "MPR.DLL", counts as bare; "C:x.dll"
// does not.
bool isBareName(const std::string& name) { return name.find_first_of("\\/:") == std::string::npos; }

// Takes everything before the last slash of either kind, or empty when there is none:
// "C:\app\a.scr" gives "C:\app".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Creates the system folder and the module's folder in the virtual file system from the start,
// stamped with the clock's current UTC time.
HeadlessSystem::HeadlessSystem(VirtualClock& clock, CallLog& log) : m_clock(clock), m_log(log) {
    m_files.addFolder(m_systemDirectory, m_clock.utcNow());
    m_files.addFolder(folderOf(m_moduleFileName), m_clock.utcNow());
}

// ---- files ----

std::vector<FindEntry> HeadlessSystem::findFiles(const std::string& pattern) const {
    // list reports its error through the out parameter. A nonzero code goes to fail, and whatever
    // list returned is still handed back.
    std::uint32_t error = 0;
    std::vector<FindEntry> out = m_files.list(pattern, error);
    if (error) {
        fail(error);
    }
    return out;
}

std::optional<std::uint32_t> HeadlessSystem::fileAttributes(const std::string& path) const {
    const VirtualFileSystem::Entry* e = m_files.find(path);
    if (!e) {
        // A missing path yields no attributes and sets the file-not-found code.
        fail(VirtualFileSystem::kFileNotFound);
        return std::nullopt;
    }
    return e->attributes;
}

bool HeadlessSystem::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    const std::uint32_t error = m_files.copyFile(from, to, failIfExists);
    if (error) {
        // The call is logged whether or not it succeeded; its result is 1 only on success.
        fail(error);
    }
    m_log.add({Call::copyFile, 0, {from, to}, {failIfExists ? 1 : 0}, error ? 0 : 1, m_clock.now(), {}});
    return !error;
}

bool HeadlessSystem::deleteFile(const std::string& path) {
    const std::uint32_t error = m_files.deleteFile(path);
    if (error) {
        fail(error);
    }
    m_log.add({Call::deleteFile, 0, {path}, {}, error ? 0 : 1, m_clock.now(), {}});
    return !error;
}

std::optional<std::uint32_t> HeadlessSystem::fileTimeToDosDateTime(FileTime local) const {
    const auto packed = civil::dosDateTime(local);
    // A time outside the DOS range sets the invalid-parameter code, and the empty optional is
    // passed through.
    if (!packed) {
        fail(kInvalidParameter);
    }
    return packed;
}

void HeadlessSystem::addFile(const std::string& path, const std::string& bytes, std::uint32_t attributes,
                             std::optional<FileTime> lastWriteTime) {
    // Without an explicit time, the file is stamped with the clock's current UTC time.
    m_files.addFile(path, bytes, attributes, lastWriteTime.value_or(m_clock.utcNow()));
}

void HeadlessSystem::addFolder(const std::string& path, std::optional<FileTime> lastWriteTime) {
    m_files.addFolder(path, lastWriteTime.value_or(m_clock.utcNow()));
}

std::optional<std::string> HeadlessSystem::readFile(const std::string& path) const {
    std::vector<std::uint8_t> bytes;
    // readFile returns a nonzero error code on failure, so a true result here means the file could
    // not be read.
    if (m_files.readFile(path, bytes)) {
        return std::nullopt;
    }
    return std::string(bytes.begin(), bytes.end());
}

void HeadlessSystem::setCurrentDirectory(const std::string& folder) {
    // A bad test setup throws here instead of setting an error code like the simulated services
    // do.
    if (!m_files.setCurrentDirectory(folder)) {
        throw std::invalid_argument("no such folder: " + folder);
    }
}

// ---- profile files ----

std::string HeadlessSystem::profilePath(const std::string& fileName) const {
    // A bare file name lives in the Windows directory, so "app.ini" becomes that folder plus
    // "\app.ini". Any path with a separator or colon is used as given.
    return isBareName(fileName) ? m_windowsDirectory + "\\" + fileName : fileName;
}

std::string HeadlessSystem::getProfileString(const std::string& section, const std::string& key,
                                             const std::string& defaultValue, const std::string& fileName,
                                             std::uint32_t bufferSize) {
    // A missing file or a missing key leaves value empty, so the default is used.
    std::optional<std::string> value;
    if (const auto text = readFile(profilePath(fileName))) {
        value = ProfileFile(*text).value(section, key);
    }
    std::string out = value ? *value : defaultValue;
    // Trailing spaces are trimmed from the default only; a stored value comes back unchanged apart
    // from the length limit.
    if (!value) {
        while (!out.empty() && out.back() == ' ') {
            out.pop_back();
        }
    }
    // bufferSize counts the terminating null, so at most bufferSize - 1 characters are kept: with
    // size 4, "hello" becomes "hel". A zero size returns nothing before the subtraction below
    // could wrap.
    if (bufferSize == 0) {
        return {};
    }
    if (out.size() > bufferSize - 1) {
        out.resize(bufferSize - 1);
    }
    return out;
}

bool HeadlessSystem::writeProfileString(const std::optional<std::string>& section,
                                        const std::optional<std::string>& key,
                                        const std::optional<std::string>& value, const std::string& fileName) {
    // Absent arguments are logged as "<null>", so every record keeps four texts in fixed places.
    const std::string null = "<null>";
    CallRecord record{Call::writeProfileString, 0, {section.value_or(null), key.value_or(null), value.value_or(null), fileName},
                      {}, 0, m_clock.now(), {}};
    // finish stamps the result into the record and logs it, so each return path leaves exactly one
    // record.
    auto finish = [&](bool ok) {
        record.result = ok ? 1 : 0;
        m_log.add(record);
        return ok;
    };
    if (!section && !key && !value) {
        return finish(false);  // flush: nothing is cached here, and the call reports false
    }
    // A key or value given without a section is rejected with the invalid-parameter code.
    if (!section) {
        fail(kInvalidParameter);
        return finish(false);
    }
    const std::string path = profilePath(fileName);
    std::vector<std::uint8_t> bytes;
    const std::uint32_t readError = m_files.readFile(path, bytes);
    // A missing file is not an error here: the profile starts empty and the write below creates
    // the file.
    if (readError && readError != VirtualFileSystem::kFileNotFound) {
        fail(readError);
        return finish(false);
    }
    ProfileFile profile(std::string(bytes.begin(), bytes.end()));
    // An absent key erases the whole section, and an absent value erases just the key. When there
    // was nothing to erase, the file is not rewritten, yet the call still reports success.
    if (!key || !value) {
        const bool changed = key ? profile.eraseKey(*section, *key) : profile.eraseSection(*section);
        if (!changed) {
            return finish(true);
        }
    } else {
        profile.write(*section, *key, *value);
    }
    const std::string& text = profile.text();
    // The whole profile text is rewritten and stamped with the current UTC time.
    const std::uint32_t error =
        m_files.writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()), m_clock.utcNow());
    if (error) {
        fail(error);
        return finish(false);
    }
    return finish(true);
}

// ---- registry ----

std::optional<std::uintptr_t> HeadlessSystem::openKey(std::uintptr_t root, const std::string& path) {
    // A missing key sets the file-not-found code, the same code used for a missing value.
    const auto key = m_registry.open(root, path);
    if (!key) {
        fail(VirtualFileSystem::kFileNotFound);
    }
    return key;
}

std::optional<RegistryValue> HeadlessSystem::queryValue(std::uintptr_t key, const std::string& name) {
    const auto value = m_registry.query(key, name);
    if (!value) {
        fail(VirtualFileSystem::kFileNotFound);
    }
    return value;
}

// ---- libraries ----

HeadlessSystem::LibraryEntry HeadlessSystem::verifyEntry(bool answer) {
    // Wraps a fixed answer into a verifier that ignores the owner window.
    return verifyEntry([answer](WindowHandle) { return answer; });
}

HeadlessSystem::LibraryEntry HeadlessSystem::verifyEntry(VerifyScreenSavePwdProc answer) {
    LibraryEntry e;
    e.verifyScreenSavePwd = std::move(answer);
    return e;
}

HeadlessSystem::LibraryEntry HeadlessSystem::pwdChangeEntry(std::uint32_t result) {
    LibraryEntry e;
    // The scripted entry returns the same result for any provider, owner and reserved arguments.
    e.pwdChangePassword = [result](const std::string&, WindowHandle, std::uint32_t, std::uint32_t) { return result; };
    return e;
}

void HeadlessSystem::addLibrary(const std::string& path, std::map<std::string, LibraryEntry> entries) {
    // The path is resolved to its full form first. The folded full path is the map key, so later
    // loads match regardless of letter case.
    const auto full = m_files.resolve(path);
    if (!full) {
        throw std::invalid_argument("bad library path: " + path);
    }
    Library& lib = m_libraries[fold(*full)];
    lib.path = *full;
    // Handles are spaced 0x100000 apart by the map's size after insertion: the first library gets
    // 0x10100000, the second 0x10200000. Entries are copied in the map's name order, which fixes
    // each entry's index and so its procAddress.
    lib.handle = LibraryHandle(0x10000000u + 0x100000u * m_libraries.size());
    lib.entries.assign(entries.begin(), entries.end());
}

void HeadlessSystem::addPasswordLibraries(bool passwordAccepted) {
    // Both libraries go in the system directory, so a bare-name load finds them at the
    // system-directory step of loadLibrary's search.
    addLibrary(m_systemDirectory + "\\PASSWORD.CPL", {{"VerifyScreenSavePwd", verifyEntry(passwordAccepted)}});
    addLibrary(m_systemDirectory + "\\MPR.DLL", {{"PwdChangePasswordA", pwdChangeEntry(0)}});
}

int HeadlessSystem::loadedLibraryCount() const {
    int n = 0;
    for (const auto& [key, lib] : m_libraries) {
        // A library counts as loaded while its reference count is positive; registered libraries
        // that were never loaded do not count.
        n += lib.references > 0 ? 1 : 0;
    }
    return n;
}

HeadlessSystem::Library* HeadlessSystem::libraryByHandle(LibraryHandle handle) {
    for (auto& [key, lib] : m_libraries) {
        // The handle of a library with no references counts as invalid, as it does after the last
        // freeLibrary.
        if (lib.handle == handle && lib.references > 0) {
            return &lib;
        }
    }
    return nullptr;
}

LibraryHandle HeadlessSystem::loadLibrary(const std::string& path) {
    std::vector<std::string> candidates;
    // Bare names are tried in the module's folder, the system directory, the Windows directory and
    // the current directory, in that order, skipping empty folders. Other paths are tried only as
    // given.
    if (isBareName(path)) {
        for (const std::string& folder :
             {folderOf(m_moduleFileName), m_systemDirectory, m_windowsDirectory, m_files.currentDirectory()}) {
            if (!folder.empty()) {
                candidates.push_back(folder + "\\" + path);
            }
        }
    } else {
        candidates.push_back(path);
    }
    LibraryHandle handle = 0;
    for (const std::string& candidate : candidates) {
        const auto full = m_files.resolve(candidate);
        // A candidate matches only a registered library; a file that exists but was never
        // registered cannot be loaded.
        const auto it = full ? m_libraries.find(fold(*full)) : m_libraries.end();
        if (it != m_libraries.end()) {
            // The first matching candidate wins, and each successful load adds one reference.
            ++it->second.references;
            handle = it->second.handle;
            break;
        }
    }
    if (!handle) {
        fail(kModuleNotFound);
    }
    // The log keeps the path as asked, not the resolved one, with 0 as the result on failure.
    m_log.add({Call::loadLibrary, 0, {path}, {}, std::int64_t(handle), m_clock.now(), {}});
    return handle;
}

ProcAddress HeadlessSystem::procAddress(LibraryHandle library, const std::string& name) {
    ProcAddress address = 0;
    if (Library* lib = libraryByHandle(library)) {
        for (std::size_t i = 0; i < lib->entries.size(); ++i) {
            if (lib->entries[i].first == name) {
                // An entry's address is the handle plus 0x1000 plus 0x10 per entry index, so the
                // second entry of 0x10100000 sits at 0x10101010; entryAt maps this back. Entry
                // names must match in case exactly, unlike library paths.
                address = lib->handle + 0x1000 + 0x10 * i;
            }
        }
        if (!address) {
            fail(kProcNotFound);
        }
    } else {
        // An unknown or fully freed handle sets the invalid-handle code and gives address 0.
        fail(kInvalidHandle);
    }
    m_log.add({Call::procAddress, 0, {name}, {std::int64_t(library)}, std::int64_t(address), m_clock.now(), {}});
    return address;
}

void HeadlessSystem::freeLibrary(LibraryHandle library) {
    if (Library* lib = libraryByHandle(library)) {
        // Freeing only drops a reference; the library stays registered and can be loaded again.
        --lib->references;
    } else {
        fail(kInvalidHandle);
    }
    m_log.add({Call::freeLibrary, 0, {}, {std::int64_t(library)}, 0, m_clock.now(), {}});
}

// Searches every registered library for the address. Calling through an entry whose library has no
// references throws, so tests catch a call after the last free.
const HeadlessSystem::LibraryEntry* HeadlessSystem::entryAt(ProcAddress address, std::string* name) {
    for (auto& [key, lib] : m_libraries) {
        for (std::size_t i = 0; i < lib.entries.size(); ++i) {
            if (lib.handle + 0x1000 + 0x10 * i == address) {
                if (lib.references <= 0) {
                    throw std::logic_error("entry of an unloaded library called: " + lib.entries[i].first);
                }
                if (name) {
                    *name = lib.entries[i].first;
                }
                return &lib.entries[i].second;
            }
        }
    }
    return nullptr;
}

// An address that is not a password-change entry throws here, at lookup, rather than when the
// entry is called.
PwdChangePasswordProc HeadlessSystem::pwdChangePassword(ProcAddress entry) {
    const LibraryEntry* e = entryAt(entry);
    if (!e || !e->pwdChangePassword) {
        throw std::invalid_argument("not a PwdChangePasswordA entry");
    }
    PwdChangePasswordProc answer = e->pwdChangePassword;
    // The wrapper runs the scripted answer, then logs the call with its result. It captures this,
    // so it must not outlive the system.
    return [this, answer](const std::string& provider, WindowHandle owner, std::uint32_t r1, std::uint32_t r2) {
        const std::uint32_t result = answer(provider, owner, r1, r2);
        m_log.add({Call::pwdChangePassword, owner, {provider}, {r1, r2}, result, m_clock.now(), {}});
        return result;
    };
}

VerifyScreenSavePwdProc HeadlessSystem::verifyScreenSavePwd(ProcAddress entry) {
    const LibraryEntry* e = entryAt(entry);
    if (!e || !e->verifyScreenSavePwd) {
        throw std::invalid_argument("not a VerifyScreenSavePwd entry");
    }
    VerifyScreenSavePwdProc answer = e->verifyScreenSavePwd;
    return [this, answer](WindowHandle owner) {
        // The answer runs before the log entry is added, so any records the answer itself adds
        // come first.
        const bool result = answer(owner);
        m_log.add({Call::verifyScreenSavePwd, owner, {}, {}, result ? 1 : 0, m_clock.now(), {}});
        return result;
    };
}

// ---- shell, switches, power-off ----

std::intptr_t HeadlessSystem::shellExecute(WindowHandle owner, const std::string& verb, const std::string& file,
                                           const std::string& parameters, const std::string& directory,
                                           int showCommand) {
    // No program is run: the call is logged and the scripted m_shellResult is returned for every
    // request.
    m_log.add({Call::shellExecute, owner, {verb, file, parameters, directory}, {showCommand}, m_shellResult,
               m_clock.now(), {}});
    return m_shellResult;
}

bool HeadlessSystem::setScreenSaverRunning(bool running) {
    // The flag is only stored, and the call reports success.
    m_screenSaverRunning = running;
    m_log.add({Call::setScreenSaverRunning, 0, {}, {running ? 1 : 0}, 1, m_clock.now(), {}});
    return true;
}

KernelHandle HeadlessSystem::openProcessToken(std::uint32_t access) {
    KernelHandle token = 0;
    // With m_tokenFails set, no token is issued and the access-denied code is set. Otherwise
    // tokens count up by 4 from m_nextToken and stay open until closeHandle.
    if (m_tokenFails) {
        fail(VirtualFileSystem::kAccessDenied);
    } else {
        token = m_nextToken;
        m_nextToken += 4;
        m_tokens[token] = true;
    }
    m_log.add({Call::openProcessToken, 0, {}, {access}, std::int64_t(token), m_clock.now(), {}});
    return token;
}

std::optional<std::uint64_t> HeadlessSystem::lookupPrivilegeValue(const std::string& name) {
    // Names are looked up after folding to upper case, so "SeShutdownPrivilege" is found.
    static const std::map<std::string, std::uint64_t> known = {
        {"SESYSTEMTIMEPRIVILEGE", 12}, {"SEBACKUPPRIVILEGE", 17}, {"SERESTOREPRIVILEGE", 18},
        {"SESHUTDOWNPRIVILEGE", kShutdownPrivilege}, {"SEDEBUGPRIVILEGE", 20}, {"SEREMOTESHUTDOWNPRIVILEGE", 24},
    };
    std::optional<std::uint64_t> luid;
    const auto it = known.find(fold(name));
    // m_lookupFails forces the no-such-privilege failure even for a known name; the log then
    // records -1.
    if (!m_lookupFails && it != known.end()) {
        luid = it->second;
    } else {
        fail(kNoSuchPrivilege);
    }
    m_log.add({Call::lookupPrivilegeValue, 0, {name}, {}, luid ? std::int64_t(*luid) : -1, m_clock.now(), {}});
    return luid;
}

bool HeadlessSystem::adjustTokenPrivileges(KernelHandle token, std::uint64_t luid, std::uint32_t attributes) {
    bool ok = false;
    // Only tokens that were opened and not yet closed are accepted.
    if (!m_tokens.count(token)) {
        fail(kInvalidHandle);
    } else {
        ok = true;
        // Only the shutdown privilege changes state: when it is held, the enabled flag follows
        // SE_PRIVILEGE_ENABLED in attributes. When it is not held, the call still returns true but
        // leaves ERROR_NOT_ALL_ASSIGNED in m_lastError, which is set directly rather than through
        // fail.
        if (luid == kShutdownPrivilege && m_privilegeHeld) {
            m_privilegeEnabled = (attributes & win::SE_PRIVILEGE_ENABLED) != 0;
            m_lastError = win::ERROR_SUCCESS;
        } else {
            m_lastError = m_privilegeHeld ? win::ERROR_SUCCESS : win::ERROR_NOT_ALL_ASSIGNED;
        }
    }
    m_log.add({Call::adjustTokenPrivileges, 0, {}, {std::int64_t(token), std::int64_t(luid), attributes}, ok ? 1 : 0,
               m_clock.now(), {}});
    return ok;
}

void HeadlessSystem::closeHandle(KernelHandle handle) {
    // erase returns 0 for a handle that is not open, so a double close or an unknown handle sets
    // the invalid-handle code.
    if (!m_tokens.erase(handle)) {
        fail(kInvalidHandle);
    }
    m_log.add({Call::closeHandle, 0, {}, {std::int64_t(handle)}, 0, m_clock.now(), {}});
}

bool HeadlessSystem::exitWindows(std::uint32_t flags, std::uint32_t reason) {
    // Only the NT platform requires the enabled shutdown privilege; any other platform id lets the
    // call succeed. Nothing is shut down; the request is only logged.
    const bool ok = m_platformId != win::VER_PLATFORM_WIN32_NT || m_privilegeEnabled;
    if (!ok) {
        fail(kPrivilegeNotHeld);
    }
    m_log.add({Call::exitWindows, 0, {}, {flags, reason}, ok ? 1 : 0, m_clock.now(), {}});
    return ok;
}

// ---- dialogs ----

int HeadlessSystem::messageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                               std::uint32_t type) {
    // IDOK is the answer when neither queued results nor a handler are scripted.
    CallRecord record{Call::messageBox, owner, {text, caption}, {type}, win::IDOK, m_clock.now(), {}};
    // Queued results are used first, one per call in order, before the handler is consulted.
    if (!m_messageBoxResults.empty()) {
        record.result = m_messageBoxResults.front();
        m_messageBoxResults.pop_front();
    } else if (m_messageBoxHandler) {
        // The handler receives the record with owner, text, caption and type already filled in.
        record.result = m_messageBoxHandler(record);
    }
    m_log.add(record);
    return int(record.result);
}

std::optional<std::string> HeadlessSystem::openFileDialog(const OpenFileOptions& options) {
    std::optional<std::string> chosen;
    // The priority is the same as in messageBox: queued choices first, then the handler; otherwise
    // the dialog counts as cancelled.
    if (!m_openFileResults.empty()) {
        chosen = m_openFileResults.front();
        m_openFileResults.pop_front();
    } else if (m_openFileHandler) {
        chosen = m_openFileHandler(options);
    }
    // The options are kept in the record's dialog field for tests to inspect.
    m_log.add({Call::openFileDialog, options.owner, {chosen.value_or("")}, {}, chosen ? 1 : 0, m_clock.now(), options});
    return chosen;
}

// ---- process and folders ----

void HeadlessSystem::setCommandLine(const std::string& arguments) {
    // Splits on unquoted spaces and tabs and drops the quote characters. A pair of quotes alone
    // still yields an empty argument, because it sets any: /c "a b" "" gives /c, a b and an empty
    // string.
    m_arguments.clear();
    std::string current;
    bool inQuotes = false;
    bool any = false;
    for (char c : arguments) {
        if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any) {
                m_arguments.push_back(current);
            }
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) {
        m_arguments.push_back(current);
    }
}

void HeadlessSystem::setWindowsDirectory(const std::string& path) {
    // An empty path is stored but creates no folder; loadLibrary's search skips it.
    m_windowsDirectory = path;
    if (!path.empty()) {
        m_files.addFolder(path, m_clock.utcNow());
    }
}

void HeadlessSystem::setSystemDirectory(const std::string& path) {
    m_systemDirectory = path;
    if (!path.empty()) {
        m_files.addFolder(path, m_clock.utcNow());
    }
}

std::unique_ptr<WaveOut> HeadlessSystem::openWaveOut(std::uint32_t rate, std::string& error) {
    // A missing device or a device whose shared m_sound state is marked open is refused with a
    // message in error. The rate is stored in that shared state before the device object is made.
    if (!m_soundDevice) {
        error = "no sound device";
        return nullptr;
    }
    if (m_sound->open) {
        error = "the sound device is in use";
        return nullptr;
    }
    m_sound->rate = rate;
    return std::make_unique<HeadlessWaveOut>(m_clock, m_sound);
}

}  // namespace platform
