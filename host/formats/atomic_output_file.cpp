/*
 * Writes a file under a temporary name and puts it in place of the target with one rename. Create
 * makes the temporary and enters it in a process-wide table, Write appends to its descriptor, and
 * Commit sets the mode, syncs, closes and renames. Discard cleans up whatever is left and serves
 * the destructor, move assignment and failed commits alike. The table lets RemoveLiveTemporaries
 * unlink the files from a signal handler, which has no access to the objects themselves.
 */
#include "formats/atomic_output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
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
  // umask can only be read by setting it, hence the second call that puts the old value back. With
  // a mask of 022 the result is 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The mode the output gets: the existing target's, so that replacing a 0600
// file does not open it to others; a new file's otherwise.
mode_t OutputMode(const std::filesystem::path& target) {
  struct stat status {};
  if (stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
  return NewFileMode();
}

// The temporaries that exist now, for a signal handler to remove: a slot is
// free (0), being filled (1) or live (2); the handler reads live slots only.
constexpr int kMaxLiveTemporaries = 16;
struct LiveTemporary {
  std::atomic<int> state{0};
  char path[PATH_MAX] = {};
};
LiveTemporary gLiveTemporaries[kMaxLiveTemporaries];
// A handler may interrupt the very thread that is changing a slot, where an atomic built on a lock
// could deadlock.
static_assert(std::atomic<int>::is_always_lock_free);

// Returns the slot taken, or -1 for a path that is too long or a full table; the file then works
// as usual, but RemoveLiveTemporaries does not see it.
int RegisterTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kMaxLiveTemporaries; ++i) {
    int expected = 0;
    if (!gLiveTemporaries[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(gLiveTemporaries[i].path, path.c_str(), path.size() + 1);
    // Set only after the whole path is copied, so a handler does not unlink a half-written name.
    gLiveTemporaries[i].state = 2;
    return i;
  }
  return -1;
}

void ReleaseTemporary(int slot) {
  if (slot >= 0) gLiveTemporaries[slot].state = 0;
}

// Blocks the stop signals while a temporary is created and registered, so
// that no stop finds it unregistered.
class StopSignalsBlocked {
 public:
  StopSignalsBlocked() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stops, &saved_);
  }
  ~StopSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

void RemoveLiveTemporaries() noexcept {
  for (LiveTemporary& live : gLiveTemporaries) {
    if (live.state.load() == 2) unlink(live.path);
  }
}

AtomicOutputFile::AtomicOutputFile(std::filesystem::path target, std::filesystem::path temporary, int fd,
                                   int liveSlot)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd), liveSlot_(liveSlot) {}

AtomicOutputFile::AtomicOutputFile(AtomicOutputFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)),
      liveSlot_(std::exchange(other.liveSlot_, -1)),
      size_(other.size_) {
  // A moved-from path has an unspecified value, and a name left in it would make the old object's
  // destructor unlink the new owner's file.
  other.temporary_.clear();
}

AtomicOutputFile& AtomicOutputFile::operator=(AtomicOutputFile&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    other.temporary_.clear();
    fd_ = std::exchange(other.fd_, -1);
    liveSlot_ = std::exchange(other.liveSlot_, -1);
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
  ReleaseTemporary(std::exchange(liveSlot_, -1));
}

StatusOr<AtomicOutputFile> AtomicOutputFile::Create(const std::filesystem::path& target) {
  if (target.filename().empty()) return Status::Failure("no file name in \"" + target.string() + "\"");
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const StopSignalsBlocked blocked;
  // mkostemp replaces the Xs in place, so pattern holds the real name afterwards: for out/a.svg it
  // starts as out/.a.svg.XXXXXX.
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return Status::FromErrno("cannot write in " + folder.string() + ": " + ErrnoText(error), error);
  }
  return AtomicOutputFile(target, pattern, fd, RegisterTemporary(pattern));
}

Status AtomicOutputFile::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return Status::Failure("cannot write " + target_.string() + ": the file is closed");
  while (!bytes.empty()) {
    // write may take only part of the bytes: if it takes 4 of 10, the next round offers the
    // remaining 6.
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      return Status::FromErrno("cannot write " + target_.string() + ": " + ErrnoText(error), error);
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
    // Saved before Discard, whose close and unlink may overwrite errno.
    const int error = errno;
    Discard();
    return Status::FromErrno("cannot " + std::string(step) + " " + target_.string() + ": " + ErrnoText(error),
                             error);
  };
  // mkostemp creates the file with mode 0600, so the final mode has to be set before the rename.
  if (fchmod(fd_, OutputMode(target_)) != 0) return failure("write");
  // Delayed allocation reports a full disk only here.
  if (fsync(fd_) != 0) return failure("write");
  // fd_ is given up before the close, so that Discard does not close the same number again when
  // close reports an error.
  const int fd = std::exchange(fd_, -1);
  if (close(fd) != 0) return failure("write");
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return failure("create");
  temporary_.clear();
  ReleaseTemporary(std::exchange(liveSlot_, -1));
  return Status();
}

}  // namespace contorneum::host
