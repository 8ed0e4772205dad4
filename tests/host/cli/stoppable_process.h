// Runs the contorneum executable as a separate process in a process group of
// its own, so that a test can stop it (the process alone, or its whole group
// as a terminal's Ctrl-C does) at a moment it has waited for: a FIFO input
// being read, a progress bar on a pseudo-terminal, a temporary file
// appearing. Every wait is bounded.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace contorneum::process_testing {

using Clock = std::chrono::steady_clock;
// Long enough for a sanitizer build on a loaded machine, short enough that a
// hang fails the test instead of the suite.
inline constexpr std::chrono::seconds kBound{30};

struct LaunchOptions {
  std::vector<std::string> argv;         // argv[0] the program's path
  std::vector<std::string> environment;  // the whole environment
  std::filesystem::path workFolder;      // the child's working folder
  std::filesystem::path stdinPath = "/dev/null";
  std::filesystem::path stdoutPath;     // required
  std::filesystem::path stderrPath;     // empty: a pseudo-terminal the test reads
  std::optional<rlim_t> fileSizeLimit;  // RLIMIT_FSIZE, SIGXFSZ left at its default
};

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class StoppableProcess {
 public:
  explicit StoppableProcess(const LaunchOptions& options) : stderrPath_(options.stderrPath) {
    int slave = -1;
    if (stderrPath_.empty() && openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
    std::vector<std::string> argv = options.argv;
    std::vector<std::string> environment = options.environment;
    std::vector<char*> argvPointers;
    for (std::string& a : argv) argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);
    std::vector<char*> environmentPointers;
    for (std::string& e : environment) environmentPointers.push_back(e.data());
    environmentPointers.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      if (options.fileSizeLimit) {
        const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      // The input is opened last: opening a FIFO waits for its writer.
      const int out = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err =
          stderrPath_.empty() ? slave : open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
      if (master_ >= 0) close(master_);
      const int in = open(options.stdinPath.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0 || chdir(options.workFolder.c_str()) != 0) _exit(126);
      execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
      _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);  // whichever of the two runs first
    if (slave >= 0) close(slave);
    if (master_ >= 0) fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~StoppableProcess() {
    if (pid_ > 0 && exitCode_ < 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  StoppableProcess(const StoppableProcess&) = delete;
  StoppableProcess& operator=(const StoppableProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The process alone, or its whole group.
  void Signal(int signal, bool wholeGroup) const { kill(wholeGroup ? -pid_ : pid_, signal); }

  // Waits until the process has taken a signal sent to it alone (it is no
  // longer pending), so that a second one is a second and not merged with it.
  bool WaitUntilDelivered(int signal) const {
    const auto until = Clock::now() + kBound;
    const uint64_t bit = uint64_t{1} << (signal - 1);
    while (Clock::now() < until) {
      std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
      std::string line;
      uint64_t pending = 0;
      while (std::getline(status, line)) {
        if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
          pending |= std::stoull(line.substr(7), nullptr, 16);
      }
      if (!status.eof() && pending == 0) return true;
      if ((pending & bit) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Reads the pseudo-terminal until its text holds marker.
  bool WaitForTerminalText(const std::string& marker) {
    const auto until = Clock::now() + kBound;
    while (Clock::now() < until) {
      DrainTerminal(10);
      if (terminal_.find(marker) != std::string::npos) return true;
      if (Exited()) return false;
    }
    return false;
  }

  // The exit code (128 + signal when killed), or -1 when the bound passed.
  int Wait() {
    const auto until = Clock::now() + kBound;
    while (exitCode_ < 0 && Clock::now() < until) {
      if (!Exited()) DrainTerminal(5);
    }
    DrainTerminal(0);
    return exitCode_;
  }

  // Reads what the terminal holds; true once the process has ended.
  bool Poll() {
    DrainTerminal(0);
    return Exited();
  }

  // The largest resident size the process reached, once it has ended.
  long PeakKilobytes() const { return peakKilobytes_; }

  // Standard error: the file's, or what the terminal showed.
  std::string ErrorText() const { return stderrPath_.empty() ? terminal_ : ReadWhole(stderrPath_); }

  // True when no process of the group is left (the workers included).
  bool GroupGone() const {
    const auto until = Clock::now() + kBound;
    while (Clock::now() < until) {
      if (kill(-pid_, 0) != 0 && errno == ESRCH) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  bool Exited() {
    if (exitCode_ >= 0) return true;
    int status = 0;
    rusage usage{};
    if (wait4(pid_, &status, WNOHANG, &usage) != pid_) return false;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    peakKilobytes_ = usage.ru_maxrss;
    return true;
  }

  void DrainTerminal(int timeoutMs) {
    if (master_ < 0) {
      if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
      return;
    }
    pollfd readable{master_, POLLIN, 0};
    if (poll(&readable, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    for (;;) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return;
      terminal_.append(buffer, static_cast<size_t>(got));
    }
  }

  std::filesystem::path stderrPath_;
  int master_ = -1;
  pid_t pid_ = -1;
  int exitCode_ = -1;
  long peakKilobytes_ = 0;
  std::string terminal_;
};

// Waits until a FIFO has a reader, then opens it for writing.
inline int OpenFifoOnceRead(const std::filesystem::path& fifo) {
  const auto until = Clock::now() + kBound;
  while (Clock::now() < until) {
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != ENXIO) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return -1;
}

// Watches a folder for the creation of a file whose name starts with prefix.
class CreationWatch {
 public:
  explicit CreationWatch(const std::filesystem::path& folder) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
  }
  ~CreationWatch() {
    if (fd_ >= 0) close(fd_);
  }
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;

  bool WaitFor(const std::string& prefix, StoppableProcess& process) {
    const auto until = Clock::now() + kBound;
    alignas(inotify_event) char buffer[8192];
    while (Clock::now() < until) {
      pollfd readable{fd_, POLLIN, 0};
      if (poll(&readable, 1, 10) > 0) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          if (event->len > 0 && std::string(event->name).starts_with(prefix)) return true;
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      if (process.Poll()) return false;
    }
    return false;
  }

 private:
  int fd_;
};

}  // namespace contorneum::process_testing
