#include "cli/terminal_progress.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

namespace contorneum::host {
namespace {

constexpr int kBarWidth = 30;
constexpr size_t kMaxLabel = 32;

}  // namespace

TerminalProgress::TerminalProgress() : active_(isatty(STDERR_FILENO) != 0) {}

void TerminalProgress::Show(const std::string& label, int64_t current, int64_t maximum) {
  if (!active_) return;
  const int64_t bounded = std::clamp<int64_t>(current, 0, std::max<int64_t>(maximum, 1));
  const int64_t total = std::max<int64_t>(maximum, 1);
  const int filled = static_cast<int>(bounded * kBarWidth / total);
  const int percent = static_cast<int>(bounded * 100 / total);
  std::string shortLabel =
      label.size() > kMaxLabel ? "..." + label.substr(label.size() - kMaxLabel + 3) : label;
  std::string line = shortLabel + " [" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), '-') + "] " +
                     std::to_string(percent) + "%";
  if (line == lastLine_) return;
  std::cerr << '\r' << line << "\x1b[K" << std::flush;
  lastLine_ = std::move(line);
  shown_ = true;
}

void TerminalProgress::Clear() {
  if (!active_ || !shown_) return;
  std::cerr << "\r\x1b[K" << std::flush;
  shown_ = false;
  lastLine_.clear();
}

}  // namespace contorneum::host
