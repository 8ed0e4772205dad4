// A locked MemHandle for the span of one access: the pointer is valid only
// while the guard holds the lock, and the guard unlocks on every path.
#pragma once

#include "frame/host_suites.h"

namespace contorneum {

class HandleLock {
 public:
  HandleLock() = default;
  HandleLock(const HandleLock&) = delete;
  HandleLock& operator=(const HandleLock&) = delete;
  ~HandleLock() { (void)Unlock(); }

  [[nodiscard]] ErrorCode Lock(MemHandle handle) {
    if (ErrorCode error = Unlock()) return error;
    void* data = nullptr;
    if (ErrorCode error = suites::Memory()->LockHandle(handle, &data)) return error;
    handle_ = handle;
    data_ = data;
    return kNoError;
  }

  // Ends the lock early so that its own error can be reported.
  [[nodiscard]] ErrorCode Unlock() {
    if (handle_ == 0) return kNoError;
    const MemHandle handle = handle_;
    handle_ = 0;
    data_ = nullptr;
    return suites::Memory()->UnlockHandle(handle);
  }

  template <typename T>
  T* As() const {
    return static_cast<T*>(data_);
  }
  unsigned char* Bytes() const { return static_cast<unsigned char*>(data_); }

 private:
  MemHandle handle_ = 0;
  void* data_ = nullptr;
};

}  // namespace contorneum
