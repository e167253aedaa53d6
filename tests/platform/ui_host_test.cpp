#include <gtest/gtest.h>

#include "platform/FileDialogText.h"
#include "platform/ScriptedUiHost.h"

namespace {

using namespace quelvar::platform;
using Kind = ScriptedUiHost::Kind;

class FakeDialog : public ModalDialog {
 public:
  int RunModal() override { return kModalOk; }
  std::string DialogName() const override { return "FormGroup"; }
  std::string field = "old";
};

TEST(ScriptedUiHost, RecordsEveryPromptInOrderWithItsDetails) {
  ScriptedUiHost host;
  host.messageAnswers.push_back(MsgResult::Yes);
  host.inputAnswers.push_back(std::string("新标题"));
  EXPECT_EQ(host.MessageBox("模拟通道数大于AD板总通道数!", "模拟通道设置错误", MsgButtons::YesNo, MsgIcon::Warning),
            MsgResult::Yes);
  EXPECT_EQ(host.InputBox("定制窗口标题", "请输入新的标题    ", "Quelvar"), std::optional<std::string>("新标题"));
  host.SetClipboardText("a\tb\r\n");
  ASSERT_EQ(host.prompts.size(), 3u);
  EXPECT_EQ(host.prompts[0].kind, Kind::Message);
  EXPECT_EQ(host.prompts[0].text, "模拟通道数大于AD板总通道数!");
  EXPECT_EQ(host.prompts[0].caption, "模拟通道设置错误");
  EXPECT_EQ(host.prompts[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(host.prompts[1].kind, Kind::Input);
  EXPECT_EQ(host.prompts[1].arguments, std::vector<std::string>{"Quelvar"});
  EXPECT_EQ(host.clipboardText, "a\tb\r\n");
  EXPECT_EQ(host.PromptsOf(Kind::Clipboard).size(), 1u);
}

TEST(ScriptedUiHost, UnscriptedPromptsGetTheCautiousAnswer) {
  struct Case {
    MsgButtons buttons;
    MsgResult expected;
  } cases[] = {
      {MsgButtons::Ok, MsgResult::Ok},
      {MsgButtons::OkCancel, MsgResult::Cancel},
      {MsgButtons::YesNo, MsgResult::No},
      {MsgButtons::YesNoCancel, MsgResult::Cancel},
      {MsgButtons::RetryCancel, MsgResult::Cancel},
      {MsgButtons::AbortRetryIgnore, MsgResult::Abort},
  };
  ScriptedUiHost host;
  for (const auto& c : cases) EXPECT_EQ(host.MessageBox("t", "c", c.buttons), c.expected);
  FakeDialog dialog;
  EXPECT_EQ(host.ShowModal(dialog), kModalCancel);
  EXPECT_FALSE(host.OpenFileName({}).has_value());
  EXPECT_FALSE(host.SaveFileName({}).has_value());
  EXPECT_FALSE(host.InputBox("c", "p", "d").has_value());
  EXPECT_FALSE(host.ChooseColor(0xFF).has_value());
  EXPECT_FALSE(host.ChooseFont({}).has_value());
  EXPECT_FALSE(host.PrinterSetup());
}

TEST(ScriptedUiHost, ModalScriptCanFillTheDialogBeforeItCloses) {
  ScriptedUiHost host;
  host.modalAnswers.push_back([](ModalDialog& d) {
    static_cast<FakeDialog&>(d).field = "edited";
    return kModalOk;
  });
  host.AnswerModal(kModalCancel);
  FakeDialog dialog;
  EXPECT_EQ(host.ShowModal(dialog), kModalOk);
  EXPECT_EQ(dialog.field, "edited");
  EXPECT_EQ(host.ShowModal(dialog), kModalCancel);
  EXPECT_EQ(host.PromptsOf(Kind::Modal).front().text, "FormGroup");
}

// Each description is followed by the bracket of patterns the toolkit
// filters by (the dialog hides it and shows the description as written, so
// "数据文件 (*.txt)" no longer reads "数据文件 (*.txt) (*.txt)"). Mended:
// "*.*" left out every file without a dot in its name; it is "*" now.
TEST(FileDialogText, ProgramFilterBecomesToolkitFilterWithAllFilesMeaningEveryFile) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Text|*.txt;*.csv|All|*.*", "Text (*.txt *.csv);;All (*)"},
      {"配置文件(*.QCG)|*.QCG", "配置文件(*.QCG) (*.QCG)"},
      {"扭矩21点刻度文件 (*.trq)|*.trq|所有文件 (*.*)|*.*", "扭矩21点刻度文件 (*.trq) (*.trq);;所有文件 (*.*) (*)"},
      {"文本 (*.txt;*.*)|*.txt;*.*", "文本 (*.txt;*.*) (*.txt *)"},
      {"历史数据文件 (F*.DAT)|F*.DAT", "历史数据文件 (F*.DAT) (F*.DAT)"},
      // Only "*.*" itself means every file.
      {"数据|*.dat;*.*.bak", "数据 (*.dat *.*.bak)"},
      // A description left empty shows the patterns.
      {"|*.a", "*.a (*.a)"},
      {"", ""},
      {"Dangling description", ""},
      {"A|*.a|B", "A (*.a)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToolkitFileFilter(c.in), c.out) << c.in;
}

TEST(FileDialogText, DefaultExtensionOnlyWhenNameHasNone) {
  struct Case {
    const char* name;
    const char* ext;
    const char* out;
  } cases[] = {
      {"F001", "DAT", "F001.DAT"},     {"F001.DAT", "DAT", "F001.DAT"},
      {"page.vpc", "GRD", "page.vpc"}, {"/tmp/a.b/order", "GRD", "/tmp/a.b/order.GRD"},
      {"order", "", "order"},          {"", "DAT", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithDefaultExtension(c.name, c.ext), c.out) << c.name;
}

// Fault: typing "*" and Return in the save dialog of 当前配置信息存文件 saved
// a configuration file literally named "*.QCG". A name with a wildcard is a
// filter in every save dialog; in an open dialog too, unless a file of that
// very name exists.
TEST(FileDialogText, MendedANameWithAWildcardIsAFilterNeverAFileName) {
  struct Case {
    const char* typed;
    bool save;
    bool existingFile;
    bool filter;
  };
  for (const Case& c :
       {Case{"*", true, false, true}, Case{"*.QCG", true, false, true}, Case{"F2026?", true, false, true},
        Case{"[ab]*.DAT", true, false, true}, Case{"sub/*.DAT", true, false, true}, Case{"/tmp/*", true, false, true},
        Case{"*", true, true, true}, Case{"*", false, false, true}, Case{"*.QCG", false, true, false},
        Case{"own.QCG", true, false, false}, Case{"配置/一号机组.QCG", true, false, false},
        Case{"[2026]/own.QCG", true, false, false}, Case{"own.QCG", false, true, false},
        Case{"", true, false, false}}) {
    EXPECT_EQ(TypedNameIsFilter(c.typed, c.save, c.existingFile), c.filter)
        << "'" << c.typed << "' save " << c.save << " existing " << c.existingFile;
  }
}

// The scripted dialog does as the real one: a wildcard answer lists by it
// and the dialog stays open for the next answer; it is never returned.
TEST(ScriptedUiHost, MendedAWildcardAnswerIsTakenAsAFilterAndTheDialogStaysOpen) {
  ScriptedUiHost ui;
  ui.fileAnswers = {std::string("*"), std::string("*.QCG"), std::string("own.QCG")};
  EXPECT_EQ(ui.SaveFileName({}).value_or("(cancelled)"), "own.QCG");
  ASSERT_EQ(ui.prompts.size(), 1u) << "one dialog";
  EXPECT_EQ(ui.prompts[0].filtersTyped, (std::vector<std::string>{"*", "*.QCG"}));
  // Only filters typed, then Cancel: nothing chosen.
  ui.fileAnswers = {std::string("F20261213*"), std::nullopt};
  EXPECT_FALSE(ui.SaveFileName({}).has_value());
  ui.fileAnswers = {std::string("?")};
  EXPECT_FALSE(ui.SaveFileName({}).has_value()) << "no answer left: cancelled";
  // An open dialog takes a plain name as it is.
  ui.fileAnswers = {std::string("*.DAT"), std::string("F001.DAT")};
  EXPECT_EQ(ui.OpenFileName({}).value_or("(cancelled)"), "F001.DAT");
}

}  // namespace
