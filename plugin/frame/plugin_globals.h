// The one block of state that outlives a message: the user's parameters, the
// preview's view settings, the palettes' state and the references the host
// handed out at start-up.
//
// The block is allocated through the host's blocks service under the name
// "globals", so that the host can keep it while the module is unloaded and hand
// it back at reload. It holds no pointer that must be freed apart from itself.
#pragma once

#include <cstdint>

#include "contorneum/message.h"

namespace contorneum {

inline constexpr int kToolCount = 7;
inline constexpr int32_t kNoTool = -1;

enum ToolIndex : int32_t {
  kVectorizeTool = 0,
  kExtractColorsTool = 1,
  kRightDrawingTool = 2,
  kSharpenCornersTool = 3,
  kAlignPointsTool = 4,
  kSmoothPointsTool = 5,
  kSimplifyPathTool = 6,
};

enum VectorizeMethod : int32_t {
  kMethodBlackAndWhite = 0,
  kMethodColors = 1,
  kMethodMaskPath = 2,
};

// Opaque palette dialog of the toolkit.
using PaletteRef = DialogRef;

struct PluginGlobals {
  MenuItemRef toolsMenuItem;
  MenuItemRef previewMenuItem;
  ToolRef toolReferences[kToolCount];
  int32_t marquee;
  RealPoint pressPoint;
  RealPoint currentPoint;
  RealPoint lastDrawnPoint;
  int16_t dragModifiers[2];
  PaletteRef toolSettingsPalette;
  PaletteRef previewPalette;
  AccessRef pluginAccess;
  const BasicSuite* basicServices;
  NotifierRef applicationStartedNotifier;
  NotifierRef selectionChangedNotifier;
  NotifierRef viewChangedNotifier;
  AnnotatorRef drageeAnnotator;
  DocumentViewRef trackingView;
  int32_t rectangleDrawn;
  int32_t drawnThisStep;
  RealRect trackingViewBounds;
  AnnotatorRef previewBoundsAnnotator;
  int32_t ShowPreviewBounds;
  int32_t boundsAvailable;
  RealRect previewBounds;
  int32_t AnnotationRefreshPending;

  // Vectorization.
  double PixelThreshold;   // "Tolerance", pixels
  int32_t MinPathSurface;  // "Ignore Dust", pixels
  int32_t Method;          // VectorizeMethod
  int32_t TrapColors;      // 1 Trap, 0 Overlap
  int32_t IncludeWhite;

  // Colour extraction.
  int32_t ExtractOneColor;
  int32_t ExtractNumColors;  // 0 automatic

  // Correction tools; tolerances in points, angles in degrees.
  int32_t AlignPointUseRefAngle;
  double AlignPointTolerance;
  double alignReferenceAngle;  // not stored
  double SharpenTolerance;
  double SharpenMinAngle;
  double SmoothTolerance;
  double SuppPointsTolerance;

  // Preview.
  int32_t ShowOriginal;
  int32_t ShowPreview;
  int16_t previewZoom;              // not stored
  int32_t previewScrollOffsets[2];  // not stored
  int32_t ShowOptions;
  int32_t currentTool;  // ToolIndex or kNoTool
};

// The process-wide pointer to the block; null before start-up, after shut-down
// and while unloaded.
extern PluginGlobals* gGlobals;

// This plug-in's reference, as the host passed it with the current message;
// code that runs inside a message and registers or loads resources uses it.
extern PluginRef gPluginRef;

// The preview sets this when a render creates temporary art, so that the one
// selection notification that art causes does not refresh the preview again.
extern bool gTemporaryArtFlag;

}  // namespace contorneum
