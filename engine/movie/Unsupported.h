#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::movie {

// What a movie uses that the engine cannot play, by kind.
enum class UnsupportedKind : uint8_t {
  ActionScript3,  // DoABC code or the FileAttributes flag asking for it
  Video,          // video streams and their frames
  SoundFormat,    // a sound coded in a format the engine does not decode
  DamagedStream,  // a cut or corrupt file or tag stream
  Limit,          // a bound of the engine reached (the movie asked for more)
  Action,         // an action record the script machine does not run
  Function,       // a built-in global function the machine lacks
  Class,          // a built-in class or global object the machine lacks
  Method,         // a built-in method the machine lacks
  Property,       // a built-in property the machine lacks
};

// "ActionScript 3", "video", "method", ...
const char* unsupportedKindName(UnsupportedKind kind);

struct Unsupported {
  UnsupportedKind kind = UnsupportedKind::Action;
  std::string name;
  uint64_t count = 0;  // times met

  // "method MovieClip.attachBitmap"
  std::string text() const;
  // "method MovieClip.attachBitmap (3 times)"
  std::string textWithCount() const;
};

// The list a movie keeps: one entry per kind and name, in the order first
// met, with how often each was met. A movie may meet thousands of distinct
// names (every frame a new one, or a damaged file everywhere), so the list
// is bounded; once full, new names are dropped and the last entry says so.
class UnsupportedList {
public:
  static constexpr size_t kMaxEntries = 64;
  static constexpr size_t kMaxNameLength = 160;

  // True when this is the first time the kind and name are met.
  bool add(UnsupportedKind kind, std::string_view name, uint64_t times = 1);
  const std::vector<Unsupported>& entries() const { return m_entries; }
  bool empty() const { return m_entries.empty(); }

private:
  // Lookups by view: a script may meet the same missing name millions of
  // times in a frame, and each costs no allocation.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  using Index = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;

  std::vector<Unsupported> m_entries;
  std::array<Index, size_t(UnsupportedKind::Property) + 1> m_index;
};

}  // namespace engine::movie
