// The options of `contorneum vectorize`, checked, with the dependent
// defaults of the tool-settings palette, and the parameters of the recorded
// action they become.
//
// Dependent defaults, in this order (as the palette keeps its settings
// consistent): "Black & White" and "Mask Path" imply Trap; Overlap (given, or
// the stored default of "Colors") implies Include White.
#ifndef CONTORNEUM_HOST_CLI_VECTORIZE_OPTIONS_H
#define CONTORNEUM_HOST_CLI_VECTORIZE_OPTIONS_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/palette_file.h"
#include "formats/document_output.h"
#include "formats/output_options.h"
#include "services/action_parameters.h"

namespace contorneum::host {

// Numbered as the action's "vmtd" values.
enum class VectorizeMethodChoice : int32_t { kBlackAndWhite = 0, kColors = 1, kMask = 2 };

inline constexpr double kDefaultTolerancePixels = 1.5;
inline constexpr int32_t kDefaultIgnoreDust = 8;
inline constexpr int32_t kMaxWantedColors = 50;    // what colour extraction can give
inline constexpr int32_t kMaxPaletteColors = 256;  // what a palettised work image can hold
inline constexpr int32_t kMaxJobs = 256;

struct VectorizeOptions {
  std::vector<std::string> inputs;             // "-" is standard input
  std::optional<std::string> output;           // -o / --output; "-" is standard output
  std::optional<std::string> outputDirectory;  // --output-dir
  std::optional<OutputFormat> format;          // --format, for outputs named after their input

  VectorizeMethodChoice method = VectorizeMethodChoice::kBlackAndWhite;
  double tolerance = kDefaultTolerancePixels;
  int32_t ignoreDust = kDefaultIgnoreDust;
  bool trap = true;
  bool includeWhite = false;
  int32_t wantedColors = 0;                // 0: automatic
  std::vector<Rgb8> palette;               // fills the colour list instead of extraction (or the mask colour)
  std::optional<std::string> paletteFile;  // --palette, read by LoadPaletteFile

  bool keepRaster = false;
  bool pathsOnly = false;
  int32_t precision = kDefaultOutputPrecision;
  int32_t jobs = 1;
  bool stats = false;
  std::optional<std::string> maxPixels;  // --max-pixels, checked by the reader

  // Batches: where the inputs come from, which share this task takes, and
  // what a rerun, a failure and the report do.
  std::optional<std::string> filesFrom;  // --files-from; "-" is standard input
  bool nullSeparated = false;            // -0 / --null
  bool recursive = false;                // -r / --recursive
  std::optional<std::string> include;    // --include GLOB
  std::optional<std::string> shard;      // --shard I/N or auto, resolved by the command
  bool skipExisting = false;
  bool keepGoing = false;
  std::optional<std::string> report;  // --report FILE.jsonl

  // Memory.
  std::optional<std::string> memoryLimit;  // --memory-limit, per run (per worker)
  bool memoryEstimate = true;              // false: --no-memory-estimate
  int64_t memoryLimitBytes = 0;            // the limit in force, resolved by the command; 0: none
};

// The options the command accepts (besides --plugin and --help).
std::span<const OptionSpec> VectorizeOptionSpecs();

// The options of parsed arguments. "-o VALUE" and "-oVALUE" among the
// positional arguments are the output; defaultJobs is what --jobs defaults to.
// A failure is a usage error whose message says what is wrong.
[[nodiscard]] StatusOr<VectorizeOptions> ParseVectorizeOptions(const ParsedArguments& arguments,
                                                               int32_t defaultJobs);

// Reads --palette's file into options.palette. A failure is the file's (it
// is missing, unreadable or no palette of 2 to 256 colours), not a usage error.
[[nodiscard]] Status LoadPaletteFile(VectorizeOptions& options);

// The parameter block of the recorded action: every key explicit.
ParamValues VectorizeActionValues(const VectorizeOptions& options);

}  // namespace contorneum::host

#endif
