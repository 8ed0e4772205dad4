/*
 * Creates, grows, shrinks and searches arrays kept in host memory handles. An edit asks the host
 * for the handle's size, changes it, and copies bytes under a HandleLock. The handle is resized
 * while no lock is held here: growing comes before the lock, shrinking after the unlock, and
 * HistogramAdd unlocks before it inserts. The ordered operations first find a record or its place
 * by binary search and then pass a byte offset to InsertBytesAt or DeleteBytesAt.
 */
#include "raster/handle_array.h"

#include <cstring>

#include "frame/host_block.h"
#include "raster/handle_lock.h"

namespace contorneum {

namespace {

constexpr char kInsertBlockName[] = "MyHandleMem";

[[nodiscard]] ErrorCode HandleSize(MemHandle handle, size_t* size) {
  return suites::Memory()->GetHandleSize(handle, size);
}

// Binary search over count records whose key is read by keyAt; returns whether
// key was found, and in *index its place or the place it would be inserted.
template <typename Key, typename KeyAt>
bool SearchOrdered(size_t count, Key key, KeyAt keyAt, int64_t* index) {
  // Signed, because high becomes -1 for an empty array or a key below the first record, and the
  // loop must then end. Searching 25 in 10, 20, 30 looks at 20, then 30, and ends with low = 2,
  // the place between them.
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(count) - 1;
  while (low <= high) {
    const int64_t middle = (low + high) / 2;
    const Key found = keyAt(middle);
    if (found == key) {
      *index = middle;
      return true;
    }
    if (found < key) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  *index = low;
  return false;
}

// Finds value in an ascending array of 32-bit records.
[[nodiscard]] ErrorCode FindOrdered(MemHandle handle, int32_t value, bool* found, int64_t* index) {
  size_t size = 0;
  if (ErrorCode error = HandleSize(handle, &size)) return error;
  const size_t count = size / sizeof(int32_t);
  if (count == 0) {
    *found = false;
    *index = 0;
    return kNoError;
  }
  HandleLock lock;
  if (ErrorCode error = lock.Lock(handle)) return error;
  const int32_t* values = lock.As<int32_t>();
  *found = SearchOrdered(
      count, value, [values](int64_t i) { return values[i]; }, index);
  // Unlocks before returning so that the caller may resize the handle at once; the index stays
  // usable afterwards, where the pointer does not.
  return lock.Unlock();
}

}  // namespace

namespace {

// A new handle of size bytes written by fill; the handle is disposed of when
// any step fails.
template <typename Fill>
[[nodiscard]] ErrorCode NewFilledHandle(size_t size, Fill fill, MemHandle* handle) {
  MemHandle created = 0;
  if (ErrorCode error = suites::Memory()->NewHandle(size, &created)) return error;
  // An empty handle is neither locked nor filled, so NewHandleFromData accepts a null pointer with
  // size 0.
  if (size > 0) {
    HandleLock lock;
    ErrorCode error = lock.Lock(created);
    if (error == kNoError) {
      fill(lock.Bytes());
      error = lock.Unlock();
    }
    // The guard holds nothing by now: a failed Lock leaves it empty, and Unlock forgets the handle
    // before calling the host. Its destructor therefore does not unlock the handle disposed of
    // here.
    if (error != kNoError) {
      (void)suites::Memory()->DisposeHandle(created);
      return error;
    }
  }
  *handle = created;
  return kNoError;
}

}  // namespace

ErrorCode NewZeroedHandle(size_t size, MemHandle* handle) {
  return NewFilledHandle(
      size, [size](unsigned char* bytes) { std::memset(bytes, 0, size); }, handle);
}

ErrorCode NewHandleFromData(const void* data, size_t size, MemHandle* handle) {
  return NewFilledHandle(
      size, [data, size](unsigned char* bytes) { std::memcpy(bytes, data, size); }, handle);
}

ErrorCode AppendBytes(MemHandle handle, const void* data, size_t count) {
  size_t size = 0;
  if (ErrorCode error = HandleSize(handle, &size)) return error;
  if (ErrorCode error = suites::Memory()->ResizeHandle(handle, size + count)) return error;
  if (count == 0) return kNoError;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(handle)) return error;
  std::memcpy(lock.Bytes() + size, data, count);
  return lock.Unlock();
}

ErrorCode InsertBytesAt(MemHandle handle, int64_t offset, const void* data, size_t count) {
  size_t size = 0;
  if (ErrorCode error = HandleSize(handle, &size)) return error;
  if (offset < 0 || offset > static_cast<int64_t>(size)) return kOffsetOutsideArrayError;
  if (ErrorCode error = suites::Memory()->ResizeHandle(handle, size + count)) return error;
  HandleLock lock;
  if (ErrorCode error = lock.Lock(handle)) return error;

  ErrorCode error = kNoError;
  unsigned char* bytes = lock.Bytes();
  const size_t at = static_cast<size_t>(offset);
  if (at < size) {
    // The tail moves through a block of its own, so the copy never depends on
    // the direction of an overlapping move.
    const size_t tail = size - at;
    HostBlock saved;
    error = saved.Allocate(tail, kInsertBlockName);
    if (error == kNoError) {
      // Inserting XY at 1 into ABCD saves BCD, writes it back at 3 and then puts XY at 1: AXYBCD.
      std::memcpy(saved.Data(), bytes + at, tail);
      std::memcpy(bytes + at + count, saved.Data(), tail);
    }
  }
  if (error == kNoError && count > 0) std::memcpy(bytes + at, data, count);
  // Unlocked here even after a failure above; the earlier error is the one reported.
  const ErrorCode unlockError = lock.Unlock();
  return error != kNoError ? error : unlockError;
}

ErrorCode DeleteBytesAt(MemHandle handle, int64_t offset, size_t count) {
  size_t size = 0;
  if (ErrorCode error = HandleSize(handle, &size)) return error;
  // Signed, so that a range past the end shows as a negative tail: size 8, offset 4, count 8 gives
  // -4 and is refused. A tail of 0 needs no move, just the shorter size.
  const int64_t tail = static_cast<int64_t>(size) - offset - static_cast<int64_t>(count);
  if (offset < 0 || tail < 0) return kOffsetOutsideArrayError;
  if (tail > 0) {
    HandleLock lock;
    if (ErrorCode error = lock.Lock(handle)) return error;
    std::memmove(lock.Bytes() + offset, lock.Bytes() + offset + count, static_cast<size_t>(tail));
    if (ErrorCode error = lock.Unlock()) return error;
  }
  return suites::Memory()->ResizeHandle(handle, size - count);
}

ErrorCode AppendValue(MemHandle handle, int32_t value) {
  return AppendBytes(handle, &value, sizeof value);
}

ErrorCode RemoveEveryValue(MemHandle handle, size_t headerSize, int32_t value) {
  size_t size = 0;
  if (ErrorCode error = HandleSize(handle, &size)) return error;
  if (size <= headerSize) return kNoError;
  const size_t count = (size - headerSize) / sizeof(int32_t);
  size_t kept = 0;
  {
    HandleLock lock;
    if (ErrorCode error = lock.Lock(handle)) return error;
    // One pass keeps the records in order, as deleting each match in place would.
    unsigned char* records = lock.Bytes() + headerSize;
    for (size_t i = 0; i < count; ++i) {
      // Copied through a local because headerSize is not checked against the record's alignment.
      int32_t record;
      std::memcpy(&record, records + i * sizeof record, sizeof record);
      if (record == value) continue;
      // kept is at most i, so a write cannot reach a record not yet read. Removing 5 from 5, 7, 5,
      // 9 leaves 7, 9 in front and kept = 2, and the handle then shrinks by 8 bytes.
      std::memcpy(records + kept * sizeof record, &record, sizeof record);
      ++kept;
    }
    // Bytes past the last whole record (none in well-formed arrays) stay at the end.
    const size_t trailing = size - headerSize - count * sizeof(int32_t);
    std::memmove(records + kept * sizeof(int32_t), records + count * sizeof(int32_t), trailing);
    if (ErrorCode error = lock.Unlock()) return error;
  }
  if (kept == count) return kNoError;
  return suites::Memory()->ResizeHandle(handle, size - (count - kept) * sizeof(int32_t));
}

ErrorCode OrderedInsert(MemHandle handle, int32_t value) {
  if (value == 0) return kVectorizeError;
  bool found = false;
  int64_t index = 0;
  if (ErrorCode error = FindOrdered(handle, value, &found, &index)) return error;
  // An existing value counts as success, which keeps the values distinct. The order is that of
  // signed integers, so negative values come first.
  if (found) return kNoError;
  return InsertBytesAt(handle, index * static_cast<int64_t>(sizeof value), &value, sizeof value);
}

ErrorCode OrderedRemove(MemHandle handle, int32_t value) {
  bool found = false;
  int64_t index = 0;
  if (ErrorCode error = FindOrdered(handle, value, &found, &index)) return error;
  if (!found) return kNoError;
  return DeleteBytesAt(handle, index * static_cast<int64_t>(sizeof value), sizeof value);
}

int32_t FirstValue(MemHandle handle) {
  size_t size = 0;
  if (HandleSize(handle, &size) != kNoError || size < sizeof(int32_t)) return 0;
  HandleLock lock;
  if (lock.Lock(handle) != kNoError) return 0;
  int32_t value;
  std::memcpy(&value, lock.Bytes(), sizeof value);
  return value;
}

ErrorCode HistogramAdd(MemHandle handle, uint32_t pixelValue) {
  if (pixelValue == kPixelOutside) return kNoError;
  size_t size = 0;
  if (ErrorCode error = HandleSize(handle, &size)) return error;
  const size_t count = size / sizeof(HistogramEntry);
  int64_t index = 0;
  if (count > 0) {
    HandleLock lock;
    if (ErrorCode error = lock.Lock(handle)) return error;
    HistogramEntry* entries = lock.As<HistogramEntry>();
    if (SearchOrdered(
            count, pixelValue, [entries](int64_t i) { return entries[i].value; }, &index)) {
      ++entries[index].count;
      return lock.Unlock();
    }
    // InsertBytesAt resizes the handle and takes its own lock, so this one ends first.
    if (ErrorCode error = lock.Unlock()) return error;
  }
  const HistogramEntry entry = {pixelValue, 1};
  // For an empty array index is still 0. With entries for 3 and 9, counting 5 finds index 1 and
  // inserts at byte 8, which keeps the values ascending as unsigned numbers.
  return InsertBytesAt(handle, index * static_cast<int64_t>(sizeof entry), &entry, sizeof entry);
}

}  // namespace contorneum
