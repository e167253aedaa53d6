#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/StatusLineFit.h"

namespace quelvar::platform {
namespace {

// One unit per ASCII character, two per other character (the Chinese texts'
// characters and "…"), as a status bar's font measures them roughly.
int Units(std::string_view text) {
  int units = 0;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      units += 1;
    } else if ((u & 0xC0) != 0x80) {
      units += 2;
    }
  }
  return units;
}

std::string Fit(std::string_view text, int width) { return FitStatusLine(text, width, Units); }

const std::string kWriteFailure = "错误：波形文件/work/data/quelvar/records/F001.DAT保存失败!(只读文件系统)";

TEST(StatusLineFit, ATextThatFitsIsShownAsItIs) {
  EXPECT_EQ(Fit(kWriteFailure, Units(kWriteFailure)), kWriteFailure);
  EXPECT_EQ(Fit("", 0), "");
}

TEST(StatusLineFit, LineEndsBecomeOneBlank) {
  EXPECT_EQ(Fit("压缩记录块数不起作用:\r\n故障记录将没有压缩部分\n", 200),
            "压缩记录块数不起作用: 故障记录将没有压缩部分");
  EXPECT_EQ(Fit("\n\r甲\n\r\n\r乙", 200), "甲 乙");
}

struct FitCase {
  const char* name;
  std::string text;
  int width;
  std::string shown;
};

class StatusLineFitPaths : public testing::TestWithParam<FitCase> {};

TEST_P(StatusLineFitPaths, APathGivesWayBeforeTheWordsAroundIt) {
  const FitCase& c = GetParam();
  const std::string shown = Fit(c.text, c.width);
  EXPECT_EQ(shown, c.shown);
  EXPECT_LE(Units(shown), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLineFitPaths,
    testing::Values(
        // The folders give way by characters from their middle out.
        FitCase{"MiddleFoldersFirst", kWriteFailure, Units(kWriteFailure) - 10,
                "错误：波形文件/work/d…records/F001.DAT保存失败!(只读文件系统)"},
        FitCase{"ThenTheOuterFolders", kWriteFailure,
                Units("错误：波形文件/work/…/F001.DAT保存失败!(只读文件系统)") - 1,
                "错误：波形文件/wo…ds/F001.DAT保存失败!(只读文件系统)"},
        // The wider of two paths gives way first; the reason's own path
        // (after "): ") is a path like any other.
        FitCase{"WiderPathFirst",
                "错误：波形文件/a/F1.DAT保存失败!(无法建立临时文件 (只读文件系统): /work/records/deep/F1.DAT.tmp-7-0)",
                Units("错误：波形文件/a/F1.DAT保存失败!(无法建立临时文件 (只读文件系统): /work/…/F1.DAT.tmp-7-0)"),
                "错误：波形文件/a/F1.DAT保存失败!(无法建立临时文件 (只读文件系统): /wo…eep/F1.DAT.tmp-7-0)"},
        // The reason's path goes whole before the message's own file loses
        // its name.
        FitCase{"ReasonPathGoesFirst",
                "错误：波形文件/a/b/F1.DAT保存失败!(无法建立临时文件 (只读文件系统): /a/b/F1.DAT.tmp-7-0)",
                Units("错误：波形文件…/F1.DAT保存失败!(无法建立临时文件 (只读文件系统): …)"),
                "错误：波形文件…/F1.DAT保存失败!(无法建立临时文件 (只读文件系统): …)"},
        // Mended: a record named by its name alone before the reason kept
        // the reason's path, and the reason ("无法建立临时文件 (…") gave way.
        // The reason's path of a file the words already name goes whole.
        FitCase{"ReasonPathOfAFileNamedBeforeGoes",
                "错误：波形文件F1.DAT保存失败!(无法写入临时文件 (No space left on device): /a/b/F1.DAT.tmp-7-0)",
                Units("错误：波形文件F1.DAT保存失败!(无法写入临时文件 (No space left on device): …)"),
                "错误：波形文件F1.DAT保存失败!(无法写入临时文件 (No space left on device): …)"},
        FitCase{"ReasonPathOfTheSameFileNamedBeforeGoes",
                "错误：波形文件F1.DAT保存失败!(无法建立临时文件 (Read-only file system): /a/b/F1.DAT)",
                Units("错误：波形文件F1.DAT保存失败!(无法建立临时文件 (Read-only file system): …)"),
                "错误：波形文件F1.DAT保存失败!(无法建立临时文件 (Read-only file system): …)"},
        // A folder keeps its own name, not only its closing '/'.
        FitCase{"FolderPath", "警告：未找到设定的存盘路径/tmp/records/2026/december/station-one/，数据改存于程序目录",
                Units("警告：未找到设定的存盘路径/tmp/…/station-one/，数据改存于程序目录"),
                "警告：未找到设定的存盘路径/tm…er/station-one/，数据改存于程序目录"},
        // Mended: a path of Chinese folders was broken at every non-ASCII
        // character and its file's name became "…".
        FitCase{"ChineseFolders",
                "错误：波形文件/home/操作员/录波数据/一号机组/F20261213230000.DAT保存失败!(只读文件系统)", 69,
                "错误：波形文件/home/…机组/F20261213230000.DAT保存失败!(只读文件系统)"},
        // A folder's path run into the program's words ("…/所在的磁盘") keeps
        // its last folder.
        FitCase{"ChineseFolderBeforeWords", "警告：目录/home/操作员/录波数据/一号机组/所在的磁盘空间不足(可用360KB)",
                54, "警告：目录/h…/一号机组/所在的磁盘空间不足(可用360KB)"},
        // One run into the words with no '/' between keeps the folder
        // before it too, since where its name ends cannot be told.
        FitCase{"ChineseFolderRunIntoWords", "警告：目录/home/操作员/录波数据/一号机组中不能建立文件(只读文件系统)",
                Units("警告：目录…/录波数据/一号机组中不能建立文件(只读文件系统)"),
                "警告：目录…/录波数据/一号机组中不能建立文件(只读文件系统)"},
        // A path with no folders between keeps its name.
        FitCase{"NameOnlyPath", "提示：打印输出已存入文件 /P20261213.pdf",
                Units("提示：打印输出已存入文件 …/P20261213.pdf"), "提示：打印输出已存入文件 /P20261213.pdf"}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

// Mended: "设…动算法不投入" cut a word in two. A list of names gives way in
// its middle items, then a clause that names no file and opens no reason,
// before any word is cut.
TEST(StatusLineFit, AListsMiddleItemsThenAClauseGiveWayBeforeAWord) {
  const std::string refused =
      "警告：设置中室温、通道1的系数B、通道3的系数B、通道6的系数B不是有效的数值，未读入，用到它的启动算法不投入，请在对"
      "话框中"
      "重新设置";
  EXPECT_EQ(Fit(refused, 200), refused);
  EXPECT_EQ(Fit(refused, 110),
            "警告：设置中室温、…、通道6的系数B不是有效的数值，未读入，用到它的启动算法不投入，请在对话框中重新设置");
  EXPECT_EQ(Fit(refused, 90), "警告：设置中室温、…、通道6的系数B不是有效的数值，未读入，用到它的启动算法不投入…");
  EXPECT_EQ(Fit(refused, 80), "警告：设置中室温、…、通道6的系数B不是有效的数值，未读入…，请在对话框中重新设置");
}

TEST(StatusLineFit, WhenNothingElseGivesWayTheMiddleDoesKeepingStartAndEnd) {
  const std::string refusal =
      "警告：通道名: '温度m²' 中的字符 '²' 不能保存（GBK 字符集中没有） 设置中的 ChnName3 未读入";
  for (int width = 12; width < Units(refusal); width += 7) {
    const std::string shown = Fit(refusal, width);
    SCOPED_TRACE(shown);
    EXPECT_LE(Units(shown), width);
    const size_t cut = shown.find("…");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(refusal.substr(0, cut), shown.substr(0, cut));
    const std::string tail = shown.substr(cut + std::string("…").size());
    EXPECT_EQ(refusal.substr(refusal.size() - tail.size()), tail);
  }
  // The cut ends at a blank or mark near it rather than in a word.
  EXPECT_EQ(Fit(refusal, 40), "警告：通道名: …设置中的 ChnName3 未读入");
}

// Mended: "错误：连续记录到 1234 块时失败！无法写入 (…: …/C1.DAT": the start ran
// on into the reason's first words and the system's words gave way. The
// start ends with what happened; the reason's end keeps the room.
TEST(StatusLineFit, AfterWhatHappenedTheReasonsEndKeepsTheRoom) {
  const std::string failed =
      "错误：连续记录到 1234 块时失败！无法写入 (设备上没有空间): /work/records/C20261213230000.DAT";
  const std::string shown =
      Fit(failed, Units("错误：连续记录到 1234 块时失败！…(设备上没有空间): …/C20261213230000.DAT"));
  EXPECT_EQ(shown, "错误：连续记录到 1234 块时失败！…(设备上没有空间): …/C20261213230000.DAT");
}

TEST(StatusLineFit, PathsGiveWayBeforeTheMiddle) {
  const std::string shown = Fit(kWriteFailure + kWriteFailure, Units(kWriteFailure) + 10);
  EXPECT_EQ(shown.find("/work"), std::string::npos) << shown;
  EXPECT_EQ(shown.rfind("错误：波形文件…/F001.DAT保存失败!", 0), 0u) << shown;
  EXPECT_NE(shown.find("保存失败!(只读文件系统)"), std::string::npos) << shown;
}

TEST(StatusLineFit, NoCharacterIsCutInTwo) {
  const std::string text = "错误：故障记录无法保存，原因：磁盘已满，请检查保存目录";
  for (int width = 0; width < Units(text); ++width) {
    const std::string shown = Fit(text, width);
    // Every byte sequence is whole UTF-8: the units count each lead byte once
    // and the text re-measures the same after a round through the fitter.
    EXPECT_EQ(Fit(shown, Units(shown)), shown);
    for (size_t i = 0; i < shown.size(); ++i) {
      const auto u = static_cast<unsigned char>(shown[i]);
      if (u >= 0xC0) {
        const size_t length = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : 2;
        ASSERT_LE(i + length, shown.size());
        for (size_t k = 1; k < length; ++k) EXPECT_EQ(static_cast<unsigned char>(shown[i + k]) & 0xC0, 0x80);
      }
    }
  }
}

}  // namespace
}  // namespace quelvar::platform
