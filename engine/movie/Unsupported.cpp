/*
 * Names the kinds of unsupported features for messages and keeps a movie's bounded list of them,
 * each entry found again through a per-kind index mapping its name to a position in the entry
 * vector.
 */
#include "engine/movie/Unsupported.h"

namespace engine::movie {

const char* unsupportedKindName(UnsupportedKind kind) {
  switch (kind) {
    case UnsupportedKind::ActionScript3: return "ActionScript 3";
    case UnsupportedKind::Video: return "video";
    case UnsupportedKind::SoundFormat: return "sound format";
    case UnsupportedKind::DamagedStream: return "damaged stream";
    case UnsupportedKind::Limit: return "limit";
    case UnsupportedKind::Action: return "action";
    case UnsupportedKind::Function: return "function";
    case UnsupportedKind::Class: return "class";
    case UnsupportedKind::Method: return "method";
    case UnsupportedKind::Property: return "property";
  }
  // Reached only for a value outside the enumerators, since the switch covers each one.
  return "unknown";
}

std::string Unsupported::text() const { return std::string(unsupportedKindName(kind)) + " " + name; }

std::string Unsupported::textWithCount() const {
  // A count of 1 reads " (once)" and a count of 3 reads " (3 times)".
  return text() + (count == 1 ? " (once)" : " (" + std::to_string(count) + " times)");
}

bool UnsupportedList::add(UnsupportedKind kind, std::string_view name, uint64_t times) {
  // Names are cut before the lookup, so two long names sharing their first 160 bytes count as one
  // entry.
  if (name.size() > kMaxNameLength) name = name.substr(0, kMaxNameLength);
  Index& index = m_index[size_t(kind)];
  if (auto it = index.find(name); it != index.end()) {
    m_entries[it->second].count += times;
    return false;
  }
  // Once full, a new name only adds its times to the last entry, which is the Limit marker pushed
  // below.
  if (m_entries.size() >= kMaxEntries) {
    m_entries.back().count += times;
    return false;
  }
  // With 63 entries the 64th slot takes the marker instead of the name, and that name is never
  // indexed, so later meetings of it also land on the marker.
  if (m_entries.size() == kMaxEntries - 1) {
    // The last place tells that more were met than are listed.
    m_entries.push_back({UnsupportedKind::Limit, "more unsupported features than are listed", times});
    return false;
  }
  index.emplace(std::string(name), m_entries.size());
  m_entries.push_back({kind, std::string(name), times});
  return true;
}

}  // namespace engine::movie
