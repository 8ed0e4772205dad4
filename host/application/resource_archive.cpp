/*
 * Walks the section's bytes once, front to back, with one position that moves past a name, its
 * size field and its contents in turn, and copies each pair into a map. An empty name is the only
 * way out of the loop that can lead to success; the other exits return a failure. Each length is
 * checked against the bytes that remain before it is used, so a check must stay ahead of the read
 * it guards.
 */
#include "application/resource_archive.h"

#include <algorithm>

namespace contorneum::host {
namespace {

constexpr size_t kSizeFieldBytes = 8;
// Resource paths are short; a longer run without a terminator is garbage.
constexpr size_t kMaximumNameLength = 255;

bool IsNameCharacter(uint8_t c) {
  return c > 0x20 && c < 0x7F;
}

}  // namespace

StatusOr<ResourceArchive> ParseResourceArchive(std::span<const uint8_t> bytes) {
  ResourceArchive archive;
  size_t position = 0;
  while (true) {
    if (position >= bytes.size()) {
      return Status::Failure(
          "the resource archive is truncated: it ends without its closing empty entry name");
    }
    const size_t nameStart = position;
    while (position < bytes.size() && bytes[position] != 0) {
      if (!IsNameCharacter(bytes[position])) {
        return Status::Failure("the resource archive is malformed: the entry name at offset " +
                               std::to_string(nameStart) + " is not printable ASCII");
      }
      // A name of 255 characters passes; the 256th character is refused.
      if (position - nameStart >= kMaximumNameLength) {
        return Status::Failure("the resource archive is malformed: the entry name at offset " +
                               std::to_string(nameStart) + " is too long");
      }
      ++position;
    }
    if (position >= bytes.size()) {
      return Status::Failure("the resource archive is truncated inside the entry name at offset " +
                             std::to_string(nameStart));
    }
    std::string name(reinterpret_cast<const char*>(bytes.data() + nameStart), position - nameStart);
    ++position;  // the terminating zero
    if (name.empty()) break;

    if (bytes.size() - position < kSizeFieldBytes) {
      return Status::Failure("the resource archive is truncated in the size of entry \"" + name + "\"");
    }
    uint64_t size = 0;
    // Byte i weighs 256^i whatever the machine's byte order: 2, 1, then six zeros give 2 + 256 =
    // 258. The cast comes before the shift because a promoted int cannot be shifted by 32 or more.
    for (size_t i = 0; i < kSizeFieldBytes; ++i)
      size |= static_cast<uint64_t>(bytes[position + i]) << (8 * i);
    position += kSizeFieldBytes;
    // Comparing with the remainder, instead of adding size to position, keeps a size near 2^64
    // from wrapping around and passing.
    if (size > bytes.size() - position) {
      return Status::Failure("the resource archive is truncated: entry \"" + name + "\" declares " +
                             std::to_string(size) + " bytes but only " +
                             std::to_string(bytes.size() - position) + " remain");
    }
    std::string contents(reinterpret_cast<const char*>(bytes.data() + position), size);
    position += size;
    if (!archive.emplace(name, std::move(contents)).second) {
      return Status::Failure("the resource archive is malformed: entry \"" + name + "\" appears twice");
    }
  }
  // The linker may pad the section; anything else after the end is damage.
  if (!std::all_of(bytes.begin() + position, bytes.end(), [](uint8_t b) { return b == 0; })) {
    return Status::Failure("the resource archive is malformed: data follows its closing empty entry name");
  }
  return archive;
}

}  // namespace contorneum::host
