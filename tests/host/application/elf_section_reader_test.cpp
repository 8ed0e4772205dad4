// The section reader finds a section in real modules and refuses every damaged
// file with a message instead of reading outside it.
#include "application/elf_section_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace contorneum::host {
namespace {

// A minimal ELF64 little-endian file: header, the bytes of a ".payload"
// section, the section name table, and three section headers (null,
// ".payload", ".shstrtab").
struct ElfImage {
  // The ELF64 header takes 64 bytes and the payload follows at once.
  static constexpr size_t kPayloadOffset = 64;
  // Section names are given as offsets into this table: ".payload" starts at 1 and ".shstrtab" at
  // 10. The literal adds a terminator of its own, so uses of the table drop the last byte and keep
  // 20.
  static constexpr char kNames[] = "\0.payload\0.shstrtab\0";
  std::vector<uint8_t> bytes;
  size_t namesOffset = 0;
  size_t tableOffset = 0;

  // Appends the parts in file order and notes where each begins. The header fields and section
  // entries are filled in last, since they need those offsets and the final size.
  explicit ElfImage(const std::string& payload) {
    bytes.assign(kPayloadOffset, 0);
    // After the magic come the class (2, 64-bit), the byte order (1, little-endian) and the
    // version (1).
    const uint8_t identity[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::memcpy(bytes.data(), identity, sizeof identity);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    namesOffset = bytes.size();
    bytes.insert(bytes.end(), std::begin(kNames), std::end(kNames) - 1);
    tableOffset = bytes.size();
    bytes.resize(tableOffset + 3 * 64, 0);
    // These header fields are the section table's offset, the size of one entry, the number of
    // entries and the index of the name table. Entry 0 stays all zero, as ELF requires of the null
    // section.
    Put(0x28, tableOffset, 8);
    Put(0x3A, 64, 2);
    Put(0x3C, 3, 2);
    Put(0x3E, 2, 2);
    SetSection(1, 1, 1, kPayloadOffset, payload.size());
    SetSection(2, 10, 3, namesOffset, sizeof kNames - 1);
  }
  // Writes the low bytes first whatever the machine's own order: Put(0x3A, 64, 2) stores 0x40,
  // 0x00. The range must already exist, as nothing is resized here.
  void Put(size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  // Sets the name, type, file offset and size of one entry; its other fields stay zero.
  void SetSection(size_t index, uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
    const size_t header = tableOffset + index * 64;
    Put(header + 0, name, 4);
    Put(header + 4, type, 4);
    Put(header + 24, offset, 8);
    Put(header + 32, size, 8);
  }
  // Lets a damage case reach one field of an entry; Header(2) + 32 is the size of the name table.
  size_t Header(size_t index) const { return tableOffset + index * 64; }
};

TEST(ElfSectionReaderTest, FindsTheNamedSectionsBytes) {
  const ElfImage image("archive bytes");
  StatusOr<std::span<const uint8_t>> section = FindElfSection(image.bytes, ".payload");
  ASSERT_TRUE(section.ok()) << section.message();
  EXPECT_EQ(std::string(section->begin(), section->end()), "archive bytes");
}

TEST(ElfSectionReaderTest, FindsTheResourceSectionOfABuiltModule) {
  std::ifstream file(CONTORNEUM_TEST_MODULE_DIR "/test_module_good.so", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  StatusOr<std::span<const uint8_t>> section = FindElfSection(bytes, ".contorneum_rsrc");
  ASSERT_TRUE(section.ok()) << section.message();
  const std::string text(section->begin(), section->end());
  // rfind with position 0 matches only at the very start of the text.
  EXPECT_EQ(text.rfind("properties.json", 0), 0u) << "the archive starts with its first entry";
  EXPECT_FALSE(FindElfSection(bytes, ".no_such_section").ok());
}

TEST(ElfSectionReaderTest, RefusesDamagedFilesWithAMessage) {
  // The damage functions capture nothing, so they convert to plain function pointers.
  struct Case {
    const char* what;
    void (*damage)(ElfImage&);
    const char* message;
  };
  // The overflow cases use values whose sums wrap round to something plausible. This image has 283
  // bytes; a table offset of 2^64 - 9 plus 192 bytes of entries wraps to 183, which a check on the
  // bare sum would accept. Index 3 is one past the last of three entries, type 8 marks a section
  // that occupies no file bytes, and a name table of 5 bytes ends inside ".payload".
  const Case cases[] = {
      {"empty file", [](ElfImage& e) { e.bytes.clear(); }, "not an ELF file"},
      {"header cut short", [](ElfImage& e) { e.bytes.resize(40); }, "not an ELF file"},
      {"bad magic", [](ElfImage& e) { e.bytes[1] = 'X'; }, "not an ELF file"},
      {"32-bit", [](ElfImage& e) { e.bytes[4] = 1; }, "64-bit little-endian"},
      {"big-endian", [](ElfImage& e) { e.bytes[5] = 2; }, "64-bit little-endian"},
      {"unknown version", [](ElfImage& e) { e.bytes[6] = 9; }, "version"},
      {"no section table", [](ElfImage& e) { e.Put(0x28, 0, 8); }, "no section header table"},
      {"table past the end", [](ElfImage& e) { e.Put(0x28, e.bytes.size() - 10, 8); }, "outside the file"},
      {"table offset overflows", [](ElfImage& e) { e.Put(0x28, ~uint64_t{0} - 8, 8); }, "outside the file"},
      {"headers too small", [](ElfImage& e) { e.Put(0x3A, 40, 2); }, "too small"},
      {"too many sections", [](ElfImage& e) { e.Put(0x3C, 4000, 2); }, "outside the file"},
      {"file cut in the table", [](ElfImage& e) { e.bytes.resize(e.bytes.size() - 1); }, "outside the file"},
      {"name table index", [](ElfImage& e) { e.Put(0x3E, 3, 2); }, "index"},
      {"name table past the end", [](ElfImage& e) { e.Put(e.Header(2) + 32, 1u << 20, 8); }, "name table"},
      {"name table huge offset", [](ElfImage& e) { e.Put(e.Header(2) + 24, ~uint64_t{0}, 8); }, "name table"},
      {"section past the end", [](ElfImage& e) { e.Put(e.Header(1) + 32, 1u << 20, 8); }, "outside the file"},
      {"section size overflows", [](ElfImage& e) { e.Put(e.Header(1) + 32, ~uint64_t{0}, 8); }, "outside"},
      {"section without contents", [](ElfImage& e) { e.Put(e.Header(1) + 4, 8, 4); }, "no contents"},
      {"name offset outside", [](ElfImage& e) { e.Put(e.Header(1), 5000, 4); }, "no \".payload\" section"},
      {"unterminated names", [](ElfImage& e) { e.Put(e.Header(2) + 32, 5, 8); }, "no \".payload\" section"},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh image, so no damage carries over to the next.
    ElfImage image("payload");
    c.damage(image);
    StatusOr<std::span<const uint8_t>> section = FindElfSection(image.bytes, ".payload");
    ASSERT_FALSE(section.ok()) << c.what;
    EXPECT_NE(section.message().find(c.message), std::string::npos) << c.what << ": " << section.message();
  }
}

TEST(ElfSectionReaderTest, EveryTruncationOfAValidFileIsRefusedOrStaysInside) {
  const ElfImage image("some payload");
  for (size_t length = 0; length < image.bytes.size(); ++length) {
    // The span is shorter than the buffer behind it, so a read past the cut could go unnoticed.
    // The test therefore checks the returned range itself.
    const std::span<const uint8_t> cut(image.bytes.data(), length);
    StatusOr<std::span<const uint8_t>> section = FindElfSection(cut, ".payload");
    // Refusal is fine at any length; only a success has a range to check.
    if (section.ok()) {
      EXPECT_GE(section->data(), cut.data());
      EXPECT_LE(section->data() + section->size(), cut.data() + cut.size());
    }
  }
}

}  // namespace
}  // namespace contorneum::host
