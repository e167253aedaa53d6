// The picture options dialog: its controls, which ones serve which kind of
// picture, reading them, the preview by caller, the printer page, the font.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "view/FormGraphType.h"

namespace {

using namespace quelvar;

// The same FormSize key the colour dialog uses; this dialog's values are named with the
// FormGraphType_ prefix.
const std::string kGraphTypeSizeKey = "\\SOFTWARE\\QuelvarTorque\\FormSize";

class FormGraphTypeTest : public ::testing::Test {
 protected:
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;
  std::unique_ptr<TFormGraphType> form;

  void SetUp() override { form = std::make_unique<TFormGraphType>(state, registry, ui); }
  // Reads the enabled state of the size group, the colour group and the line-width edit, fails the
  // test if they disagree, and returns the shared state.
  bool MetafileControlsEnabled() const {
    const bool size = form->GroupBox2->isEnabled();
    const bool colour = form->GroupBox3->isEnabled();
    const bool width = form->EditLineWidth->isEnabled();
    EXPECT_EQ(size, colour);
    EXPECT_EQ(size, width);
    return size;
  }
};

TEST_F(FormGraphTypeTest, ControlsCarryTheProgramsNamesAndCaptions) {
  EXPECT_EQ(form->objectName(), "FormGraphType");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("图形格式选项"));
  const std::pair<QAbstractButton*, const char*> buttons[] = {{form->RadioButtonMetafile, "位元图(MetaFile)"},
                                                              {form->RadioButtonBitmap, "当前位图(Bitmap)"},
                                                              {form->RadioButtonScreen, "屏幕图形大小"},
                                                              {form->RadioButtonPrinterPage, "打印机纸张"},
                                                              {form->RadioButtonUserSize, "自定义大小"},
                                                              {form->RadioButtonColor, "彩色"},
                                                              {form->RadioButtonMonochrome, "单色"},
                                                              {form->CheckBoxBG, "白色背景"},
                                                              {form->CheckBoxIncludeInst, "画瞬时标线"},
                                                              {form->ButtonOK, "确定(&O)"},
                                                              {form->ButtonCancel, "取消(&C)"},
                                                              {form->ButtonPreview, "预览(&P)"},
                                                              {form->ButtonWMFFont, "设置位元图字体"}};
  // Each caption is compared after conversion from UTF-8, since the table holds plain char
  // strings.
  for (const auto& [button, caption] : buttons) EXPECT_EQ(button->text(), QString::fromUtf8(caption));
  EXPECT_EQ(form->GroupBox2->title(), QStringLiteral("图形大小"));
  EXPECT_EQ(form->GroupBox3->title(), QStringLiteral("颜色选项"));
  // Both size edits start at 100, which is also what OK falls back to when the width edit holds no
  // number.
  EXPECT_EQ(form->EditWidth->text(), "100");
  EXPECT_EQ(form->EditHeight->text(), "100");
}

TEST_F(FormGraphTypeTest, FillingShowsTheOptions) {
  state.config.GraphMetafile = 1;
  state.config.SizeScreen = 0;
  state.config.IsColor = 0;
  state.config.WMFScaleNum = 12;
  state.config.WMFLineWidth = 2;
  state.config.IDBGWhite = 1;
  state.config.IDIncludeInst = 0;
  // GraphMetafile 1 checks the metafile radio, SizeScreen 0 the screen-size radio and IsColor 0
  // the monochrome radio.
  form->FillFromOptions();
  EXPECT_TRUE(form->RadioButtonMetafile->isChecked());
  EXPECT_TRUE(form->RadioButtonScreen->isChecked());
  EXPECT_TRUE(form->RadioButtonMonochrome->isChecked());
  EXPECT_EQ(form->EditScaleNum->text(), "12");
  EXPECT_EQ(form->EditLineWidth->text(), "2");
  EXPECT_TRUE(form->CheckBoxBG->isChecked());
  EXPECT_FALSE(form->CheckBoxIncludeInst->isChecked());
  // 9 is not a value the dialog writes (user size writes 2), yet it still shows as the user size.
  state.config.SizeScreen = 9;
  form->FillFromOptions();
  EXPECT_TRUE(form->RadioButtonUserSize->isChecked());
}

TEST_F(FormGraphTypeTest, TheBitmapDisablesTheSizeAndColourGroupsAndTheTraceWidth) {
  state.config.GraphMetafile = 0;
  form->FillFromOptions();
  EXPECT_FALSE(MetafileControlsEnabled());
  // Clicking a radio changes the enabling at once, without FillFromOptions.
  form->RadioButtonMetafile->click();
  EXPECT_TRUE(form->RadioButtonMetafile->isChecked());
  EXPECT_TRUE(MetafileControlsEnabled());
  form->RadioButtonBitmap->click();
  EXPECT_FALSE(MetafileControlsEnabled());
  state.config.GraphMetafile = 1;
  form->FillFromOptions();
  EXPECT_TRUE(MetafileControlsEnabled());
}

TEST_F(FormGraphTypeTest, OkReadsTheEditsWithTheirFallbacks) {
  form->FillFromOptions();
  form->RadioButtonUserSize->click();
  // Each bad or low edit falls back: width abc gives 100 but the edit keeps its text, scale 2
  // becomes 4 and line width x becomes 1, both edits rewritten.
  form->EditWidth->setText("abc");
  form->EditHeight->setText("480");
  form->EditScaleNum->setText("2");
  form->EditLineWidth->setText("x");
  form->RadioButtonMonochrome->click();
  form->ButtonOKClick();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  // User size is stored as SizeScreen 2; the width and height go to the form's UserSize, not to
  // config.
  EXPECT_EQ(state.config.SizeScreen, 2);
  EXPECT_EQ(form->UserSize, (PictureSize{100, 480}));
  EXPECT_EQ(form->EditWidth->text(), "abc");
  EXPECT_EQ(state.config.WMFScaleNum, 4);
  EXPECT_EQ(form->EditScaleNum->text(), "4");
  EXPECT_EQ(state.config.WMFLineWidth, 1);
  EXPECT_EQ(form->EditLineWidth->text(), "1");
  EXPECT_EQ(state.config.IsColor, 0);
}

TEST_F(FormGraphTypeTest, CancelReadsNothing) {
  form->FillFromOptions();
  form->EditScaleNum->setText("20");
  form->CheckBoxBG->setChecked(true);
  form->ButtonCancelClick();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  // 8 and 0 are what a fresh AppState holds; cancel leaves them although the edits changed.
  EXPECT_EQ(state.config.WMFScaleNum, 8);
  EXPECT_EQ(state.config.IDBGWhite, 0);
}

TEST_F(FormGraphTypeTest, ThePreviewReadsTheOptionsAndAsksItsCallerToDraw) {
  int drawn[4] = {0, 0, 0, 0};
  // Previews are registered for callers 0 and 3 only; each lambda counts in its own slot of drawn.
  for (int caller : {0, 3}) form->SetCallerPreview(caller, [&drawn, caller] { ++drawn[caller]; });
  form->FillFromOptions();
  form->EditScaleNum->setText("16");
  form->Caller = 3;
  form->ButtonPreviewClick();
  EXPECT_EQ(drawn[3], 1);
  EXPECT_EQ(drawn[0], 0);
  // In force even when the dialog is then cancelled.
  form->ButtonCancelClick();
  // The preview had already read the scale edit's 16, so the cancel cannot take it back.
  EXPECT_EQ(state.config.WMFScaleNum, 16);
  // A caller without a preview, or none known: the options are read, nothing is drawn.
  for (int caller : {2, 7, -1}) {
    form->Caller = caller;
    form->EditScaleNum->setText("6");
    form->ButtonPreviewClick();
    EXPECT_EQ(state.config.WMFScaleNum, 6);
  }
  // Across all the clicks only caller 3's preview ran, and only once.
  EXPECT_EQ(drawn[0] + drawn[3], 1);
}

// Mended: the preview with the bitmap chosen did nothing and said nothing.
TEST_F(FormGraphTypeTest, MendedWithTheBitmapChosenThePreviewDrawsNothingAndSaysWhy) {
  bool drawn = false;
  form->SetCallerPreview(0, [&drawn] { drawn = true; });
  state.config.GraphMetafile = 0;
  form->FillFromOptions();
  form->EditScaleNum->setText("16");
  // With the bitmap chosen the preview reads nothing, so the scale stays at 8, and one message is
  // shown instead of drawing.
  form->ButtonPreviewClick();
  EXPECT_FALSE(drawn);
  EXPECT_EQ(state.config.WMFScaleNum, 8);
  const auto boxes = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "位图按屏幕上的图形原样拷贝，不需预览；预览用于矢量图");
}

TEST_F(FormGraphTypeTest, ThePrinterPageFillsTheSizeEdits) {
  // When the printer-page radio is clicked, the dialog asks this callback for the page size and
  // copies it into both edits.
  form->SetPrinterPageSize([] { return PictureSize{4960, 7016}; });
  form->RadioButtonPrinterPage->click();
  EXPECT_EQ(form->EditWidth->text(), "4960");
  EXPECT_EQ(form->EditHeight->text(), "7016");
}

TEST_F(FormGraphTypeTest, TheFontButtonChangesThePictureFontUnlessCancelled) {
  state.config.WMFFontName = "Serif";
  state.config.WMFFontSize = 9;
  // A cancelled chooser first: the picture font stays Serif.
  ui.fontAnswers.push_back(std::nullopt);
  form->ButtonWMFFontClick();
  EXPECT_EQ(state.config.WMFFontName, "Serif");
  platform::FontChoice chosen;
  chosen.name = "Sans";
  chosen.size = 14;
  chosen.bold = true;
  ui.fontAnswers.push_back(chosen);
  form->ButtonWMFFontClick();
  EXPECT_EQ(state.config.WMFFontName, "Sans");
  EXPECT_EQ(state.config.WMFFontSize, 14);
  // Bold sets the low bit of the style; only that bit is checked.
  EXPECT_EQ(state.config.WMFFontStyle & 1, 1);
  // Both clicks opened the chooser, the cancelled one included.
  ASSERT_EQ(ui.PromptsOf(platform::ScriptedUiHost::Kind::Font).size(), 2u);
}

TEST(FormGraphType, ItsPlaceIsStoredAndRestored) {
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;
  {
    TFormGraphType form(state, registry, ui);
    form.move(50, 60);
    // Leaving the block destroys the dialog, which writes the place; a second dialog on the same
    // registry reads it back.
    form.resize(400, 320);
  }
  EXPECT_EQ(registry.ReadInt32(kGraphTypeSizeKey, "FormGraphType_Width"), 400);
  EXPECT_EQ(registry.ReadInt32(kGraphTypeSizeKey, "FormGraphType_Left"), 50);
  TFormGraphType again(state, registry, ui);
  EXPECT_EQ(again.size(), QSize(400, 320));
  EXPECT_EQ(again.pos(), QPoint(50, 60));
}

}  // namespace
