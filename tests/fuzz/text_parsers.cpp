// The text routines of wenloutil on arbitrary bytes, each against the contract as a plain
// std::string reading states it: caps and small change the 26 letters alone, stripleadingblanks
// moves the text to the front, parsecfgline splits at the first '=' (also when the line is a
// view of its own key field), parsecmdline counts and stores blank-separated words. Every one
// sets ErrorLevel to 0, also after a failure, and leaves ErrorMessage alone. The first bytes
// choose the lengths of the output fields; the rest is the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "errorprocess/errorprocess.h"
#include "fuzz_check.h"
#include "wenloutil/text.h"

namespace {

constexpr std::string_view Marker = "left by an earlier failure";

// A failure standing before each call, which the call must clear without touching its message.
void fail_before() {
  errorprocess::report_failure(Marker);
}
void require_cleared() {
  FUZZ_REQUIRE(errorprocess::ErrorLevel == errorprocess::ErrorLevelSuccess);
  const std::string_view message(errorprocess::ErrorMessage.data(), Marker.size());
  FUZZ_REQUIRE(message == Marker);
}

// `text` cut or blank-padded to `length`.
std::string fitted(std::string_view text, std::size_t length) {
  std::string field(text.substr(0, std::min(text.size(), length)));
  field.resize(length, ' ');
  return field;
}

std::string without_leading_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string(text);
  return fitted(text.substr(first), text.size());
}

void check_case(const std::string& text) {
  std::string capitals = text;
  std::string smalls = text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') capitals[i] = static_cast<char>(text[i] - 'a' + 'A');
    if (text[i] >= 'A' && text[i] <= 'Z') smalls[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
  std::string field = text;
  fail_before();
  wenloutil::caps(field);
  require_cleared();
  FUZZ_REQUIRE(field == capitals);
  field = text;
  fail_before();
  wenloutil::small(field);
  require_cleared();
  FUZZ_REQUIRE(field == smalls);
}

void check_strip(const std::string& text) {
  std::string field = text;
  fail_before();
  wenloutil::stripleadingblanks(field);
  require_cleared();
  FUZZ_REQUIRE(field == without_leading_blanks(text));
}

// Key and value as the contract states them: each side of the first '=', cut to 150 characters,
// stripped of leading blanks, then fitted to its field; both blank without an '='.
void check_cfgline(const std::string& line, std::size_t key_length, std::size_t value_length) {
  std::string expected_key(key_length, ' ');
  std::string expected_value(value_length, ' ');
  if (const std::size_t equals = line.find('='); equals != std::string::npos) {
    constexpr std::size_t Work = 150;
    const std::string_view text(line);
    expected_key = fitted(without_leading_blanks(fitted(text.substr(0, equals), Work)), key_length);
    expected_value =
        fitted(without_leading_blanks(fitted(text.substr(equals + 1), Work)), value_length);
  }
  std::string key(key_length, '#');
  std::string value(value_length, '#');
  fail_before();
  wenloutil::parsecfgline(line, key, value);
  require_cleared();
  FUZZ_REQUIRE(key == expected_key && value == expected_value);

  // The line may be a view of the key field itself.
  std::string shared_key = fitted(line, key_length);
  std::string own_key(key_length, '#');
  std::string own_value(value_length, '#');
  wenloutil::parsecfgline(std::string(shared_key), own_key, own_value);
  std::string shared_value(value_length, '#');
  fail_before();
  wenloutil::parsecfgline(shared_key, shared_key, shared_value);
  require_cleared();
  FUZZ_REQUIRE(shared_key == own_key && shared_value == own_value);
}

void check_cmdline(const std::string& line, const std::vector<std::size_t>& widths) {
  std::vector<std::string> words;
  for (std::size_t position = 0; position < line.size();) {
    const std::size_t start = line.find_first_not_of(' ', position);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, end - start));
    position = end;
  }
  std::vector<std::string> items;
  for (const std::size_t width : widths) items.emplace_back(width, '#');
  std::int32_t count = -1;
  fail_before();
  wenloutil::parsecmdline(line, items, count);
  require_cleared();
  FUZZ_REQUIRE(count == static_cast<std::int32_t>(words.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    FUZZ_REQUIRE(items[i] ==
                 (i < words.size() ? fitted(words[i], widths[i]) : std::string(widths[i], '#')));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const auto key_length = provider.ConsumeIntegralInRange<std::size_t>(0, 200);
  const auto value_length = provider.ConsumeIntegralInRange<std::size_t>(0, 200);
  std::vector<std::size_t> widths(provider.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (std::size_t& width : widths) width = provider.ConsumeIntegralInRange<std::size_t>(0, 12);
  const std::string text = provider.ConsumeRemainingBytesAsString();

  check_case(text);
  check_strip(text);
  check_cfgline(text, key_length, value_length);
  check_cmdline(text, widths);
  return 0;
}
