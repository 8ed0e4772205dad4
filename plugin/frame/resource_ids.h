// Identifiers of the plug-in's resources: string lists (a string is its list
// plus an index from 1), dialogs, icons and pictures.
#pragma once

#include <cstdint>

namespace contorneum {

inline constexpr int32_t kToolTitlesList = 16100;  // title 2i+1, tooltip 2i+2
inline constexpr int32_t kUndoTextsList = 16150;   // undo 2i+1, redo 2i+2
inline constexpr int32_t kProgressTextsList = 16200;
inline constexpr int32_t kActionTextsList = 16300;
inline constexpr int32_t kErrorTableList = 16500;
inline constexpr int32_t kMenuTextsList = 17000;
inline constexpr int32_t kHelpAddressesList = 17100;

inline constexpr int32_t kAboutDialogId = 16050;
inline constexpr int32_t kErrorDialogId = 16051;
inline constexpr int32_t kToolIconsBase = 16050;  // icon i + 1 for tool i
inline constexpr int32_t kHelpButtonPicture = 17100;

// Strings of kActionTextsList.
inline constexpr int32_t kActionDisplayName = 1;
inline constexpr int32_t kTolerancePrompt = 2;
inline constexpr int32_t kIgnoreDustPrompt = 3;
inline constexpr int32_t kMethodPrompt = 4;
inline constexpr int32_t kFirstMethodName = 5;  // + method
inline constexpr int32_t kNestedAreasPrompt = 8;
inline constexpr int32_t kTrapName = 9;
inline constexpr int32_t kOverlapName = 10;
inline constexpr int32_t kIncludeWhitePrompt = 11;

// Strings of kMenuTextsList.
inline constexpr int32_t kShowToolsSettingsText = 1;
inline constexpr int32_t kHideToolsSettingsText = 2;
inline constexpr int32_t kShowPreviewText = 3;
inline constexpr int32_t kHidePreviewText = 4;

}  // namespace contorneum
