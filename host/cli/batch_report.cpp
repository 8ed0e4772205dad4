#include "cli/batch_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace contorneum::host {

BatchReport::~BatchReport() {
  if (fd_ >= 0) close(fd_);
}

Status BatchReport::Open(const std::string& path) {
  path_ = path;
  do {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    const int error = errno;
    return Status::FromErrno("cannot open the report " + path + ": " + std::strerror(error), error);
  }
  return Status();
}

Status BatchReport::Append(const std::string& line) {
  const std::string bytes = line + '\n';
  ssize_t written = 0;
  // One write: O_APPEND places it at the end as a whole. A signal that comes
  // before anything is written is simply tried again.
  do {
    written = write(fd_, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written == static_cast<ssize_t>(bytes.size())) return Status();
  const int error = written < 0 ? errno : ENOSPC;
  return Status::FromErrno("cannot write the report " + path_ + ": " + std::strerror(error), error);
}

}  // namespace contorneum::host
