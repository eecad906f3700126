/*
 * Keeps one registry key open at a time under a chosen root. OpenKey resolves a path against the
 * open key's path and swaps the new handle in. The Read methods query values through that handle,
 * converting them or raising ERegistryException by size and type. CloseKey, SetRootKey and the
 * destructor release the handle, so a root change never keeps the old key open.
 */
#include "components/Registry.h"

#include "platform/Backend.h"

using namespace platform::win;

TRegistry::TRegistry() : FRootKey(HKEY_CURRENT_USER) {}

TRegistry::~TRegistry() {
    try {
        CloseKey();
    } catch (...) {
    }
}

void TRegistry::SetRootKey(std::uintptr_t Value) {
    if (Value != FRootKey) {
        CloseKey();
        FRootKey = Value;
    }
}

// Example: with "Software\A" open, "B\" gives "Software\A\B" and "\B" gives "B"; trailing
// backslashes are always dropped.
std::string TRegistry::FullPath(const std::string& Key) const {
    std::string path;
    if (!Key.empty() && Key.front() == '\\') {
        path = Key.substr(1);
    } else if (!FCurrentPath.empty()) {
        path = Key.empty() ? FCurrentPath : FCurrentPath + "\\" + Key;
    } else {
        path = Key;
    }
    while (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    return path;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    (void)CanCreate;
    const std::string path = FullPath(Key);
    const auto key = platform::current().system().openKey(FRootKey, path);
    if (!key) {
        return false;
    }
    // The old key is closed only after the new one has opened, so a failed OpenKey leaves the
    // previous key and path in place.
    CloseKey();
    FCurrentKey = *key;
    FCurrentPath = path;
    return true;
}

void TRegistry::CloseKey() {
    if (FCurrentKey) {
        platform::current().system().closeKey(FCurrentKey);
        FCurrentKey = 0;
        FCurrentPath.clear();
    }
}

bool TRegistry::KeyExists(const std::string& Key) {
    auto& system = platform::current().system();
    // The key is opened and closed at once on the side, leaving the current key and path
    // untouched.
    const auto key = system.openKey(FRootKey, FullPath(Key));
    if (!key) {
        return false;
    }
    system.closeKey(*key);
    return true;
}

bool TRegistry::ValueExists(const std::string& Name) {
    return FCurrentKey && platform::current().system().queryValue(FCurrentKey, Name).has_value();
}

int TRegistry::ReadInteger(const std::string& Name) {
    const auto value = FCurrentKey ? platform::current().system().queryValue(FCurrentKey, Name) : std::nullopt;
    if (!value || value->data.size() > 4) {
        throw ERegistryException("Failed to get data for '" + Name + "'");
    }
    if (value->type != REG_DWORD) {
        throw ERegistryException("Invalid data type for '" + Name + "'");
    }
    std::uint32_t v = 0;
    // The bytes are little-endian: 01 02 00 00 gives 513, and FF FF FF FF gives -1 after the
    // signed cast.
    for (std::size_t i = 0; i < value->data.size(); ++i) {
        v |= std::uint32_t(value->data[i]) << (8 * i);
    }
    return int(std::int32_t(v));
}

std::string TRegistry::ReadString(const std::string& Name) {
    const auto value = FCurrentKey ? platform::current().system().queryValue(FCurrentKey, Name) : std::nullopt;
    if (!value) {
        throw ERegistryException("Failed to get data for '" + Name + "'");
    }
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) {
        throw ERegistryException("Invalid data type for '" + Name + "'");
    }
    std::string text(value->data.begin(), value->data.end());
    const auto zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    return text;
}
