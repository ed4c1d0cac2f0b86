// A read that fails in the system is an I/O failure, not the end of a daily series.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace {

TEST(LumpReadError, ADailyFileThatCannotBeReadIsAnInputOutputFailure) {
#ifdef __linux__
  testing_support::TemporaryDirectory dir;
  dir.write("Param01.SUP", "p\n1.0\n");
  // Opening works; every read at offset 0 fails with EIO.
  std::filesystem::create_symlink("/proc/self/mem", dir / "OUTPUT01.SUP");
  dir.write("OUTPUTDM.SUP", "older\n");
  const auto result = testing_support::run_program(LUMP_BINARY, dir.path());
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.standard_error, "lump: OUTPUT01.SUP: cannot read: Input/output error\n");
  EXPECT_EQ(dir.read("OUTPUTDM.SUP"), "older\n");
#else
  GTEST_SKIP() << "needs /proc/self/mem";
#endif
}

}  // namespace
