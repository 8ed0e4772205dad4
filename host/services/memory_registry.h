// The host's memory: named fixed blocks and relocatable handles, with the
// accounting and allocation faults that tests rely on.
#ifndef CONTORNEUM_HOST_SERVICES_MEMORY_REGISTRY_H
#define CONTORNEUM_HOST_SERVICES_MEMORY_REGISTRY_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contorneum/types.h"

namespace contorneum::host {

class MemoryRegistry {
 public:
  MemoryRegistry() = default;
  MemoryRegistry(const MemoryRegistry&) = delete;
  MemoryRegistry& operator=(const MemoryRegistry&) = delete;
  ~MemoryRegistry();

  // Blocks. Unknown pointers are refused with kBadParameterError and left alone.
  [[nodiscard]] ErrorCode AllocateBlock(size_t size, const char* debugName, void** block);
  [[nodiscard]] ErrorCode FreeBlock(void* block);
  [[nodiscard]] ErrorCode ReallocateBlock(void* block, size_t newSize, const char* debugName,
                                          void** newBlock);

  // Handles: positive ids into a slot table; bad ids are kBadParameterError.
  [[nodiscard]] ErrorCode NewHandle(size_t size, MemHandle* handle);
  [[nodiscard]] ErrorCode DisposeHandle(MemHandle handle);
  [[nodiscard]] ErrorCode GetHandleSize(MemHandle handle, size_t* size) const;
  [[nodiscard]] ErrorCode ResizeHandle(MemHandle handle, size_t newSize);
  [[nodiscard]] ErrorCode LockHandle(MemHandle handle, void** data);
  [[nodiscard]] ErrorCode UnlockHandle(MemHandle handle);
  int32_t LockCount(MemHandle handle) const;

  // Accounting.
  size_t LiveBlockCount() const { return blocks_.size(); }
  size_t LiveBlockCount(std::string_view debugName) const;
  size_t LiveHandleCount() const { return liveHandles_; }

  // Allocation faults, counted over AllocateBlock, ReallocateBlock, NewHandle
  // and growing ResizeHandle from the moment the fault is set: the nth such
  // allocation fails with kOutOfMemoryError (n = 1 is the next one), and with
  // everyFromThen every allocation after it fails too.
  void FailAllocation(int64_t nth, bool everyFromThen = false);
  void ClearAllocationFault() { failAt_ = 0; }

 private:
  struct BlockInfo {
    size_t size;
    std::string debugName;
  };
  struct Slot {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
    size_t capacity = 0;  // bytes allocated; at least size
    int32_t lockCount = 0;
    bool live = false;
  };

  bool AllocationFails();
  // Inline: every lock, unlock and size query of the plug-in goes through it.
  Slot* FindSlot(MemHandle handle) {
    if (handle <= 0 || static_cast<size_t>(handle) > slots_.size()) return nullptr;
    Slot& slot = slots_[static_cast<size_t>(handle) - 1];
    return slot.live ? &slot : nullptr;
  }
  const Slot* FindSlot(MemHandle handle) const { return const_cast<MemoryRegistry*>(this)->FindSlot(handle); }

  std::unordered_map<void*, BlockInfo> blocks_;
  std::vector<Slot> slots_;
  std::vector<MemHandle> freeHandles_;
  size_t liveHandles_ = 0;
  int64_t allocationsSinceFault_ = 0;
  int64_t failAt_ = 0;  // 0: no fault
  bool failEveryFromThen_ = false;
};

}  // namespace contorneum::host

#endif
