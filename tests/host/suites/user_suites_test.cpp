// Numbers as length-prefixed text, progress and cancel, web pages and undo texts.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>

#include "suite_test_fixture.h"

namespace contorneum::host {
namespace {

class UserSuitesTest : public SuiteTest {
 protected:
  const UserSuite& user = Acquire<UserSuite>(kUserSuiteName, kUserSuiteVersion);
  const UrlSuite& url = Acquire<UrlSuite>(kUrlSuiteName, kUrlSuiteVersion);
};

// The first byte holds the length and no terminator is counted, so the text may have at most 255
// characters.
std::string Prefixed(const std::string& text) {
  return std::string(1, static_cast<char>(text.size())) + text;
}

TEST_F(UserSuitesTest, ValueToStringWritesLengthPrefixedDecimals) {
  struct Case {
    double value;
    int16_t decimals;
    const char* text;
  };
  // Values are rounded to the requested decimals: 3.14159 with 3 gives "3.142". A value that
  // rounds to zero loses its sign, so -0.2 gives "0", and 1e6 is written out without an exponent.
  const Case cases[] = {
      {-108, 0, "-108"}, {271, 0, "271"}, {1.5, 1, "1.5"},     {0.15, 2, "0.15"},
      {2.25, 0, "2"},    {-0.2, 0, "0"},  {1e6, 0, "1000000"}, {3.14159, 3, "3.142"},
  };
  for (const Case& c : cases) {
    unsigned char text[256];
    ASSERT_EQ(user.ValueToString(c.value, c.decimals, text), kNoError) << c.value;
    // Compares the length byte together with the characters after it, so a wrong prefix fails as
    // well. The 256 bytes are just enough for the prefix and 255 characters.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), text[0] + 1), Prefixed(c.text)) << c.value;
  }
  unsigned char text[256];
  // Written without an exponent, 1e300 has 301 digits, more than one length byte can express.
  EXPECT_EQ(user.ValueToString(1e300, 0, text), kBadParameterError) << "longer than 255 characters";
  EXPECT_EQ(user.ValueToString(std::numeric_limits<double>::quiet_NaN(), 0, text), kBadParameterError);
  EXPECT_EQ(user.ValueToString(1, -1, text), kBadParameterError);
}

TEST_F(UserSuitesTest, StringToValueReadsNumbersAndRejectsTheRest) {
  struct Case {
    const char* text;
    ErrorCode result;
    double value;
  };
  // Blanks around the number and a comma as decimal sign are accepted, but the whole text must be
  // used up: "12abc" and "1.2.3" are refused instead of giving 12 and 1.2. "inf" is refused
  // although strtod would take it.
  const Case cases[] = {
      {"-108", kNoError, -108},         {"271", kNoError, 271},
      {" 1.5 ", kNoError, 1.5},         {"+2", kNoError, 2},
      {"0,25", kNoError, 0.25},         {"1e3", kNoError, 1000},
      {"", kBadParameterError, 0},      {"abc", kBadParameterError, 0},
      {"12abc", kBadParameterError, 0}, {"1.2.3", kBadParameterError, 0},
      {"inf", kBadParameterError, 0},   {"-", kBadParameterError, 0},
      {"SEGM", kBadParameterError, 0},
  };
  for (const Case& c : cases) {
    const std::string text = Prefixed(c.text);
    // No row expects -1, so finding it afterwards shows that nothing was stored.
    double value = -1;
    EXPECT_EQ(user.StringToValue(reinterpret_cast<const unsigned char*>(text.data()), &value), c.result)
        << c.text;
    EXPECT_EQ(value, c.result == kNoError ? c.value : -1)
        << c.text << ": a refused text leaves the value alone";
  }
}

TEST_F(UserSuitesTest, ProgressIsRecordedAndCancelComesFromTheFlagOrTheCallback) {
  user.SetProgressText("Vectorizing...");
  user.UpdateProgress(3, 10);
  EXPECT_TRUE(host_.progress().open);
  EXPECT_EQ(host_.progress().text, "Vectorizing...");
  EXPECT_EQ(host_.progress().current, 3);
  EXPECT_EQ(host_.progress().maximum, 10);
  user.CloseProgress();
  EXPECT_FALSE(host_.progress().open);
  EXPECT_EQ(host_.progress().closeCount, 1);

  EXPECT_FALSE(user.Cancelled());
  bool interrupted = false;
  // The flag changes after the callback is installed, which shows that the callback is asked at
  // the time of the call. It holds a reference to a local, so it is taken out again below.
  host_.SetCancelCallback([&] { return interrupted; });
  interrupted = true;
  EXPECT_TRUE(user.Cancelled());
  host_.SetCancelCallback(nullptr);
  EXPECT_FALSE(user.Cancelled());
  // Comes last because a standing request would hide what the callback answers.
  controls_.RequestCancel();
  EXPECT_TRUE(user.Cancelled());
  // The four Cancelled() calls above each count as one poll, whatever they answered and whether or
  // not a callback was set.
  EXPECT_EQ(controls_.cancelPollCount(), 4);
}

TEST_F(UserSuitesTest, ABrowserIsUsedOnlyWhenOneIsConfigured) {
  EXPECT_FALSE(url.IsBrowserAvailable()) << "a test host never launches anything by default";
  EXPECT_NE(url.OpenUrl("https://contorneum.org/help/en/"), kNoError);
  // From here on addresses are collected instead of opened. The one refused above came earlier and
  // must not show up in the list.
  host_.RecordUrls();
  EXPECT_TRUE(url.IsBrowserAvailable());
  EXPECT_EQ(url.OpenUrl("https://contorneum.org/help/en/pgs/align.htm"), kNoError);
  EXPECT_EQ(host_.openedUrls(), std::vector<std::string>{"https://contorneum.org/help/en/pgs/align.htm"});
}

TEST_F(UserSuitesTest, TheBrowserGetsTheAddressAsOneArgumentWithoutAShell) {
  const std::string folder = testing::TempDir();
  const std::string script = folder + "/record-browser.sh";
  const std::string record = folder + "/browser-arguments.txt";
  // A record left by an earlier run would satisfy the waiting loop before the new script has
  // written anything.
  std::remove(record.c_str());
  // The script prints each argument in brackets on its own line, which shows where one ends and
  // the next begins. It writes to a temporary name and then renames it, so the loop below finds
  // either no record or a complete one.
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.tmp\"\n"
                        << "mv \"$0.tmp\" " << record << "\n";
  ASSERT_EQ(std::system(("chmod +x " + script).c_str()), 0);

  // The command is split at the blank, and what follows the colon is not passed on: the script
  // receives "--new-window" without "other-browser".
  host_.UseBrowserCommand(script + " --new-window:other-browser");
  // A shell would split this at the blank, the semicolon and the ampersand, run touch and replace
  // $(id). Passed as one argument, it arrives unchanged and no "pwned" file appears.
  const std::string address = "https://example.org/a b;touch " + folder + "/pwned&x=$(id)";
  ASSERT_EQ(url.OpenUrl(address.c_str()), kNoError);
  std::string recorded;
  // OpenUrl can return before the script has finished, so the record is polled up to 200 times, 10
  // ms apart, about two seconds in all.
  for (int wait = 0; wait < 200 && recorded.empty(); ++wait) {
    std::ifstream in(record);
    recorded.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (recorded.empty()) usleep(10000);
  }
  EXPECT_EQ(recorded, "[--new-window]\n[" + address + "]\n");
  EXPECT_FALSE(std::ifstream(folder + "/pwned").good());

  host_.UseBrowserCommand(folder + "/no-such-browser");
  EXPECT_EQ(url.OpenUrl("https://example.org/"), kBadParameterError) << "a browser that cannot start";
}

// Sets the undo texts of a tool message, as a correction tool does.
ErrorCode UndoSettingPluginMain(const char* caller, const char*, void* message) {
  const BasicSuite* basic = static_cast<HostMessage*>(message)->basic;
  // Messages from other callers, such as the one sent by Startup, succeed without setting any
  // text.
  if (std::string_view(caller) != kCallerTool) return kNoError;
  const void* suite = nullptr;
  if (ErrorCode result = basic->AcquireSuite(kUndoSuiteName, kUndoSuiteVersion, &suite); result != kNoError) {
    return result;
  }
  // The result is kept in a variable so that the suite is released before returning, whether or
  // not the texts were accepted.
  const ErrorCode result =
      static_cast<const UndoSuite*>(suite)->SetUndoText("Undo Align Points", "Redo Align Points");
  (void)basic->ReleaseSuite(kUndoSuiteName, kUndoSuiteVersion);
  return result;
}

TEST(UndoSuiteTest, UndoTextsBelongToTheRunningMessage) {
  Host host;
  host.AttachInProcess(UndoSettingPluginMain, TestResources());
  const void* suite = nullptr;
  // Acquiring the suite works without a running message; it is setting the texts that needs one.
  ASSERT_EQ(host.basicSuite()->AcquireSuite(kUndoSuiteName, kUndoSuiteVersion, &suite), kNoError);
  EXPECT_EQ(static_cast<const UndoSuite*>(suite)->SetUndoText("Undo", "Redo"), kBadParameterError)
      << "outside any message there is no transaction";
  ASSERT_EQ(host.basicSuite()->ReleaseSuite(kUndoSuiteName, kUndoSuiteVersion), kNoError);

  ASSERT_EQ(host.Startup(), kNoError);
  ASSERT_EQ(host.SendToolMessage(nullptr, kSelectorToolMouseUp, RealPoint{1, 2}), kNoError);
  // Startup made the first transaction and the mouse-up the second. The texts set during the
  // second must not appear in the first.
  ASSERT_EQ(host.transactions().size(), 2u);
  EXPECT_EQ(host.transactions()[0].undoText, "");
  EXPECT_EQ(host.transactions()[1].caller, kCallerTool);
  EXPECT_EQ(host.transactions()[1].selector, kSelectorToolMouseUp);
  EXPECT_EQ(host.transactions()[1].undoText, "Undo Align Points");
  EXPECT_EQ(host.transactions()[1].redoText, "Redo Align Points");
  EXPECT_EQ(host.undoHistory().UndoCount(), 0u) << "a message that changed nothing leaves no undo step";
}

}  // namespace
}  // namespace contorneum::host
