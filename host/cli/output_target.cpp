/*
 * Guards an output path before anything is written to it. CheckOutputTarget asks SameFile about
 * each input in turn and then looks at what already stands at the path; the first problem found
 * becomes the failure. Resolved serves SameFile when there is no pair of inodes to compare.
 */
#include "cli/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

namespace contorneum::host {
namespace {

std::filesystem::path Resolved(const std::filesystem::path& path) {
  std::error_code error;
  // Handles a path whose last parts do not exist yet: the existing front is resolved through its
  // links, the rest only normalised.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::absolute(path).lexically_normal() : resolved;
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

bool SameFile(const std::filesystem::path& target, const std::string& input) {
  struct stat targetStatus {};
  struct stat inputStatus {};
  const bool targetExists = stat(target.c_str(), &targetStatus) == 0;
  const bool inputExists =
      input == "-" ? fstat(STDIN_FILENO, &inputStatus) == 0 : stat(input.c_str(), &inputStatus) == 0;
  if (targetExists && inputExists)
    return targetStatus.st_dev == inputStatus.st_dev && targetStatus.st_ino == inputStatus.st_ino;
  // Standard input has no path, so "-" never matches here.
  return input != "-" && Resolved(target) == Resolved(input);
}

Status CheckOutputTarget(const std::filesystem::path& target, std::span<const std::string> inputs) {
  for (const std::string& input : inputs) {
    if (SameFile(target, input)) {
      return Status::Failure("refusing to overwrite the input " +
                             (input == "-" ? "(standard input)" : input) + " with the output");
    }
  }
  struct stat status {};
  // A failed stat, as for a new file, passes.
  if (stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    return Status::Failure("refusing to write " + target.string() + ": it is " + KindOf(status.st_mode));
  return Status();
}

}  // namespace contorneum::host
