#include "options.h"

#include <algorithm>

#include "io/console.h"

namespace lumping {

bool RunOptions::any_output() const {
  return std::any_of(outputs.begin(), outputs.end(),
                     [](const std::string& name) { return !name.empty(); });
}

std::vector<std::string> run_arguments(const RunOptions& options) {
  std::vector<std::string> arguments;
  for (const RunFlag& flag : RunFlags) {
    if (options.*flag.value) arguments.emplace_back(flag.long_name);
  }
  for (std::size_t i = 0; i < OutputFormatCount; ++i) {
    if (options.outputs[i].empty()) continue;
    arguments.emplace_back(OutputFormats[i].flag);
    arguments.push_back(options.outputs[i]);
  }
  return arguments;
}

std::string command_text(const RunOptions& options) {
  std::string command(wenlo::io::program_name());
  for (const std::string& argument : run_arguments(options)) {
    const bool plain =
        !argument.empty() && argument.find_first_of(" \t'\"\\$`*?;&|<>()") == std::string::npos;
    command += ' ';
    if (plain) {
      command += argument;
      continue;
    }
    // Quoted as a POSIX shell reads it back.
    command += '\'';
    for (const char c : argument) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += '\'';
  }
  return command;
}

std::vector<outputs::Request> output_requests(const RunOptions& options) {
  std::vector<outputs::Request> requests;
  for (std::size_t i = 0; i < OutputFormatCount; ++i) {
    if (!options.outputs[i].empty()) {
      requests.push_back({options.outputs[i], OutputFormats[i].make});
    }
  }
  return requests;
}

}  // namespace lumping
