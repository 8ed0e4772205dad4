/*
 * Finds one section by walking the raw bytes of an ELF64 file, without mapping or copying them.
 * The identification bytes are checked first, then the section header table, then the section
 * holding the names, and only then are the headers searched. Each stage proves the range that the
 * next one reads, because the integer reader does no bounds check itself. The order of the checks
 * must therefore be kept when a field is added.
 */
#include "application/elf_section_reader.h"

#include <string>

namespace contorneum::host {
namespace {

// Offsets of the fields read, from the ELF64 layout.
constexpr size_t kElfHeaderSize = 64;
constexpr size_t kClassOffset = 4;
constexpr size_t kDataOffset = 5;
constexpr size_t kVersionOffset = 6;
constexpr size_t kSectionTableOffsetField = 0x28;
constexpr size_t kSectionEntrySizeField = 0x3A;
constexpr size_t kSectionCountField = 0x3C;
constexpr size_t kStringTableIndexField = 0x3E;
constexpr size_t kSectionHeaderSize = 64;
constexpr size_t kSectionNameField = 0;
constexpr size_t kSectionTypeField = 4;
constexpr size_t kSectionOffsetField = 24;
constexpr size_t kSectionSizeField = 32;
constexpr size_t kSectionLinkField = 40;

constexpr uint8_t kClass64 = 2;
constexpr uint8_t kLittleEndian = 1;
constexpr uint8_t kCurrentVersion = 1;
constexpr uint32_t kSectionTypeNoBits = 8;
// Extended numbering: the real counts live in section header 0.
constexpr uint16_t kExtendedStringTableIndex = 0xFFFF;

// Assembles width bytes with the lowest byte first, whatever the byte order of the host: 34 12
// with width 2 gives 0x34 | 0x12 << 8 = 0x1234. The caller must have shown that offset + width
// lies within bytes, and width may be at most 8.
uint64_t ReadLittleEndian(std::span<const uint8_t> bytes, size_t offset, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// True when [offset, offset + size) lies inside a range of length total.
bool RangeInside(uint64_t offset, uint64_t size, uint64_t total) {
  // Subtracting instead of adding avoids wraparound for huge values. With total 100, offset 90 and
  // size 20, the test is 20 <= 10 and fails; an offset equal to total passes only with size 0.
  return offset <= total && size <= total - offset;
}

}  // namespace

StatusOr<std::span<const uint8_t>> FindElfSection(std::span<const uint8_t> file,
                                                  std::string_view sectionName) {
  if (file.size() < kElfHeaderSize || file[0] != 0x7F || file[1] != 'E' || file[2] != 'L' || file[3] != 'F') {
    return Status::Failure("not an ELF file");
  }
  if (file[kClassOffset] != kClass64 || file[kDataOffset] != kLittleEndian) {
    return Status::Failure("not a 64-bit little-endian ELF file");
  }
  if (file[kVersionOffset] != kCurrentVersion) return Status::Failure("unknown ELF version");

  const uint64_t tableOffset = ReadLittleEndian(file, kSectionTableOffsetField, 8);
  const uint64_t entrySize = ReadLittleEndian(file, kSectionEntrySizeField, 2);
  uint64_t sectionCount = ReadLittleEndian(file, kSectionCountField, 2);
  uint64_t stringTableIndex = ReadLittleEndian(file, kStringTableIndexField, 2);
  if (tableOffset == 0) return Status::Failure("the ELF file has no section header table");
  // Larger entries are accepted, since entrySize is also the stride between headers; smaller ones
  // would let a field read run past its entry.
  if (entrySize < kSectionHeaderSize) return Status::Failure("the ELF section headers are too small");
  // Only the first header is proved here, because the extended count and index below are read from
  // it before the table's full length is known.
  if (!RangeInside(tableOffset, entrySize, file.size())) {
    return Status::Failure("the ELF section header table lies outside the file");
  }
  if (sectionCount == 0) sectionCount = ReadLittleEndian(file, tableOffset + kSectionSizeField, 8);
  if (stringTableIndex == kExtendedStringTableIndex) {
    stringTableIndex = ReadLittleEndian(file, tableOffset + kSectionLinkField, 4);
  }
  // The division keeps the product from overflowing.
  if (sectionCount > (file.size() - tableOffset) / entrySize) {
    return Status::Failure("the ELF section header table lies outside the file");
  }
  // This keeps the names header inside the table just checked, and also rejects a count that is
  // still zero.
  if (stringTableIndex >= sectionCount) return Status::Failure("the ELF section name table index is invalid");

  auto header = [&](uint64_t index) { return tableOffset + index * entrySize; };
  const uint64_t namesHeader = header(stringTableIndex);
  const uint64_t namesOffset = ReadLittleEndian(file, namesHeader + kSectionOffsetField, 8);
  const uint64_t namesSize = ReadLittleEndian(file, namesHeader + kSectionSizeField, 8);
  if (ReadLittleEndian(file, namesHeader + kSectionTypeField, 4) == kSectionTypeNoBits ||
      !RangeInside(namesOffset, namesSize, file.size())) {
    return Status::Failure("the ELF section name table lies outside the file");
  }
  const std::string_view names(reinterpret_cast<const char*>(file.data() + namesOffset), namesSize);

  for (uint64_t index = 0; index < sectionCount; ++index) {
    const uint64_t nameOffset = ReadLittleEndian(file, header(index) + kSectionNameField, 4);
    // A bad or unterminated name rules out only its own section, so the search goes on.
    if (nameOffset >= names.size()) continue;
    const size_t end = names.find('\0', nameOffset);
    if (end == std::string_view::npos) continue;
    // The whole name must match: ".data" does not find ".data.rel". With duplicate names the first
    // header decides, even if its contents turn out unusable.
    if (names.substr(nameOffset, end - nameOffset) != sectionName) continue;

    const uint64_t offset = ReadLittleEndian(file, header(index) + kSectionOffsetField, 8);
    const uint64_t size = ReadLittleEndian(file, header(index) + kSectionSizeField, 8);
    // Tested before the range, because such a section occupies no file bytes and its size
    // describes memory only.
    if (ReadLittleEndian(file, header(index) + kSectionTypeField, 4) == kSectionTypeNoBits) {
      return Status::Failure("the section \"" + std::string(sectionName) + "\" has no contents in the file");
    }
    if (!RangeInside(offset, size, file.size())) {
      return Status::Failure("the section \"" + std::string(sectionName) + "\" lies outside the file");
    }
    // The view borrows from file, whose bytes must outlive it; it is empty when the section has
    // size 0.
    return file.subspan(offset, size);
  }
  return Status::Failure("the file has no \"" + std::string(sectionName) + "\" section");
}

}  // namespace contorneum::host
