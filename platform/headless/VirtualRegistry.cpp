/*
 * Keeps an in-memory key tree as a flat map from upper-cased "ROOT\PATH" strings to value maps. A
 * parent exists only as its own entry, and subkeys are found by string prefix. The set-up calls
 * (addKey, setValue and its typed helpers) create entries, every ancestor included. open turns a
 * predefined root, or a handle it returned earlier, plus a relative path into a new numbered
 * handle recorded in m_handles. query maps that handle back to its key string and looks up the
 * folded value name, and close forgets the handle.
 */
#include "platform/headless/VirtualRegistry.h"

#include <stdexcept>

namespace platform {

namespace {

// Upper-cases ASCII letters only and passes every other byte through, so "Desktop" and "DESKTOP"
// are one name but non-ASCII UTF-8 names match only byte for byte.
std::string fold(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return s;
}

// The predefined root values double as the top-level names in m_keys; any other value gives
// nullptr, which open and findKey take as "look in m_handles instead".
const char* rootName(std::uintptr_t root) {
    switch (root) {
    case win::HKEY_CLASSES_ROOT: return "HKCR";
    case win::HKEY_CURRENT_USER: return "HKCU";
    case win::HKEY_LOCAL_MACHINE: return "HKLM";
    case 0x80000003u: return "HKU";
    default: return nullptr;
    }
}

}  // namespace

VirtualRegistry::VirtualRegistry() {
    for (std::uintptr_t root : {win::HKEY_CLASSES_ROOT, win::HKEY_CURRENT_USER, win::HKEY_LOCAL_MACHINE,
                                std::uintptr_t(0x80000003u)}) {
        // operator[] default-constructs each root's entry, so every root exists as a key even
        // without subkeys and open(root, "") succeeds.
        m_keys[rootName(root)];
    }
    addKey(win::HKEY_CURRENT_USER, "Control Panel\\Desktop");
    addKey(win::HKEY_CURRENT_USER, "Software");
    addKey(win::HKEY_LOCAL_MACHINE, "Software");
}

// Example: HKEY_CURRENT_USER with "Control Panel\Desktop" gives "HKCU\CONTROL PANEL\DESKTOP". An
// empty path names the root itself. "\Software", "Software\" and "A\\B" give nullopt. Only
// predefined roots are accepted here, not open handles.
std::optional<std::string> VirtualRegistry::keyOf(std::uintptr_t root, const std::string& path) {
    const char* name = rootName(root);
    if (!name) {
        return std::nullopt;
    }
    if (path.empty()) {
        return std::string(name);
    }
    if (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos) {
        return std::nullopt;
    }
    return std::string(name) + "\\" + fold(path);
}

void VirtualRegistry::addKey(std::uintptr_t root, const std::string& path) {
    const auto key = keyOf(root, path);
    if (!key) {
        throw std::invalid_argument("bad registry key: " + path);
    }
    // Each backslash ends an ancestor: for "HKCU\CONTROL PANEL\DESKTOP" this inserts "HKCU", then
    // "HKCU\CONTROL PANEL", and the next line inserts the key itself; operator[] leaves existing
    // entries and their values as they were, so adding a key twice changes nothing.
    for (std::size_t slash = key->find('\\'); slash != std::string::npos; slash = key->find('\\', slash + 1)) {
        m_keys[key->substr(0, slash)];
    }
    m_keys[*key];
}

void VirtualRegistry::setValue(std::uintptr_t root, const std::string& path, const std::string& name,
                               RegistryValue value) {
    addKey(root, path);
    // addKey has already thrown on a bad path, so keyOf cannot give nullopt here; a value with the
    // same folded name is replaced.
    m_keys[*keyOf(root, path)].values[fold(name)] = std::move(value);
}

void VirtualRegistry::setDword(std::uintptr_t root, const std::string& path, const std::string& name,
                               std::uint32_t value) {
    RegistryValue v;
    v.type = win::REG_DWORD;
    // Little-endian: 0x12345678 is stored as the bytes 78 56 34 12.
    for (int i = 0; i < 4; ++i) {
        v.data.push_back(std::uint8_t(value >> (8 * i)));
    }
    setValue(root, path, name, std::move(v));
}

void VirtualRegistry::setString(std::uintptr_t root, const std::string& path, const std::string& name,
                                const std::string& value) {
    RegistryValue v;
    v.type = win::REG_SZ;
    v.data.assign(value.begin(), value.end());
    v.data.push_back(0);
    setValue(root, path, name, std::move(v));
}

bool VirtualRegistry::removeKey(std::uintptr_t root, const std::string& path) {
    const auto key = keyOf(root, path);
    // The empty-path check keeps a root from being removed.
    if (!key || path.empty() || !m_keys.count(*key)) {
        return false;
    }
    // The trailing backslash keeps removing "HKCU\SOFT" from also removing a sibling such as
    // "HKCU\SOFTWARE"; erase returns the next iterator, so the loop goes on from there.
    const std::string prefix = *key + "\\";
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (it->first == *key || it->first.compare(0, prefix.size(), prefix) == 0) {
            it = m_keys.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

bool VirtualRegistry::keyExists(std::uintptr_t root, const std::string& path) const {
    const auto key = keyOf(root, path);
    return key && m_keys.count(*key);
}

std::optional<std::uintptr_t> VirtualRegistry::open(std::uintptr_t root, const std::string& path) {
    std::string base;
    if (rootName(root)) {
        base = rootName(root);
    } else if (const auto it = m_handles.find(root); it != m_handles.end()) {
        base = it->second;
    } else {
        return std::nullopt;
    }
    if (!path.empty() && (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos)) {
        return std::nullopt;
    }
    // When root is an open handle, path is relative to that handle's key.
    const std::string key = path.empty() ? base : base + "\\" + fold(path);
    if (!m_keys.count(key)) {
        return std::nullopt;
    }
    // Handles start at 0x1000 and rise by 4; m_nextHandle only grows, so every open gets a new
    // number even when it names the same key.
    const std::uintptr_t handle = m_nextHandle;
    m_nextHandle += 4;
    m_handles[handle] = key;
    return handle;
}

// Gives nullptr for an unknown or closed handle, and for a handle whose key was removed after it
// was opened, since the handle holds only the key's string.
const VirtualRegistry::Key* VirtualRegistry::findKey(std::uintptr_t handle) const {
    std::string key;
    if (rootName(handle)) {
        key = rootName(handle);
    } else if (const auto it = m_handles.find(handle); it != m_handles.end()) {
        key = it->second;
    } else {
        return nullptr;
    }
    const auto it = m_keys.find(key);
    return it == m_keys.end() ? nullptr : &it->second;
}

std::optional<RegistryValue> VirtualRegistry::query(std::uintptr_t key, const std::string& name) const {
    const Key* k = findKey(key);
    if (!k) {
        return std::nullopt;
    }
    const auto it = k->values.find(fold(name));
    if (it == k->values.end()) {
        return std::nullopt;
    }
    // The value is returned as a copy, so later changes to the registry do not reach it.
    return it->second;
}

// A predefined root or an unknown number erases nothing.
void VirtualRegistry::close(std::uintptr_t key) { m_handles.erase(key); }

}  // namespace platform
