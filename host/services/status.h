// Results of host-side operations that can fail for reasons a person must read:
// a file that is not a module, a malformed resource, a missing entry point.
// Suites report ErrorCodes to the plug-in; these carry a sentence instead.
#ifndef CONTORNEUM_HOST_SERVICES_STATUS_H
#define CONTORNEUM_HOST_SERVICES_STATUS_H

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

namespace contorneum::host {

// Success, or a failure with a message meant for the user.
class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Failure(std::string message) {
    Status status;
    status.message_ = std::move(message);
    status.failed_ = true;
    return status;
  }

  // A failure that may not come again: memory ran out, the disk was full,
  // the storage gave an I/O error. A batch run tells its scheduler so.
  static Status Retryable(std::string message) {
    Status status = Failure(std::move(message));
    status.retryable_ = true;
    return status;
  }
  // Failure or Retryable by what errno says of the cause.
  static Status FromErrno(std::string message, int error) {
    return RetryableErrno(error) ? Retryable(std::move(message)) : Failure(std::move(message));
  }
  // The errors of storage and resources, as opposed to those of the request
  // (no such file, no permission, not a folder, over the file size limit),
  // which come again.
  static bool RetryableErrno(int error) {
    switch (error) {
      case EIO:
      case ENOSPC:
      case EDQUOT:
      case ENOMEM:
      case EMFILE:
      case ENFILE:
      case EAGAIN:
      case EINTR:
      case ESTALE:
      case ETIMEDOUT:
      case ENOLCK:
      case EBUSY:
      case ENETDOWN:
      case ENETUNREACH:
      case ECONNRESET:
      case EHOSTUNREACH:
      case EREMOTEIO:
        return true;
      default:
        return false;
    }
  }

  bool ok() const { return !failed_; }
  bool retryable() const { return retryable_; }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
  bool failed_ = false;
  bool retryable_ = false;
};

// A value, or the failure that prevented it.
template <typename T>
class [[nodiscard]] StatusOr {
 public:
  StatusOr(T value) : value_(std::move(value)) {}
  StatusOr(Status failure) : failure_(std::move(failure)) {}

  bool ok() const { return value_.has_value(); }
  const std::string& message() const { return failure_.message(); }
  Status status() const { return ok() ? Status() : failure_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status failure_;
};

}  // namespace contorneum::host

#endif
