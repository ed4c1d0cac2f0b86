// The sub-basin and lumped record layouts, line by line.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "formats.h"
#include "io/numberformat.h"

namespace {
using namespace lumping;

TEST(Formats, FileNamesCarryTwoDigitsAndTheBasinCode) {
  EXPECT_EQ(subbasin_file_name(ParameterPrefix, 7).view(), "Param07.SUP");
  EXPECT_EQ(subbasin_file_name(DailyPrefix, 22).view(), "OUTPUT22.SUP");
  for (const std::string_view line : LumpedHeader) EXPECT_NE(line.back(), ' ');
  EXPECT_EQ(LumpedHeader[0].size(), 61u);
  EXPECT_EQ(LumpedHeader[1].size(), 64u);
  EXPECT_EQ(LumpedHeader[2].size(), RecordLength);
}

TEST(Formats, AreaLine) {
  struct Case {
    const char* line;
    bool readable;
    float area;
  };
  const Case cases[] = {{"     2345.67", true, 2345.67f},
                        {"2345", true, 0.002345f},
                        {"", true, 0.0f},
                        {"abc", false, 0.0f},
                        // Columns after the 13th are not read.
                        {"      1.0    trailing words", true, 1.0f}};
  for (const Case& c : cases) {
    float area = -1.0f;
    EXPECT_EQ(parse_area(c.line, area), c.readable) << c.line;
    if (c.readable) {
      EXPECT_EQ(area, c.area) << c.line;
    }
  }
}

TEST(Formats, DailyRecordFieldsComeFromFixedColumns) {
  DailyRecord record;
  ASSERT_TRUE(parse_daily_record("311219991234567890", record));
  EXPECT_EQ(record.date.day, 31);
  EXPECT_EQ(record.date.month, 12);
  EXPECT_EQ(record.date.year, 1999);
  EXPECT_EQ(record.values[0], 123456.789f);
  for (std::size_t c = 1; c < ValueColumns; ++c) EXPECT_EQ(record.values[c], 0.0f);

  ASSERT_TRUE(parse_daily_record("", record));  // a blank line is a readable record of zeros
  EXPECT_EQ(record.date.year, 0);

  // Unreadable values leave the record alone, though the date alone still reads.
  record.date.day = 99;
  EXPECT_FALSE(parse_daily_record(" 1 11950 0.1000E+01 abc", record));
  EXPECT_EQ(record.date.day, 99);
  RecordDate date;
  EXPECT_TRUE(parse_record_date(" 1 11950 0.1000E+01 abc", date));
  EXPECT_EQ(date.year, 1950);
  EXPECT_FALSE(parse_record_date("1x011950", date));
}

TEST(Formats, LumpedRecordLayout) {
  DailyRecord record;
  record.date = {5, 3, 2001};
  record.values = {1.0f, 0.0f, -0.5f, 12.5f, 0.000123f, 1234.56f};
  std::array<char, RecordLength> line;
  format_daily_record(record, line);
  EXPECT_EQ(std::string(line.data(), line.size()),
            " 5 32001 0.1000E+01 0.0000E+00-0.5000E+00 0.1250E+02 0.1230E-03 0.1235E+04");
  record.date = {25, 12, 1999};
  format_daily_record(record, line);
  EXPECT_EQ(std::string(line.data(), 8), "25121999");
}

// The record writer's direct dates and row of values against the general writers field by field:
// dates in and out of range (negative, zero, three-digit days, five-digit years) and values of
// random bits or random magnitudes.
TEST(Formats, LumpedRecordAgreesWithTheGeneralWriters) {
  std::mt19937_64 random(23);
  std::uniform_int_distribution<std::int32_t> small(-120, 120);
  std::uniform_int_distribution<std::int32_t> year(-100, 12000);
  std::uniform_real_distribution<double> exponent(-20.0, 28.0);
  for (int i = 0; i < 200000; ++i) {
    DailyRecord record;
    record.date = {small(random), small(random), i % 5 == 0 ? year(random) : 1900 + i % 200};
    if (i % 7 == 0) record.date.year = i % 3 == 0 ? std::numeric_limits<std::int32_t>::min() : 9999;
    for (float& value : record.values) {
      value = i % 2 == 0 ? std::bit_cast<float>(static_cast<std::uint32_t>(random()))
                         : static_cast<float>(std::pow(10.0, exponent(random)));
    }
    std::array<char, RecordLength> line;
    format_daily_record(record, line);
    std::string expected(RecordLength, '?');
    const std::span<char> text(expected);
    wenlo::io::format_integer_field(record.date.day, text.subspan(0, 2));
    wenlo::io::format_integer_field(record.date.month, text.subspan(2, 2));
    wenlo::io::format_integer_field(record.date.year, text.subspan(4, 4));
    for (std::size_t column = 0; column < ValueColumns; ++column) {
      wenlo::io::detail::format_exponent_field_exact(record.values[column], 4,
                                                     text.subspan(8 + column * 11, 11));
    }
    ASSERT_EQ(std::string(line.data(), line.size()), expected) << "record " << i;
  }
}

}  // namespace
