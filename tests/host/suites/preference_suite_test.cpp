// Preferences keep their types under (prefix, key); absent keys leave the
// value alone; a refused key fails its Put.
#include "suite_test_fixture.h"

namespace contorneum::host {
namespace {

// Writes typed preferences through the suite and reads them back through its getters, and in
// places straight from the host's store, where a value is a variant. The suite getters show which
// conversions are allowed; the direct reads show the stored type. The refusal test sets a value
// before it tells controls_ to reject the key, so there is an old value to keep.
constexpr const char* kPrefix = "ContorneumPrefs";

class PreferenceSuiteTest : public SuiteTest {
 protected:
  const PreferenceSuite& prefs = Acquire<PreferenceSuite>(kPreferenceSuiteName, kPreferenceSuiteVersion);
};

TEST_F(PreferenceSuiteTest, EveryTypeRoundTripsAndIsStoredAsItsType) {
  ASSERT_EQ(prefs.PutBooleanPreference(kPrefix, "TrapColors", true), kNoError);
  ASSERT_EQ(prefs.PutIntegerPreference(kPrefix, "Method", 2), kNoError);
  ASSERT_EQ(prefs.PutRealPreference(kPrefix, "PixelThreshold", 1.5), kNoError);
  ASSERT_EQ(prefs.PutStringPreference("ContorneumToolSetupDialog", "DockGroup", "ContorneumDockGroup"),
            kNoError);
  ASSERT_EQ(prefs.PutPointPreference("ContorneumToolSetupDialog", "Location", ViewPoint{-20, 300}), kNoError);

  bool flag = false;
  int32_t integer = 0;
  double real = 0;
  // Too small on purpose: the 19 characters of the stored name are cut to 7 plus the terminating
  // null.
  char text[8];
  ViewPoint point{};
  ASSERT_EQ(prefs.GetBooleanPreference(kPrefix, "TrapColors", &flag), kNoError);
  EXPECT_TRUE(flag);
  ASSERT_EQ(prefs.GetIntegerPreference(kPrefix, "Method", &integer), kNoError);
  EXPECT_EQ(integer, 2);
  ASSERT_EQ(prefs.GetRealPreference(kPrefix, "PixelThreshold", &real), kNoError);
  EXPECT_EQ(real, 1.5);
  ASSERT_EQ(prefs.GetStringPreference("ContorneumToolSetupDialog", "DockGroup", text, sizeof text), kNoError);
  EXPECT_STREQ(text, "Contorn") << "cut to capacity - 1";
  ASSERT_EQ(prefs.GetPointPreference("ContorneumToolSetupDialog", "Location", &point), kNoError);
  EXPECT_EQ(point.h, -20);
  EXPECT_EQ(point.v, 300);

  // std::get throws if the variant holds another type, so these two reads prove that the integer
  // and the real were not stored in some common form.
  EXPECT_EQ(std::get<int32_t>(*host_.preferences().Find(kPrefix, "Method")), 2);
  EXPECT_EQ(std::get<double>(*host_.preferences().Find(kPrefix, "PixelThreshold")), 1.5);
  EXPECT_TRUE(host_.preferences().modified());
}

TEST_F(PreferenceSuiteTest, AbsentKeysAndOtherTypesLeaveTheValueAlone) {
  ASSERT_EQ(prefs.PutBooleanPreference(kPrefix, "ShowPreview", true), kNoError);
  ASSERT_EQ(prefs.PutIntegerPreference(kPrefix, "MinPathSurface", 8), kNoError);
  ASSERT_EQ(prefs.PutRealPreference(kPrefix, "SharpenMinAngle", 20.5), kNoError);
  // These starting values differ from anything stored under the keys read, so a getter that fails
  // but still writes is caught by the checks below. For the flag, a stored 8 converted to a
  // boolean would turn it true.
  int32_t integer = 77;
  double real = 7.7;
  bool flag = false;
  EXPECT_EQ(prefs.GetIntegerPreference(kPrefix, "Absent", &integer), kNotFoundError);
  EXPECT_EQ(prefs.GetIntegerPreference("OtherPrefix", "MinPathSurface", &integer), kNotFoundError);
  EXPECT_EQ(prefs.GetIntegerPreference(kPrefix, "ShowPreview", &integer), kNotFoundError);
  EXPECT_EQ(prefs.GetIntegerPreference(kPrefix, "SharpenMinAngle", &integer), kNotFoundError) << "not whole";
  EXPECT_EQ(prefs.GetBooleanPreference(kPrefix, "MinPathSurface", &flag), kNotFoundError);
  EXPECT_EQ(integer, 77);
  EXPECT_FALSE(flag);
  // Widening is the one conversion accepted here: 8 is read as 8.0 and replaces 7.7, while 20.5
  // was refused as an integer above.
  ASSERT_EQ(prefs.GetRealPreference(kPrefix, "MinPathSurface", &real), kNoError)
      << "an integer reads as a real";
  EXPECT_EQ(real, 8);
}

TEST_F(PreferenceSuiteTest, ARefusedKeyFailsItsPutAndKeepsTheOldValue) {
  ASSERT_EQ(prefs.PutRealPreference(kPrefix, "SmoothTolerance", 12), kNoError);
  controls_.RefusePreferencePut("SmoothTolerance");
  // Any error will do here; the test does not fix which code a refused write returns.
  EXPECT_NE(prefs.PutRealPreference(kPrefix, "SmoothTolerance", 5), kNoError);
  EXPECT_EQ(prefs.PutRealPreference(kPrefix, "SuppPointsTolerance", 5), kNoError) << "only that key";
  // Read from the store itself, so the surviving 12 does not depend on the suite's getter.
  EXPECT_EQ(std::get<double>(*host_.preferences().Find(kPrefix, "SmoothTolerance")), 12);
}

}  // namespace
}  // namespace contorneum::host
