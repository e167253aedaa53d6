/*
 * Hosts the composite display window: a paint box, a context menu of toggles and commands, a
 * refresh timer and a reusable definition editor. FormCreate restores the settings from the
 * registry key built by KeyPath and loads the definition; FormDestroy writes both back. Drawing is
 * retained. RedrawCurrentBlock checks that the current block fits the acquisition buffer and calls
 * DrawCompositeValues, which computes the cells and paints them into bitmap_. Image1Paint then
 * only copies bitmap_ to the screen. While the interval is nonzero, the redraw_ flag decides
 * whether DrawCompositeValues draws at all.
 */
#include "auxwin/FormComposite.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "auxwin/CompositeFile.h"
#include "auxwin/FormConfComposite.h"
#include "common/DialogNumbers.h"
#include "platform/FileTaskThread.h"
#include "platform/RegistryStore.h"
#include "platform/qt/QtCanvas.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

// Every setting of this window lives under one subkey of the application's registry key.
std::string KeyPath(const std::string& appKeyName) { return "\\SOFTWARE\\" + appKeyName + "\\CompositeParam"; }

const char* const kDefinitionFilter = "组合显示定义文件 (*.cpd)|*.cpd|所有文件 (*.*)|*.*";

// The paint box: shows the panel's bitmap.
class PaintBox : public QWidget {
 public:
  explicit PaintBox(TFormComposite& form) : QWidget(&form), form_(form) { setObjectName("Image1"); }

 protected:
  // Painting only copies the form's prepared bitmap; the panel itself is drawn into that bitmap
  // beforehand.
  void paintEvent(QPaintEvent*) override { form_.Image1Paint(); }

 private:
  TFormComposite& form_;
};

// Supplies the palette's button-colour slots with this widget's current button colour, narrowed to
// 8-bit channels.
platform::Color ButtonFace(const QWidget& w) {
  const QColor c = w.palette().color(QPalette::Button);
  return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}

}  // namespace

TFormComposite::TFormComposite(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormComposite");
  setWindowTitle(QStringLiteral("组合显示实时值"));
  resize(420, 260);
  Image1 = new PaintBox(*this);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  auto add = [this](const char* name, const char* caption, bool checkable, void (TFormComposite::*handler)()) {
    QAction* item = PopupMenu1->addAction(QString::fromUtf8(caption));
    item->setObjectName(name);
    item->setCheckable(checkable);
    // A check item has toggled itself; its handler does the toggling.
    connect(item, &QAction::triggered, this, [this, item, handler] {
      // Qt flips a checkable action before emitting triggered. Flipping it back here means each
      // handler performs the single toggle itself, which also lets FormCreate call the handlers
      // directly.
      if (item->isCheckable()) item->setChecked(!item->isChecked());
      (this->*handler)();
    });
    return item;
  };
  menuConfigComposite =
      add("menuConfigComposite", "定义显示格式及内容", false, &TFormComposite::menuConfigCompositeClick);
  menuChangeConfigFile =
      add("menuChangeConfigFile", "选择显示定义文件", false, &TFormComposite::menuChangeConfigFileClick);
  PopupMenu1->addSeparator();
  menuTopMost = add("menuTopMost", "顶层窗口", true, &TFormComposite::menuTopMostClick);
  menuBlackGnd = add("menuBlackGnd", "黑色本底", true, &TFormComposite::menuBlackGndClick);
  menuAutoView = add("menuAutoView", "启动时自动显示", true, &TFormComposite::menuAutoViewClick);
  menuAutoView->setChecked(true);
  menuDisplayInterval = add("menuDisplayInterval", "", false, &TFormComposite::menuDisplayIntervalClick);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // The editor is a child of this window and is reused for every configure command.
  editor_ = new TFormConfComposite(state_, registry_, ui_, this);
  FormCreate();
}

TFormComposite::~TFormComposite() { FormDestroy(); }

bool TFormComposite::OpensAtStart(platform::RegistryStore& registry, const std::string& appKeyName) {
  return registry.ReadInt32(KeyPath(appKeyName), "IDAutoView").value_or(1) != 0;
}

void TFormComposite::FormCreate() {
  const std::string key = KeyPath(state_.startup.AppKeyName);
  const bool topMost = registry_.ReadInt32(key, "FormCompositeTopMost").value_or(1) != 0;
  // The commands toggle: start from the opposite state.
  menuTopMost->setChecked(!topMost);
  menuTopMostClick();
  // The palette uses the same inversion. A stored 1 gives pal_ 0, which menuBlackGndClick turns
  // into 1; any other stored value ends at 0.
  pal_ = registry_.ReadInt32(key, "CompositePal").value_or(0) == 1 ? 0 : 1;
  menuBlackGndClick();
  defFile_ = registry_.ReadString(key, "CompositeDefFile").value_or(kCompositeDefaultFile);
  ReadDefinition();
  menuAutoView->setChecked(OpensAtStart(registry_, state_.startup.AppKeyName));
  displayInterval_ =
      NormalizeCompositeInterval(registry_.ReadInt32(key, "DisplayInterval").value_or(kCompositeDefaultInterval));
  // With interval 0 the timer keeps its default interval, and neither FormShow nor ApplyInterval
  // starts it.
  if (displayInterval_ != 0) Timer1->setInterval(displayInterval_);
  CaptionInterval();
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormComposite");
  FormResize();
}

void TFormComposite::FormDestroy() {
  const std::string key = KeyPath(state_.startup.AppKeyName);
  registry_.WriteInt32(key, "FormCompositeTopMost", menuTopMost->isChecked() ? 1 : 0);
  registry_.WriteInt32(key, "CompositePal", pal_);
  // A failure keeps the file as it was.
  const std::string defPath = CompositeDefPath(defFile_, state_.startup.ProgramDir);
  // When endWrites_ is set, the bytes are handed to it. Otherwise the file is written directly and
  // any error text is dropped.
  if (endWrites_ != nullptr) {
    endWrites_->Write(defPath, CompositeDefBytes(def_));
  } else {
    std::string error;
    WriteCompositeDef(def_, defPath, error);
  }
  // The file name is stored even when the write failed.
  registry_.WriteString(key, "CompositeDefFile", defFile_);
  registry_.WriteInt32(key, "IDAutoView", menuAutoView->isChecked() ? 1 : 0);
  registry_.WriteInt32(key, "DisplayInterval", displayInterval_);
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormComposite");
}

void TFormComposite::ReadDefinition() {
  // A failed read switches defFile_ to the default name and fills def_ through
  // DefaultCompositeDef, so defFile_ always names what is shown.
  if (!ReadCompositeDef(def_, CompositeDefPath(defFile_, state_.startup.ProgramDir))) {
    defFile_ = kCompositeDefaultFile;
    DefaultCompositeDef(def_, state_.config);
  }
}

void TFormComposite::CaptionInterval() {
  menuDisplayInterval->setText(QString::fromStdString("显示刷新间隔(" + std::to_string(displayInterval_) + "ms)"));
}

void TFormComposite::ApplyInterval() {
  if (displayInterval_ == 0) {
    Timer1->stop();
  } else {
    Timer1->setInterval(displayInterval_);
    // The timer restarts only while the window is visible; otherwise showEvent starts it later.
    if (isVisible()) Timer1->start();
  }
}

void TFormComposite::FormShow() {
  if (displayInterval_ != 0) Timer1->start(displayInterval_);
}

void TFormComposite::FormHide() { Timer1->stop(); }

void TFormComposite::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TFormComposite::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  FormHide();
}

void TFormComposite::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TFormComposite::FormResize() {
  // The paint box is 5 pixels narrower and 10 shorter than the form, at least 1 by 1. bitmap_ is
  // recreated at its size on every resize.
  Image1->setGeometry(0, 0, std::max(width() - 5, 1), std::max(height() - 10, 1));
  bitmap_ = QImage(Image1->size(), QImage::Format_RGB32);
  // The panel's own background, dark or light, until the next block.
  const platform::Color back = CompositePaletteColor(pal_, 0, ButtonFace(*this));
  bitmap_.fill(QColor(back.red, back.green, back.blue));
  // redraw_ is set so the redraw below passes the interval gate.
  redraw_ = true;
  RedrawCurrentBlock();
}

void TFormComposite::RedrawCurrentBlock() {
  // Nothing is drawn in data source mode 0 or before any block has arrived.
  if (state_.display.DataSourceMode == 0 || state_.acq.BlockWithPrefix.empty()) return;
  // The block in hand must be a whole block of the layout in force.
  const LiveConfig& c = state_.config;
  const uint64_t words =
      1 + static_cast<uint64_t>(std::max(c.NumSamp, 0)) * static_cast<uint64_t>(std::max(c.NumChn, 0));
  // A block needs one sequence word plus NumSamp times NumChn words. NumSamp 100 with NumChn 12
  // needs 1201 words from CurrentBlockOffset; a shorter buffer left over from another layout is
  // skipped.
  if (state_.acq.CurrentBlockOffset + words > state_.acq.BlockWithPrefix.size()) return;
  redraw_ = true;
  DrawCompositeValues(state_.acq.CurrentBlock());
}

void TFormComposite::DrawCompositeValues(const uint16_t* block) {
  // With an interval set, a block draws only when redraw_ was set; with interval 0, every block
  // draws.
  if (displayInterval_ != 0 && !redraw_) return;
  redraw_ = false;
  ComputeCompositeCells(def_, {state_.config, state_.layout, state_.torque, block, &RefusedInForce(state_)}, cells_);
  // Cells are computed even before a bitmap exists; only the drawing waits for one.
  if (bitmap_.isNull()) return;
  {
    platform::QtCanvas canvas(bitmap_);
    DrawCompositePanel(canvas, def_, cells_, pal_, ButtonFace(*this));
  }
  // update() asks for a repaint, which copies the freshly drawn bitmap to the screen.
  Image1->update();
}

void TFormComposite::Image1Paint() {
  QPainter painter(Image1);
  painter.drawImage(0, 0, bitmap_);
}

void TFormComposite::menuTopMostClick() {
  // The state is read before toggling. Setting a window flag hides a visible Qt window, so it is
  // shown again.
  const bool on = !menuTopMost->isChecked();
  menuTopMost->setChecked(on);
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) show();
}

void TFormComposite::menuBlackGndClick() {
  // Toggles the palette and also sets the window background to slot 0, so the margins around the
  // paint box match the panel.
  pal_ = pal_ == 0 ? 1 : 0;
  menuBlackGnd->setChecked(pal_ == 1);
  QPalette p = palette();
  const platform::Color back = CompositePaletteColor(pal_, 0, ButtonFace(*this));
  p.setColor(QPalette::Window, QColor(back.red, back.green, back.blue));
  setPalette(p);
  setAutoFillBackground(true);
  RedrawCurrentBlock();
}

void TFormComposite::menuAutoViewClick() { menuAutoView->setChecked(!menuAutoView->isChecked()); }

void TFormComposite::menuDisplayIntervalClick() {
  const std::string current = std::to_string(displayInterval_);
  const std::string text = ui_.InputBox("显示刷新时间", "间隔时间ms  ", current).value_or(current);
  // Cancelling keeps the current text. Text that is not an integer gives the default 1000 ms, and
  // the result is then normalised, so 30 becomes 50.
  displayInterval_ = NormalizeCompositeInterval(ParseDialogInteger(text).value_or(kCompositeDefaultInterval));
  ApplyInterval();
  CaptionInterval();
}

void TFormComposite::menuConfigCompositeClick() {
  editor_->EditFileName = defFile_;
  // The definition is re-read and redrawn whether the dialog returned OK or not.
  if (ui_.ShowModal(*editor_) == platform::kModalOk) defFile_ = editor_->EditFileName;
  ReadDefinition();
  RedrawCurrentBlock();
}

void TFormComposite::menuChangeConfigFileClick() {
  platform::FileDialogRequest request;
  request.title = "选定要使用的组合显示定义文件";
  request.defaultExt = "CPD";
  request.filter = kDefinitionFilter;
  const auto chosen = ui_.OpenFileName(request);
  if (!chosen) return;
  defFile_ = *chosen;
  ReadDefinition();
  // The user chose this file: a fall-back to the default is said.
  if (defFile_ != *chosen) {
    ui_.MessageBox(std::string(kCompositeDefUnreadable) + "\n" + *chosen, kCompositeDefUnreadableCaption,
                   platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  }
  RedrawCurrentBlock();
}

}  // namespace quelvar
