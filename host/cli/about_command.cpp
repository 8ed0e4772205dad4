// contorneum about: the plug-in's About box, printed.
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/plugin_session.h"

namespace contorneum::host {
namespace {

// The About box is dialog 16050 of the plug-in's resources; it is this
// command's output, so it goes to standard output.
constexpr int32_t kAboutDialogId = 16050;

int RunAbout(CommandContext& context) {
  if (!context.arguments.positional.empty()) {
    context.err << "contorneum about: unexpected argument \"" << context.arguments.positional.front()
                << "\"\n"
                << "Run 'contorneum about --help' for usage.\n";
    return kExitUsage;
  }
  SessionSettings settings;
  settings.dialogsToOutput.push_back(kAboutDialogId);
  return RunPluginSession(context, settings, [](Host& host) { return host.About(); });
}

constexpr std::string_view kHelp =
    "Usage: contorneum about [--plugin PATH]\n"
    "\n"
    "Loads the plug-in, starts it and prints its About box on standard output:\n"
    "\"<title>: <text>\".\n"
    "\n"
    "Options:\n"
    "  --plugin PATH  the plug-in module (default: contorneum-plugin.so beside\n"
    "                 the executable, or ../lib/contorneum/ from it)\n"
    "  --help         show this help\n";

const Command kAbout{"about", "print the plug-in's About box", kHelp, {}, RunAbout};

}  // namespace

const Command& AboutCommand() {
  return kAbout;
}

}  // namespace contorneum::host
