#include "options.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "io/console.h"

namespace lumping {

bool RunOptions::any_output() const {
  return std::any_of(outputs.begin(), outputs.end(),
                     [](const std::string& output) { return !output.empty(); });
}

Gaps RunOptions::gap_choice() const {
  if (gaps == "area") return Gaps::Area;
  if (gaps == "missing") return Gaps::Missing;
  return Gaps::Keep;
}

std::int32_t RunOptions::day_limit() const {
  std::int32_t limit = DefaultMaxDays;
  if (!max_days.empty()) {
    std::from_chars(max_days.data(), max_days.data() + max_days.size(), limit);
  }
  return limit;
}

int RunOptions::water_year_month() const {
  int month = 0;
  std::from_chars(water_year_start.data(), water_year_start.data() + water_year_start.size(),
                  month);
  return month;
}

std::string check_gaps(const std::string& value) {
  if (value == "keep" || value == "area" || value == "missing") return {};
  return "'" + value + "' is none of keep, area, missing";
}

std::string check_max_days(const std::string& value) {
  std::int32_t days = 0;
  const char* const end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, days);
  if (error == std::errc() && stop == end && days >= 1 && days <= LargestMaxDays) return {};
  return "'" + value + "' is no whole number of days from 1 to " + std::to_string(LargestMaxDays);
}

std::string check_water_year_start(const std::string& value) {
  int month = 0;
  const char* const end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, month);
  if (error == std::errc() && stop == end && month >= 1 && month <= 12) return {};
  return "'" + value + "' is no month from 1 to 12";
}

std::vector<std::string> run_arguments(const RunOptions& options) {
  std::vector<std::string> arguments;
  for (const RunFlag& flag : RunFlags) {
    if (options.*flag.value) arguments.emplace_back(flag.long_name);
  }
  for (const RunValue& option : RunValues) {
    if ((options.*option.value).empty()) continue;
    arguments.emplace_back(option.long_name);
    arguments.push_back(options.*option.value);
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
