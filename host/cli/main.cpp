// contorneum <command> [options]: the command line over the plug-in.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/terminal_text.h"
#include "formats/raster_file.h"

namespace contorneum::host {
namespace {

// Main appends these to the chosen command's own options, so both are accepted after the command's
// name as well as before it.
constexpr OptionSpec kCommonOptions[] = {{"plugin", true}, {"help", false}};

void PrintUsage(std::ostream& out) {
  out << "Usage: contorneum [--plugin PATH] <command> [options]\n"
         "       contorneum --help | --version\n"
         "\n"
         "Turns raster images into vector paths.\n"
         "\n"
         "Commands:\n";
  for (const Command& command : Commands()) {
    // Names are padded to 16 columns: a name of 9 letters gets 7 spaces. One of 16 or more gets a
    // single space, a case split off because the unsigned subtraction would wrap.
    out << "  " << command.name << std::string(command.name.size() < 16 ? 16 - command.name.size() : 1, ' ')
        << command.summary << '\n';
  }
  out << "\n"
         "Options:\n"
         "  --plugin PATH   the plug-in module (default: beside the executable)\n"
         "  --help          show this help\n"
         "  --version       show the version\n"
         "\n"
         "Run 'contorneum <command> --help' for the options of a command.\n"
         "Exit codes: 0 success, 1 failure, 2 usage error, 130 interrupted.\n";
}

int UsageError(const std::string& message, const std::string& helpHint) {
  std::cerr << "contorneum: " << message << "\nRun '" << helpHint << "' for usage.\n";
  return kExitUsage;
}

int Main(std::vector<std::string> arguments) {
  std::optional<std::filesystem::path> pluginPath;
  size_t next = 0;
  // Options before the command.
  while (next < arguments.size() && arguments[next].starts_with("--")) {
    const std::string& argument = arguments[next];
    // Help and version act as soon as they are met, so what follows is not looked at: "--version
    // --bogus" prints the version, while "--bogus --version" is a usage error.
    if (argument == "--help") {
      PrintUsage(std::cout);
      return kExitSuccess;
    }
    if (argument == "--version") {
      std::cout << "contorneum " CONTORNEUM_VERSION "\n";
      return kExitSuccess;
    }
    // The next argument is taken as the path whatever it looks like, even "--help". A "--plugin"
    // in last place fails this test and reaches the branch that reports the missing value.
    if (argument == "--plugin" && next + 1 < arguments.size()) {
      pluginPath = arguments[next + 1];
      next += 2;
    } else if (argument.starts_with("--plugin=")) {
      pluginPath = argument.substr(9);
      ++next;
    } else if (argument == "--plugin") {
      return UsageError("option --plugin needs a value", "contorneum --help");
    } else {
      return UsageError("unknown option " + argument, "contorneum --help");
    }
  }
  // The loop stops at the first argument without a leading "--", so "-x" is taken for a command
  // name and refused below as unknown.
  if (next == arguments.size()) return UsageError("no command given", "contorneum --help");

  const std::string& name = arguments[next];
  const Command* command = FindCommand(name);
  if (command == nullptr) return UsageError("unknown command \"" + name + "\"", "contorneum --help");

  std::vector<OptionSpec> specs(std::begin(kCommonOptions), std::end(kCommonOptions));
  specs.insert(specs.end(), command->options.begin(), command->options.end());
  const std::vector<std::string> rest(arguments.begin() + static_cast<std::ptrdiff_t>(next) + 1,
                                      arguments.end());
  StatusOr<ParsedArguments> parsed = ParseArguments(rest, specs);
  const std::string commandHelp = "contorneum " + name + " --help";
  if (!parsed.ok()) return UsageError(name + ": " + parsed.message(), commandHelp);
  // Looked at only after a successful parse: an option the parser refuses is reported even when
  // --help stands beside it.
  if (parsed->HasFlag("help")) {
    std::cout << command->help;
    return kExitSuccess;
  }
  // A path given after the command replaces one given before it.
  if (const std::string* path = parsed->Value("plugin")) pluginPath = *path;

  CommandContext context{std::move(parsed.value()), pluginPath, std::cout, std::cerr};
  return command->run(context);
}

// What standard output's failures come to: a success whose output did not
// all arrive (a full disk, a closed pipe) is a failure.
int CheckStandardOutput(int exitCode) {
  // Successful flushes need not reset errno, so without this an old error could be printed as the
  // reason below.
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  // The streams' error states persist, so a write that failed earlier counts even when this last
  // flush succeeds.
  if (flushed && std::cout && !std::ferror(stdout)) return exitCode;
  if (exitCode != kExitSuccess) return exitCode;
  std::cerr << "contorneum: cannot write to standard output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
  return kExitFailure;
}

// A stop that ended the command: its exit code and its message.
int FinishStopped(int exitCode) {
  // A command that still finished with success keeps its code, although a stop was requested
  // meanwhile.
  if (!InterruptRequested() || exitCode == kExitSuccess) return exitCode;
  // A batch that goes on past failures says "try again" for a stop too.
  if (exitCode == kExitRetry) {
    std::cerr << "contorneum: stopped by " << InterruptSignalName()
              << "; unfinished outputs were not written (exit 75: run again to finish)\n";
    return exitCode;
  }
  std::cerr << "contorneum: stopped by " << InterruptSignalName()
            << "; unfinished outputs were not written\n";
  return InterruptedExitCode();
}

}  // namespace
}  // namespace contorneum::host

int main(int argc, char** argv) {
  using namespace contorneum::host;
  // Before anything is read or written, so that every stop finds its handler.
  InstallInterruptHandler();
  SetInputReadCancel(InterruptRequested);
  // Lives to the end of main, so the messages of the two calls in the return statement pass
  // through it too.
  const EscapedStream escapedErrors(std::cerr);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Stands when Main throws, since the assignment below then never happens.
  int exitCode = kExitFailure;
  try {
    exitCode = Main(std::move(arguments));
  } catch (const std::exception& error) {
    std::cerr << "contorneum: " << error.what() << '\n';
  }
  // The output is checked first: if a stop was requested and the flush turns a success into a
  // failure, FinishStopped sees that failure and reports the stop.
  return FinishStopped(CheckStandardOutput(exitCode));
}
