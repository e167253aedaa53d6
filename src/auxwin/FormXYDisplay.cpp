/*
 * Shows an X-Y plot in its own top-level window. The plot is drawn into the off-screen image
 * Picture, and Image1's paint shows that image, a copy of it with the cross-hair, or a clipboard
 * preview. The pop-up menu's five ticks are read from the registry in FormCreate and written back
 * once in FormDestroy. Each redraw keeps the plot's screen geometry so that mouse drags can place
 * the cross-hair. Resizing rebuilds Picture and draws either the plot or the stored message.
 */
#include "auxwin/FormXYDisplay.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <algorithm>

#include "platform/RegistryStore.h"
#include "platform/UiHost.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPicture.h"
#include "platform/qt/QtVectorPicture.h"
#include "shell/WindowPlace.h"
#include "view/FormGraphType.h"
#include "view/PaintBox.h"
#include "view/PictureCopy.h"
#include "view/PictureOptions.h"

namespace quelvar {

namespace {

// Tells CopyPictureToClipboard which window is asking.
constexpr int32_t kCallerXYDisplay = 3;
// The designed place and size, used until a place is stored.
constexpr int kDesignedLeft = 300, kDesignedTop = 200, kDesignedWidth = 420, kDesignedHeight = 380;

// For example, an app key name "App" gives "\SOFTWARE\App\XYDisplay".
std::string KeyPath(const std::string& appKeyName) { return "\\SOFTWARE\\" + appKeyName + "\\XYDisplay"; }

// One stored tick: its registry value name, the menu item it sets, and the tick used when nothing
// is stored.
struct Setting {
  const char* name;
  QAction* TFormXYDisplay::*item;
  bool byDefault;
};
// FormCreate reads this table and FormDestroy writes it. OpensAtStart reads only its menuAutoView
// entry.
constexpr Setting kSettings[] = {
    {"XYDispTopMost", &TFormXYDisplay::menuTopmost, false}, {"IdAutoView", &TFormXYDisplay::menuAutoView, true},
    {"IdScatter", &TFormXYDisplay::menuScatterPlot, false}, {"IdWhiteBG", &TFormXYDisplay::menuWhiteBackground, false},
    {"IdInstCross", &TFormXYDisplay::menuInstCross, false},
};

QAction* CheckItem(QMenu* menu, const char* name, const char* caption) {
  QAction* item = menu->addAction(QString::fromUtf8(caption));
  item->setObjectName(name);
  item->setCheckable(true);
  return item;
}

}  // namespace

// Qt::Window makes the form a separate window even when it has a parent.
TFormXYDisplay::TFormXYDisplay(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                               MainWindowPort& main, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), registry_(registry), ui_(ui), main_(main) {
  setObjectName("FormXYDisplay");
  setWindowTitle(QStringLiteral("X-Y图"));
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Image1 = new PaintBox(Panel1);
  Image1->setObjectName("Image1");
  Image1->setContextMenuPolicy(Qt::CustomContextMenu);
  Image1->onPaint = [this](QPainter& painter) { Image1Paint(painter); };
  Image1->onMouseDown = [this](Qt::MouseButton, int x, int y) { Image1MouseDown(x, y); };
  Image1->onMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
  Image1->onMouseUp = [this](Qt::MouseButton, int x, int y) { Image1MouseUp(x, y); };

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  menuTopmost = CheckItem(PopupMenu1, "menuTopmost", "顶层窗口");
  menuAutoView = CheckItem(PopupMenu1, "menuAutoView", "启动时自动显示");
  PopupMenu1->addSeparator();
  menuWhiteBackground = CheckItem(PopupMenu1, "menuWhiteBackground", "白色背景");
  menuScatterPlot = CheckItem(PopupMenu1, "menuScatterPlot", "散点图");
  menuInstCross = CheckItem(PopupMenu1, "menuInstCross", "瞬时标线");
  // The item is hidden, but its tick is still read, stored and consulted by CrossHairOn.
  menuInstCross->setVisible(false);
  PopupMenu1->addSeparator();
  menuCopyBitmap = PopupMenu1->addAction(QStringLiteral("拷贝图形到剪贴板"));
  menuCopyBitmap->setObjectName("menuCopyBitmap");
  // Qt has already flipped the checkable item. Toggle flips it back, and the handler's own Toggle
  // makes the single change. For example, unchecked goes to checked (Qt), back to unchecked
  // (Toggle), then to checked in menuTopmostClick before KeepOnTop reads it.
  connect(menuTopmost, &QAction::triggered, this, [this] {
    Toggle(menuTopmost);
    menuTopmostClick();
  });
  connect(menuAutoView, &QAction::triggered, this, [this] {
    Toggle(menuAutoView);
    menuAutoViewClick();
  });
  connect(menuWhiteBackground, &QAction::triggered, this, [this] {
    Toggle(menuWhiteBackground);
    menuWhiteBackgroundClick();
  });
  connect(menuScatterPlot, &QAction::triggered, this, [this] {
    Toggle(menuScatterPlot);
    menuScatterPlotClick();
  });
  connect(menuInstCross, &QAction::triggered, this, [this] {
    Toggle(menuInstCross);
    menuInstCrossClick();
  });
  connect(menuCopyBitmap, &QAction::triggered, this, [this] { menuCopyBitmapClick(); });
  // exec blocks until the menu closes.
  connect(Image1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1->exec(Image1->mapToGlobal(at));
    // The release went to the menu.
    XYTracking = false;
  });
  // Runs after the menu items exist, because it sets their ticks and KeepOnTop reads menuTopmost.
  FormCreate();
}

// FormDestroy is guarded by destroyed_, so the registry is written once even if it was already
// called.
TFormXYDisplay::~TFormXYDisplay() { FormDestroy(); }

// Lets the caller decide before the window exists. A stored nonzero value means open, zero means
// stay closed, and an absent value gives the default, which is true.
bool TFormXYDisplay::OpensAtStart(platform::RegistryStore& registry, const std::string& appKeyName) {
  for (const Setting& s : kSettings) {
    if (s.item != &TFormXYDisplay::menuAutoView) continue;
    const auto value = registry.ReadInt32(KeyPath(appKeyName), s.name);
    return value ? *value != 0 : s.byDefault;
  }
  return false;
}

// The handlers toggle the ticks themselves; a click's own toggle is undone.
void TFormXYDisplay::Toggle(QAction* item) { item->setChecked(!item->isChecked()); }

// The designed place is set first so that RestoreWindowPlace only overrides it when a place is
// stored.
void TFormXYDisplay::FormCreate() {
  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  const std::string key = KeyPath(state_.startup.AppKeyName);
  for (const Setting& s : kSettings) {
    const auto value = registry_.ReadInt32(key, s.name);
    (this->*s.item)->setChecked(value ? *value != 0 : s.byDefault);
  }
  // Called after the ticks are loaded so the window's flag follows the stored menuTopmost.
  KeepOnTop();
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormXYDisp");
  CrossX = CrossY = 0.0;
  XYMessage = kXYNoAnalog;
  // Draws into a Picture sized to the new layout, usually the no-analog message.
  FormResize();
}

// The destroyed_ flag makes repeated calls do nothing.
void TFormXYDisplay::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  const std::string key = KeyPath(state_.startup.AppKeyName);
  for (const Setting& s : kSettings) registry_.WriteInt32(key, s.name, (this->*s.item)->isChecked() ? 1 : 0);
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormXYDisp");
}

void TFormXYDisplay::KeepOnTop() {
  const bool onTop = menuTopmost->isChecked();
  // Returns early when the flag already matches, so the window is not hidden and reshown for
  // nothing.
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  // Changing a shown window's flags hides it; it comes back at once.
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (shown) show();
}

// Bundles pointers into the shared state for DrawXYPlot.
XYPlotSource TFormXYDisplay::Source() const {
  return {&state_.config,    &state_.layout, &state_.display,        &state_.wave,
          &state_.oscilTool, &state_.torque, &RefusedInForce(state_)};
}

bool TFormXYDisplay::CrossHairOn() const { return menuInstCross->isChecked(); }

// When the plot cannot be drawn, its message is kept so FormResize can show it later.
void TFormXYDisplay::DrawXY(platform::Canvas& canvas, bool forPicture, bool colour, bool whiteBackground) {
  const XYDrawOptions options{colour, whiteBackground, menuScatterPlot->isChecked()};
  const XYPlotGeometry g = DrawXYPlot(canvas, Source(), options);
  if (!g.Drawn) XYMessage = g.Message;
  // The screen's plot is what the cross-hair and the mouse refer to; a
  // picture drawn at another size leaves it as it is.
  if (forPicture) return;
  // When nothing was drawn, the stored geometry's Drawn stays false, so ShownImage draws no
  // cross-hair. The Plot* fields keep their previous values.
  screenPlot_ = g;
  if (!g.Drawn) return;
  PlotLeft = g.PlotLeft;
  PlotWidth = g.PlotWidth;
  PlotTop = g.PlotTop;
  PlotHeight = g.PlotHeight;
  XVoltsPerDiv = g.XVoltsPerDiv;
  XCentreVolts = g.XCentreVolts;
  YVoltsPerDiv = g.YVoltsPerDiv;
  YCentreVolts = g.YCentreVolts;
  XChannel = g.XChannel;
  YChannel = g.YChannel;
}

void TFormXYDisplay::Redraw() {
  // Drops any clipboard preview so the live plot is shown again.
  preview_.reset();
  // Picture is null until the first FormResize.
  if (Picture.isNull()) return;
  {
    platform::QtCanvas canvas(Picture);
    const LiveConfig& c = state_.config;
    canvas.SetFont({c.ScreenFontName, c.ScreenFontSize, c.ScreenFontStyle, platform::kBlack});
    DrawXY(canvas, false, true, menuWhiteBackground->isChecked());
  }
  // Runs after the block's canvas has ended, so Image1 repaints the finished picture.
  DrawCrossHair();
}

void TFormXYDisplay::DrawCrossHair() {
  // Image1 shows Picture with the cross-hair over it (ShownImage).
  Image1->update();
}

// The order is preview first, then Picture, then a copy of Picture with the cross-hair.
QImage TFormXYDisplay::ShownImage() const {
  if (preview_) return *preview_;
  // The picture itself, shared, unless the cross-hair goes over it: a copy
  // on every paint costs its allocation and its first touch of every page.
  if (Picture.isNull() || !CrossHairOn() || !HasData() || !screenPlot_.Drawn) return Picture;
  QImage shown = Picture.copy();
  platform::QtCanvas canvas(shown);
  const LiveConfig& c = state_.config;
  canvas.SetFont({c.ScreenFontName, c.ScreenFontSize, c.ScreenFontStyle, platform::kBlack});
  DrawXYCrossHair(canvas, screenPlot_, c, state_.torque, CrossX, CrossY);
  return shown;
}

void TFormXYDisplay::ShowPictureOverImage1(const platform::Picture& picture) {
  // The preview stays shown until Redraw, MoveCrossHair or FormResize resets it.
  preview_ = platform::PictureOnWhite(Image1->size(), picture);
  Image1->update();
}

// Works only while data exists and the cross-hair tick is on. It maps the pointer against the last
// screen plot geometry through XYCrossFraction.
void TFormXYDisplay::MoveCrossHair(int x, int y) {
  if (!HasData() || !CrossHairOn()) return;
  CrossX = XYCrossFraction(x, PlotLeft, PlotWidth);
  CrossY = XYCrossFraction(y, PlotTop, PlotHeight);
  preview_.reset();
  DrawCrossHair();
}

// The canvas comes from the main window at Image1's size and vertical logical DPI. Colour follows
// the config's IsColor, and the background is white only when the argument equals 1.
void TFormXYDisplay::DrawToMetafile(int32_t whiteBackground) {
  const LiveConfig& c = state_.config;
  std::unique_ptr<platform::QtCanvas> canvas =
      main_.OpenSharedPictureCanvas({Image1->width(), Image1->height()}, logicalDpiY());
  DrawXY(*canvas, true, c.IsColor != 0, whiteBackground == 1);
}

// The panel is 3 px smaller than the window and Image1 is inset by 1 px. For example, a 420x380
// window gives a 417x377 panel and a 415x375 image. The minimums of 2 and 1 keep the sizes from
// going to zero or below.
void TFormXYDisplay::FormResize() {
  Panel1->setGeometry(0, 0, std::max(width() - 3, 2), std::max(height() - 3, 2));
  Image1->setGeometry(1, 1, std::max(Panel1->width() - 2, 1), std::max(Panel1->height() - 2, 1));
  Picture = QImage(Image1->size(), QImage::Format_RGB32);
  // A hidden window only gets the message; FormShow redraws it when it is shown.
  if (HasData() && isVisible()) {
    Redraw();
    return;
  }
  preview_.reset();
  platform::QtCanvas canvas(Picture);
  canvas.SetFont(
      {state_.config.ScreenFontName, state_.config.ScreenFontSize, state_.config.ScreenFontStyle, platform::kBlack});
  DrawXYMessage(canvas, XYMessage, menuWhiteBackground->isChecked());
  Image1->update();
}

void TFormXYDisplay::FormShow() {
  if (HasData()) Redraw();
}

void TFormXYDisplay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // FormResize needs Panel1 and Image1, so it is skipped until they exist.
  if (Panel1 != nullptr) FormResize();
}

void TFormXYDisplay::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TFormXYDisplay::Image1Paint(QPainter& painter) { painter.drawImage(0, 0, ShownImage()); }

void TFormXYDisplay::menuTopmostClick() {
  Toggle(menuTopmost);
  KeepOnTop();
}

// Only the tick changes here; FormDestroy stores it and OpensAtStart reads it.
void TFormXYDisplay::menuAutoViewClick() { Toggle(menuAutoView); }

void TFormXYDisplay::menuWhiteBackgroundClick() {
  Toggle(menuWhiteBackground);
  if (HasData()) Redraw();
}

void TFormXYDisplay::menuScatterPlotClick() {
  Toggle(menuScatterPlot);
  if (HasData()) Redraw();
}

void TFormXYDisplay::menuInstCrossClick() {
  Toggle(menuInstCross);
  if (HasData()) Redraw();
}

// The cross-hair follows the mouse only between a press and its release.
void TFormXYDisplay::Image1MouseDown(int, int) { XYTracking = true; }

void TFormXYDisplay::Image1MouseMove(int x, int y) {
  if (XYTracking) MoveCrossHair(x, y);
}

// The release places the cross-hair once more, which also covers a click without any movement.
void TFormXYDisplay::Image1MouseUp(int x, int y) {
  XYTracking = false;
  MoveCrossHair(x, y);
}

void TFormXYDisplay::menuCopyBitmapClick() {
  // The window has no status line: the refusal comes in a box over it.
  if (!HasData()) {
    ui_.MessageBox("提示：没有波形！", "拷贝图形到剪贴板", platform::MsgButtons::Ok, platform::MsgIcon::Information);
    return;
  }
  // The helper draws through drawPicture, shows its preview over Image1 with showPicture, reads
  // Picture through plotBitmap, checks previewShown, and returns to the live plot through Redraw.
  CopyPictureToClipboard(main_, ui_, state_.config,
                         {.caller = kCallerXYDisplay,
                          .caption = "图形格式选项-XY曲线",
                          .drawPicture = [this] { DrawToMetafile(state_.config.IDBGWhite); },
                          .showPicture = [this](const platform::Picture& p) { ShowPictureOverImage1(p); },
                          .plotBitmap = [this]() -> const QImage& { return Picture; },
                          .previewShown = [this] { return preview_ != nullptr; },
                          .restorePlot = [this] { Redraw(); }});
}

}  // namespace quelvar
