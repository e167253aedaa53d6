// The main window's picture copy: refusal without data, the options dialog,
// the vector picture of the chosen size or the screen's bitmap on the
// clipboard, the marks in the picture, the preview over the paint box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowWithData.h"
#include "platform/RecordingPrintTarget.h"
#include "platform/qt/QtVectorPicture.h"
#include "view/FormGraphType.h"
#include "view/PaintBox.h"
#include "view/Palette.h"

namespace {

using namespace quelvar;
using Kind = platform::ScriptedUiHost::Kind;

// Fixture for the picture-copy command. Each test queues a scripted answer for the picture-options
// dialog, then calls the copy command once for each queued answer. It records the caption and
// Caller the dialog was shown with.
class FormMainPictures : public test::MainWindowWithData {
 protected:
  // A shown main window with a recorder ring of 4 blocks on display, every
  // word at the middle code.
  std::unique_ptr<TFormMain> ShownWithData() {
    auto form = WithData(0, 800, 600);
    std::fill(state.acq.RingBuffer.begin(), state.acq.RingBuffer.end(), uint16_t{0x8000});
    return form;
  }
  // Answers the options dialog: `edit` sets its controls, then OK or Cancel.
  void Answer(bool ok, std::function<void(TFormGraphType&)> edit = {}) {
    // The answer runs while the dialog is shown modally. It records the caption and Caller before
    // `edit` touches any control, so tests see what the main window passed in.
    ui.modalAnswers.push_back([this, ok, edit](platform::ModalDialog& modal) {
      auto& dialog = dynamic_cast<TFormGraphType&>(modal);
      shownCaption = dialog.windowTitle().toStdString();
      shownCaller = dialog.Caller;
      if (edit) edit(dialog);
      // Besides returning the result, it calls the matching button handler, so the dialog's own
      // click logic runs as it would for a user's click.
      if (!ok) {
        dialog.ButtonCancelClick();
        return platform::kModalCancel;
      }
      dialog.ButtonOKClick();
      return platform::kModalOk;
    });
  }
  // Metafile is clicked before the user-size radio button, and the texts go in unchecked, so tests
  // can feed sides like "0" or "2000000". The pointers are captured, so callers pass string
  // literals.
  static std::function<void(TFormGraphType&)> UserSize(const char* width, const char* height) {
    return [width, height](TFormGraphType& d) {
      d.RadioButtonMetafile->click();
      d.RadioButtonUserSize->click();
      d.EditWidth->setText(width);
      d.EditHeight->setText(height);
    };
  }
  std::vector<platform::ScriptedUiHost::Prompt> Clipboard() const { return ui.PromptsOf(Kind::Clipboard); }
  static QImage Rendered(const platform::QtVectorPicture& picture) { return picture.ToImage(100000); }
  // Converts a palette entry from its stored form into a QColor, so it can be compared directly
  // with pixels of a rendered picture.
  QColor Stored(int row, int slot) const {
    const platform::Color c = platform::Color::FromStored(state.config.ColorPalette[row][slot]);
    return QColor(c.red, c.green, c.blue);
  }

  std::string shownCaption;
  // -1 is not a value any caller passes, so a test can tell a dialog that never ran apart from
  // Caller 0.
  int32_t shownCaller = -1;
};

// With no data loaded, the copy command only posts a status text. An empty prompt list shows that
// no dialog, message or clipboard write happened.
TEST_F(FormMainPictures, WithoutDataOnlyTheStatusTextSaysSo) {
  auto form = NewMainWindow();
  form->menuCopyWave->trigger();
  EXPECT_EQ(form->PostedStatusText(), "提示：没有波形！");
  EXPECT_TRUE(ui.prompts.empty());
}

// The text view is selected first (ViewMode 1). The copy must switch back to the waveform view (0)
// before showing the dialog, and it passes Caller 0 for the main window.
TEST_F(FormMainPictures, TheWaveformViewComesFirstThenTheDialogForTheMainWindow) {
  auto form = ShownWithData();
  form->menuViewTextClick();
  ASSERT_EQ(state.wave.ViewMode, 1);
  Answer(false);
  form->menuCopyWaveClick();
  EXPECT_EQ(state.wave.ViewMode, 0);
  ASSERT_EQ(ui.PromptsOf(Kind::Modal).size(), 1u);
  EXPECT_EQ(ui.PromptsOf(Kind::Modal)[0].text, "FormGraphType");
  EXPECT_EQ(shownCaption, "图形格式选项-AD时域波形");
  EXPECT_EQ(shownCaller, 0);
}

// RepaintRequested is cleared first, so the later check proves the copy itself asked for a
// repaint, even after Cancel.
TEST_F(FormMainPictures, CancelRepaintsAndCopiesNothing) {
  auto form = ShownWithData();
  state.wave.RepaintRequested = 0;
  Answer(false);
  form->menuCopyWaveClick();
  EXPECT_TRUE(form->RepaintRequested());
  EXPECT_TRUE(Clipboard().empty());
}

// Choosing metafile with a user size of 640 by 480 stores GraphMetafile 1 and SizeScreen 2.
// Converting to an indexed image and finding more than two colours shows the view was drawn in.
TEST_F(FormMainPictures, OkWithTheMetafileCopiesAPictureOfTheChosenSize) {
  auto form = ShownWithData();
  state.wave.RepaintRequested = 0;
  Answer(true, UserSize("640", "480"));
  form->menuCopyWaveClick();
  EXPECT_TRUE(form->RepaintRequested());
  ASSERT_EQ(Clipboard().size(), 1u);
  EXPECT_EQ(Clipboard()[0].pictureWidth, 640);
  EXPECT_EQ(Clipboard()[0].pictureHeight, 480);
  EXPECT_EQ(state.config.GraphMetafile, 1);
  EXPECT_EQ(state.config.SizeScreen, 2);
  // The view is drawn into it: not one colour.
  const QImage image = Rendered(form->SharedPicture());
  EXPECT_EQ(image.size(), QSize(640, 480));
  EXPECT_GT(image.convertToFormat(QImage::Format_Indexed8).colorCount(), 2);
}

// The printer-page choice takes the print target's 2480 by 3508 page and its 300 dpi font
// resolution. The second queued answer, screen size, takes Image1's size and the offscreen
// bitmap's DPI instead.
TEST_F(FormMainPictures, ScreenAndPrinterPageSizes) {
  auto form = ShownWithData();
  platform::RecordingPrintTarget printer(2480, 3508, 300);
  form->SetPrintTarget(&printer);
  Answer(true, [](TFormGraphType& d) { d.RadioButtonPrinterPage->click(); });
  form->menuCopyWaveClick();
  EXPECT_EQ(form->SharedPicture().Width(), 2480);
  EXPECT_EQ(form->SharedPicture().Height(), 3508);
  EXPECT_EQ(form->SharedPicture().FontResolution(), 300);
  Answer(true, [](TFormGraphType& d) { d.RadioButtonScreen->click(); });
  form->menuCopyWaveClick();
  EXPECT_EQ(form->SharedPicture().Width(), form->Image1->width());
  EXPECT_EQ(form->SharedPicture().Height(), form->Image1->height());
  EXPECT_EQ(form->SharedPicture().FontResolution(), form->OffscreenBitmap().logicalDpiY());
}

// A width of 0 is raised to kMinPictureSide and a height of 2000000 is lowered to kMaxPictureSide.
TEST_F(FormMainPictures, AUserSizeOfNothingOrMillionsIsHeldWithinSaneSides) {
  auto form = ShownWithData();
  Answer(true, UserSize("0", "2000000"));
  form->menuCopyWaveClick();
  ASSERT_EQ(Clipboard().size(), 1u);
  EXPECT_EQ(Clipboard()[0].pictureWidth, kMinPictureSide);
  EXPECT_EQ(Clipboard()[0].pictureHeight, kMaxPictureSide);
}

// The bitmap choice stores GraphMetafile 0 and copies a picture exactly the size of the offscreen
// bitmap.
TEST_F(FormMainPictures, OkWithTheBitmapCopiesTheScreenWithItsMarks) {
  auto form = ShownWithData();
  Answer(true, [](TFormGraphType& d) { d.RadioButtonBitmap->click(); });
  form->menuCopyWaveClick();
  EXPECT_EQ(state.config.GraphMetafile, 0);
  ASSERT_EQ(Clipboard().size(), 1u);
  EXPECT_EQ(Clipboard()[0].pictureWidth, form->OffscreenBitmap().width());
  EXPECT_EQ(Clipboard()[0].pictureHeight, form->OffscreenBitmap().height());
  // The marks lie in their own layer over the bitmap; the copy has them.
  const QImage* layer = form->MarksLayer();
  ASSERT_NE(layer, nullptr);
  const QImage screen = form->ScreenPicture();
  int marked = 0;
  // Every seventh row is sampled to keep the scan short. Each fully opaque mark pixel must match
  // the screen picture's pixel. `marked` > 0 keeps the check from passing on an empty layer.
  for (int y = 0; y < layer->height(); y += 7) {
    for (int x = 0; x < layer->width(); ++x) {
      if (layer->pixelColor(x, y).alpha() == 255) {
        ++marked;
        EXPECT_EQ(screen.pixelColor(x, y).rgb(), layer->pixelColor(x, y).rgb());
      }
    }
  }
  EXPECT_GT(marked, 0);
}

TEST_F(FormMainPictures, TheMarksAreInThePictureOnlyWhenIncluded) {
  auto form = ShownWithData();
  WaveViewState& v = state.wave;
  // Mark 1 is placed at a third of the display width and drawn, so its line reaches the
  // second-to-last row of the picture.
  v.Mark1X = v.DisplayWidth / 3;
  form->DrawMarks();
  const QColor yellow = Stored(kPaletteRowWhite, kSlotYellowMark);
  const auto columnHas = [&](const QImage& image, const QColor& colour) {
    int hits = 0;
    for (int x = 0; x < image.width(); ++x) hits += image.pixelColor(x, image.height() - 2) == colour ? 1 : 0;
    return hits;
  };
  // The same screen-size colour picture with a white background is copied twice: once with the
  // marks included (1) and once without (0). The yellow mark colour must appear only in the first
  // copy.
  for (int32_t include : {1, 0}) {
    Answer(true, [include](TFormGraphType& d) {
      d.RadioButtonMetafile->click();
      d.RadioButtonScreen->click();
      d.RadioButtonColor->click();
      d.CheckBoxBG->setChecked(true);
      d.CheckBoxIncludeInst->setChecked(include == 1);
    });
    form->menuCopyWaveClick();
    // On the bottom row only the plot frame and the marks' lines stand.
    EXPECT_EQ(columnHas(Rendered(form->SharedPicture()), yellow) > 0, include == 1) << include;
  }
}

// Preview is pressed inside the dialog and then Cancel is answered. The 3000-wide picture stays
// shared and over the paint box, and nothing reaches the clipboard.
TEST_F(FormMainPictures, ThePreviewShowsThePictureOverThePaintBoxUntilTheNextDrawing) {
  auto form = ShownWithData();
  Answer(false, [](TFormGraphType& d) {
    d.RadioButtonMetafile->click();
    d.RadioButtonUserSize->click();
    d.EditWidth->setText("3000");
    d.EditHeight->setText("2000");
    d.CheckBoxBG->setChecked(true);
    d.ButtonPreviewClick();
  });
  form->menuCopyWaveClick();
  EXPECT_TRUE(form->ShowsPictureOverImage1());
  EXPECT_EQ(form->SharedPicture().Width(), 3000);
  EXPECT_TRUE(Clipboard().empty());
  // The previewed options stay in force after Cancel.
  EXPECT_EQ(state.config.IDBGWhite, 1);
  // The white-background picture is what the paint box shows, not the
  // screen's black one.
  const QImage shown = form->Image1->grab().toImage();
  // On the white-background picture, the top middle pixel must be white. RedrawWaveform then
  // removes the overlay.
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, 1), QColor(Qt::white));
  form->RedrawWaveform();
  EXPECT_FALSE(form->ShowsPictureOverImage1());
}

}  // namespace
