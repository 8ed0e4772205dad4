// contorneum vectorize as a scheduler drives it, through the executable: shards
// that cover a list once, reruns that finish a killed run without repeating
// work, the exit codes of --keep-going, the report against the outputs, and
// outputs that do not depend on --jobs, --shard, the order or the day.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "process_run.h"
#include "stoppable_process.h"

namespace contorneum::host {
namespace {

using process_testing::kBound;
using process_testing::LaunchOptions;
using process_testing::OpenFifoOnceRead;
using process_testing::ProcessRun;
using process_testing::ReadFile;
using process_testing::RunProcess;
using process_testing::StoppableProcess;

// Discs of ink on paper, a few per image: small, quick, and each image its own.
std::string Discs(int32_t side, uint32_t seed) {
  // A seed gives the same image on each call, since the sequence of mt19937 is fixed by the
  // standard and only % is applied to it. The remainder by side / 4 needs a side of at least 4.
  std::mt19937 random(seed);
  struct Disc {
    int32_t x, y, r;
  };
  std::vector<Disc> discs;
  // The seed picks 3 to 6 discs. With side 24 the radius is 2 plus a remainder by 6, so 2 to 7
  // pixels. The braces fix the order of the three draws as x, y, r.
  for (int i = 0; i < 3 + static_cast<int>(seed % 4); ++i)
    discs.push_back({static_cast<int32_t>(random() % side), static_cast<int32_t>(random() % side),
                     2 + static_cast<int32_t>(random() % (side / 4))});
  std::string image = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      bool ink = false;
      // A pixel is ink if it lies in at least one disc, edge included; squared distances keep the
      // test in whole numbers. Centres lie inside the image, but a disc may run over its border.
      for (const Disc& d : discs) ink = ink || (x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) <= d.r * d.r;
      image += ink ? '\0' : '\xff';
    }
  }
  return image;
}

// Squares of 4 pixels at random: many regions, so that tracing takes a while.
std::string Squares(int32_t side, uint32_t seed) {
  std::string image = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
  std::mt19937 random(seed);
  // The extra cell covers a side that 4 does not divide: side 10 has pixels 8 and 9 in cell 2, and
  // 10 / 4 + 1 gives the three cells needed.
  const int32_t cells = side / 4 + 1;
  std::vector<char> squares(static_cast<size_t>(cells) * cells);
  for (char& square : squares) square = (random() & 1) != 0 ? '\xff' : '\0';
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) image += squares[static_cast<size_t>(y / 4) * cells + x / 4];
  return image;
}

// A report that does not exist reads as no lines, so a caller may poll for one that a run has yet
// to create.
std::vector<nlohmann::json> ReadReport(const std::filesystem::path& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    // accept is asked first because parse throws on bad text. A bad line fails the test, but is
    // left out and the reading goes on.
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    if (nlohmann::json::accept(line)) lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

// Every file below folder (hidden ones too) and its bytes, by relative path.
std::map<std::string, std::string> Tree(const std::filesystem::path& folder) {
  // Keys are relative to folder, so the trees of two output folders compare equal when their files
  // do. The map also sorts them, which takes the order of the directory walk out of the
  // comparison.
  std::map<std::string, std::string> files;
  // The iterator would throw on a missing folder; here it counts as an empty tree.
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(folder).string()] = ReadFile(entry.path());
  }
  return files;
}

class BatchCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs of the suite side by side apart.
    folder_ =
        std::filesystem::path(testing::TempDir()) /
        ("contorneum-batch-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left, so that old reports and
    // outputs cannot be read as this test's.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "config");
    std::filesystem::create_directories(folder_ / "work");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path work() const { return folder_ / "work"; }

  // count images in work/scans/<book>/page<k>.pgm (two books, so that the
  // names repeat and only the folders keep the outputs apart), and their list.
  std::vector<std::string> MakeScans(int count, int32_t side = 24) {
    // Image i goes to book i % 2 and page i / 2, so image 5 is scans/book1/page2.pgm. The list
    // therefore alternates between the books and is not in path order, which the tests on order
    // rely on.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      const std::string name =
          "scans/book" + std::to_string(i % 2) + "/page" + std::to_string(i / 2) + ".pgm";
      std::filesystem::create_directories((work() / name).parent_path());
      // The seed i + 1 differs for each image. The temporary stream closes at the end of the
      // statement, so the file is complete before a run reads it.
      std::ofstream(work() / name, std::ios::binary) << Discs(side, static_cast<uint32_t>(i + 1));
      names.push_back(name);
    }
    WriteList("list", names);
    return names;
  }

  // Names are written as given, relative to work(), which is also where the runs are started. The
  // list is flushed and closed on return.
  void WriteList(const std::string& file, const std::vector<std::string>& names) {
    std::ofstream list(work() / file);
    for (const std::string& name : names) list << name << '\n';
  }

  // The order counts: --plugin stands before the subcommand, and the test's own arguments follow
  // it.
  std::vector<std::string> Argv(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{CONTORNEUM_CLI_PATH};
#ifdef CONTORNEUM_PLUGIN_MODULE_PATH
    argv.insert(argv.end(), {"--plugin", CONTORNEUM_PLUGIN_MODULE_PATH});
#endif
    argv.push_back("vectorize");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }
  // Built from nothing rather than from the test's own environment, so scheduler variables or
  // SOURCE_DATE_EPOCH set around the suite are not in it. A test that needs one passes it in
  // extra.
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> environment{"PATH=/usr/bin:/bin",
                                         "CONTORNEUM_CONFIG_DIR=" + (folder_ / "config").string()};
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
  }

  ProcessRun Vectorize(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {}) {
    return RunProcess(Argv(arguments), Environment(environment), folder_, work());
  }

  std::filesystem::path folder_;
};

TEST_F(BatchCliTest, ShardsCoverEveryInputExactlyOnceAndMakeTheSameOutputs) {
  const std::vector<std::string> names = MakeScans(13);
  std::map<std::string, std::string> reference;
  // With 13 images, 13 shards is one for each image, and 20 leaves at least seven shards without
  // an input; those must still exit with 0.
  for (int count : {1, 2, 3, 5, 13, 20}) {
    SCOPED_TRACE("N = " + std::to_string(count));
    const std::string out = "out" + std::to_string(count);
    std::filesystem::create_directories(work() / out);
    // A multiset, because a set would hide an input that two shards both took.
    std::multiset<std::string> seen;
    for (int index = 0; index < count; ++index) {
      const std::string report = out + "-" + std::to_string(index) + ".jsonl";
      const ProcessRun run =
          Vectorize({"--files-from", "list", "--output-dir", out, "--shard",
                     std::to_string(index) + "/" + std::to_string(count), "--report", report, "--jobs", "2"});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      for (const nlohmann::json& line : ReadReport(work() / report)) {
        seen.insert(line["input"].get<std::string>());
        EXPECT_EQ(line["shard"], std::to_string(index) + "/" + std::to_string(count));
      }
    }
    // Equal multisets rule out both a missing input and a repeated one, whichever shard took it.
    EXPECT_EQ(seen, std::multiset<std::string>(names.begin(), names.end()));
    // The manifest's folders are kept under the output folder.
    const std::map<std::string, std::string> outputs = Tree(work() / out);
    EXPECT_EQ(outputs.size(), names.size());
    EXPECT_TRUE(outputs.contains("scans/book1/page0.svg"));
    // The first count is 1, so the reference is the unsharded result that the later counts are
    // held against.
    if (reference.empty()) reference = outputs;
    // EXPECT_TRUE on the comparison keeps the contents of all the files out of a failure message.
    EXPECT_TRUE(outputs == reference) << "the outputs depend on the sharding";
  }
}

TEST_F(BatchCliTest, AutomaticShardsFollowTheScheduler) {
  MakeScans(4);
  struct Case {
    std::vector<std::string> environment;
    const char* shard;  // nothing: a usage error
  };
  // The expected index is (id - min) / step: id 10 from 0 in steps of 5 gives 2, and id 1 from 1
  // gives 0. The refused cases are an index of 3 among 3 shards, which end at 2, an index without
  // a count, and no variables at all.
  const Case cases[] = {
      {{"SLURM_ARRAY_TASK_ID=2", "SLURM_ARRAY_TASK_COUNT=3"}, "2/3"},
      // --array=1-3: ids from 1.
      {{"SLURM_ARRAY_TASK_ID=1", "SLURM_ARRAY_TASK_MIN=1", "SLURM_ARRAY_TASK_COUNT=3"}, "0/3"},
      // --array=0-10:5: ids 0, 5 and 10.
      {{"SLURM_ARRAY_TASK_ID=10", "SLURM_ARRAY_TASK_MIN=0", "SLURM_ARRAY_TASK_STEP=5",
        "SLURM_ARRAY_TASK_COUNT=3"},
       "2/3"},
      {{"JOB_COMPLETION_INDEX=3", "JOB_COMPLETIONS=4"}, "3/4"},
      {{"SLURM_ARRAY_TASK_ID=3", "SLURM_ARRAY_TASK_COUNT=3"}, nullptr},
      {{"JOB_COMPLETION_INDEX=0"}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.empty() ? "no variables" : c.environment.front());
    // Runs append to a report, so lines left by the case before would carry that case's shard.
    std::filesystem::remove(work() / "r.jsonl");
    const ProcessRun run = Vectorize(
        {"--files-from", "list", "--shard", "auto", "--report", "r.jsonl", "--stats"}, c.environment);
    if (c.shard == nullptr) {
      EXPECT_EQ(run.exitCode, 2) << run.err;
      EXPECT_NE(run.err.find("--shard auto: "), std::string::npos) << run.err;
      continue;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<nlohmann::json> lines = ReadReport(work() / "r.jsonl");
    // Without this check an empty report would pass, as the loop below would compare nothing.
    ASSERT_FALSE(lines.empty());
    // The report must name the shard that was worked out, not the word auto.
    for (const nlohmann::json& line : lines) EXPECT_EQ(line["shard"], c.shard);
  }
}

TEST_F(BatchCliTest, OutputsAreTheSameWhateverTheJobsTheOrderAndTheDay) {
  const std::vector<std::string> names = MakeScans(6);
  // The same names from last to first, so that the inputs are taken up in another order.
  WriteList("reversed", std::vector<std::string>(names.rbegin(), names.rend()));
  for (const char* format : {"svg", "pdf", "eps"}) {
    SCOPED_TRACE(format);
    const ProcessRun first = Vectorize({"--files-from", "list", "--output-dir", std::string("a-") + format,
                                        "--format", format, "--jobs", "1"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // A second later, in the other order, three at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // The pause before this run is longer than a second, so a time written to the second would
    // differ between the two sets of outputs.
    const ProcessRun second = Vectorize({"--files-from", "reversed", "--output-dir",
                                         std::string("b-") + format, "--format", format, "--jobs", "3"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::map<std::string, std::string> a = Tree(work() / (std::string("a-") + format));
    // Two empty trees would also compare equal, so the count is checked first.
    EXPECT_EQ(a.size(), names.size());
    EXPECT_TRUE(a == Tree(work() / (std::string("b-") + format)));
    // Equal bytes alone could still hide a date that both runs share, such as one without a time
    // of day.
    for (const auto& [name, bytes] : a) EXPECT_EQ(bytes.find("CreationDate"), std::string::npos) << name;
  }
  // SOURCE_DATE_EPOCH names the date, as reproducible builds ask.
  struct Case {
    const char* output;
    const char* date;
  };
  // Both strings are 1700000000 seconds after the epoch in UTC, 14 November 2023 at 22:13:20, each
  // in its format's own notation.
  for (const Case& c : {Case{"dated.pdf", "/CreationDate (20231114221320Z)"},
                        Case{"dated.eps", "%%CreationDate: Tue Nov 14 22:13:20 2023\n"}}) {
    const ProcessRun run = Vectorize({names[0], "-o", c.output}, {"SOURCE_DATE_EPOCH=1700000000"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(ReadFile(work() / c.output).find(c.date), std::string::npos) << c.output;
  }
}

// A run killed (SIGKILL, the whole group, as a node failure or the memory
// killer ends it) in the middle and run again with --skip-existing ends with
// what a clean run makes, and redoes only what the kill left undone.
TEST_F(BatchCliTest, AKilledRunRerunWithSkipExistingEndsAsACleanRunWithoutRepeatingWork) {
  std::vector<std::string> names;
  for (int i = 0; i < 16; ++i) {
    const std::string name = "in/scan" + std::to_string(i) + ".pgm";
    std::filesystem::create_directories(work() / "in");
    std::ofstream(work() / name, std::ios::binary) << Squares(160, static_cast<uint32_t>(i + 1));
    names.push_back(name);
  }
  WriteList("list", names);
  std::filesystem::create_directories(work() / "clean");
  std::filesystem::create_directories(work() / "out");
  // --skip-existing is given to the first runs too, though they find nothing to skip: an output
  // made without it lacks the record that a later run checks, and the rerun would then redo
  // everything.
  const std::vector<std::string> common{"--files-from", "list",   "--skip-existing",
                                        "--keep-going", "--jobs", "2"};
  // Works on a copy of common, so the clean, the killed and the second run differ only in their
  // folder and report.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> arguments = common;
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
  };
  ASSERT_EQ(Vectorize(with({"--output-dir", "clean"})).exitCode, 0);
  const std::map<std::string, std::string> clean = Tree(work() / "clean");
  // Shows that the reference is complete before the interrupted run is measured against it.
  ASSERT_EQ(clean.size(), names.size());

  LaunchOptions launch;
  launch.argv = Argv(with({"--output-dir", "out", "--report", "killed.jsonl"}));
  launch.environment = Environment();
  launch.workFolder = work();
  launch.stdoutPath = folder_ / "killed-stdout";
  launch.stderrPath = folder_ / "killed-stderr";
  {
    StoppableProcess process(launch);
    ASSERT_TRUE(process.started());
    const auto until = std::chrono::steady_clock::now() + kBound;
    // Waits for four report lines, which puts the kill after some outputs are finished and, with
    // 16 inputs, before the last. kBound ends the wait if the run makes no progress; the count of
    // outputs below then fails.
    while (std::chrono::steady_clock::now() < until && ReadReport(work() / "killed.jsonl").size() < 4)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    process.Signal(SIGKILL, true);
    // A death by signal is reported as a shell does it, 128 plus the number: 137 for SIGKILL.
    EXPECT_EQ(process.Wait(), 128 + SIGKILL);
  }
  // What the kill left: whole outputs (each one a clean run's), and perhaps
  // the temporaries being written, which nothing takes for an output.
  std::map<std::string, std::string> left;
  for (const auto& [name, bytes] : Tree(work() / "out")) {
    if (std::filesystem::path(name).filename().string().front() == '.') continue;
    // at throws for a name the clean run did not make, so an unexpected file fails the test as
    // surely as wrong bytes do.
    EXPECT_EQ(bytes, clean.at(name)) << name;
    left[name] = bytes;
  }
  // An output must be in place before its report line is written, so four lines mean at least four
  // whole files.
  ASSERT_GE(left.size(), 4u);
  ASSERT_LT(left.size(), names.size()) << "the run ended before the kill";
  // Bytes cannot show whether a file was made again, since a new one would be identical. A file
  // that replaces another by renaming has a different inode, so the numbers are kept for
  // comparison after the rerun.
  std::map<std::string, ino_t> inodes;
  for (const auto& [name, bytes] : left) {
    struct stat status {};
    ASSERT_EQ(stat((work() / "out" / name).c_str(), &status), 0);
    inodes[name] = status.st_ino;
  }

  const ProcessRun rerun = Vectorize(with({"--output-dir", "out", "--report", "rerun.jsonl"}));
  ASSERT_EQ(rerun.exitCode, 0) << rerun.err;
  std::map<std::string, std::string> finished;
  for (const auto& [name, bytes] : Tree(work() / "out")) {
    // Temporaries left by the kill may still be there, and are passed over as before.
    if (std::filesystem::path(name).filename().string().front() != '.') finished[name] = bytes;
  }
  EXPECT_TRUE(finished == clean) << "the rerun did not end as a clean run";
  // Only what was missing was vectorized again; the rest was not rewritten.
  const std::vector<nlohmann::json> lines = ReadReport(work() / "rerun.jsonl");
  // Skipped inputs are reported too, so the rerun has a line for each of the 16.
  EXPECT_EQ(lines.size(), names.size());
  for (const nlohmann::json& line : lines) {
    // Turns out/in/scan3.svg into in/scan3.svg, the form of the keys in left.
    const std::string output =
        std::filesystem::path(line["output"].get<std::string>()).lexically_relative("out");
    EXPECT_EQ(line["status"], left.contains(output) ? "skipped" : "vectorized") << output;
  }
  for (const auto& [name, inode] : inodes) {
    struct stat status {};
    ASSERT_EQ(stat((work() / "out" / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_ino, inode) << name << " was written again";
  }
}

// What makes an output stale: the record inside it must match the input's
// bytes and every setting that changes the output.
TEST_F(BatchCliTest, SkipExistingRedoesWhatAnotherInputOrOtherSettingsMade) {
  MakeScans(2);
  const std::vector<std::string> base{"scans/book0/page0.pgm", "-o",       "page.svg",
                                      "--skip-existing",       "--report", "r.jsonl"};
  // Runs once with the options added and returns the status reported. The checks inside are EXPECT
  // because ASSERT needs a function that returns nothing; a report without exactly one line gives
  // a text that matches no expected status.
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> arguments = base;
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::filesystem::remove(work() / "r.jsonl");
    const ProcessRun result = Vectorize(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<nlohmann::json> lines = ReadReport(work() / "r.jsonl");
    return lines.size() == 1 ? lines[0]["status"].get<std::string>() : std::string("no report");
  };
  struct Case {
    const char* change;
    std::function<void()> make;
    std::vector<std::string> options;
    const char* status;
  };
  // The cases build on each other and must stay in this order: each finds the page.svg that the
  // one before left. "Back to the first" is redone because the file then holds tolerance 2,
  // although the same settings were used earlier.
  const Case cases[] = {
      {"first run", [] {}, {}, "vectorized"},
      {"nothing changed", [] {}, {}, "skipped"},
      {"another tolerance", [] {}, {"--tolerance", "2"}, "vectorized"},
      {"back to the first", [] {}, {}, "vectorized"},
      {"another precision", [] {}, {"--precision", "3"}, "vectorized"},
      {"the same again", [] {}, {"--precision", "3"}, "skipped"},
      {"other input bytes",
       [&] {
         // The path stays the same and only the bytes change, so a check by name would miss it.
         // Without overwrite_existing, copy_file would throw on the existing file.
         std::filesystem::copy_file(work() / "scans/book1/page0.pgm", work() / "scans/book0/page0.pgm",
                                    std::filesystem::copy_options::overwrite_existing);
       },
       {"--precision", "3"},
       "vectorized"},
      {"an output made without the record",
       [&] {
         // Same input and settings as the next run, but without --skip-existing, so only the
         // record is missing. A failed ASSERT leaves just this lambda, and the case still goes on
         // to its run.
         ASSERT_EQ(Vectorize({"scans/book0/page0.pgm", "-o", "page.svg", "--precision", "3"}).exitCode, 0);
       },
       {"--precision", "3"},
       "vectorized"},
      {"an output edited by hand",
       [&] { std::ofstream(work() / "page.svg") << "<svg/>"; },
       {"--precision", "3"},
       "vectorized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // The change must come before the run that is expected to notice it.
    c.make();
    EXPECT_EQ(run(c.options), c.status);
  }
}

// --keep-going: good, bad and retryable inputs mixed, and what the exit code
// tells the scheduler. A read of /proc/self/mem at offset 0 is a real EIO.
TEST_F(BatchCliTest, KeepGoingExitCodesTellTheSchedulerWhatToDo) {
  std::ofstream(work() / "good1.pgm", std::ios::binary) << Discs(20, 1);
  std::ofstream(work() / "good2.pgm", std::ios::binary) << Discs(20, 2);
  std::ofstream(work() / "bad.pgm") << "not an image";
  // The link is resolved by the process that opens it, so the executable reads its own memory,
  // where nothing is mapped at address 0.
  std::filesystem::create_symlink("/proc/self/mem", work() / "eio.pgm");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::map<std::string, std::string> statuses;  // the report's, by input
  };
  // One retryable failure makes the whole run 75, even beside a permanent one, since a retry can
  // still gain something; permanent failures alone give 1. Shard 1/1 is a usage error, as indexes
  // start at 0. The cases without --keep-going use one job, so that good1.pgm cannot start beside
  // the failing input.
  const std::vector<Case> cases = {
      {{"good1.pgm", "good2.pgm", "--keep-going"},
       0,
       {{"good1.pgm", "vectorized"}, {"good2.pgm", "vectorized"}}},
      {{"good1.pgm", "bad.pgm", "good2.pgm", "--keep-going"},
       1,
       {{"good1.pgm", "vectorized"}, {"bad.pgm", "failed"}, {"good2.pgm", "vectorized"}}},
      {{"good1.pgm", "eio.pgm", "good2.pgm", "--keep-going"},
       75,
       {{"good1.pgm", "vectorized"}, {"eio.pgm", "failed"}, {"good2.pgm", "vectorized"}}},
      {{"bad.pgm", "eio.pgm", "good1.pgm", "--keep-going", "--jobs", "3"},
       75,
       {{"bad.pgm", "failed"}, {"eio.pgm", "failed"}, {"good1.pgm", "vectorized"}}},
      // Without --keep-going nothing starts after a failure, and the codes
      // are those of every command.
      {{"bad.pgm", "good1.pgm", "--jobs", "1"}, 1, {{"bad.pgm", "failed"}}},
      {{"eio.pgm", "good1.pgm", "--jobs", "1"}, 1, {{"eio.pgm", "failed"}}},
      {{"good1.pgm", "--shard", "1/1", "--keep-going"}, 2, {}},
      {{"--files-from", "missing-list", "--keep-going"}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    // An output left by an earlier case would satisfy the check that the file exists, and old
    // report lines would mix with the new.
    for (const char* output : {"good1.svg", "good2.svg", "r.jsonl"}) std::filesystem::remove(work() / output);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--report", "r.jsonl"});
    const ProcessRun run = Vectorize(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    std::map<std::string, std::string> statuses;
    for (const nlohmann::json& line : ReadReport(work() / "r.jsonl")) {
      const std::string input = line["input"];
      statuses[input] = line["status"];
      EXPECT_EQ(line["retryable"], input == "eio.pgm") << input;
      // This is the input's own code and not the run's: eio.pgm is reported with 75 even where the
      // run, without --keep-going, ends with 1.
      EXPECT_EQ(line["exitCode"], input == "eio.pgm" ? 75 : input == "bad.pgm" ? 1 : 0) << input;
      if (input.starts_with("good")) {
        // Without an output folder the result lies beside its input: good1.pgm gives good1.svg.
        EXPECT_TRUE(std::filesystem::exists(work() / (input.substr(0, 5) + ".svg")));
      }
    }
    // Comparing whole maps also proves that an input which was never started has no line.
    EXPECT_EQ(statuses, c.statuses);
  }
}

TEST_F(BatchCliTest, AStopUnderKeepGoingAsksForARetry) {
  // A fifo lets the test hold the run in the middle of reading an input for as long as it needs.
  ASSERT_EQ(mkfifo((work() / "waiting.pgm").c_str(), 0600), 0);
  LaunchOptions launch;
  launch.argv = Argv({"waiting.pgm", "--keep-going", "--report", "r.jsonl"});
  launch.environment = Environment();
  launch.workFolder = work();
  launch.stdoutPath = folder_ / "stdout";
  launch.stderrPath = folder_ / "stderr";
  StoppableProcess process(launch);
  ASSERT_TRUE(process.started());
  const int writer = OpenFifoOnceRead(work() / "waiting.pgm");
  ASSERT_GE(writer, 0);
  // The bytes stop inside the header, after the width, so the reader has to wait for more.
  ASSERT_EQ(write(writer, "P5\n64", 5), 5);
  process.Signal(SIGTERM, false);
  EXPECT_EQ(process.Wait(), 75) << process.ErrorText();
  // Closed only after the process has ended. Closing it earlier would give the reader an end of
  // file, and the input could fail as a truncated image instead of being interrupted.
  close(writer);
  EXPECT_NE(process.ErrorText().find("stopped by SIGTERM"), std::string::npos) << process.ErrorText();
  const std::vector<nlohmann::json> lines = ReadReport(work() / "r.jsonl");
  // The input in progress must still get its line, marked so that a scheduler knows to run it
  // again.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["status"], "interrupted");
  EXPECT_EQ(lines[0]["retryable"], true);
}

// Every line parses and says what the output holds: its size, the input's
// hash (which the output records too), the counts of what it draws.
TEST_F(BatchCliTest, TheReportParsesAndMatchesTheOutputs) {
  const std::vector<std::string> names = MakeScans(7);
  std::filesystem::create_directories(work() / "out");
  // Two runs append to one report, as the tasks of an array do.
  for (const char* shard : {"0/2", "1/2"}) {
    // --skip-existing skips nothing here, as each shard meets its inputs for the first time, but
    // it makes the outputs carry the input hash that is looked for below.
    const ProcessRun run = Vectorize({"--files-from", "list", "--output-dir", "out", "--shard", shard,
                                      "--report", "shared.jsonl", "--skip-existing", "--method", "bw",
                                      "--tolerance", "1.25", "--precision", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  const std::vector<nlohmann::json> lines = ReadReport(work() / "shared.jsonl");
  // Seven lines in all: the second run must have added to the first one's report and not replaced
  // it.
  ASSERT_EQ(lines.size(), names.size());
  for (const nlohmann::json& line : lines) {
    const std::string input = line["input"];
    SCOPED_TRACE(input);
    EXPECT_EQ(line["status"], "vectorized");
    // nullptr compares equal to a JSON null, so the key has to hold null and not 0 or an empty
    // string.
    EXPECT_EQ(line["errorCode"], nullptr);
    const std::filesystem::path output = work() / line["output"].get<std::string>();
    // The list's folders are kept and only the extension changes: scans/book0/page0.pgm becomes
    // out/scans/book0/page0.svg.
    EXPECT_EQ(line["output"], (std::filesystem::path("out") / input).replace_extension(".svg").string());
    const std::string svg = ReadFile(output);
    EXPECT_EQ(line["outputBytes"], svg.size());
    // The hash comes from a separate program, so an error in the executable's own hashing cannot
    // confirm itself.
    const ProcessRun digest = RunProcess({"/usr/bin/sha256sum", input}, {}, folder_, work());
    // sha256sum prints 64 hexadecimal digits and then the file name, which is cut off.
    EXPECT_EQ(line["sha256"], digest.out.substr(0, 64));
    EXPECT_NE(svg.find("input sha256:" + digest.out.substr(0, 64)), std::string::npos);
    // Trap puts each colour's regions in one compound path.
    size_t pathElements = 0;
    // Moving on by one character after each match is enough, as "<path" cannot overlap itself.
    for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1))
      ++pathElements;
    EXPECT_EQ(line["paths"], pathElements);
    // A compound path holds one region or more, so regions may exceed paths but not fall below
    // them.
    EXPECT_GE(line["regions"].get<int64_t>(), line["paths"].get<int64_t>());
    EXPECT_GT(line["anchors"].get<int64_t>(), 0);
    EXPECT_EQ(line["colours"], 1);
    EXPECT_GE(line["seconds"].get<double>(), 0);
    EXPECT_GT(line["peakMemoryBytes"].get<int64_t>(), 0);
    EXPECT_EQ(line["settings"]["method"], "bw");
    // 1.25 is exact in binary, so it survives the way through JSON and can be compared for
    // equality.
    EXPECT_EQ(line["settings"]["tolerance"], 1.25);
    EXPECT_EQ(line["settings"]["precision"], 3);
    EXPECT_EQ(line["version"], CONTORNEUM_VERSION);
  }
}

TEST_F(BatchCliTest, FoldersAndListsGiveTheInputsInAFixedOrder) {
  MakeScans(4);
  // Neither this text file nor the image in the hidden folder appears in the expected inputs, so a
  // folder search has to pass over both.
  std::ofstream(work() / "scans/book0/notes.txt") << "not an image";
  std::filesystem::create_directories(work() / "scans/.hidden");
  std::ofstream(work() / "scans/.hidden/page9.pgm", std::ios::binary) << Discs(20, 9);
  {
    std::ofstream list(work() / "list0", std::ios::binary);
    // Each name is ended by a NUL, the last one too. The NUL is streamed as a character because a
    // string literal would stop at it.
    list << "scans/book1/page1.pgm" << '\0' << "scans/book0/page0.pgm" << '\0';
  }
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> inputs;  // in the report's order (one job at a time)
    const char* refusal;              // a usage error's message instead
  };
  // Folders are read in path order, while lists keep their own, and an input named as an argument
  // comes before the list's. That case names scans/book1/page0.pgm twice and expects five inputs
  // and five outputs, so the two must not share a file. Reading list0 without -0 is refused for
  // the NULs in it.
  const Case cases[] = {
      {{"-r", "scans"},
       {"scans/book0/page0.pgm", "scans/book0/page1.pgm", "scans/book1/page0.pgm", "scans/book1/page1.pgm"},
       nullptr},
      {{"-r", "scans", "--include", "page1.*"}, {"scans/book0/page1.pgm", "scans/book1/page1.pgm"}, nullptr},
      {{"--files-from", "list0", "-0"}, {"scans/book1/page1.pgm", "scans/book0/page0.pgm"}, nullptr},
      {{"scans/book1/page0.pgm", "--files-from", "-"},
       {"scans/book1/page0.pgm", "scans/book0/page0.pgm", "scans/book1/page0.pgm", "scans/book0/page1.pgm",
        "scans/book1/page1.pgm"},
       nullptr},
      // Two folders whose files have the same names below them.
      {{"-r", "scans/book0", "scans/book1"}, {}, "would both be written to out/page0.svg"},
      {{"--files-from", "list0"}, {}, "holds a NUL byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    // Each case needs an empty folder, both for counting its outputs and for showing that a
    // refused run wrote none.
    std::filesystem::remove_all(work() / "out");
    std::filesystem::create_directories(work() / "out");
    std::filesystem::remove(work() / "r.jsonl");
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--output-dir", "out", "--report", "r.jsonl", "--jobs", "1"});
    // A final "-" means that the list comes through standard input, which is then fed from the
    // file that MakeScans wrote.
    const bool fromStandardInput = c.arguments.back() == "-";
    const ProcessRun run = RunProcess(Argv(arguments), Environment(), folder_, work(),
                                      fromStandardInput ? std::optional(work() / "list") : std::nullopt);
    if (c.refusal != nullptr) {
      EXPECT_NE(run.exitCode, 0);
      EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
      // A refusal has to come before the first output: a clash of names found halfway would leave
      // files behind.
      EXPECT_TRUE(std::filesystem::is_empty(work() / "out"));
      continue;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> inputs;
    // With one job the lines are written in the order in which the inputs were taken, so the
    // report shows that order.
    for (const nlohmann::json& line : ReadReport(work() / "r.jsonl")) inputs.push_back(line["input"]);
    EXPECT_EQ(inputs, c.inputs);
    // One file for each input, which would fail if two inputs wrote to the same path.
    EXPECT_EQ(Tree(work() / "out").size(), c.inputs.size());
  }
}

}  // namespace
}  // namespace contorneum::host
