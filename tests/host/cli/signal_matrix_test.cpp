// Every way a run can be stopped, at every stage: SIGINT, SIGTERM, SIGHUP and
// a second SIGINT, sent to the process alone or to its whole group (as a
// terminal's Ctrl-C is), while the input is read, while the image is traced
// and while the output is written, with one process and with --jobs workers.
// Every cell ends the same way: exit 128 + signal, a message, no process of
// the group left, no temporary, and no output unless it was complete before
// the stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "stoppable_process.h"

namespace contorneum::host {
namespace {

using process_testing::CreationWatch;
using process_testing::LaunchOptions;
using process_testing::OpenFifoOnceRead;
using process_testing::ReadWhole;
using process_testing::StoppableProcess;

enum class Stage { kReading, kTracing, kWriting };
struct Stop {
  int signal;
  bool twice;  // a second one once the first was taken
  const char* name;
};
constexpr Stop kStops[] = {{SIGINT, false, "SIGINT"},
                           {SIGTERM, false, "SIGTERM"},
                           {SIGHUP, false, "SIGHUP"},
                           {SIGINT, true, "SIGINTx2"}};

// Black and white squares of 4 pixels, at random: many small regions, so that
// tracing takes a while.
std::string SquaresNoise(int32_t side, uint32_t seed) {
  std::string image = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
  std::mt19937 random(seed);
  std::vector<char> squares(static_cast<size_t>(side / 4 + 1) * (side / 4 + 1));
  for (char& square : squares) square = (random() & 1) != 0 ? '\xff' : '\0';
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) image += squares[static_cast<size_t>(y / 4) * (side / 4 + 1) + x / 4];
  return image;
}

// Light grey noise: nothing to trace, but an embedded image that takes a
// while to write.
std::string LightNoise(int32_t side, uint32_t seed) {
  std::string image = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
  std::mt19937 random(seed);
  for (int64_t i = 0; i < int64_t{side} * side; ++i) image += static_cast<char>(200 + random() % 56);
  return image;
}

using Cell = std::tuple<int, bool, Stage, int>;  // stop, whole group, stage, jobs

class SignalMatrixTest : public ::testing::TestWithParam<Cell> {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(testing::TempDir()) / ("contorneum-signals-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "config");
    std::filesystem::create_directories(folder_ / "work");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

TEST_P(SignalMatrixTest, EndsWithTheSignalsCodeAMessageAndNothingUnfinished) {
  const auto [stopIndex, wholeGroup, stage, jobs] = GetParam();
  const Stop& stop = kStops[stopIndex];
  const std::filesystem::path work = folder_ / "work";
  const std::vector<std::string> inputs =
      jobs > 1 ? std::vector<std::string>{"a.pgm", "b.pgm"} : std::vector<std::string>{"a.pgm"};
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (stage == Stage::kReading) {
      ASSERT_EQ(mkfifo((work / inputs[i]).c_str(), 0600), 0);
    } else {
      std::ofstream(work / inputs[i], std::ios::binary)
          << (stage == Stage::kTracing ? SquaresNoise(640, 1 + i) : LightNoise(1200, 1 + i));
    }
  }

  LaunchOptions options;
  options.argv = {CONTORNEUM_CLI_PATH};
#ifdef CONTORNEUM_PLUGIN_MODULE_PATH
  options.argv.insert(options.argv.end(), {"--plugin", CONTORNEUM_PLUGIN_MODULE_PATH});
#endif
  options.argv.insert(options.argv.end(),
                      {"vectorize", "--jobs", std::to_string(jobs), "--ignore-dust", "0"});
  if (stage == Stage::kWriting) options.argv.push_back("--keep-raster");
  options.argv.insert(options.argv.end(), inputs.begin(), inputs.end());
  options.environment = {"PATH=/usr/bin:/bin", "CONTORNEUM_CONFIG_DIR=" + (folder_ / "config").string()};
  options.workFolder = work;
  options.stdoutPath = folder_ / "stdout";
  // Standard error is a pseudo-terminal: the progress bar is the sign that
  // tracing has begun.

  CreationWatch watch(work);
  StoppableProcess process(options);
  ASSERT_TRUE(process.started());
  std::vector<int> writers;
  switch (stage) {
    case Stage::kReading:
      // Every input has a reader and half a header: each read is waiting.
      for (const std::string& input : inputs) {
        const int fd = OpenFifoOnceRead(work / input);
        ASSERT_GE(fd, 0) << input;
        ASSERT_EQ(write(fd, "P5\n64", 5), 5);
        writers.push_back(fd);
      }
      break;
    case Stage::kTracing:
      ASSERT_TRUE(process.WaitForTerminalText("%")) << process.ErrorText();
      break;
    case Stage::kWriting:
      ASSERT_TRUE(watch.WaitFor(".a.svg.", process)) << process.ErrorText();
      break;
  }
  process.Signal(stop.signal, wholeGroup);
  if (stop.twice) {
    ASSERT_TRUE(process.WaitUntilDelivered(stop.signal));
    process.Signal(stop.signal, wholeGroup);
  }

  const int exitCode = process.Wait();
  for (int fd : writers) close(fd);
  const std::string err = process.ErrorText();
  EXPECT_EQ(exitCode, 128 + stop.signal) << err;
  EXPECT_NE(err.find(std::string("stopped by ") + (stop.signal == SIGINT ? "SIGINT" : stop.name)),
            std::string::npos)
      << err;
  EXPECT_TRUE(process.GroupGone()) << "a worker was left";
  for (const auto& entry : std::filesystem::directory_iterator(work)) {
    const std::string name = entry.path().filename();
    EXPECT_FALSE(name.starts_with(".")) << "temporary " << name << " was left";
    if (!name.ends_with(".svg")) continue;
    // Only the writing stage can have finished an output before the stop,
    // and what it kept is whole.
    EXPECT_EQ(stage, Stage::kWriting) << name << " was written";
    const std::string svg = ReadWhole(entry.path());
    EXPECT_TRUE(svg.ends_with("</svg>\n")) << name << " is not whole";
  }
}

std::string CellName(const testing::TestParamInfo<Cell>& info) {
  const auto [stopIndex, wholeGroup, stage, jobs] = info.param;
  const char* stages[] = {"Reading", "Tracing", "Writing"};
  return std::string(kStops[stopIndex].name) + (wholeGroup ? "_Group_" : "_Process_") +
         stages[static_cast<int>(stage)] + "_Jobs" + std::to_string(jobs);
}

INSTANTIATE_TEST_SUITE_P(Stops, SignalMatrixTest,
                         testing::Combine(testing::Range(0, 4), testing::Bool(),
                                          testing::Values(Stage::kReading, Stage::kTracing, Stage::kWriting),
                                          testing::Values(1, 2)),
                         CellName);

}  // namespace
}  // namespace contorneum::host
