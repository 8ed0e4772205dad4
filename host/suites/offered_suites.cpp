// The suites the host offers: the registry's table of every suite family
// this folder implements, and the basic suite that reaches them.
#include <cstring>

#include "application/suite_registry.h"
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

extern "C" {

// Gives plug-ins their way into the host: the basic suite acquires and releases other suites by
// name and version, and the registry looks them up among the entries listed in its constructor.
// The constructor pairs names and versions with the addresses of constant tables, which the table
// functions of the suite files return. Acquire clears the caller's pointer before it enters
// SuiteCall, so a call that fails early leaves null there and not an old table. A null suite
// pointer skips that step and is passed on to the registry.
static ErrorCode BasicAcquireSuite(const char* name, int32_t version, const void** suite) {
  if (suite != nullptr) *suite = nullptr;
  return SuiteCall([&](Host& host) { return host.suites().Acquire(name, version, suite); });
}

// Takes the same name and version as the acquire it answers; the table pointer itself is not
// needed to find the entry.
static ErrorCode BasicReleaseSuite(const char* name, int32_t version) {
  return SuiteCall([&](Host& host) { return host.suites().Release(name, version); });
}

// A null text equals nothing, not even another null, so strcmp never receives one. Needs no host
// and so bypasses SuiteCall.
static bool BasicIsEqual(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

}  // extern "C"

// Unlike the suites in the registry's list, this table starts with no version number.
constexpr BasicSuite kBasicSuite{BasicAcquireSuite, BasicReleaseSuite, BasicIsEqual};

}  // namespace

// A suite becomes reachable by name through its row here. Callers receive tables as const void*,
// so the compiler cannot notice a name paired with another suite's table; name, version and table
// function of a row must be changed together. The tables are constants and their functions just
// return addresses, so building the list calls into no suite.
SuiteRegistry::SuiteRegistry()
    : entries_{
          {kBlocksSuiteName, kBlocksSuiteVersion, BlocksSuiteTable()},
          {kAccessSuiteName, kAccessSuiteVersion, AccessSuiteTable()},
          {kInterfaceSuiteName, kInterfaceSuiteVersion, InterfaceSuiteTable()},
          {kLibSuiteName, kLibSuiteVersion, LibSuiteTable()},
          {kPluginSuiteName, kPluginSuiteVersion, PluginSuiteTable()},
          {kMemorySuiteName, kMemorySuiteVersion, MemorySuiteTable()},
          {kContextSuiteName, kContextSuiteVersion, ContextSuiteTable()},
          {kPreferenceSuiteName, kPreferenceSuiteVersion, PreferenceSuiteTable()},
          {kCustomColorSuiteName, kCustomColorSuiteVersion, CustomColorSuiteTable()},
          {kRealMathSuiteName, kRealMathSuiteVersion, RealMathSuiteTable()},
          {kPathSuiteName, kPathSuiteVersion, PathSuiteTable()},
          {kTagSuiteName, kTagSuiteVersion, TagSuiteTable()},
          {kHitTestSuiteName, kHitTestSuiteVersion, HitTestSuiteTable()},
          {kTransformArtSuiteName, kTransformArtSuiteVersion, TransformArtSuiteTable()},
          {kRealBezierSuiteName, kRealBezierSuiteVersion, RealBezierSuiteTable()},
          {kActionManagerSuiteName, kActionManagerSuiteVersion, ActionManagerSuiteTable()},
          {kUrlSuiteName, kUrlSuiteVersion, UrlSuiteTable()},
          {kRasterizeSuiteName, kRasterizeSuiteVersion, RasterizeSuiteTable()},
          {kArtSuiteName, kArtSuiteVersion, ArtSuiteTable()},
          {kArtSetSuiteName, kArtSetSuiteVersion, ArtSetSuiteTable()},
          {kDocumentSuiteName, kDocumentSuiteVersion, DocumentSuiteTable()},
          {kDocumentViewSuiteName, kDocumentViewSuiteVersion, DocumentViewSuiteTable()},
          {kMatchingArtSuiteName, kMatchingArtSuiteVersion, MatchingArtSuiteTable()},
          {kPathStyleSuiteName, kPathStyleSuiteVersion, PathStyleSuiteTable()},
          {kRasterSuiteName, kRasterSuiteVersion, RasterSuiteTable()},
          {kUndoSuiteName, kUndoSuiteVersion, UndoSuiteTable()},
          {kUserSuiteName, kUserSuiteVersion, UserSuiteTable()},
          {kLayerSuiteName, kLayerSuiteVersion, LayerSuiteTable()},
          {kColorConversionSuiteName, kColorConversionSuiteVersion, ColorConversionSuiteTable()},
          {kMenuSuiteName, kMenuSuiteVersion, MenuSuiteTable()},
          {kToolSuiteName, kToolSuiteVersion, ToolSuiteTable()},
          {kAnnotatorSuiteName, kAnnotatorSuiteVersion, AnnotatorSuiteTable()},
          {kNotifierSuiteName, kNotifierSuiteVersion, NotifierSuiteTable()},
          {kToolkitBasicSuiteName, kToolkitBasicSuiteVersion, ToolkitBasicSuiteTable()},
          {kDialogSuiteName, kDialogSuiteVersion, DialogSuiteTable()},
          {kItemSuiteName, kItemSuiteVersion, ItemSuiteTable()},
          {kIconSuiteName, kIconSuiteVersion, IconSuiteTable()},
          {kTrackerSuiteName, kTrackerSuiteVersion, TrackerSuiteTable()},
          {kListSuiteName, kListSuiteVersion, ListSuiteTable()},
          {kDialogGroupSuiteName, kDialogGroupSuiteVersion, DialogGroupSuiteTable()},
          {kToolkitNotifierSuiteName, kToolkitNotifierSuiteVersion, ToolkitNotifierSuiteTable()},
          {kEntrySuiteName, kEntrySuiteVersion, EntrySuiteTable()},
          {kDrawerSuiteName, kDrawerSuiteVersion, DrawerSuiteTable()},
          {kImageSuiteName, kImageSuiteVersion, ImageSuiteTable()},
          {kSizeBoxSuiteName, kSizeBoxSuiteVersion, SizeBoxSuiteTable()},
          {kDropTargetSuiteName, kDropTargetSuiteVersion, DropTargetSuiteTable()},
      } {}

// The basic suite has no row in the list, since a plug-in needs it before it can acquire anything
// by name. The table is static: the caller neither frees nor releases it.
const BasicSuite* SuiteRegistry::Basic() {
  return &kBasicSuite;
}

}  // namespace contorneum::host
