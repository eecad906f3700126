#pragma once

#include <memory>
#include <vector>

#include "engine/movie/DisplayObject.h"

namespace engine::movie {

// The children of a clip, kept in depth order (lowest first, the order
// they are drawn in). At most one object per depth.
class DisplayList {
public:
  using Entries = std::vector<std::unique_ptr<DisplayObject>>;

  DisplayObject* at(int depth) const;
  // Puts the object at its depth; returns the one it replaced, if any.
  std::unique_ptr<DisplayObject> insert(std::unique_ptr<DisplayObject> object);
  std::unique_ptr<DisplayObject> remove(int depth);

  bool empty() const { return m_entries.empty(); }
  size_t size() const { return m_entries.size(); }
  Entries::const_iterator begin() const { return m_entries.begin(); }
  Entries::const_iterator end() const { return m_entries.end(); }

private:
  Entries::iterator lowerBound(int depth);
  Entries::const_iterator lowerBound(int depth) const;

  Entries m_entries;
};

}  // namespace engine::movie
