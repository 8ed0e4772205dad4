#include "cli/terminal_progress.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "cli/terminal_text.h"

namespace contorneum::host {
namespace {

// The bar's cells and the longest label shown beside it (longer ones keep
// their end), so that the line fits an 80-column terminal.
constexpr int kBarWidth = 30;
constexpr size_t kMaxLabel = 32;

// Past standard error's stream, which escapes control characters: the bar's
// own carriage return and erase sequence must reach the terminal.
void WriteToTerminal(const std::string& text) {
  std::cerr.flush();
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

}  // namespace

TerminalProgress::TerminalProgress() : active_(isatty(STDERR_FILENO) != 0) {}

void TerminalProgress::Show(const std::string& label, int64_t current, int64_t maximum) {
  if (!active_) return;
  const int64_t bounded = std::clamp<int64_t>(current, 0, std::max<int64_t>(maximum, 1));
  const int64_t total = std::max<int64_t>(maximum, 1);
  const int filled = static_cast<int>(bounded * kBarWidth / total);
  const int percent = static_cast<int>(bounded * 100 / total);
  const std::string printable = ControlCharactersEscaped(label);
  std::string shortLabel =
      printable.size() > kMaxLabel ? "..." + printable.substr(printable.size() - kMaxLabel + 3) : printable;
  std::string line = shortLabel + " [" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), '-') + "] " +
                     std::to_string(percent) + "%";
  if (line == lastLine_) return;
  WriteToTerminal('\r' + line + "\x1b[K");
  lastLine_ = std::move(line);
  shown_ = true;
}

void TerminalProgress::Clear() {
  if (!active_ || !shown_) return;
  WriteToTerminal("\r\x1b[K");
  shown_ = false;
  lastLine_.clear();
}

}  // namespace contorneum::host
