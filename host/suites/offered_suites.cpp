#include "suites/suite_registry.h"

#include <cstring>

#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

extern "C" {

static ErrorCode BasicAcquireSuite(const char* name, int32_t version, const void** suite) {
  if (suite != nullptr) *suite = nullptr;
  return SuiteCall([&](Host& host) { return host.suites().Acquire(name, version, suite); });
}

static ErrorCode BasicReleaseSuite(const char* name, int32_t version) {
  return SuiteCall([&](Host& host) { return host.suites().Release(name, version); });
}

static bool BasicIsEqual(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

}  // extern "C"

constexpr BasicSuite kBasicSuite{BasicAcquireSuite, BasicReleaseSuite, BasicIsEqual};

}  // namespace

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
      } {}

SuiteRegistry::Entry* SuiteRegistry::Find(const char* name, int32_t version) {
  if (name == nullptr) return nullptr;
  for (Entry& entry : entries_) {
    if (entry.version == version && std::strcmp(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

const SuiteRegistry::Entry* SuiteRegistry::FindByName(std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

ErrorCode SuiteRegistry::Acquire(const char* name, int32_t version, const void** suite) {
  if (suite == nullptr) return kBadParameterError;
  *suite = nullptr;
  Entry* entry = Find(name, version);
  if (entry == nullptr || missing_.contains(std::string_view(entry->name))) return kSuiteNotFoundError;
  ++entry->outstanding;
  ++entry->total;
  *suite = entry->table;
  return kNoError;
}

ErrorCode SuiteRegistry::Release(const char* name, int32_t version) {
  Entry* entry = Find(name, version);
  if (entry == nullptr) return kSuiteNotFoundError;
  if (entry->outstanding == 0) return kBadParameterError;
  --entry->outstanding;
  return kNoError;
}

int64_t SuiteRegistry::Outstanding(std::string_view name) const {
  const Entry* entry = FindByName(name);
  return entry != nullptr ? entry->outstanding : 0;
}

int64_t SuiteRegistry::TotalAcquisitions(std::string_view name) const {
  const Entry* entry = FindByName(name);
  return entry != nullptr ? entry->total : 0;
}

int64_t SuiteRegistry::Outstanding() const {
  int64_t sum = 0;
  for (const Entry& entry : entries_) sum += entry.outstanding;
  return sum;
}

void SuiteRegistry::Restore(std::string_view name) {
  if (const auto found = missing_.find(name); found != missing_.end()) missing_.erase(found);
}

const BasicSuite* SuiteRegistry::Basic() {
  return &kBasicSuite;
}

}  // namespace contorneum::host
