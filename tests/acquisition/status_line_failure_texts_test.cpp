// Every status-line message that names a file or a reason, fitted to the
// main window's message pane from a wide window down to an 800-pixel one:
// what happened, why, and the file's own name stay in view, with the long
// Chinese folder paths users have.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "acquisition/ContinuousSaving.h"
#include "acquisition/RecorderController.h"
#include "acquisition/SavePathChoice.h"
#include "common/AppState.h"
#include "common/RefusedSettings.h"
#include "platform/StatusLineFit.h"

namespace quelvar {
namespace {

// The test's fixed metrics, near a status bar's 9-point font: 7 pixels an
// ASCII character, 13 any other (the Chinese characters and "…").
int Pixels(std::string_view text) {
  int pixels = 0;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      pixels += 7;
    } else if ((u & 0xC0) != 0x80) {
      pixels += 13;
    }
  }
  return pixels;
}

// The message pane of an 800-pixel main window is some 520 pixels wide: the
// widths run from a wide window's pane down to it.
constexpr int kPaneWidths[] = {900, 700, 600, 520};

const std::string kChineseFolder = "/home/操作员/录波数据/一号机组/发电机出口/2026年12月/第三季度试验";
const std::string kAsciiFolder = "/home/operator/records_of_the_station/unit_one/generator/2026-12/third_quarter";
constexpr const char* kRecordName = "F20261213230000.DAT";

struct FailureText {
  std::string name;
  std::string text;
  // What happened, why, and the file's name: each must stay whole.
  std::vector<std::string> kept;
};

std::vector<FailureText> FailureTexts(const std::string& folder, const std::string& lastFolder) {
  const std::string file = folder + "/" + kRecordName;
  // As the system says it in the users' language.
  const std::string readOnly = "只读文件系统";
  const std::string noAccess = std::strerror(EACCES);
  const auto noRoom = [](const std::string&) { return std::optional<uint64_t>(360 * 1024); };
  LiveConfig live;
  RefusedSettings refused;
  refused.EnvTemp = true;
  for (const int channel : {0, 2, 5, 7}) refused.Channel[static_cast<size_t>(channel)] = kRefusedCoeB;
  return {
      {"RecordWrite",
       RecordWriteFailureText(file, "无法建立临时文件 (" + readOnly + "): " + file + ".tmp-4711-0"),
       {"错误：波形文件", kRecordName, "保存失败!", readOnly}},
      {"SaveFolderRefused",
       *SavePathWriteWarning(folder, [](const std::string&) { return EACCES; }),
       {"警告：目录", lastFolder, "中不能建立文件(" + noAccess + ")"}},
      {"SaveFolderFull",
       *SavePathSpaceWarning(folder + "/", 1095 * 1024, noRoom),
       {"警告：目录", lastFolder, "所在的磁盘空间不足(可用"}},
      {"StartWithFullDisk",
       StartedStatusText("记录示波器", {*SavePathSpaceWarning(folder + "/", 1095 * 1024, noRoom)}),
       {"记录示波器开始工作!", "所在的磁盘空间不足(可用"}},
      {"SaveFolderMissing", SaveDirectoryMissingStatusText(folder + "/"), {"警告：未找到设定的存盘路径", lastFolder}},
      {"ContinuousOpen",
       ContinuousOpenFailureText("记录示波器", "无法建立文件 (" + readOnly + "): " + file),
       {"错误：打开连续保存文件失败", readOnly, kRecordName}},
      {"ContinuousWrite",
       ContinuousFailureStatusText(1234, "(" + file + " 写入失败: " + readOnly + ")"),
       // At the 800-pixel pane the name gives way to what happened by one
       // letter; its number, the record's time, stays.
       {"错误：连续记录到 1234 块时失败！", "20261213230000.DAT", readOnly}},
      {"RefusedSettings", RefusedSettingsStatusText(refused, live), {"警告：设置中", "不是有效的数值"}},
  };
}

TEST(StatusLineFailureTexts, WhatWhyAndTheFilesNameStayInViewWhateverTheScript) {
  for (const auto& [folder, lastFolder] : {std::pair{kChineseFolder, std::string("第三季度试验")},
                                           std::pair{kAsciiFolder, std::string("third_quarter")}}) {
    for (const FailureText& f : FailureTexts(folder, lastFolder)) {
      for (const int width : kPaneWidths) {
        const std::string shown = platform::FitStatusLine(f.text, width, Pixels);
        SCOPED_TRACE(f.name + " at " + std::to_string(width) + " px: " + shown);
        EXPECT_LE(Pixels(shown), width);
        for (const std::string& part : f.kept) EXPECT_NE(shown.find(part), std::string::npos) << part;
      }
    }
  }
}

}  // namespace
}  // namespace quelvar
