// Every font choice of the program: a font's name travels in the
// configuration record's GBK field, so a family GBK cannot hold is refused
// by the field's name and the font in use kept; any other is taken.
#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>
#include <memory>
#include <string>

#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "view/ColorDialogRules.h"
#include "view/FormColor.h"
#include "view/FormGraphType.h"
#include "view/FormPrintProp.h"

namespace quelvar {
namespace {

using Kind = platform::ScriptedUiHost::Kind;

// One font button under test: the caption of its dialog and the field its refusal must name,
// joined as the trace label of each loop pass.
struct FontButton {
  const char* dialog;
  const char* field;  // named in the refusal, as the button reads
  // Builds the button's dialog, moves the dialog into the caller's pointer so it outlives the
  // call, and returns the button, which stays valid only while that pointer holds the dialog.
  std::function<QPushButton*(AppState&, platform::RegistryStore&, platform::UiHost&, std::unique_ptr<QWidget>&)> make;
  // The LiveConfig string the button writes; three of the five buttons write the same WMFFontName.
  std::string LiveConfig::*name;
};

// Builds a form on the three shared objects that every form constructor here takes.
template <typename Form>
std::unique_ptr<Form> Made(AppState& s, platform::RegistryStore& r, platform::UiHost& u) {
  return std::make_unique<Form>(s, r, u);
}

// Entries differ only in dialog type, button member and target field; each lambda keeps the button
// pointer before moving the form out.
const FontButton kFontButtons[] = {
    {"系统配色方案", "屏幕字体",
     [](AppState& s, platform::RegistryStore& r, platform::UiHost& u, std::unique_ptr<QWidget>& w) {
       auto form = Made<TFormColor>(s, r, u);
       QPushButton* button = form->ButtonScreenFont;
       w = std::move(form);
       return button;
     },
     &LiveConfig::ScreenFontName},
    {"系统配色方案", "矢量字体",
     [](AppState& s, platform::RegistryStore& r, platform::UiHost& u, std::unique_ptr<QWidget>& w) {
       auto form = Made<TFormColor>(s, r, u);
       QPushButton* button = form->ButtonPrinterFont;
       w = std::move(form);
       return button;
     },
     &LiveConfig::WMFFontName},
    {"打印设置", "打印机字体",
     [](AppState& s, platform::RegistryStore& r, platform::UiHost& u, std::unique_ptr<QWidget>& w) {
       auto form = Made<TFormPrintProp>(s, r, u);
       QPushButton* button = form->ButtonSelectFont;
       w = std::move(form);
       return button;
     },
     &LiveConfig::PrinterFontName},
    {"打印设置", "波形字体",
     [](AppState& s, platform::RegistryStore& r, platform::UiHost& u, std::unique_ptr<QWidget>& w) {
       auto form = Made<TFormPrintProp>(s, r, u);
       QPushButton* button = form->ButtonWMFFont;
       w = std::move(form);
       return button;
     },
     &LiveConfig::WMFFontName},
    {"图形类型", "位元图字体",
     [](AppState& s, platform::RegistryStore& r, platform::UiHost& u, std::unique_ptr<QWidget>& w) {
       auto form = Made<TFormGraphType>(s, r, u);
       QPushButton* button = form->ButtonWMFFont;
       w = std::move(form);
       return button;
     },
     &LiveConfig::WMFFontName},
};

// A choice with only a family name and a fixed size of 11; the tests look only at the name.
platform::FontChoice Family(const char* name) {
  platform::FontChoice font;
  font.name = name;
  font.size = 11;
  return font;
}

// A fresh state, registry and scripted host for each button, so prompts counted in one pass never
// reach the next.
TEST(FontChoices, MendedEveryFontChoiceRefusesByTheButtonsCaptionAFamilyGbkCannotHold) {
  for (const FontButton& b : kFontButtons) {
    SCOPED_TRACE(std::string(b.dialog) + " " + b.field);
    AppState state;
    platform::MemoryRegistry registry;
    platform::ScriptedUiHost ui;
    std::unique_ptr<QWidget> form;
    QPushButton* button = b.make(state, registry, ui, form);
    ASSERT_NE(button, nullptr);
    // The field named is the one the user pressed (mended: 系统配色方案's
    // "矢量字体" was refused as "图元文件字体").
    EXPECT_NE(button->text().toStdString().find(b.field), std::string::npos) << button->text().toStdString();
    // A known name beforehand, so a refusal can be seen to keep it.
    state.config.*b.name = "宋体";

    // The scripted host answers the next font prompt with this family; the test expects one font
    // prompt and one message naming both the field and the family.
    ui.fontAnswers.push_back(Family("나눔고딕"));
    button->click();
    ASSERT_EQ(ui.PromptsOf(Kind::Font).size(), 1u);
    const auto refusals = ui.PromptsOf(Kind::Message);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].text.find(b.field), std::string::npos) << refusals[0].text;
    EXPECT_NE(refusals[0].text.find("나눔고딕"), std::string::npos) << refusals[0].text;
    EXPECT_EQ(refusals[0].caption, "警告");
    EXPECT_EQ(state.config.*b.name, "宋体");

    // A name GBK holds is taken, with nothing said.
    ui.fontAnswers.push_back(Family("文泉驿微米黑"));
    button->click();
    // Still one message, the earlier refusal: the accepted name adds none.
    EXPECT_EQ(ui.PromptsOf(Kind::Message).size(), 1u);
    EXPECT_EQ(state.config.*b.name, "文泉驿微米黑");
  }
}

TEST(FontChoices, TheFieldIsTheCaptionWithoutItsMarkAndItsVerb) {
  const struct {
    const char* caption;
    const char* field;
  } cases[] = {{"矢量字体", "矢量字体"},
               {"设置波形字体", "波形字体"},
               {"&F 屏幕字体", "F 屏幕字体"},
               {"打印&&字体", "打印&字体"},
               {"设置", "设置"}};
  // A single & is dropped, a doubled && becomes one &, and a leading 设置 is dropped only when text
  // follows it, so 设置 alone stays.
  for (const auto& c : cases) EXPECT_EQ(FontFieldOfCaption(c.caption), c.field) << c.caption;
}

}  // namespace
}  // namespace quelvar
