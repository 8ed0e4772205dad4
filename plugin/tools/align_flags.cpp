#include "tools/align_flags.h"

#include <cstring>

#include "frame/host_suites.h"
#include "tools/art_filters.h"
#include "tools/art_walk.h"
#include "tools/path_walks.h"

namespace contorneum {

namespace {

// The tag is text: each byte carries 7 anchors' marks (bits 6 down to 0) and
// keeps its top bit set, so that no byte is ever a terminating zero.
constexpr unsigned char kNeverZero = 0x80;
constexpr int32_t kMarksPerByte = 7;

int32_t BytesFor(int32_t anchorCount) {
  return (anchorCount + kMarksPerByte - 1) / kMarksPerByte;
}

unsigned char MaskOf(int32_t anchor) {
  return static_cast<unsigned char>(0x40 >> (anchor % kMarksPerByte));
}

ErrorCode RemoveFromPath(ArtHandle path, void*) {
  return RemoveAlignFlags(path);
}

}  // namespace

ErrorCode AlignFlags::Read(ArtHandle path) {
  length_ = 0;
  present_ = false;
  const ErrorCode error = suites::Tag()->GetArtTag(path, kAlignFlagsTagName, bytes_, kCapacity);
  if (error == kNotFoundError) return kNoError;
  present_ = true;
  // Longer than any path of ours can need: not our value, so nothing is marked.
  if (error == kBadParameterError) return kNoError;
  if (error != kNoError) {
    present_ = false;
    return error;
  }
  length_ = static_cast<int32_t>(std::strlen(bytes_));
  return kNoError;
}

bool AlignFlags::IsSet(int32_t anchor) const {
  if (anchor < 0 || anchor / kMarksPerByte >= length_) return false;
  return (static_cast<unsigned char>(bytes_[anchor / kMarksPerByte]) & MaskOf(anchor)) != 0;
}

void AlignFlags::Set(int32_t anchor) {
  if (anchor < 0 || anchor >= kMaxPathSegmentCount) return;
  const int32_t byte = anchor / kMarksPerByte;
  while (length_ <= byte) bytes_[length_++] = static_cast<char>(kNeverZero);
  bytes_[byte] = static_cast<char>(static_cast<unsigned char>(bytes_[byte]) | kNeverZero | MaskOf(anchor));
}

void AlignFlags::Remove(int32_t first, int32_t count) {
  if (count <= 0 || first < 0) return;
  const int32_t marks = length_ * kMarksPerByte;
  for (int32_t anchor = first; anchor < marks; ++anchor) {
    const unsigned char mask = MaskOf(anchor);
    unsigned char& byte = reinterpret_cast<unsigned char&>(bytes_[anchor / kMarksPerByte]);
    byte = static_cast<unsigned char>(IsSet(anchor + count) ? byte | mask : byte & ~mask);
  }
}

ErrorCode AlignFlags::Write(ArtHandle path, int32_t anchorCount) {
  const int32_t length = BytesFor(anchorCount);
  for (int32_t i = 0; i < length; ++i) {
    const unsigned char byte = i < length_ ? static_cast<unsigned char>(bytes_[i]) : 0;
    bytes_[i] = static_cast<char>(byte | kNeverZero);
  }
  // Marks of anchors the path no longer has would wrongly hold for anchors it
  // may gain.
  for (int32_t anchor = anchorCount; anchor < length * kMarksPerByte; ++anchor) {
    bytes_[anchor / kMarksPerByte] =
        static_cast<char>(static_cast<unsigned char>(bytes_[anchor / kMarksPerByte]) & ~MaskOf(anchor));
  }
  bytes_[length] = '\0';
  length_ = length;
  present_ = true;
  return suites::Tag()->SetArtTag(path, kAlignFlagsTagName, bytes_);
}

ErrorCode RemoveAlignFlags(ArtHandle path) {
  const ErrorCode error = suites::Tag()->RemoveArtTag(path, kAlignFlagsTagName);
  return error == kNotFoundError ? kNoError : error;
}

ErrorCode RemoveAlignFlagsOfUsableArt(ArtHandle root) {
  return WalkPaths(root, PathScope::kUsable, RemoveFromPath, nullptr);
}

}  // namespace contorneum
