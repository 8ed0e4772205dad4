// The memory one vectorization may take: decided before the work from the
// image's pixel count and the method, and held to during it.
//
// Before: the reader asks AdmitImage once it knows the image's size, before
// it allocates the pixels; an estimate over the limit refuses the image.
// During: from the read to the written output, every operator new of the
// process (the plug-in's containers and the host's memory handles included;
// not the C libraries' malloc) is counted, and an allocation that would pass
// the limit fails as the system's would (std::bad_alloc, which the plug-in
// reports as running out of memory), so the run ends with a message instead
// of being killed.
//
//   MemoryLimitScope armed(limit);          // counting stops at the scope's end
//   ... read, run ...
//   if (armed.Reached()) err << input << ": " << MemoryLimitMessage(limit);
#ifndef CONTORNEUM_HOST_CLI_MEMORY_BUDGET_H
#define CONTORNEUM_HOST_CLI_MEMORY_BUDGET_H

#include <cstdint>
#include <string>

#include "cli/vectorize_options.h"
#include "services/status.h"

namespace contorneum::host {

// The environment variable that sets the limit when --memory-limit does not.
inline constexpr const char* kMemoryLimitVariable = "CONTORNEUM_MEMORY_LIMIT";

// Heap bytes per pixel a run may take, measured on 1-bit and colour noise
// (the worst case: every pixel its own region) with Ignore Dust 0, Overlap
// and Include White, rounded up: Black & White and Mask Path took up to 211,
// Colors up to 150.
int64_t BytesPerPixel(VectorizeMethodChoice method);
// What a run of width x height pixels may take: the pixels times the above,
// plus what the host and the plug-in hold whatever the image (64 MiB).
int64_t EstimatedRunBytes(int64_t width, int64_t height, VectorizeMethodChoice method);

// A size as given to --memory-limit: bytes, or a number with K, M, G or T
// (binary multiples, "MB" and "MiB" alike), at least 1 MiB.
[[nodiscard]] StatusOr<int64_t> ParseMemorySize(const std::string& text);
// The limit in force for one worker: the option (when given) over the
// environment variable over three quarters of the memory this process may
// use (the machine's, or its control group's when lower), shared equally by
// the workers that run at once.
[[nodiscard]] StatusOr<int64_t> ResolveMemoryLimit(const std::string* option, int32_t workers);

// "1.5 GiB", "640 MiB".
std::string MemorySizeText(int64_t bytes);

// The refusal before the work: the image's estimate is over the limit.
[[nodiscard]] Status AdmitImage(int64_t width, int64_t height, VectorizeMethodChoice method, int64_t limit);
// The failure during the work, after input's name and a colon.
std::string MemoryLimitMessage(int64_t limit);

// Counts the heap against limit while it lives; one at a time.
class MemoryLimitScope {
 public:
  explicit MemoryLimitScope(int64_t limit);
  ~MemoryLimitScope();
  MemoryLimitScope(const MemoryLimitScope&) = delete;
  MemoryLimitScope& operator=(const MemoryLimitScope&) = delete;
  // An allocation was refused for the limit since the scope began.
  bool Reached() const;
};

// The heap's live bytes as counted (all operator new since the start).
int64_t LiveHeapBytes();

}  // namespace contorneum::host

#endif
