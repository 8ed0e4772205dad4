// The five correction tools on real drawings, through the executable as a
// client's script runs them: an even spread of openclipart-svg's drawings and
// Adwaita's icons, and a traced page. Each tool with its defaults must exit 0,
// leave its input as it was, write XML that libxml2 accepts and Inkscape
// exports, and, where it only corrects outlines, draw what the input drew:
// rsvg-convert renders input and output at the file's size and they may
// differ by no more than the tool's measured bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e_environment.h"
#include "rendering.h"
#include "test_images.h"

namespace contorneum::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kClipArtFolder = "/usr/share/openclipart/svg";
constexpr const char* kIconFolder = "/usr/share/icons/Adwaita/scalable";
constexpr size_t kClipArtSample = 9;
constexpr size_t kIconSample = 3;
// Larger drawings make Align Points' rounds of search next and apply take
// seconds under the sanitizers.
constexpr uintmax_t kLargestFileBytes = 40'000;

struct ToolCase {
  const char* tool;
  std::vector<std::string> options;
  // The largest mean absolute difference of the two renderings' channels
  // (0 to 255) on drawings and on icons; negative where the tool moves the
  // whole drawing.
  double maxDifference;
  double maxIconDifference;
};

// The worst file measured on this sample (9 drawings and the traced page; 3
// icons), with a margin of about a half. The default tolerances are 1.5
// document units: a pixel or two on a drawing of hundreds, but a tenth of a
// 16-unit icon, where Align Points pulls the rounded corners and the inner
// bars of a battery onto common lines (18 of 255 on average) and Sharpen
// Corners turns the rounded ends of a bar into points (8). Measured worst:
// simplify 0.47 and 4.6, smooth 0.011 and 0, sharpen 0.30 and 8.1, align 4.9
// and 18. Right Drawing turns everything by its angle, so it is not compared.
std::vector<ToolCase> ToolCases() {
  return {
      {"simplify", {}, 0.75, 7},
      {"smooth", {}, 0.03, 0.03},
      {"sharpen", {}, 0.5, 12},
      {"align", {}, 7.5, 27},
      {"right", {"--marquee", "-100000,-100000,100000,100000"}, -1, -1},
  };
}

void PrintTo(const ToolCase& c, std::ostream* out) {
  *out << c.tool;
}

std::vector<fs::path> SvgFilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return files;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error) && !it->is_symlink(error) && it->path().extension() == ".svg" &&
        it->file_size(error) < kLargestFileBytes)
      files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// count files spread evenly over the sorted list: the same sample every run.
std::vector<fs::path> Spread(const std::vector<fs::path>& files, size_t count) {
  std::vector<fs::path> sample;
  for (size_t i = 0; i < count && i < files.size(); ++i) sample.push_back(files[i * files.size() / count]);
  return sample;
}

// A client with a bare environment: no display (Inkscape runs headless), a
// HOME of the test's own so that nothing of the user's is read or written.
ProcessOptions ClientOptions(const fs::path& home) {
  ProcessOptions options;
  options.environment = {"PATH=/usr/bin:/bin", "HOME=" + home.string()};
  return options;
}

// The mean absolute difference of all channels, 0 to 255; infinity when the
// renderings differ in size.
double MeanDifference(const Rendering& a, const Rendering& b) {
  if (a.width != b.width || a.height != b.height) return INFINITY;
  double sum = 0;
  for (size_t i = 0; i < a.argb.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      sum += std::abs(static_cast<int>((a.argb[i] >> shift) & 0xFF) -
                      static_cast<int>((b.argb[i] >> shift) & 0xFF));
  return sum / std::max<double>(1, 4.0 * static_cast<double>(a.argb.size()));
}

// The drawings every tool runs on, copied into a folder of the suite's own,
// with rsvg-convert's rendering of each (none where it draws nothing).
struct Sample {
  std::vector<fs::path> inputs;
  std::set<fs::path> icons;
  std::map<fs::path, Rendering> renderings;
};

class CorrectionToolsTest : public ::testing::TestWithParam<ToolCase> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder("correction_tools");
    sample_ = new Sample;
    fs::create_directories(Home());
    fs::create_directories(Inputs());
    rsvg_ = ClientProgram(CONTORNEUM_RSVG_CONVERT);
    std::vector<fs::path> sources = Spread(SvgFilesUnder(kClipArtFolder), kClipArtSample);
    if (sources.empty()) return;  // each test skips
    const std::vector<fs::path> icons = Spread(SvgFilesUnder(kIconFolder), kIconSample);
    sources.insert(sources.end(), icons.begin(), icons.end());
    for (size_t i = 0; i < sources.size(); ++i) {
      // Numbered: two folders may hold the same name.
      const fs::path copy = Inputs() / (std::to_string(i) + "-" + sources[i].filename().string());
      fs::copy_file(sources[i], copy);
      sample_->inputs.push_back(copy);
      if (i >= sources.size() - icons.size()) sample_->icons.insert(copy);
    }
    // A traced page: many small closed outlines with corners and curves.
    WritePng(TextLikeImage(240, 90), Inputs() / "traced.png");
    const ProcessRun traced =
        RunVectorize({"traced.png", "-o", "traced.svg"}, Inputs(), folder_->Path() / "config");
    if (traced.exitCode == 0) sample_->inputs.push_back(Inputs() / "traced.svg");
    tracingError_ = traced.exitCode == 0 ? "" : traced.err;
    if (rsvg_.empty()) return;
    for (const fs::path& input : sample_->inputs) {
      if (std::optional<Rendering> rendering = Render(input, input.string() + ".png"))
        sample_->renderings.emplace(input, std::move(*rendering));
    }
  }

  static void TearDownTestSuite() {
    delete sample_;
    delete folder_;
  }

  void SetUp() override {
    if (sample_->inputs.empty())
      GTEST_SKIP() << "no drawings in " << kClipArtFolder
                   << ": install the Debian packages openclipart-svg and adwaita-icon-theme";
    ASSERT_TRUE(tracingError_.empty()) << "contorneum vectorize failed on the traced page: " << tracingError_;
    ASSERT_FALSE(rsvg_.empty()) << "rsvg-convert is missing: run scripts/install-dependencies";
  }

  static fs::path Home() { return folder_->Path() / "home"; }
  static fs::path Inputs() { return folder_->Path() / "inputs"; }

  // rsvg-convert at the file's own size.
  static std::optional<Rendering> Render(const fs::path& svg, const fs::path& png) {
    const ProcessRun run = RunProcess({rsvg_, "-o", png.string(), svg.string()}, ClientOptions(Home()));
    if (run.exitCode != 0) return std::nullopt;
    return ReadPngRendering(png);
  }

  static ProcessRun RunTool(const std::string& tool, const fs::path& input, const fs::path& output,
                            const std::vector<std::string>& options) {
    std::vector<std::string> argv{CONTORNEUM_CLI_PATH, tool, input.string(), "-o", output.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    ProcessOptions process;
    process.environment = {"PATH=/usr/bin:/bin",
                           "CONTORNEUM_CONFIG_DIR=" + (folder_->Path() / "config").string()};
    return RunProcess(argv, process);
  }

  static ScratchFolder* folder_;
  static Sample* sample_;
  static std::string rsvg_;
  static std::string tracingError_;
};

ScratchFolder* CorrectionToolsTest::folder_ = nullptr;
Sample* CorrectionToolsTest::sample_ = nullptr;
std::string CorrectionToolsTest::rsvg_;
std::string CorrectionToolsTest::tracingError_;

TEST_P(CorrectionToolsTest, RealDrawingsComeOutValidAndDrawnAlike) {
  const ToolCase& c = GetParam();
  const std::string xmllint = ClientProgram(CONTORNEUM_XMLLINT);
  const std::string inkscape = ClientProgram(CONTORNEUM_INKSCAPE);
  ASSERT_FALSE(xmllint.empty()) << "xmllint is missing: run scripts/install-dependencies";
  ASSERT_FALSE(inkscape.empty()) << "inkscape is missing: run scripts/install-dependencies";
  const fs::path outputs = folder_->Path() / c.tool;
  fs::create_directories(outputs);

  std::vector<fs::path> written;
  struct Worst {
    double difference = 0;
    std::string file = "-";
  };
  Worst worstDrawing, worstIcon;
  std::map<fs::path, std::pair<int32_t, int32_t>> renderedSizes;
  for (const fs::path& input : sample_->inputs) {
    SCOPED_TRACE(input.filename().string());
    const std::string bytes = ReadWholeFile(input);
    const fs::path output = outputs / input.filename();
    const ProcessRun run = RunTool(c.tool, input, output, c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(input), bytes) << "the input file was changed";
    ASSERT_TRUE(fs::exists(output));
    written.push_back(output);

    const ProcessRun lint = RunProcess({xmllint, "--noout", output.string()}, ClientOptions(Home()));
    EXPECT_EQ(lint.exitCode, 0) << lint.err;

    const auto original = sample_->renderings.find(input);
    if (original == sample_->renderings.end()) continue;  // rsvg-convert draws nothing of the input either
    const std::optional<Rendering> rendered = Render(output, outputs / (input.stem().string() + "-rsvg.png"));
    ASSERT_TRUE(rendered) << "rsvg-convert cannot draw the output";
    renderedSizes[output] = {rendered->width, rendered->height};
    const bool icon = sample_->icons.contains(input);
    const double bound = icon ? c.maxIconDifference : c.maxDifference;
    if (bound < 0) continue;
    const double difference = MeanDifference(original->second, *rendered);
    EXPECT_LE(difference, bound) << "the output draws something else than the input";
    Worst& worst = icon ? worstIcon : worstDrawing;
    if (difference >= worst.difference) worst = Worst{difference, input.filename().string()};
  }

  // Inkscape exports every output in one start, each beside its SVG.
  std::vector<std::string> argv{inkscape, "--export-type=png"};
  for (const fs::path& output : written) argv.push_back(output.string());
  const ProcessRun exported = RunProcess(argv, ClientOptions(Home()));
  EXPECT_FALSE(exported.timedOut);
  EXPECT_EQ(exported.exitCode, 0) << exported.err;
  for (const fs::path& output : written) {
    SCOPED_TRACE(output.filename().string());
    fs::path png = output;
    png.replace_extension(".png");
    const std::optional<Rendering> pixels = ReadPngRendering(png);
    ASSERT_TRUE(pixels) << "Inkscape exported no PNG: " << exported.err;
    // At 96 dpi both programs give the page its size in pixels, rounded
    // their own ways.
    const auto size = renderedSizes.find(output);
    if (size == renderedSizes.end()) continue;
    EXPECT_NEAR(pixels->width, size->second.first, 1);
    EXPECT_NEAR(pixels->height, size->second.second, 1);
  }

  std::printf(
      "%-9s %zu files; worst mean difference: drawings %.3f (%s, bound %.3f), icons %.3f (%s, bound %.3f)\n",
      c.tool, written.size(), worstDrawing.difference, worstDrawing.file.c_str(), c.maxDifference,
      worstIcon.difference, worstIcon.file.c_str(), c.maxIconDifference);
  RecordProperty("worst_drawing_difference", std::to_string(worstDrawing.difference));
  RecordProperty("worst_icon_difference", std::to_string(worstIcon.difference));
}

INSTANTIATE_TEST_SUITE_P(EachTool, CorrectionToolsTest, ::testing::ValuesIn(ToolCases()),
                         [](const ::testing::TestParamInfo<ToolCase>& info) {
                           return std::string(info.param.tool);
                         });

}  // namespace
}  // namespace contorneum::e2e
