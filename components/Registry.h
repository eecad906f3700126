#pragma once

// Reading the registry.

#include <cstdint>
#include <string>

#include "components/Classes.h"

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// One open key at a time under RootKey (HKEY_CURRENT_USER by default).
// Keys are only opened, never made: OpenKey with CanCreate on a missing
// key fails like without it. Reading a value that is missing, too long
// for its kind or of another kind raises ERegistryException.
class TRegistry : public TObject {
public:
    TRegistry();
    ~TRegistry() override;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    std::uintptr_t RootKey() const { return FRootKey; }
    void SetRootKey(std::uintptr_t Value);
    // A path starting with "\" is taken from the root; any other from the
    // key now open. True when the key is open.
    bool OpenKey(const std::string& Key, bool CanCreate = false);
    void CloseKey();
    std::uintptr_t CurrentKey() const { return FCurrentKey; }
    const std::string& CurrentPath() const { return FCurrentPath; }
    bool KeyExists(const std::string& Key);

    bool ValueExists(const std::string& Name);
    // A 4-byte integer (REG_DWORD).
    int ReadInteger(const std::string& Name);
    bool ReadBool(const std::string& Name) { return ReadInteger(Name) != 0; }
    // A text value (REG_SZ or REG_EXPAND_SZ), without its terminating zero.
    std::string ReadString(const std::string& Name);

private:
    std::string FullPath(const std::string& Key) const;
    std::uintptr_t FRootKey;
    std::uintptr_t FCurrentKey = 0;
    std::string FCurrentPath;
};
