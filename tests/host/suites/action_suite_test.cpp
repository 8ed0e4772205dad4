// Parameter types, registered actions, recording and typed parameter values.
#include <cstring>

#include "suite_test_fixture.h"

namespace contorneum::host {
namespace {

// Calls the action manager suite through the function table a plug-in would acquire, then checks
// the outcome against the host's own records. Types and values are handles that the caller makes
// and disposes of through the suite, and the host's live counts show whether any are left. The
// last test goes the other way: the host plays an action by calling a plug-in entry point in
// process, and that entry point acquires the same suite to read the parameters it was sent.
constexpr uint32_t kMethodKey = static_cast<uint32_t>(FourCharCode("vmtd"));
constexpr uint32_t kToleranceKey = static_cast<uint32_t>(FourCharCode("vtol"));
constexpr uint32_t kMinimumKey = static_cast<uint32_t>(FourCharCode("vmin"));
constexpr uint32_t kWhiteKey = static_cast<uint32_t>(FourCharCode("vwhi"));
constexpr uint32_t kNameKey = static_cast<uint32_t>(FourCharCode("name"));

class ActionSuiteTest : public SuiteTest {
 protected:
  // Acquired once for each test. The base class is constructed before this member, so its host is
  // ready by then.
  const ActionManagerSuite& actions =
      Acquire<ActionManagerSuite>(kActionManagerSuiteName, kActionManagerSuiteVersion);
};

TEST_F(ActionSuiteTest, TypedValuesReadBackOnlyAsTheirOwnType) {
  ParamValueRef values = nullptr;
  ASSERT_EQ(actions.NewParamValue(&values), kNoError);
  ASSERT_EQ(actions.SetEnumerated(values, kMethodKey, "Colors", 1), kNoError);
  ASSERT_EQ(actions.SetRealWithUnit(values, kToleranceKey, 1.5, "#Pxl"), kNoError);
  ASSERT_EQ(actions.SetInteger(values, kMinimumKey, 8), kNoError);
  ASSERT_EQ(actions.SetBoolean(values, kWhiteKey, true), kNoError);
  ASSERT_EQ(actions.SetString(values, kNameKey, "Überschrift"), kNoError);

  char name[32];
  int32_t number = 0;
  ASSERT_EQ(actions.GetEnumerated(values, kMethodKey, name, sizeof name, &number), kNoError);
  EXPECT_EQ(number, 1);
  EXPECT_STREQ(name, "Colors");
  double real = 0;
  // Room for a four-character unit and the closing null. The filler makes a get that writes
  // nothing show up in the comparison.
  char unit[5] = "xxxx";
  ASSERT_EQ(actions.GetRealWithUnit(values, kToleranceKey, &real, unit), kNoError);
  EXPECT_EQ(real, 1.5);
  EXPECT_STREQ(unit, "#Pxl");
  // A real stored with a unit can also be read without it, so the two kinds of real count as one
  // type.
  ASSERT_EQ(actions.GetReal(values, kToleranceKey, &real), kNoError);
  ASSERT_EQ(actions.GetInteger(values, kMinimumKey, &number), kNoError);
  EXPECT_EQ(number, 8);
  bool flag = false;
  ASSERT_EQ(actions.GetBoolean(values, kWhiteKey, &flag), kNoError);
  EXPECT_TRUE(flag);
  // Five bytes leave four for text beside the closing null: two for the first letter, which is C3
  // 9C in UTF-8, then one each for "b" and "e".
  char text[5];
  ASSERT_EQ(actions.GetString(values, kNameKey, text, sizeof text), kNoError);
  // The literal is split because "b" and "e" are hexadecimal digits and would otherwise be read as
  // part of the \x9C escape.
  EXPECT_STREQ(text,
               "\xC3\x9C"
               "be")
      << "cut to capacity, whole characters";

  // Absent keys and keys of another type.
  EXPECT_EQ(actions.GetInteger(values, kToleranceKey, &number), kNotFoundError);
  EXPECT_EQ(actions.GetReal(values, kMinimumKey, &real), kNotFoundError);
  EXPECT_EQ(actions.GetBoolean(values, kMinimumKey, &flag), kNotFoundError);
  EXPECT_EQ(actions.GetEnumerated(values, kMinimumKey, name, sizeof name, &number), kNotFoundError);
  EXPECT_EQ(actions.GetString(values, kMethodKey, text, sizeof text), kNotFoundError);
  EXPECT_EQ(actions.GetInteger(values, static_cast<uint32_t>(FourCharCode("none")), &number), kNotFoundError);
  EXPECT_EQ(number, 8) << "a failed get leaves the value alone";

  ASSERT_EQ(actions.SetInteger(values, kToleranceKey, 3), kNoError) << "a key may change its type";
  ASSERT_EQ(actions.GetInteger(values, kToleranceKey, &number), kNoError);
  EXPECT_EQ(number, 3);

  ASSERT_EQ(actions.DisposeParamValue(values), kNoError);
  // The host must recognise a handle that is no longer live and refuse it, here and in the get
  // below.
  EXPECT_EQ(actions.DisposeParamValue(values), kBadParameterError);
  EXPECT_EQ(actions.GetInteger(values, kMinimumKey, &number), kBadParameterError);
  EXPECT_EQ(host_.actionParameters().LiveValuesCount(), 0u);
}

TEST_F(ActionSuiteTest, RegistrationCopiesTheTypeAndRecordingCopiesTheValues) {
  ParamTypeRef type = nullptr;
  ASSERT_EQ(actions.NewParamType(&type), kNoError);
  ASSERT_EQ(actions.AddTypeKey(type, kMethodKey, "Method :", kActionTypeEnum, true), kNoError);
  ASSERT_EQ(actions.AddTypeKey(type, kToleranceKey, "Tolerance :", kActionTypeReal, false), kNoError);
  ASSERT_EQ(actions.RegisterAction(host_.plugin(), "Nordavik_Contorneum_Vectorize", "Vectorize", 1, 0,
                                   nullptr, nullptr, type),
            kNoError);
  // The type goes before the action is looked up, so the keys checked below can come only from the
  // registration's own copy.
  ASSERT_EQ(actions.DisposeParamType(type), kNoError);
  EXPECT_EQ(host_.actionParameters().LiveTypeCount(), 0u);
  const RegisteredAction* action = host_.registrations().FindAction("Nordavik_Contorneum_Vectorize");
  ASSERT_NE(action, nullptr);
  // Keys keep the order in which they were added, so index 1 is the tolerance.
  ASSERT_EQ(action->type.keys.size(), 2u);
  EXPECT_EQ(action->type.keys[1].displayName, "Tolerance :");
  EXPECT_EQ(action->type.keys[1].valueType, static_cast<uint32_t>(kActionTypeReal));
  EXPECT_FALSE(action->type.keys[1].show);
  EXPECT_EQ(actions.RegisterAction(nullptr, "Other", "Other", 1, 0, nullptr, nullptr, nullptr),
            kBadParameterError);

  // Starts as true, so the false expected below must have been written by the call.
  bool recording = true;
  ASSERT_EQ(actions.InRecordMode(&recording), kNoError);
  EXPECT_FALSE(recording);
  host_.SetRecording(true);
  ASSERT_EQ(actions.InRecordMode(&recording), kNoError);
  EXPECT_TRUE(recording);

  ParamValueRef values = nullptr;
  ASSERT_EQ(actions.NewParamValue(&values), kNoError);
  ASSERT_EQ(actions.SetReal(values, kToleranceKey, 2.5), kNoError);
  ASSERT_EQ(actions.RecordActionEvent("Nordavik_Contorneum_Vectorize", 1, values), kNoError);
  // Changing the value to 9 and then disposing of the block shows that the recorded event shares
  // nothing with it: 2.5 is still there afterwards.
  ASSERT_EQ(actions.SetReal(values, kToleranceKey, 9), kNoError);
  ASSERT_EQ(actions.DisposeParamValue(values), kNoError);
  ASSERT_EQ(host_.registrations().recordedEvents.size(), 1u);
  const RecordedActionEvent& event = host_.registrations().recordedEvents[0];
  EXPECT_EQ(event.dialogMode, 1);
  EXPECT_EQ(event.values.entries.at(kToleranceKey), ParamEntry(RealParam{2.5, ""}))
      << "the values when recorded";
}

// Reads the tolerance of the "Do Action" block it is given.
ErrorCode PlayingPluginMain(const char* caller, const char*, void* message) {
  // The message is cast to ActionMessage only after this check, since calls made for other callers
  // need not carry one. The string_view compares the characters and not the pointers.
  if (std::string_view(caller) != kCallerActionManager) return kNoError;
  const auto* action = static_cast<ActionMessage*>(message);
  // Only subject 0 plays the action; any other subject succeeds without reading the parameters.
  if (action->subject != 0) return kNoError;
  const void* suite = nullptr;
  const BasicSuite* basic = action->d.basic;
  // A result other than zero is an error and ends the call with nothing to release. After a
  // success, the suite is released once the value has been read, whether or not that read worked.
  if (ErrorCode result = basic->AcquireSuite(kActionManagerSuiteName, kActionManagerSuiteVersion, &suite)) {
    return result;
  }
  double tolerance = 0;
  ErrorCode result =
      static_cast<const ActionManagerSuite*>(suite)->GetReal(action->parameters, kToleranceKey, &tolerance);
  (void)basic->ReleaseSuite(kActionManagerSuiteName, kActionManagerSuiteVersion);
  // Sends the value back through the return code, the one thing DoAction passes on to the test:
  // 1.5 * 10 gives 15. A failed read gives its own error instead.
  return result == kNoError ? static_cast<ErrorCode>(tolerance * 10) : result;
}

TEST(DoActionTest, PlaysARegisteredActionWithAHostOwnedBlock) {
  Host host;
  host.AttachInProcess(PlayingPluginMain, TestResources());
  EXPECT_EQ(host.DoAction("Nordavik_Contorneum_Vectorize", ParamValues{}), kNotFoundError)
      << "never registered";
  auto action = std::make_unique<RegisteredAction>();
  action->name = "Nordavik_Contorneum_Vectorize";
  // The action goes straight into the host's list with nothing but a name, which is enough for
  // DoAction to find it.
  host.registrations().actions.push_back(std::move(action));

  ParamValues values;
  values.entries[kToleranceKey] = RealParam{1.5, "#Pxl"};
  EXPECT_EQ(host.DoAction("Nordavik_Contorneum_Vectorize", values), 15);
  // The same values as above now give kNoError instead of 15, so the subject did reach the
  // plug-in.
  EXPECT_EQ(host.DoAction("Nordavik_Contorneum_Vectorize", values, /*subject=*/1), kNoError);
  // Here the error starts in the plug-in's GetReal, and DoAction hands it back unchanged.
  EXPECT_EQ(host.DoAction("Nordavik_Contorneum_Vectorize", ParamValues{}), kNotFoundError)
      << "no tolerance key";
  // The count covers the failed play as well as the successful ones.
  EXPECT_EQ(host.actionParameters().LiveValuesCount(), 0u) << "the host disposed of its blocks";
}

}  // namespace
}  // namespace contorneum::host
