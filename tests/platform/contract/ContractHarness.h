#pragma once

// The contract between the simulated System and the real one: one set of
// cases (the *Contract.cpp files beside this header) that every System must
// pass. Each test program links the cases with exactly one harness, which
// defines makeContractHarness(): the headless harness (native, in
// tests/platform/headless) and the Windows harness (tests/platform/win32,
// run under Wine). The cases reach the system only through platform::System
// and this interface; set-up and inspection that the System cannot do
// itself (making a file with a given attribute word and time, reading a
// file's bytes, refusing writes to a folder, setting a registry value) go
// through the harness, which does them its own way.
//
// Where Wine and Windows are known to differ, the case says so and, when
// underWine() is true, checks Wine's behaviour instead.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/System.h"

namespace platform::contract {

class ContractHarness {
public:
    virtual ~ContractHarness() = default;

    virtual System& system() = 0;

    // A fresh, empty, writable folder for the current test, as a full path
    // without a trailing backslash. The harness removes it (read-only
    // entries included) when it is destroyed.
    virtual std::string sandbox() = 0;

    // Creates (or replaces) a file with exactly these bytes, then sets its
    // attribute word and its last-write time (UTC), in that order.
    virtual void makeFile(const std::string& path, const std::string& bytes, std::uint32_t attributes,
                          FileTime lastWriteTime) = 0;
    virtual void makeFolder(const std::string& path) = 0;
    // The bytes of a file; none when it does not exist.
    virtual std::optional<std::string> readFile(const std::string& path) = 0;
    // Makes an existing folder refuse new files, replacements and deletions
    // for the user the System runs as. Only meaningful when
    // refusesWritesToFolders() is true.
    virtual void makeFolderUnwritable(const std::string& path) = 0;

    // A key under HKEY_CURRENT_USER that exists, is empty and belongs to the
    // current test; the harness removes it afterwards.
    virtual std::string registrySandbox() = 0;
    virtual void setRegistryValue(const std::string& keyUnderCurrentUser, const std::string& name,
                                  const RegistryValue& value) = 0;

    // Known differences of the system under test.
    virtual bool underWine() const = 0;
    // Whether makeFolderUnwritable() really refuses writes (under Wine only
    // when the process runs without root's file-access override).
    virtual bool refusesWritesToFolders() const = 0;
};

// Defined once per test program, by its harness: a new harness per test.
std::unique_ptr<ContractHarness> makeContractHarness();

// 100-ns intervals since 1601-01-01 of a UTC (or local) date and time:
// the days-from-civil count (Howard Hinnant's algorithm) on FILETIME's scale.
constexpr FileTime fileTimeOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int milliseconds = 0) {
    const std::int64_t y = std::int64_t(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * ((month + 9) % 12) + 2) / 5 + day - 1;
    const std::int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468 + 134774;
    const std::int64_t ms = ((days * 24 + hour) * 60 + minute) * 60000 + std::int64_t(second) * 1000 + milliseconds;
    return FileTime(ms) * 10000;
}

}  // namespace platform::contract
