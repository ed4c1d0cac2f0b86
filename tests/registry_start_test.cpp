// In a fresh process the open-unit registry is empty and every slot holds 0. A program of its
// own, so that no other test has used the registry before, in whatever order they run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "wenloutil/registry.h"

namespace {

TEST(FreshProcess, RegistryStartsEmptyWithZeroSlots) {
  EXPECT_EQ(wenloutil::OpenUnitCount, 0);
  EXPECT_TRUE(std::all_of(wenloutil::OpenUnits.begin(), wenloutil::OpenUnits.end(),
                          [](std::int32_t s) { return s == 0; }));
  EXPECT_FALSE(wenloutil::fileisopen(0));
}

}  // namespace
