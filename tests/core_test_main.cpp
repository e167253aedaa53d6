#include <gtest/gtest.h>

#include "PrivateHome.h"
#include "ProcessStateGuard.h"

// The core tests' main: GoogleTest's own, with a home of the run's own under
// TMPDIR and the guard that fails a test leaving the process changed.
int main(int argc, char** argv) {
  int result = 0;
  {
    const quelvar::test::PrivateHome home("quelvar-core-tests-home");
    ::testing::InitGoogleTest(&argc, argv);
    quelvar::test::InstallProcessStateGuard();
    result = RUN_ALL_TESTS();
  }
  return result;
}
