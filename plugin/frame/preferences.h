// The settings of PluginGlobals: their defaults, their stored preferences under
// "ContorneumPrefs", the per-tool Reset to Defaults and the rules that keep
// dependent settings consistent when the user changes one of them.
#pragma once

#include "frame/plugin_globals.h"

namespace contorneum {

inline constexpr char kPreferencePrefix[] = "ContorneumPrefs";

// Every field of the block to its default value.
void SetDefaults(PluginGlobals& globals);

// Sets the defaults, then reads every stored key in order; an absent or
// unreadable key keeps its default and values are used without range checks.
// Never fails.
void SetDefaultsAndReadPreferences(PluginGlobals& globals);

// Writes the sixteen keys in order and stops at the first the host refuses.
[[nodiscard]] ErrorCode WritePreferences(const PluginGlobals& globals);

// Resets the fields of the current tool (nothing for Right Drawing or none).
void ResetToDefaults(PluginGlobals& globals);

// Dependent settings, applied when the user changes the one named.
void ApplyMethodChoice(PluginGlobals& globals, int32_t method);
void ApplyNestedAreasChoice(PluginGlobals& globals, int32_t trapColors);
void ApplyAlignReferenceAngleChoice(PluginGlobals& globals, double degrees);

}  // namespace contorneum
