// The allocator of the reload tests: every operator new of the program
// takes the block of its size class freed last, at once, as some heaps do
// (Wine's among them) and glibc's mostly does not. Whatever is keyed by the
// address of something freed then meets a newcomer at that address at the
// first chance, instead of by luck.
//
// Size classes: 16-byte steps up to 4 KiB, powers of two above. Each block
// carries a 16-byte header with its class, which keeps the payload aligned
// for any fundamental type. Freed blocks stay on their class's list for the
// life of the program; a test program's peak is small.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kHeader = 16;
constexpr size_t kSmallStep = 16;
constexpr size_t kSmallLimit = 4096;
constexpr size_t kSmallClasses = kSmallLimit / kSmallStep;   // 16 .. 4096
constexpr size_t kLargeClasses = 64 - 12;                    // 8 KiB .. 2^63

struct FreeBlock {
  FreeBlock* next;
};

FreeBlock* g_free[kSmallClasses + kLargeClasses] = {};
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;

struct Guard {
  Guard() { while (g_lock.test_and_set(std::memory_order_acquire)) {} }
  ~Guard() { g_lock.clear(std::memory_order_release); }
};

// Returns the class of a request and the payload size it rounds up to.
size_t classOf(size_t n, size_t& rounded) {
  if (n == 0) n = 1;
  if (n <= kSmallLimit) {
    rounded = (n + kSmallStep - 1) / kSmallStep * kSmallStep;
    return rounded / kSmallStep - 1;
  }
  size_t shift = 13;
  while (shift < 63 && (size_t(1) << shift) < n) ++shift;
  rounded = size_t(1) << shift;
  return kSmallClasses + (shift - 13);
}

void* take(size_t n) {
  size_t rounded = 0;
  const size_t c = classOf(n, rounded);
  {
    Guard g;
    if (FreeBlock* b = g_free[c]) {
      g_free[c] = b->next;
      return b;
    }
  }
  if (rounded > SIZE_MAX - kHeader) return nullptr;
  auto* raw = static_cast<unsigned char*>(std::malloc(rounded + kHeader));
  if (!raw) return nullptr;
  *reinterpret_cast<size_t*>(raw) = c;
  return raw + kHeader;
}

void give(void* p) {
  if (!p) return;
  auto* raw = static_cast<unsigned char*>(p) - kHeader;
  const size_t c = *reinterpret_cast<size_t*>(raw);
  Guard g;
  auto* b = static_cast<FreeBlock*>(p);
  b->next = g_free[c];
  g_free[c] = b;
}

}  // namespace

void* operator new(size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return take(n); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, size_t) noexcept { give(p); }
void operator delete[](void* p, size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
