// The three files of a lumping run: a sub-basin's parameter file Paramnn.SUP (its area on line 2),
// its daily output file OUTPUTnn.SUP (three header lines, then one 74-column record a day) and
// the lumped daily file OUTPUTDM.SUP (three header lines of its own, then records in the same
// layout).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "io/fields.h"
#include "io/units.h"

namespace lumping {
namespace io = wenlo::io;

inline constexpr std::string_view BasinCode = "SUP";
inline constexpr std::size_t ValueColumns = 6;  // RUNOFF, USZM, LSZM, GROUND, SURFACE, SNOW
inline constexpr std::size_t RecordLength = 74;

// A file name of the form prefix + nn + "." + BasinCode, nn the sub-basin number in two digits.
struct FileName {
  std::array<char, 16> text{};
  std::size_t length = 0;
  std::string_view view() const { return {text.data(), length}; }
};
FileName subbasin_file_name(std::string_view prefix, std::int32_t subbasin);

inline constexpr std::string_view ParameterPrefix = "Param";
inline constexpr std::string_view DailyPrefix = "OUTPUT";
inline constexpr std::string_view LumpedFileName = "OUTPUTDM.SUP";

struct RecordDate {
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
};

struct DailyRecord {
  RecordDate date;
  std::array<float, ValueColumns> values{};
};

// Line 2 of a parameter file: columns 1-13, a real with 6 implied decimals.
bool parse_area(std::string_view line, float& area);
// Columns 1-8 of a daily record.
bool parse_record_date(std::string_view line, RecordDate& date);
// All 74 columns of a daily record.
bool parse_daily_record(std::string_view line, DailyRecord& record);

// The area of an open parameter file: line 1 skipped, line 2 read. A missing line gives its read
// status, an unreadable field io::BadRecord.
io::Status read_area(std::int32_t unit, float& area);
// Skips the three header lines of a daily file; a file of fewer ends the process with the I/O
// layer's report.
void skip_daily_header(std::int32_t unit);
// The next daily record, or only its date. The end of the file gives io::EndOfFile, an unreadable
// line io::BadRecord; the output is written only on success.
io::Status read_daily_record(std::int32_t unit, DailyRecord& record);
io::Status read_record_date(std::int32_t unit, RecordDate& date);
// The same through a line reader of the unit, for the passes over every record of a file. The
// record is read in place: after io::BadRecord it may be partly written. Inline (below), so that
// the pass's loop takes a record straight from the reader's buffer into its own variables.
inline io::Status read_daily_record(io::LineReader& reader, DailyRecord& record);
inline io::Status read_record_date(io::LineReader& reader, RecordDate& date);

// The month and year of the last date read in one step, kept with the bytes they came from: the
// records of a month repeat them, so that only the day's two columns need reading (below). A
// pass keeps one for the records of its file; it changes no result.
struct RecordDateMemo {
  std::uint64_t month_year_bytes = 1;  // columns 3-8 in bytes 2-7; 1 matches no line
  std::int32_t month = 0;
  std::int32_t year = 0;
};
inline io::Status read_daily_record(io::LineReader& reader, DailyRecord& record,
                                    RecordDateMemo& memo);

// The three header lines of the lumped file.
inline constexpr std::array<std::string_view, 3> LumpedHeader = {
    "This is the distributed model output lumped together for SUP.",
    "Output from KAVO.  Runoff and storages are in cm over the basin.",
    "DDMMYYYY     RUNOFF       USZM       LSZM     GROUND    SURFACE       SNOW"};

// One daily record in the 74-column layout: the date blank-padded, each value in the 11-column
// exponent form with four significant digits.
void format_daily_record(const DailyRecord& record, std::span<char, RecordLength> line);

namespace detail {

// Columns 9 on of a daily record hold its six values, 11 columns each, with 4 implied decimals.
inline constexpr std::size_t FirstValueColumn = 9;
inline constexpr int ValueImpliedDecimals = 4;

// The date as the model writes it, "dd" "mm" "yyyy" with leading blanks or zeros (" 1 11950",
// "01011950"), read in one step: every byte a digit or a blank, and no blank after a digit within
// a field, where the rules would read "1 " as 1 rather than 10. A leading blank then counts as
// the digit 0. Any other text goes field by field. Little-endian byte order is assumed for the
// shifts; elsewhere every date goes field by field.
inline bool read_plain_date(std::string_view line, RecordDate& date) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (line.size() < 8) return false;
  constexpr std::uint64_t Ones = 0x0101010101010101;
  std::uint64_t word;
  std::memcpy(&word, line.data(), sizeof word);
  // Setting bit 4 of every byte turns a blank (0x20) into '0' (0x30) and leaves a digit as it is,
  // so every byte is a digit or a blank only if all eight are then digits (the lowest byte that
  // is not gets no carry or borrow from below and sets its own high bit) and every byte that had
  // bit 4 clear, one of 0x20 .. 0x29 by now, had the low bits of a blank, zero.
  const std::uint64_t digits = word | 0x10 * Ones;
  const std::uint64_t not_digits = ((digits + 0x46 * Ones) | (digits - 0x30 * Ones)) & 0x80 * Ones;
  const std::uint64_t blanks = (~word & 0x10 * Ones) >> 4;  // 1 in each byte that was a blank
  const std::uint64_t not_blanks = word & blanks * 0x0F;    // the byte's low bits, where they count
  // A blank right after a non-blank of the same field; bytes 2 and 4 start a new field.
  const std::uint64_t blank_after_digit =
      blanks & ~(blanks << 8) & ~std::uint64_t{0x0000000100010001};
  if ((not_digits | not_blanks | blank_after_digit) != 0) return false;
  // Pairs of digits first: dd in byte 0, mm in byte 2, the year's two halves in bytes 4 and 6;
  // then the year's halves as one number, 100 * cc + yy, in bits 16-31 of one product (below
  // 10000, and nothing carries in from the bits below).
  const std::uint64_t d = digits - 0x30 * Ones;
  const std::uint64_t pairs = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FF;
  date.day = static_cast<std::int32_t>(pairs & 0xFF);
  date.month = static_cast<std::int32_t>(pairs >> 16 & 0xFF);
  date.year = static_cast<std::int32_t>((pairs >> 32) * (100 << 16 | 1) >> 16 & 0xFFFF);
  return true;
}

// read_plain_date through the memo. When columns 3-8 are the bytes of the memo's date, which
// read_plain_date read, they read again as its month and year: each of their checks and digits
// depends on those bytes alone once the two day columns are digits or blanks (no carry or borrow
// then crosses into column 3, and a blank in column 3 starts a field). The day's columns are then
// checked as read_plain_date checks them: each a digit or a blank, not a blank after a digit, a
// blank counted as 0. Anything else goes the whole way, and a date read so becomes the memo's.
inline bool read_plain_date(std::string_view line, RecordDate& date, RecordDateMemo& memo) {
  if constexpr (std::endian::native == std::endian::little) {
    if (line.size() >= 8) {
      std::uint64_t word;
      std::memcpy(&word, line.data(), sizeof word);
      if ((word & ~std::uint64_t{0xFFFF}) == memo.month_year_bytes) {
        const unsigned tens = static_cast<unsigned>(word & 0xFF);
        const unsigned ones = static_cast<unsigned>(word >> 8 & 0xFF);
        const bool tens_blank = tens == ' ';
        const bool ones_blank = ones == ' ';
        if ((tens - '0' < 10 || tens_blank) && (ones - '0' < 10 || (ones_blank && tens_blank))) {
          date.day = static_cast<std::int32_t>((tens_blank ? 0 : tens - '0') * 10 +
                                               (ones_blank ? 0 : ones - '0'));
          date.month = memo.month;
          date.year = memo.year;
          return true;
        }
      }
      if (!read_plain_date(line, date)) return false;
      memo.month_year_bytes = word & ~std::uint64_t{0xFFFF};
      memo.month = date.month;
      memo.year = date.year;
      return true;
    }
  }
  return read_plain_date(line, date);
}

// The date by the rules, field by field (out of line).
bool parse_date_by_fields(std::string_view line, RecordDate& date);

// The whole record into `record`, which is partly written when a field is unreadable. The date
// first in one step, by the rules where that cannot read it; then the six values, the
// kernel called directly for a row of whole fields (parse_six_model_fields gives what
// parse_real_fields gives). The columns from 9 on, or none for a shorter line.
inline bool read_record_into(std::string_view line, DailyRecord& record, RecordDateMemo& memo) {
  if (!read_plain_date(line, record.date, memo) && !parse_date_by_fields(line, record.date)) {
    return false;
  }
  const std::string_view values =
      line.size() >= FirstValueColumn ? line.substr(FirstValueColumn - 1) : std::string_view();
  return wenlo::io::parse_six_model_fields(values, ValueImpliedDecimals, record.values);
}

// The next record through the reader's next(): the way of every line that is not a usual
// record that reads. Out of line, so that the usual record's path stays short.
io::Status read_daily_record_by_line(io::LineReader& reader, DailyRecord& record);

}  // namespace detail

inline io::Status read_daily_record(io::LineReader& reader, DailyRecord& record,
                                    RecordDateMemo& memo) {
  // The usual record first, read where it stands before its line end is searched for: a record
  // that reads is the line next() would give, as neither a date nor a value that reads has an LF
  // in it (only blanks, digits, signs, a point and exponent letters are read). Anything else, a
  // line of another length or one that does not read, goes the general way from the same place.
  if (const std::string_view usual = reader.usual_line(RecordLength);
      !usual.empty() && detail::read_record_into(usual, record, memo)) {
    reader.take(usual);
    return io::Success;
  }
  return detail::read_daily_record_by_line(reader, record);
}

inline io::Status read_daily_record(io::LineReader& reader, DailyRecord& record) {
  RecordDateMemo memo;
  return read_daily_record(reader, record, memo);
}

inline io::Status read_record_date(io::LineReader& reader, RecordDate& date) {
  std::string_view line;
  if (const io::Status status = reader.next(line); status != io::Success) return status;
  return detail::read_plain_date(line, date) || detail::parse_date_by_fields(line, date)
             ? io::Success
             : io::BadRecord;
}

}  // namespace lumping
