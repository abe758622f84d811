// Counts the heap allocations of every thread while a test asks for it, to
// show that rows use no heap. Included by one file of a test executable:
// it replaces the global operator new and delete there.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace alloctest {
inline std::atomic<bool> counting{false};
inline std::atomic<int> allocations{0};

// Counts from zero until stopped; returns the count.
inline void start() {
  allocations = 0;
  counting = true;
}
inline int stop() {
  counting = false;
  return allocations.load();
}
}  // namespace alloctest

// Kept out of line: where an optimising build inlines them it sees free()
// take what operator new returned and reports a mismatched pair.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (alloctest::counting) ++alloctest::allocations;
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* block) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
