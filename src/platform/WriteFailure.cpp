#include "platform/WriteFailure.h"

#include <cstring>

namespace quelvar::platform {

namespace {

std::string Joined(std::string_view what, std::string_view path, std::string_view reason, std::string_view gap) {
  // The writers' reasons end with the file they failed on: named just
  // before, it is not said twice (a short line stays readable whole).
  const std::string named = ": " + std::string(path);
  if (reason.size() > named.size() && reason.ends_with(named)) reason.remove_suffix(named.size());
  std::string text(what);
  text.append(gap).append("文件：").append(path);
  if (!reason.empty()) text.append(gap).append("原因：").append(reason);
  return text;
}

}  // namespace

std::string WriteFailureBoxText(std::string_view what, std::string_view path, std::string_view reason) {
  return Joined(what, path, reason, "\r\n");
}

std::string WriteFailureLine(std::string_view what, std::string_view path, std::string_view reason) {
  return Joined(what, path, reason, " ");
}

std::string ErrnoReason(int err) { return err == 0 ? std::string() : std::string(std::strerror(err)); }

}  // namespace quelvar::platform
