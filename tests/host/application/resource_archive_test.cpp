// The archive parser reads what the build writes and refuses damaged archives
// with a message naming the entry.
#include "application/resource_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace contorneum::host {
namespace {

// Builds one entry as name, NUL, eight size bytes, contents. declaredSize is separate from
// contents so that a test can make them disagree: Entry("strings.json", "abc", 10) promises ten
// bytes and carries three.
std::string Entry(const std::string& name, const std::string& contents, uint64_t declaredSize) {
  std::string bytes = name;
  bytes.push_back('\0');
  // Least significant byte first: a size of 10 becomes 0A and seven zero bytes.
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(declaredSize >> (8 * i)));
  return bytes + contents;
}
std::string Entry(const std::string& name, const std::string& contents) {
  return Entry(name, contents, contents.size());
}
// Made by count and character, because a string built from the literal "\0" would stop at the NUL
// and be empty.
const std::string kEnd(1, '\0');

StatusOr<ResourceArchive> Parse(const std::string& bytes) {
  return ParseResourceArchive(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

TEST(ResourceArchiveTest, ReadsEveryEntryAndAllowsZeroPadding) {
  const std::string bytes = Entry("properties.json", "{}") + Entry("icons/1.svg", "<svg/>") +
                            Entry("empty", "") + kEnd + std::string(7, '\0');
  StatusOr<ResourceArchive> archive = Parse(bytes);
  ASSERT_TRUE(archive.ok()) << archive.message();
  EXPECT_EQ(archive.value(),
            (ResourceArchive{{"properties.json", "{}"}, {"icons/1.svg", "<svg/>"}, {"empty", ""}}));
  // A lone NUL is the empty name that closes the list, so it parses as an archive without entries.
  EXPECT_TRUE(Parse(kEnd).ok()) << "an empty archive is still an archive";
}

TEST(ResourceArchiveTest, RefusesMalformedArchives) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // The size case passes its length, 5, to keep the NULs inside the literal: "a", its terminator
  // and three of the eight size bytes. The absurd size is the largest 64-bit value, where adding
  // it to an offset would wrap round.
  const Case cases[] = {
      {"nothing at all", "", "ends without its closing empty entry name"},
      {"no end marker", Entry("a", "1"), "ends without its closing empty entry name"},
      {"name cut short", "propert", "truncated inside the entry name"},
      {"size cut short", std::string("a\0\x01\x00\x00", 5), "truncated in the size of entry \"a\""},
      {"contents cut short", Entry("strings.json", "abc", 10) + kEnd,
       "entry \"strings.json\" declares 10 bytes"},
      {"absurd size", Entry("a", "", ~uint64_t{0}), "entry \"a\" declares"},
      {"control character", Entry("a\x01", "") + kEnd, "not printable ASCII"},
      {"high byte", Entry("caf\xC3\xA9", "") + kEnd, "not printable ASCII"},
      {"name too long", std::string(300, 'n') + kEnd, "too long"},
      {"duplicate", Entry("a", "1") + Entry("a", "2") + kEnd, "entry \"a\" appears twice"},
      {"data after the end", Entry("a", "1") + kEnd + "x", "data follows"},
  };
  for (const Case& c : cases) {
    StatusOr<ResourceArchive> archive = Parse(c.bytes);
    ASSERT_FALSE(archive.ok()) << c.what;
    // Only a fragment is compared, so the rest of a message may change without breaking the table.
    EXPECT_NE(archive.message().find(c.message), std::string::npos) << c.what << ": " << archive.message();
  }
}

}  // namespace
}  // namespace contorneum::host
