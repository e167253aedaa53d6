// Every text the program draws comes out whole in the fonts it draws in,
// whatever the locale: each character drawn alone leaves ink.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QStringList>
#include <string>
#include <vector>

#include "common/ChannelVocabularies.h"
#include "platform/qt/ProgramFonts.h"
#include "platform/qt/QtCanvas.h"

namespace {

using namespace quelvar;
using platform::DrawingFamily;

// The channel vocabularies, units users type, and captions with signs.
std::vector<std::string> ProgramTexts() {
  std::vector<std::string> texts = {"℃",  "Ω",     "N·m", "μV", "μs",      "°",           "mm²",           "m³",
                                    "kΩ", "r/min", "kW",  "mV", "∠45.00°", "环境温度(℃)", "转速的量纲名称"};
  for (int32_t code = 0; code < 14; ++code) texts.push_back(ChannelTypeText(code));
  for (int32_t code = 0; code < 6; ++code) {
    texts.push_back(AnalogCompressText(code));
    texts.push_back(SwitchStartFlagText(code));
    texts.push_back(SwitchCompressText(code));
  }
  return texts;
}

// The characters of `text` that leave no ink drawn alone on `canvasFont`'s
// canvas path (the waveform bitmap, pictures and pages).
QString BlankOnCanvas(const std::string& family, const QString& text) {
  QString blank;
  for (const QChar c : text) {
    if (c.isSpace()) continue;
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      platform::QtCanvas canvas(image);
      canvas.SetFontName(family);
      canvas.SetFontSize(14);
      canvas.SetFontColor(platform::kBlack);
      canvas.SetBrushStyle(platform::BrushStyle::Clear);
      canvas.TextOut(8, 8, QString(c).toStdString());
    }
    bool ink = false;
    for (int y = 0; y < image.height() && !ink; ++y) {
      for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixel(x, y) != qRgb(255, 255, 255);
    }
    if (!ink) blank += c;
  }
  return blank;
}

// Under LANG=zh_CN.UTF-8 every "℃" was blank: the screen font there mapped it
// to an empty glyph and claimed it, so nothing fell back.
TEST(ProgramFonts, MendedEveryTextIsDrawnWholeInEveryFontTheProgramUses) {
  // The widgets' font (dialogs, the group dialog's captions), the value
  // labels' and the second window's labels', and the canvas's faces: the
  // default, the named ones, and a stored screen font that draws blanks.
  const QFont widgets = QApplication::font();
  const std::vector<std::string> canvasFamilies = {
      "",       widgets.family().toStdString(), "Times New Roman", "Arial", "宋体",
      "SimSun", "WenQuanYi Micro Hei",          "文泉驿微米黑"};
  for (const std::string& text : ProgramTexts()) {
    const QString q = QString::fromStdString(text);
    EXPECT_TRUE(platform::DrawsWhole(widgets, q)) << text << " in " << widgets.family().toStdString();
    for (const char* label : {"Times New Roman", "SimSun"}) {
      const QFont font(DrawingFamily(QString::fromUtf8(label)));
      EXPECT_TRUE(platform::DrawsWhole(font, q)) << text << " in the labels' " << label;
    }
    for (const std::string& family : canvasFamilies) {
      EXPECT_EQ(BlankOnCanvas(family, q), QString()) << text << " on the canvas in \"" << family << "\"";
    }
  }
}

// The judge finds a claimed but empty glyph, and ink where there is some. The
// font is the test's own (fonts/make_blank_sign_font.py): it claims "℃" with
// an empty glyph, as WenQuanYi Micro Hei does, and draws "A" as a block.
TEST(ProgramFonts, AClaimedButEmptyGlyphIsFound) {
  EXPECT_TRUE(platform::DrawsWhole(QApplication::font(), platform::ProgramSigns()));
  EXPECT_TRUE(platform::DrawsWhole(QApplication::font(), QStringLiteral(" A B ")));  // spaces need none
  const int id = QFontDatabase::addApplicationFont(QStringLiteral(QUELVAR_TEST_FONT_DIR "/BlankSign.ttf"));
  ASSERT_GE(id, 0) << QUELVAR_TEST_FONT_DIR "/BlankSign.ttf";
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  ASSERT_EQ(families, QStringList{QStringLiteral("Quelvar Blank Sign")});
  const QFont blank(families.front());
  EXPECT_FALSE(platform::DrawsWhole(blank, QStringLiteral("℃")));
  EXPECT_TRUE(platform::DrawsWhole(blank, QStringLiteral("中A")));  // "中" falls back, "A" is the font's own
  EXPECT_NE(DrawingFamily(families.front()), families.front());
  QFontDatabase::removeApplicationFont(id);
}

}  // namespace
