// A whole vectorization on arbitrary image bytes: decode, classify, trace,
// build regions, fit and emit, in each method with settings from the input.
// It must refuse or succeed, never crash, leak or over-allocate; and every
// path it makes must be closed and filled.
#include "vectorize_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace contorneum::host;
  const std::optional<FuzzedRun> run = RunFuzzedVectorize(data, size);
  if (!run) return 0;
  const ArtTree& tree = run->document.Art();
  for (ArtId top : run->created) {
    tree.Walk(top, [&](ArtId art) {
      if (const PathArt* path = tree.Path(art)) {
        if (path->SegmentCount() > 0 && !path->Closed()) __builtin_trap();
      }
      return WalkStep::kContinue;
    });
  }
  return 0;
}
