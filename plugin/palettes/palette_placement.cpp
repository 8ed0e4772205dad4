/*
 * Moves a palette's placement between the toolkit and the preferences, with the caller's prefix
 * keeping palettes apart. Reading applies size, location and docking in that order, because the
 * default location is computed from the size; visibility is only returned, and showing the palette
 * is left to the caller. Saving queries the live palette, so it has to run before the dialog is
 * destroyed.
 */
#include "palettes/palette_placement.h"

#include <cstring>

#include "frame/host_suites.h"

namespace contorneum {

namespace {

// Reading and saving share these keys; changing one makes values already stored under it
// unreachable, and the defaults apply.
constexpr char kDockGroupKey[] = "DockGroup";
constexpr char kDockCodeKey[] = "DockCode";
constexpr char kLocationKey[] = "Location";
constexpr char kSizeKey[] = "Size";
constexpr char kVisibleKey[] = "Visible";
constexpr int32_t kDockGroupSize = 256;  // a stored text's room, terminator included

}  // namespace

bool ReadBooleanPreference(const char* prefix, const char* key, bool fallback) {
  bool value = fallback;
  // Returns the fallback itself, so nothing a failed call left in value counts.
  if (suites::Preference()->GetBooleanPreference(prefix, key, &value) != kNoError) return fallback;
  return value;
}

bool ReadPlacement(DialogRef palette, const char* prefix, const PalettePlacement& defaults) {
  const PreferenceSuite& preferences = *suites::Preference();
  ViewPoint size = defaults.size;
  (void)preferences.GetPointPreference(prefix, kSizeKey, &size);
  suites::Dialog()->SetSize(palette, size);

  ViewRect area{};
  suites::Dialog()->GetPaletteArea(&area);
  // With an area ending at 1900, 1000 and a size of 206 by 300, the palette's corner goes to 1694,
  // 700.
  ViewPoint location{area.right - size.h, area.bottom - size.v};
  // Computed again on failure, in case the failed read changed location.
  if (preferences.GetPointPreference(prefix, kLocationKey, &location) != kNoError)
    location = ViewPoint{area.right - size.h, area.bottom - size.v};
  suites::Dialog()->SetLocation(palette, location);

  char group[kDockGroupSize] = {};
  if (preferences.GetStringPreference(prefix, kDockGroupKey, group, sizeof group) != kNoError) {
    // strncpy fills the rest of its 255 bytes with zeros, overwriting what a failed read left
    // there.
    std::strncpy(group, defaults.dockGroup, sizeof group - 1);
  }
  int32_t code = defaults.dockCode;
  if (preferences.GetIntegerPreference(prefix, kDockCodeKey, &code) != kNoError) code = defaults.dockCode;
  suites::DialogGroup()->SetDockInfo(palette, group, code);

  return ReadBooleanPreference(prefix, kVisibleKey, defaults.visible);
}

void SavePlacement(DialogRef palette, const char* prefix) {
  const PreferenceSuite& preferences = *suites::Preference();
  char group[kDockGroupSize] = {};
  int32_t code = 0;
  suites::DialogGroup()->GetDockInfo(palette, group, sizeof group, &code);
  (void)preferences.PutIntegerPreference(prefix, kDockCodeKey, code);
  (void)preferences.PutStringPreference(prefix, kDockGroupKey, group);
  ViewPoint location{};
  suites::Dialog()->GetLocation(palette, &location);
  (void)preferences.PutPointPreference(prefix, kLocationKey, location);
  ViewPoint size{};
  suites::Dialog()->GetSize(palette, &size);
  (void)preferences.PutPointPreference(prefix, kSizeKey, size);
  (void)preferences.PutBooleanPreference(prefix, kVisibleKey, suites::Dialog()->IsVisible(palette));
}

}  // namespace contorneum
