#include "engine/movie/DisplayList.h"

#include <algorithm>

namespace engine::movie {

DisplayList::Entries::iterator DisplayList::lowerBound(int depth) {
  return std::lower_bound(m_entries.begin(), m_entries.end(), depth,
                          [](const auto& e, int d) { return e->depth() < d; });
}

DisplayList::Entries::const_iterator DisplayList::lowerBound(int depth) const {
  return std::lower_bound(m_entries.begin(), m_entries.end(), depth,
                          [](const auto& e, int d) { return e->depth() < d; });
}

DisplayObject* DisplayList::at(int depth) const {
  auto it = lowerBound(depth);
  return (it != m_entries.end() && (*it)->depth() == depth) ? it->get() : nullptr;
}

std::unique_ptr<DisplayObject> DisplayList::insert(std::unique_ptr<DisplayObject> object) {
  auto it = lowerBound(object->depth());
  if (it != m_entries.end() && (*it)->depth() == object->depth()) {
    std::unique_ptr<DisplayObject> old = std::move(*it);
    *it = std::move(object);
    return old;
  }
  m_entries.insert(it, std::move(object));
  return nullptr;
}

std::unique_ptr<DisplayObject> DisplayList::remove(int depth) {
  auto it = lowerBound(depth);
  if (it == m_entries.end() || (*it)->depth() != depth) return nullptr;
  std::unique_ptr<DisplayObject> old = std::move(*it);
  m_entries.erase(it);
  return old;
}

}  // namespace engine::movie
