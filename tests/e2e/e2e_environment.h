// What the end-to-end tests run: the built executable and the clients.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"

namespace contorneum::e2e {

// A fresh folder of its own under the test's temporary folder, removed on
// destruction.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::vector<std::string> FileNames() const;  // sorted, in the folder itself

 private:
  std::filesystem::path path_;
};

// contorneum vectorize ARGUMENTS..., in workFolder, with its preferences in
// configFolder and nothing else from the caller's environment.
ProcessRun RunVectorize(const std::vector<std::string>& arguments, const std::filesystem::path& workFolder,
                        const std::filesystem::path& configFolder, ProcessOptions options = {});

// A client program found at configure time; empty when it was not found.
std::string ClientProgram(const char* configured);

}  // namespace contorneum::e2e
