/*
 * Runs one command against the plug-in and reduces what happened to an exit code. RunPluginSession
 * finds the module, wires the host to the terminal, the browser and Ctrl-C, loads the module, and
 * then sends start-up, work and shut-down in that order. The presenter's count of shown dialogs
 * decides whether a failure still has to be printed. Only a failure to find or load the module
 * returns early.
 */
#include "cli/plugin_session.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "cli/exit_codes.h"
#include "cli/interrupt.h"

namespace contorneum::host {
namespace {

constexpr const char* kModuleFileName = "contorneum-plugin.so";

// The plug-in shows its failures in the error dialog; these are the ones it
// could not show (no module, no dialog suites).
void PrintFailure(std::ostream& err, const std::string& message) {
  err << "contorneum: " << message << '\n';
}

}  // namespace

StatusOr<std::filesystem::path> FindPluginModule() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return Status::Failure(
        "cannot find the plug-in module: the executable's folder is unknown; give it with --plugin PATH");
  const std::filesystem::path folder = executable.parent_path();
  const std::filesystem::path candidates[] = {
      folder / kModuleFileName,
      (folder / ".." / "lib" / "contorneum" / kModuleFileName).lexically_normal(),
  };
  for (const std::filesystem::path& candidate : candidates) {
    // The first match wins, so a module beside the executable hides one in the lib folder. A
    // candidate that cannot be examined counts as absent, as the overload with an error code does
    // not throw for it.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return Status::Failure("cannot find the plug-in module: looked for " + candidates[0].string() + " and " +
                         candidates[1].string() + "; give it with --plugin PATH");
}

std::string ErrorCodeText(ErrorCode code) {
  if (code >= -65536 && code <= 65535) return std::to_string(code);
  std::string text(4, ' ');
  // Highest byte first: 0x2173656C gives 0x21, 0x73, 0x65, 0x6C, which reads "!sel".
  for (int i = 0; i < 4; ++i)
    text[i] = static_cast<char>((static_cast<uint32_t>(code) >> (24 - 8 * i)) & 0xFF);
  return text;
}

int RunPluginSession(CommandContext& context, const SessionSettings& settings,
                     const std::function<ErrorCode(Host&)>& work) {
  StatusOr<std::filesystem::path> module = context.pluginPath.has_value()
                                               ? StatusOr<std::filesystem::path>(*context.pluginPath)
                                               : FindPluginModule();
  if (!module.ok()) {
    PrintFailure(context.err, module.message());
    return kExitFailure;
  }

  Host host(HostOptions::FromEnvironment());
  for (const std::string& warning : host.preferenceWarnings())
    context.err << "contorneum: " << warning << '\n';
  CommandLinePresenter presenter(context.err, context.out);
  for (int32_t dialogId : settings.dialogsToOutput) presenter.SendToOutput(dialogId);
  host.SetDialogPresenter(&presenter);
  host.SetBeepSink([] {
    // Past standard error's stream, which would escape the bell.
    if (isatty(STDERR_FILENO)) {
      // Text still buffered goes out before the bell.
      std::cerr.flush();
      [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, "\a", 1);
    }
  });
  // An empty BROWSER counts as unset.
  if (const char* browser = std::getenv("BROWSER"); browser != nullptr && *browser != '\0') {
    host.UseBrowserCommand(browser);
  }
  InstallInterruptHandler();
  host.SetCancelCallback([] { return InterruptRequested(); });

  if (Status loaded = host.LoadModule(module.value()); !loaded.ok()) {
    PrintFailure(context.err, loaded.message());
    return kExitFailure;
  }

  // Calling an empty std::function would throw, hence the test.
  if (settings.beforeStartup) settings.beforeStartup(host);

  // A message that fails without a dialog is reported here, with its code.
  auto run = [&](const char* what, const std::function<ErrorCode()>& send) {
    const int32_t shownBefore = presenter.shownCount();
    const ErrorCode result = send();
    // A count that rose from 2 to 3 during send() means a dialog was shown, so nothing is printed;
    // a cancel is not reported here at all.
    if (result != kNoError && result != kUserCanceledError && presenter.shownCount() == shownBefore) {
      PrintFailure(context.err, std::string(what) + " failed (" + ErrorCodeText(result) + ")");
    }
    return result;
  };

  ErrorCode result = run("start-up", [&] { return host.Startup(); });
  if (result == kNoError) result = run("the command", [&] { return work(host); });
  // A failed start-up leaves the plug-in's globals behind; shut-down frees them.
  const ErrorCode shutdown = run("shut-down", [&] { return host.Shutdown(); });
  // The earliest error is kept; the shut-down code counts only when what came before it went well.
  if (result == kNoError) result = shutdown;

  // Tested before the plain result, so an interrupt gives kExitInterrupted even if the work
  // finished or failed with another code.
  if (result == kUserCanceledError || InterruptRequested()) return kExitInterrupted;
  return result == kNoError ? kExitSuccess : kExitFailure;
}

}  // namespace contorneum::host
