// The correction-tool commands run as a user runs them, on small SVG files
// whose answers are known: the scope rules, --dry-run, --stats, standard input
// and output, and the refusals that keep the input and the output whole.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "process_run.h"

namespace contorneum::host {
namespace {

using process_testing::ProcessRun;
using process_testing::ReadFile;
using process_testing::RunProcess;

// Two straight lines, each with a collinear middle anchor that Simplify Path
// removes at any tolerance; "row" has five anchors 20 apart.
constexpr const char* kLines =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <path id="first" d="M10 10 L50 10 L90 10" fill="none" stroke="#000000"/>
  <g id="group">
    <path id="second" d="M10 50 L50 50 L90 50" fill="none" stroke="#ff0000"/>
  </g>
  <path id="row" d="M10 90 L30 90 L50 90 L70 90 L90 90" fill="none" stroke="#0000ff"/>
</svg>
)";

// The attributes of every element that has an id, as the file holds them.
std::map<std::string, std::string> ElementsById(const std::string& svg) {
  // A text that does not parse is reported as a failure but does not stop the helper, so the map
  // then holds whatever elements could still be found.
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(svg.c_str())) << svg;
  std::map<std::string, std::string> elements;
  // The search goes to any depth, so "second" is found inside "group", and both get an entry of
  // their own.
  for (pugi::xpath_node found : document.select_nodes("//*[@id]")) {
    std::ostringstream text;
    // Printing covers the whole subtree: the text of "group" contains that of "second" and changes
    // along with it. Raw format adds no indentation and the parser drops text made of white space
    // alone, so a file that is merely indented differently still compares equal, while a changed
    // attribute value does not.
    found.node().print(text, "", pugi::format_raw);
    elements[found.node().attribute("id").value()] = text.str();
  }
  return elements;
}

// The anchors of a path's d, counted by its commands' end points.
int AnchorCount(const std::string& svg, const std::string& id) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(svg.c_str()));
  // The id is pasted between single quotes in the XPath expression, so it must not contain an
  // apostrophe itself.
  const pugi::xml_node path = document.select_node(("//*[@id='" + id + "']").c_str()).node();
  EXPECT_FALSE(path.empty()) << id;
  const std::string d = path.attribute("d").value();
  int count = 0;
  // Counting letters works because each of these commands ends in exactly one anchor: "M10 10 L50
  // 10 L90 10" gives 3. It relies on the letter being written out for every anchor, and a closing
  // Z adds nothing.
  for (char c : d) count += (c == 'M' || c == 'L' || c == 'C' || c == 'm' || c == 'l' || c == 'c') ? 1 : 0;
  return count;
}

class ToolCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the name of the running test, so tests of this fixture that run at the
    // same time in separate processes do not share files.
    folder_ =
        std::filesystem::path(testing::TempDir()) /
        ("contorneum-tools-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // What an interrupted earlier run left behind goes first; otherwise the exact listings taken
    // with WorkFiles would include it.
    std::filesystem::remove_all(folder_);
    // The configuration has its own folder beside the work folder, so nothing stored there shows
    // up in WorkFiles.
    std::filesystem::create_directories(folder_ / "config");
    std::filesystem::create_directories(folder_ / "work");
    Write("lines.svg", kLines);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void Write(const std::string& name, const std::string& text) {
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before a command can read it.
    std::ofstream(folder_ / "work" / name) << text;
  }
  std::string Work(const std::string& name) const { return ReadFile(folder_ / "work" / name); }

  // Runs contorneum with a clean environment in the work folder; stdin reads
  // the work file input when given.
  ProcessRun Run(std::vector<std::string> arguments, const std::string& input = {}) {
    // The order is the program, the plug-in option when the build defines a module path, and then
    // the command with its arguments, so a test passes only what follows the program's global
    // options.
    std::vector<std::string> argv{CONTORNEUM_CLI_PATH};
#ifdef CONTORNEUM_PLUGIN_MODULE_PATH
    argv.insert(argv.end(), {"--plugin", CONTORNEUM_PLUGIN_MODULE_PATH});
#endif
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The command gets these two variables and not the ones of the shell that runs the tests, so a
    // developer's own settings cannot change a result.
    std::vector<std::string> environment{"PATH=/usr/bin:/bin",
                                         "CONTORNEUM_CONFIG_DIR=" + (folder_ / "config").string()};
    const std::filesystem::path work = folder_ / "work";
    // The parameter input is the name of a file in the work folder, not its text. Without one,
    // standard input is /dev/null, so a command that reads it by mistake meets the end of the file
    // at once instead of waiting for a terminal.
    return RunProcess(std::move(argv), std::move(environment), folder_, work,
                      input.empty() ? std::filesystem::path("/dev/null") : work / input);
  }

  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    // The listing does not descend: a subfolder appears as one name, such as "sub". The iterator
    // promises no order, hence the sort, which lets tests compare with a fixed list.
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "work"))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Set anew in SetUp for each test; the helpers above depend on it.
  std::filesystem::path folder_;
};

TEST_F(ToolCliTest, UsageErrorsExitWithTwoAndWriteNothing) {
  struct Case {
    // The first argument must be the command's name, because the loop also looks for it in the
    // error text.
    std::vector<std::string> arguments;
    const char* message;
  };
  // Most rows name out.svg, so a command that wrote in spite of its error would leave a file to be
  // found after the loop. The row with "first,nothing" shows that one unknown id refuses the whole
  // run although the other exists, and the last row fails because the drawing holds no selection
  // and no marquee is given.
  const Case cases[] = {
      {{"simplify", "lines.svg"}, "no output given"},
      {{"simplify", "lines.svg", "-o", "out.svg", "--tolerance", "-0.1"}, "--tolerance takes an area"},
      {{"smooth", "lines.svg", "-o", "out.svg", "--max-angle", "100"},
       "--max-angle takes degrees from 0 to 90"},
      {{"sharpen", "lines.svg", "-o", "out.svg", "--min-angle", "x"}, "--min-angle"},
      {{"align", "lines.svg", "-o", "out.svg", "--angle", ""}, "--angle"},
      {{"right", "lines.svg", "-o", "out.svg", "--tolerance", "1"}, "unknown option --tolerance"},
      {{"simplify", "lines.svg", "-o", "out.svg", "--select", "first,nothing"},
       "no element has the id \"nothing\""},
      {{"simplify", "lines.svg", "-o", "out.svg", "--marquee", "1,2,3"}, "--marquee takes four numbers"},
      {{"simplify", "lines.svg", "-o", "lines.svg"}, "refusing to overwrite the input lines.svg"},
      {{"simplify", "lines.svg", "-o", "./sub/../lines.svg"}, "refusing to overwrite the input"},
      {{"right", "lines.svg", "-o", "out.svg"}, "no points to put on an axis"},
  };
  // The path ./sub/../lines.svg leads to the input only if sub exists, since the system walks
  // through each folder it names.
  std::filesystem::create_directories(folder_ / "work" / "sub");
  for (const Case& c : cases) {
    const ProcessRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Calling rfind with position 0 can match only at the very start, so a result of 0 means that
    // the text begins with the given words. The same test for a prefix is used throughout.
    EXPECT_EQ(run.err.rfind("contorneum", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.arguments[0] + ": "), std::string::npos) << run.err;
  }
  // Both checks come after the loop and so cover every row: the input is byte for byte what SetUp
  // wrote, and nothing stands beside it except the folder made above.
  EXPECT_EQ(Work("lines.svg"), kLines);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"lines.svg", "sub"}));
}

// The same file under another name (a hard link, a symbolic link) is the
// input too.
TEST_F(ToolCliTest, TheOutputIsNeverTheInputUnderAnyName) {
  // A hard link has a path of its own that no resolving of links turns into lines.svg, so
  // comparing paths is not enough to refuse it; the two names have to be recognised as one file.
  std::filesystem::create_hard_link(folder_ / "work" / "lines.svg", folder_ / "work" / "hard.svg");
  // The target of the link is relative and is looked up from the folder that holds the link, which
  // is the work folder.
  std::filesystem::create_symlink("lines.svg", folder_ / "work" / "soft.svg");
  for (const char* output : {"hard.svg", "soft.svg"}) {
    const ProcessRun run = Run({"simplify", "lines.svg", "-o", output});
    EXPECT_EQ(run.exitCode, 2) << output;
    EXPECT_NE(run.err.find("refusing to overwrite the input"), std::string::npos) << run.err;
  }
  // A write through either name would show up here, as both lead to the same content.
  EXPECT_EQ(Work("lines.svg"), kLines);
}

TEST_F(ToolCliTest, HelpNamesEveryToolsSettingsAndDefaults) {
  struct Case {
    const char* command;
    // Each text must appear somewhere in the help of its command; their order and the wording
    // around them stay free.
    std::vector<const char*> texts;
  };
  const Case cases[] = {
      {"simplify", {"--tolerance AREA", "(default 0.15)", "Hausdorff"}},
      {"smooth", {"--max-angle DEG", "(default 10)"}},
      {"sharpen", {"--tolerance DIST", "(default 1.5)", "--min-angle DEG", "(default 20)"}},
      {"align", {"--tolerance DIST", "--angle DEG", "10000"}},
      {"right", {"--marquee", "contorneum:anchors"}},
  };
  for (const Case& c : cases) {
    const ProcessRun run = Run({c.command, "--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* text : c.texts)
      EXPECT_NE(run.out.find(text), std::string::npos) << c.command << ": " << text;
  }
  const ProcessRun list = Run({"--help"});
  // The two spaces before the name tie the match to an indented entry of the list, so a command
  // mentioned in the middle of a sentence does not count.
  for (const char* command : {"simplify", "smooth", "sharpen", "align", "right"})
    EXPECT_NE(list.out.find(std::string("  ") + command), std::string::npos) << command;
}

TEST_F(ToolCliTest, EveryToolRunsOverTheWholeDocumentByDefault) {
  // The command "right" is left out because it needs selected points and ends with exit code 2 on
  // this drawing.
  for (const char* tool : {"simplify", "smooth", "sharpen", "align"}) {
    const ProcessRun run = Run({tool, "lines.svg", "-o", "out.svg", "--stats"});
    // Every tool writes to the same out.svg. Stopping at a failed run keeps the checks below from
    // reading the file that the tool before it left.
    ASSERT_EQ(run.exitCode, 0) << tool << ": " << run.err;
    // The drawing has 3 + 3 + 5 = 11 anchors. The number after the arrow stays open because it
    // depends on the tool.
    EXPECT_EQ(run.out.rfind("lines.svg: anchors 11 -> ", 0), 0u) << tool << ": " << run.out;
    const std::map<std::string, std::string> elements = ElementsById(Work("out.svg"));
    for (const char* id : {"first", "group", "second", "row"})
      EXPECT_TRUE(elements.contains(id)) << tool << ": " << id;
    // The run's own selection stays out of the file.
    EXPECT_EQ(Work("out.svg").find("contorneum:"), std::string::npos) << tool;
  }
}

TEST_F(ToolCliTest, StatsOfACollinearMiddleAnchorRemoved) {
  Write("one.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
  <path id="p" d="M10 10 L50 10 L90 10" fill="none" stroke="#000000"/>
</svg>
)");
  // The anchor at 50,10 lies on the straight line from 10,10 to 90,10, so removing it leaves the
  // shape as it was: 3 anchors become 2, one change in all, and a largest distance of 0. The
  // number of reshaped anchors is not fixed by the test.
  const ProcessRun run = Run({"simplify", "one.svg", "-o", "out.svg", "--stats"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The end anchors stay; the curve between them may take handles.
  EXPECT_EQ(run.out.rfind("one.svg: anchors 3 -> 2, changes 1 (moved 0, added 0, removed 1), reshaped ", 0),
            0u)
      << run.out;
  EXPECT_NE(run.out.find(", paths changed 1, largest distance 0\n"), std::string::npos) << run.out;
  EXPECT_EQ(AnchorCount(Work("out.svg"), "p"), 2);
}

TEST_F(ToolCliTest, SelectLimitsTheWorkAndLeavesEverythingElseAsItWas) {
  struct Case {
    const char* select;
    // Ids of the paths that must lose anchors; for "group" that is the path inside it and not the
    // group itself.
    std::vector<std::string> changed;  // the rest must come out as they went in
  };
  const Case cases[] = {
      {"first", {"first"}},
      {"group", {"second"}},  // what is inside a selected group
      {"second,row", {"second", "row"}},
  };
  // The input goes through the same parsing and printing as the output, so a difference between
  // the two maps comes from the element and not from the way it is written down.
  const std::map<std::string, std::string> input = ElementsById(kLines);
  for (const Case& c : cases) {
    const ProcessRun run = Run({"simplify", "lines.svg", "-o", "out.svg", "--select", c.select});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string output = Work("out.svg");
    const std::map<std::string, std::string> elements = ElementsById(output);
    // The group is not compared, because its text includes "second" and therefore changes whenever
    // that path does.
    for (const char* id : {"first", "second", "row"}) {
      const bool changed = std::find(c.changed.begin(), c.changed.end(), id) != c.changed.end();
      ASSERT_TRUE(elements.contains(id)) << id << " in\n" << output;
      if (changed) {
        // It is enough that anchors went: "first" and "second" can only drop below 3, and "row"
        // below 5.
        EXPECT_LT(AnchorCount(output, id), AnchorCount(kLines, id)) << c.select << ": " << id;
      } else {
        EXPECT_EQ(elements.at(id), input.at(id)) << c.select << ": " << id;
      }
    }
    // No lock of the run is left behind.
    EXPECT_EQ(output.find("sodipodi:insensitive"), std::string::npos) << output;
  }
}

// Simplify Path's marquee selects whole anchors: around the middle anchor of
// "row" it removes that one and no other.
TEST_F(ToolCliTest, MarqueeSelectsByTheToolsRules) {
  const std::map<std::string, std::string> input = ElementsById(kLines);
  // The box spans 45 to 55 across and 85 to 95 down. Of all the anchors only the middle one of
  // "row", at 50,90, lies inside; the one of "second" at 50,50 has the same x but is too high up.
  // "row" therefore goes from 5 anchors to 4, although without a marquee it would go down to 2.
  const ProcessRun run =
      Run({"simplify", "lines.svg", "-o", "out.svg", "--marquee", "45,85,55,95", "--stats"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string output = Work("out.svg");
  EXPECT_EQ(AnchorCount(output, "row"), 4);
  EXPECT_NE(run.out.find("changes 1 (moved 0, added 0, removed 1)"), std::string::npos) << run.out;
  const std::map<std::string, std::string> elements = ElementsById(output);
  EXPECT_EQ(elements.at("first"), input.at("first"));
  EXPECT_EQ(elements.at("second"), input.at("second"));
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(output.c_str()));
  // The count alone would not tell which anchor went. No other coordinate of "row" contains the
  // digits 30, 50 or 70, so searching the text for them shows that the neighbours stayed and the
  // middle one is gone.
  const std::string d = document.select_node("//*[@id='row']").node().attribute("d").value();
  EXPECT_NE(d.find("30"), std::string::npos) << d;
  EXPECT_NE(d.find("70"), std::string::npos) << d;
  EXPECT_EQ(d.find("50"), std::string::npos) << d;
}

TEST_F(ToolCliTest, DryRunReportsAndWritesNothing) {
  // The report is expected here although --stats is not given: a dry run prints it by itself.
  const ProcessRun run = Run({"simplify", "lines.svg", "-o", "out.svg", "--dry-run"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Five anchors go: one each from "first" and "second" and three from "row", which leaves two on
  // each path and 6 in all.
  EXPECT_EQ(run.out.rfind("lines.svg: anchors 11 -> 6, changes 5 (moved 0, added 0, removed 5)", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("; dry run, nothing written\n"), std::string::npos) << run.out;
  // An output was named, yet no file may appear under that name.
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"lines.svg"}));
}

TEST_F(ToolCliTest, StandardInputToStandardOutput) {
  // The first dash stands for standard input, which the last argument connects to lines.svg, and
  // the second for standard output.
  const ProcessRun run = Run({"simplify", "-", "-o", "-", "--stats"}, "lines.svg");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Here the captured standard output is itself the SVG document, so it is read directly instead
  // of a file.
  EXPECT_EQ(AnchorCount(run.out, "row"), 2);
  // The report leaves standard output to the document.
  EXPECT_NE(run.err.find("(standard input): anchors 11 -> 6"), std::string::npos) << run.err;
  // A dash must not be taken for a file name, which would leave a file called "-" in the work
  // folder.
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"lines.svg"}));
}

std::string Gunzip(const std::string& bytes) {
  z_stream stream{};
  // In zlib, 15 is the largest window and adding 16 asks for a gzip header and trailer in place of
  // zlib's own, so data in another wrapping is rejected.
  EXPECT_EQ(inflateInit2(&stream, 16 + 15), Z_OK);
  // The buffer has a fixed size of 1 MiB. A document that unpacks to more would not reach the end
  // of the stream, and the check of inflate below would fail.
  std::string out(1 << 20, '\0');
  // The cast only meets the type of the field; inflate reads its input and does not write to it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // The whole input and a large enough buffer are given at once, so a single call has to reach the
  // end of the stream; a cut-off file gives another result.
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  // Cuts the unused zeros off the end of the buffer, which would otherwise become part of the
  // text.
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

TEST_F(ToolCliTest, OutputsByExtensionAndCompressedInput) {
  ASSERT_EQ(Run({"simplify", "lines.svg", "-o", "out.svgz"}).exitCode, 0);
  const std::string packed = Work("out.svgz");
  // The two bytes read next must exist, so a shorter file stops the test here.
  ASSERT_GE(packed.size(), 2u);
  // A gzip file starts with the bytes 1f 8b, which tells it from an SVG file saved as plain text
  // under the same name.
  EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8b);
  EXPECT_EQ(AnchorCount(Gunzip(packed), "row"), 2);

  // The compressed output reads back as input.
  const ProcessRun again = Run({"simplify", "out.svgz", "-o", "again.svg", "--stats"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // The input has been simplified already, so a second pass finds its 6 anchors and has nothing
  // left to change.
  EXPECT_NE(again.out.find("anchors 6 -> 6, changes 0"), std::string::npos) << again.out;

  ASSERT_EQ(Run({"simplify", "lines.svg", "-o", "out.pdf"}).exitCode, 0);
  // Only the signature at the start is looked at, which is enough to show that the extension chose
  // the format.
  EXPECT_EQ(Work("out.pdf").rfind("%PDF", 0), 0u);
}

// An output that is a folder is refused before any work, and a write that
// cannot complete (its folder does not exist) fails: neither leaves anything
// behind.
TEST_F(ToolCliTest, AFailedWriteLeavesNoPartialFile) {
  std::filesystem::create_directories(folder_ / "work" / "taken.svg");
  // Exit code 2 marks a command line that is refused, and 1, as in the second run below, a run
  // that was accepted and then failed.
  const ProcessRun refused = Run({"simplify", "lines.svg", "-o", "taken.svg"});
  EXPECT_EQ(refused.exitCode, 2) << refused.err;
  EXPECT_NE(refused.err.find("taken.svg"), std::string::npos) << refused.err;
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "work" / "taken.svg"));

  const ProcessRun failed = Run({"simplify", "lines.svg", "-o", "missing/out.svg"});
  EXPECT_EQ(failed.exitCode, 1) << failed.err;
  EXPECT_EQ(failed.err.rfind("contorneum: ", 0), 0u) << failed.err;
  // The folder "missing" is not in the list, so the command does not create the folders that an
  // output path lacks.
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"lines.svg", "taken.svg"}));
}

TEST_F(ToolCliTest, AnUnreadableInputFailsWithItsName) {
  // The text breaks off inside a tag, so the file can be opened but not parsed, while missing.svg
  // cannot be opened at all. Both end with exit code 1, since the command line itself is in order.
  Write("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><path");
  for (const char* input : {"broken.svg", "missing.svg"}) {
    const ProcessRun run = Run({"smooth", input, "-o", "out.svg"});
    EXPECT_EQ(run.exitCode, 1) << input;
    EXPECT_EQ(run.err.rfind(std::string("contorneum: ") + input + ": ", 0), 0u) << run.err;
  }
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"broken.svg", "lines.svg"}));
}

// The d of the element with id, as numbers.
std::vector<double> Numbers(const std::string& svg, const std::string& id) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(svg.c_str()));
  std::string d = document.select_node(("//*[@id='" + id + "']").c_str()).node().attribute("d").value();
  // Commands and commas become blanks, so "M20 100 L180 94.4" reads as 20, 100, 180, 94.4. The e
  // of an exponent would be blanked as well, so the coordinates must be written without one.
  for (char& c : d) {
    if (std::isalpha(static_cast<unsigned char>(c)) || c == ',') c = ' ';
  }
  std::istringstream stream(d);
  std::vector<double> numbers;
  // Reading ends at the first text that is not a number, or at the end. A path of straight lines
  // gives x and y in turn, two numbers for each anchor.
  for (double value = 0; stream >> value;) numbers.push_back(value);
  return numbers;
}

// A drawing 2 degrees askew whose bottom edge (two anchors) is selected in
// the file, and two wandering lines: one alignment each.
constexpr const char* kAskew =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:contorneum="urn:contorneum:svg:1" width="200" height="200">
  <path id="edge" d="M20 100 L180 94.4 L180 20" fill="none" stroke="#000" contorneum:selected="true" contorneum:anchors="1 1 0"/>
  <path id="wobble" d="M10 150 L40 150.3 L70 149.8 L100 150.2 L130 150" fill="none" stroke="#000"/>
  <path id="wobble2" d="M10 180 L40 180.3 L70 179.8 L100 180.2 L130 180" fill="none" stroke="#000"/>
</svg>
)";

TEST_F(ToolCliTest, RightDrawingPutsTheSelectedPointsOnAnAxis) {
  Write("askew.svg", kAskew);
  const ProcessRun run = Run({"right", "askew.svg", "-o", "out.svg"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<double> edge = Numbers(Work("out.svg"), "edge");
  // Three anchors with two numbers each; any curve would add the coordinates of its handles. The
  // size also has to hold before the elements are read by index.
  ASSERT_EQ(edge.size(), 6u);
  // These are the y values of the first two anchors, 100 and 94.4 in the input, a slope of about 2
  // degrees.
  EXPECT_NEAR(edge[1], edge[3], 0.01);  // the selected anchors share their y
  // Everything turned, the line too.
  EXPECT_NE(Numbers(Work("out.svg"), "wobble"), Numbers(kAskew, "wobble"));

  // Without a selection in the file, the marquee names the points.
  Write("plain.svg", std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">
  <path id="edge" d="M20 100 L180 94.4 L180 20" fill="none" stroke="#000"/>
</svg>
)"));
  const ProcessRun refused = Run({"right", "plain.svg", "-o", "plain-out.svg"});
  // The drawing is the same edge without its selection attributes, so there is no point to turn
  // by, and the message has to name the option that helps.
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("--marquee"), std::string::npos) << refused.err;
}

TEST_F(ToolCliTest, AlignSearchesAndAlignsUntilNothingIsLeft) {
  Write("askew.svg", kAskew);
  const ProcessRun run =
      Run({"align", "askew.svg", "-o", "out.svg", "--select", "wobble,wobble2", "--stats"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The 13 anchors are 3 of "edge" and 5 of each line. Each line keeps its two ends, which move,
  // and loses the three between them: 4 moved and 6 removed make 10 changes, and 3 + 2 + 2 = 7
  // anchors remain.
  EXPECT_NE(run.out.find("anchors 13 -> 7, changes 10 (moved 4, added 0, removed 6)"), std::string::npos)
      << run.out;
  // Four numbers are two anchors joined by a straight line.
  EXPECT_EQ(Numbers(Work("out.svg"), "wobble").size(), 4u);
  EXPECT_EQ(Numbers(Work("out.svg"), "wobble2").size(), 4u);
  // "edge" is selected in the file, but --select decides what is worked on, so it comes out
  // unchanged, its selection attributes included.
  EXPECT_EQ(ElementsById(Work("out.svg")).at("edge"), ElementsById(kAskew).at("edge"));

  // With a reference angle of 0 the line comes out horizontal.
  const ProcessRun level =
      Run({"align", "askew.svg", "-o", "level.svg", "--select", "wobble", "--angle", "0"});
  ASSERT_EQ(level.exitCode, 0) << level.err;
  const std::vector<double> wobble = Numbers(Work("level.svg"), "wobble");
  ASSERT_EQ(wobble.size(), 4u);
  // The y values of the two remaining anchors, which must agree for a horizontal line.
  EXPECT_NEAR(wobble[1], wobble[3], 1e-3);
}

}  // namespace
}  // namespace contorneum::host
