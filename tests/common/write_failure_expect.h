#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quelvar::test {

// Whether `text` says a failed write as the program does: its own words
// `what` first, then the file and the system's reason (`err`'s text within
// it; with `err` 0 any reason will do), joined by `gap` ("\r\n" in a
// message box, " " on a status line).
inline ::testing::AssertionResult NamesWriteFailure(const std::string& text, const std::string& what,
                                                    const std::string& path, int err, const std::string& gap = "\r\n") {
  const std::string head = what + gap + "文件：" + path + gap + "原因：";
  if (text.rfind(head, 0) != 0) return ::testing::AssertionFailure() << "not \"" << head << "...\": " << text;
  if (text.size() == head.size()) return ::testing::AssertionFailure() << "no reason: " << text;
  if (err != 0 && text.find(std::strerror(err), head.size()) == std::string::npos) {
    return ::testing::AssertionFailure() << "no \"" << std::strerror(err) << "\" in the reason: " << text;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace quelvar::test
