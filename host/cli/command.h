// A command of the command line: its name, its help and its work. Each
// command lives in a file of its own and joins the table in command_table.cpp.
#ifndef CONTORNEUM_HOST_CLI_COMMAND_H
#define CONTORNEUM_HOST_CLI_COMMAND_H

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/status.h"

namespace contorneum::host {

// An option a command accepts: "--name" alone, or "--name VALUE" /
// "--name=VALUE" when it takes a value.
struct OptionSpec {
  std::string_view name;
  bool takesValue = false;
};

struct ParsedArguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string, std::less<>> values;  // options with a value
  std::vector<std::string> flags;                          // options without one
  bool HasFlag(std::string_view name) const;
  const std::string* Value(std::string_view name) const;
};

// Parses arguments against specs; "--" ends the options. A usage error (an
// unknown option, a missing value) comes back as the failure.
[[nodiscard]] StatusOr<ParsedArguments> ParseArguments(std::span<const std::string> arguments,
                                                       std::span<const OptionSpec> specs);

// Sorts positional arguments: "-o VALUE" and "-oVALUE" are the output (into
// output, which must be empty: a second one is a usage error), the others are
// inputs, appended to inputs. Any other argument that starts with '-' is an
// unknown option.
[[nodiscard]] Status SplitOutputAndInputs(std::span<const std::string> positional,
                                          std::optional<std::string>& output,
                                          std::vector<std::string>& inputs);

// What a command is given.
struct CommandContext {
  ParsedArguments arguments;
  std::optional<std::filesystem::path> pluginPath;  // --plugin, before or after the command
  std::ostream& out;
  std::ostream& err;
};

struct Command {
  std::string_view name;
  std::string_view summary;             // one line for the command list
  std::string_view help;                // the text of "contorneum <name> --help"
  std::span<const OptionSpec> options;  // besides --plugin and --help
  int (*run)(CommandContext& context);  // an ExitCode
};

// Every command, in the order the help lists them.
std::span<const Command> Commands();
const Command* FindCommand(std::string_view name);

// One file per command.
const Command& AboutCommand();
const Command& ExtractColorsCommand();
const Command& VectorizeCommand();
// The correction tools, in tool_command.cpp.
const Command& SimplifyCommand();
const Command& SmoothCommand();
const Command& SharpenCommand();
const Command& AlignCommand();
const Command& RightCommand();
const Command& InstallInkscapeCommand();
const Command& StudioCommand();

}  // namespace contorneum::host

#endif
