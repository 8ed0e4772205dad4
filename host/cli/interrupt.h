// Stopping a command: Ctrl-C (SIGINT), SIGTERM and SIGHUP. The first stop sets
// a flag that the host's cancel poll reads, so the run unwinds and removes
// what it has not finished; it is passed on at once to the worker processes
// registered here. A second stop ends the process at once: the temporaries of
// unfinished outputs are removed, the workers are stopped and waited for, and
// the exit code is 128 + the signal. SIGXFSZ is ignored, so that a write over
// the file size limit fails with EFBIG and is reported like a full disk.
#ifndef CONTORNEUM_HOST_CLI_INTERRUPT_H
#define CONTORNEUM_HOST_CLI_INTERRUPT_H

#include <sys/types.h>

#include <string>

namespace contorneum::host {

// Installs the handlers; calling it again changes nothing.
void InstallInterruptHandler();
bool InterruptRequested();
// The signal of the first stop; 0 before one.
int InterruptSignal();
// 128 + the first stop's signal (130 for Ctrl-C), as shells report it.
int InterruptedExitCode();
// "SIGINT", "SIGTERM", "SIGHUP".
std::string InterruptSignalName();

// A worker process that every stop is passed on to, until it is removed
// (once it has been waited for). At most kMaxStopRecipients at once.
inline constexpr int kMaxStopRecipients = 64;
void AddStopRecipient(pid_t pid);
void RemoveStopRecipient(pid_t pid);
// In a worker: its stops are its parent's to report, so it prints nothing
// when a second one ends it, and it passes nothing on.
void BecomeStopRecipient();

}  // namespace contorneum::host

#endif
