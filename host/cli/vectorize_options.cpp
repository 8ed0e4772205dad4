/*
 * Turns the split arguments of the vectorize command into one checked VectorizeOptions, and those
 * options into the keyed values of the recorded action. Parsing stops at the first broken rule and
 * returns its message, so the order of the checks decides which error is shown when several apply.
 * Settings that depend on others are read after them: method before colours, nested areas before
 * white. Parsing only stores the palette path; LoadPaletteFile has to run between
 * ParseVectorizeOptions and VectorizeActionValues, or the action is built without the file's
 * colours.
 */
#include "cli/vectorize_options.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "contorneum/error_codes.h"
#include "contorneum/vectorize_action.h"

namespace contorneum::host {
namespace {

// The second member is true for the options read below through Value and false for those read
// through HasFlag. Both places have to agree when an option is added or changed.
constexpr OptionSpec kSpecs[] = {
    {"output", true},      {"output-dir", true},     {"format", true},
    {"method", true},      {"tolerance", true},      {"ignore-dust", true},
    {"nested", true},      {"include-white", false}, {"colors", true},
    {"palette", true},     {"mask-color", true},     {"keep-raster", false},
    {"paths-only", false}, {"precision", true},      {"jobs", true},
    {"stats", false},      {"max-pixels", true},     {"files-from", true},
    {"null", false},       {"recursive", false},     {"include", true},
    {"shard", true},       {"skip-existing", false}, {"keep-going", false},
    {"report", true},      {"memory-limit", true},   {"no-memory-estimate", false},
};

// The largest tolerance the palette's field takes, in pixels.
constexpr double kMaxTolerancePixels = 1000;

// The display names the plug-in's own recording gives the methods.
constexpr const char* kMethodNames[] = {"Black & White", "Colors", "Mask Path"};

Status Failure(const std::string& message) {
  return Status::Failure(message);
}

// The whole text must be one decimal number: "12" gives 12, while "", "12px", " 12" and "+12" give
// nothing, because from_chars skips no spaces, takes no plus sign and must stop exactly at the
// end. A number too big for int64_t also gives nothing.
std::optional<int64_t> ParseWhole(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

// Follows the same whole-text rule as ParseWhole and also takes exponents, so "1e2" is 100.
// from_chars accepts "inf" and "nan" too, which is why the result must be finite; a NaN would slip
// through range checks written with < and >.
std::optional<double> ParseReal(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// A whole number in [low, high] for option name.
StatusOr<int32_t> WholeOption(const ParsedArguments& arguments, std::string_view name, int64_t low,
                              int64_t high, int32_t fallback) {
  // An absent option returns fallback without the range check, so the caller has to pass one that
  // is already in range.
  const std::string* text = arguments.Value(name);
  if (text == nullptr) return fallback;
  const std::optional<int64_t> value = ParseWhole(*text);
  if (!value || *value < low || *value > high) {
    return Failure("--" + std::string(name) + " takes a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ", not \"" + *text + "\"");
  }
  // The cast loses nothing as long as high and low themselves fit in int32_t.
  return static_cast<int32_t>(*value);
}

}  // namespace

// The span points into a constant array with static lifetime, so callers may keep it.
std::span<const OptionSpec> VectorizeOptionSpecs() {
  return kSpecs;
}

StatusOr<VectorizeOptions> ParseVectorizeOptions(const ParsedArguments& arguments, int32_t defaultJobs) {
  VectorizeOptions options;
  // The short flags of batches, which the shared split does not know.
  std::vector<std::string> positional;
  // Runs before the split so that neither flag is mistaken for an input. Only the exact texts
  // match: "-0r" stays positional, and an input file really called "-r" has to be written "./-r".
  for (const std::string& argument : arguments.positional) {
    if (argument == "-0") {
      options.nullSeparated = true;
    } else if (argument == "-r") {
      options.recursive = true;
    } else {
      positional.push_back(argument);
    }
  }
  if (Status split = SplitOutputAndInputs(positional, options.output, options.inputs); !split.ok())
    return split;
  options.nullSeparated = options.nullSeparated || arguments.HasFlag("null");
  options.recursive = options.recursive || arguments.HasFlag("recursive");
  if (const std::string* list = arguments.Value("files-from")) options.filesFrom = *list;
  // The split may already have set the output from a short -o, so "-o a.svg --output b.svg" is
  // refused instead of one silently winning.
  if (const std::string* output = arguments.Value("output")) {
    if (options.output) return Failure("the output is given twice");
    options.output = *output;
  }
  if (const std::string* folder = arguments.Value("output-dir")) options.outputDirectory = *folder;

  if (options.inputs.empty() && !options.filesFrom) return Failure("no input image given");
  // Images and the list of names compete for the same stream: an input "-" together with
  // --files-from - counts 2 and fails. Without --files-from the comparison with "-" is false and
  // adds 0.
  if (std::count(options.inputs.begin(), options.inputs.end(), "-") + (options.filesFrom == "-" ? 1 : 0) > 1)
    return Failure("standard input (-) can be read only once");
  if (options.nullSeparated && !options.filesFrom) return Failure("-0 is for the list of --files-from");
  if (const std::string* include = arguments.Value("include")) {
    if (!options.recursive) return Failure("--include filters the folders of -r");
    options.include = *include;
  }
  if (options.output && options.outputDirectory) return Failure("give either -o or --output-dir, not both");
  if (options.output && options.inputs.size() > 1)
    return Failure("-o names one output; for several inputs use --output-dir");
  if (const std::string* format = arguments.Value("format")) {
    // The bare value is made into a file name, "svg" into "x.svg", so that --format and output
    // paths share one rule for what counts as a format.
    options.format = OutputFormatOfPath("x." + *format);
    if (!options.format) return Failure("--format takes svg, pdf or eps, not \"" + *format + "\"");
    if (options.output) return Failure("--format is for outputs named after their input; -o names its own");
  }
  // Standard output is let through because "-" has no extension to tell a format from.
  if (options.output && *options.output != "-" && !OutputFormatOfPath(*options.output))
    return Failure("cannot tell the format of \"" + *options.output + "\": name it .svg, .pdf or .eps");

  // The method, then the settings that depend on it, in the palette's order.
  if (const std::string* method = arguments.Value("method")) {
    if (*method == "bw") {
      options.method = VectorizeMethodChoice::kBlackAndWhite;
    } else if (*method == "colors") {
      options.method = VectorizeMethodChoice::kColors;
    } else if (*method == "mask") {
      options.method = VectorizeMethodChoice::kMask;
    } else {
      return Failure("--method takes bw, colors or mask, not \"" + *method + "\"");
    }
  }
  // Nested areas default to Trap for every method, as the plug-in's own
  // defaults do: Overlap without white would drop every hole.
  options.trap = true;
  options.includeWhite = false;
  if (const std::string* nested = arguments.Value("nested")) {
    if (*nested != "trap" && *nested != "overlap")
      return Failure("--nested takes trap or overlap, not \"" + *nested + "\"");
    options.trap = *nested == "trap";
  }
  // Has to follow the reading of --nested. Overlap turns white on by itself, and the flag below
  // can only add it: trap alone gives false, trap with --include-white gives true, overlap gives
  // true either way.
  if (!options.trap) options.includeWhite = true;
  if (arguments.HasFlag("include-white")) options.includeWhite = true;

  if (const std::string* tolerance = arguments.Value("tolerance")) {
    const std::optional<double> value = ParseReal(*tolerance);
    // Zero is refused and exactly 1000 is accepted. The message spells the limit out, so it must
    // change together with kMaxTolerancePixels.
    if (!value || *value <= 0 || *value > kMaxTolerancePixels) {
      return Failure("--tolerance takes a number of pixels above 0 and at most 1000, not \"" + *tolerance +
                     "\"");
    }
    options.tolerance = *value;
  }
  StatusOr<int32_t> dust =
      WholeOption(arguments, "ignore-dust", 0, std::numeric_limits<int32_t>::max(), kDefaultIgnoreDust);
  if (!dust.ok()) return dust.status();
  options.ignoreDust = dust.value();

  // Valid only once --method has been read; the checks of --colors and --palette rest on it.
  const bool colors = options.method == VectorizeMethodChoice::kColors;
  if (const std::string* wanted = arguments.Value("colors")) {
    if (!colors) return Failure("--colors needs --method colors");
    // With auto, wantedColors keeps its 0, and VectorizeActionValues then leaves the colour count
    // out.
    if (*wanted != "auto") {
      const std::optional<int64_t> value = ParseWhole(*wanted);
      if (!value || *value < 2 || *value > kMaxWantedColors) {
        return Failure("--colors takes auto or a whole number from 2 to " + std::to_string(kMaxWantedColors) +
                       ", not \"" + *wanted + "\"");
      }
      options.wantedColors = static_cast<int32_t>(*value);
    }
  }
  if (const std::string* palette = arguments.Value("palette")) {
    if (!colors) return Failure("--palette needs --method colors");
    if (arguments.Value("colors") != nullptr) return Failure("give either --colors or --palette, not both");
    options.paletteFile = *palette;
  }
  if (const std::string* mask = arguments.Value("mask-color")) {
    if (options.method != VectorizeMethodChoice::kMask) return Failure("--mask-color needs --method mask");
    const std::optional<Rgb8> colour = ParseHexColor(*mask);
    if (!colour) return Failure("--mask-color takes a colour #rrggbb, not \"" + *mask + "\"");
    // The mask colour uses the same field as a palette file's colours. They cannot overwrite each
    // other, since --palette is accepted only with the colors method and --mask-color only with
    // mask.
    options.palette = {*colour};
  }

  options.keepRaster = arguments.HasFlag("keep-raster");
  options.pathsOnly = arguments.HasFlag("paths-only");
  options.stats = arguments.HasFlag("stats");
  StatusOr<int32_t> precision =
      WholeOption(arguments, "precision", 0, kMaxOutputPrecision, kDefaultOutputPrecision);
  if (!precision.ok()) return precision.status();
  options.precision = precision.value();
  // The default is clamped here because WholeOption does not check its fallback: a defaultJobs of
  // 0 becomes 1, and 1000 becomes 256. A value given by the user outside that range is an error
  // instead.
  StatusOr<int32_t> jobs = WholeOption(arguments, "jobs", 1, kMaxJobs, std::clamp(defaultJobs, 1, kMaxJobs));
  if (!jobs.ok()) return jobs.status();
  options.jobs = jobs.value();
  if (const std::string* limit = arguments.Value("max-pixels")) options.maxPixels = *limit;

  if (const std::string* shard = arguments.Value("shard")) options.shard = *shard;
  options.skipExisting = arguments.HasFlag("skip-existing");
  options.keepGoing = arguments.HasFlag("keep-going");
  if (const std::string* report = arguments.Value("report")) {
    if (report->empty()) return Failure("--report needs a file name");
    options.report = *report;
  }
  if (options.output == "-" && options.skipExisting)
    return Failure("--skip-existing needs output files; standard output holds nothing to skip");
  // Only "-" as an image counts here; --files-from - stays allowed, as it supplies names rather
  // than an image.
  if (options.skipExisting && std::count(options.inputs.begin(), options.inputs.end(), "-") > 0)
    return Failure("--skip-existing reads each input twice; standard input cannot be read again");
  if (const std::string* limit = arguments.Value("memory-limit")) options.memoryLimit = *limit;
  options.memoryEstimate = !arguments.HasFlag("no-memory-estimate");
  return options;
}

// Without a palette file this succeeds and leaves options.palette alone, including a mask colour
// set during parsing. On failure the palette is unchanged as well, since it is assigned only after
// the count has been checked.
Status LoadPaletteFile(VectorizeOptions& options) {
  if (!options.paletteFile) return Status();
  const std::string& path = *options.paletteFile;
  StatusOr<std::vector<Rgb8>> read = ReadPaletteFile(path);
  if (!read.ok()) return read.status();
  if (read->size() < 2 || read->size() > static_cast<size_t>(kMaxPaletteColors)) {
    return Failure(path + ": a palette needs 2 to " + std::to_string(kMaxPaletteColors) + " colours, not " +
                   std::to_string(read->size()));
  }
  options.palette = std::move(read.value());
  return Status();
}

ParamValues VectorizeActionValues(const VectorizeOptions& options) {
  const int32_t method = static_cast<int32_t>(options.method);
  ParamValues values;
  // The method's number is also the index into kMethodNames, so the enumerators and the names must
  // keep the same order, and a new method needs a name there.
  values.entries[kVectorizeMethodKey] = EnumParam{method, kMethodNames[method]};
  values.entries[kVectorizeToleranceKey] = RealParam{options.tolerance, kVectorizeToleranceUnit};
  values.entries[kVectorizeIgnoreDustKey] = options.ignoreDust;
  values.entries[kVectorizeNestedAreasKey] =
      EnumParam{options.trap ? 1 : 0, options.trap ? "Trap" : "Overlap"};
  values.entries[kVectorizeIncludeWhiteKey] = options.includeWhite;
  // The count is written only when one was asked for; a missing key stands for automatic.
  if (options.wantedColors > 0) values.entries[kVectorizeColorCountKey] = options.wantedColors;
  if (!options.palette.empty()) {
    std::string colours;
    for (const Rgb8& colour : options.palette) {
      // The separator goes before every colour but the first, so three colours are joined by two
      // spaces with none at either end.
      if (!colours.empty()) colours += ' ';
      colours += FormatHexColor(colour);
    }
    values.entries[kVectorizePaletteKey] = colours;
  }
  return values;
}

}  // namespace contorneum::host
