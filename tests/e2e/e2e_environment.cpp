#include "e2e_environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace contorneum::e2e {

namespace {

// ctest runs each case in a process of its own, several at once, and other
// checkouts may test on the same machine: the process id and a count keep
// their folders apart.
std::string UniqueSuffix() {
  static std::atomic<int> count{0};
  return std::to_string(getpid()) + "-" + std::to_string(count++);
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name)
    : path_(std::filesystem::path(testing::TempDir()) / ("contorneum-e2e-" + name + "-" + UniqueSuffix())) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::FileNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

ProcessRun RunVectorize(const std::vector<std::string>& arguments, const std::filesystem::path& workFolder,
                        const std::filesystem::path& configFolder, ProcessOptions options) {
  std::vector<std::string> argv{CONTORNEUM_CLI_PATH, "vectorize"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  options.environment.insert(options.environment.end(),
                             {"PATH=/usr/bin:/bin", "CONTORNEUM_CONFIG_DIR=" + configFolder.string()});
  options.workFolder = workFolder;
  return RunProcess(argv, options);
}

std::string ClientProgram(const char* configured) {
  const std::string path = configured;
  return path.empty() || path.ends_with("-NOTFOUND") ? std::string() : path;
}

}  // namespace contorneum::e2e
