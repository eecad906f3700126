#pragma once

namespace engine::media {

// Releases a COM interface when it goes out of scope.
template <class T> class ComPtr {
public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (m_p) m_p->Release();
  }
  T* operator->() const { return m_p; }
  T** out() { return &m_p; }
  T* get() const { return m_p; }
  void reset() {
    if (m_p) m_p->Release();
    m_p = nullptr;
  }

private:
  T* m_p = nullptr;
};

} // namespace engine::media
