// The contorneum executable, run as a user runs it: its outputs and exit codes.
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

// Launches the built command-line program as a child process and checks its exit code, standard
// output and standard error. The fixture gives each test a scratch folder, which also holds the
// program's configuration, and deletes it afterwards. Contorneum assembles arguments and
// environment and hands them to RunProcess, which waits for the child and returns its captured
// streams; TestModule supplies paths for --plugin. The tests hold the program to 0 for success, 1
// for a command that failed and 2 for a command line it could not accept.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        std::filesystem::path(testing::TempDir()) /
        ("contorneum-cli-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that died before TearDown can leave this folder behind; stale files in config would
    // break the test that expects it to stay empty. Removing a folder that does not exist is no
    // error.
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_ / "config");
  }
  void TearDown() override { std::filesystem::remove_all(scratch_); }

  // Runs the executable with arguments in a clean environment plus extra.
  ProcessRun Contorneum(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{CONTORNEUM_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The child inherits nothing, so the language settings of the machine running the tests cannot
    // change the messages. Names in extra should not repeat these, since they are appended, not
    // merged.
    std::vector<std::string> environment{"PATH=/usr/bin:/bin",
                                         "CONTORNEUM_CONFIG_DIR=" + (scratch_ / "config").string(),
                                         "ASAN_OPTIONS=detect_leaks=1"};
    environment.insert(environment.end(), extra.begin(), extra.end());
    // The stream captures land in scratch_ itself, beside config and not in it.
    return RunProcess(std::move(argv), std::move(environment), scratch_);
  }

  static std::string TestModule(const char* name) {
    return (std::filesystem::path(CONTORNEUM_TEST_MODULE_DIR) / (std::string(name) + ".so")).string();
  }

  std::filesystem::path scratch_;
};

TEST_F(CliTest, UsageErrorsExitWithTwoAndSayWhatWasWrong) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{}, "no command given"},
      {{"bogus"}, "unknown command \"bogus\""},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--plugin"}, "needs a value"},
      {{"about", "--bogus"}, "unknown option --bogus"},
      {{"about", "--plugin"}, "needs a value"},
      {{"about", "--help=yes"}, "takes no value"},
      {{"about", "extra"}, "unexpected argument \"extra\""},
  };
  for (const Case& c : cases) {
    const ProcessRun run = Contorneum(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A script reading the output must not take an error message for a result.
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
  ProcessRun run = Contorneum({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "contorneum " CONTORNEUM_VERSION "\n");
  run = Contorneum({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("Usage: contorneum"), std::string::npos);
  EXPECT_NE(run.out.find("about"), std::string::npos);
  run = Contorneum({"about", "--help"});
  EXPECT_EQ(run.exitCode, 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: 0
  // on a match, npos otherwise.
  EXPECT_EQ(run.out.rfind("Usage: contorneum about", 0), 0u);
  EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, AboutPrintsTheAboutBoxOnStandardOutput) {
  // Covers the option after and before the command, with its value as a separate argument and
  // joined by an equals sign.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"about", "--plugin", TestModule("test_module_good")},
        std::vector<std::string>{"--plugin=" + TestModule("test_module_good"), "about"}}) {
    const ProcessRun run = Contorneum(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "About Test Module: A module for testing the host.\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(CliTest, FailuresExitWithOneAndTheMessageOnStandardError) {
  ProcessRun run = Contorneum({"about", "--plugin", TestModule("test_module_failing")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Test Error: Test failure. (!sel)\n") << "the plug-in's own error dialog, once";
  EXPECT_EQ(run.out, "");

  run = Contorneum({"about", "--plugin", TestModule("test_module_wrong_kind")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(
      run.err.find(TestModule("test_module_wrong_kind") + ": not a Contorneum plug-in module: its kind is"),
      std::string::npos)
      << run.err;

  run = Contorneum({"about", "--plugin", (scratch_ / "missing.so").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("missing.so: no such file"), std::string::npos) << run.err;
}

#ifdef CONTORNEUM_PLUGIN_MODULE_PATH
TEST_F(CliTest, FindsThePluginBesideItselfSpeaksTheUsersLanguageAndWritesNoPreferences) {
  // No --plugin is given here, so the program has to locate the module by itself.
  ProcessRun run = Contorneum({"about"}, {"LANG=en_US.UTF-8"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("About Contorneum Plug-in: ", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
  run = Contorneum({"about"}, {"LANG=fr_FR.UTF-8"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("À propos", 0), 0u) << run.out;
  EXPECT_TRUE(std::filesystem::is_empty(scratch_ / "config"))
      << "the command line keeps preferences read-only";
}
#endif

}  // namespace
}  // namespace contorneum::host
