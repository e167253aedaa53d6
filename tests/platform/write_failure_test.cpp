// How a file that could not be written is said: the command's words, the
// file, the writer's reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/WriteFailure.h"

namespace quelvar::platform {
namespace {

// Each case feeds the same words and file to both formatters. The box form joins words, file and
// reason with CRLF, and the line form joins them with single spaces. An empty reason drops the
// "原因：" part entirely. A trailing ": " plus the file is cut from the reason so the file appears
// once: case one ends at "(Read-only file system)". It is kept when nothing else would remain
// (case four) or when the path is another file (case two).
TEST(WriteFailure, TheWordsComeFirstThenTheFileOnceThenTheReason) {
  const std::string file = "/data/ro/a.txt";
  const struct {
    const char* what;
    std::string reason;
    std::string box;
    std::string line;
  } cases[] = {
      {"the writer named the file at the end of its reason", "无法建立临时文件 (Read-only file system): " + file,
       "不能创建新文件!\r\n文件：" + file + "\r\n原因：无法建立临时文件 (Read-only file system)",
       "不能创建新文件! 文件：" + file + " 原因：无法建立临时文件 (Read-only file system)"},
      {"another file in the reason is kept", "无法替换 (Is a directory): /data/ro/a.txt.bak",
       "不能创建新文件!\r\n文件：" + file + "\r\n原因：无法替换 (Is a directory): /data/ro/a.txt.bak",
       "不能创建新文件! 文件：" + file + " 原因：无法替换 (Is a directory): /data/ro/a.txt.bak"},
      {"no reason given", "", "不能创建新文件!\r\n文件：" + file, "不能创建新文件! 文件：" + file},
      {"a reason that is only the file", ": " + file, "不能创建新文件!\r\n文件：" + file + "\r\n原因：: " + file,
       "不能创建新文件! 文件：" + file + " 原因：: " + file},
  };
  for (const auto& c : cases) {
    // Tags any failure with the case's description, since the loop would otherwise not say which
    // case failed.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WriteFailureBoxText("不能创建新文件!", file, c.reason), c.box);
    EXPECT_EQ(WriteFailureLine("不能创建新文件!", file, c.reason), c.line);
  }
  // An errno of 0 yields an empty reason, which selects the no-reason form. The text for a real
  // errno comes from the system, so only that it is non-empty is checked.
  EXPECT_EQ(ErrnoReason(0), "");
  EXPECT_FALSE(ErrnoReason(ENOSPC).empty());
}

}  // namespace
}  // namespace quelvar::platform
