// The command line of a Windows process, made from its arguments: the program that starts lump
// for each basin and the tests that start lump both quote by these rules.
#pragma once

#ifdef _WIN32
#include <cstddef>
#include <string>

namespace lumping {

// Quotes one argument by the rules the C runtime uses to split the command line back into argv:
// backslashes count only before a double quote, where each must be doubled.
inline void append_quoted(std::wstring& command_line, const std::wstring& argument) {
  if (!command_line.empty()) command_line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    command_line += argument;
    return;
  }
  command_line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    command_line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    command_line += c;
  }
  command_line.append(2 * backslashes, L'\\');
  command_line += L'"';
}

}  // namespace lumping
#endif
