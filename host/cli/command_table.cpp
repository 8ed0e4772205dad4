/*
 * Turns raw arguments into options and positional arguments, and looks commands up by name.
 * ParseArguments treats only a double dash as an option, so short options pass through as
 * positional arguments. SplitOutputAndInputs can then take -o out of them and refuse the others.
 * Both stop at the first usage error.
 */
#include <algorithm>

#include "cli/command.h"

namespace contorneum::host {

bool ParsedArguments::HasFlag(std::string_view name) const {
  return std::find(flags.begin(), flags.end(), name) != flags.end();
}

// The pointer leads into values, so it must not outlive this object.
const std::string* ParsedArguments::Value(std::string_view name) const {
  const auto found = values.find(name);
  return found == values.end() ? nullptr : &found->second;
}

// A failure can leave output and inputs partly filled, so they count only when the status is a
// success.
Status SplitOutputAndInputs(std::span<const std::string> positional, std::optional<std::string>& output,
                            std::vector<std::string>& inputs) {
  for (size_t i = 0; i < positional.size(); ++i) {
    const std::string& argument = positional[i];
    if (argument == "-o" || (argument.starts_with("-o") && argument.size() > 2)) {
      if (output) return Status::Failure("the output is given twice");
      // "-oa.svg" gives "a.svg"; a bare "-o" takes the next argument as it stands and steps over
      // it, so that it does not become an input too.
      if (argument.size() > 2) {
        output = argument.substr(2);
      } else if (i + 1 < positional.size()) {
        output = positional[++i];
      } else {
        return Status::Failure("option -o needs a value");
      }
      continue;
    }
    // A lone "-" is one character long and goes on to the inputs.
    if (argument.size() > 1 && argument.starts_with('-'))
      return Status::Failure("unknown option " + argument + " (a file of that name can be given as ./" +
                             argument + ")");
    inputs.push_back(argument);
  }
  return Status();
}

StatusOr<ParsedArguments> ParseArguments(std::span<const std::string> arguments,
                                         std::span<const OptionSpec> specs) {
  ParsedArguments parsed;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || !argument.starts_with("--")) {
      parsed.positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // For "--colors=5" equals is 8, so the name is the 6 characters from index 2.
    const size_t equals = argument.find('=');
    const std::string_view name =
        std::string_view(argument).substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const auto spec =
        std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == name; });
    if (spec == specs.end()) return Status::Failure("unknown option --" + std::string(name));
    if (!spec->takesValue) {
      if (equals != std::string::npos)
        return Status::Failure("option --" + std::string(name) + " takes no value");
      // A repeated flag is simply stored again, since HasFlag asks only whether it is there.
      parsed.flags.emplace_back(name);
      continue;
    }
    // Two values for one setting: which one was meant is anyone's guess.
    if (parsed.values.contains(name))
      return Status::Failure("option --" + std::string(name) + " given twice");
    // Only the first '=' splits: "--output=a=b" gives "a=b", and "--output=" gives an empty value,
    // not a missing one.
    if (equals != std::string::npos) {
      parsed.values.insert_or_assign(std::string(name), argument.substr(equals + 1));
    } else if (i + 1 < arguments.size()) {
      parsed.values.insert_or_assign(std::string(name), arguments[++i]);
    } else {
      return Status::Failure("option --" + std::string(name) + " needs a value");
    }
  }
  return parsed;
}

std::span<const Command> Commands() {
  // Later commands join here, one line each.
  static const Command kCommands[] = {
      AboutCommand(),   ExtractColorsCommand(), VectorizeCommand(), SimplifyCommand(),        SmoothCommand(),
      SharpenCommand(), AlignCommand(),         RightCommand(),     InstallInkscapeCommand(), StudioCommand(),
  };
  // The array is static, so this span and the pointers FindCommand takes from it stay valid after
  // the return.
  return kCommands;
}

const Command* FindCommand(std::string_view name) {
  for (const Command& command : Commands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace contorneum::host
