// The "ContorneumAlignFlags" tag of a path, saved with the document: the
// segments that alignment searches have already reported, so that repeated
// searches advance through the document instead of finding the same run.
//
// The value is a string of (n + 6) / 7 bytes for a path of n anchors; every
// byte has bit 7 set so that none is the string's end, and the segment ending
// at anchor i is marked by 0x40 >> (i % 7) in byte i / 7. A tag shorter than
// the path needs reads as clear beyond its end.
#pragma once

#include <cstdint>

#include "contorneum/art_types.h"
#include "contorneum/path_suites.h"

namespace contorneum {

inline constexpr const char* kAlignFlagsTagName = "ContorneumAlignFlags";

class AlignFlags {
 public:
  // Bytes of the longest path's tag, and its end.
  static constexpr int32_t kCapacity = (kMaxPathSegmentCount + 6) / 7 + 1;

  // Reads the path's tag; a path without one, or with a value too long to be
  // ours, reads as all clear.
  [[nodiscard]] ErrorCode Read(ArtHandle path);
  // Whether the path had a tag when it was read.
  bool present() const { return present_; }

  bool IsSet(int32_t anchor) const;
  void Set(int32_t anchor);
  // Forgets the marks of anchors first to first + count - 1 and moves the
  // later ones down, as the path's anchors move when those are deleted.
  void Remove(int32_t first, int32_t count);

  // Writes the tag for a path of anchorCount anchors.
  [[nodiscard]] ErrorCode Write(ArtHandle path, int32_t anchorCount);

 private:
  // Whole bytes of marks held; bytes beyond read as clear.
  int32_t length_ = 0;
  bool present_ = false;
  char bytes_[kCapacity] = {};
};

// Removes the tag of one path; a path without one is no error.
[[nodiscard]] ErrorCode RemoveAlignFlags(ArtHandle path);
// Removes the tags of every usable path under root (null: the document).
[[nodiscard]] ErrorCode RemoveAlignFlagsOfUsableArt(ArtHandle root);

}  // namespace contorneum
