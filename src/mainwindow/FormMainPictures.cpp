// The shown view as a picture: drawn into the shared picture and put on the clipboard.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/FormMain.h"
#include "platform/PrintTarget.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPicture.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtVectorPicture.h"
#include "view/DisplayLayout.h"
#include "view/FormGraphType.h"
#include "view/OscilloscopeRenderer.h"
#include "view/PaintBox.h"
#include "view/PictureMarks.h"
#include "view/ScreenWaveformInput.h"
#include "view/WaveformRenderer.h"

namespace quelvar {

namespace {

// The caller id under which this window registers its preview, and which it sets on the graph type
// dialog before showing it.
constexpr int32_t kCallerMainWindow = 0;

}  // namespace

void TFormMain::BuildPictureCommands() {
  connect(menuCopyWave, &QAction::triggered, this, [this] { menuCopyWaveClick(); });
}

void TFormMain::SetGraphTypeDialog(TFormGraphType* dialog) {
  graphTypeDialog_ = dialog;
  // A null dialog is stored, but no callbacks are registered for it.
  if (dialog == nullptr) return;
  // The preview for this caller redraws the shared picture and lays it over Image1 until
  // RemovePictureOverImage1 takes it away.
  dialog->SetCallerPreview(kCallerMainWindow, [this] {
    DrawToMetafile();
    ShowPictureOverImage1(SharedPicture());
  });
  // The page size is asked for at each call, so a print target set later is taken into account.
  dialog->SetPrinterPageSize([this] {
    const PrinterPage page = CurrentPrinterPage();
    return PictureSize{page.Width, page.Height};
  });
}

TFormGraphType& TFormMain::GraphTypeDialog() {
  // Going through SetGraphTypeDialog wires the new dialog's callbacks as well.
  if (graphTypeDialog_ == nullptr)
    SetGraphTypeDialog(new TFormGraphType(state_, services_.registry, services_.ui, this));
  return *graphTypeDialog_;
}

TFormMain::PrinterPage TFormMain::CurrentPrinterPage() const {
  // With a print target, the page is the printer's, in its pixels and its horizontal dpi.
  if (printTarget_ != nullptr) {
    return {printTarget_->PageWidth(), printTarget_->PageHeight(), printTarget_->PixelsPerInchX()};
  }
  // Without a print target, Image1's size stands in, with the offscreen bitmap's vertical logical
  // dpi.
  return {Image1->width(), Image1->height(), offscreenBitmap_->logicalDpiY()};
}

void TFormMain::menuCopyWaveClick() {
  if (state_.display.DispValid == 0) {
    PostStatusText("提示：没有波形！");
    return;
  }
  // The copy is of the waveform view, so any other view is switched to it first.
  if (state_.wave.ViewMode != 0) menuViewWaveClick();
  TFormGraphType& dialog = GraphTypeDialog();
  dialog.FillFromOptions();
  dialog.Caller = kCallerMainWindow;
  dialog.setWindowTitle(QStringLiteral("图形格式选项-AD时域波形"));
  const int result = services_.ui.ShowModal(dialog);
  // This is set whatever the result, so the view is redrawn after the modal dialog closes, OK or
  // not.
  state_.wave.RepaintRequested = 1;
  if (result != platform::kModalOk) return;
  // A nonzero GraphMetafile gives a vector picture redrawn at the chosen size; zero gives the
  // screen bitmap with its marks and labels as shown.
  if (state_.config.GraphMetafile != 0) {
    DrawToMetafile();
    services_.ui.SetClipboardPicture(SharedPicture());
  } else {
    services_.ui.SetClipboardPicture(platform::QtPicture(ScreenPicture()));
  }
}

std::unique_ptr<platform::QtCanvas> TFormMain::OpenSharedPictureCanvas(PictureSize screenSize, int screenDpi) {
  const LiveConfig& c = state_.config;
  const PrinterPage page = CurrentPrinterPage();
  // If the dialog was never made, the user size is an empty PictureSize.
  const PictureSize userSize = graphTypeDialog_ != nullptr ? graphTypeDialog_->UserSize : PictureSize{};
  const PictureSize size = ChoosePictureSize(c.SizeScreen, screenSize, {page.Width, page.Height}, userSize);
  // Text keeps its size relative to the picture: a page gets the printer's
  // resolution, the other sizes the screen's.
  const int screenResolution = std::max(screenDpi, 1);
  // For example, SizeScreen 1 with a 600 dpi page gives 600; any other SizeScreen, or a page
  // reporting no dpi, takes the screen's.
  const int resolution = c.SizeScreen == 1 && page.DotsPerInch > 0 ? page.DotsPerInch : screenResolution;
  SharedPicture().Reset(size.Width, size.Height, resolution);
  std::unique_ptr<platform::QtCanvas> canvas = SharedPicture().OpenCanvas();
  canvas->SetFont({c.WMFFontName, c.WMFFontSize, c.WMFFontStyle, platform::kBlack});
  return canvas;
}

void TFormMain::DrawToMetafile() {
  const LiveConfig& c = state_.config;
  std::unique_ptr<platform::QtCanvas> canvas =
      OpenSharedPictureCanvas({Image1->width(), Image1->height()}, offscreenBitmap_->logicalDpiY());

  // The scale labels measured on this canvas in the picture's font: the
  // picture's margins must fit its own text.
  const std::vector<std::string> texts = ScaleLabelTexts(c, state_.startup.PresentationMode);
  // The height of "1" in the picture's font serves as the text height for the layout.
  const int32_t textHeight = canvas->TextHeight("1");
  const int32_t labelWidth = WidestLabel(texts, [&](const std::string& t) { return canvas->TextWidth(t); });

  WaveformPaintInput input = ScreenWaveformInput(state_);
  input.ToPicture = 1;
  input.LineWidth = c.WMFLineWidth;
  input.OverlapPoints = 0;
  input.FixedScale = 0;
  input.WhiteBG = c.IDBGWhite;
  input.ScaleCount = c.WMFScaleNum;
  input.Colour = c.IsColor;
  input.TextHeight = textHeight;
  input.LabelWidth = labelWidth;
  // The picture is drawn from a copy of the view, so drawing it at another
  // size leaves what the screen shows (its rows, channels, scale) untouched.
  WaveViewState view = state_.wave;
  std::optional<OscilloscopePaintResult> oscilloscope;
  // The painter keeps a pointer to input, which lives until PaintWaveform returns; oscilloscope is
  // filled only if PaintWaveform calls the painter.
  const WaveformPaintInput* self = &input;
  input.PaintOscilloscope = [this, self, &view, &oscilloscope](platform::Canvas& picture) {
    const OscilloscopeRun run{state_.RunState == kRunOscilloscope, state_.acq.OscilPaused != 0};
    oscilloscope = PaintOscilloscope(picture, *self, state_.oscilTool, view, run);
  };
  PaintWaveform(*canvas, input, view);
  // The auto range found while drawing is mirrored back only when the oscilloscope was actually
  // drawn.
  if (oscilloscope) MirrorOscilloscopeAutoRange(*oscilloscope);

  const DisplayDescriptor& d = state_.display;
  if (d.DispValid != 0 &&
      PictureShowsMarks(c.IDIncludeInst, d.DataSourceMode, menuViewTrace->isChecked(), state_.oscilTool.MeasTime)) {
    PictureMarksInput marks;
    // The size is read after Reset, so it is the chosen picture size, not Image1's.
    marks.PictureWidth = SharedPicture().Width();
    marks.PictureHeight = SharedPicture().Height();
    marks.ImageHeight = Image1->height();
    marks.ScaleOut = view.Options.ScaleOut;
    marks.PictureLabelWidth = labelWidth;
    marks.PictureTextHeight = textHeight;
    marks.ScaleTextRight = view.DrawnScaleRight;
    marks.FirstTickBox = view.DrawnFirstTickBox;
    marks.DisplayWidth = view.DisplayWidth;
    marks.MarkX[0] = view.Mark1X;
    marks.MarkX[1] = view.Mark2X;
    const QLabel* const labels[] = {Label_Mark1, Label_Mark2};
    for (int i = 0; i < 2; ++i) {
      marks.Caption[i] = MarkLabelCaption(i + 1);
      // Tops are taken relative to Image1, so the marks land where the screen labels stand.
      marks.LabelTop[i] = labels[i]->y() - Image1->y();
    }
    marks.WhiteBG = c.IDBGWhite;
    marks.Colour = c.IsColor;
    marks.Transparent = menuBGTrans->isChecked();
    // The picture's font is set again so the marks use it, whatever font the waveform drawing left
    // on the canvas.
    canvas->SetFont({c.WMFFontName, c.WMFFontSize, c.WMFFontStyle, platform::kBlack});
    DrawPictureMarks(*canvas, marks, c);
  }
}

QImage TFormMain::ScreenPicture() const {
  // Drawing goes onto a copy, leaving the offscreen bitmap untouched; with no valid display or a
  // non-wave view the bare copy is returned.
  QImage picture = offscreenBitmap_->copy();
  if (state_.display.DispValid == 0 || state_.wave.ViewMode != 0) return picture;
  QPainter painter(&picture);
  if (marksLayer_) painter.drawImage(0, 0, *marksLayer_);
  // The value labels stand over the picture as controls of their own.
  for (QLabel* label : {Label_Mark1, Label_Mark2}) {
    // Only visible labels are drawn, each at its offset from Image1.
    if (label->isVisible()) label->render(&painter, label->pos() - Image1->pos());
  }
  return picture;
}

void TFormMain::ShowPictureOverImage1(const platform::Picture& picture) {
  std::unique_ptr<QImage> shown = platform::PictureOnWhite(Image1->size(), picture);
  // The value labels are controls over Image1: they would stand over the
  // picture, so they step aside until the view is drawn again.
  if (!pictureOverImage1_) labelsUnderPicture_ = {Label_Mark1->isVisible(), Label_Mark2->isVisible()};
  Label_Mark1->hide();
  Label_Mark2->hide();
  pictureOverImage1_ = std::move(shown);
  Image1->update();
}

void TFormMain::RemovePictureOverImage1() {
  // With no picture shown there is nothing to restore; otherwise the labels return to their state
  // before the first picture.
  if (!pictureOverImage1_) return;
  pictureOverImage1_.reset();
  Label_Mark1->setVisible(labelsUnderPicture_[0]);
  Label_Mark2->setVisible(labelsUnderPicture_[1]);
}

}  // namespace quelvar
