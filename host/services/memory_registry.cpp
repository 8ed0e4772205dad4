#include "services/memory_registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace contorneum::host {
namespace {

// Beyond this no request is honest; refusing it here keeps the sanitizers'
// allocators from aborting on an absurd size.
constexpr size_t kMaximumAllocation = size_t{1} << 34;

// Bytes from new[] of at least one byte, so that even an empty handle locks to a
// real pointer.
std::unique_ptr<unsigned char[]> NewBytes(size_t size) {
  if (size > kMaximumAllocation) return nullptr;
  return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[std::max<size_t>(size, 1)]);
}

}  // namespace

MemoryRegistry::~MemoryRegistry() {
  for (auto& [block, info] : blocks_) std::free(block);
}

bool MemoryRegistry::AllocationFails() {
  if (failAt_ == 0) return false;
  ++allocationsSinceFault_;
  if (allocationsSinceFault_ == failAt_) return true;
  return failEveryFromThen_ && allocationsSinceFault_ > failAt_;
}

void MemoryRegistry::FailAllocation(int64_t nth, bool everyFromThen) {
  failAt_ = std::max<int64_t>(nth, 0);
  failEveryFromThen_ = everyFromThen;
  allocationsSinceFault_ = 0;
}

ErrorCode MemoryRegistry::AllocateBlock(size_t size, const char* debugName, void** block) {
  if (block == nullptr) return kBadParameterError;
  *block = nullptr;
  if (AllocationFails()) return kOutOfMemoryError;
  void* bytes = size > kMaximumAllocation ? nullptr : std::malloc(std::max<size_t>(size, 1));
  if (bytes == nullptr) return kOutOfMemoryError;
  blocks_.emplace(bytes, BlockInfo{size, debugName != nullptr ? debugName : ""});
  *block = bytes;
  return kNoError;
}

ErrorCode MemoryRegistry::FreeBlock(void* block) {
  if (block == nullptr) return kNoError;
  const auto found = blocks_.find(block);
  if (found == blocks_.end()) return kBadParameterError;
  blocks_.erase(found);
  std::free(block);
  return kNoError;
}

ErrorCode MemoryRegistry::ReallocateBlock(void* block, size_t newSize, const char* debugName,
                                          void** newBlock) {
  if (newBlock == nullptr) return kBadParameterError;
  if (block == nullptr) return AllocateBlock(newSize, debugName, newBlock);
  const auto found = blocks_.find(block);
  if (found == blocks_.end()) return kBadParameterError;
  if (AllocationFails()) return kOutOfMemoryError;
  // Always move, so that a caller keeping the old pointer is caught.
  void* bytes = newSize > kMaximumAllocation ? nullptr : std::malloc(std::max<size_t>(newSize, 1));
  if (bytes == nullptr) return kOutOfMemoryError;
  std::memcpy(bytes, block, std::min(newSize, found->second.size));
  BlockInfo info{newSize, debugName != nullptr ? debugName : found->second.debugName};
  blocks_.erase(found);
  std::free(block);
  blocks_.emplace(bytes, std::move(info));
  *newBlock = bytes;
  return kNoError;
}

size_t MemoryRegistry::LiveBlockCount(std::string_view debugName) const {
  return std::count_if(blocks_.begin(), blocks_.end(),
                       [&](const auto& entry) { return entry.second.debugName == debugName; });
}

ErrorCode MemoryRegistry::NewHandle(size_t size, MemHandle* handle) {
  if (handle == nullptr) return kBadParameterError;
  *handle = 0;
  if (AllocationFails()) return kOutOfMemoryError;
  std::unique_ptr<unsigned char[]> bytes = NewBytes(size);
  if (bytes == nullptr) return kOutOfMemoryError;
  MemHandle id = 0;
  if (!freeHandles_.empty()) {
    id = freeHandles_.back();
    freeHandles_.pop_back();
  } else {
    if (slots_.size() >= static_cast<size_t>(INT32_MAX)) return kOutOfMemoryError;
    slots_.emplace_back();
    id = static_cast<MemHandle>(slots_.size());
  }
  Slot& slot = slots_[id - 1];
  slot.bytes = std::move(bytes);
  slot.size = size;
  slot.capacity = size;
  slot.lockCount = 0;
  slot.live = true;
  ++liveHandles_;
  *handle = id;
  return kNoError;
}

ErrorCode MemoryRegistry::DisposeHandle(MemHandle handle) {
  if (handle == 0) return kNoError;
  Slot* slot = FindSlot(handle);
  if (slot == nullptr) return kBadParameterError;
  if (slot->lockCount > 0) return kHandleLockedError;
  slot->bytes.reset();
  slot->size = 0;
  slot->capacity = 0;
  slot->live = false;
  freeHandles_.push_back(handle);
  --liveHandles_;
  return kNoError;
}

ErrorCode MemoryRegistry::GetHandleSize(MemHandle handle, size_t* size) const {
  const Slot* slot = FindSlot(handle);
  if (slot == nullptr || size == nullptr) return kBadParameterError;
  *size = slot->size;
  return kNoError;
}

ErrorCode MemoryRegistry::ResizeHandle(MemHandle handle, size_t newSize) {
  Slot* slot = FindSlot(handle);
  if (slot == nullptr) return kBadParameterError;
  if (slot->lockCount > 0) return kHandleLockedError;
  if (newSize > slot->size && AllocationFails()) return kOutOfMemoryError;
  // Within the capacity the bytes stay where they are, so lists grown a record
  // at a time cost amortised constant time per record (a copy per resize made
  // tracing quadratic). Growing past it doubles the capacity and moves the
  // bytes, as the interface allows, so a pointer kept past its unlock still
  // meets the sanitizers sooner or later; a list shrunk to a quarter moves too.
  if (newSize <= slot->capacity && newSize >= slot->capacity / 4) {
    slot->size = newSize;
    return kNoError;
  }
  const size_t doubled = std::min(slot->capacity * 2, std::max(newSize, kMaximumAllocation));
  const size_t capacity = newSize > slot->capacity ? std::max(newSize, doubled) : newSize;
  std::unique_ptr<unsigned char[]> bytes = NewBytes(capacity);
  if (bytes == nullptr) return kOutOfMemoryError;
  std::memcpy(bytes.get(), slot->bytes.get(), std::min(newSize, slot->size));
  slot->bytes = std::move(bytes);
  slot->size = newSize;
  slot->capacity = capacity;
  return kNoError;
}

ErrorCode MemoryRegistry::LockHandle(MemHandle handle, void** data) {
  Slot* slot = FindSlot(handle);
  if (slot == nullptr || data == nullptr) return kBadParameterError;
  ++slot->lockCount;
  *data = slot->bytes.get();
  return kNoError;
}

ErrorCode MemoryRegistry::UnlockHandle(MemHandle handle) {
  Slot* slot = FindSlot(handle);
  if (slot == nullptr || slot->lockCount == 0) return kBadParameterError;
  --slot->lockCount;
  return kNoError;
}

int32_t MemoryRegistry::LockCount(MemHandle handle) const {
  const Slot* slot = FindSlot(handle);
  return slot == nullptr ? 0 : slot->lockCount;
}

}  // namespace contorneum::host
