// The command line's exit codes.
#ifndef CONTORNEUM_HOST_CLI_EXIT_CODES_H
#define CONTORNEUM_HOST_CLI_EXIT_CODES_H

namespace contorneum::host {

enum ExitCode : int {
  kExitSuccess = 0,
  kExitFailure = 1,       // the message and code went to stderr
  kExitUsage = 2,         // the command line itself was wrong
  kExitInterrupted = 130  // Ctrl-C: 128 + SIGINT, as shells report it
};

}  // namespace contorneum::host

#endif
