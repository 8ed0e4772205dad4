// The options of contorneum vectorize as the command line parses them: the
// dependent defaults, the action's parameter block and the usage errors.
#include "cli/vectorize_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace contorneum::host {
namespace {

// The parameter is a reference to exactly five chars, four letters and the closing nul, so a key
// of another length doesn't compile.
constexpr uint32_t Key(const char (&text)[5]) {
  return static_cast<uint32_t>(FourCharCode(text));
}

// Runs both stages of the command line: splitting the arguments by the option specs, then checking
// them as vectorize options. A failure of either comes back as the same kind of status, so a test
// needn't know which stage refused. The 4 is the core count, which becomes the default for jobs.
StatusOr<VectorizeOptions> Parse(std::vector<std::string> arguments) {
  StatusOr<ParsedArguments> parsed = ParseArguments(arguments, VectorizeOptionSpecs());
  if (!parsed.ok()) return parsed.status();
  return ParseVectorizeOptions(parsed.value(), 4);
}

TEST(VectorizeOptionsTest, DependentDefaultsAndTheActionParameters) {
  // The method is 0 for bw, 1 for colors and 2 for mask; trap is 1 for Trap and 0 for Overlap.
  struct Case {
    std::vector<std::string> arguments;
    int32_t method;
    int32_t trap;
    bool white;
  };
  // The last field depends on the others: with trap, white stays false until --include-white is
  // given, while overlap turns it on without that option. The rows also cover both spellings of a
  // value, --method=colors and --method colors.
  const Case cases[] = {
      {{"in.png"}, 0, 1, false},
      {{"in.png", "--method", "mask"}, 2, 1, false},
      {{"in.png", "--method=colors"}, 1, 1, false},  // Trap by default, as the plug-in's defaults
      {{"in.png", "--method", "colors", "--nested", "trap"}, 1, 1, false},
      {{"in.png", "--method", "colors", "--nested", "trap", "--include-white"}, 1, 1, true},
      {{"in.png", "--nested", "overlap"}, 0, 0, true},  // Overlap implies Include White
      {{"in.png", "--include-white"}, 0, 1, true},
  };
  for (const Case& c : cases) {
    StatusOr<VectorizeOptions> options = Parse(c.arguments);
    ASSERT_TRUE(options.ok()) << options.message();
    const ParamValues values = VectorizeActionValues(options.value());
    // at() throws for a missing key and std::get for a wrong type, so the test also fails if an
    // entry is left out or changes its type.
    const auto method = std::get<EnumParam>(values.entries.at(Key("vmtd")));
    const auto nested = std::get<EnumParam>(values.entries.at(Key("vnst")));
    EXPECT_EQ(method.value, c.method) << c.arguments.back();
    EXPECT_EQ(nested.value, c.trap) << c.arguments.back();
    EXPECT_EQ(nested.displayName, c.trap ? "Trap" : "Overlap");
    EXPECT_EQ(std::get<bool>(values.entries.at(Key("vwhi"))), c.white) << c.arguments.back();
    // No row sets a tolerance or a dust limit, so these are the defaults, and they must be the
    // same whatever the method.
    EXPECT_EQ(std::get<RealParam>(values.entries.at(Key("vtol"))), (RealParam{1.5, "#Pxl"}));
    EXPECT_EQ(std::get<int32_t>(values.entries.at(Key("vmin"))), 8);
    // With no colour count and no palette given, the two keys are absent altogether instead of
    // holding a zero or a blank, even with --method colors.
    EXPECT_FALSE(values.entries.contains(Key("vncl")));
    EXPECT_FALSE(values.entries.contains(Key("vpal")));
  }
}

TEST(VectorizeOptionsTest, ColoursPalettesAndMaskColour) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "contorneum-palettes";
  std::filesystem::create_directories(folder);
  // Three formats hold the same two colours, so one expected string fits them all. The differences
  // are deliberate: decimal and hex (0 128 255 is 0080ff), upper and lower case, with and without
  // the hash sign, leading spaces, a tab, comments and a blank line.
  const std::pair<const char*, const char*> files[] = {
      {"p.gpl", "GIMP Palette\nName: Two\n#\n255 0 0 Red\n  0 128 255\tBlue\n"},
      {"p.json", R"({"colors": ["#FF0000", "0080ff"]})"},
      {"p.txt", "// two\n#ff0000\n\n#0080FF\n"},
  };
  for (const auto& [name, text] : files) {
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before the palette is loaded.
    std::ofstream(folder / name) << text;
    StatusOr<VectorizeOptions> options =
        Parse({"in.png", "--method", "colors", "--palette", (folder / name).string()});
    ASSERT_TRUE(options.ok()) << name << ": " << options.message();
    // Loading is a step of its own between parsing and building the parameters: it works on the
    // parsed options, and VectorizeActionValues then reads the colours from that same object.
    ASSERT_TRUE(LoadPaletteFile(options.value()).ok()) << name;
    const ParamValues values = VectorizeActionValues(options.value());
    EXPECT_EQ(std::get<std::string>(values.entries.at(Key("vpal"))), "#ff0000 #0080ff") << name;
  }
  StatusOr<VectorizeOptions> counted = Parse({"in.png", "--method", "colors", "--colors", "12"});
  ASSERT_TRUE(counted.ok());
  EXPECT_EQ(std::get<int32_t>(VectorizeActionValues(counted.value()).entries.at(Key("vncl"))), 12);
  // The mask colour travels under the same key as a palette, as a single entry, and is also turned
  // to lower case.
  StatusOr<VectorizeOptions> mask = Parse({"in.png", "--method", "mask", "--mask-color", "#00FF00"});
  ASSERT_TRUE(mask.ok());
  EXPECT_EQ(std::get<std::string>(VectorizeActionValues(mask.value()).entries.at(Key("vpal"))), "#00ff00");
  std::filesystem::remove_all(folder);
}

TEST(VectorizeOptionsTest, OutputsAndJobs) {
  // The option comes before the input here, so out.pdf must go to -o and not into the inputs. A
  // precision of 0 is a real value and must not be mistaken for one left out, which would give 2.
  StatusOr<VectorizeOptions> options = Parse({"-o", "out.pdf", "in.png", "--precision", "0", "--jobs", "3"});
  ASSERT_TRUE(options.ok()) << options.message();
  EXPECT_EQ(options->output, "out.pdf");
  EXPECT_EQ(options->inputs, std::vector<std::string>{"in.png"});
  EXPECT_EQ(options->precision, 0);
  EXPECT_EQ(options->jobs, 3);
  // The value may be joined to the short option, so -o- names the output "-". It is refused
  // because two inputs can't share it.
  StatusOr<VectorizeOptions> defaults = Parse({"a.png", "b.png", "-o-"});
  EXPECT_FALSE(defaults.ok()) << "one output for two inputs";
  defaults = Parse({"a.png", "b.png"});
  ASSERT_TRUE(defaults.ok());
  EXPECT_EQ(defaults->jobs, 4);  // one per core, as the caller counts them
  EXPECT_EQ(defaults->precision, 2);
}

TEST(VectorizeOptionsTest, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;  // a part of it
  };
  // Several rows sit just outside a limit: 1 and 51 colours for a range from 2 to 50, a tolerance
  // of 0, zero jobs. With 1.5x the number must fill the whole value, not just its start. Options
  // that belong to one method are refused with another instead of being ignored.
  const Case cases[] = {
      {{}, "no input"},
      {{"in.png", "--method", "lines"}, "--method takes bw, colors or mask"},
      {{"in.png", "--tolerance", "0"}, "--tolerance"},
      {{"in.png", "--tolerance", "1.5x"}, "--tolerance"},
      {{"in.png", "--ignore-dust", "-1"}, "--ignore-dust"},
      {{"in.png", "--nested", "stack"}, "--nested takes trap or overlap"},
      {{"in.png", "--colors", "5"}, "--colors needs --method colors"},
      {{"in.png", "--method", "colors", "--colors", "1"}, "from 2 to 50"},
      {{"in.png", "--method", "colors", "--colors", "51"}, "from 2 to 50"},
      {{"in.png", "--mask-color", "#ff0000"}, "--mask-color needs --method mask"},
      {{"in.png", "--method", "mask", "--mask-color", "red"}, "#rrggbb"},
      {{"in.png", "--precision", "9"}, "--precision"},
      {{"in.png", "--jobs", "0"}, "--jobs"},
      {{"in.png", "-o", "out.png"}, "name it .svg, .pdf or .eps"},
      {{"in.png", "-o", "a.svg", "--output-dir", "d"}, "not both"},
      {{"in.png", "-o"}, "-o needs a value"},
      {{"-", "-"}, "only once"},
      {{"in.png", "-x"}, "unknown option -x"},
      {{"in.png", "--format", "png"}, "--format takes svg, pdf or eps"},
  };
  for (const Case& c : cases) {
    StatusOr<VectorizeOptions> options = Parse(c.arguments);
    ASSERT_FALSE(options.ok()) << c.message;
    // Only the telling part is matched, so the rest of the wording can change without breaking the
    // test.
    EXPECT_NE(options.message().find(c.message), std::string::npos) << options.message();
  }
}

}  // namespace
}  // namespace contorneum::host
