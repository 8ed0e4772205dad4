// contorneum simplify | smooth | sharpen | align | right: the five correction
// tools on a vector document, run as a user runs them.
//
// The command line acts as the host: it reads the document, starts the
// plug-in with the tool's settings in its in-memory preferences, lets the
// application-started notification create the palettes, picks the tool (the
// tool-settings palette shows its page) and clicks the page's buttons: search
// all then apply, or, for Align Points, which searches one alignment at a
// time, search next and apply until nothing more is found. A --marquee is
// dragged with the tool instead, which selects by the tool's own rules, and
// the selection is applied. The corrected document is written whole.
#include <iostream>
#include <set>
#include <sstream>

#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/outline_distance.h"
#include "cli/output_target.h"
#include "cli/plugin_session.h"
#include "cli/tool_options.h"
#include "cli/tool_scope.h"
#include "formats/document_output.h"
#include "formats/svg_writer.h"
#include "formats/vector_document.h"
#include "toolkit/command_line_presenter.h"

namespace contorneum::host {
namespace {

// Run looks the palette up under this name once the tool has been selected. The constant below has
// the same text but names the preference section that holds the palette's display state.
constexpr const char* kPaletteName = "ContorneumToolSetupDialog";
constexpr const char* kPalettePreferences = "ContorneumToolSetupDialog";

// What a palette procedure's failure becomes once its dialog has told the
// user; the session prints nothing more for it.
constexpr ErrorCode kFailureShown = kBadParameterError;

// Align Points offers no search all; its rounds of search next and apply stop
// here at the latest.
constexpr int32_t kMaxAlignRounds = 10000;

// The command is a string_view, which has to become a std::string before it can be joined to the
// literals. For Align Points the result is "contorneum align: ".
std::string Prefix(const CorrectionTool& tool) {
  return "contorneum " + std::string(tool.command) + ": ";
}

// For messages only: options.input itself stays "-", which is what ReadVectorDocument is given.
std::string InputName(const std::string& input) {
  return input == "-" ? "(standard input)" : input;
}

// Returns the exit code so that a caller can report and leave in one statement. Used for faults
// the user can mend on the command line; failures of reading, locking or writing return
// kExitFailure instead.
int UsageError(CommandContext& context, const CorrectionTool& tool, const std::string& message) {
  context.err << Prefix(tool) << message << "\nRun 'contorneum " << tool.command << " --help' for usage.\n";
  return kExitUsage;
}

// A fingerprint of every path's geometry: two equal readings mean an apply
// changed nothing.
uint64_t GeometryFingerprint(const Document& document) {
  // The hash depends on order, since each byte is xored in before the multiplication, and the
  // unsigned product simply wraps. Selection is not part of it, so an apply that alters nothing
  // but the selection still counts as no change.
  uint64_t hash = 1469598103934665603ull;
  const auto mix = [&](const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  document.Walk([&](ArtId art) {
    const PathArt* path = document.Art().Path(art);
    if (path == nullptr) return WalkStep::kContinue;
    // The identity goes in ahead of the points, so the same points held by another path give
    // another reading.
    const uint64_t id = art.ToBits();
    mix(&id, sizeof id);
    for (const PathSegment& segment : path->Segments()) {
      // The floats are gathered in an array so that no padding bytes of the segment reach the
      // hash. They are compared by bits: 0.0 and -0.0 count as different.
      const float values[] = {segment.p.h,  segment.p.v,   segment.in.h,
                              segment.in.v, segment.out.h, segment.out.v};
      mix(values, sizeof values);
      mix(&segment.corner, sizeof segment.corner);
    }
    return WalkStep::kContinue;
  });
  return hash;
}

// The selected anchors of the document, as (art, index, state) triples.
std::vector<uint64_t> SelectedAnchors(const Document& document) {
  // Each selected anchor adds two numbers, the path's identity and then index and state packed
  // together. The walk order fixes their sequence, so the same selection in an unchanged document
  // gives an equal vector, which SearchAndApplyUntilDone relies on when it keeps these vectors in
  // a set.
  std::vector<uint64_t> selected;
  document.Walk([&](ArtId art) {
    const PathArt* path = document.Art().Path(art);
    if (path == nullptr) return WalkStep::kContinue;
    for (int32_t i = 0; i < path->SegmentCount(); ++i) {
      // Every state other than kNone counts, so an anchor that is selected in part is listed too.
      if (path->SelectState(i) == SegmentSelectState::kNone) continue;
      selected.push_back(art.ToBits());
      // The state takes the low eight bits and the index the bits above. Index 3 with state value
      // 2 becomes 3 * 256 + 2 = 770.
      selected.push_back((static_cast<uint64_t>(i) << 8) | static_cast<uint64_t>(path->SelectState(i)));
    }
    return WalkStep::kContinue;
  });
  return selected;
}

// What the run did besides changing the document.
struct RunReport {
  // Raised after both clicks of a round have succeeded, so the last search, the one that finds
  // nothing new, is not counted.
  int32_t rounds = 0;  // align: rounds of search next and apply that found something
  // A warning, not a failure: what the rounds achieved is kept and written.
  bool roundsExhausted = false;
  // Read between the drag and the apply. It leads to a message and does not change the exit code.
  bool nothingSelected = false;  // the marquee selected nothing
  std::string failure;           // why the work stopped, when the plug-in did not say
};

// Drives the plug-in through one run inside an open session. Run fills toolRef_ and palette_
// before any other method needs them, so it is the sole entry point. Outcomes travel two ways: the
// ErrorCode says whether to go on, and the RunReport carries what the caller should print.
class ToolRun {
 public:
  ToolRun(const CorrectionTool& tool, const ToolOptions& options, Host& host, RunReport& report)
      : tool_(tool), options_(options), host_(host), report_(report) {}

  // The order matters: the notification has to come before the palette lookup, and the tool has to
  // be selected before a button is clicked, because Click refuses items that are not visible and
  // enabled. After that the marquee is tried first, then search all, then search next, and what
  // remains is a plain apply.
  ErrorCode Run() {
    if (ErrorCode error = host_.Notify(kNotifierApplicationStarted)) return error;
    Tool* found = host_.registrations().FindTool(tool_.title);
    if (found == nullptr) return Fail("the plug-in has no tool \"" + std::string(tool_.title) + "\"");
    toolRef_ = found->ref();
    if (ErrorCode error = host_.SendToolMessage(toolRef_, kSelectorToolSelect, RealPoint{})) return error;
    // This is the one null check of palette_; Click and EnterReferenceAngle use it without testing
    // again.
    palette_ = host_.palettes().Find(kPaletteName);
    if (palette_ == nullptr) return Fail("the plug-in did not create its tool-settings palette");
    // Entered before any search or drag, so that those already work with the angle.
    if (options_.referenceAngle) {
      if (ErrorCode error = EnterReferenceAngle(*options_.referenceAngle)) return error;
    }

    // A marquee takes the place of every search. Even for Align Points it means one drag and one
    // apply, without the loop.
    if (options_.marquee) {
      if (ErrorCode error = DragMarquee(*options_.marquee)) return error;
      // Has to be read before the apply, which may change the selection. The apply is clicked even
      // when nothing was selected.
      report_.nothingSelected = SelectedAnchors(host_.document()).empty();
      return Click(tool_.applyItem);
    }
    // An item number of 0 means the page has no such button. Sharpen Corners clicks 22 and then
    // 23; Align Points has 0 here and goes on to the search-next loop; Right Drawing has 0 for
    // both searches.
    if (tool_.searchAllItem != 0) {
      if (ErrorCode error = Click(tool_.searchAllItem)) return error;
      if (Cancelled()) return kUserCanceledError;
      return Click(tool_.applyItem);
    }
    if (tool_.searchNextItem != 0) return SearchAndApplyUntilDone();
    // Right Drawing measures the selection the document holds.
    return Click(tool_.applyItem);
  }

 private:
  // Leaves the reason in the report for RunToolCommand to print. The code returned is the same for
  // every caller, so the text is what tells the cases apart.
  ErrorCode Fail(std::string message) {
    report_.failure = std::move(message);
    return kNotFoundError;
  }

  // Polled between steps: a click in progress runs to its end before the interrupt is noticed.
  static bool Cancelled() { return InterruptRequested(); }

  // A button the user can use: on the tool's page, shown and enabled.
  ErrorCode Click(int32_t itemId) {
    DialogItem* item = palette_->Item(itemId);
    if (item == nullptr || !item->visible() || !item->enabled()) {
      return Fail("the tool-settings palette offers no button " + std::to_string(itemId) + " for " +
                  std::string(tool_.title));
    }
    // Both counters run on through the session, so what this click caused shows only as a
    // difference between the readings before and after it.
    const int32_t beeps = host_.beepCount();
    const int32_t shown = DialogsShown();
    palette_->Click(itemId);
    // A beep is not an error here. It is recorded for SearchAndApplyUntilDone, which takes it as
    // the sign that a search found nothing.
    lastClickBeeped_ = host_.beepCount() != beeps;
    // Tested ahead of the dialog count, so an interrupt during a click that also showed a dialog
    // is returned as a cancellation.
    if (Cancelled()) return kUserCanceledError;
    // A palette's button runs outside any host message: the plug-in shows its
    // failure in the error dialog and returns nothing, so the dialog is the
    // sign to stop.
    if (DialogsShown() != shown) return kFailureShown;
    return kNoError;
  }

  // The count comes from the command-line presenter. With another kind of presenter it is 0 at
  // every reading, so callers comparing two readings see no dialog.
  int32_t DialogsShown() const {
    const auto* presenter = dynamic_cast<const CommandLinePresenter*>(&host_.dialogPresenter());
    return presenter != nullptr ? presenter->shownCount() : 0;
  }

  // As a user types the angle into the palette's edit.
  ErrorCode EnterReferenceAngle(double degrees) {
    DialogItem* item = palette_->Item(kAlignReferenceAngleItem);
    if (item == nullptr || !item->visible() || !item->enabled())
      return Fail("the tool-settings palette offers no reference angle for Align Points");
    // The text is set first and the click follows, so that the item's handler finds the new angle.
    // The angle itself reaches the plug-in this way; PutToolPreferences stores merely whether
    // there is one.
    item->SetText(FormatSvgNumber(degrees, kMaxOutputPrecision));
    const int32_t shown = DialogsShown();
    item->Click();
    return DialogsShown() != shown ? kFailureShown : kNoError;
  }

  ErrorCode DragMarquee(const MarqueeCorners& marquee) {
    // The corners arrive in SVG user coordinates and are converted against the host's document,
    // which therefore has to be in place already.
    const auto [from, to] = MarqueeInDocument(host_.document(), marquee);
    if (ErrorCode error = host_.SendToolMessage(toolRef_, kSelectorToolMouseDown, from)) return error;
    if (ErrorCode error = host_.SendToolMessage(toolRef_, kSelectorToolMouseDrag, to)) return error;
    // The button is released at the point the drag reached, so the drag runs from the first corner
    // to the second.
    return host_.SendToolMessage(toolRef_, kSelectorToolMouseUp, to);
  }

  // A search that finds nothing beeps and leaves nothing selected. A round
  // whose apply changed nothing is remembered, so that a search that comes
  // back to it ends the loop instead of running to the bound.
  ErrorCode SearchAndApplyUntilDone() {
    // Holds the selections whose apply left the geometry as it was. Comparing against all of them,
    // not just the latest, also catches a search that cycles through several.
    std::set<std::vector<uint64_t>> unchanged;
    for (int32_t round = 0; round < kMaxAlignRounds; ++round) {
      if (ErrorCode error = Click(tool_.searchNextItem)) return error;
      // Taken between search and apply, since it has to describe what the search found.
      std::vector<uint64_t> found = SelectedAnchors(host_.document());
      // Three ways to be done, all of them success. Say the search finds A and the apply changes
      // nothing, then finds B and straightens it, then finds A again: A is in the set, the loop
      // ends, and rounds is 2.
      if (lastClickBeeped_ || found.empty() || unchanged.contains(found)) return kNoError;
      const uint64_t before = GeometryFingerprint(host_.document());
      if (ErrorCode error = Click(tool_.applyItem)) return error;
      ++report_.rounds;
      // The fingerprint covers every path, so a change anywhere in the document counts. found can
      // be moved from because the round does not use it again.
      if (GeometryFingerprint(host_.document()) == before) unchanged.insert(std::move(found));
    }
    // Reached when every one of the kMaxAlignRounds rounds found something and applied it.
    report_.roundsExhausted = true;
    return kNoError;
  }

  const CorrectionTool& tool_;
  const ToolOptions& options_;
  Host& host_;
  RunReport& report_;
  // Identifies the tool in the messages of DragMarquee; set by Run.
  ToolRef toolRef_ = nullptr;
  Dialog* palette_ = nullptr;
  // Describes the latest click alone, so it has to be read before the next one overwrites it.
  bool lastClickBeeped_ = false;
};

// "changes 1 (moved 0, added 0, removed 1), reshaped 2, paths changed 1".
std::string ChangesText(const OutlineChanges& changes) {
  std::ostringstream text;
  text << "changes " << changes.changes() << " (moved " << changes.moved << ", added " << changes.added
       << ", removed " << changes.removed << "), reshaped " << changes.reshaped << ", paths changed "
       << changes.pathsChanged;
  // Added and removed paths are named just when there are some, which keeps the usual line short.
  if (changes.pathsAdded > 0) text << ", paths added " << changes.pathsAdded;
  if (changes.pathsRemoved > 0) text << ", paths removed " << changes.pathsRemoved;
  return text.str();
}

// Goes from arguments to written file in stages, each of which can end the run with its own exit
// code. The arguments and the output target are checked before the document is read, and the
// document before the plug-in is started, so a mistake is reported early. Nothing is written until
// the session has succeeded and locks and selection are restored.
int RunToolCommand(const CorrectionTool& tool, CommandContext& context) {
  StatusOr<ToolOptions> parsed = ParseToolOptions(tool, context.arguments);
  if (!parsed.ok()) return UsageError(context, tool, parsed.message());
  const ToolOptions& options = parsed.value();
  const bool toStandardOutput = options.output && *options.output == "-";
  // Stays empty both for standard output and for a dry run without an output. The choice of writer
  // at the end depends on this.
  std::optional<std::filesystem::path> target;
  if (options.output && !toStandardOutput) target = *options.output;
  if (target) {
    const std::string inputs[] = {options.input};
    if (Status checked = CheckOutputTarget(*target, inputs); !checked.ok())
      return UsageError(context, tool, checked.message());
  }

  // The reader's messages start with the input's name.
  StatusOr<Document> read = ReadVectorDocument(options.input);
  // Asked before the read's own status, so that a read cut short by an interrupt ends as
  // interrupted and prints no failure message.
  if (InterruptRequested()) return kExitInterrupted;
  if (!read.ok()) {
    context.err << "contorneum: " << read.message() << '\n';
    return kExitFailure;
  }
  // The untouched copy has to be made before the move below. RestoreSelection and CompareOutlines
  // later use it as the state before the run.
  const Document original = read.value();
  Document working = std::move(read.value());

  // Stays empty without --select; RestoreLocks is called with it either way.
  SavedLocks locks;
  if (!options.selectIds.empty()) {
    StatusOr<std::vector<ArtId>> targets = ResolveSvgIds(working, options.selectIds);
    if (!targets.ok()) return UsageError(context, tool, "--select: " + targets.message());
    // Locking is how --select limits the tool: art outside the chosen elements is locked for the
    // run. The locks record goes to RestoreLocks, so the temporary locks do not end up in the
    // output.
    if (ErrorCode error = LockEverythingBut(working, targets.value(), &locks)) {
      context.err << "contorneum: cannot lock the art outside the selection (" << ErrorCodeText(error)
                  << ")\n";
      return kExitFailure;
    }
  }
  // Right Drawing has no search button, so without a marquee its points must already be selected
  // in the document. Checking here gives a usage error before the plug-in is started.
  if (tool.command == kRightDrawing.command && !options.marquee && !HoldsSelectedAnchors(working)) {
    return UsageError(
        context, tool,
        "no points to put on an axis: give --marquee X0,Y0,X1,Y1 around them, or select them in "
        "the document (contorneum:selected and contorneum:anchors)");
  }

  SessionSettings settings;
  // Captures by reference, and everything it uses outlives the session below. It moves working
  // into the host, so it can serve one session and working must not be read afterwards.
  settings.beforeStartup = [&](Host& host) {
    host.document() = std::move(working);
    // Has to happen before start-up, which is when the plug-in reads its settings.
    PutToolPreferences(tool, options, host.preferences());
    // The buttons are there only while the palette shows the tool's page.
    host.preferences().Put(kPalettePreferences, "Visible", true);
    host.preferences().Put(kPalettePreferences, "ShowOptions", true);
  };
  // Lives outside the session so that the corrected document can be copied out of the host while
  // the host still exists.
  Document result;
  RunReport report;
  const int session = RunPluginSession(context, settings, [&](Host& host) -> ErrorCode {
    ToolRun run(tool, options, host, report);
    const ErrorCode error = run.Run();
    // A failure the plug-in showed in its own dialog leaves report.failure empty, so the user is
    // not told twice.
    if (error != kNoError && !report.failure.empty())
      context.err << Prefix(tool) << InputName(options.input) << ": " << report.failure << '\n';
    if (error == kNoError) result = host.document();
    return error;
  });
  // An interrupt outranks the session's result: even after a successful session nothing is
  // written.
  if (session == kExitInterrupted || InterruptRequested()) return kExitInterrupted;
  if (session != kExitSuccess) return session;

  // Locks and selection are both put back before comparing and writing, so the output carries
  // neither the temporary locks nor the selection the searches and applies left behind.
  if (ErrorCode error = RestoreLocks(result, locks)) {
    context.err << "contorneum: cannot restore the locks of the art (" << ErrorCodeText(error) << ")\n";
    return kExitFailure;
  }
  if (ErrorCode error = RestoreSelection(result, original)) {
    context.err << "contorneum: cannot restore the selection of the art (" << ErrorCodeText(error) << ")\n";
    return kExitFailure;
  }

  const OutlineChanges changes = CompareOutlines(original, result);
  if (report.roundsExhausted) {
    context.err << Prefix(tool) << InputName(options.input) << ": stopped after " << kMaxAlignRounds
                << " rounds of search and align; alignments may be left\n";
  }
  if (report.nothingSelected) context.err << Prefix(tool) << "the marquee selected nothing\n";

  // Reports leave standard output to the document when that is the output.
  std::ostream& reportOut = toStandardOutput ? context.err : context.out;
  // A dry run prints this line even without --stats, as it is the run's sole result. The line
  // comes before the writing, so a failed write still leaves the report.
  if (options.dryRun || options.stats) {
    reportOut << InputName(options.input) << ": anchors " << changes.anchorsBefore << " -> "
              << changes.anchorsAfter << ", " << ChangesText(changes) << ", largest distance "
              << FormatSvgNumber(changes.largestDistance, 6)
              << (options.dryRun ? "; dry run, nothing written" : "") << '\n';
  }
  // Past this point there is an output, because ParseToolOptions refuses a run that has neither an
  // output nor --dry-run. An empty target therefore means standard output.
  if (options.dryRun) return kExitSuccess;

  OutputOptions output;
  output.precision = options.precision;
  // The format can be dereferenced because ParseToolOptions has already refused names whose format
  // is unknown. The lambda lets the file writer ask about an interrupt while it works.
  StatusOr<uint64_t> written = target ? WriteDocumentFile(result, output, *OutputFormatOfPath(*target),
                                                          *target, [] { return InterruptRequested(); })
                                      : WriteSvgToStream(result, output, std::cout);
  if (InterruptRequested()) return kExitInterrupted;
  if (!written.ok()) {
    context.err << "contorneum: " << written.message() << '\n';
    return kExitFailure;
  }
  return kExitSuccess;
}

// --- The five commands ---------------------------------------------------------

constexpr std::string_view kScopeAndRunHelp =
    "Scope:\n"
    "  --select ID,...      work only on these elements (SVG ids) and what is\n"
    "                       inside them; everything else is written back as it was\n"
    "  --marquee X0,Y0,X1,Y1  drag the tool from (X0,Y0) to (X1,Y1), in the\n"
    "                       document's SVG user coordinates (y down): it selects\n"
    "                       by the tool's own rules, and the selection is applied\n"
    "\n"
    "Output:\n"
    "  -o, --output FILE    the output (.svg, .svgz, .pdf, .eps); - writes SVG to\n"
    "                       standard output; never the input itself\n"
    "  --precision N        decimals of coordinates, 0 to 8 (default 4)\n"
    "  --dry-run            report what would change (as --stats) and write nothing\n"
    "  --stats              print the anchors before and after, the changes\n"
    "                       (anchors moved, added, removed; apart from them the\n"
    "                       anchors reshaped: same point, other handles or kind)\n"
    "                       and the largest distance between the old and the\n"
    "                       new outlines: paths\n"
    "                       are matched by identity, each curve is sampled at 32\n"
    "                       points, and the distance is the symmetric Hausdorff\n"
    "                       distance from each sample to the other outline's\n"
    "                       polyline of samples\n"
    "  --plugin PATH        the plug-in module (default: beside the executable)\n"
    "  --help               show this help\n"
    "\n"
    "INPUT is an SVG document (- reads standard input). The settings are passed\n"
    "to the plug-in for this run only; stored preferences are neither read for\n"
    "them nor changed. The output appears only once it is complete. Exit codes:\n"
    "0 success, 1 failure, 2 usage error, 130 interrupted (no output is left).\n";

// Binds the tool at compile time, which gives each command a function that takes nothing but the
// context.
template <const CorrectionTool& kTool>
int RunTool(CommandContext& context) {
  return RunToolCommand(kTool, context);
}

// The string_view of the shared part needs the conversion to std::string to be appended. The
// default of 0.15 is typed into the text, so it has to be changed together with
// kDefaultSimplifyTolerance.
const std::string kSimplifyHelp =
    std::string(
        "Usage: contorneum simplify INPUT -o OUTPUT [options]\n"
        "\n"
        "Simplify Path: finds the runs of anchors that one curve can replace and\n"
        "replaces each by that curve (at an open end, cuts the run off).\n"
        "\n"
        "Settings:\n"
        "  --tolerance AREA     the largest area measure between a section and the\n"
        "                       curve that replaces it (default 0.15)\n"
        "\n") +
    std::string(kScopeAndRunHelp);

// The range and the default repeat kMaxToolAngle and kDefaultSmoothMaxAngle and have to follow
// them.
const std::string kSmoothHelp =
    std::string(
        "Usage: contorneum smooth INPUT -o OUTPUT [options]\n"
        "\n"
        "Smooth Points: finds the corner anchors where the curves run on in almost\n"
        "the same direction and makes them smooth.\n"
        "\n"
        "Settings:\n"
        "  --max-angle DEG      the largest angle between the curves around an\n"
        "                       anchor, 0 to 90 (default 10)\n"
        "\n") +
    std::string(kScopeAndRunHelp);

// Both defaults repeat constants, kDefaultSharpenTolerance and kDefaultSharpenMinAngle.
const std::string kSharpenHelp =
    std::string(
        "Usage: contorneum sharpen INPUT -o OUTPUT [options]\n"
        "\n"
        "Sharpen Corners: finds truncated or rounded corners between two long lines\n"
        "and replaces each by one corner anchor where the lines meet.\n"
        "\n"
        "Settings:\n"
        "  --tolerance DIST     the largest distance around the surrounding lines, in\n"
        "                       document units (default 1.5)\n"
        "  --min-angle DEG      the smallest angle between the surrounding lines,\n"
        "                       0 to 90 (default 20)\n"
        "\n") +
    std::string(kScopeAndRunHelp);

// The limit of 10000 repeats kMaxAlignRounds, and the default tolerance repeats
// kDefaultAlignTolerance.
const std::string kAlignHelp =
    std::string(
        "Usage: contorneum align INPUT -o OUTPUT [options]\n"
        "\n"
        "Align Points: finds runs of anchors that almost lie on a line and replaces\n"
        "each by one straight segment on the best-fitting line. Alignments are\n"
        "searched and aligned one at a time until none is left (at most 10000).\n"
        "\n"
        "Settings:\n"
        "  --tolerance DIST     the largest distance around the axis, in document\n"
        "                       units (default 1.5)\n"
        "  --angle DEG          a reference angle: search and align on lines of this\n"
        "                       angle only (default: any angle)\n"
        "\n") +
    std::string(kScopeAndRunHelp);

// No settings section, as the tool has no options of its own. The error promised for missing
// points is raised in RunToolCommand.
const std::string kRightHelp =
    std::string(
        "Usage: contorneum right INPUT -o OUTPUT (--marquee X0,Y0,X1,Y1 | selected points)\n"
        "\n"
        "Right Drawing: rotates all the art by the small angle that puts the line\n"
        "through the chosen points on the nearest axis. The points are those the\n"
        "marquee selects, or without --marquee those selected in the document\n"
        "(contorneum:selected and contorneum:anchors); without either it is an error.\n"
        "\n") +
    std::string(kScopeAndRunHelp);

// The commands have to stay below their help texts: these objects are initialised from top to
// bottom, and each command is built from a finished help string. The option lists are compile-time
// constants, so calling ToolOptionSpecs this early is no matter of order between source files.
const Command kSimplify{"simplify", "Simplify Path: replace runs of anchors by single curves", kSimplifyHelp,
                        ToolOptionSpecs(kSimplifyPath), RunTool<kSimplifyPath>};
const Command kSmooth{"smooth", "Smooth Points: make almost smooth corners smooth", kSmoothHelp,
                      ToolOptionSpecs(kSmoothPoints), RunTool<kSmoothPoints>};
const Command kSharpen{"sharpen", "Sharpen Corners: restore truncated or rounded corners", kSharpenHelp,
                       ToolOptionSpecs(kSharpenCorners), RunTool<kSharpenCorners>};
const Command kAlign{"align", "Align Points: straighten anchors that almost lie on a line", kAlignHelp,
                     ToolOptionSpecs(kAlignPoints), RunTool<kAlignPoints>};
const Command kRight{"right", "Right Drawing: rotate a drawing so that chosen points lie on an axis",
                     kRightHelp, ToolOptionSpecs(kRightDrawing), RunTool<kRightDrawing>};

}  // namespace

// This accessor and the four below hand out objects that last as long as the program. Their
// contents are ready once static initialisation has finished, so another file's static initialiser
// should not read them.
const Command& SimplifyCommand() {
  return kSimplify;
}
const Command& SmoothCommand() {
  return kSmooth;
}
const Command& SharpenCommand() {
  return kSharpen;
}
const Command& AlignCommand() {
  return kAlign;
}
const Command& RightCommand() {
  return kRight;
}

}  // namespace contorneum::host
