/*
 * Bounds the memory of a run twice: by an estimate from the pixel count before it, and by a cap on
 * the process's heap during it. The operators at the end send each new to Allocate and each delete
 * to Release, which keep a shared atomic count of live bytes. ResolveMemoryLimit picks the limit,
 * AdmitImage compares the estimate with it, and a MemoryLimitScope makes Allocate enforce it.
 * Counting goes on outside a scope too, so the cap applies to everything then live, not just to
 * what was allocated since the scope began.
 */
#include "cli/memory_budget.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>

namespace contorneum::host {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
constexpr int64_t kFixedBytes = 64 * kMiB;

// The process's heap as operator new and delete see it. The counters are
// atomic because the studio's threads allocate too; only a scope's limit
// refuses anything.
std::atomic<int64_t> gLiveBytes{0};
std::atomic<int64_t> gLimitBytes{0};  // 0: no limit
// Set by a refusal and cleared only when the next scope begins.
std::atomic<bool> gLimitReached{false};

// Follows the protocol of operator new: try, call the new-handler on failure, try again, and throw
// once no handler is installed. The plain forms pass alignment 0.
void* Allocate(size_t size, size_t alignment) {
  // operator new must return a non-null pointer even for 0 bytes, while malloc(0) may return null,
  // which would look like a failure here.
  if (size == 0) size = 1;
  for (;;) {
    const int64_t limit = gLimitBytes.load(std::memory_order_relaxed);
    // Reaching the limit exactly is allowed: with 99 MiB live and a limit of 100 MiB, a request of
    // 1 MiB passes and one byte more is refused. The refusal bypasses the new-handler.
    if (limit > 0 && gLiveBytes.load(std::memory_order_relaxed) + static_cast<int64_t>(size) > limit) {
      // Callers get std::bad_alloc both here and when the system has no memory left; this flag is
      // what tells the two apart.
      gLimitReached.store(true, std::memory_order_relaxed);
      throw std::bad_alloc();
    }
    void* block = nullptr;
    // malloc already aligns for std::max_align_t. Larger alignments are powers of two and
    // multiples of a pointer's size, as posix_memalign requires.
    if (alignment <= alignof(std::max_align_t)) {
      block = std::malloc(size);
    } else if (posix_memalign(&block, alignment, size) != 0) {
      block = nullptr;
    }
    if (block != nullptr) {
      // Counts the block's usable size, not the size asked for, because that is all Release can
      // learn from a pointer. Using the same measure on both sides brings the count back to where
      // it was.
      gLiveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
      return block;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  // Must come before the free, after which the block may no longer be asked for its size.
  gLiveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
  std::free(block);
}

// The memory this process may use: the machine's, or its control group's
// limit when that is lower (a container).
int64_t AvailableMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 for a value it can't give; 4 GiB is assumed then.
  int64_t bytes = pages > 0 && pageSize > 0 ? int64_t{pages} * pageSize : int64_t{4096} * kMiB;
  for (const char* file : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    std::ifstream in(file);
    int64_t limit = 0;
    // A missing file, or the word "max" that cgroup v2 writes for no limit, fails the numeric read
    // and leaves bytes as it was. A limit above the machine's memory changes nothing either.
    if (in >> limit && limit > 0 && limit < bytes) bytes = limit;
  }
  return bytes;
}

}  // namespace

int64_t BytesPerPixel(VectorizeMethodChoice method) {
  return method == VectorizeMethodChoice::kColors ? 160 : 220;
}

// For 1000 x 1000 pixels with Colors: 160,000,000 + 67,108,864 = 227,108,864 bytes, shown by
// MemorySizeText as 217 MiB.
int64_t EstimatedRunBytes(int64_t width, int64_t height, VectorizeMethodChoice method) {
  return width * height * BytesPerPixel(method) + kFixedBytes;
}

StatusOr<int64_t> ParseMemorySize(const std::string& text) {
  const auto refused = [&] {
    return Status::Failure(
        "a memory size is a number of bytes or a number with K, M, G or T (\"4G\", \"512M\"), "
        "at least 1M, not \"" +
        text + "\"");
  };
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // strtod also accepts "inf" and "nan", which the finiteness test turns away. A leading sign is
  // refused even when it is a plus.
  if (end == text.c_str() || !std::isfinite(number) || number <= 0 || text[0] == '-' || text[0] == '+')
    return refused();
  std::string unit(end);
  double scale = 1;
  if (!unit.empty()) {
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(unit[0])));
    const std::string rest = unit.substr(1);
    // The first letter may be in either case, but "iB" must be spelled so: "4gib" is refused, as
    // is "4 G" for its space.
    if (rest != "" && rest != "B" && rest != "b" && rest != "iB") return refused();
    switch (first) {
      case 'K':
        scale = 1024.0;
        break;
      case 'M':
        scale = 1024.0 * 1024;
        break;
      case 'G':
        scale = 1024.0 * 1024 * 1024;
        break;
      case 'T':
        scale = 1024.0 * 1024 * 1024 * 1024;
        break;
      // A lone "B" means bytes. "BB" and "BiB" pass the check of the rest above and are refused
      // here.
      case 'B':
        if (rest.empty()) break;
        return refused();
      default:
        return refused();
    }
  }
  const double bytes = number * scale;
  // The upper bound lies below the largest int64_t, about 9.22e18, so the conversion that follows
  // can't overflow.
  if (bytes < static_cast<double>(kMiB) || bytes > 9.0e18) return refused();
  return static_cast<int64_t>(bytes);
}

// A source that is present but malformed is an error, not a reason to try the next one. An
// explicit limit is returned as given for each worker; only the default is divided among them.
StatusOr<int64_t> ResolveMemoryLimit(const std::string* option, int32_t workers) {
  if (option != nullptr) {
    StatusOr<int64_t> parsed = ParseMemorySize(*option);
    if (!parsed.ok()) return Status::Failure("--memory-limit: " + parsed.message());
    return parsed;
  }
  if (const char* variable = std::getenv(kMemoryLimitVariable); variable != nullptr && *variable != '\0') {
    StatusOr<int64_t> parsed = ParseMemorySize(variable);
    if (!parsed.ok()) return Status::Failure(std::string(kMemoryLimitVariable) + ": " + parsed.message());
    return parsed;
  }
  // Dividing by 4 before multiplying by 3 keeps the product small. With 16 GiB and 4 workers, each
  // gets 12 / 4 = 3 GiB; a worker count below 1 is taken as 1.
  return AvailableMemory() / 4 * 3 / std::max(workers, 1);
}

std::string MemorySizeText(int64_t bytes) {
  char text[32];
  if (bytes >= 1024 * kMiB) {
    std::snprintf(text, sizeof text, "%.1f GiB",
                  static_cast<double>(bytes) / static_cast<double>(1024 * kMiB));
  } else {
    // Rounded up, so a size just over 1 MiB reads "2 MiB" and never as less than it is.
    std::snprintf(text, sizeof text, "%lld MiB", static_cast<long long>((bytes + kMiB - 1) / kMiB));
  }
  return text;
}

Status AdmitImage(int64_t width, int64_t height, VectorizeMethodChoice method, int64_t limit) {
  const int64_t estimate = EstimatedRunBytes(width, height, method);
  if (estimate <= limit) return Status();
  // Indexed by the enum's value, so the names must stay in the order of VectorizeMethodChoice.
  constexpr const char* kMethodNames[] = {"Black & White", "Colors", "Mask Path"};
  return Status::Failure("vectorizing " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels with " + kMethodNames[static_cast<int32_t>(method)] + " may take up to " +
                         MemorySizeText(estimate) + " of memory, over the limit of " + MemorySizeText(limit) +
                         " (raise it with --memory-limit or " + kMemoryLimitVariable + ")");
}

std::string MemoryLimitMessage(int64_t limit) {
  return "the run needed more than its memory limit of " + MemorySizeText(limit) +
         " and was stopped (raise it with --memory-limit or " + kMemoryLimitVariable + ")";
}

MemoryLimitScope::MemoryLimitScope(int64_t limit) {
  // The flag is cleared before the limit is set, so a refusal under the new limit can't be wiped
  // out. A limit of 0 would leave the heap uncapped.
  gLimitReached.store(false, std::memory_order_relaxed);
  gLimitBytes.store(limit, std::memory_order_relaxed);
}

MemoryLimitScope::~MemoryLimitScope() {
  gLimitBytes.store(0, std::memory_order_relaxed);
}

bool MemoryLimitScope::Reached() const {
  return gLimitReached.load(std::memory_order_relaxed);
}

int64_t LiveHeapBytes() {
  return gLiveBytes.load(std::memory_order_relaxed);
}

}  // namespace contorneum::host

// The replaceable allocation functions of the whole process, the plug-in
// module's included (its references bind to the executable's definitions).
void* operator new(size_t size) {
  return contorneum::host::Allocate(size, 0);
}
void* operator new[](size_t size) {
  return contorneum::host::Allocate(size, 0);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return contorneum::host::Allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return contorneum::host::Allocate(size, static_cast<size_t>(alignment));
}
// The nothrow forms catch everything, as a new-handler may throw too. A refusal for the limit thus
// comes back as null, with Reached() still reporting it.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return contorneum::host::Allocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return contorneum::host::Allocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return contorneum::host::Allocate(size, static_cast<size_t>(alignment));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return contorneum::host::Allocate(size, static_cast<size_t>(alignment));
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept {
  contorneum::host::Release(block);
}
void operator delete[](void* block) noexcept {
  contorneum::host::Release(block);
}
// The size passed in is ignored: Release asks the allocator, so sized and unsized deletes subtract
// the same amount.
void operator delete(void* block, size_t) noexcept {
  contorneum::host::Release(block);
}
void operator delete[](void* block, size_t) noexcept {
  contorneum::host::Release(block);
}
// No separate path is needed for aligned blocks, because free accepts what posix_memalign
// returned.
void operator delete(void* block, std::align_val_t) noexcept {
  contorneum::host::Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  contorneum::host::Release(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept {
  contorneum::host::Release(block);
}
void operator delete[](void* block, size_t, std::align_val_t) noexcept {
  contorneum::host::Release(block);
}
// Called by the language when a constructor throws after a nothrow new.
void operator delete(void* block, const std::nothrow_t&) noexcept {
  contorneum::host::Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  contorneum::host::Release(block);
}
