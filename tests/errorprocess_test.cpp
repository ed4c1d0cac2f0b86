// passmsg: the line it writes for a message, and that it consumes and changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "errorprocess/errorprocess.h"
#include "wenloutil/rounding.h"

namespace {
using errorprocess::ErrorLevel;

std::string passmsg_output() {
  testing::internal::CaptureStdout();
  errorprocess::passmsg();
  return testing::internal::GetCapturedStdout();
}

TEST(Passmsg, WritesTheMessageAfterOneBlank) {
  struct Case {
    std::string stored, line;
  };
  std::string full(255, 'x');
  full.front() = 'A';
  full.back() = 'Z';
  const Case cases[] = {
      {"Cannot open file", " Cannot open file\n"},
      {full, " " + full + "\n"},  // 256 characters and the line end
      {full + "cut off", " " + full + "\n"},
      {"   indented  text   ", "    indented  text\n"},
      {"", " \n"},
      {"     ", " \n"},
      {"tab at the end\t", " tab at the end\t\n"},
  };
  for (const Case& c : cases) {
    errorprocess::report_failure(c.stored);
    EXPECT_EQ(passmsg_output(), c.line) << '"' << c.stored << '"';
  }
}

TEST(Passmsg, NeitherConsumesTheMessageNorTouchesTheFlag) {
  errorprocess::report_failure("Unit 12 is in use");
  for (const std::int32_t level : {1, 0, -99}) {
    ErrorLevel = level;
    EXPECT_EQ(passmsg_output() + passmsg_output(), " Unit 12 is in use\n Unit 12 is in use\n");
    EXPECT_EQ(ErrorLevel, level);
  }
}

TEST(Passmsg, SuccessAfterAFailureLeavesTheFailuresText) {
  float zero = 0.0f;
  wenloutil::round(zero, 2);
  ASSERT_EQ(ErrorLevel, 1);
  float value = 2.5f;
  wenloutil::round(value, 1);
  EXPECT_EQ(ErrorLevel, 0);
  EXPECT_EQ(passmsg_output(), " Cannot ROUND zero argument\n");
}

}  // namespace
