#include "cli/interrupt.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "formats/atomic_output_file.h"

namespace contorneum::host {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t gStopSignal = 0;
std::atomic<bool> gInstalled{false};
std::atomic<bool> gQuiet{false};
// Worker pids; 0 is a free slot. Lock-free atomics, so the handler may read them.
std::atomic<pid_t> gRecipients[kMaxStopRecipients];
static_assert(std::atomic<pid_t>::is_always_lock_free);

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
  }
  return "a signal";
}

void WriteStderr(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = write(STDERR_FILENO, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

void PassOn(int signal) {
  for (std::atomic<pid_t>& slot : gRecipients) {
    const pid_t pid = slot.load();
    if (pid > 0) kill(pid, signal);
  }
}

// Async-signal-safe only: kill, waitpid, unlink, write, _exit.
extern "C" void OnStop(int signal) {
  const int savedErrno = errno;
  if (gStopSignal == 0) {
    gStopSignal = signal;
    PassOn(signal);
    errno = savedErrno;
    return;
  }
  RemoveLiveTemporaries();
  PassOn(signal);
  for (std::atomic<pid_t>& slot : gRecipients) {
    const pid_t pid = slot.load();
    if (pid > 0) {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  if (!gQuiet.load()) {
    WriteStderr("\ncontorneum: stopped by ");
    WriteStderr(SignalName(signal));
    WriteStderr(" again; unfinished outputs were removed\n");
  }
  _exit(128 + signal);
}

}  // namespace

void InstallInterruptHandler() {
  if (gInstalled.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  // Not SA_RESTART: a blocking read or poll returns EINTR and the loop around
  // it looks at the flag.
  action.sa_flags = 0;
  for (int signal : kStopSignals) {
    // A stop the caller ignores (nohup, a background job) stays ignored.
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN && signal != SIGINT) continue;
    sigaction(signal, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

bool InterruptRequested() {
  return gStopSignal != 0;
}

int InterruptSignal() {
  return gStopSignal;
}

int InterruptedExitCode() {
  return gStopSignal != 0 ? 128 + gStopSignal : 128 + SIGINT;
}

std::string InterruptSignalName() {
  return SignalName(gStopSignal != 0 ? gStopSignal : SIGINT);
}

void AddStopRecipient(pid_t pid) {
  for (std::atomic<pid_t>& slot : gRecipients) {
    pid_t expected = 0;
    if (slot.compare_exchange_strong(expected, pid)) {
      // A stop that came before the pid was known would miss it.
      if (gStopSignal != 0) kill(pid, gStopSignal);
      return;
    }
  }
}

void RemoveStopRecipient(pid_t pid) {
  for (std::atomic<pid_t>& slot : gRecipients) {
    pid_t expected = pid;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

void BecomeStopRecipient() {
  gQuiet = true;
  for (std::atomic<pid_t>& slot : gRecipients) slot = 0;
}

}  // namespace contorneum::host
