// An output file that appears only when it is complete: the bytes go to a
// temporary file beside the target (same folder, so the rename stays on one
// file system), which is flushed to disk and renamed over the target on
// Commit. Until then, and on every failure, the target is untouched; the
// temporary is removed when the object goes without a Commit.
#ifndef CONTORNEUM_HOST_FORMATS_ATOMIC_OUTPUT_FILE_H
#define CONTORNEUM_HOST_FORMATS_ATOMIC_OUTPUT_FILE_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "services/status.h"

namespace contorneum::host {

class AtomicOutputFile {
 public:
  // The temporary file for target; a failure names the folder and the reason.
  [[nodiscard]] static StatusOr<AtomicOutputFile> Create(const std::filesystem::path& target);

  AtomicOutputFile(AtomicOutputFile&& other) noexcept;
  AtomicOutputFile& operator=(AtomicOutputFile&& other) noexcept;
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;
  ~AtomicOutputFile();

  // Appends bytes; a short write (a full disk) is a failure naming the target.
  [[nodiscard]] Status Write(std::span<const uint8_t> bytes);
  // Flushes, closes and renames the temporary over the target, which keeps
  // the permissions of the file it replaces, or gets those a new file of the
  // user would get.
  [[nodiscard]] Status Commit();

  uint64_t size() const { return size_; }
  const std::filesystem::path& temporaryPath() const { return temporary_; }

 private:
  AtomicOutputFile(std::filesystem::path target, std::filesystem::path temporary, int fd, int liveSlot);
  void Discard() noexcept;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  int liveSlot_ = -1;  // in the list RemoveLiveTemporaries reads
  uint64_t size_ = 0;
};

// Removes every temporary of an AtomicOutputFile that exists now, without
// closing or forgetting it: for a signal handler about to end the process
// (async-signal-safe: it only calls unlink).
void RemoveLiveTemporaries() noexcept;

}  // namespace contorneum::host

#endif
