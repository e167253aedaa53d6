/*
 * Checks the key path helpers: SplitKeyPath turns a backslash path into its names or rejects it,
 * and EqualsNoCase and LessNoCase compare names by folding ASCII letters only.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/RegistryNames.h"

namespace quelvar::platform {
namespace {

using Names = std::vector<std::string>;

// One path and the names it should split into, where an empty optional means the path must be
// rejected.
struct PathCase {
  std::string path;
  std::optional<Names> expected;
};

TEST(RegistryKeyPath, SplitsIntoNamesAndRejectsMalformedPaths) {
  // One character over the name length limit, so it must be rejected.
  const std::string tooLong(kMaxKeyNameLength + 1, 'k');
  std::string tooDeep;
  // The loop runs kMaxKeyDepth + 1 times, one name too deep, while deepest below has exactly
  // kMaxKeyDepth names and must pass.
  for (std::size_t i = 0; i <= kMaxKeyDepth; ++i) tooDeep += "\\k";
  std::string deepest;
  for (std::size_t i = 0; i < kMaxKeyDepth; ++i) deepest += "\\k";

  const PathCase cases[] = {
      {"\\SOFTWARE\\QuelvarTorque\\Color", Names{"SOFTWARE", "QuelvarTorque", "Color"}},
      {"SOFTWARE\\QuelvarTorque", Names{"SOFTWARE", "QuelvarTorque"}},      // leading backslash optional
      {"\\SOFTWARE\\QuelvarTorque\\", Names{"SOFTWARE", "QuelvarTorque"}},  // trailing one ignored
      {"\\Key with spaces/and slash", Names{"Key with spaces/and slash"}},
      {"", std::nullopt},
      {"\\", std::nullopt},
      {"\\\\", std::nullopt},
      {"\\SOFTWARE\\\\Color", std::nullopt},  // empty name inside
      {"\\SOFTWARE\\Co\nlor", std::nullopt},  // control character
      {"\\SOFTWARE\\" + tooLong, std::nullopt},
      {tooDeep, std::nullopt},
      {deepest, Names(kMaxKeyDepth, "k")},
  };
  for (const auto& c : cases) {
    // The path is cut to 60 characters in the message because the long cases would flood the
    // output.
    EXPECT_EQ(SplitKeyPath(c.path), c.expected) << "path: " << c.path.substr(0, 60);
  }
}

TEST(RegistryKeyPath, NamesCompareWithoutRegardToAsciiCaseOnly) {
  EXPECT_TRUE(EqualsNoCase("QuelvarTorque", "QUELVARtorque"));
  EXPECT_FALSE(EqualsNoCase("QuelvarTorque", "QuelvarTorque1"));
  // Only ASCII letters fold: other bytes, such as UTF-8 text, must match exactly.
  EXPECT_FALSE(EqualsNoCase("\xC3\xA9", "\xC3\x89"));  // é vs É
  // A plain byte comparison would put "BETA" first, since 'B' is 0x42 and 'a' is 0x61. A true
  // result here shows the letters are folded before they are compared.
  EXPECT_TRUE(LessNoCase("alpha", "BETA"));
  EXPECT_FALSE(LessNoCase("BETA", "alpha"));
}

}  // namespace
}  // namespace quelvar::platform
