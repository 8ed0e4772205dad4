// Loading a plug-in module: its resources are read and its property list
// checked before any of its code runs; then it is opened and its entry point
// looked up.
#ifndef CONTORNEUM_HOST_APPLICATION_MODULE_LOADER_H
#define CONTORNEUM_HOST_APPLICATION_MODULE_LOADER_H

#include <filesystem>

#include "application/plugin_resources.h"
#include "contorneum/message.h"

namespace contorneum::host {

// An opened module; closing it is the destructor's job.
class LoadedModule {
 public:
  LoadedModule() = default;
  LoadedModule(LoadedModule&& other) noexcept;
  LoadedModule& operator=(LoadedModule&& other) noexcept;
  ~LoadedModule();

  PluginMainProc entry() const { return entry_; }
  const std::filesystem::path& path() const { return path_; }
  PluginResources& resources() { return resources_; }

 private:
  friend StatusOr<LoadedModule> LoadModule(const std::filesystem::path& path);
  void Reset();

  void* library_ = nullptr;
  PluginMainProc entry_ = nullptr;
  std::filesystem::path path_;
  PluginResources resources_;
};

// Reads the module's resources, refuses a module whose property list is not
// kind "SPEA", interface version 2, entry point "PluginMain" (the message names
// the file and what is wrong), opens it and finds the entry point.
[[nodiscard]] StatusOr<LoadedModule> LoadModule(const std::filesystem::path& path);

}  // namespace contorneum::host

#endif
