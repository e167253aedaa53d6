#include <gtest/gtest.h>

#include "ProcessStateGuard.h"

// The core tests' main: GoogleTest's own, with the guard that fails a test
// leaving the process changed.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  quelvar::test::InstallProcessStateGuard();
  return RUN_ALL_TESTS();
}
