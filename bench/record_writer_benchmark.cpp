// Nanoseconds per field and per record for the writing side: one value in the model's form, by
// the record's fast path and by the exact writer, and a whole lumped record.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "io/numberformat.h"
#include "record/record.h"
#include "record/writer.h"

namespace {

constexpr std::size_t Samples = 4096;  // a power of two: the loops wrap with a mask

// Values as the lumped means come out: magnitudes from 1e-6 to 1e4, a few zeros and negatives.
std::vector<float> lumped_values() {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> exponent(-6.0f, 4.0f);
  std::vector<float> values;
  for (std::size_t i = 0; i < Samples; ++i) {
    float value = std::pow(10.0f, exponent(random));
    if (i % 17 == 0) value = 0.0f;
    if (i % 29 == 0) value = -value;
    values.push_back(value);
  }
  return values;
}

namespace record = lumping::record;

void BM_ValueField_ModelForm(benchmark::State& state) {
  const std::vector<float> values = lumped_values();
  std::array<char, record::Layout.value_width> field;
  std::size_t i = 0;
  for (auto _ : state) {
    const float value = values[i++ & (Samples - 1)];
    if (!record::write_model_form(value, field.data())) {
      wenlo::io::format_exponent_field(value, record::Layout.significant_digits, field);
    }
    benchmark::DoNotOptimize(field);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ValueField_ExactWriterOnly(benchmark::State& state) {
  const std::vector<float> values = lumped_values();
  std::array<char, record::Layout.value_width> field;
  std::size_t i = 0;
  for (auto _ : state) {
    wenlo::io::format_exponent_field(values[i++ & (Samples - 1)], record::Layout.significant_digits,
                                     field);
    benchmark::DoNotOptimize(field);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DailyRecord_Format(benchmark::State& state) {
  const std::vector<float> values = lumped_values();
  std::array<char, record::Layout.length()> line;
  record::DailyRecord daily;
  std::size_t i = 0;
  for (auto _ : state) {
    daily.date = {static_cast<std::int32_t>(1 + i % 28), static_cast<std::int32_t>(1 + i % 12),
                  static_cast<std::int32_t>(1900 + i % 100)};
    for (std::size_t column = 0; column < daily.values.size(); ++column) {
      daily.values[column] = values[(i * 6 + column) & (Samples - 1)];
    }
    ++i;
    record::format_daily_record(daily, line);
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ValueField_ModelForm);
BENCHMARK(BM_ValueField_ExactWriterOnly);
BENCHMARK(BM_DailyRecord_Format);

}  // namespace

BENCHMARK_MAIN();
