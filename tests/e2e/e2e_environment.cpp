#include "e2e_environment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace contorneum::e2e {

ScratchFolder::ScratchFolder(const std::string& name)
    : path_(std::filesystem::path(testing::TempDir()) / ("contorneum-e2e-" + name)) {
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
