#include "cli/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "cli/interrupt.h"

namespace contorneum::host {
namespace {

// How often the parent looks at the stop flag while no worker has news.
constexpr int kPollMilliseconds = 250;

void AppendNumber(std::string& bytes, size_t value) {
  bytes += std::to_string(value);
  bytes += '\n';
}

// The whole of bytes, across short writes and signals; false when the pipe
// refuses (the parent is gone: nobody is left to tell).
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

struct Worker {
  size_t task = 0;
  pid_t pid = -1;
  int fd = -1;
  std::string received;
};

}  // namespace

std::string EncodeWorkerReport(const WorkerReport& report) {
  std::string bytes;
  AppendNumber(bytes, static_cast<size_t>(report.exitCode < 0 ? 0 : report.exitCode));
  AppendNumber(bytes, report.fields.size());
  for (const std::string& field : report.fields) {
    AppendNumber(bytes, field.size());
    bytes += field;
  }
  return bytes;
}

std::optional<WorkerReport> DecodeWorkerReport(std::string_view bytes) {
  size_t at = 0;
  const auto number = [&]() -> std::optional<size_t> {
    const size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos || end == at || end - at > 18) return std::nullopt;
    size_t value = 0;
    for (size_t i = at; i < end; ++i) {
      if (bytes[i] < '0' || bytes[i] > '9') return std::nullopt;
      value = value * 10 + static_cast<size_t>(bytes[i] - '0');
    }
    at = end + 1;
    return value;
  };
  WorkerReport report;
  const std::optional<size_t> code = number();
  const std::optional<size_t> count = number();
  if (!code || *code > 255 || !count || *count > bytes.size()) return std::nullopt;
  report.exitCode = static_cast<int>(*code);
  for (size_t i = 0; i < *count; ++i) {
    const std::optional<size_t> length = number();
    if (!length || *length > bytes.size() - at) return std::nullopt;
    report.fields.emplace_back(bytes.substr(at, *length));
    at += *length;
  }
  if (at != bytes.size()) return std::nullopt;
  return report;
}

int RunInWorkers(size_t count, int parallel, const std::function<WorkerReport(size_t task)>& work,
                 const std::function<bool(size_t task, WorkerEnd end)>& ended,
                 const std::function<void()>& waited) {
  // Installed before the first fork, so that a Ctrl-C never finds a worker
  // without it; the first one lets every worker cancel and clean up.
  InstallInterruptHandler();
  std::vector<Worker> running;
  size_t next = 0;
  bool launching = true;
  int launchError = 0;

  for (;;) {
    while (launching && launchError == 0 && !InterruptRequested() && next < count &&
           running.size() < static_cast<size_t>(parallel)) {
      int pipeFds[2];
      if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        launchError = errno;
        break;
      }
      std::cout.flush();
      std::cerr.flush();
      const pid_t pid = fork();
      if (pid < 0) {
        launchError = errno;
        close(pipeFds[0]);
        close(pipeFds[1]);
        break;
      }
      if (pid == 0) {
        BecomeStopRecipient();
        close(pipeFds[0]);
        for (const Worker& other : running) close(other.fd);
        const WorkerReport report = work(next);
        WriteAll(pipeFds[1], EncodeWorkerReport(report));
        close(pipeFds[1]);
        _exit(report.exitCode);
      }
      AddStopRecipient(pid);
      close(pipeFds[1]);
      running.push_back(Worker{next, pid, pipeFds[0], {}});
      ++next;
    }
    if (running.empty()) break;  // all done, stopped, or out of processes

    std::vector<pollfd> polls;
    for (const Worker& worker : running) polls.push_back(pollfd{worker.fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), kPollMilliseconds) < 0 && errno != EINTR) {
      // Without poll (out of memory for its table), each pipe is read in
      // turn, waiting on it: slower, but every worker is still heard.
      for (pollfd& entry : polls) entry.revents = POLLIN;
    }
    for (size_t i = polls.size(); i-- > 0;) {
      if ((polls[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      Worker& worker = running[i];
      char buffer[65536];
      const ssize_t got = read(worker.fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) {
        worker.received.append(buffer, static_cast<size_t>(got));
        continue;
      }
      // The worker closed its end: it is done.
      close(worker.fd);
      WorkerEnd end;
      while (waitpid(worker.pid, &end.waitStatus, 0) < 0 && errno == EINTR) {
      }
      RemoveStopRecipient(worker.pid);
      end.report = DecodeWorkerReport(worker.received);
      const size_t task = worker.task;
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      if (!ended(task, std::move(end))) launching = false;
    }
    if (waited) waited();
  }
  return launchError;
}

}  // namespace contorneum::host
