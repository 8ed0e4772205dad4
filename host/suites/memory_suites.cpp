// "SP Blocks Suite" 2 and "AI MdMemory Suite" 1 over the host's memory registry.
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

extern "C" {

// Forwards block and handle requests from plug-ins to the memory registry of the host that
// SuiteCall supplies, and gives back the registry's error code. Blocks are plain pointers, while
// handles are opaque and give their bytes through a lock. Arguments pass through unchecked, so the
// rules for null, zero sizes and unknown pointers belong to the registry.
static ErrorCode BlocksAllocate(size_t size, const char* debugName, void** block) {
  return SuiteCall([&](Host& host) { return host.memory().AllocateBlock(size, debugName, block); });
}
static ErrorCode BlocksFree(void* block) {
  return SuiteCall([&](Host& host) { return host.memory().FreeBlock(block); });
}
// The old block comes by value, so the caller's variable for it is not updated; the pointer to go
// on with is the one delivered through newBlock.
static ErrorCode BlocksReallocate(void* block, size_t newSize, const char* debugName, void** newBlock) {
  return SuiteCall(
      [&](Host& host) { return host.memory().ReallocateBlock(block, newSize, debugName, newBlock); });
}

static ErrorCode MemoryNewHandle(size_t size, MemHandle* handle) {
  return SuiteCall([&](Host& host) { return host.memory().NewHandle(size, handle); });
}
static ErrorCode MemoryDisposeHandle(MemHandle handle) {
  return SuiteCall([&](Host& host) { return host.memory().DisposeHandle(handle); });
}
static ErrorCode MemoryGetHandleSize(MemHandle handle, size_t* size) {
  return SuiteCall([&](Host& host) { return host.memory().GetHandleSize(handle, size); });
}
static ErrorCode MemoryResizeHandle(MemHandle handle, size_t newSize) {
  return SuiteCall([&](Host& host) { return host.memory().ResizeHandle(handle, newSize); });
}
static ErrorCode MemoryLockHandle(MemHandle handle, void** data) {
  return SuiteCall([&](Host& host) { return host.memory().LockHandle(handle, data); });
}
static ErrorCode MemoryUnlockHandle(MemHandle handle) {
  return SuiteCall([&](Host& host) { return host.memory().UnlockHandle(handle); });
}

}  // extern "C"

// Both tables are filled by position, in the field order of the suite's record.
constexpr BlocksSuite kBlocksSuite{kBlocksSuiteVersion, BlocksAllocate, BlocksFree, BlocksReallocate};
// Dispose and unlock have the same signature, so swapping them here would still compile and would
// release a handle where a plug-in meant to unlock it.
constexpr MemorySuite kMemorySuite{kMemorySuiteVersion, MemoryNewHandle,    MemoryDisposeHandle,
                                   MemoryGetHandleSize, MemoryResizeHandle, MemoryLockHandle,
                                   MemoryUnlockHandle};

}  // namespace

const BlocksSuite* BlocksSuiteTable() {
  return &kBlocksSuite;
}
const MemorySuite* MemorySuiteTable() {
  return &kMemorySuite;
}

}  // namespace contorneum::host
