// The worker pool's wire format, and the pool run in real processes: every
// task's report arrives once, and a worker that dies says so.
#include "cli/worker_pool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

namespace contorneum::host {
namespace {

TEST(WorkerPoolTest, ReportsSurviveTheWireAndDamagedOnesAreRefused) {
  // Newlines and a nul inside the fields would break a format that splits on separators. The
  // length 8 is given because a string made from the bare literal would end at the nul.
  const WorkerReport reports[] = {
      {0, {}},
      {75, {"", "two\nlines\n", std::string("nul\0byte", 8)}},
      {1, {std::string(100000, 'x')}},
  };
  for (const WorkerReport& report : reports) {
    const std::string bytes = EncodeWorkerReport(report);
    const std::optional<WorkerReport> decoded = DecodeWorkerReport(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->exitCode, report.exitCode);
    EXPECT_EQ(decoded->fields, report.fields);
    // Cut anywhere, or with bytes after it, a report is no report.
    for (size_t cut : {size_t{0}, size_t{1}, bytes.size() / 2, bytes.size() - 1})
      EXPECT_FALSE(DecodeWorkerReport(bytes.substr(0, cut))) << cut;
    EXPECT_FALSE(DecodeWorkerReport(bytes + "x"));
  }
  // Some of these promise more than they hold: "0\n1\n" announces one field and stops, and the
  // next announces five bytes but brings three. 999 doesn't fit the 0 to 255 of an exit code, and
  // the last count overflows 64 bits.
  for (const char* damaged :
       {"", "x\n0\n", "0\n", "0\n1\n", "0\n1\n5\nabc", "999\n0\n", "0\n99999999999999999999\n"})
    EXPECT_FALSE(DecodeWorkerReport(damaged)) << damaged;
}

TEST(WorkerPoolTest, EveryTaskEndsOnceWhateverTheParallelism) {
  for (int parallel : {1, 3, 8}) {
    std::map<size_t, std::string> ended;
    std::map<size_t, int> signals;
    const int failure = RunInWorkers(
        10, parallel,
        [](size_t task) {
          // SIGKILL can't be caught, so this worker ends without sending a report. It also shows
          // that tasks run outside the test's own process, which would die here otherwise.
          if (task == 7) raise(SIGKILL);  // as the memory killer ends a worker
          return WorkerReport{static_cast<int>(task % 2), {"task " + std::to_string(task)}};
        },
        [&](size_t task, WorkerEnd end) {
          // This callback runs in the parent, so it can fill the maps by reference. What a worker
          // knows comes back through its report and wait status alone.
          EXPECT_FALSE(ended.contains(task)) << task;
          ended[task] = end.report ? end.report->fields.at(0) : "";
          if (end.report) {
            EXPECT_EQ(end.report->exitCode, static_cast<int>(task % 2));
          }
          if (WIFSIGNALED(end.waitStatus)) signals[task] = WTERMSIG(end.waitStatus);
          return true;
        });
    EXPECT_EQ(failure, 0);
    ASSERT_EQ(ended.size(), 10u) << parallel;
    for (size_t task = 0; task < 10; ++task)
      EXPECT_EQ(ended[task], task == 7 ? "" : "task " + std::to_string(task)) << task;
    // Comparing the whole map also proves that no other worker was ended by a signal.
    EXPECT_EQ(signals, (std::map<size_t, int>{{7, SIGKILL}}));
  }
}

TEST(WorkerPoolTest, NoTaskStartsOnceTheParentSaysStop) {
  std::vector<size_t> ended;
  // With one worker the tasks run strictly in order, which makes the result exact: task 2 answers
  // false, so 3 to 9 never start. Stopping this way is no failure, and the return value stays 0.
  const int failure = RunInWorkers(
      10, 1,
      [](size_t task) {
        return WorkerReport{0, {std::to_string(task)}};
      },
      [&](size_t task, WorkerEnd) {
        ended.push_back(task);
        return task < 2;
      });
  EXPECT_EQ(failure, 0);
  EXPECT_EQ(ended, (std::vector<size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace contorneum::host
