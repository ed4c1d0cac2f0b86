// What the package's compiled functions share. R is single-threaded, but the I/O layer's unit
// table, the record module's read path and the utility library's error state are process-wide,
// so that every function leaves them as it found them: the error state fresh, every unit it
// opened closed. R objects are made only once that is so, as an R error on the way (memory
// exhausted) leaves the function without running C++ destructors.
#pragma once

#include <algorithm>

#include "errorprocess/errorprocess.h"

namespace wenlo::r {

// The error state as a fresh process has it, before a call and again after it, so that nothing
// of one call is seen by the next: R gets each outcome as a result or a condition instead.
class FreshErrorState {
 public:
  FreshErrorState() { reset(); }
  ~FreshErrorState() { reset(); }
  FreshErrorState(const FreshErrorState&) = delete;
  FreshErrorState& operator=(const FreshErrorState&) = delete;

 private:
  static void reset() {
    errorprocess::ErrorLevel = errorprocess::ErrorLevelSuccess;
    std::fill(errorprocess::ErrorMessage.begin(), errorprocess::ErrorMessage.end(), ' ');
  }
};

}  // namespace wenlo::r
