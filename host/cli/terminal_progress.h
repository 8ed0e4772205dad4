// A progress bar on one line of standard error, redrawn in place, for a
// terminal only: on a pipe or a file it stays silent so that logs hold
// messages, not carriage returns.
#ifndef CONTORNEUM_HOST_CLI_TERMINAL_PROGRESS_H
#define CONTORNEUM_HOST_CLI_TERMINAL_PROGRESS_H

#include <cstdint>
#include <string>

namespace contorneum::host {

class TerminalProgress {
 public:
  // Active when standard error is a terminal.
  TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;
  ~TerminalProgress() { Clear(); }

  bool active() const { return active_; }
  // Shows label and current out of maximum; redraws only when the bar changes.
  void Show(const std::string& label, int64_t current, int64_t maximum);
  // Removes the line, so that a message can be printed in its place.
  void Clear();

 private:
  bool active_ = false;
  bool shown_ = false;
  std::string lastLine_;
};

}  // namespace contorneum::host

#endif
