// Ctrl-C during a command is the user's cancel: the first one sets a flag that
// the host's cancel poll reads; a second one ends the process at once.
#ifndef CONTORNEUM_HOST_CLI_INTERRUPT_H
#define CONTORNEUM_HOST_CLI_INTERRUPT_H

namespace contorneum::host {

void InstallInterruptHandler();
bool InterruptRequested();

}  // namespace contorneum::host

#endif
