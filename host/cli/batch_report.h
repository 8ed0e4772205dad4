// The report of a batch run (--report FILE.jsonl): one JSON object a line,
// one line per input, appended as each input ends. Each line goes out in a
// single write on a file opened for appending, so that the tasks of an array
// can share one report on a local file system: their lines never interleave
// (on a network file system, give each task a report of its own).
#ifndef CONTORNEUM_HOST_CLI_BATCH_REPORT_H
#define CONTORNEUM_HOST_CLI_BATCH_REPORT_H

#include <string>

#include "services/status.h"

namespace contorneum::host {

class BatchReport {
 public:
  BatchReport() = default;
  BatchReport(const BatchReport&) = delete;
  BatchReport& operator=(const BatchReport&) = delete;
  ~BatchReport();

  // Opens path for appending, creating it when missing.
  [[nodiscard]] Status Open(const std::string& path);
  bool open() const { return fd_ >= 0; }
  // Appends line and a newline in one write; a failure names the report.
  [[nodiscard]] Status Append(const std::string& line);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace contorneum::host

#endif
