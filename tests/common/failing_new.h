// Allocation failures on demand. While a FailLargeAllocations guard lives,
// every allocation of at least the given size through operator new throws
// std::bad_alloc, as an exhausted heap would; smaller ones go on working.
//
// This header replaces the global operator new and delete, so exactly one
// .cpp file of a test executable includes it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace zop_test {

inline std::atomic<std::size_t> FailAllocationsFrom{0};  // 0: no failures

class FailLargeAllocations {
 public:
  explicit FailLargeAllocations(std::size_t bytes) : FPrevious(FailAllocationsFrom.exchange(bytes)) {}
  ~FailLargeAllocations() { FailAllocationsFrom = FPrevious; }
  FailLargeAllocations(const FailLargeAllocations&) = delete;
  FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;

 private:
  std::size_t FPrevious;
};

}  // namespace zop_test

// Both sides go through malloc and free; the compiler's check for paired
// new and delete cannot see that they are replaced together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  const std::size_t limit = zop_test::FailAllocationsFrom.load();
  if (limit != 0 && size >= limit) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
