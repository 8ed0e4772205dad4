// contorneum vectorize: images in, vector art out, through the plug-in's own
// recorded action, as a host plays it.
//
// For each input: the image becomes a document (one layer, the raster
// selected), a host starts the plug-in and plays "Nordavik_Contorneum_Vectorize"
// with every parameter explicit, and the art that appeared at the top of the
// layers (the plug-in's new group) is written: alone by default, with the
// whole document under --keep-raster. Several inputs run in worker processes
// (worker_pool.h), up to --jobs at once, one input and one plug-in instance
// each; their messages are printed in input order.
//
// Batches: the inputs may come from a manifest or from folders and be shared
// out among the tasks of a scheduler's array (input_list.h); each input ends
// vectorized, skipped (its output already records the same input bytes,
// settings and version: made_from.h), failed for good, failed for a reason
// that may pass, or interrupted, which the exit code sums up for the
// scheduler and the report (batch_report.h) records line by line.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "cli/batch_report.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/input_list.h"
#include "cli/interrupt.h"
#include "cli/made_from.h"
#include "cli/memory_budget.h"
#include "cli/output_target.h"
#include "cli/plugin_session.h"
#include "cli/sha256.h"
#include "cli/terminal_progress.h"
#include "cli/vectorize_options.h"
#include "cli/worker_pool.h"
#include "contorneum/vectorize_action.h"
#include "formats/image_document.h"
#include "formats/raster_file.h"
#include "formats/srgb_colour.h"

namespace contorneum::host {
namespace {

constexpr const char* kPrefix = "contorneum vectorize: ";

// One input and where its result goes.
struct Job {
  std::string input;
  std::optional<std::filesystem::path> target;  // nothing: standard output
  OutputFormat format = OutputFormat::kSvg;
  bool makeFolders = false;  // the folders below --output-dir are made as needed
};

// How one input ended, and what it tells a scheduler.
enum class Outcome { kVectorized, kSkipped, kFailed, kRetryable, kInterrupted };

int ExitCodeOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kVectorized:
    case Outcome::kSkipped:
      return kExitSuccess;
    case Outcome::kFailed:
      return kExitFailure;
    case Outcome::kRetryable:
      return kExitRetry;
    case Outcome::kInterrupted:
      return kExitInterrupted;
  }
  return kExitFailure;
}

// A worker's fields: its output, its messages, its record and its outcome.
std::optional<Outcome> OutcomeOfField(const std::vector<std::string>& fields) {
  if (fields.size() != 4 || fields[3].size() != 1) return std::nullopt;
  const int value = fields[3][0] - '0';
  if (value < 0 || value > static_cast<int>(Outcome::kInterrupted)) return std::nullopt;
  return static_cast<Outcome>(value);
}

const char* StatusText(Outcome outcome) {
  switch (outcome) {
    case Outcome::kVectorized:
      return "vectorized";
    case Outcome::kSkipped:
      return "skipped";
    case Outcome::kInterrupted:
      return "interrupted";
    default:
      return "failed";
  }
}

// What the run made: regions (one path each), the paths a file holds (a
// compound path counts once), anchors, distinct fill colours.
struct ResultCounts {
  int64_t regions = 0;
  int64_t paths = 0;
  int64_t anchors = 0;
  int64_t colours = 0;
};

// What the report says of one input.
struct JobRecord {
  Outcome outcome = Outcome::kFailed;
  std::string sha256;     // of the input's bytes; empty when they could not be read
  std::string errorCode;  // the plug-in's, as its dialog shows it; empty: none
  std::string message;    // what was printed about the input
  std::optional<ResultCounts> counts;
  std::optional<uint64_t> outputBytes;
  double seconds = 0;
  int64_t peakMemoryBytes = 0;
};

// What every input of a run shares.
struct RunSettings {
  const VectorizeOptions* options = nullptr;
  RasterReadOptions readOptions;
  std::optional<std::filesystem::path> pluginPath;
  std::string settingsText;  // every setting that changes an output, canonically
  nlohmann::json settingsJson;
  std::string shardText;
};

std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The settings that make an output what it is, as text (for the record
// inside outputs) and as the report's object.
void DescribeSettings(const VectorizeOptions& options, OutputFormat format, RunSettings& settings) {
  static constexpr const char* kMethods[] = {"bw", "colors", "mask"};
  std::string palette;
  for (const Rgb8& colour : options.palette) palette += (palette.empty() ? "" : ",") + FormatHexColor(colour);
  const std::string formatName(OutputFormatExtension(format).substr(1));
  nlohmann::json json = {
      {"method", kMethods[static_cast<int32_t>(options.method)]},
      {"tolerance", options.tolerance},
      {"ignoreDust", options.ignoreDust},
      {"nested", options.trap ? "trap" : "overlap"},
      {"includeWhite", options.includeWhite},
      {"colors", options.wantedColors > 0 ? nlohmann::json(options.wantedColors) : nlohmann::json("auto")},
      {"palette", palette.empty() ? nlohmann::json() : nlohmann::json(palette)},
      {"format", formatName},
      {"precision", options.precision},
      {"keepRaster", options.keepRaster},
      {"pathsOnly", options.pathsOnly},
  };
  settings.settingsText =
      std::string("method=") + kMethods[static_cast<int32_t>(options.method)] +
      " tolerance=" + Decimal(options.tolerance) + " ignore-dust=" + std::to_string(options.ignoreDust) +
      " nested=" + (options.trap ? "trap" : "overlap") +
      " include-white=" + (options.includeWhite ? "yes" : "no") +
      " colors=" + (options.wantedColors > 0 ? std::to_string(options.wantedColors) : "auto") +
      " palette=" + (palette.empty() ? "none" : palette) + " format=" + formatName +
      " precision=" + std::to_string(options.precision) +
      " keep-raster=" + (options.keepRaster ? "yes" : "no") +
      " paths-only=" + (options.pathsOnly ? "yes" : "no");
  settings.settingsJson = std::move(json);
}

std::string ReportLine(const Job& job, const JobRecord& record, const RunSettings& settings) {
  const auto orNull = [](const std::string& text) {
    return text.empty() ? nlohmann::json() : nlohmann::json(text);
  };
  nlohmann::json line = {
      {"input", job.input},
      {"sha256", orNull(record.sha256)},
      {"status", StatusText(record.outcome)},
      {"exitCode", ExitCodeOf(record.outcome)},
      {"retryable", record.outcome == Outcome::kRetryable || record.outcome == Outcome::kInterrupted},
      {"errorCode", orNull(record.errorCode)},
      {"message", orNull(record.message)},
      {"output", job.target ? job.target->string() : std::string("-")},
      {"outputBytes", record.outputBytes ? nlohmann::json(*record.outputBytes) : nlohmann::json()},
      {"regions", record.counts ? nlohmann::json(record.counts->regions) : nlohmann::json()},
      {"paths", record.counts ? nlohmann::json(record.counts->paths) : nlohmann::json()},
      {"anchors", record.counts ? nlohmann::json(record.counts->anchors) : nlohmann::json()},
      {"colours", record.counts ? nlohmann::json(record.counts->colours) : nlohmann::json()},
      {"seconds", std::round(record.seconds * 1e6) / 1e6},
      {"peakMemoryBytes", record.peakMemoryBytes},
      {"settings", settings.settingsJson},
      {"version", CONTORNEUM_VERSION},
      {"shard", settings.shardText},
  };
  // Names that are not UTF-8 still make a line that parses.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int64_t PeakMemoryBytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;  // Linux counts kibibytes
}

// The targets of every input, and the refusals that need no file system:
// an output named like an input, two inputs with one output. They are made on
// the whole list, so that every task of an array refuses alike.
StatusOr<std::vector<Job>> PlanAllJobs(const VectorizeOptions& options,
                                       const std::vector<BatchInput>& inputs) {
  std::vector<Job> jobs;
  jobs.reserve(inputs.size());
  const OutputFormat namedFormat = options.format.value_or(OutputFormat::kSvg);
  for (const BatchInput& input : inputs) {
    Job job{input.path, std::nullopt, namedFormat};
    if (options.output) {
      if (*options.output != "-") {
        job.target = *options.output;
        job.format = *OutputFormatOfPath(*options.output);
      } else {
        job.format = OutputFormat::kSvg;
      }
    } else if (options.outputDirectory) {
      if (input.path == "-") return Status::Failure("standard input has no name to write under; give it -o");
      std::filesystem::path name = input.placement;
      for (const std::filesystem::path& part : name) {
        if (part == "..")
          return Status::Failure(input.path + ": a path with .. cannot be placed under --output-dir");
      }
      if (name.filename().empty()) return Status::Failure(input.path + ": names no file");
      name.replace_extension(OutputFormatExtension(namedFormat));
      job.makeFolders = name.has_parent_path();
      job.target = std::filesystem::path(*options.outputDirectory) / name;
    } else if (input.path != "-") {
      std::filesystem::path target = input.path;
      target.replace_extension(OutputFormatExtension(namedFormat));
      job.target = target;
    }
    if (!job.target && job.format != OutputFormat::kSvg)
      return Status::Failure("standard output takes SVG only; name a .pdf or .eps file with -o");
    jobs.push_back(std::move(job));
  }

  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  const auto key = [&](const std::filesystem::path& path) {
    return (here / path).lexically_normal().string();
  };
  std::unordered_map<std::string, size_t> inputAt;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].input != "-") inputAt.emplace(key(jobs[i].input), i);
  }
  std::unordered_map<std::string, size_t> targetAt;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (!jobs[i].target) continue;
    const std::string target = key(*jobs[i].target);
    if (const auto input = inputAt.find(target); input != inputAt.end())
      return Status::Failure("refusing to overwrite the input " + jobs[input->second].input +
                             " with the output");
    const auto [at, added] = targetAt.emplace(target, i);
    if (!added) {
      return Status::Failure(jobs[at->second].input + " and " + jobs[i].input + " would both be written to " +
                             jobs[i].target->string());
    }
  }
  return jobs;
}

// The refusals that ask the file system, for the inputs this task takes: an
// output that is an input under another name (a link), one that is no
// regular file, two outputs that are one file.
Status CheckJobTargets(const std::vector<Job>& jobs) {
  std::map<std::pair<dev_t, ino_t>, size_t> inputAt;
  for (size_t i = 0; i < jobs.size(); ++i) {
    struct stat status {};
    const bool found =
        jobs[i].input == "-" ? fstat(STDIN_FILENO, &status) == 0 : stat(jobs[i].input.c_str(), &status) == 0;
    if (found) inputAt.emplace(std::make_pair(status.st_dev, status.st_ino), i);
  }
  std::unordered_map<std::string, size_t> targetAt;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (!jobs[i].target) continue;
    const std::filesystem::path& target = *jobs[i].target;
    const std::string own[] = {jobs[i].input};
    if (Status checked = CheckOutputTarget(target, own); !checked.ok()) return checked;
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
      if (const auto input = inputAt.find({status.st_dev, status.st_ino}); input != inputAt.end()) {
        const std::string& name = jobs[input->second].input;
        return Status::Failure("refusing to overwrite the input " +
                               (name == "-" ? "(standard input)" : name) + " with the output");
      }
    }
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    const auto [at, added] = targetAt.emplace(error ? target.string() : resolved.string(), i);
    if (!added) {
      return Status::Failure(jobs[at->second].input + " and " + jobs[i].input + " would both be written to " +
                             target.string());
    }
  }
  return Status();
}

std::unordered_set<uint64_t> TopLevelArt(const Document& document) {
  std::unordered_set<uint64_t> art;
  const ArtTree& tree = document.Art();
  for (int32_t i = 0; i < document.LayerCount(); ++i) {
    for (ArtId child = tree.FirstChild(document.LayerAt(i)->group); !child.IsNull();
         child = tree.NextSibling(child))
      art.insert(child.ToBits());
  }
  return art;
}

ResultCounts CountResult(const Document& document, const std::vector<ArtId>& created) {
  ResultCounts counts;
  std::set<std::string> colours;
  const ArtTree& tree = document.Art();
  for (ArtId top : created) {
    tree.Walk(top, [&](ArtId art) {
      if (tree.Kind(art) == ArtKind::kCompoundPath) ++counts.paths;
      if (const PathArt* path = tree.Path(art)) {
        ++counts.regions;
        const ArtId parent = tree.Parent(art);
        if (parent.IsNull() || tree.Kind(parent) != ArtKind::kCompoundPath) ++counts.paths;
        counts.anchors += path->SegmentCount();
        colours.insert(HexColor(path->Style().fill.color));
      }
      return WalkStep::kContinue;
    });
  }
  counts.colours = static_cast<int64_t>(colours.size());
  return counts;
}

ArtId FirstRaster(const Document& document) {
  ArtId found;
  document.Walk([&](ArtId art) {
    if (document.Art().Kind(art) != ArtKind::kRaster) return WalkStep::kContinue;
    found = art;
    return WalkStep::kStop;
  });
  return found;
}

// One input, start to end: read, (with --skip-existing) compared with its
// output's record, vectorized and written. out takes the statistics, err
// every message; the record says how it ended.
JobRecord RunJobSteps(const Job& job, const RunSettings& settings, std::ostream& out, std::ostream& err,
                      TerminalProgress* progress) {
  const VectorizeOptions& options = *settings.options;
  const std::string name = job.input == "-" ? "standard input" : job.input;
  JobRecord record;
  const auto fail = [&](Outcome outcome, const std::string& message) {
    if (InterruptRequested()) outcome = Outcome::kInterrupted;
    if (!message.empty())
      err << kPrefix << (message.starts_with(name) ? "" : job.input + ": ") << message << '\n';
    record.outcome = outcome;
    return record;
  };

  // The bytes are read once: their digest names them, and the image is
  // decoded from the same bytes.
  StatusOr<std::vector<uint8_t>> bytes = ReadInputBytes(
      job.input, [](std::span<const uint8_t> start) { return DetectRasterFormat(start).has_value(); });
  // A stop breaks a read off (EINTR): it is the stop, not the file, to report.
  if (InterruptRequested()) return fail(Outcome::kInterrupted, "");
  if (!bytes.ok())
    return fail(bytes.status().retryable() ? Outcome::kRetryable : Outcome::kFailed, bytes.message());
  record.sha256 = Sha256Hex(bytes.value());

  OutputOptions output;
  if (options.skipExisting) {
    output.madeFrom = MadeFromText(CONTORNEUM_VERSION, record.sha256, settings.settingsText);
    if (job.target && OutputMadeFrom(*job.target, job.format, output.madeFrom)) {
      std::error_code error;
      const uintmax_t size = std::filesystem::file_size(*job.target, error);
      if (!error) record.outputBytes = size;
      if (options.stats) out << name << ": up to date -> " << job.target->string() << '\n';
      record.outcome = Outcome::kSkipped;
      return record;
    }
  }

  StatusOr<Document> document = Status::Failure("");
  try {
    StatusOr<RasterImage> image = DecodeRasterImage(bytes.value(), name, settings.readOptions);
    bytes = std::vector<uint8_t>();  // the pixels are all that is needed now
    document = image.ok() ? MakeImageDocument(std::move(image.value())) : StatusOr<Document>(image.status());
  } catch (const std::bad_alloc&) {
    return fail(Outcome::kRetryable, name + ": not enough memory to decode the image");
  }
  if (!document.ok())
    return fail(document.status().retryable() ? Outcome::kRetryable : Outcome::kFailed, document.message());

  Document result;
  std::vector<ArtId> created;
  ArtId raster;
  double seconds = 0;
  ErrorCode played = kNoError;
  CommandContext context{ParsedArguments{}, settings.pluginPath, out, err};
  const ParamValues values = VectorizeActionValues(options);
  const int session = RunPluginSession(context, SessionSettings{}, [&](Host& host) -> ErrorCode {
    host.document() = std::move(document.value());
    raster = FirstRaster(host.document());
    // The action vectorizes the selected raster.
    if (ErrorCode selected = host.document().Art().SetAttributes(raster, kArtSelected, kArtSelected))
      return selected;
    const std::unordered_set<uint64_t> before = TopLevelArt(host.document());
    if (progress != nullptr) {
      host.SetProgressObserver([&](const ProgressState& state) {
        if (state.open && state.maximum > 0) progress->Show(job.input, state.current, state.maximum);
      });
    }
    const auto start = std::chrono::steady_clock::now();
    played = host.DoAction(kVectorizeActionName, values);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (progress != nullptr) progress->Clear();
    host.SetProgressObserver(nullptr);
    if (played != kNoError) return played;
    result = host.document();
    const ArtTree& tree = result.Art();
    for (int32_t i = 0; i < result.LayerCount(); ++i) {
      for (ArtId art = tree.FirstChild(result.LayerAt(i)->group); !art.IsNull();
           art = tree.NextSibling(art)) {
        if (!before.contains(art.ToBits())) created.push_back(art);
      }
    }
    return kNoError;
  });
  if (session == kExitInterrupted || InterruptRequested()) return fail(Outcome::kInterrupted, "");
  if (session != kExitSuccess) {
    if (played != kNoError) record.errorCode = ErrorCodeText(played);
    // The dialog's line does not say which input it was about.
    return fail(played == kOutOfMemoryError ? Outcome::kRetryable : Outcome::kFailed, "not vectorized");
  }

  output.precision = options.precision;
  output.pathsOnly = options.pathsOnly;
  if (!options.keepRaster) output.only = created;
  if (options.method == VectorizeMethodChoice::kMask) output.clipTarget = raster;
  if (job.makeFolders) {
    std::error_code error;
    std::filesystem::create_directories(job.target->parent_path(), error);
    if (error) {
      return fail(Status::RetryableErrno(error.value()) ? Outcome::kRetryable : Outcome::kFailed,
                  "cannot make the folder " + job.target->parent_path().string() + ": " + error.message());
    }
  }
  StatusOr<uint64_t> written = job.target ? WriteDocumentFile(result, output, job.format, *job.target,
                                                              [] { return InterruptRequested(); })
                                          : WriteSvgToStream(result, output, std::cout);
  if (InterruptRequested()) return fail(Outcome::kInterrupted, "");
  if (!written.ok())
    return fail(written.status().retryable() ? Outcome::kRetryable : Outcome::kFailed, written.message());
  record.outputBytes = written.value();
  record.counts = CountResult(result, created);
  if (options.stats) {
    const ResultCounts& counts = *record.counts;
    out << (job.input == "-" ? "(standard input)" : job.input) << ": " << counts.regions << " regions, "
        << counts.paths << " paths, " << counts.anchors << " anchors, " << counts.colours << " colours, "
        << std::fixed << std::setprecision(3) << seconds << " s, " << written.value() << " bytes"
        << (job.target ? " -> " + job.target->string() : std::string()) << '\n';
  }
  record.outcome = Outcome::kVectorized;
  return record;
}

// RunJobSteps, timed and measured, its messages kept for the report too.
JobRecord RunJob(const Job& job, const RunSettings& settings, std::ostream& out, std::ostream& err,
                 TerminalProgress* progress) {
  const auto start = std::chrono::steady_clock::now();
  std::ostringstream messages;
  JobRecord record;
  bool overLimit = false;
  {
    // From the read to the written output: an allocation past the limit
    // fails, and the run ends with the limit's message.
    const MemoryLimitScope limit(settings.options->memoryLimitBytes);
    try {
      record = RunJobSteps(job, settings, out, messages, progress);
    } catch (const std::bad_alloc&) {
      messages << kPrefix << job.input << ": not enough memory\n";
      record.outcome = Outcome::kRetryable;
    }
    overLimit =
        limit.Reached() && record.outcome != Outcome::kVectorized && record.outcome != Outcome::kInterrupted;
  }
  if (overLimit) {
    messages << kPrefix << (job.input == "-" ? "standard input" : job.input) << ": "
             << MemoryLimitMessage(settings.options->memoryLimitBytes) << '\n';
    // The same limit fails the same way again.
    record.outcome = Outcome::kFailed;
  }
  record.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  record.peakMemoryBytes = PeakMemoryBytes();
  const std::string printed = messages.str();
  // Nothing to print writes nothing: standard error's flush would flush
  // standard output too, before the command checks it.
  if (!printed.empty()) err << printed << std::flush;
  // The report's message is the lines printed, without the command's prefix.
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kPrefix)) line.erase(0, std::strlen(kPrefix));
    record.message += (record.message.empty() ? "" : "\n") + line;
  }
  return record;
}

// How a run ends, from how its inputs ended.
struct RunTally {
  bool failed = false;
  bool retryable = false;
  bool interrupted = false;
  void Add(Outcome outcome) {
    failed = failed || outcome == Outcome::kFailed;
    retryable = retryable || outcome == Outcome::kRetryable;
    interrupted = interrupted || outcome == Outcome::kInterrupted;
  }
  // Without --keep-going the codes are those of every command; with it, the
  // ones a scheduler acts on.
  int ExitCode(bool keepGoing) const {
    if (!keepGoing) {
      if (interrupted || InterruptRequested()) return kExitInterrupted;
      return failed || retryable ? kExitFailure : kExitSuccess;
    }
    if (interrupted || InterruptRequested() || retryable) return kExitRetry;
    return failed ? kExitFailure : kExitSuccess;
  }
};

// Appends a record to the report; a report that cannot be written stops the
// run, as what it would record is lost.
bool Record(BatchReport& report, const std::string& line, std::ostream& err, RunTally& tally) {
  if (!report.open()) return true;
  Status appended = report.Append(line);
  if (appended.ok()) return true;
  err << kPrefix << appended.message() << '\n';
  tally.Add(Outcome::kRetryable);
  return false;
}

int RunOneJob(const Job& job, const RunSettings& settings, BatchReport& report, std::ostream& out,
              std::ostream& err) {
  TerminalProgress progress;
  const JobRecord record = RunJob(job, settings, out, err, progress.active() ? &progress : nullptr);
  RunTally tally;
  tally.Add(record.outcome);
  Record(report, ReportLine(job, record, settings), err, tally);
  return tally.ExitCode(settings.options->keepGoing);
}

// Every input in a worker process of its own, up to --jobs at once; messages
// are printed in input order, records appended as inputs end.
int RunBatch(const std::vector<Job>& jobs, const RunSettings& settings, BatchReport& report,
             std::ostream& out, std::ostream& err) {
  struct Printed {
    std::string out;
    std::string err;
  };
  TerminalProgress progress;
  std::vector<std::optional<Printed>> results(jobs.size());
  size_t printed = 0;
  size_t finished = 0;
  RunTally tally;
  const bool keepGoing = settings.options->keepGoing;

  const auto work = [&](size_t task) {
    std::ostringstream jobOut;
    std::ostringstream jobErr;
    const JobRecord record = RunJob(jobs[task], settings, jobOut, jobErr, nullptr);
    return WorkerReport{ExitCodeOf(record.outcome),
                        {jobOut.str(), jobErr.str(), ReportLine(jobs[task], record, settings),
                         std::to_string(static_cast<int>(record.outcome))}};
  };
  const auto ended = [&](size_t task, WorkerEnd end) {
    Printed shown;
    std::string line;
    Outcome outcome = Outcome::kFailed;
    const std::optional<Outcome> reported = end.report ? OutcomeOfField(end.report->fields) : std::nullopt;
    if (reported) {
      outcome = *reported;
      shown = Printed{std::move(end.report->fields[0]), std::move(end.report->fields[1])};
      line = std::move(end.report->fields[2]);
    } else {
      const bool signalled = WIFSIGNALED(end.waitStatus);
      JobRecord record;
      if (InterruptRequested() && (signalled || WEXITSTATUS(end.waitStatus) > 128)) {
        // A second stop ends a worker at once, without a result.
        record.outcome = Outcome::kInterrupted;
      } else {
        // SIGKILL is what the kernel sends when memory runs out.
        record.outcome =
            signalled && WTERMSIG(end.waitStatus) == SIGKILL ? Outcome::kRetryable : Outcome::kFailed;
        record.message = std::string(kPrefix) + jobs[task].input +
                         ": the worker process ended without a result" +
                         (signalled ? " (signal " + std::to_string(WTERMSIG(end.waitStatus)) + ")" : "");
        shown.err = record.message + '\n';
      }
      outcome = record.outcome;
      line = ReportLine(jobs[task], record, settings);
    }
    tally.Add(outcome);
    results[task] = std::move(shown);
    ++finished;
    const bool recorded = Record(report, line, err, tally);
    while (printed < results.size() && results[printed]) {
      progress.Clear();
      out << results[printed]->out << std::flush;
      err << results[printed]->err << std::flush;
      results[printed].reset();
      ++printed;
    }
    const bool good = outcome == Outcome::kVectorized || outcome == Outcome::kSkipped;
    return recorded && (good || keepGoing);
  };
  const auto waited = [&] {
    progress.Show("vectorized " + std::to_string(finished) + "/" + std::to_string(jobs.size()),
                  static_cast<int64_t>(finished), static_cast<int64_t>(jobs.size()));
  };
  const int launchError = RunInWorkers(jobs.size(), settings.options->jobs, work, ended, waited);
  // What ended out of order behind an input that never started.
  for (; printed < results.size(); ++printed) {
    if (!results[printed]) continue;
    out << results[printed]->out << std::flush;
    err << results[printed]->err << std::flush;
  }
  progress.Clear();
  if (launchError != 0) {
    err << kPrefix << "cannot start a worker process: " << std::strerror(launchError) << '\n';
    tally.Add(Outcome::kRetryable);
  }
  return tally.ExitCode(keepGoing);
}

int UsageError(CommandContext& context, const std::string& message) {
  context.err << kPrefix << message << "\nRun 'contorneum vectorize --help' for usage.\n";
  return kExitUsage;
}

int RunVectorizeCommand(CommandContext& context) {
  const int32_t cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  StatusOr<VectorizeOptions> options = ParseVectorizeOptions(context.arguments, cores);
  if (!options.ok()) return UsageError(context, options.message());
  StatusOr<int64_t> maxPixels = ResolveMaxPixels(options->maxPixels ? &options->maxPixels.value() : nullptr);
  if (!maxPixels.ok()) return UsageError(context, maxPixels.message());
  Shard shard;
  if (options->shard) {
    StatusOr<Shard> chosen = *options->shard == "auto"
                                 ? ShardFromEnvironment([](const char* name) { return std::getenv(name); })
                                 : ParseShard(*options->shard);
    if (!chosen.ok()) return UsageError(context, chosen.message());
    shard = chosen.value();
  }

  InputSources sources{options->inputs, options->filesFrom, options->nullSeparated, options->recursive,
                       options->include};
  StatusOr<std::vector<BatchInput>> inputs = GatherInputs(sources);
  if (!inputs.ok()) {
    context.err << kPrefix << inputs.message() << '\n';
    return inputs.status().retryable() ? kExitRetry : kExitFailure;
  }
  if (options->output && inputs->size() != 1)
    return UsageError(context, "-o names one output; for several inputs use --output-dir");
  StatusOr<std::vector<Job>> allJobs = PlanAllJobs(options.value(), inputs.value());
  if (!allJobs.ok()) return UsageError(context, allJobs.message());
  std::vector<Job> jobs;
  for (size_t i = 0; i < allJobs->size(); ++i) {
    if (shard.Takes(i)) jobs.push_back(std::move(allJobs.value()[i]));
  }
  allJobs = std::vector<Job>();
  if (Status checked = CheckJobTargets(jobs); !checked.ok()) return UsageError(context, checked.message());
  if (Status palette = LoadPaletteFile(options.value()); !palette.ok()) {
    context.err << kPrefix << palette.message() << '\n';
    return kExitFailure;
  }
  if (inputs->empty()) context.err << kPrefix << "no input found\n";

  RunSettings settings;
  settings.options = &options.value();
  settings.readOptions = RasterReadOptions{maxPixels.value()};
  // Each worker has the limit to itself; the default shares the machine's
  // memory among the workers that run at once.
  const size_t workers = std::max<size_t>(1, std::min(jobs.size(), static_cast<size_t>(options->jobs)));
  StatusOr<int64_t> memoryLimit = ResolveMemoryLimit(
      options->memoryLimit ? &options->memoryLimit.value() : nullptr, static_cast<int32_t>(workers));
  if (!memoryLimit.ok()) return UsageError(context, memoryLimit.message());
  options->memoryLimitBytes = memoryLimit.value();
  if (options->memoryEstimate) {
    settings.readOptions.admit = [method = options->method, limit = memoryLimit.value()](int64_t width,
                                                                                         int64_t height) {
      return AdmitImage(width, height, method, limit);
    };
  }
  settings.pluginPath = context.pluginPath;
  settings.shardText = shard.Text();
  DescribeSettings(options.value(), jobs.empty() ? OutputFormat::kSvg : jobs.front().format, settings);
  BatchReport report;
  if (options->report) {
    if (Status opened = report.Open(*options->report); !opened.ok()) {
      context.err << kPrefix << opened.message() << '\n';
      return opened.retryable() ? kExitRetry : kExitFailure;
    }
  }

  // The statistics leave standard output to the SVG when that is the output.
  const bool svgOnOutput = std::any_of(jobs.begin(), jobs.end(), [](const Job& job) { return !job.target; });
  std::ostream& statsOut = svgOnOutput ? context.err : context.out;
  if (jobs.empty()) return kExitSuccess;
  if (jobs.size() == 1) return RunOneJob(jobs.front(), settings, report, statsOut, context.err);
  return RunBatch(jobs, settings, report, statsOut, context.err);
}

constexpr std::string_view kHelp =
    "Usage: contorneum vectorize INPUT... [-o OUTPUT | --output-dir DIR] [options]\n"
    "       contorneum vectorize --files-from LIST --output-dir DIR [options]\n"
    "\n"
    "Turns each image (PNG, JPEG, ...; - reads standard input) into filled vector\n"
    "paths with the plug-in's Vectorize command and writes them as SVG, PDF or\n"
    "EPS (by the output's extension). Without -o or --output-dir each result is\n"
    "written beside its input with the extension of --format; an input is never\n"
    "overwritten. Every output appears only once it is complete.\n"
    "\n"
    "Output:\n"
    "  -o, --output FILE    the output (.svg, .pdf, .eps); - writes SVG to\n"
    "                       standard output; one input only\n"
    "  --output-dir DIR     write INPUT's result to DIR/<name>.<format>\n"
    "  --format F           svg (default), pdf or eps, for outputs named after\n"
    "                       their input\n"
    "  --keep-raster        write the whole document, the source image included\n"
    "                       (default: only the new vector art)\n"
    "  --paths-only         write Mask Path clipping paths as plain paths instead\n"
    "                       of a clip applied to the source image\n"
    "  --precision N        decimals of coordinates, 0 to 8 (default 2)\n"
    "\n"
    "Vectorization:\n"
    "  --method M           bw (Black & White, default), colors or mask (Mask Path)\n"
    "  --tolerance PX       maximum distance in pixels around path (default 1.5)\n"
    "  --ignore-dust N      minimum area in pixels (default 8)\n"
    "  --nested N           trap (cut nested areas out) or overlap (stack them);\n"
    "                       every method defaults to trap\n"
    "  --include-white      vectorize white areas too (always with overlap)\n"
    "  --colors N|auto      with colors: the number of colours to extract, 2 to 50\n"
    "  --palette FILE       with colors: use these colours (.gpl, .json, or one\n"
    "                       #rrggbb per line) instead of extracting them\n"
    "  --mask-color #RRGGBB with mask: the colour to cut away (default: the\n"
    "                       colour of the image's bottom-left pixel)\n"
    "\n"
    "Batches:\n"
    "  --files-from FILE    also vectorize the images FILE lists, one path a line\n"
    "                       (- reads the list from standard input); with\n"
    "                       --output-dir a listed path keeps its folders there\n"
    "  -0, --null           the list's paths end in NUL bytes, not newlines\n"
    "  -r, --recursive      a folder among the inputs means the images below it;\n"
    "                       with --output-dir they keep their folders there\n"
    "  --include GLOB       with -r: take the file names GLOB matches (default:\n"
    "                       *.png *.jpg *.jpeg *.pbm *.pgm *.ppm *.pnm *.bmp)\n"
    "  --shard I/N          take input number k (from 0) only when k mod N is I,\n"
    "                       so that N tasks over one list share it out; auto\n"
    "                       reads I and N from SLURM_ARRAY_TASK_ID and _COUNT,\n"
    "                       or JOB_COMPLETION_INDEX and JOB_COMPLETIONS\n"
    "  --skip-existing      skip an input whose output records that it was made\n"
    "                       from the same bytes, settings and version (outputs\n"
    "                       of this option carry that record)\n"
    "  --keep-going         go on after an input fails, and exit with the codes\n"
    "                       below for a scheduler\n"
    "  --report FILE        append one JSON line per input to FILE (status,\n"
    "                       input hash, settings, counts, time, memory, output)\n"
    "\n"
    "Run:\n"
    "  --jobs N             vectorize up to N inputs at once (default: one per core)\n"
    "  --stats              print regions, paths, anchors, colours, time and output size\n"
    "                       per input\n"
    "  --max-pixels N       refuse images of more than N pixels\n"
    "  --memory-limit SIZE  the memory one input's run may take (4G, 512M; per\n"
    "                       worker with --jobs; default: 3/4 of the machine's\n"
    "                       memory, shared among the workers). An image whose\n"
    "                       estimate is over it is refused before the work; a\n"
    "                       run that reaches it stops with a message\n"
    "  --no-memory-estimate start every run, however large; the limit still\n"
    "                       stops one that reaches it\n"
    "  --plugin PATH        the plug-in module (default: beside the executable)\n"
    "  --help               show this help\n"
    "\n"
    "The settings are passed to the plug-in for this run only; stored\n"
    "preferences are neither read for them nor changed. Without --keep-going\n"
    "no input starts after one has failed. PDF and EPS carry no date unless\n"
    "SOURCE_DATE_EPOCH gives one, so the same input and settings make the same\n"
    "bytes whatever --jobs, --shard or the order of the inputs.\n"
    "\n"
    "Exit codes: 0 success, 1 failure, 2 usage error, 128+N stopped by signal N\n"
    "(130 Ctrl-C, 143 SIGTERM; no unfinished output is left). With --keep-going\n"
    "they tell a scheduler what to do:\n"
    "  0    every input was vectorized (or skipped as up to date)\n"
    "  1    some inputs failed for good (not an image, damaged, refused) and\n"
    "       none for a passing reason: do not retry\n"
    "  2    usage error; nothing was done\n"
    "  75   some input failed for a reason that may pass (out of memory, a read\n"
    "       or write error of the storage, a worker killed), or the run was\n"
    "       stopped: run it again with --skip-existing to finish\n";

const Command kVectorize{"vectorize", "turn images into vector paths (SVG, PDF, EPS)", kHelp,
                         VectorizeOptionSpecs(), RunVectorizeCommand};

}  // namespace

const Command& VectorizeCommand() {
  return kVectorize;
}

}  // namespace contorneum::host
