#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "acquisition/SavePathChoice.h"
#include "platform/FailingCall.h"
#include "records/record_file_support.h"

namespace quelvar {
namespace {

using test::RecordDir;

constexpr const char* kKept = "/kept/records/";

TEST(SavePathChoice, MendedADirectoryThatTakesNoFileIsRefusedWithItsReason) {
  RecordDir dir;
  test::WriteBytes(dir.File("plain"), "x");
  const struct {
    const char* what;
    std::string chosen;
    std::optional<int> refusal;  // brought about: root writes into a directory of mode 555
    const char* reason;          // the system's text in the refusal
  } cases[] = {
      {"a directory no one can write into", "/proc/", std::nullopt, "No such file or directory"},
      {"a read-only directory", dir.Str() + "/", EACCES, "Permission denied"},
      {"beneath a regular file", dir.File("plain") + "/sub/", std::nullopt, "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<platform::FailNextCall> refused;
    if (c.refusal) refused.emplace(platform::FileCall::CreateTemporary, *c.refusal);
    const std::optional<std::string> text = SavePathRefusal(c.chosen, kKept);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "错误:目录" + c.chosen + "中不能建立文件(" + c.reason + "),存盘位置仍为: " + kKept);
    if (refused) {
      EXPECT_TRUE(refused->Happened());
    }
  }
  EXPECT_EQ(dir.Names(), std::set<std::string>{"plain"});
}

TEST(SavePathChoice, AWritableDirectoryIsTakenAndKeepsNoTrialFile) {
  RecordDir dir;
  test::WriteBytes(dir.File("F20240305140709.DAT"), "record");
  for (const std::string& chosen : {dir.Str(), dir.Str() + "/"}) {
    EXPECT_EQ(SavePathRefusal(chosen, kKept), std::nullopt) << chosen;
  }
  EXPECT_EQ(dir.Names(), std::set<std::string>{"F20240305140709.DAT"});
}

}  // namespace
}  // namespace quelvar
