#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::script {

class AtomTable;

// An immutable script string: UTF-8 bytes in one shared, reference-counted
// buffer, so that pushing, copying and storing a string costs a count, not
// a copy. The machine runs on one thread; the count is a plain integer.
//
// A string can be an atom: the one copy of its text in an AtomTable, so
// that property names compare by pointer. An atom also points at the atom
// of its text folded to lower case (toLowerCase's table), which is how names
// compare in movies before SWF 7.
class String {
public:
  String() = default;
  explicit String(std::string_view text);
  String(const String& other) : m_rep(other.m_rep) { retain(); }
  String(String&& other) noexcept : m_rep(other.m_rep) { other.m_rep = nullptr; }
  String& operator=(const String& other) {
    if (m_rep != other.m_rep) {
      other.retain();
      release();
      m_rep = other.m_rep;
    }
    return *this;
  }
  String& operator=(String&& other) noexcept {
    if (this != &other) {
      release();
      m_rep = other.m_rep;
      other.m_rep = nullptr;
    }
    return *this;
  }
  ~String() { release(); }

  std::string_view view() const {
    return m_rep ? std::string_view(m_rep->data, m_rep->size) : std::string_view();
  }
  const char* data() const { return m_rep ? m_rep->data : ""; }
  size_t size() const { return m_rep ? m_rep->size : 0; }
  bool empty() const { return size() == 0; }
  std::string str() const { return std::string(view()); }
  // a then b in one new buffer.
  static String concat(std::string_view a, std::string_view b);

  bool isAtom() const { return m_rep && m_rep->table; }
  // The atom of the lower-case text; only for atoms.
  const void* foldedKey() const { return m_rep ? static_cast<const void*>(m_rep->folded) : nullptr; }
  const void* key() const { return m_rep; }

  friend bool operator==(const String& a, const String& b) {
    return a.m_rep == b.m_rep || a.view() == b.view();
  }

  // Bytes held by strings alive, for the machine's memory budget. The
  // count is kept in the table each string was interned in, or not at all.
  static size_t repSize(size_t length) { return sizeof(Rep) + length + 1; }

private:
  friend class AtomTable;
  struct Rep {
    uint32_t refs;
    uint32_t hash;
    size_t size;
    AtomTable* table;  // set for atoms
    Rep* folded;       // atoms: the lower-case atom (itself when already lower)
    char data[1];
  };
  explicit String(Rep* rep) : m_rep(rep) {}  // takes a reference already counted
  static Rep* allocate(std::string_view text);
  static Rep* allocate(size_t size);  // the text left to fill
  void retain() const {
    if (m_rep) ++m_rep->refs;
  }
  void release();

  Rep* m_rep = nullptr;
};

}  // namespace engine::script
