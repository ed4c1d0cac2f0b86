// In a fresh process the quarter-month routines' end-day table and saved results are all 0. A
// program of its own, so that no other test has called them before, in whatever order they run.
#include <gtest/gtest.h>

#include "errorprocess/errorprocess.h"
#include "wenloutil/quartermonths.h"

namespace {
using namespace wenloutil;
using errorprocess::ErrorLevel;

TEST(QuarterMonthStart, TableAndSavedResultsStartAtZero) {
  EXPECT_EQ(enddayofqtrmon(27, 2), 0);
  EXPECT_EQ(qtrmonnumber(2, 5, 0), 0);
  EXPECT_FALSE(isfirstdayofqtrmon(2, 5, 0));
  EXPECT_FALSE(islastdayofqtrmon(2, 5, 0));
  EXPECT_EQ(firstdayofqtrmon(2, 5, 0), 0);
  EXPECT_EQ(lastdayofqtrmon(2, 5, 0), 0);
  EXPECT_EQ(ErrorLevel, 1);
  EXPECT_EQ(getnumyears(-1, 730426), 0);
  EXPECT_EQ(getnummonths(-1, 730426), 0);
  EXPECT_EQ(getnumqtrmons(-1, 730426), 0);
  EXPECT_EQ(ErrorLevel, 1);
  // The failing calls never reached the table.
  EXPECT_EQ(enddayofqtrmon(27, 2), 0);
  EXPECT_EQ(ErrorLevel, 0);
}

}  // namespace
