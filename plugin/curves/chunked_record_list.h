// A handle array being filled record by record: it grows by a fixed chunk of
// records, is locked only while one record is written, and is shrunk to its
// records when taken. The list owns its handle until Take(); a list that is
// dropped on an error path disposes of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/host_suites.h"

namespace contorneum {

template <typename Record>
class ChunkedRecordList {
 public:
  explicit ChunkedRecordList(int32_t chunk) : chunk_(chunk) {}
  ChunkedRecordList(const ChunkedRecordList&) = delete;
  ChunkedRecordList& operator=(const ChunkedRecordList&) = delete;
  ~ChunkedRecordList() { Reset(); }

  // Makes the empty list with room for one chunk.
  [[nodiscard]] ErrorCode Create() {
    Reset();
    if (ErrorCode error = suites::Memory()->NewHandle(chunk_ * sizeof(Record), &handle_)) return error;
    capacity_ = chunk_;
    return kNoError;
  }

  [[nodiscard]] ErrorCode Append(const Record& record) {
    if (count_ == capacity_) {
      if (ErrorCode error = suites::Memory()->ResizeHandle(handle_, (capacity_ + chunk_) * sizeof(Record))) {
        return error;
      }
      capacity_ += chunk_;
    }
    void* data = nullptr;
    if (ErrorCode error = suites::Memory()->LockHandle(handle_, &data)) return error;
    std::memcpy(static_cast<unsigned char*>(data) + count_ * sizeof(Record), &record, sizeof(Record));
    ++count_;
    return suites::Memory()->UnlockHandle(handle_);
  }

  int32_t Count() const { return count_; }

  // Shrinks the handle to its records and hands it over; the list owns nothing
  // afterwards.
  [[nodiscard]] ErrorCode Take(MemHandle* handle) {
    *handle = 0;
    if (ErrorCode error = suites::Memory()->ResizeHandle(handle_, count_ * sizeof(Record))) return error;
    *handle = handle_;
    handle_ = 0;
    count_ = 0;
    capacity_ = 0;
    return kNoError;
  }

  void Reset() {
    if (handle_ != 0) (void)suites::Memory()->DisposeHandle(handle_);
    handle_ = 0;
    count_ = 0;
    capacity_ = 0;
  }

 private:
  int32_t chunk_;
  MemHandle handle_ = 0;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace contorneum
