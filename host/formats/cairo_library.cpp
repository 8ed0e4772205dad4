#include "formats/cairo_library.h"

#include <dlfcn.h>

#include <string>

namespace contorneum::host {
namespace {

// The soname of the cairo 1.x ABI.
constexpr const char* kCairoSoname = "libcairo.so.2";

struct Loaded {
  CairoLibrary library;
  std::string failure;  // empty once every function is bound
};

Loaded Load() {
  Loaded loaded;
  // Never closed: the functions stay valid for the life of the process.
  void* handle = dlopen(kCairoSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    loaded.failure = std::string("PDF and EPS output need the cairo library (") + kCairoSoname +
                     "): " + (reason != nullptr ? reason : "it cannot be loaded");
    return loaded;
  }
#define CONTORNEUM_CAIRO_BIND(name)                                                         \
  loaded.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));          \
  if (loaded.library.name == nullptr && loaded.failure.empty()) {                           \
    loaded.failure = std::string("the cairo library (") + kCairoSoname + ") has no " #name; \
  }
  CONTORNEUM_CAIRO_FUNCTIONS(CONTORNEUM_CAIRO_BIND)
#undef CONTORNEUM_CAIRO_BIND
  return loaded;
}

}  // namespace

StatusOr<const CairoLibrary*> LoadCairoLibrary() {
  static const Loaded loaded = Load();  // thread-safe, once
  if (!loaded.failure.empty()) return Status::Failure(loaded.failure);
  return &loaded.library;
}

}  // namespace contorneum::host
