/*
 * Checks that preferences survive being written as JSON text and read back, and that failures lose
 * no data. Most tests save or load in a scratch folder owned by the fixture, then compare maps,
 * warnings and the exact list of folder entries; the text tests call the serializer and parser
 * directly. Table-driven suites cover value types, environment variables, corrupt files and values
 * that cannot be stored. Some tests change process-wide state, namely environment variables, a
 * file size limit and a signal handler, and put it back before they end.
 */
#include "formats/preferences_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>

namespace contorneum::host {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Equality that tells -0.0 from 0.0 and compares reals bit for bit.
bool SameValue(const PreferenceValue& a, const PreferenceValue& b) {
  // The alternatives must match first, so the integer 8 and the real 8.0 differ, and the std::get
  // below cannot throw.
  if (a.index() != b.index()) return false;
  if (const auto* real = std::get_if<double>(&a)) {
    // Plain == would call -0.0 and 0.0 equal and so hide a lost sign.
    return std::bit_cast<uint64_t>(*real) == std::bit_cast<uint64_t>(std::get<double>(b));
  }
  return a == b;
}

::testing::AssertionResult SameMap(const PreferenceMap& expected, const PreferenceMap& actual) {
  // Equal sizes here and per prefix, plus a lookup of each expected name, are enough to prove
  // equality: an extra name in actual would need a missing one elsewhere.
  if (expected.size() != actual.size()) return ::testing::AssertionFailure() << "prefix counts differ";
  for (const auto& [prefix, keys] : expected) {
    const auto found = actual.find(prefix);
    if (found == actual.end()) return ::testing::AssertionFailure() << "prefix " << prefix << " is missing";
    if (found->second.size() != keys.size())
      return ::testing::AssertionFailure() << "key counts of " << prefix;
    for (const auto& [key, value] : keys) {
      const auto other = found->second.find(key);
      if (other == found->second.end() || !SameValue(value, other->second)) {
        return ::testing::AssertionFailure() << "value of " << prefix << "/" << key << " differs";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A file that cannot be opened reads as an empty string, so comparisons with known non-empty
// content also prove that the file exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode and the explicit length keep embedded zero bytes and line endings as given. The
// stream closes on return, so the bytes are on file before the code under test runs.
void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lists bare names, hidden ones included, without descending into folders. Comparing the whole set
// exposes any temporary file that a save leaves behind.
std::set<std::string> Entries(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

// A fresh scratch folder per test, removed afterwards.
class PreferencesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "contorneum-prefs-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer,
    // and the path is taken from pattern afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // A test that stops early may leave the folder read-only, and its entries could then not be
    // deleted. The error_code overloads keep a failed cleanup from throwing out of the fixture.
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(directory_, ignored);
  }
  fs::path file() const { return directory_ / kPreferencesFileName; }
  fs::path backup() const { return directory_ / kPreferencesBackupFileName; }

  fs::path directory_;
};

// Pairs the integer 8 with the real 8.0 under one prefix, which the tests of type distinction rely
// on, and includes a negative coordinate.
PreferenceMap SampleMap() {
  return {{"ContorneumPrefs",
           {{"PixelThreshold", 1.5},
            {"MinPathSurface", int32_t{8}},
            {"SharpenMinAngle", 8.0},
            {"TrapColors", true}}},
          {"ContorneumPreviewDialog", {{"Location", PreferencePoint{-20, 340}}, {"DockCode", "left"s}}}};
}

// --- Round trip -------------------------------------------------------------

struct RoundTripCase {
  // GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
  // of a dump of the object's bytes.
  friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  PreferenceValue value;
};

class PreferencesRoundTripTest : public PreferencesFileTest,
                                 public ::testing::WithParamInterface<RoundTripCase> {};

// Goes through a real file, not just the text, and expects no warnings, so a value that was
// dropped or converted with a complaint fails as well.
TEST_P(PreferencesRoundTripTest, ValueReadsBackWithItsTypeAndExactValue) {
  const PreferenceMap written = {{"ContorneumPrefs", {{"Value", GetParam().value}}}};
  ASSERT_TRUE(SavePreferencesFile(directory_, written).ok);
  const LoadedPreferences loaded = LoadPreferencesFile(directory_);
  EXPECT_TRUE(loaded.warnings.empty());
  EXPECT_TRUE(SameMap(written, loaded.values));
}

// The limits of each numeric type are here because text conversion tends to fail there first.
// IntegerEight and RealEight have the same numeric value and differ just in type. The s suffix on
// the strings keeps the embedded nul, where a plain char pointer would end the text at it. The
// lambda turns the names into test name suffixes, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    EveryType, PreferencesRoundTripTest,
    ::testing::Values(RoundTripCase{"BooleanTrue", true}, RoundTripCase{"BooleanFalse", false},
                      RoundTripCase{"IntegerZero", int32_t{0}}, RoundTripCase{"IntegerEight", int32_t{8}},
                      RoundTripCase{"IntegerMin", std::numeric_limits<int32_t>::min()},
                      RoundTripCase{"IntegerMax", std::numeric_limits<int32_t>::max()},
                      RoundTripCase{"RealEight", 8.0}, RoundTripCase{"RealTenth", 0.1},
                      RoundTripCase{"RealTiny", 1e-300}, RoundTripCase{"RealNegativeZero", -0.0},
                      RoundTripCase{"RealSubnormal", std::numeric_limits<double>::denorm_min()},
                      RoundTripCase{"RealMax", std::numeric_limits<double>::max()},
                      RoundTripCase{"RealLowest", std::numeric_limits<double>::lowest()},
                      RoundTripCase{"RealThird", 1.0 / 3.0}, RoundTripCase{"StringEmpty", ""s},
                      RoundTripCase{"StringAccented", "R\xc3\xa9glages \xe2\x9c\x93 \xf0\x9f\x8e\xa8"s},
                      RoundTripCase{"StringEscapes", "quote \" backslash \\ tab \t newline \n nul \0 end"s},
                      RoundTripCase{"PointOrigin", PreferencePoint{0, 0}},
                      RoundTripCase{"PointExtremes", PreferencePoint{std::numeric_limits<int32_t>::min(),
                                                                     std::numeric_limits<int32_t>::max()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesFileTest, WholeMapRoundTripsAndIntegerStaysDistinctFromReal) {
  PreferenceMap written = SampleMap();
  // An empty prefix or key is an ordinary name and must not be treated as absent.
  written[""][""] = "empty names are names too"s;
  // The slash must not be taken as a path separator, and the quotes must be escaped in a member
  // name just as in a value.
  written["with/slash and \xc3\xa9"]["key \"quoted\""] = int32_t{-1};
  ASSERT_TRUE(SavePreferencesFile(directory_, written).ok);
  const LoadedPreferences loaded = LoadPreferencesFile(directory_);
  EXPECT_TRUE(loaded.warnings.empty());
  ASSERT_TRUE(SameMap(written, loaded.values));
  EXPECT_TRUE(std::holds_alternative<int32_t>(loaded.values.at("ContorneumPrefs").at("MinPathSurface")));
  EXPECT_TRUE(std::holds_alternative<double>(loaded.values.at("ContorneumPrefs").at("SharpenMinAngle")));
}

TEST(PreferencesText, RandomFiniteRealsRoundTripBitExactly) {
  // The fixed seed gives the same sequence on each run, so a failure can be reproduced.
  std::mt19937_64 random(20240611);
  PreferenceKeyMap keys;
  while (keys.size() < 4000) {
    // Drawing raw bit patterns spreads the values over the whole exponent range, which a uniform
    // range of reals would not do.
    const double value = std::bit_cast<double>(random());
    // Patterns with all exponent bits set are infinities or NaNs, which cannot be saved, so they
    // are skipped. The key takes the current size, r0 to r3999, so a skipped draw leaves no gap
    // and no key repeats.
    if (std::isfinite(value)) keys.emplace("r" + std::to_string(keys.size()), value);
  }
  const PreferenceMap written = {{"Reals", keys}};
  std::string text;
  ASSERT_TRUE(SerializePreferences(written, text).ok);
  const ParsedPreferences parsed = ParsePreferences(text);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_TRUE(SameMap(written, parsed.values));
}

// Other programs and people read the file: its shape is part of the contract.
TEST_F(PreferencesFileTest, WrittenFileIsReadableJsonOfTheDocumentedShape) {
  ASSERT_TRUE(SavePreferencesFile(directory_, SampleMap()).ok);
  const std::string text = ReadFile(file());
  // The first and last newline must be at different places, so at least two are needed; text with
  // none gives npos twice and fails too.
  EXPECT_NE(text.find('\n'), text.rfind('\n')) << "expected one member per line";
  const auto document = nlohmann::json::parse(text);
  EXPECT_EQ(document["format"], "contorneum-preferences");
  EXPECT_EQ(document["version"], 1);
  const auto& prefs = document["values"]["ContorneumPrefs"];
  EXPECT_EQ(prefs["PixelThreshold"], nlohmann::json({{"real", 1.5}}));
  EXPECT_EQ(prefs["TrapColors"], nlohmann::json({{"boolean", true}}));
  // The JSON library compares 8 and 8.0 as equal, so the stored number kind has to be asked for
  // directly. A real written without its fraction would be caught on the next line.
  EXPECT_TRUE(prefs["MinPathSurface"]["integer"].is_number_integer());
  EXPECT_TRUE(prefs["SharpenMinAngle"]["real"].is_number_float());
  EXPECT_EQ(document["values"]["ContorneumPreviewDialog"]["Location"],
            nlohmann::json({{"point", {{"h", -20}, {"v", 340}}}}));
}

// --- Where the file lives -----------------------------------------------------

struct DirectoryCase {
  friend void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  const char* configDir;  // nullptr: unset
  const char* xdgConfigHome;
  const char* home;
  const char* expected;
};

class PreferencesDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {
 protected:
  // saved_ is filled in this order, and TearDown matches the two by index.
  static constexpr const char* kVariables[] = {"CONTORNEUM_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"};
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The text is copied because a later setenv may invalidate the pointer from getenv. An empty
      // optional means unset, which must stay distinct from set but empty.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) Set(kVariables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  // A null value removes the variable; an empty string sets it to empty. The cases below depend on
  // that difference.
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::optional<std::string>> saved_;
};

// All three variables are set or removed each time, so nothing from the developer's own
// environment can influence the result.
TEST_P(PreferencesDirectoryTest, FollowsTheEnvironment) {
  const DirectoryCase& c = GetParam();
  Set("CONTORNEUM_CONFIG_DIR", c.configDir);
  Set("XDG_CONFIG_HOME", c.xdgConfigHome);
  Set("HOME", c.home);
  EXPECT_EQ(PreferencesDirectory(), fs::path(c.expected));
}

// The override comes first and is used as it stands, relative or not, with no folder name
// appended. XDG_CONFIG_HOME counts when it is absolute, and otherwise HOME with .config is used.
// An empty variable acts like an unset one.
INSTANTIATE_TEST_SUITE_P(
    Variables, PreferencesDirectoryTest,
    ::testing::Values(
        DirectoryCase{"OverrideWinsOverAll", "/tmp/prefs", "/xdg", "/home/u", "/tmp/prefs"},
        DirectoryCase{"OverrideMayBeRelative", "scratch/prefs", nullptr, "/home/u", "scratch/prefs"},
        DirectoryCase{"EmptyOverrideIsIgnored", "", "/xdg", "/home/u", "/xdg/contorneum"},
        DirectoryCase{"XdgWhenAbsolute", nullptr, "/xdg", "/home/u", "/xdg/contorneum"},
        DirectoryCase{"RelativeXdgIsIgnored", nullptr, "xdg", "/home/u", "/home/u/.config/contorneum"},
        DirectoryCase{"EmptyXdgIsIgnored", nullptr, "", "/home/u", "/home/u/.config/contorneum"},
        DirectoryCase{"HomeAlone", nullptr, nullptr, "/home/u", "/home/u/.config/contorneum"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Reading ------------------------------------------------------------------

TEST_F(PreferencesFileTest, MissingFileOrFolderGivesNothingQuietly) {
  // The second folder lacks two levels, so neither a missing file nor a missing parent may produce
  // a warning.
  for (const fs::path& folder : {directory_, directory_ / "not" / "yet"}) {
    const LoadedPreferences loaded = LoadPreferencesFile(folder);
    EXPECT_TRUE(loaded.values.empty());
    EXPECT_TRUE(loaded.warnings.empty());
  }
  // Loading must not create the file or the folders it looked for.
  EXPECT_TRUE(Entries(directory_).empty());
}

// The extra writer member brings no warning, while the two entries of type colour bring one each,
// hence two in total. The prefix Future disappears from the result because its one entry was
// skipped.
TEST_F(PreferencesFileTest, UnknownMembersAreIgnoredAndUnknownTypesSkippedWithAWarning) {
  WriteFile(file(), R"({"format": "contorneum-preferences", "version": 1, "writer": {"build": [1, 2]},
    "values": {"ContorneumPrefs": {"Method": {"integer": 5}, "Tint": {"colour": [1, 0, 0]}},
               "Future": {"Only": {"colour": "red"}}}})");
  const LoadedPreferences loaded = LoadPreferencesFile(directory_);
  // A stored value is used unchanged, even outside the range the palette offers.
  EXPECT_TRUE(SameMap({{"ContorneumPrefs", {{"Method", int32_t{5}}}}}, loaded.values));
  ASSERT_EQ(loaded.warnings.size(), 2u);
  EXPECT_NE(loaded.warnings[0].find("\"Tint\""), std::string::npos) << loaded.warnings[0];
  EXPECT_NE(loaded.warnings[0].find(file().string()), std::string::npos) << loaded.warnings[0];
  EXPECT_NE(loaded.warnings[0].find("\"colour\""), std::string::npos) << loaded.warnings[0];
  // An unknown type is not corruption, so the file stays in place and no backup is made.
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_FALSE(fs::exists(backup()));
}

struct CorruptCase {
  friend void PrintTo(const CorruptCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  // A std::string, since some cases contain zero bytes that a char pointer would cut off.
  std::string bytes;
  const char* reason;  // part of the warning
};

// Inserts the entry as raw JSON without checking it, so a case can break exactly one entry while
// the document around it stays correct.
std::string ValidDocument(std::string_view entry) {
  return R"({"format": "contorneum-preferences", "version": 1, "values": {"ContorneumPrefs": {"Key": )" +
         std::string(entry) + "}}}";
}

class CorruptPreferencesTest : public PreferencesFileTest,
                               public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptPreferencesTest, FileIsKeptAsideAndDefaultsAreUsed) {
  const CorruptCase& c = GetParam();
  WriteFile(file(), c.bytes);
  // The occupied backup name forces the loader to choose another one, so the test covers both
  // keeping the new copy and sparing the old.
  WriteFile(backup(), "an older backup");
  const LoadedPreferences loaded = LoadPreferencesFile(directory_);
  EXPECT_TRUE(loaded.values.empty());
  ASSERT_EQ(loaded.warnings.size(), 1u);
  const std::string& warning = loaded.warnings[0];
  // An earlier copy is never replaced: this one goes beside it.
  const fs::path kept = backup().string() + ".1";
  EXPECT_NE(warning.find(file().string()), std::string::npos) << warning;
  EXPECT_NE(warning.find(kept.string()), std::string::npos) << warning;
  EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;
  // The bad file is moved, not copied, so the next load does not meet it again.
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(ReadFile(backup()), "an older backup");
  EXPECT_EQ(ReadFile(kept), c.bytes) << "the original must be kept byte for byte";
  // The next save starts afresh and leaves the kept copies alone.
  ASSERT_TRUE(SavePreferencesFile(directory_, SampleMap()).ok);
  EXPECT_EQ(ReadFile(kept), c.bytes);
}

// Each case is meant to fail for one reason, which its warning must name. Truncated stops at 70
// bytes, inside the prefix name after "Contorn. IntegerTooLarge is one above the 32-bit maximum,
// and -1e999 is proper JSON that no double can hold. DeepNesting sits in an unknown member, so the
// depth limit applies even to data that would be ignored. TooLarge adds just trailing spaces to a
// good document, leaving its size as the sole reason to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptPreferencesTest,
    ::testing::Values(
        CorruptCase{"BinaryGarbage", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe"s, "not valid JSON"},
        CorruptCase{"Empty", "", "empty"}, CorruptCase{"OnlyWhitespace", " \n\t\n", "empty"},
        CorruptCase{"Truncated", ValidDocument(R"({"real": 1.5})").substr(0, 70), "not valid JSON"},
        CorruptCase{"TopLevelArray", "[1, 2, 3]", "not a JSON object"},
        CorruptCase{"WrongMarker", R"({"format": "other", "version": 1, "values": {}})", "\"format\""},
        CorruptCase{"NoMarker", R"({"version": 1, "values": {}})", "\"format\""},
        CorruptCase{"LaterVersion", R"({"format": "contorneum-preferences", "version": 2, "values": {}})",
                    "version 2"},
        CorruptCase{"NoValues", R"({"format": "contorneum-preferences", "version": 1})", "\"values\""},
        CorruptCase{"PrefixNotObject",
                    R"({"format": "contorneum-preferences", "version": 1, "values": {"P": 3}})", "\"P\""},
        CorruptCase{"NonFiniteReal", ValidDocument(R"({"real": -1e999})"), "too large"},
        CorruptCase{"NullReal", ValidDocument(R"({"real": null})"), "finite"},
        CorruptCase{"IntegerTooLarge", ValidDocument(R"({"integer": 2147483648})"), "whole number"},
        CorruptCase{"IntegerWithFraction", ValidDocument(R"({"integer": 8.5})"), "whole number"},
        CorruptCase{"BooleanAsNumber", ValidDocument(R"({"boolean": 1})"), "true or false"},
        CorruptCase{"PointMissingV", ValidDocument(R"({"point": {"h": 1}})"), "point"},
        CorruptCase{"EntryWithTwoTypes", ValidDocument(R"({"integer": 1, "real": 1.0})"), "single member"},
        CorruptCase{"EntryNotObject", ValidDocument("7"), "single member"},
        CorruptCase{"InvalidUtf8", ValidDocument("{\"string\": \"\xc3\x28\"}"), "not valid JSON"},
        CorruptCase{"DeepNesting",
                    R"({"format": "contorneum-preferences", "version": 1, "values": {}, "x": )" +
                        std::string(100000, '[') + std::string(100000, ']') + "}",
                    "nests deeper"},
        CorruptCase{"TooLarge",
                    ValidDocument(R"({"real": 1.5})") + std::string(kMaxPreferencesFileBytes, ' '),
                    "larger than"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder under the preferences name is moved aside whole, contents included. No backup exists
// here, so it takes the plain backup name without a number.
TEST_F(PreferencesFileTest, DirectoryInPlaceOfTheFileIsKeptAside) {
  fs::create_directory(file());
  WriteFile(file() / "inside", "x");
  const LoadedPreferences loaded = LoadPreferencesFile(directory_);
  EXPECT_TRUE(loaded.values.empty());
  ASSERT_EQ(loaded.warnings.size(), 1u);
  EXPECT_NE(loaded.warnings[0].find("not a regular file"), std::string::npos) << loaded.warnings[0];
  EXPECT_EQ(ReadFile(backup() / "inside"), "x");
}

TEST(PreferencesText, EveryTruncationOfAValidDocumentIsRefused) {
  std::string text;
  ASSERT_TRUE(SerializePreferences(SampleMap(), text).ok);
  // The last brace closes the outer object, so a shorter prefix is incomplete. Anything after it
  // is not needed, which the final check confirms by accepting the text up to and including it.
  const size_t closing = text.rfind('}');
  for (size_t length = 0; length < closing; ++length) {
    const ParsedPreferences parsed = ParsePreferences(std::string_view(text).substr(0, length));
    EXPECT_FALSE(parsed.ok) << "accepted the first " << length << " bytes";
    // A refused text must not hand out the entries read before the error.
    EXPECT_TRUE(parsed.values.empty());
  }
  EXPECT_TRUE(ParsePreferences(std::string_view(text).substr(0, closing + 1)).ok);
}

// --- Writing ------------------------------------------------------------------

TEST_F(PreferencesFileTest, SaveCreatesPrivateFolderAndFile) {
  // Neither level exists yet, so the save has to create both, and the loop below checks the mode
  // of the intermediate folder too.
  const fs::path nested = directory_ / "config" / "contorneum";
  ASSERT_TRUE(SavePreferencesFile(nested, SampleMap()).ok);
  struct stat status {};
  for (const fs::path& folder : {directory_ / "config", nested}) {
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also holds. Owner-only access is expected:
    // 0700 for folders, 0600 for the file.
    EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
  }
  ASSERT_EQ(stat((nested / kPreferencesFileName).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(Entries(nested), std::set<std::string>{"preferences.json"});
}

TEST_F(PreferencesFileTest, SaveReplacesTheOldValuesEntirely) {
  ASSERT_TRUE(SavePreferencesFile(directory_, SampleMap()).ok);
  // Shares the prefix ContorneumPrefs with the sample but not its keys, so a save that merged
  // instead of replacing would leave old keys behind and fail SameMap.
  const PreferenceMap replacement = {{"ContorneumPrefs", {{"Method", int32_t{1}}}}};
  ASSERT_TRUE(SavePreferencesFile(directory_, replacement).ok);
  EXPECT_TRUE(SameMap(replacement, LoadPreferencesFile(directory_).values));
  EXPECT_EQ(Entries(directory_), std::set<std::string>{"preferences.json"});
}

struct RefusedValueCase {
  friend void PrintTo(const RefusedValueCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  PreferenceMap values;
  const char* reason;
};

class RefusedValueTest : public PreferencesFileTest,
                         public ::testing::WithParamInterface<RefusedValueCase> {};

// A good file is saved first so there is something to lose. The refused save must then report the
// reason and the path, leave the bytes unchanged and leave no second file in the folder.
TEST_P(RefusedValueTest, SaveFailsAndLeavesTheOldFileIntact) {
  ASSERT_TRUE(SavePreferencesFile(directory_, SampleMap()).ok);
  const std::string before = ReadFile(file());
  const PreferencesFileResult result = SavePreferencesFile(directory_, GetParam().values);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find(GetParam().reason), std::string::npos) << result.message;
  EXPECT_NE(result.message.find(file().string()), std::string::npos) << result.message;
  EXPECT_EQ(ReadFile(file()), before);
  EXPECT_EQ(Entries(directory_), std::set<std::string>{"preferences.json"});
}

// In the Infinity case a storable value comes before the bad one, so one bad entry must refuse the
// whole map. The bytes of PrefixNotUtf8 encode a surrogate, which UTF-8 forbids although the byte
// pattern looks well formed.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedValueTest,
    ::testing::Values(RefusedValueCase{"NotANumber", {{"P", {{"K", std::nan("")}}}}, "finite"},
                      RefusedValueCase{"Infinity", {{"P", {{"A", 1.0}, {"K", kInfinity}}}}, "finite"},
                      RefusedValueCase{"NegativeInfinity", {{"P", {{"K", -kInfinity}}}}, "finite"},
                      RefusedValueCase{"StringNotUtf8", {{"P", {{"K", "caf\xe9"s}}}}, "UTF-8"},
                      RefusedValueCase{"KeyNotUtf8", {{"P", {{"\xff", true}}}}, "UTF-8"},
                      RefusedValueCase{"PrefixNotUtf8", {{"\xed\xa0\x80", {{"K", true}}}}, "UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder is not empty, so it cannot simply be replaced by a file. The single name left in the
// listing is that folder itself; a leftover temporary file would show up as a second one.
TEST_F(PreferencesFileTest, SaveOverADirectoryFailsAndRemovesItsTemporaryFile) {
  fs::create_directory(file());
  WriteFile(file() / "inside", "x");
  const PreferencesFileResult result = SavePreferencesFile(directory_, SampleMap());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find(file().string()), std::string::npos) << result.message;
  EXPECT_EQ(ReadFile(file() / "inside"), "x");
  EXPECT_EQ(Entries(directory_), std::set<std::string>{"preferences.json"});
}

// A path component that is a regular file makes creating the folder impossible. The save must
// report this and not remove the file to make room.
TEST_F(PreferencesFileTest, SaveWhereAFileBlocksTheFolderFails) {
  WriteFile(directory_ / "blocker", "x");
  const PreferencesFileResult result =
      SavePreferencesFile(directory_ / "blocker" / "contorneum", SampleMap());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("blocker"), std::string::npos) << result.message;
  EXPECT_EQ(ReadFile(directory_ / "blocker"), "x");
}

// A write that fails half-way (the disk fills up) is imitated with a file
// size limit; the limit is lifted again before anything is checked.
TEST_F(PreferencesFileTest, WriteFailingHalfWayLeavesTheOldFileIntact) {
  ASSERT_TRUE(SavePreferencesFile(directory_, SampleMap()).ok);
  const std::string before = ReadFile(file());
  PreferenceMap large = SampleMap();
  // At 64 KiB this is far above the 4096-byte limit set below, so the write is certain to hit it.
  large["Padding"]["Text"] = std::string(64 * 1024, 'p');

  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  // Crossing the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets the
  // write fail with an error that the save can report.
  const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = original;
  // Just the soft limit is lowered. The hard limit stays as it was, because an unprivileged
  // process could not raise that again.
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const PreferencesFileResult result = SavePreferencesFile(directory_, large);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &original), 0);
  signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("write"), std::string::npos) << result.message;
  EXPECT_EQ(ReadFile(file()), before);
  EXPECT_EQ(Entries(directory_), std::set<std::string>{"preferences.json"});
}

TEST_F(PreferencesFileTest, SaveIntoReadOnlyFolderFailsAndLeavesTheOldFileIntact) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ASSERT_TRUE(SavePreferencesFile(directory_, SampleMap()).ok);
  const std::string before = ReadFile(file());
  // Read and search permission let the old file be opened, but without write permission no entry
  // can be created, renamed or removed in the folder.
  fs::permissions(directory_, fs::perms::owner_read | fs::perms::owner_exec);
  const PreferencesFileResult result = SavePreferencesFile(directory_, {{"P", {{"K", true}}}});
  // Restored before the checks, so that a failing one cannot leave the folder locked.
  fs::permissions(directory_, fs::perms::owner_all);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(ReadFile(file()), before);
  EXPECT_EQ(Entries(directory_), std::set<std::string>{"preferences.json"});
}

// An empty path means there is no place to keep preferences. Unlike a missing folder, which loads
// quietly, this earns one warning, and a save must fail.
TEST(PreferencesWithoutAFolder, LoadWarnsAndSaveFails) {
  const LoadedPreferences loaded = LoadPreferencesFile({});
  EXPECT_TRUE(loaded.values.empty());
  EXPECT_EQ(loaded.warnings.size(), 1u);
  EXPECT_FALSE(SavePreferencesFile({}, SampleMap()).ok);
}

}  // namespace
}  // namespace contorneum::host
