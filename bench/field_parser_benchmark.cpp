// Nanoseconds per field and per record for the reading side: one value field in the forms the
// model's files hold, the same fields through the exact reading alone, a date field, and a whole
// daily record and its date on every read path the processor has.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "io/fields.h"
#include "record/read_path.h"
#include "record/record.h"

namespace {

constexpr std::size_t Samples = 4096;  // a power of two: the loops wrap with a mask

// " 0.dddd E+xx" fields as the model writes them, with an exponent from -5 to +3.
std::vector<std::string> model_fields() {
  std::mt19937 random(7);
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < Samples; ++i) {
    std::array<char, 16> text;
    const int exponent = static_cast<int>(random() % 9) - 5;
    std::snprintf(text.data(), text.size(), "%s0.%04uE%c%02d", random() % 50 == 0 ? "-" : " ",
                  1000 + static_cast<unsigned>(random() % 9000), exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    fields.emplace_back(text.data());
  }
  return fields;
}

// The other forms: printf's E form, a plain decimal, implied decimals, a D exponent, blanks.
std::vector<std::string> other_fields() {
  const std::array<const char*, 8> forms = {" 1.2340E+01", "    12.3456", "    1234567",
                                            " 0.1234D+01", "   0.1234E1", " 1 . 5 E + 1",
                                            "  -0.000123", "           "};
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < Samples; ++i) fields.emplace_back(forms[i % forms.size()]);
  return fields;
}

std::vector<std::string> daily_lines() {
  const std::vector<std::string> fields = model_fields();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < Samples; ++i) {
    std::array<char, 12> date;
    std::snprintf(date.data(), date.size(), "%2zu%2zu%4zu", 1 + i % 28, 1 + i % 12, 1900 + i % 100);
    std::string line(date.data(), 8);
    for (std::size_t column = 0; column < 6; ++column) line += fields[(i * 6 + column) % Samples];
    lines.push_back(line);
  }
  return lines;
}

namespace record = lumping::record;

bool read_exactly(std::string_view field, float& value) {
  return wenlo::io::parse_real_field(field, record::Layout.implied_decimals, value);
}

template <bool (*Read)(std::string_view, float&)>
void value_fields(benchmark::State& state, const std::vector<std::string>& fields) {
  std::size_t i = 0;
  for (auto _ : state) {
    float value = 0.0f;
    benchmark::DoNotOptimize(Read(fields[i++ & (Samples - 1)], value));
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ValueField_ModelForm(benchmark::State& state) {
  value_fields<record::read_value_field>(state, model_fields());
}
void BM_ValueField_ModelForm_ExactReadingOnly(benchmark::State& state) {
  value_fields<read_exactly>(state, model_fields());
}
void BM_ValueField_OtherForms(benchmark::State& state) {
  value_fields<record::read_value_field>(state, other_fields());
}

// The record benchmarks on the path named by the benchmark's argument (its index among the
// machine's paths), which is put back afterwards.
class PathChoice {
 public:
  explicit PathChoice(benchmark::State& state) : previous_(record::read_path()) {
    const record::ReadPath path =
        record::supported_read_paths()[static_cast<std::size_t>(state.range(0))];
    record::use_read_path(path);
    state.SetLabel(std::string(record::read_path_name(path)));
  }
  ~PathChoice() { record::use_read_path(previous_); }
  PathChoice(const PathChoice&) = delete;
  PathChoice& operator=(const PathChoice&) = delete;

 private:
  record::ReadPath previous_;
};

void every_path(benchmark::internal::Benchmark* benchmark) {
  for (std::size_t i = 0; i < record::supported_read_paths().size(); ++i) {
    benchmark->Arg(static_cast<std::int64_t>(i));
  }
}

void BM_IntegerField_Year(benchmark::State& state) {
  const std::array<std::string_view, 4> years = {"1950", "1999", "2001", "2024"};
  std::size_t i = 0;
  for (auto _ : state) {
    std::int32_t value = 0;
    benchmark::DoNotOptimize(wenlo::io::parse_integer_field(years[i++ & 3], value));
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DailyRecord_Parse(benchmark::State& state) {
  const PathChoice path(state);
  const std::vector<std::string> lines = daily_lines();
  std::size_t i = 0;
  for (auto _ : state) {
    record::DailyRecord daily;
    benchmark::DoNotOptimize(record::parse_daily_record(lines[i++ & (Samples - 1)], daily));
    benchmark::DoNotOptimize(daily);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DailyRecord_DateOnly(benchmark::State& state) {
  const PathChoice path(state);
  const std::vector<std::string> lines = daily_lines();
  std::size_t i = 0;
  for (auto _ : state) {
    record::RecordDate date;
    benchmark::DoNotOptimize(record::parse_record_date(lines[i++ & (Samples - 1)], date));
    benchmark::DoNotOptimize(date);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ValueField_ModelForm);
BENCHMARK(BM_ValueField_ModelForm_ExactReadingOnly);
BENCHMARK(BM_ValueField_OtherForms);
BENCHMARK(BM_IntegerField_Year);
BENCHMARK(BM_DailyRecord_Parse)->Apply(every_path);
BENCHMARK(BM_DailyRecord_DateOnly)->Apply(every_path);

}  // namespace

BENCHMARK_MAIN();
