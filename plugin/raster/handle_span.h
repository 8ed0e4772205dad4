// Typed views over host handles, so that a stage reads as its algorithm:
//   HandleSpan<T>  locks a handle once and gives its records (after an
//                  optional header) as a span of T, unlocking when it ends;
//   HandleList     owns a list of handles and the handles it names, and
//                  disposes of them all when it ends, unless Take() handed
//                  the list on.
// Records are read in place: the host aligns a handle's bytes to
// CONTORNEUM_MEMORY_ALIGNMENT (contorneum/memory_suites.h), and a header
// keeps the records after it aligned when its size is a multiple of theirs.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

#include "contorneum/memory_suites.h"
#include "raster/handle_lock.h"

namespace contorneum {

template <typename T>
class HandleSpan {
  static_assert(std::is_trivially_copyable_v<T>, "handle records are plain bytes");
  static_assert(alignof(T) <= CONTORNEUM_MEMORY_ALIGNMENT, "more aligned than the host promises");

 public:
  HandleSpan() = default;
  HandleSpan(const HandleSpan&) = delete;
  HandleSpan& operator=(const HandleSpan&) = delete;

  // Locks handle; the records are the whole T after headerSize bytes (none
  // when the handle is shorter than its header).
  [[nodiscard]] ErrorCode Open(MemHandle handle, size_t headerSize = 0) {
    records_ = {};
    header_ = nullptr;
    if (headerSize % alignof(T) != 0) return kBadParameterError;
    size_t size = 0;
    if (ErrorCode error = suites::Memory()->GetHandleSize(handle, &size)) return error;
    if (ErrorCode error = lock_.Lock(handle)) return error;
    header_ = lock_.Bytes();
    const size_t count = size > headerSize ? (size - headerSize) / sizeof(T) : 0;
    records_ = std::span<T>(reinterpret_cast<T*>(lock_.Bytes() + headerSize), count);
    return kNoError;
  }
  // Ends the view early so that the unlock's own error can be reported.
  [[nodiscard]] ErrorCode Close() {
    records_ = {};
    header_ = nullptr;
    return lock_.Unlock();
  }

  std::span<T> Records() const { return records_; }
  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  T& operator[](size_t i) const { return records_[i]; }
  T* begin() const { return records_.data(); }
  T* end() const { return records_.data() + records_.size(); }
  // The header before the records, as the caller's type.
  template <typename H>
  H& Header() const {
    static_assert(std::is_trivially_copyable_v<H> && alignof(H) <= CONTORNEUM_MEMORY_ALIGNMENT);
    return *reinterpret_cast<H*>(header_);
  }

 private:
  HandleLock lock_;
  unsigned char* header_ = nullptr;
  std::span<T> records_;
};

class HandleList {
 public:
  HandleList() = default;
  explicit HandleList(MemHandle list) : list_(list) {}
  ~HandleList() { Dispose(); }
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;

  MemHandle Get() const { return list_; }
  MemHandle Take() {
    const MemHandle list = list_;
    list_ = 0;
    return list;
  }
  // Disposes of every handle the list names, calling disposeElement on each
  // (the element may own handles of its own), then of the list. The host's
  // errors are dropped: nothing can be done about them, and the rest is
  // still released.
  template <typename DisposeElement>
  void Dispose(DisposeElement disposeElement) {
    if (list_ == 0) return;
    {
      HandleSpan<MemHandle> elements;
      if (elements.Open(list_) == kNoError) {
        for (MemHandle element : elements) disposeElement(element);
      }
    }
    (void)suites::Memory()->DisposeHandle(list_);
    list_ = 0;
  }
  void Dispose() {
    Dispose([](MemHandle element) { (void)suites::Memory()->DisposeHandle(element); });
  }

 private:
  MemHandle list_ = 0;
};

}  // namespace contorneum
