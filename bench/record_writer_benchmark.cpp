// Nanoseconds per field and per record for the writing side: one value in the 11-column
// exponent form, and a whole 74-column lumped record.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "formats.h"
#include "io/numberformat.h"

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

void BM_ExponentField(benchmark::State& state) {
  const std::vector<float> values = lumped_values();
  std::array<char, 11> field;
  std::size_t i = 0;
  for (auto _ : state) {
    wenlo::io::format_exponent_field(values[i++ & (Samples - 1)], 4, field);
    benchmark::DoNotOptimize(field);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DailyRecord_Format(benchmark::State& state) {
  const std::vector<float> values = lumped_values();
  std::array<char, lumping::RecordLength> line;
  lumping::DailyRecord record;
  std::size_t i = 0;
  for (auto _ : state) {
    record.date = {static_cast<std::int32_t>(1 + i % 28), static_cast<std::int32_t>(1 + i % 12),
                   static_cast<std::int32_t>(1900 + i % 100)};
    for (std::size_t column = 0; column < record.values.size(); ++column) {
      record.values[column] = values[(i * 6 + column) & (Samples - 1)];
    }
    ++i;
    lumping::format_daily_record(record, line);
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ExponentField);
BENCHMARK(BM_DailyRecord_Format);

}  // namespace

BENCHMARK_MAIN();
