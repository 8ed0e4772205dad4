// The options of the five correction-tool commands (simplify, smooth,
// sharpen, align, right), checked, and the in-memory preferences that carry
// the tool's settings to the plug-in for one run.
//
// Each tool is driven as a user drives it from the tool-settings palette: its
// page's buttons, numbered as the palette's items.
#ifndef CONTORNEUM_HOST_CLI_TOOL_OPTIONS_H
#define CONTORNEUM_HOST_CLI_TOOL_OPTIONS_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "formats/output_options.h"
#include "services/preference_store.h"

namespace contorneum::host {

// What the command line knows of one correction tool.
struct CorrectionTool {
  std::string_view command;  // "simplify"
  std::string_view title;    // the tool's title as the plug-in registers it
  int32_t searchNextItem;    // palette buttons; 0 when the page has none
  int32_t searchAllItem;
  int32_t applyItem;
};

inline constexpr CorrectionTool kRightDrawing{"right", "Right Drawing", 0, 0, 20};
inline constexpr CorrectionTool kSharpenCorners{"sharpen", "Sharpen Corners", 21, 22, 23};
inline constexpr CorrectionTool kAlignPoints{"align", "Align Points", 31, 0, 32};
inline constexpr CorrectionTool kSmoothPoints{"smooth", "Smooth Points", 41, 42, 43};
inline constexpr CorrectionTool kSimplifyPath{"simplify", "Simplify Path", 48, 49, 50};

// The palette's edit of Align Points' reference angle.
inline constexpr int32_t kAlignReferenceAngleItem = 35;

// The plug-in's defaults, which the command line's defaults are.
inline constexpr double kDefaultSimplifyTolerance = 0.15;  // area measure
inline constexpr double kDefaultSmoothMaxAngle = 10;       // degrees
inline constexpr double kDefaultSharpenTolerance = 1.5;    // document units
inline constexpr double kDefaultSharpenMinAngle = 20;      // degrees
inline constexpr double kDefaultAlignTolerance = 1.5;      // document units

// Enough decimals that the float coordinates of untouched art come back as
// they were read (a float holds about 7 significant digits).
inline constexpr int32_t kDefaultToolOutputPrecision = 4;

// A rectangle dragged in SVG user coordinates (y down), from the first corner
// to the second.
struct MarqueeCorners {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct ToolOptions {
  std::string input;                  // "-" is standard input
  std::optional<std::string> output;  // -o / --output; "-" is standard output

  double tolerance = 0;                  // simplify (area), sharpen and align (distance)
  double angle = 0;                      // smooth's maximum, sharpen's minimum
  std::optional<double> referenceAngle;  // align --angle, degrees

  std::vector<std::string> selectIds;  // --select, in the order given, without repeats
  std::optional<MarqueeCorners> marquee;
  bool dryRun = false;
  bool stats = false;
  int32_t precision = kDefaultToolOutputPrecision;
};

// The options the command of tool accepts (besides --plugin and --help).
std::span<const OptionSpec> ToolOptionSpecs(const CorrectionTool& tool);

// The options of parsed arguments for tool. "-o VALUE" and "-oVALUE" among the
// positional arguments are the output. A failure is a usage error whose
// message says what is wrong.
[[nodiscard]] StatusOr<ToolOptions> ParseToolOptions(const CorrectionTool& tool,
                                                     const ParsedArguments& arguments);

// Puts the tool's settings under "ContorneumPrefs", as the plug-in reads them
// at start-up.
void PutToolPreferences(const CorrectionTool& tool, const ToolOptions& options, PreferenceStore& preferences);

}  // namespace contorneum::host

#endif
