// contorneum vectorize, run as a user runs it: exit codes, refusals, and a
// plug-in failure that leaves no output behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "process_run.h"

namespace contorneum::host {
namespace {

using process_testing::ProcessRun;
using process_testing::ReadFile;
using process_testing::RunProcess;

// A 4 by 4 black and white image: a bar and a dot.
constexpr const char* kImage = "P1\n4 4\n0 1 1 0\n1 1 1 1\n0 1 1 0\n0 0 0 0\n";

// Each test works in its own folder under the temp directory, named after the test, so two tests
// running at once don't meet in the same files. The config folder sits beside the work folder, not
// in it, which keeps WorkFiles() down to inputs and outputs.
class VectorizeCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(testing::TempDir()) /
              ("contorneum-vectorize-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short never reaches TearDown, and its old outputs would show up in
    // WorkFiles(), so the folder is emptied before it is filled.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "config");
    std::filesystem::create_directories(folder_ / "work");
    std::ofstream(folder_ / "work" / "a.pbm") << kImage;
    std::ofstream(folder_ / "work" / "b.pbm") << kImage;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs contorneum vectorize in the work folder, with a clean environment.
  ProcessRun Vectorize(std::vector<std::string> arguments) {
    // The order matters: the program, then the optional --plugin pair, then the word vectorize,
    // then the arguments of the test. Without the macro the command line carries no --plugin at
    // all.
    std::vector<std::string> argv{CONTORNEUM_CLI_PATH};
#ifdef CONTORNEUM_PLUGIN_MODULE_PATH
    argv.insert(argv.end(), {"--plugin", CONTORNEUM_PLUGIN_MODULE_PATH});
#endif
    argv.push_back("vectorize");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment{"PATH=/usr/bin:/bin",
                                         "CONTORNEUM_CONFIG_DIR=" + (folder_ / "config").string()};
    return RunProcess(std::move(argv), std::move(environment), folder_, folder_ / "work");
  }

  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "work"))
      names.push_back(entry.path().filename());
    // directory_iterator gives its entries in no set order, so the sort is what lets a test
    // compare the result with a written list. Names that start with a dot are listed too, and the
    // check for leftover temporaries relies on that.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;
};

TEST_F(VectorizeCliTest, UsageErrorsExitWithTwoAndWriteNothing) {
  // The image goes under an .svg name on purpose. The default output swaps the extension for .svg,
  // as a.pbm gives a.svg, so for this input the output would be the input itself.
  std::ofstream(folder_ / "work" / "c.svg") << kImage;
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // Each message is only a part of what stderr must hold. The row with ./a.pbm is turned down for
  // its extension, the one with c.svg for landing on its own input.
  const Case cases[] = {
      {{}, "no input image given"},
      {{"a.pbm", "--method", "lines"}, "--method takes bw, colors or mask"},
      {{"a.pbm", "--bogus"}, "unknown option --bogus"},
      {{"a.pbm", "-o", "./a.pbm.svg", "--output-dir", "."}, "not both"},
      {{"c.svg"}, "refusing to overwrite the input c.svg"},
      {{"a.pbm", "-o", "./a.pbm"}, "name it .svg, .pdf or .eps"},
      {{"a.pbm", "b.pbm", "--format", "pdf", "-o", "x.pdf"}, "-o names one output"},
      {{"a.pbm", "--max-pixels", "zero"}, "pixel limit"},
  };
  for (const Case& c : cases) {
    const ProcessRun run = Vectorize(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("contorneum vectorize --help"), std::string::npos);
  }
  // Checked once after all the rows: the input that was at risk still has its bytes, and the
  // folder lists the three inputs and nothing else, so no refused run left an output.
  EXPECT_EQ(ReadFile(folder_ / "work" / "c.svg"), kImage);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"a.pbm", "b.pbm", "c.svg"}));

  // Help that was asked for is a success: it exits with 0 and is looked for on stdout, where the
  // usage errors above go to stderr with exit 2.
  const ProcessRun help = Vectorize({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--keep-raster"), std::string::npos);
}

TEST_F(VectorizeCliTest, EveryInputEndsInAWholeOutputOrAMessageAndNothing) {
  // Whether or not the plug-in can vectorize yet, each input either gives a
  // complete SVG or the plug-in's error line, exit 1 and no file at all.
  for (const char* jobs : {"1", "2"}) {
    // The failing input comes last and the two good ones first, with one job and then with two, so
    // the same rules are held with and without parallel work.
    const ProcessRun run = Vectorize({"a.pbm", "b.pbm", "missing.pbm", "--jobs", jobs, "--stats"});
    EXPECT_EQ(run.exitCode, 1) << run.err;  // missing.pbm fails in any case
    EXPECT_NE(run.err.find("missing.pbm"), std::string::npos) << run.err;
    for (const char* name : {"a", "b"}) {
      const std::filesystem::path output = folder_ / "work" / (std::string(name) + ".svg");
      if (std::filesystem::exists(output)) {
        // rfind with position 0 can match only at the start, so this asks whether the file begins
        // with the XML declaration.
        EXPECT_EQ(ReadFile(output).rfind("<?xml", 0), 0u);
        EXPECT_NE(run.out.find(std::string(name) + ".pbm: "), std::string::npos) << run.out;
      } else {
        EXPECT_NE(run.err.find("Contorneum Error: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(std::string(name) + ".pbm: not vectorized"), std::string::npos) << run.err;
      }
    }
    // Messages come in input order, whatever order the workers finish in.
    EXPECT_LT(run.err.find("missing.pbm"), run.err.size());
    // The order can be compared only when both names are there. For an absent name find returns
    // npos, the largest value, and the check would fail even though b.pbm alone had an error.
    if (run.err.find("a.pbm") != std::string::npos && run.err.find("b.pbm") != std::string::npos) {
      EXPECT_LT(run.err.find("a.pbm"), run.err.find("b.pbm"));
    }
    for (const std::string& name : WorkFiles())
      EXPECT_NE(name.front(), '.') << "a temporary was left: " << name;
    // The outputs are cleared so that the round with two jobs can't pass on files from the first.
    // Removing a file that doesn't exist is no error.
    std::filesystem::remove(folder_ / "work" / "a.svg");
    std::filesystem::remove(folder_ / "work" / "b.svg");
  }
}

// Trap gathers each colour's regions into one compound path: the file holds
// a path per colour, however many regions there are.
TEST_F(VectorizeCliTest, StatsCountRegionsAndThePathsTheFileHolds) {
  struct Case {
    std::vector<std::string> options;
    int regions, paths, colours;
  };
  // In kImage the eight black pixels form one region, and white has three: the two single-pixel
  // top corners and the strip around the bottom. That makes 4 regions in 2 colours. Trap joins
  // them into 2 paths, one per colour, while overlap keeps a path for each region, so 4.
  const Case cases[] = {
      {{"--include-white", "--ignore-dust", "0"}, 4, 2, 2},
      {{"--nested", "overlap", "--ignore-dust", "0"}, 4, 4, 2},
  };
  for (const Case& c : cases) {
    // Both rows write a.svg, so the second run must also succeed with an output of that name
    // already in place.
    std::vector<std::string> arguments{"a.pbm", "--stats", "-o", "a.svg"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProcessRun run = Vectorize(arguments);
    // Unlike the test before, this one needs a plug-in that really vectorizes, as the statistics
    // compared below are those of a successful run.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string expected =
        "a.pbm: " + std::to_string(c.regions) + " regions, " + std::to_string(c.paths) + " paths, ";
    // The line must start with the input's name and the two counts. The colours are searched for
    // separately, so other figures may stand between them and the paths.
    EXPECT_EQ(run.out.rfind(expected, 0), 0u) << run.out;
    EXPECT_NE(run.out.find(", " + std::to_string(c.colours) + " colours, "), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace contorneum::host
