#include "engine/script/String.h"

#include <cstring>
#include <new>

#include "engine/script/AtomTable.h"
#include "engine/script/Utf8.h"

namespace engine::script {

String::String(std::string_view text) : m_rep(text.empty() ? nullptr : allocate(text)) {}

String String::concat(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return String();
  Rep* rep = allocate(a.size() + b.size());
  if (!a.empty()) std::memcpy(rep->data, a.data(), a.size());
  if (!b.empty()) std::memcpy(rep->data + a.size(), b.data(), b.size());
  return String(rep);
}

String::Rep* String::allocate(size_t size) {
  void* memory = ::operator new(offsetof(Rep, data) + size + 1);
  Rep* rep = static_cast<Rep*>(memory);
  rep->refs = 1;
  rep->hash = 0;
  rep->size = size;
  rep->table = nullptr;
  rep->folded = nullptr;
  rep->data[size] = '\0';
  return rep;
}

String::Rep* String::allocate(std::string_view text) {
  Rep* rep = allocate(text.size());
  if (!text.empty()) std::memcpy(rep->data, text.data(), text.size());
  return rep;
}

void String::release() {
  if (!m_rep || --m_rep->refs != 0) return;
  Rep* rep = m_rep;
  m_rep = nullptr;
  if (rep->table) rep->table->forget(rep);
  // Drops the reference the atom held on its folded atom.
  if (rep->folded && rep->folded != rep) String dropped(rep->folded);
  ::operator delete(rep);
}

// ---------------------------------------------------------------------------

AtomTable::~AtomTable() {
  for (auto& [text, rep] : m_atoms) rep->table = nullptr;
}

String AtomTable::intern(std::string_view text) {
  if (text.empty()) return String();
  auto it = m_atoms.find(text);
  if (it != m_atoms.end()) {
    ++it->second->refs;
    return String(it->second);
  }
  String::Rep* rep = String::allocate(text);
  rep->table = this;
  m_atoms.emplace(std::string_view(rep->data, rep->size), rep);
  bool lower = true;
  bool ascii = true;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') lower = false;
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  }
  // Names other than ASCII fold through the same table as toLowerCase.
  std::string folded;
  if (!ascii) {
    folded = toLowerText(text, true);
    lower = folded == text;
  }
  if (lower) {
    rep->folded = rep;
  } else {
    if (ascii) {
      folded.assign(text);
      for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    String atom = intern(folded);
    rep->folded = atom.m_rep;
    atom.m_rep = nullptr;  // the reference moves into rep->folded
  }
  return String(rep);
}

void AtomTable::forget(String::Rep* rep) { m_atoms.erase(std::string_view(rep->data, rep->size)); }

}  // namespace engine::script
