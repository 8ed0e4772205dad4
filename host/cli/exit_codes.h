// The command line's exit codes.
#ifndef CONTORNEUM_HOST_CLI_EXIT_CODES_H
#define CONTORNEUM_HOST_CLI_EXIT_CODES_H

namespace contorneum::host {

enum ExitCode : int {
  kExitSuccess = 0,
  kExitFailure = 1,  // the message and code went to stderr
  kExitUsage = 2,    // the command line itself was wrong
  // Some work failed for a reason that may pass (memory, storage, a stop
  // under --keep-going): a rerun with --skip-existing can finish it.
  // EX_TEMPFAIL of sysexits.h, which schedulers and mail systems retry.
  kExitRetry = 75,
  kExitInterrupted = 130  // Ctrl-C: 128 + SIGINT, as shells report it
};

}  // namespace contorneum::host

#endif
