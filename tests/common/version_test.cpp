/*
 * Checks that VersionText gives the major and minor version, 2.5.
 */
#include "common/Version.h"

#include <gtest/gtest.h>

TEST(Version, AboutBoxShowsMajorDotMinor) { EXPECT_EQ(quelvar::VersionText(), "2.5"); }
