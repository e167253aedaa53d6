#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "acquisition/ExperimentText.h"
#include "acquisition/FormExpText.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"

namespace {

using namespace quelvar;

TEST(FormExpText, TextHeadsRecordsAndComesBackAtTheNextStart) {
  AppState state;
  platform::MemoryRegistry registry;
  const std::string key = "\\SOFTWARE\\QuelvarTorque\\FormSize";
  {
    TFormExpText window(state, registry);
    EXPECT_EQ(state.ExpText, "缺省试验条件");  // nothing stored yet
    window.MemoExpText->setPlainText(QStringLiteral("1号机 额定负荷"));
    EXPECT_EQ(state.ExpText, "1号机 额定负荷");  // every edit is in force at once
  }
  EXPECT_EQ(registry.ReadString(key, "ExpText"), "1号机 额定负荷");
  {
    TFormExpText window(state, registry);
    EXPECT_EQ(window.MemoExpText->toPlainText().toStdString(), "1号机 额定负荷");
    window.MemoExpText->clear();
    EXPECT_EQ(state.ExpText, "");
  }
  TFormExpText again(state, registry);
  EXPECT_EQ(state.ExpText, "缺省试验条件");  // an empty text comes back as the default
}

TEST(FormExpText, LinesEndInCrLfInRecordsAndInTheStore) {
  AppState state;
  platform::MemoryRegistry registry;
  {
    TFormExpText window(state, registry);
    window.MemoExpText->setPlainText(QStringLiteral("1号机\n额定负荷"));
    EXPECT_EQ(state.ExpText, "1号机\r\n额定负荷");
  }
  EXPECT_EQ(registry.ReadString("\\SOFTWARE\\QuelvarTorque\\FormSize", "ExpText"), "1号机\r\n额定负荷");
  TFormExpText again(state, registry);
  EXPECT_EQ(again.MemoExpText->toPlainText().toStdString(), "1号机\n额定负荷");
  EXPECT_EQ(state.ExpText, "1号机\r\n额定负荷");
}

// The text heads every record's GBK description: "m²" was recorded as "m?".
// Typed or pasted it is refused by its character and the memo goes back to
// the text in force; stored in the settings it is not read.
TEST(FormExpText, ATextGbkCannotHoldIsRefusedWhereTypedAndWhereRead) {
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;
  {
    TFormExpText window(state, registry, &ui);
    window.MemoExpText->setPlainText(QStringLiteral("截面 2"));
    window.MemoExpText->setPlainText(QStringLiteral("截面 2 m²"));
    EXPECT_EQ(state.ExpText, "截面 2");
    EXPECT_EQ(window.MemoExpText->toPlainText().toStdString(), "截面 2");
    const auto messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "试验条件: '截面 2 m²' 中的字符 '²' 不能保存（GBK 字符集中没有）");
  }
  EXPECT_EQ(registry.ReadString("\\SOFTWARE\\QuelvarTorque\\FormSize", "ExpText"), "截面 2");

  registry.WriteString("\\SOFTWARE\\QuelvarTorque\\FormSize", "ExpText", "容积 5 m³");
  std::string refusal;
  EXPECT_EQ(LoadExperimentText(registry, "QuelvarTorque", &refusal), "缺省试验条件");
  EXPECT_EQ(refusal,
            "试验条件: '容积 5 m³' 中的字符 '³' 不能保存（GBK 字符集中没有）；设置中的 ExpText 未读入，仍用 "
            "'缺省试验条件'");
}

}  // namespace
