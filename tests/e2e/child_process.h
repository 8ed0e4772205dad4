// Runs a program as a separate process, the way a user or a script runs it.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace contorneum::e2e {

struct ProcessOptions {
  std::vector<std::string> environment;  // the whole environment, NAME=value
  std::filesystem::path workFolder;      // empty: the test's own
  std::optional<rlim_t> fileSizeLimit;   // RLIMIT_FSIZE in bytes, SIGXFSZ ignored: a full disk
  std::chrono::milliseconds timeout{60000};
};

struct ProcessRun {
  int exitCode = -1;  // 128 + signal when killed
  bool timedOut = false;
  std::string out;
  std::string err;
};

// argv[0] is the program's path. Standard output and error are captured whole.
ProcessRun RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options);

std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace contorneum::e2e
