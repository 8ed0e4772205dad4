// A pool of worker processes for the command line: each task runs in a
// process of its own (forked, so it shares nothing with the others and a crash
// or an exhausted memory takes one task down, not the run), at most a given
// number at once, started in task order. A worker hands back its exit code
// and a few byte strings on a pipe; the parent is told as each one ends.
// Stops reach every worker (interrupt.h): a first one lets them cancel and
// clean up, and no new task starts after it.
#ifndef CONTORNEUM_HOST_CLI_WORKER_POOL_H
#define CONTORNEUM_HOST_CLI_WORKER_POOL_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace contorneum::host {

// What a worker hands back: its exit code and the task's own fields (its
// messages, its record), any bytes.
struct WorkerReport {
  int exitCode = 0;
  std::vector<std::string> fields;
};

// The wire format on a worker's pipe: the exit code, the number of fields,
// then each field, numbers in decimal followed by a newline, each field as its
// length and its bytes. Nothing else follows.
std::string EncodeWorkerReport(const WorkerReport& report);
std::optional<WorkerReport> DecodeWorkerReport(std::string_view bytes);

// How one worker ended: its report, or nothing when it ended without one
// (killed, crashed), with the status waitpid gave.
struct WorkerEnd {
  std::optional<WorkerReport> report;
  int waitStatus = 0;
};

// Runs work(task) for every task in [0, count), each in a worker process, at
// most `parallel` at once. ended(task, end) runs in the parent as each worker
// ends; when it returns false, no further task is started (those running
// finish). Nothing new starts after a stop either. Returns 0, or the errno of
// the failure that left a task unstarted (no process or pipe to be had), in
// which case the tasks already started have still been waited for. waited,
// when given, runs after every wait for the workers (at least every 250 ms):
// the moment to redraw a progress display.
int RunInWorkers(size_t count, int parallel, const std::function<WorkerReport(size_t task)>& work,
                 const std::function<bool(size_t task, WorkerEnd end)>& ended,
                 const std::function<void()>& waited = {});

}  // namespace contorneum::host

#endif
