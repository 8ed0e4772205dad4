#include "cli/interrupt.h"

#include <csignal>

namespace contorneum::host {
namespace {

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int) {
  gInterrupted = 1;
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // The default comes back after the first Ctrl-C, so a second one stops a
  // run that does not poll.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
}

bool InterruptRequested() {
  return gInterrupted != 0;
}

}  // namespace contorneum::host
