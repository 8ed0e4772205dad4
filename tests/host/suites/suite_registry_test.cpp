// Every suite of the interface is acquirable by its exact name and version, and
// the registry counts what is outstanding.
#include "application/suite_registry.h"

#include "suite_test_fixture.h"

namespace contorneum::host {
namespace {

// The fixture tests drive the registry through the basic suite's AcquireSuite and ReleaseSuite and
// read its counters from the host. One walks a table of names and versions, acquiring and
// releasing each entry; the others follow a single suite through nested use and through being made
// missing. The last test has no fixture, and so no host, and calls the basic suite directly. Each
// acquisition is paired with a release, because the counts are checked exactly.
struct SuiteName {
  const char* name;
  int32_t version;
};

// The interface's list, in the plug-in's acquisition order.
constexpr SuiteName kAllSuites[] = {
    {kBlocksSuiteName, kBlocksSuiteVersion},
    {kAccessSuiteName, kAccessSuiteVersion},
    {kInterfaceSuiteName, kInterfaceSuiteVersion},
    {kLibSuiteName, kLibSuiteVersion},
    {kPluginSuiteName, kPluginSuiteVersion},
    {kMemorySuiteName, kMemorySuiteVersion},
    {kContextSuiteName, kContextSuiteVersion},
    {kPreferenceSuiteName, kPreferenceSuiteVersion},
    {kCustomColorSuiteName, kCustomColorSuiteVersion},
    {kRealMathSuiteName, kRealMathSuiteVersion},
    {kPathSuiteName, kPathSuiteVersion},
    {kTagSuiteName, kTagSuiteVersion},
    {kHitTestSuiteName, kHitTestSuiteVersion},
    {kTransformArtSuiteName, kTransformArtSuiteVersion},
    {kRealBezierSuiteName, kRealBezierSuiteVersion},
    {kActionManagerSuiteName, kActionManagerSuiteVersion},
    {kUrlSuiteName, kUrlSuiteVersion},
    {kRasterizeSuiteName, kRasterizeSuiteVersion},
    {kArtSuiteName, kArtSuiteVersion},
    {kArtSetSuiteName, kArtSetSuiteVersion},
    {kDocumentSuiteName, kDocumentSuiteVersion},
    {kDocumentViewSuiteName, kDocumentViewSuiteVersion},
    {kMatchingArtSuiteName, kMatchingArtSuiteVersion},
    {kPathStyleSuiteName, kPathStyleSuiteVersion},
    {kRasterSuiteName, kRasterSuiteVersion},
    {kUndoSuiteName, kUndoSuiteVersion},
    {kUserSuiteName, kUserSuiteVersion},
    {kLayerSuiteName, kLayerSuiteVersion},
    {kColorConversionSuiteName, kColorConversionSuiteVersion},
    {kMenuSuiteName, kMenuSuiteVersion},
    {kToolSuiteName, kToolSuiteVersion},
    {kAnnotatorSuiteName, kAnnotatorSuiteVersion},
    {kNotifierSuiteName, kNotifierSuiteVersion},
    {kToolkitBasicSuiteName, kToolkitBasicSuiteVersion},
    {kDialogSuiteName, kDialogSuiteVersion},
    {kItemSuiteName, kItemSuiteVersion},
    {kIconSuiteName, kIconSuiteVersion},
    {kTrackerSuiteName, kTrackerSuiteVersion},
    {kListSuiteName, kListSuiteVersion},
    {kDialogGroupSuiteName, kDialogGroupSuiteVersion},
    {kToolkitNotifierSuiteName, kToolkitNotifierSuiteVersion},
    {kEntrySuiteName, kEntrySuiteVersion},
    {kDrawerSuiteName, kDrawerSuiteVersion},
    {kImageSuiteName, kImageSuiteVersion},
    {kSizeBoxSuiteName, kSizeBoxSuiteVersion},
    {kDropTargetSuiteName, kDropTargetSuiteVersion},
};
// Pins the length of the list, so adding or dropping an entry has to be matched here.
static_assert(std::size(kAllSuites) == 46);

using SuiteRegistryTest = SuiteTest;

TEST_F(SuiteRegistryTest, EverySuiteIsAcquirableAtItsVersionOnly) {
  const BasicSuite* basic = host_.basicSuite();
  for (const SuiteName& suite : kAllSuites) {
    const void* table = nullptr;
    ASSERT_EQ(basic->AcquireSuite(suite.name, suite.version, &table), kNoError) << suite.name;
    ASSERT_NE(table, nullptr) << suite.name;
    // Every suite table begins with its version as an int32_t, which lets it be read here without
    // knowing the table's type.
    EXPECT_EQ(*static_cast<const int32_t*>(table), suite.version)
        << suite.name << ": the table's version field";
    // Exactly 1 because this fixture acquires no suite on its own and each pass releases what it
    // took.
    EXPECT_EQ(host_.suites().Outstanding(suite.name), 1) << suite.name;
    // The versions on both sides are tried, since a registry that accepted older or newer requests
    // would pass with just one of them.
    for (int32_t other : {suite.version - 1, suite.version + 1}) {
      // Non-null at first, so the null expected afterwards shows that a refusal clears the output.
      const void* refused = &other;
      EXPECT_EQ(basic->AcquireSuite(suite.name, other, &refused), kSuiteNotFoundError)
          << suite.name << " " << other;
      EXPECT_EQ(refused, nullptr);
    }
    EXPECT_EQ(basic->ReleaseSuite(suite.name, suite.version), kNoError);
  }
  // Every listed suite was found above, so a larger registry here means a suite that the list
  // leaves out.
  EXPECT_EQ(host_.suites().entries().size(), std::size(kAllSuites));
  EXPECT_EQ(host_.suites().Outstanding(), 0);
}

TEST_F(SuiteRegistryTest, CountsNestedAcquisitionsAndRefusesAnExtraRelease) {
  const BasicSuite* basic = host_.basicSuite();
  const void* table = nullptr;
  ASSERT_EQ(basic->AcquireSuite(kMenuSuiteName, kMenuSuiteVersion, &table), kNoError);
  ASSERT_EQ(basic->AcquireSuite(kMenuSuiteName, kMenuSuiteVersion, &table), kNoError);
  EXPECT_EQ(host_.suites().Outstanding(kMenuSuiteName), 2);
  EXPECT_EQ(basic->ReleaseSuite(kMenuSuiteName, kMenuSuiteVersion), kNoError);
  EXPECT_EQ(basic->ReleaseSuite(kMenuSuiteName, kMenuSuiteVersion), kNoError);
  // Two acquisitions allow two releases; the third finds nothing outstanding and is refused rather
  // than taking the count below zero.
  EXPECT_EQ(basic->ReleaseSuite(kMenuSuiteName, kMenuSuiteVersion), kBadParameterError);
  // The total counts acquisitions over time, so releases do not lower it and the refused release
  // leaves it alone.
  EXPECT_EQ(host_.suites().TotalAcquisitions(kMenuSuiteName), 2);
  EXPECT_EQ(basic->AcquireSuite("AI Unknown Suite", 1, &table), kSuiteNotFoundError);
  EXPECT_EQ(basic->ReleaseSuite("AI Unknown Suite", 1), kSuiteNotFoundError);
  // A null name is answered like an unknown one.
  EXPECT_EQ(basic->AcquireSuite(nullptr, 1, &table), kSuiteNotFoundError);
}

TEST_F(SuiteRegistryTest, AMissingSuiteIsRefusedUntilRestoredButCanStillBeReleased) {
  const BasicSuite* basic = host_.basicSuite();
  const void* table = nullptr;
  // Acquired before the suite goes missing, so that there is something to release while it is.
  ASSERT_EQ(basic->AcquireSuite(kUndoSuiteName, kUndoSuiteVersion, &table), kNoError);
  controls_.MakeSuiteMissing(kUndoSuiteName);
  EXPECT_EQ(basic->AcquireSuite(kUndoSuiteName, kUndoSuiteVersion, &table), kSuiteNotFoundError);
  // table held the pointer from the first acquisition, so the refusal has overwritten it.
  EXPECT_EQ(table, nullptr);
  // Being missing blocks new acquisitions but not releases, so a plug-in can still give back what
  // it holds.
  EXPECT_EQ(basic->ReleaseSuite(kUndoSuiteName, kUndoSuiteVersion), kNoError) << "the earlier acquisition";
  controls_.RestoreSuite(kUndoSuiteName);
  EXPECT_EQ(basic->AcquireSuite(kUndoSuiteName, kUndoSuiteVersion, &table), kNoError);
  EXPECT_EQ(basic->ReleaseSuite(kUndoSuiteName, kUndoSuiteVersion), kNoError);
}

TEST(BasicSuiteTest, ComparesStringsAndFailsWithoutAHost) {
  const BasicSuite* basic = SuiteRegistry::Basic();
  EXPECT_TRUE(basic->IsEqual("AI Go", "AI Go"));
  EXPECT_FALSE(basic->IsEqual("AI Go", "AI Update"));
  // Null may be passed and does not equal a string.
  EXPECT_FALSE(basic->IsEqual(nullptr, "AI Go"));
  const void* table = &basic;
  // With no host there is no registry to search, so the code is kBadParameterError and not
  // kSuiteNotFoundError, even for a suite that exists. The output is still cleared.
  EXPECT_EQ(basic->AcquireSuite(kBlocksSuiteName, kBlocksSuiteVersion, &table), kBadParameterError);
  EXPECT_EQ(table, nullptr);
}

}  // namespace
}  // namespace contorneum::host
