// Nanoseconds per field and per record for the reading side: one real field in the forms the
// model's files hold, the same fields through the exact path alone, a date field, and a whole
// 74-column daily record.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats.h"
#include "io/fields.h"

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

template <bool (*Parse)(std::string_view, int, float&)>
void real_fields(benchmark::State& state, const std::vector<std::string>& fields) {
  std::size_t i = 0;
  for (auto _ : state) {
    float value = 0.0f;
    benchmark::DoNotOptimize(Parse(fields[i++ & (Samples - 1)], 4, value));
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RealField_ModelForm(benchmark::State& state) {
  real_fields<wenlo::io::parse_real_field>(state, model_fields());
}
void BM_RealField_ModelForm_ExactPathOnly(benchmark::State& state) {
  real_fields<wenlo::io::detail::parse_real_field_exact>(state, model_fields());
}
void BM_RealField_OtherForms(benchmark::State& state) {
  real_fields<wenlo::io::parse_real_field>(state, other_fields());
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
  const std::vector<std::string> lines = daily_lines();
  std::size_t i = 0;
  for (auto _ : state) {
    lumping::DailyRecord record;
    benchmark::DoNotOptimize(lumping::parse_daily_record(lines[i++ & (Samples - 1)], record));
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DailyRecord_DateOnly(benchmark::State& state) {
  const std::vector<std::string> lines = daily_lines();
  std::size_t i = 0;
  for (auto _ : state) {
    lumping::RecordDate date;
    benchmark::DoNotOptimize(lumping::parse_record_date(lines[i++ & (Samples - 1)], date));
    benchmark::DoNotOptimize(date);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RealField_ModelForm);
BENCHMARK(BM_RealField_ModelForm_ExactPathOnly);
BENCHMARK(BM_RealField_OtherForms);
BENCHMARK(BM_IntegerField_Year);
BENCHMARK(BM_DailyRecord_Parse);
BENCHMARK(BM_DailyRecord_DateOnly);

}  // namespace

BENCHMARK_MAIN();
