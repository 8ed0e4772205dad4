/*
 * Opens a plug-in module and owns its library handle, which moves from object to object and is
 * closed by the last holder. LoadModule works from the file's resources first, so a module with
 * the wrong properties is turned away before dlopen can run its initialisers.
 */
#include "application/module_loader.h"

#include <dlfcn.h>

#include <utility>

namespace contorneum::host {

LoadedModule::LoadedModule(LoadedModule&& other) noexcept
    : library_(std::exchange(other.library_, nullptr)),
      entry_(std::exchange(other.entry_, nullptr)),
      path_(std::move(other.path_)),
      resources_(std::move(other.resources_)) {}

LoadedModule& LoadedModule::operator=(LoadedModule&& other) noexcept {
  if (this != &other) {
    // The library held so far has to be closed before its handle is overwritten, or it would stay
    // open. The self-check above keeps a self-move from closing the library it should keep.
    Reset();
    library_ = std::exchange(other.library_, nullptr);
    entry_ = std::exchange(other.entry_, nullptr);
    path_ = std::move(other.path_);
    resources_ = std::move(other.resources_);
  }
  return *this;
}

LoadedModule::~LoadedModule() {
  Reset();
}

void LoadedModule::Reset() {
  if (library_ != nullptr) dlclose(library_);
  library_ = nullptr;
  entry_ = nullptr;
}

StatusOr<LoadedModule> LoadModule(const std::filesystem::path& path) {
  StatusOr<PluginResources> resources = ReadModuleResources(path);
  if (!resources.ok()) return resources.status();
  if (Status status = CheckPluginProperties(resources->properties()); !status.ok()) {
    return Status::Failure(path.string() + ": not a Contorneum plug-in module: " + status.message());
  }

  // A bare file name would send dlopen searching the library path.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  LoadedModule module;
  module.path_ = path;
  // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL keeps
  // the module's symbols out of later lookups by other libraries.
  module.library_ = dlopen((error ? path : absolute).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module.library_ == nullptr) {
    const char* reason = dlerror();
    return Status::Failure(path.string() + ": cannot load the plug-in module: " +
                           (reason != nullptr ? reason : "unknown reason"));
  }
  dlerror();
  void* symbol = dlsym(module.library_, resources->properties().entryPoint.c_str());
  if (symbol == nullptr) {
    // Returning early is enough to clean up: the destructor of module closes the library.
    return Status::Failure(path.string() + ": the plug-in module does not export \"" +
                           resources->properties().entryPoint + "\"");
  }
  module.entry_ = reinterpret_cast<PluginMainProc>(symbol);
  module.resources_ = std::move(resources.value());
  return module;
}

}  // namespace contorneum::host
