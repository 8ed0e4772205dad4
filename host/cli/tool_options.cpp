/*
 * Turns the parsed arguments of a tool command into a checked ToolOptions and later hands the
 * tool's settings to the plug-in as preferences. ToolOptionSpecs tells the argument parser what a
 * command accepts, ParseToolOptions then reads the values under the same names, and
 * PutToolPreferences stores the result before the plug-in starts. The first problem found ends the
 * parsing with a message for the user. Tools are told apart by their command text, so a new tool
 * needs a branch in each of these three functions.
 */
#include "cli/tool_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "formats/document_output.h"

namespace contorneum::host {
namespace {

// The section in which PutToolPreferences stores the settings; the key names there have to match
// what the plug-in reads.
constexpr const char* kPluginPreferences = "ContorneumPrefs";

// Every tool command takes the first six; then its own settings.
constexpr OptionSpec kRightSpecs[] = {
    {"output", true},   {"select", true}, {"marquee", true},
    {"dry-run", false}, {"stats", false}, {"precision", true},
};
// The flag beside a name says whether a value follows: ParseToolOptions reads the true ones with
// Value and the false ones with HasFlag. The names have to match the strings used there.
constexpr OptionSpec kSimplifySpecs[] = {
    {"output", true}, {"select", true},    {"marquee", true},   {"dry-run", false},
    {"stats", false}, {"precision", true}, {"tolerance", true},
};
constexpr OptionSpec kSmoothSpecs[] = {
    {"output", true}, {"select", true},    {"marquee", true},   {"dry-run", false},
    {"stats", false}, {"precision", true}, {"max-angle", true},
};
constexpr OptionSpec kSharpenSpecs[] = {
    {"output", true}, {"select", true},    {"marquee", true},   {"dry-run", false},
    {"stats", false}, {"precision", true}, {"tolerance", true}, {"min-angle", true},
};
constexpr OptionSpec kAlignSpecs[] = {
    {"output", true}, {"select", true},    {"marquee", true},   {"dry-run", false},
    {"stats", false}, {"precision", true}, {"tolerance", true}, {"angle", true},
};

// Beyond any artboard; keeps a typo such as 15e9 from passing as a tolerance.
constexpr double kMaxDistance = 1e6;
// The palette's range for the corner and smoothing angles.
constexpr double kMaxToolAngle = 90;
// Applies in both directions: --angle takes -360 to 360.
constexpr double kMaxReferenceAngle = 360;

Status Failure(const std::string& message) {
  return Status::Failure(message);
}

// The shortest text that reads back as value: 0.15, 90, 1e+06.
std::string FormatNumber(double value) {
  // The shortest form of a double takes at most 24 characters, so 32 suffice and the error code
  // needs no test. to_chars writes no terminating NUL, which is why the length comes from
  // result.ptr.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Accepts a text that is a finite number from end to end and returns nothing otherwise. from_chars
// ignores the locale, so the decimal separator is always a point.
std::optional<double> ParseReal(std::string_view text) {
  // from_chars takes no leading '+', which users write.
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // Each test catches something different: a lone "+", which is empty by now; a text that is no
  // number or out of range; trailing characters as in "10deg"; and "inf" or "nan", which
  // from_chars accepts.
  if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// A number in [low, high] for option name, or fallback when not given.
StatusOr<double> RealOption(const ParsedArguments& arguments, std::string_view name, double low, double high,
                            std::string_view unit, double fallback) {
  // A null pointer means the option was not given. The fallback is then returned without a range
  // check.
  const std::string* text = arguments.Value(name);
  if (text == nullptr) return fallback;
  const std::optional<double> value = ParseReal(*text);
  // Both bounds are allowed. --max-angle 95 fails with: --max-angle takes degrees from 0 to 90,
  // not "95".
  if (!value || *value < low || *value > high) {
    std::string range = "from " + FormatNumber(low) + " to " + FormatNumber(high);
    return Failure("--" + std::string(name) + " takes " + std::string(unit) + " " + range + ", not \"" +
                   *text + "\"");
  }
  return *value;
}

// "-o VALUE" and "-oVALUE" are the output; the one other argument is the input.
Status SplitPositional(const std::vector<std::string>& positional, ToolOptions& options) {
  // Arguments left over once the output is taken out. Exactly one has to remain; with more, the
  // message names the second.
  std::vector<std::string> inputs;
  if (Status split = SplitOutputAndInputs(positional, options.output, inputs); !split.ok()) return split;
  if (inputs.empty()) return Failure("no input document given");
  if (inputs.size() > 1) return Failure("one input document at a time (got \"" + inputs[1] + "\" too)");
  options.input = inputs.front();
  return Status();
}

Status ParseSelect(const std::string& text, ToolOptions& options) {
  size_t start = 0;
  // The <= lets a final empty piece be seen, so "a," is refused, as is an empty text. For "a,b"
  // start goes 0, 2, 4 and the loop ends after b.
  while (start <= text.size()) {
    // Without another comma find returns npos, which min turns into the end of the text.
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string id = text.substr(start, comma - start);
    if (id.empty()) return Failure("--select takes ids separated by commas, not \"" + text + "\"");
    // A repeated id is dropped without an error, and the first mention keeps its place.
    if (std::find(options.selectIds.begin(), options.selectIds.end(), id) == options.selectIds.end())
      options.selectIds.push_back(id);
    start = comma + 1;
  }
  return Status();
}

Status ParseMarquee(const std::string& text, ToolOptions& options) {
  double values[4] = {};
  size_t start = 0;
  int count = 0;
  // A count of 5 marks the text as bad. "1,2,3" ends with 3 and "1,2,3,4,5" with 5, so the single
  // test for 4 after the loop covers too few, too many and unreadable numbers.
  while (start <= text.size() && count < 5) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::optional<double> value = ParseReal(std::string_view(text).substr(start, comma - start));
    // Testing for 4 before storing also keeps a fifth number from being written past the array.
    if (!value || count == 4) {
      count = 5;
      break;
    }
    values[count++] = *value;
    start = comma + 1;
  }
  if (count != 4) return Failure("--marquee takes four numbers X0,Y0,X1,Y1, not \"" + text + "\"");
  // The corners are kept in the order given and not sorted, since they are the start and end of a
  // drag.
  options.marquee = MarqueeCorners{values[0], values[1], values[2], values[3]};
  return Status();
}

// Standard output has no name to tell a format from and is always written as SVG.
bool TakesOutputName(const std::string& output) {
  return output == "-" || OutputFormatOfPath(output).has_value();
}

}  // namespace

std::span<const OptionSpec> ToolOptionSpecs(const CorrectionTool& tool) {
  if (tool.command == kSimplifyPath.command) return kSimplifySpecs;
  if (tool.command == kSmoothPoints.command) return kSmoothSpecs;
  if (tool.command == kSharpenCorners.command) return kSharpenSpecs;
  if (tool.command == kAlignPoints.command) return kAlignSpecs;
  // Right Drawing has no setting of its own, so the shared options are its whole list.
  return kRightSpecs;
}

StatusOr<ToolOptions> ParseToolOptions(const CorrectionTool& tool, const ParsedArguments& arguments) {
  ToolOptions options;
  // Comes first because -o arrives among the positional arguments; the test for a second output
  // below needs its result.
  if (Status split = SplitPositional(arguments.positional, options); !split.ok()) return split;
  if (const std::string* output = arguments.Value("output")) {
    if (options.output) return Failure("the output is given twice");
    options.output = *output;
  }
  options.dryRun = arguments.HasFlag("dry-run");
  options.stats = arguments.HasFlag("stats");
  // An output named along with --dry-run is checked as well, though nothing will be written to it.
  if (options.output && !TakesOutputName(*options.output))
    return Failure("cannot tell the format of \"" + *options.output +
                   "\": name it .svg, .svgz, .pdf or .eps");
  if (!options.output && !options.dryRun)
    return Failure("no output given: name it with -o (- for standard output), or use --dry-run");

  if (const std::string* select = arguments.Value("select")) {
    if (Status parsed = ParseSelect(*select, options); !parsed.ok()) return parsed;
  }
  if (const std::string* marquee = arguments.Value("marquee")) {
    if (Status parsed = ParseMarquee(*marquee, options); !parsed.ok()) return parsed;
  }
  if (const std::string* precision = arguments.Value("precision")) {
    // The comparison with the end of the text refuses "4.5", where the integer stops at the point.
    // A number too large for int32_t is reported through ec.
    int32_t value = -1;
    const auto result = std::from_chars(precision->data(), precision->data() + precision->size(), value);
    if (result.ec != std::errc() || result.ptr != precision->data() + precision->size() || value < 0 ||
        value > kMaxOutputPrecision) {
      return Failure("--precision takes a whole number from 0 to " + std::to_string(kMaxOutputPrecision) +
                     ", not \"" + *precision + "\"");
    }
    options.precision = value;
  }

  // Both start as valid zeros, so a tool without the setting passes the two checks at the end.
  StatusOr<double> tolerance(0.0);
  StatusOr<double> angle(0.0);
  if (tool.command == kSimplifyPath.command) {
    tolerance = RealOption(arguments, "tolerance", 0, kMaxDistance, "an area", kDefaultSimplifyTolerance);
  } else if (tool.command == kSmoothPoints.command) {
    angle = RealOption(arguments, "max-angle", 0, kMaxToolAngle, "degrees", kDefaultSmoothMaxAngle);
  } else if (tool.command == kSharpenCorners.command) {
    tolerance = RealOption(arguments, "tolerance", 0, kMaxDistance, "a distance", kDefaultSharpenTolerance);
    angle = RealOption(arguments, "min-angle", 0, kMaxToolAngle, "degrees", kDefaultSharpenMinAngle);
  } else if (tool.command == kAlignPoints.command) {
    tolerance = RealOption(arguments, "tolerance", 0, kMaxDistance, "a distance", kDefaultAlignTolerance);
    // Presence has to be tested separately, because 0 is a valid reference angle and cannot stand
    // for "not given". The fallback of 0 is therefore never used.
    if (arguments.Value("angle") != nullptr) {
      StatusOr<double> reference =
          RealOption(arguments, "angle", -kMaxReferenceAngle, kMaxReferenceAngle, "degrees", 0);
      if (!reference.ok()) return reference.status();
      options.referenceAngle = reference.value();
    }
  }
  // When both settings are wrong, as can happen with sharpen, the tolerance is the one reported.
  if (!tolerance.ok()) return tolerance.status();
  if (!angle.ok()) return angle.status();
  options.tolerance = tolerance.value();
  options.angle = angle.value();
  return options;
}

// Has to run before the plug-in starts. Right Drawing matches no branch and stores nothing.
void PutToolPreferences(const CorrectionTool& tool, const ToolOptions& options,
                        PreferenceStore& preferences) {
  if (tool.command == kSimplifyPath.command) {
    preferences.Put(kPluginPreferences, "SuppPointsTolerance", options.tolerance);
  } else if (tool.command == kSmoothPoints.command) {
    preferences.Put(kPluginPreferences, "SmoothTolerance", options.angle);
  } else if (tool.command == kSharpenCorners.command) {
    preferences.Put(kPluginPreferences, "SharpenTolerance", options.tolerance);
    preferences.Put(kPluginPreferences, "SharpenMinAngle", options.angle);
  } else if (tool.command == kAlignPoints.command) {
    preferences.Put(kPluginPreferences, "AlignPointTolerance", options.tolerance);
    // Stored as false too when no angle was given, so the run does not depend on an earlier value.
    // The angle itself is typed into the palette later.
    preferences.Put(kPluginPreferences, "AlignPointUseRefAngle", options.referenceAngle.has_value());
  }
}

}  // namespace contorneum::host
