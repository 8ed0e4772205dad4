#include "frame/preferences.h"

#include "frame/host_suites.h"

namespace contorneum {

namespace {

// Defaults of the stored settings, as the settings table gives them (a
// tolerance in pixels, Ignore Dust in pixels, angles in degrees, the
// correction tolerances in document units). Nested areas default to Trap, not Overlap: with Overlap and no
// white every hole is dropped, so a black "O" on white would come out as a
// filled disc on a fresh install.
constexpr double kDefaultPixelThreshold = 1.5;
constexpr int32_t kDefaultMinPathSurface = 8;
constexpr int32_t kDefaultMethod = kMethodBlackAndWhite;
constexpr int32_t kDefaultTrapColors = 1;
constexpr int32_t kDefaultIncludeWhite = 0;
constexpr double kDefaultAlignPointTolerance = 1.5;
constexpr double kDefaultSharpenTolerance = 1.5;
constexpr double kDefaultSharpenMinAngle = 20;
constexpr double kDefaultSmoothTolerance = 10;
constexpr double kDefaultSuppPointsTolerance = 0.15;
constexpr int16_t kDefaultPreviewZoom = 8;

// One stored key: its name and where its value lives in the block.
struct StoredKey {
  enum class Kind { kReal, kInteger, kBoolean };
  const char* name;
  Kind kind;
  double PluginGlobals::*real;
  int32_t PluginGlobals::*integer;
};

constexpr StoredKey Real(const char* name, double PluginGlobals::*field) {
  return {name, StoredKey::Kind::kReal, field, nullptr};
}
constexpr StoredKey Integer(const char* name, int32_t PluginGlobals::*field) {
  return {name, StoredKey::Kind::kInteger, nullptr, field};
}
constexpr StoredKey Boolean(const char* name, int32_t PluginGlobals::*field) {
  return {name, StoredKey::Kind::kBoolean, nullptr, field};
}

constexpr StoredKey kStoredKeys[] = {
    Real("PixelThreshold", &PluginGlobals::PixelThreshold),
    Integer("MinPathSurface", &PluginGlobals::MinPathSurface),
    Integer("Method", &PluginGlobals::Method),
    Boolean("TrapColors", &PluginGlobals::TrapColors),
    Boolean("IncludeWhite", &PluginGlobals::IncludeWhite),
    Boolean("ExtractOneColor", &PluginGlobals::ExtractOneColor),
    Integer("ExtractNumColors", &PluginGlobals::ExtractNumColors),
    Boolean("AlignPointUseRefAngle", &PluginGlobals::AlignPointUseRefAngle),
    Real("AlignPointTolerance", &PluginGlobals::AlignPointTolerance),
    Real("SharpenTolerance", &PluginGlobals::SharpenTolerance),
    Real("SharpenMinAngle", &PluginGlobals::SharpenMinAngle),
    Real("SmoothTolerance", &PluginGlobals::SmoothTolerance),
    Real("SuppPointsTolerance", &PluginGlobals::SuppPointsTolerance),
    Boolean("ShowOriginal", &PluginGlobals::ShowOriginal),
    Boolean("ShowPreview", &PluginGlobals::ShowPreview),
    Boolean("ShowPreviewBounds", &PluginGlobals::ShowPreviewBounds),
};
static_assert(sizeof(kStoredKeys) / sizeof(kStoredKeys[0]) == 16);

void ReadKey(const PreferenceSuite& preferences, const StoredKey& key, PluginGlobals& globals) {
  // A failed read leaves the field at its default.
  switch (key.kind) {
    case StoredKey::Kind::kReal: {
      double value = 0;
      if (preferences.GetRealPreference(kPreferencePrefix, key.name, &value) == kNoError) {
        globals.*key.real = value;
      }
      break;
    }
    case StoredKey::Kind::kInteger: {
      int32_t value = 0;
      if (preferences.GetIntegerPreference(kPreferencePrefix, key.name, &value) == kNoError) {
        globals.*key.integer = value;
      }
      break;
    }
    case StoredKey::Kind::kBoolean: {
      bool value = false;
      if (preferences.GetBooleanPreference(kPreferencePrefix, key.name, &value) == kNoError) {
        globals.*key.integer = value ? 1 : 0;
      }
      break;
    }
  }
}

ErrorCode WriteKey(const PreferenceSuite& preferences, const StoredKey& key, const PluginGlobals& globals) {
  switch (key.kind) {
    case StoredKey::Kind::kReal:
      return preferences.PutRealPreference(kPreferencePrefix, key.name, globals.*key.real);
    case StoredKey::Kind::kInteger:
      return preferences.PutIntegerPreference(kPreferencePrefix, key.name, globals.*key.integer);
    case StoredKey::Kind::kBoolean:
      return preferences.PutBooleanPreference(kPreferencePrefix, key.name, globals.*key.integer != 0);
  }
  return kNoError;
}

void ResetVectorizeSettings(PluginGlobals& globals) {
  globals.PixelThreshold = kDefaultPixelThreshold;
  globals.MinPathSurface = kDefaultMinPathSurface;
  globals.Method = kDefaultMethod;
  globals.TrapColors = kDefaultTrapColors;
  globals.IncludeWhite = kDefaultIncludeWhite;
}

void ResetExtractSettings(PluginGlobals& globals) {
  globals.ExtractOneColor = 0;
  globals.ExtractNumColors = 0;
}

void ResetSharpenSettings(PluginGlobals& globals) {
  globals.SharpenTolerance = kDefaultSharpenTolerance;
  globals.SharpenMinAngle = kDefaultSharpenMinAngle;
}

void ResetAlignSettings(PluginGlobals& globals) {
  globals.AlignPointUseRefAngle = 0;
  globals.AlignPointTolerance = kDefaultAlignPointTolerance;
  globals.alignReferenceAngle = 0;
}

}  // namespace

void SetDefaults(PluginGlobals& globals) {
  // Host references and drag state are filled in by start-up and the tools;
  // only the settings and view state have defaults.
  globals.toolSettingsPalette = nullptr;
  globals.previewPalette = nullptr;
  globals.rectangleDrawn = 0;
  globals.drawnThisStep = 0;
  globals.ShowPreviewBounds = 1;
  globals.boundsAvailable = 0;
  globals.AnnotationRefreshPending = 0;
  ResetVectorizeSettings(globals);
  ResetExtractSettings(globals);
  ResetAlignSettings(globals);
  ResetSharpenSettings(globals);
  globals.SmoothTolerance = kDefaultSmoothTolerance;
  globals.SuppPointsTolerance = kDefaultSuppPointsTolerance;
  globals.ShowOriginal = 1;
  globals.ShowPreview = 0;
  globals.previewZoom = kDefaultPreviewZoom;
  globals.previewScrollOffsets[0] = 0;
  globals.previewScrollOffsets[1] = 0;
  globals.ShowOptions = 1;
  globals.currentTool = kNoTool;
}

void SetDefaultsAndReadPreferences(PluginGlobals& globals) {
  SetDefaults(globals);
  const PreferenceSuite* preferences = suites::Preference();
  if (preferences == nullptr) return;
  for (const StoredKey& key : kStoredKeys) ReadKey(*preferences, key, globals);
}

ErrorCode WritePreferences(const PluginGlobals& globals) {
  const PreferenceSuite* preferences = suites::Preference();
  if (preferences == nullptr) return kSuiteNotFoundError;
  for (const StoredKey& key : kStoredKeys) {
    if (const ErrorCode error = WriteKey(*preferences, key, globals)) return error;
  }
  return kNoError;
}

void ResetToDefaults(PluginGlobals& globals) {
  switch (globals.currentTool) {
    case kVectorizeTool:
      ResetVectorizeSettings(globals);
      break;
    case kExtractColorsTool:
      ResetExtractSettings(globals);
      break;
    case kSharpenCornersTool:
      ResetSharpenSettings(globals);
      break;
    case kAlignPointsTool:
      ResetAlignSettings(globals);
      break;
    case kSmoothPointsTool:
      globals.SmoothTolerance = kDefaultSmoothTolerance;
      break;
    case kSimplifyPathTool:
      globals.SuppPointsTolerance = kDefaultSuppPointsTolerance;
      break;
    default:  // Right Drawing has no settings; no tool, nothing to reset.
      break;
  }
}

void ApplyMethodChoice(PluginGlobals& globals, int32_t method) {
  globals.Method = method;
  if (method != kMethodColors) {
    // Black & White and Mask Path always cut holes and never fill white.
    globals.TrapColors = 1;
    globals.IncludeWhite = 0;
  }
}

void ApplyNestedAreasChoice(PluginGlobals& globals, int32_t trapColors) {
  globals.TrapColors = trapColors;
  // Stacked areas need the white ones too, or holes would vanish.
  if (trapColors == 0) globals.IncludeWhite = 1;
}

void ApplyAlignReferenceAngleChoice(PluginGlobals& globals, double degrees) {
  globals.alignReferenceAngle = degrees;
  globals.AlignPointUseRefAngle = 1;
}

}  // namespace contorneum
