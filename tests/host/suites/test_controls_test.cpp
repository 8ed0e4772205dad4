// The test controls attach to one host for their lifetime: while attached the
// suites answer with the faults and answers they hold, and once they are gone
// the host is the command line's again.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "application/host_test_controls.h"
#include "suite_test_fixture.h"

namespace contorneum::host {
namespace {

// Asks one host the same questions three times: before test controls are attached, while they are,
// and after they are destroyed. Ask acquires the suites it needs through AcquireFrom, gathers the
// replies in an Answers and releases the suites again, so the rounds do not affect each other.
// Only the middle round should differ.
template <typename Suite>
const Suite* AcquireFrom(Host& host, const char* name, int32_t version) {
  const void* suite = nullptr;
  if (host.basicSuite()->AcquireSuite(name, version, &suite) != kNoError) return nullptr;
  return static_cast<const Suite*>(suite);
}

// What the suites answer the plug-in, with or without controls attached.
struct Answers {
  bool suiteFound = false;
  // The result of writing the one preference key that the controls are later told to refuse.
  ErrorCode refusedKeyPut = kNoError;
  bool picked = false;
  bool cancelled = false;
};

Answers Ask(Host& host) {
  Answers answers;
  const UserSuite* user = AcquireFrom<UserSuite>(host, kUserSuiteName, kUserSuiteVersion);
  const PreferenceSuite* prefs =
      AcquireFrom<PreferenceSuite>(host, kPreferenceSuiteName, kPreferenceSuiteVersion);
  const void* undo = nullptr;
  answers.suiteFound = host.basicSuite()->AcquireSuite(kUndoSuiteName, kUndoSuiteVersion, &undo) == kNoError;
  // Released at once, since only whether it can be acquired matters; a refused acquisition leaves
  // nothing to release.
  if (answers.suiteFound) {
    EXPECT_EQ(host.basicSuite()->ReleaseSuite(kUndoSuiteName, kUndoSuiteVersion), kNoError);
  }
  EXPECT_NE(user, nullptr);
  EXPECT_NE(prefs, nullptr);
  // The expectations above do not stop the function, and the fatal ASSERT forms need a void return
  // type, so the null case leaves here before the pointers are used.
  if (user == nullptr || prefs == nullptr) return answers;
  answers.refusedKeyPut = prefs->PutIntegerPreference("ContorneumPrefs", "MinPathSurface", 4);
  const PixelColor initial{0, 1, 2, 3};
  PixelColor chosen{};
  // PickColor returns kNoError even when the user cancels; picked tells the two apart.
  EXPECT_EQ(user->PickColor(&initial, &chosen, &answers.picked), kNoError);
  answers.cancelled = user->Cancelled();
  EXPECT_EQ(host.basicSuite()->ReleaseSuite(kUserSuiteName, kUserSuiteVersion), kNoError);
  EXPECT_EQ(host.basicSuite()->ReleaseSuite(kPreferenceSuiteName, kPreferenceSuiteVersion), kNoError);
  return answers;
}

TEST(HostTestControlsTest, AttachToOneHostWhileTheyLiveAndLeaveItAsTheCommandLinesOnceGone) {
  Host host;
  host.AttachInProcess(SilentPluginMain, TestResources());
  ASSERT_EQ(host.testControls(), nullptr);

  const Answers before = Ask(host);
  EXPECT_TRUE(before.suiteFound);
  EXPECT_EQ(before.refusedKeyPut, kNoError);
  EXPECT_FALSE(before.picked) << "without controls the picker cancels, as the command line's does";
  EXPECT_FALSE(before.cancelled);

  {
    // The inner scope sets the controls' lifetime: its closing brace detaches them from the host.
    HostTestControls controls(host);
    EXPECT_EQ(host.testControls(), &controls);
    // Braces are needed, as HostTestControls(host) standing alone would declare a variable named
    // host. The failed attempt leaves the first set attached, as the answers below show.
    EXPECT_THROW(HostTestControls{host}, std::logic_error) << "one set of controls at a time";
    controls.MakeSuiteMissing(kUndoSuiteName);
    controls.RefusePreferencePut("MinPathSurface");
    controls.SetColorPickerAnswer(PixelColor{0, 65535, 0, 0});
    controls.RequestCancel();
    const Answers during = Ask(host);
    EXPECT_FALSE(during.suiteFound);
    EXPECT_EQ(during.refusedKeyPut, kBadParameterError);
    EXPECT_TRUE(during.picked);
    EXPECT_TRUE(during.cancelled);
    // Ask opens the picker and polls for cancelling once each, and the round before these controls
    // existed is not counted.
    EXPECT_EQ(controls.colorPickerOpenCount(), 1);
    ASSERT_TRUE(controls.colorPickerInitial().has_value());
    // The initial colour was {0, 1, 2, 3} and blue is its last component.
    EXPECT_EQ(controls.colorPickerInitial()->blue, 3);
    EXPECT_EQ(controls.cancelPollCount(), 1);
    // The missing suite is restored by hand; the preference refusal, the picker's answer and the
    // cancel request are left to end with the controls.
    controls.RestoreSuite(kUndoSuiteName);
  }

  EXPECT_EQ(host.testControls(), nullptr);
  const Answers after = Ask(host);
  EXPECT_TRUE(after.suiteFound);
  EXPECT_EQ(after.refusedKeyPut, kNoError) << "the refusals went with the controls";
  EXPECT_FALSE(after.picked);
  EXPECT_FALSE(after.cancelled);
}

}  // namespace
}  // namespace contorneum::host
