// contorneum vectorize: images in, vector art out, through the plug-in's own
// recorded action, as a host plays it.
//
// For each input: the image becomes a document (one layer, the raster
// selected), a host starts the plug-in and plays "Nordavik_Contorneum_Vectorize"
// with every parameter explicit, and the art that appeared at the top of the
// layers (the plug-in's new group) is written: alone by default, with the
// whole document under --keep-raster. With --jobs N the inputs run in up to N
// worker processes, one input and one plug-in instance each; their messages
// are printed in input order.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/output_target.h"
#include "cli/plugin_session.h"
#include "cli/terminal_progress.h"
#include "cli/vectorize_options.h"
#include "contorneum/vectorize_action.h"
#include "formats/image_document.h"
#include "formats/srgb_colour.h"

namespace contorneum::host {
namespace {

constexpr const char* kPrefix = "contorneum vectorize: ";

// One input and where its result goes.
struct Job {
  std::string input;
  std::optional<std::filesystem::path> target;  // nothing: standard output
  OutputFormat format = OutputFormat::kSvg;
};

// What a worker hands back.
struct JobResult {
  int exitCode = kExitFailure;
  std::string out;
  std::string err;
};

// Two outputs under two names of one file.
bool SameTarget(const std::filesystem::path& a, const std::filesystem::path& b) {
  return SameFile(a, b.string());
}

StatusOr<std::vector<Job>> PlanJobs(const VectorizeOptions& options) {
  std::vector<Job> jobs;
  const OutputFormat namedFormat = options.format.value_or(OutputFormat::kSvg);
  for (const std::string& input : options.inputs) {
    Job job{input, std::nullopt, namedFormat};
    if (options.output) {
      if (*options.output != "-") {
        job.target = *options.output;
        job.format = *OutputFormatOfPath(*options.output);
      } else {
        job.format = OutputFormat::kSvg;
      }
    } else if (options.outputDirectory) {
      if (input == "-") return Status::Failure("standard input has no name to write under; give it -o");
      std::filesystem::path name = std::filesystem::path(input).filename();
      name.replace_extension(OutputFormatExtension(namedFormat));
      job.target = std::filesystem::path(*options.outputDirectory) / name;
    } else if (input != "-") {
      std::filesystem::path target = input;
      target.replace_extension(OutputFormatExtension(namedFormat));
      job.target = target;
    }
    if (!job.target && job.format != OutputFormat::kSvg)
      return Status::Failure("standard output takes SVG only; name a .pdf or .eps file with -o");
    jobs.push_back(std::move(job));
  }
  // An input is never overwritten, no two inputs write one file, and no
  // device or FIFO is replaced by a file.
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (!jobs[i].target) continue;
    if (Status checked = CheckOutputTarget(*jobs[i].target, options.inputs); !checked.ok()) return checked;
    for (size_t k = 0; k < i; ++k) {
      if (jobs[k].target && SameTarget(*jobs[k].target, *jobs[i].target)) {
        return Status::Failure(jobs[k].input + " and " + jobs[i].input + " would both be written to " +
                               jobs[i].target->string());
      }
    }
  }
  return jobs;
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

// What the run made: regions (one path each), the paths a file holds (a
// compound path counts once), anchors, distinct fill colours.
struct ResultCounts {
  int64_t regions = 0;
  int64_t paths = 0;
  int64_t anchors = 0;
  int64_t colours = 0;
};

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

// One input, start to end. out takes the statistics, err every message.
int RunJob(const Job& job, const VectorizeOptions& options, const RasterReadOptions& readOptions,
           const std::optional<std::filesystem::path>& pluginPath, std::ostream& out, std::ostream& err,
           TerminalProgress* progress) {
  StatusOr<Document> document = ReadImageDocument(job.input, readOptions);
  // A stop breaks a read off (EINTR): it is the stop, not the file, to report.
  if (InterruptRequested()) return kExitInterrupted;
  if (!document.ok()) {
    const std::string& message = document.message();
    const bool named = message.starts_with(job.input == "-" ? "standard input" : job.input);
    err << kPrefix << (named ? "" : job.input + ": ") << message << '\n';
    return kExitFailure;
  }

  Document result;
  std::vector<ArtId> created;
  ArtId raster;
  double seconds = 0;
  CommandContext context{ParsedArguments{}, pluginPath, out, err};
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
    const ErrorCode played = host.DoAction(kVectorizeActionName, values);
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
  if (session == kExitInterrupted || InterruptRequested()) return kExitInterrupted;
  if (session != kExitSuccess) {
    // The dialog's line does not say which input it was about.
    err << kPrefix << job.input << ": not vectorized\n";
    return session;
  }

  OutputOptions output;
  output.precision = options.precision;
  output.pathsOnly = options.pathsOnly;
  if (!options.keepRaster) output.only = created;
  if (options.method == VectorizeMethodChoice::kMask) output.clipTarget = raster;
  StatusOr<uint64_t> written = job.target ? WriteDocumentFile(result, output, job.format, *job.target,
                                                              [] { return InterruptRequested(); })
                                          : WriteSvgToStream(result, output, std::cout);
  if (InterruptRequested()) return kExitInterrupted;
  if (!written.ok()) {
    err << kPrefix << job.input << ": " << written.message() << '\n';
    return kExitFailure;
  }
  if (options.stats) {
    const ResultCounts counts = CountResult(result, created);
    out << (job.input == "-" ? "(standard input)" : job.input) << ": " << counts.regions << " regions, "
        << counts.paths << " paths, " << counts.anchors << " anchors, " << counts.colours << " colours, "
        << std::fixed << std::setprecision(3) << seconds << " s, " << written.value() << " bytes"
        << (job.target ? " -> " + job.target->string() : std::string()) << '\n';
  }
  return kExitSuccess;
}

// --- Worker processes ----------------------------------------------------------

// A worker's report on its pipe: exit code, then out and err, each as a
// decimal length, a newline and the bytes.
std::string EncodeResult(const JobResult& result) {
  return std::to_string(result.exitCode) + '\n' + std::to_string(result.out.size()) + '\n' + result.out +
         std::to_string(result.err.size()) + '\n' + result.err;
}

std::optional<JobResult> DecodeResult(const std::string& bytes) {
  JobResult result;
  size_t at = 0;
  const auto number = [&]() -> std::optional<size_t> {
    const size_t end = bytes.find('\n', at);
    if (end == std::string::npos || end == at) return std::nullopt;
    size_t value = 0;
    for (size_t i = at; i < end; ++i) {
      if (bytes[i] < '0' || bytes[i] > '9') return std::nullopt;
      value = value * 10 + static_cast<size_t>(bytes[i] - '0');
    }
    at = end + 1;
    return value;
  };
  const auto text = [&](std::string& into) {
    const std::optional<size_t> length = number();
    if (!length || *length > bytes.size() - at) return false;
    into = bytes.substr(at, *length);
    at += *length;
    return true;
  };
  const std::optional<size_t> code = number();
  if (!code || !text(result.out) || !text(result.err) || at != bytes.size()) return std::nullopt;
  result.exitCode = static_cast<int>(*code);
  return result;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

struct Worker {
  size_t job = 0;
  pid_t pid = -1;
  int fd = -1;
  std::string received;
};

int RunWorkers(const std::vector<Job>& jobs, const VectorizeOptions& options,
               const RasterReadOptions& readOptions, const std::optional<std::filesystem::path>& pluginPath,
               std::ostream& out, std::ostream& err) {
  // Installed before the first fork, so that a Ctrl-C never finds a worker
  // without it; the first one lets every worker cancel and clean up.
  InstallInterruptHandler();
  TerminalProgress progress;
  std::vector<std::optional<JobResult>> results(jobs.size());
  std::vector<Worker> running;
  size_t next = 0;
  size_t printed = 0;
  size_t finished = 0;
  bool launchFailed = false;

  const auto flushInOrder = [&] {
    while (printed < results.size() && results[printed]) {
      progress.Clear();
      out << results[printed]->out << std::flush;
      err << results[printed]->err << std::flush;
      ++printed;
    }
    progress.Show("vectorized " + std::to_string(finished) + "/" + std::to_string(jobs.size()),
                  static_cast<int64_t>(finished), static_cast<int64_t>(jobs.size()));
  };

  while (printed < jobs.size()) {
    while (!launchFailed && !InterruptRequested() && next < jobs.size() &&
           running.size() < static_cast<size_t>(options.jobs)) {
      int pipeFds[2];
      if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        launchFailed = true;
        break;
      }
      std::cout.flush();
      std::cerr.flush();
      const pid_t pid = fork();
      if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        launchFailed = true;
        break;
      }
      if (pid == 0) {
        BecomeStopRecipient();
        close(pipeFds[0]);
        for (const Worker& other : running) close(other.fd);
        std::ostringstream jobOut;
        std::ostringstream jobErr;
        JobResult result;
        result.exitCode = RunJob(jobs[next], options, readOptions, pluginPath, jobOut, jobErr, nullptr);
        result.out = jobOut.str();
        result.err = jobErr.str();
        WriteAll(pipeFds[1], EncodeResult(result));
        close(pipeFds[1]);
        _exit(result.exitCode);
      }
      AddStopRecipient(pid);
      close(pipeFds[1]);
      running.push_back(Worker{next, pid, pipeFds[0], {}});
      ++next;
    }
    if (running.empty()) break;  // interrupted or out of processes: nothing more will finish

    std::vector<pollfd> polls;
    for (const Worker& worker : running) polls.push_back(pollfd{worker.fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), 250) < 0 && errno != EINTR) break;
    for (size_t i = polls.size(); i-- > 0;) {
      if ((polls[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      Worker& worker = running[i];
      char buffer[65536];
      const ssize_t got = read(worker.fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) {
        worker.received.append(buffer, static_cast<size_t>(got));
        continue;
      }
      // The worker closed its end: it is done.
      close(worker.fd);
      int status = 0;
      while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
      }
      RemoveStopRecipient(worker.pid);
      std::optional<JobResult> result = DecodeResult(worker.received);
      if (!result) {
        result = JobResult{};
        // A second stop ends a worker at once, without a result.
        if (InterruptRequested() && (WIFSIGNALED(status) || WEXITSTATUS(status) > 128)) {
          result->exitCode = kExitInterrupted;
        } else {
          result->err =
              std::string(kPrefix) + jobs[worker.job].input + ": the worker process ended without a result" +
              (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")" : "") + '\n';
        }
      }
      results[worker.job] = std::move(result);
      ++finished;
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
    flushInOrder();
  }
  progress.Clear();

  if (launchFailed) err << kPrefix << "cannot start a worker process: " << std::strerror(errno) << '\n';
  if (InterruptRequested()) return kExitInterrupted;
  int exitCode = launchFailed ? kExitFailure : kExitSuccess;
  for (const std::optional<JobResult>& result : results) {
    if (!result) continue;
    if (result->exitCode == kExitInterrupted) return kExitInterrupted;
    if (result->exitCode != kExitSuccess) exitCode = kExitFailure;
  }
  return exitCode;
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
  StatusOr<std::vector<Job>> jobs = PlanJobs(options.value());
  if (!jobs.ok()) return UsageError(context, jobs.message());
  if (Status palette = LoadPaletteFile(options.value()); !palette.ok()) {
    context.err << kPrefix << palette.message() << '\n';
    return kExitFailure;
  }
  const RasterReadOptions readOptions{maxPixels.value()};

  // The statistics leave standard output to the SVG when that is the output.
  const bool svgOnOutput =
      std::any_of(jobs->begin(), jobs->end(), [](const Job& job) { return !job.target; });
  std::ostream& statsOut = svgOnOutput ? context.err : context.out;
  if (jobs->size() > 1 && options->jobs > 1)
    return RunWorkers(jobs.value(), options.value(), readOptions, context.pluginPath, statsOut, context.err);

  TerminalProgress progress;
  int exitCode = kExitSuccess;
  for (const Job& job : jobs.value()) {
    const int result = RunJob(job, options.value(), readOptions, context.pluginPath, statsOut, context.err,
                              progress.active() ? &progress : nullptr);
    if (result == kExitInterrupted || InterruptRequested()) return kExitInterrupted;
    if (result != kExitSuccess) exitCode = kExitFailure;
  }
  return exitCode;
}

constexpr std::string_view kHelp =
    "Usage: contorneum vectorize INPUT... [-o OUTPUT | --output-dir DIR] [options]\n"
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
    "Run:\n"
    "  --jobs N             vectorize up to N inputs at once (default: one per core)\n"
    "  --stats              print regions, paths, anchors, colours, time and output size\n"
    "                       per input\n"
    "  --max-pixels N       refuse images of more than N pixels\n"
    "  --plugin PATH        the plug-in module (default: beside the executable)\n"
    "  --help               show this help\n"
    "\n"
    "The settings are passed to the plug-in for this run only; stored\n"
    "preferences are neither read for them nor changed. Exit codes: 0 success,\n"
    "1 failure, 2 usage error, 130 interrupted (Ctrl-C; no output is left).\n";

const Command kVectorize{"vectorize", "turn images into vector paths (SVG, PDF, EPS)", kHelp,
                         VectorizeOptionSpecs(), RunVectorizeCommand};

}  // namespace

const Command& VectorizeCommand() {
  return kVectorize;
}

}  // namespace contorneum::host
