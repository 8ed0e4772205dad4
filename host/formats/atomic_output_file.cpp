#include "formats/atomic_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace contorneum::host {
namespace {

std::string ErrnoText(int error) {
  return std::strerror(error);
}

// The mode open(2) would give a new file: 0666 without the umask's bits.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicOutputFile::AtomicOutputFile(std::filesystem::path target, std::filesystem::path temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

AtomicOutputFile::AtomicOutputFile(AtomicOutputFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)),
      size_(other.size_) {
  other.temporary_.clear();
}

AtomicOutputFile& AtomicOutputFile::operator=(AtomicOutputFile&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    other.temporary_.clear();
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

AtomicOutputFile::~AtomicOutputFile() {
  Discard();
}

void AtomicOutputFile::Discard() noexcept {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

StatusOr<AtomicOutputFile> AtomicOutputFile::Create(const std::filesystem::path& target) {
  if (target.filename().empty()) return Status::Failure("no file name in \"" + target.string() + "\"");
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    return Status::Failure("cannot write in " + folder.string() + ": " + ErrnoText(errno));
  }
  return AtomicOutputFile(target, pattern, fd);
}

Status AtomicOutputFile::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return Status::Failure("cannot write " + target_.string() + ": the file is closed");
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Status::Failure("cannot write " + target_.string() + ": " + ErrnoText(errno));
    }
    if (written == 0) return Status::Failure("cannot write " + target_.string() + ": nothing was written");
    bytes = bytes.subspan(static_cast<size_t>(written));
    size_ += static_cast<uint64_t>(written);
  }
  return Status();
}

Status AtomicOutputFile::Commit() {
  if (fd_ < 0) return Status::Failure("cannot write " + target_.string() + ": the file is closed");
  const auto failure = [&](const char* step) {
    const int error = errno;
    Discard();
    return Status::Failure("cannot " + std::string(step) + " " + target_.string() + ": " + ErrnoText(error));
  };
  if (fchmod(fd_, NewFileMode()) != 0) return failure("write");
  // Delayed allocation reports a full disk only here.
  if (fsync(fd_) != 0) return failure("write");
  const int fd = std::exchange(fd_, -1);
  if (close(fd) != 0) return failure("write");
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return failure("create");
  temporary_.clear();
  return Status();
}

}  // namespace contorneum::host
