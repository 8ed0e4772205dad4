/* Blocks and memory: named fixed blocks and relocatable handles. */
#ifndef CONTORNEUM_MEMORY_SUITES_H
#define CONTORNEUM_MEMORY_SUITES_H

#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "SP Blocks Suite" 2: fixed blocks that never move. */
typedef struct BlocksSuite {
  int32_t version;
  /* A new block of size bytes (contents undefined), owned by the caller until
   * FreeBlock. The name is a debugging label the host may show in reports. */
  ErrorCode (*AllocateBlock)(size_t size, const char* debugName, void** block);
  /* Frees a block from AllocateBlock or ReallocateBlock; null is accepted. */
  ErrorCode (*FreeBlock)(void* block);
  /* Moves the block to one of newSize bytes, keeping the common prefix; on
   * failure the old block is untouched and still owned by the caller. */
  ErrorCode (*ReallocateBlock)(void* block, size_t newSize, const char* debugName, void** newBlock);
} BlocksSuite;

/* "AI MdMemory Suite" 1: relocatable handles. A handle's bytes are reachable
 * only between LockHandle and UnlockHandle; the pointer is invalid after the
 * unlock. A locked handle is never resized. */
typedef struct MemorySuite {
  int32_t version;
  /* A new handle of size bytes (contents undefined), owned by the caller. */
  ErrorCode (*NewHandle)(size_t size, MemHandle* handle);
  /* Disposes of an unlocked handle; 0 is accepted and does nothing. */
  ErrorCode (*DisposeHandle)(MemHandle handle);
  ErrorCode (*GetHandleSize)(MemHandle handle, size_t* size);
  /* Changes the size, keeping the common prefix; refused while locked. */
  ErrorCode (*ResizeHandle)(MemHandle handle, size_t newSize);
  /* The handle's bytes, valid until the matching UnlockHandle. Locks nest. */
  ErrorCode (*LockHandle)(MemHandle handle, void** data);
  ErrorCode (*UnlockHandle)(MemHandle handle);
} MemorySuite;

#ifdef __cplusplus
}
#endif

#endif
