/* Blocks and memory: named fixed blocks and relocatable handles. */
#ifndef CONTORNEUM_MEMORY_SUITES_H
#define CONTORNEUM_MEMORY_SUITES_H

#include "contorneum/types.h"

/* The rule for memory on both sides of the interface:
 * - Alignment: the bytes of every block and of every locked handle start at an
 *   address that is a multiple of CONTORNEUM_MEMORY_ALIGNMENT, so records of
 *   up to that alignment may be read in place (through a typed pointer) when
 *   any header before them keeps their alignment. Records are never assumed
 *   to be more aligned than that.
 * - What lives where: host handles hold what outlives one host message or
 *   crosses the interface (the colour list, images handed to the host, the
 *   vectorization's graph between the stages of one run); fixed data lives in
 *   named blocks; a stage's own working data lives in the plug-in's ordinary
 *   containers for the length of the stage. Small records of one kind live
 *   together in one array indexed by number, not one allocation each. */
#define CONTORNEUM_MEMORY_ALIGNMENT 8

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
