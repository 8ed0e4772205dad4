// contorneum extract-colors: the plug-in's Extract Colors, run as a user runs
// it. The command line acts as the host: it opens the image as a document,
// starts the plug-in with the extraction settings in its in-memory
// preferences, lets the application-started notification create the
// palettes, selects the Extract Colors tool, clicks the middle of the image,
// and reads the colour list where the plug-in shows it: the rows of the
// tool-settings palette's list box, each drawn by the plug-in into a
// recording drawer (the swatch's fill colour and the name's text).
#include <charconv>
#include <filesystem>
#include <iostream>

#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/output_target.h"
#include "cli/plugin_session.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"
#include "formats/atomic_output_file.h"
#include "formats/image_document.h"
#include "formats/palette_writer.h"
#include "formats/raster_file.h"

namespace contorneum::host {
namespace {

// What the plug-in calls things: its preferences, palette and tool.
constexpr const char* kPluginPreferences = "ContorneumPrefs";
constexpr const char* kPalettePreferences = "ContorneumToolSetupDialog";
constexpr const char* kPaletteName = "ContorneumToolSetupDialog";
constexpr int32_t kColourListItem = 17;  // the palette's colour list
constexpr const char* kExtractColorsToolTitle = "Extract Colors";
constexpr int32_t kMethodColors = 1;  // the "vmtd" values
constexpr int32_t kMethodMaskPath = 2;

// Extraction gives at most this many colours.
constexpr int32_t kMinColourCount = 2;
constexpr int32_t kMaxColourCount = 50;

struct ExtractOptions {
  std::string input;
  int32_t colourCount = 0;  // 0: automatic
  bool mask = false;
  std::optional<std::string> output;
  std::optional<PaletteFormat> format;
  RasterReadOptions read;
};

int UsageError(CommandContext& context, const std::string& message) {
  context.err << "contorneum extract-colors: " << message << "\n"
              << "Run 'contorneum extract-colors --help' for usage.\n";
  return kExitUsage;
}

// "auto", or a whole number the extraction can give.
std::optional<int32_t> ParseColourCount(const std::string& text) {
  if (text == "auto") return 0;
  int32_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (count < kMinColourCount || count > kMaxColourCount) return std::nullopt;
  return count;
}

// The short options -n and -o arrive among the positional arguments.
std::optional<std::string> ParseOptions(CommandContext& context, ExtractOptions& options) {
  const ParsedArguments& arguments = context.arguments;
  std::optional<std::string> count;
  if (const std::string* value = arguments.Value("colors")) count = *value;
  if (const std::string* value = arguments.Value("output")) options.output = *value;
  std::vector<std::string> inputs;
  const std::vector<std::string>& positional = arguments.positional;
  for (size_t i = 0; i < positional.size(); ++i) {
    const std::string& argument = positional[i];
    if (argument == "-n" || argument == "-o") {
      if (i + 1 == positional.size()) return "option " + argument + " needs a value";
      std::optional<std::string>& value = argument == "-n" ? count : options.output;
      // Two values for one setting: which one was meant is anyone's guess.
      if (value.has_value()) return "option " + argument + " given twice (or with its long form)";
      value = positional[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      return "unknown option " + argument;
    } else {
      inputs.push_back(argument);
    }
  }
  if (inputs.empty()) return std::string("no input image given");
  if (inputs.size() > 1) return "one input image at a time (got \"" + inputs[1] + "\" too)";
  options.input = inputs.front();
  if (count.has_value()) {
    const std::optional<int32_t> parsed = ParseColourCount(*count);
    if (!parsed.has_value()) {
      return "-n takes \"auto\" or a whole number from " + std::to_string(kMinColourCount) + " to " +
             std::to_string(kMaxColourCount) + " (got \"" + *count + "\")";
    }
    options.colourCount = *parsed;
  }
  options.mask = arguments.HasFlag("mask");
  if (const std::string* name = arguments.Value("format")) {
    StatusOr<PaletteFormat> format = PaletteFormatNamed(*name);
    if (!format.ok()) return format.message();
    options.format = format.value();
  } else if (options.output.has_value() && *options.output != "-") {
    StatusOr<PaletteFormat> format = PaletteFormatForPath(*options.output);
    if (!format.ok()) return format.message();
    options.format = format.value();
  }
  StatusOr<int64_t> limit = ResolveMaxPixels(arguments.Value("max-pixels"));
  if (!limit.ok()) return limit.message();
  options.read.maxPixels = limit.value();
  return std::nullopt;
}

// The point a user clicks: the middle of the document's first raster.
std::optional<RealPoint> RasterCentre(const Document& document) {
  std::optional<RealRect> bounds;
  document.Walk([&](ArtId art) {
    if (document.Art().Kind(art) != ArtKind::kRaster) return WalkStep::kContinue;
    bounds = document.Art().Bounds(art);
    return WalkStep::kStop;
  });
  if (!bounds.has_value()) return std::nullopt;
  return RealPoint{(bounds->left + bounds->right) / 2, (bounds->top + bounds->bottom) / 2};
}

// The rows of the palette's colour list as the plug-in draws them.
ErrorCode ReadColourRows(Host& host, std::vector<PaletteColour>& colours) {
  Dialog* palette = host.palettes().Find(kPaletteName);
  DialogItem* item = palette != nullptr ? palette->Item(kColourListItem) : nullptr;
  if (item == nullptr || item->list() == nullptr) return kNotFoundError;
  for (const ListRowImage& row : DrawListRows(*item->list())) {
    colours.push_back(PaletteColour{row.text, row.fill});
  }
  return kNoError;
}

ErrorCode ClickWithExtractColors(Host& host, RealPoint centre) {
  if (ErrorCode error = host.Notify(kNotifierApplicationStarted)) return error;
  Tool* tool = host.registrations().FindTool(kExtractColorsToolTitle);
  if (tool == nullptr) return kNotFoundError;
  if (ErrorCode error = host.SendToolMessage(tool->ref(), kSelectorToolSelect, centre)) return error;
  if (ErrorCode error = host.SendToolMessage(tool->ref(), kSelectorToolMouseDown, centre)) return error;
  return host.SendToolMessage(tool->ref(), kSelectorToolMouseUp, centre);
}

// The input's name without its folder and extension; a name that is not
// UTF-8 would make the palette invalid XML or JSON, so its stray bytes become
// U+FFFD.
std::string PaletteTitle(const std::string& input) {
  if (input == "-") return "contorneum";
  const std::string stem = std::filesystem::path(input).stem().string();
  return stem.empty() ? "contorneum" : ValidUtf8(stem);
}

// The palette file, renamed into place only when no stop came while it was
// written: a stop wins and leaves nothing.
Status WritePalette(const std::string& path, PaletteFormat format, const std::string& title,
                    const std::vector<PaletteColour>& colours) {
  const std::string text = FormatPalette(format, title, colours);
  StatusOr<AtomicOutputFile> output = AtomicOutputFile::Create(path);
  if (!output.ok()) return output.status();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  if (Status written = output->Write(std::span<const uint8_t>(bytes, text.size())); !written.ok())
    return written;
  if (InterruptRequested()) return Status::Failure("interrupted; " + path + " was not written");
  return output->Commit();
}

int RunExtractColors(CommandContext& context) {
  ExtractOptions options;
  if (std::optional<std::string> problem = ParseOptions(context, options))
    return UsageError(context, *problem);
  if (options.output.has_value() && *options.output != "-") {
    const std::string inputs[] = {options.input};
    if (Status checked = CheckOutputTarget(*options.output, inputs); !checked.ok())
      return UsageError(context, checked.message());
  }

  StatusOr<Document> document = ReadImageDocument(options.input, options.read);
  if (InterruptRequested()) return kExitInterrupted;
  if (!document.ok()) {
    context.err << "contorneum: " << document.message() << '\n';
    return kExitFailure;
  }
  const std::optional<RealPoint> centre = RasterCentre(document.value());
  if (!centre.has_value()) {
    context.err << "contorneum: " << options.input << ": the image holds no pixels\n";
    return kExitFailure;
  }

  TerminalProgress progressBar;
  SessionSettings settings;
  settings.beforeStartup = [&](Host& host) {
    host.document() = std::move(document.value());
    PreferenceStore& preferences = host.preferences();
    preferences.Put(kPluginPreferences, "Method", options.mask ? kMethodMaskPath : kMethodColors);
    preferences.Put(kPluginPreferences, "ExtractOneColor", false);
    preferences.Put(kPluginPreferences, "ExtractNumColors", options.colourCount);
    // The rows are there only while the palette shows its colour page.
    preferences.Put(kPalettePreferences, "Visible", true);
    preferences.Put(kPalettePreferences, "ShowOptions", true);
    if (progressBar.active()) {
      host.SetProgressObserver([&](const ProgressState& progress) {
        if (progress.open) {
          progressBar.Show(progress.text, progress.current, progress.maximum);
        } else {
          progressBar.Clear();
        }
      });
    }
  };

  std::vector<PaletteColour> colours;
  const int exitCode = RunPluginSession(context, settings, [&](Host& host) -> ErrorCode {
    if (ErrorCode error = ClickWithExtractColors(host, *centre)) return error;
    if (InterruptRequested()) return kUserCanceledError;
    return ReadColourRows(host, colours);
  });
  if (exitCode != kExitSuccess) return exitCode;
  if (InterruptRequested()) return kExitInterrupted;

  const bool paletteToOutput = options.output.has_value() && *options.output == "-";
  if (!paletteToOutput) {
    for (const PaletteColour& colour : colours)
      context.out << colour.name << ' ' << HexColour(colour.color) << '\n';
  }
  if (!options.output.has_value()) return kExitSuccess;
  const PaletteFormat format = options.format.value_or(PaletteFormat::kGimp);
  if (paletteToOutput) {
    context.out << FormatPalette(format, PaletteTitle(options.input), colours);
    return kExitSuccess;
  }
  if (Status written = WritePalette(*options.output, format, PaletteTitle(options.input), colours);
      !written.ok()) {
    if (InterruptRequested()) return kExitInterrupted;
    context.err << "contorneum: " << written.message() << '\n';
    return kExitFailure;
  }
  return InterruptRequested() ? kExitInterrupted : kExitSuccess;
}

constexpr OptionSpec kOptions[] = {
    {"colors", true}, {"mask", false}, {"output", true}, {"format", true}, {"max-pixels", true},
};

constexpr std::string_view kHelp =
    "Usage: contorneum extract-colors INPUT [-n N|auto] [--mask] [-o FILE] [options]\n"
    "\n"
    "Extracts the dominant colours of an image with the plug-in's Extract Colors\n"
    "tool and prints them, one a line: the colour's name and #rrggbb.\n"
    "INPUT is a PNG, JPEG, PNM or BMP file, or - for standard input.\n"
    "\n"
    "Options:\n"
    "  -n, --colors N|auto  how many colours, 2 to 50, or auto (default)\n"
    "  --mask               the two Mask Path colours: the border colour, then\n"
    "                       white or black, whichever contrasts\n"
    "  -o, --output FILE    also write the colours as a palette, by extension:\n"
    "                       .gpl (GIMP), .json, .svg (a sheet of swatches);\n"
    "                       - writes it to standard output instead of the list\n"
    "  --format gpl|json|svg  the palette format, whatever the extension\n"
    "  --max-pixels N       refuse larger images (default 268435456, or\n"
    "                       $CONTORNEUM_MAX_PIXELS)\n"
    "  --plugin PATH        the plug-in module\n"
    "  --help               show this help\n"
    "\n"
    "Exit codes: 0 success, 1 failure (an unreadable image, or the plug-in's\n"
    "error), 2 usage error, 130 interrupted (no palette file is written).\n";

const Command kExtractColors{"extract-colors", "print the dominant colours of an image", kHelp, kOptions,
                             RunExtractColors};

}  // namespace

const Command& ExtractColorsCommand() {
  return kExtractColors;
}

}  // namespace contorneum::host
