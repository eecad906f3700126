#pragma once

// An in-memory registry: keys under the predefined roots, values with a
// type and bytes. Key paths use backslashes; key and value names match
// without regard to the case of ASCII letters. It starts with the keys a
// fresh Windows (and Wine) profile has that the application looks at:
// HKEY_CURRENT_USER\Control Panel\Desktop, without any ScreenSave* value.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/System.h"

namespace platform {

class VirtualRegistry {
public:
    VirtualRegistry();

    // Test set-up. Keys are made as needed, parents included.
    void addKey(std::uintptr_t root, const std::string& path);
    void setValue(std::uintptr_t root, const std::string& path, const std::string& name, RegistryValue value);
    void setDword(std::uintptr_t root, const std::string& path, const std::string& name, std::uint32_t value);
    // REG_SZ, stored with its terminating zero as Windows stores it.
    void setString(std::uintptr_t root, const std::string& path, const std::string& name, const std::string& value);
    bool removeKey(std::uintptr_t root, const std::string& path);  // with its subkeys
    bool keyExists(std::uintptr_t root, const std::string& path) const;

    // The seam's calls. A predefined root is itself an open key. Paths with
    // an empty component (a leading, doubled or trailing backslash) name no
    // key, as RegOpenKeyEx refuses them.
    std::optional<std::uintptr_t> open(std::uintptr_t root, const std::string& path);
    std::optional<RegistryValue> query(std::uintptr_t key, const std::string& name) const;
    void close(std::uintptr_t key);
    std::size_t openHandles() const { return m_handles.size(); }

private:
    struct Key {
        std::map<std::string, RegistryValue> values;  // by upper-cased name
    };
    static std::optional<std::string> keyOf(std::uintptr_t root, const std::string& path);
    const Key* findKey(std::uintptr_t handle) const;

    std::map<std::string, Key> m_keys;              // by "ROOT\PATH", upper-cased
    std::map<std::uintptr_t, std::string> m_handles;  // open handle -> key
    std::uintptr_t m_nextHandle = 0x1000;
};

}  // namespace platform
