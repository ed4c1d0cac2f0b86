// The writer's fast path: a value in the model's form " 0.ddddE+xx", the form of every value of
// the lumped file, written in place without std::to_chars. The record's writer
// (format_daily_record in record.h) takes it for every value unless the exact path is chosen.
#pragma once

namespace lumping::record {

// Writes the value's ModelForm.width() bytes at `out` and returns true, or returns false,
// writing nothing, for a value it leaves to the exact writer (near-ties, subnormals, infinities,
// NaN, decimal exponents beyond -18 .. 27). What it writes is what the exact writer writes.
bool write_model_form(float value, char* out) noexcept;

}  // namespace lumping::record
