/*
 * Starts a child with its output redirected to two temporary files, polls until it ends or its
 * time runs out, then reads the files back. With files instead of pipes, the child cannot block on
 * a full pipe while the parent only waits. If the set-up or the fork fails, the result keeps its
 * exit code of -1.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace contorneum::e2e {
namespace {

// A capture file in the test's temporary folder, removed when done.
class CaptureFile {
 public:
  CaptureFile() {
    std::string pattern = (std::filesystem::path(TemporaryFolder()) / "e2e-capture-XXXXXX").string();
    descriptor_ = mkstemp(pattern.data());
    path_ = pattern;
  }
  ~CaptureFile() {
    if (descriptor_ >= 0) close(descriptor_);
    std::filesystem::remove(path_);
  }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;
  int Descriptor() const { return descriptor_; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  static const char* TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the capture file would land in the current
    // folder.
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
  }
  int descriptor_ = -1;
  std::filesystem::path path_;
};

}  // namespace

// A file that cannot be opened reads as an empty string.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProcessRun RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessRun run;
  CaptureFile out;
  CaptureFile err;
  if (argv.empty() || out.Descriptor() < 0 || err.Descriptor() < 0) return run;

  // Everything the child needs is prepared before fork: it only calls
  // async-signal-safe functions until execve.
  std::vector<std::string> arguments = argv;
  std::vector<std::string> environment = options.environment;
  // These pointers refer into the strings above, so neither vector may change before execve.
  std::vector<char*> argvPointers;
  for (std::string& a : arguments) argvPointers.push_back(a.data());
  argvPointers.push_back(nullptr);
  std::vector<char*> environmentPointers;
  for (std::string& e : environment) environmentPointers.push_back(e.data());
  environmentPointers.push_back(nullptr);
  const std::string workFolder = options.workFolder.string();
  rlimit limit{};
  if (options.fileSizeLimit) {
    // Fetches the hard limit, so that only the soft one is changed.
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = *options.fileSizeLimit;
  }

  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    const int input = open("/dev/null", O_RDONLY);
    if (input >= 0) dup2(input, 0);
    dup2(out.Descriptor(), 1);
    dup2(err.Descriptor(), 2);
    // _exit skips the exit handlers and stream buffers copied from the parent. 126 means the
    // set-up failed, 127 that execve did.
    if (!workFolder.empty() && chdir(workFolder.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit) {
      // Ignored, SIGXFSZ turns into EFBIG from write(), as ENOSPC would be.
      signal(SIGXFSZ, SIG_IGN);
      // The limit also applies to the capture files, so longer output is cut there too.
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
    _exit(127);
  }

  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return run;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Waiting again reaps the killed child and fills status, normally giving 128 + 9 = 137.
      waitpid(pid, &status, 0);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadWholeFile(out.Path());
  run.err = ReadWholeFile(err.Path());
  return run;
}

}  // namespace contorneum::e2e
