// The host's art, path and style operations as emission uses them: new art
// placed above all art or on top inside a container, an owner that disposes of
// new art on every path that does not keep it, and one-anchor segment access.
// Each is a thin call through the host suites; errors pass up unchanged.
#pragma once

#include <cstdint>

#include "frame/host_suites.h"

namespace contorneum {

inline constexpr int32_t kMaxSegmentCount = kMaxPathSegmentCount;

// New art of type (kArtType...) above all art of the current layer.
[[nodiscard]] ErrorCode NewArtAboveAll(int16_t type, ArtHandle* art);
// New art of type inside container, painted on top of its contents.
[[nodiscard]] ErrorCode NewArtIn(int16_t type, ArtHandle container, ArtHandle* art);
// Disposes of art and everything inside it.
[[nodiscard]] ErrorCode DisposeArt(ArtHandle art);
// True when container has no child.
[[nodiscard]] ErrorCode HoldsNoArt(ArtHandle container, bool* empty);
// Sets the selected attribute.
[[nodiscard]] ErrorCode SetSelected(ArtHandle art);

[[nodiscard]] inline ErrorCode GetSegmentCount(ArtHandle path, int16_t* count) {
  return suites::Path()->GetPathSegmentCount(path, count);
}
[[nodiscard]] inline ErrorCode SetSegmentCount(ArtHandle path, int32_t count) {
  return suites::Path()->SetPathSegmentCount(path, count);
}
[[nodiscard]] inline ErrorCode GetSegment(ArtHandle path, int32_t index, PathSegment* segment) {
  return suites::Path()->GetPathSegments(path, static_cast<int16_t>(index), 1, segment);
}
[[nodiscard]] inline ErrorCode SetSegment(ArtHandle path, int32_t index, const PathSegment& segment) {
  return suites::Path()->SetPathSegments(path, static_cast<int16_t>(index), 1, &segment);
}
[[nodiscard]] inline ErrorCode SetPathClosed(ArtHandle path, bool closed) {
  return suites::Path()->SetPathClosed(path, closed);
}
[[nodiscard]] inline ErrorCode GetCurrentPathStyle(PathStyle* style) {
  return suites::PathStyle()->GetCurrentPathStyle(style);
}
[[nodiscard]] inline ErrorCode SetPathStyle(ArtHandle path, const PathStyle& style) {
  return suites::PathStyle()->SetPathStyle(path, &style);
}

// New art that is disposed of (with its contents) when the owner ends,
// unless Keep() handed it on.
class OwnedArt {
 public:
  OwnedArt() = default;
  ~OwnedArt() { Reset(); }
  OwnedArt(const OwnedArt&) = delete;
  OwnedArt& operator=(const OwnedArt&) = delete;

  // Above all art when container is null, else on top inside it.
  [[nodiscard]] ErrorCode New(int16_t type, ArtHandle container) {
    Reset();
    return container == nullptr ? NewArtAboveAll(type, &art_) : NewArtIn(type, container, &art_);
  }
  ArtHandle Get() const { return art_; }
  ArtHandle Keep() {
    ArtHandle art = art_;
    art_ = nullptr;
    return art;
  }
  void Reset() {
    if (art_ != nullptr) (void)DisposeArt(art_);
    art_ = nullptr;
  }

 private:
  ArtHandle art_ = nullptr;
};

}  // namespace contorneum
