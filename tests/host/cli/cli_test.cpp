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

namespace contorneum::host {
namespace {

struct ProcessRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        std::filesystem::path(testing::TempDir()) /
        ("contorneum-cli-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_ / "config");
  }
  void TearDown() override { std::filesystem::remove_all(scratch_); }

  // Runs the executable with arguments in a clean environment plus extra.
  ProcessRun Contorneum(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{CONTORNEUM_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment{"PATH=/usr/bin:/bin",
                                         "CONTORNEUM_CONFIG_DIR=" + (scratch_ / "config").string(),
                                         "ASAN_OPTIONS=detect_leaks=1"};
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::vector<char*> argvPointers;
    for (std::string& a : argv) argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);
    std::vector<char*> environmentPointers;
    for (std::string& e : environment) environmentPointers.push_back(e.data());
    environmentPointers.push_back(nullptr);

    const std::string outPath = (scratch_ / "stdout").string();
    const std::string errPath = (scratch_ / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ProcessRun run;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                                    environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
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
  EXPECT_EQ(run.out.rfind("Usage: contorneum about", 0), 0u);
  EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, AboutPrintsTheAboutBoxOnStandardOutput) {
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
