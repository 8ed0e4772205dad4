/*
 * Routes the global allocation operators through malloc and free while keeping two atomic totals,
 * the bytes held and their peak. Allocate adds each block's usable size and raises the peak;
 * Release subtracts the same measure, so no size needs storing. A caller notes HeapBytes, resets
 * the peak, runs its work, then subtracts the noted value from HeapPeak.
 */
#include "heap_tracking.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace contorneum::bench {

namespace {

std::atomic<int64_t> heapBytes{0};
std::atomic<int64_t> heapPeak{0};

void* Allocate(size_t size) {
  // operator new must return a non-null pointer even for zero bytes.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  const auto usable = static_cast<int64_t>(malloc_usable_size(block));
  const int64_t now = heapBytes.fetch_add(usable) + usable;
  int64_t peak = heapPeak.load();
  // A failed exchange reloads peak, so the loop ends once this total is stored or another thread's
  // is at least as high.
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

void Release(void* block) {
  if (block == nullptr) return;
  // The size must be read before the block is freed.
  heapBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)));
  std::free(block);
}

}  // namespace

int64_t HeapBytes() {
  return heapBytes.load();
}
void ResetHeapPeak() {
  heapPeak.store(heapBytes.load());
}
int64_t HeapPeak() {
  return heapPeak.load();
}

}  // namespace contorneum::bench

using contorneum::bench::Allocate;
using contorneum::bench::Release;

void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept {
  Release(block);
}
void operator delete[](void* block) noexcept {
  Release(block);
}
void operator delete(void* block, size_t) noexcept {
  Release(block);
}
void operator delete[](void* block, size_t) noexcept {
  Release(block);
}
