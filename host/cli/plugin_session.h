// A command's run with the plug-in: a host set up from the user's environment
// (language, read-only preferences, $BROWSER, Ctrl-C as cancel), the module
// loaded, started up, the command's work, and shut down again.
#ifndef CONTORNEUM_HOST_CLI_PLUGIN_SESSION_H
#define CONTORNEUM_HOST_CLI_PLUGIN_SESSION_H

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "application/host.h"
#include "cli/command.h"
#include "toolkit/command_line_presenter.h"

namespace contorneum::host {

// The module beside the executable, or in ../lib/contorneum/ from it; the
// failure lists where it looked.
[[nodiscard]] StatusOr<std::filesystem::path> FindPluginModule();

// A code as the error dialog shows it: decimal when it fits in 16 bits
// ("-108"), else its four characters ("!sel").
std::string ErrorCodeText(ErrorCode code);

struct SessionSettings {
  // Dialogs printed to standard output instead of standard error.
  std::vector<int32_t> dialogsToOutput;
  // Runs once the module is loaded and before start-up: the command's
  // document, in-memory preferences and progress display.
  std::function<void(Host&)> beforeStartup;
};

// Runs work between start-up and shut-down and turns the outcome into an exit
// code. Failures the plug-in reported in a dialog are not printed twice.
int RunPluginSession(CommandContext& context, const SessionSettings& settings,
                     const std::function<ErrorCode(Host&)>& work);

}  // namespace contorneum::host

#endif
