// The options of the correction-tool commands as the command line parses them:
// each tool's defaults, the preferences they become, and the usage errors.
#include "cli/tool_options.h"

#include <gtest/gtest.h>

#include <variant>

namespace contorneum::host {
namespace {

StatusOr<ToolOptions> Parse(const CorrectionTool& tool, std::vector<std::string> arguments) {
  // The specifications depend on the tool, so an option that belongs to another tool already fails
  // here. A failure of either step reaches the caller in the same way, and the tests need not know
  // which step found it.
  StatusOr<ParsedArguments> parsed = ParseArguments(arguments, ToolOptionSpecs(tool));
  if (!parsed.ok()) return parsed.status();
  return ParseToolOptions(tool, parsed.value());
}

// The preferences a run puts, as "Key=value" texts.
std::vector<std::string> Preferences(const CorrectionTool& tool, const ToolOptions& options) {
  // The store starts out empty, so whatever it holds afterwards was put there by the call below.
  PreferenceStore store;
  PutToolPreferences(tool, options, store);
  std::vector<std::string> texts;
  for (const auto& [prefix, keys] : store.values()) {
    // Every value must be filed under this one prefix; another one is reported but its keys are
    // still listed.
    EXPECT_EQ(prefix, "ContorneumPrefs");
    for (const auto& [key, value] : keys) {
      if (const double* real = std::get_if<double>(&value)) {
        // The stream's default format drops trailing zeros, so 10.0 becomes "10" and 1.5 stays
        // "1.5", which is how the table of expected texts spells them.
        std::ostringstream text;
        text << key << '=' << *real;
        texts.push_back(text.str());
      } else if (const bool* flag = std::get_if<bool>(&value)) {
        texts.push_back(key + (*flag ? "=true" : "=false"));
      } else {
        // A value of any other type adds a failure and no text, so it cannot slip past the
        // comparison unnoticed.
        ADD_FAILURE() << key << " is neither a real nor a boolean";
      }
    }
  }
  // The texts come in the order in which the store yields its keys, which is why the expected
  // lists are sorted by key.
  return texts;
}

TEST(ToolOptionsTest, DefaultsAndGivenSettingsBecomeThePluginsPreferences) {
  struct Case {
    const CorrectionTool* tool;
    std::vector<std::string> arguments;
    std::vector<std::string> preferences;  // sorted by key
  };
  // The rows also vary the spelling of the options: a value after a blank, after an equals sign as
  // in --tolerance=0, directly attached as in -oout.svg, and the long form --output. The limits 0
  // and 90 are accepted. For an alignment with --angle 45 the preferences carry just the flag that
  // a reference angle is in use, not the angle.
  const Case cases[] = {
      {&kSimplifyPath, {"in.svg", "-o", "out.svg"}, {"SuppPointsTolerance=0.15"}},
      {&kSimplifyPath, {"in.svg", "-o", "out.svg", "--tolerance", "2.5"}, {"SuppPointsTolerance=2.5"}},
      {&kSimplifyPath, {"in.svg", "-o", "out.svg", "--tolerance=0"}, {"SuppPointsTolerance=0"}},
      {&kSmoothPoints, {"in.svg", "-o", "out.svg"}, {"SmoothTolerance=10"}},
      {&kSmoothPoints, {"in.svg", "-oout.svg", "--max-angle", "90"}, {"SmoothTolerance=90"}},
      {&kSharpenCorners, {"in.svg", "--output", "out.svg"}, {"SharpenMinAngle=20", "SharpenTolerance=1.5"}},
      {&kSharpenCorners,
       {"in.svg", "-o", "out.svg", "--tolerance", "3", "--min-angle", "45"},
       {"SharpenMinAngle=45", "SharpenTolerance=3"}},
      {&kAlignPoints,
       {"in.svg", "-o", "out.svg"},
       {"AlignPointTolerance=1.5", "AlignPointUseRefAngle=false"}},
      {&kAlignPoints,
       {"in.svg", "-o", "out.svg", "--angle", "45", "--tolerance", "0.5"},
       {"AlignPointTolerance=0.5", "AlignPointUseRefAngle=true"}},
      {&kRightDrawing, {"in.svg", "-o", "out.svg"}, {}},
  };
  for (const Case& c : cases) {
    // The command and its last argument name the row in the message of any failure below.
    SCOPED_TRACE(std::string(c.tool->command) + " " + c.arguments.back());
    StatusOr<ToolOptions> options = Parse(*c.tool, c.arguments);
    ASSERT_TRUE(options.ok()) << options.message();
    EXPECT_EQ(options->input, "in.svg");
    EXPECT_EQ(options->output, "out.svg");
    // The lists must be equal as a whole, so a preference too many fails as well; the tool without
    // settings of its own has to put none.
    EXPECT_EQ(Preferences(*c.tool, options.value()), c.preferences);
  }
}

TEST(ToolOptionsTest, ScopeAndRunOptions) {
  StatusOr<ToolOptions> options = Parse(kSimplifyPath, {"-", "-o", "-", "--select", "a,b,a", "--marquee",
                                                        "1,-2.5,3e1,+4", "--stats", "--precision", "6"});
  ASSERT_TRUE(options.ok()) << options.message();
  EXPECT_EQ(options->input, "-");
  EXPECT_EQ(options->output, "-");
  // An id given twice is kept once, at its first place, so "a,b,a" becomes a, b.
  EXPECT_EQ(options->selectIds, (std::vector<std::string>{"a", "b"}));
  // The marquee is optional, so its presence is settled before the fields are read.
  ASSERT_TRUE(options->marquee.has_value());
  EXPECT_EQ(options->marquee->x0, 1);
  EXPECT_EQ(options->marquee->y0, -2.5);
  // Numbers may have a sign, a fraction or an exponent: 3e1 is read as 30 and +4 as 4.
  EXPECT_EQ(options->marquee->x1, 30);
  EXPECT_EQ(options->marquee->y1, 4);
  EXPECT_TRUE(options->stats);
  EXPECT_FALSE(options->dryRun);
  EXPECT_EQ(options->precision, 6);

  // A dry run needs no output. The same line without --dry-run is refused with "no output given",
  // as the table of errors below shows.
  StatusOr<ToolOptions> dry = Parse(kRightDrawing, {"in.svg", "--dry-run"});
  ASSERT_TRUE(dry.ok()) << dry.message();
  EXPECT_TRUE(dry->dryRun);
  EXPECT_FALSE(dry->output.has_value());
  // A precision that is not given takes the shared default instead of staying unset.
  EXPECT_EQ(dry->precision, kDefaultToolOutputPrecision);
}

TEST(ToolOptionsTest, UsageErrorsSayWhatIsWrong) {
  struct Case {
    const CorrectionTool* tool;
    std::vector<std::string> arguments;
    std::string message;  // a part of the failure
  };
  // Several rows sit just past a limit or a count: 90.5 degrees where 90 is still taken, and three
  // or five numbers where the marquee needs four. The texts "nan" and "inf" read as numbers in C++
  // but are refused here, and so are an empty value and the empty id in the middle of "a,,b".
  const Case cases[] = {
      {&kSimplifyPath, {"-o", "out.svg"}, "no input document"},
      {&kSimplifyPath, {"a.svg", "b.svg", "-o", "out.svg"}, "one input document at a time"},
      {&kSimplifyPath, {"in.svg"}, "no output given"},
      {&kSimplifyPath, {"in.svg", "-o", "out.png"}, "cannot tell the format of \"out.png\""},
      {&kSimplifyPath, {"in.svg", "-o", "a.svg", "--output", "b.svg"}, "the output is given twice"},
      {&kSimplifyPath, {"in.svg", "-o"}, "option -o needs a value"},
      {&kSimplifyPath, {"in.svg", "-x", "-o", "out.svg"}, "unknown option -x"},
      {&kSimplifyPath, {"in.svg", "-o", "out.svg", "--tolerance", "-1"}, "--tolerance takes an area"},
      {&kSimplifyPath, {"in.svg", "-o", "out.svg", "--tolerance", "abc"}, "not \"abc\""},
      {&kSimplifyPath, {"in.svg", "-o", "out.svg", "--tolerance", "nan"}, "--tolerance"},
      {&kSmoothPoints,
       {"in.svg", "-o", "out.svg", "--max-angle", "90.5"},
       "--max-angle takes degrees from 0 to 90"},
      {&kSharpenCorners, {"in.svg", "-o", "out.svg", "--min-angle", "-1"}, "--min-angle"},
      {&kSharpenCorners, {"in.svg", "-o", "out.svg", "--tolerance", "1e9"}, "--tolerance takes a distance"},
      {&kAlignPoints, {"in.svg", "-o", "out.svg", "--angle", "x"}, "--angle takes degrees"},
      {&kAlignPoints, {"in.svg", "-o", "out.svg", "--tolerance", ""}, "--tolerance"},
      {&kSimplifyPath, {"in.svg", "-o", "out.svg", "--select", "a,,b"}, "--select takes ids"},
      {&kSimplifyPath, {"in.svg", "-o", "out.svg", "--select", ""}, "--select takes ids"},
      {&kSimplifyPath, {"in.svg", "-o", "out.svg", "--marquee", "1,2,3"}, "--marquee takes four numbers"},
      {&kSimplifyPath, {"in.svg", "-o", "out.svg", "--marquee", "1,2,3,4,5"}, "--marquee takes four numbers"},
      {&kSimplifyPath, {"in.svg", "-o", "out.svg", "--marquee", "1,2,3,inf"}, "--marquee takes four numbers"},
      {&kSimplifyPath, {"in.svg", "-o", "out.svg", "--precision", "9"}, "--precision takes a whole number"},
  };
  for (const Case& c : cases) {
    StatusOr<ToolOptions> options = Parse(*c.tool, c.arguments);
    // Stopping here matters because the message of a successful result would say nothing about the
    // row.
    ASSERT_FALSE(options.ok()) << c.tool->command << " " << c.arguments.back();
    EXPECT_NE(options.message().find(c.message), std::string::npos) << options.message();
  }
}

TEST(ToolOptionsTest, EachToolTakesOnlyItsOwnSettings) {
  struct Case {
    const CorrectionTool* tool;
    std::string option;
  };
  // Each option here is one that some other tool does take, apart from the last row, where the
  // tool has no such setting at all.
  const Case cases[] = {
      {&kSimplifyPath, "--max-angle"}, {&kSmoothPoints, "--tolerance"}, {&kSharpenCorners, "--angle"},
      {&kAlignPoints, "--min-angle"},  {&kRightDrawing, "--tolerance"},
  };
  for (const Case& c : cases) {
    // The value 1 would be acceptable wherever the option exists, so only the name of the option
    // can cause the failure.
    StatusOr<ToolOptions> options = Parse(*c.tool, {"in.svg", "-o", "out.svg", c.option, "1"});
    ASSERT_FALSE(options.ok()) << c.tool->command << " " << c.option;
    // The whole message is compared, so no hint or value may follow the name of the option.
    EXPECT_EQ(options.message(), "unknown option " + c.option);
  }
}

}  // namespace
}  // namespace contorneum::host
