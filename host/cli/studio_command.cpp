// contorneum studio: the interactive host in the browser. One host process
// holds the document and the plug-in; a local web server shows it to the
// page and carries the user's actions back.
#include <cstdlib>
#include <iostream>
#include <thread>

#include "application/browser_launcher.h"
#include "application/host_options.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/plugin_session.h"
#include "studio/studio_api.h"
#include "studio/studio_server.h"
#include "studio/studio_session.h"

namespace contorneum::host {
namespace {

constexpr const char* kPrefix = "contorneum studio: ";
// How often the command looks at Ctrl-C and the idle clock.
constexpr std::chrono::milliseconds kWatchInterval{100};

// The options marked true are read below with Value(), the one marked false with HasFlag().
// --plugin and --help are not listed; the module path arrives in context.pluginPath.
constexpr OptionSpec kOptions[] = {
    {"host", true},
    {"port", true},
    {"no-browser", false},
    {"idle-timeout", true},
};

int UsageError(CommandContext& context, const std::string& message) {
  context.err << kPrefix << message << "\nRun 'contorneum studio --help' for usage.\n";
  return kExitUsage;
}

// Digits only: a sign, a space or a decimal point gives nothing, as does a value above maximum.
// "8080" builds up as 8, 80, 808, 8080.
std::optional<int64_t> WholeNumber(const std::string& text, int64_t maximum) {
  // Ten digits reach at most 9999999999, which fits in 64 bits, so the loop cannot overflow.
  // Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value <= maximum ? std::optional<int64_t>(value) : std::nullopt;
}

int RunStudio(CommandContext& context) {
  const ParsedArguments& arguments = context.arguments;
  // The arguments are checked before the module is looked up or a session started, so a usage
  // error leaves nothing running.
  if (arguments.positional.size() > 1)
    return UsageError(context, "one file at most; got \"" + arguments.positional[1] + "\" too");
  StudioServerOptions serverOptions;
  if (const std::string* address = arguments.Value("host")) {
    if (address->empty()) return UsageError(context, "--host needs an address");
    serverOptions.address = *address;
  }
  if (const std::string* port = arguments.Value("port")) {
    // 65535 is the largest TCP port, so "65536" is refused. 0 is allowed and leaves the choice to
    // the system.
    const std::optional<int64_t> value = WholeNumber(*port, 65535);
    if (!value) return UsageError(context, "--port must be a number from 0 to 65535, not \"" + *port + "\"");
    serverOptions.port = static_cast<int>(*value);
  }
  std::optional<std::chrono::seconds> idleTimeout;
  if (const std::string* seconds = arguments.Value("idle-timeout")) {
    // The limit is 365 days, 31536000 seconds. Zero is refused below, as it would stop the studio
    // almost at once.
    const std::optional<int64_t> value = WholeNumber(*seconds, 365 * 24 * 3600);
    if (!value || *value == 0)
      return UsageError(context,
                        "--idle-timeout must be a number of seconds above 0, not \"" + *seconds + "\"");
    idleTimeout = std::chrono::seconds(*value);
  }

  StatusOr<std::filesystem::path> module = context.pluginPath.has_value()
                                               ? StatusOr<std::filesystem::path>(*context.pluginPath)
                                               : FindPluginModule();
  if (!module.ok()) {
    context.err << kPrefix << module.message() << '\n';
    return kExitFailure;
  }
  if (!IsLoopbackAddress(serverOptions.address)) {
    context.err << kPrefix << "warning: listening on " << serverOptions.address
                << ", which is not a loopback address: other machines may reach the studio\n";
  }

  StudioSessionOptions sessionOptions;
  sessionOptions.module = module.value();
  sessionOptions.hostOptions = HostOptions::FromEnvironment();
  // The studio is the user's own session: the palettes' settings are kept.
  sessionOptions.hostOptions.persistPreferences = true;
  if (!arguments.positional.empty()) sessionOptions.file = arguments.positional.front();
  // The plug-in's web links (its help) open in new tabs of the studio's page.
  InstallInterruptHandler();

  // The order of session, api and server matters: api is built on session, and the server's
  // handler refers to api. They are destroyed in reverse, so each goes before what it uses.
  StudioSession session(sessionOptions);
  if (Status started = session.Start(); !started.ok()) {
    context.err << kPrefix << started.message() << '\n';
    return kExitFailure;
  }
  StudioApi api(session);
  StudioServer server(serverOptions, [&api](const StudioRequest& request) { return api.Handle(request); });
  // Listening comes before the address is printed: with port 0 the system picks the number only
  // when the socket is bound, and a reader of the line can connect at once.
  if (Status listening = server.Listen(); !listening.ok()) {
    context.err << kPrefix << listening.message() << '\n';
    return kExitFailure;
  }
  // The first line is the address, for whoever started us (a test, a script).
  context.out << server.url() << std::endl;
  // With --no-browser the launch is not tried. A failed launch is no reason to stop, as the
  // address can be opened by hand.
  if (!arguments.HasFlag("no-browser") && LaunchBrowser("xdg-open", server.url()) != kNoError)
    context.err << kPrefix << "cannot start a browser; open the address above\n";

  // Serve() gets its own thread so that this one is free to watch for the end.
  std::thread serving([&server] { server.Serve(); });
  for (;;) {
    // The wait doubles as the loop's pause, so Ctrl-C is noticed within about 100 ms.
    if (session.WaitForQuit(kWatchInterval) || InterruptRequested()) break;
    if (idleTimeout && std::chrono::steady_clock::now() - server.lastRequest() > *idleTimeout) {
      context.err << kPrefix << "no request for " << idleTimeout->count() << " s; stopping\n";
      break;
    }
  }
  // Waiting requests are answered first, so that the server's threads end.
  session.RequestQuit();
  server.Stop();
  // join() returns only after Serve() has, so Stop() must come first; a std::thread still joinable
  // at its destruction would end the process. The session is stopped last, when that thread is
  // gone.
  serving.join();
  session.Stop();
  // Quit, Ctrl-C and the idle limit all count as a normal stop, unlike Ctrl-C in RunPluginSession,
  // which gives kExitInterrupted.
  return kExitSuccess;
}

// The address and port defaults come from StudioServerOptions, which RunStudio changes only for
// options that were given, so this text has to follow them.
constexpr std::string_view kHelp =
    "Usage: contorneum studio [FILE] [--host ADDR] [--port N] [--no-browser]\n"
    "                         [--idle-timeout SECONDS]\n"
    "\n"
    "Opens the interactive studio in the browser: a local web server shows the\n"
    "document (FILE: an image or an SVG file; none: an empty document) and the\n"
    "plug-in's tools and palettes, and the plug-in does what you do on the page.\n"
    "The first line on standard output is the page's address with its one-time\n"
    "token; only a browser that was given it is answered.\n"
    "\n"
    "Options:\n"
    "  --host ADDR              the address to listen on (default 127.0.0.1; any\n"
    "                           other than a loopback address is reachable from\n"
    "                           other machines)\n"
    "  --port N                 the port (default 0: one the system chooses)\n"
    "  --no-browser             print the address without opening a browser\n"
    "  --idle-timeout SECONDS   stop after SECONDS without a request\n"
    "  --plugin PATH            the plug-in module (default: beside the executable)\n"
    "  --help                   show this help\n"
    "\n"
    "Ctrl-C or the page's Quit stops the studio. Save-back writes only FILE, and\n"
    "only when it is SVG. Exit codes: 0 stopped, 1 failure, 2 usage error.\n";

const Command kStudio{"studio", "edit a document interactively in the browser", kHelp, kOptions, RunStudio};

}  // namespace

const Command& StudioCommand() {
  return kStudio;
}

}  // namespace contorneum::host
