// Indexed strings come in the host's language, fall back to English, and are
// cut to the buffer without splitting a character.
#include <cstdlib>

#include "suite_test_fixture.h"

namespace contorneum::host {
namespace {

class ToolkitBasicSuiteTest : public SuiteTest {
 protected:
  // The result pairs the error code with the text up to the first NUL, so capacity must be at
  // least 1 and the call must write a terminator even when it fails. Capacity 0 is therefore
  // tested by calling the suite directly.
  std::pair<ErrorCode, std::string> Load(int32_t list, int32_t index, int32_t capacity = 256) {
    // Filled with 'x' so that an expected "" proves a NUL was written at the first byte, also for
    // kNotFoundError.
    std::vector<char> buffer(static_cast<size_t>(capacity), 'x');
    const ErrorCode result = basic.GetIndexString(host_.plugin(), list, index, buffer.data(), capacity);
    return {result, std::string(buffer.data())};
  }
  const ToolkitBasicSuite& basic =
      Acquire<ToolkitBasicSuite>(kToolkitBasicSuiteName, kToolkitBasicSuiteVersion);
};

TEST_F(ToolkitBasicSuiteTest, PicksTheHostsLanguageAndFallsBackToEnglish) {
  struct Case {
    int32_t language;
    int32_t list;
    int32_t index;
    ErrorCode result;
    const char* text;
  };
  // Indices count from 1: 0 and 4 lie outside list 100. An entry that exists but is empty (list
  // 200, index 3) gives kNoError, which keeps it apart from a missing one.
  const Case cases[] = {
      {kLanguageEnglish, 100, 1, kNoError, "First"},
      {kLanguageEnglish, 100, 3, kNoError, "Only in English"},
      {kLanguageFrench, 100, 2, kNoError, "Deuxième"},
      {kLanguageFrench, 100, 3, kNoError, "Only in English"},
      {kLanguageFrench, 200, 1, kNoError, "Caféé"},
      {kLanguageEnglish, 200, 3, kNoError, ""},
      {kLanguageEnglish, 100, 0, kNotFoundError, ""},
      {kLanguageEnglish, 100, 4, kNotFoundError, ""},
      {kLanguageFrench, 300, 1, kNotFoundError, ""},
  };
  for (const Case& c : cases) {
    host_.SetLanguage(c.language);
    EXPECT_EQ(Load(c.list, c.index), std::make_pair(c.result, std::string(c.text)))
        << c.language << " " << c.list << " " << c.index;
  }
}

TEST_F(ToolkitBasicSuiteTest, CutsToCapacityWithoutSplittingAUtf8Sequence) {
  struct Case {
    int32_t index;
    int32_t capacity;
    const char* text;
  };
  // One byte goes to the terminator. "12€" takes 2 + 3 bytes, so it needs capacity 6; with 5 there
  // is room for four bytes, and the whole € goes, not just its last byte.
  const Case cases[] = {
      {1, 256, "Caféé"}, {1, 8, "Caféé"},  // 7 bytes fit in 8
      {1, 7, "Café"},    {1, 6, "Café"},   // the second é would be cut in half
      {1, 5, "Caf"},     {1, 1, ""},      {2, 6, "12€"}, {2, 5, "12"}, {2, 4, "12"},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(200, c.index, c.capacity).second, c.text) << c.capacity;
  // Zero capacity leaves no room even for the terminator and is refused, as is a null plug-in with
  // a usable buffer.
  char unused = 'x';
  EXPECT_EQ(basic.GetIndexString(host_.plugin(), 200, 1, &unused, 0), kBadParameterError);
  EXPECT_EQ(basic.GetIndexString(nullptr, 200, 1, &unused, 1), kBadParameterError);
}

TEST_F(ToolkitBasicSuiteTest, BeepsAreCountedAndPassedToTheSink) {
  int heard = 0;
  host_.SetBeepSink([&] { ++heard; });
  basic.Beep();
  basic.Beep();
  EXPECT_EQ(host_.beepCount(), 2);
  EXPECT_EQ(heard, 2);
}

TEST(LanguageFromEnvironmentTest, TheFirstNonEmptyLocaleVariableDecides) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    int32_t language;
  };
  // Null means unset and "" counts as unset too. A non-empty value decides even when it is not
  // French: "C" and "de_DE" give English although a later variable names French.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, kLanguageEnglish},
      {nullptr, nullptr, "fr_FR.UTF-8", kLanguageFrench},
      {"", "", "fr_CA", kLanguageFrench},
      {"C", nullptr, "fr_FR.UTF-8", kLanguageEnglish},
      {nullptr, "fr_BE", "en_US", kLanguageFrench},
      {"de_DE", "fr_FR", nullptr, kLanguageEnglish},
  };
  const auto set = [](const char* name, const char* value) {
    if (value == nullptr) {
      unsetenv(name);
    } else {
      // The last argument makes setenv overwrite, since the previous row may have left a value
      // behind.
      setenv(name, value, 1);
    }
  };
  for (const Case& c : cases) {
    set("LC_ALL", c.all);
    set("LC_MESSAGES", c.messages);
    set("LANG", c.lang);
    EXPECT_EQ(LanguageFromEnvironment(), c.language)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
  }
  // The environment belongs to the whole process, so the last row's values must not reach later
  // tests.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

}  // namespace
}  // namespace contorneum::host
