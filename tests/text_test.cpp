// Case conversion, leading blanks, and the splitting of command lines and configuration lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errorprocess/errorprocess.h"
#include "wenloutil/text.h"

namespace {
using errorprocess::ErrorLevel;

// `text` blank-padded to `length`, as a field of that length holds it.
std::string field(std::string_view text, std::size_t length) {
  std::string padded(text.substr(0, std::min(text.size(), length)));
  padded.resize(length, ' ');
  return padded;
}

template <std::size_t N>
std::string text(const std::array<char, N>& chars) {
  return {chars.data(), N};
}

TEST(CaseConversion, OnlyUnaccentedLettersChange) {
  struct Case {
    std::string input, capitals, smalls;
  };
  // The neighbours of the letter ranges ('@', '[', '`', '{'), a tab and codes above 127 stay.
  const Case cases[] = {
      {"Run 2, file x.dat", "RUN 2, FILE X.DAT", "run 2, file x.dat"},
      {"@AZ[`az{", "@AZ[`AZ{", "@az[`az{"},
      {"\tmIxEd\t  ", "\tMIXED\t  ", "\tmixed\t  "},
      {"\xe4\xc4\xff\x80zZ", "\xe4\xc4\xff\x80ZZ", "\xe4\xc4\xff\x80zz"},
      {"   ", "   ", "   "},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string capitals = c.input;
    ErrorLevel = 1;
    wenloutil::caps(capitals);
    EXPECT_EQ(capitals, c.capitals);
    EXPECT_EQ(ErrorLevel, 0);

    std::string smalls = c.input;
    ErrorLevel = 1;
    wenloutil::small(smalls);
    EXPECT_EQ(smalls, c.smalls);
    EXPECT_EQ(ErrorLevel, 0);
  }
}

TEST(CaseConversion, WorksOnFixedFields) {
  char name[8] = {'o', 'u', 't', 'p', 'u', 't', ' ', ' '};
  wenloutil::caps(name);
  EXPECT_EQ(std::string_view(name, 8), "OUTPUT  ");
  std::array<char, 4> code{'S', 'u', 'P', ' '};
  wenloutil::small(code);
  EXPECT_EQ(text(code), "sup ");
}

TEST(StripLeadingBlanks, MovesTextToTheFrontKeepingItsLength) {
  struct Case {
    std::string input, expected;
  };
  const Case cases[] = {
      {"   abc  d", "abc  d   "}, {" a", "a "}, {"abc ", "abc "},
      {"      ", "      "},       {"", ""},     {"\t x", "\t x"},  // a tab is not a blank
      {"  \t x ", "\t x   "},
  };
  for (const Case& c : cases) {
    std::string text = c.input;
    ErrorLevel = 1;
    wenloutil::stripleadingblanks(text);
    EXPECT_EQ(text, c.expected) << '"' << c.input << '"';
    EXPECT_EQ(ErrorLevel, 0);
  }
}

// Four fields of 8, each holding "########" before the call, so that untouched fields show.
using Items = std::array<std::array<char, 8>, 4>;
constexpr std::string_view Untouched = "########";

Items untouched_items() {
  Items items{};
  for (auto& item : items) item.fill('#');
  return items;
}

TEST(ParseCmdLine, CountsEveryWordAndStoresTheFirstOnes) {
  struct Case {
    std::string line;
    std::int32_t count;
    std::vector<std::string> stored;  // the first fields; the others must stay untouched
  };
  const Case cases[] = {
      {"  alpha  beta=1   gamma ", 3, {"alpha", "beta=1", "gamma"}},
      {"averyverylongword x", 2, {"averyver", "x"}},
      {"exactly8", 1, {"exactly8"}},
      {"", 0, {}},
      {"     ", 0, {}},
      {"a b c d e f", 6, {"a", "b", "c", "d"}},
      {"one\ttwo", 1, {"one\ttwo"}},
      {"\"two words\"", 2, {"\"two", "words\""}},
      {"key=value,Other", 1, {"key=valu"}},
      {"\t \t", 2, {"\t", "\t"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE('"' + c.line + '"');
    Items items = untouched_items();
    std::int32_t count = -1;
    ErrorLevel = 1;
    wenloutil::parsecmdline(c.line, items, count);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(ErrorLevel, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string expected = i < c.stored.size() ? field(c.stored[i], 8) : Untouched.data();
      EXPECT_EQ(text(items[i]), expected) << "field " << i;
    }
  }
}

TEST(ParseCmdLine, TakesAnyListOfEqualFields) {
  const std::string line = "a b c d";
  std::int32_t count = 0;

  std::array<std::array<char, 1>, 2> two{};
  wenloutil::parsecmdline(line, two, count);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(text(two[0]) + text(two[1]), "ab");

  char plain[3][2];
  wenloutil::parsecmdline("xyz 1", plain, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::string_view(plain[0], 2), "xy");
  EXPECT_EQ(std::string_view(plain[1], 2), "1 ");

  std::vector<std::string> strings(3, std::string(5, '#'));
  wenloutil::parsecmdline("  run fast", strings, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(strings, (std::vector<std::string>{"run  ", "fast ", "#####"}));

  std::array<std::string, 2> pair{"----", "----"};
  wenloutil::parsecmdline("only", pair, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(pair[0], "only");
  EXPECT_EQ(pair[1], "----");

  std::array<std::array<char, 8>, 0> none{};
  wenloutil::parsecmdline(line, none, count);
  EXPECT_EQ(count, 4);

  Items items = untouched_items();
  wenloutil::parsecmdline("first second third", std::span(items).subspan(1, 2), count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(text(items[0]), Untouched);
  EXPECT_EQ(text(items[1]), "first   ");
  EXPECT_EQ(text(items[2]), "second  ");
  EXPECT_EQ(text(items[3]), Untouched);
}

TEST(ParseCfgLine, SplitsAtTheFirstEqualsSign) {
  struct Case {
    std::string line;
    std::size_t key_length;
    std::string key, value;
  };
  const std::string k145(145, 'k');
  const std::string v200(200, 'v');
  const Case cases[] = {
      {"  Start Date =  1 1 1950  ", 20, "Start Date", "1 1 1950"},
      {"name=a=b", 20, "name", "a=b"},
      {"=value", 20, "", "value"},
      {"key=", 20, "key", ""},
      {"Key=Val", 20, "Key", "Val"},
      {"= ", 20, "", ""},
      {"Title of the run", 20, "", ""},
      {"", 20, "", ""},
      {"abcdef=1", 4, "abcd", "1"},
      {"# remark = x", 20, "# remark", "x"},
      {"\tkey\t=\tv\t", 20, "\tkey\t", "\tv\t"},
      // The work texts are cut at 150 before the leading blanks go, so blanks count toward it.
      {"     " + k145 + "xyz=     " + v200, 200, k145, std::string(145, 'v')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE('"' + c.line + '"');
    std::string key(c.key_length, '#');
    std::string value(200, '#');
    ErrorLevel = 1;
    wenloutil::parsecfgline(c.line, key, value);
    EXPECT_EQ(key, field(c.key, c.key_length));
    EXPECT_EQ(value, field(c.value, 200));
    EXPECT_EQ(ErrorLevel, 0);
  }
}

TEST(ParseCfgLine, LineMayBeTheKeyFieldItself) {
  std::array<char, 24> buffer{};
  wenlo::io::assign_text(buffer, "  long key = its value");
  std::array<char, 12> value{};
  wenloutil::parsecfgline(wenlo::io::text_of(buffer), buffer, value);
  EXPECT_EQ(text(buffer), field("long key", 24));
  EXPECT_EQ(text(value), field("its value", 12));
}

}  // namespace
