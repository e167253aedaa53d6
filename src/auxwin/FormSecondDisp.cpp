// The second waveform window: its controls, settings, layout rebuild,
// redraw and commands. The rules are in auxwin/SecondDispSettings,
// auxwin/SecondDispCommands and the view's core files it shares with the
// main window.
#include "auxwin/FormSecondDisp.h"

#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "auxwin/SecondDispCommands.h"
#include "auxwin/SecondDispSettings.h"
#include "common/NumberFormat.h"
#include "common/TextUtil.h"
#include "platform/UiHost.h"
#include "platform/qt/ProgramFonts.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtText.h"
#include "platform/qt/StatusLine.h"
#include "shell/WindowPlace.h"
#include "units/DisplayReading.h"
#include "view/ChannelScopes.h"
#include "view/DisplayLayout.h"
#include "view/MarkDrawing.h"
#include "view/MarkLabels.h"
#include "view/MarkMoves.h"
#include "view/MarkReadout.h"
#include "view/MarkValues.h"
#include "view/PaintBox.h"
#include "view/Palette.h"
#include "view/ScreenWaveformInput.h"
#include "view/WaveformRenderer.h"
#include "view/XNavigation.h"
#include "view/YScaling.h"

namespace quelvar {

namespace {

constexpr int32_t kOscilloscopeSource = 2;
// The Y gains offered as checkable items of the Y zoom menu, in this order. menuYZoom is filled in
// the same order, so item i stands for kYGains[i]; ApplySettings checks only the item whose gain
// equals the stored one, and none if no gain matches.
constexpr std::array<int32_t, 11> kYGains{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000};
// The five preset X factors, in the same order as menuXZoom1 to menuXZoom16. XZoomPresetClick
// finds the menu item by a factor's index here and ignores any factor that is not in this list.
constexpr std::array<int32_t, 5> kXPresets{1, 2, 4, 8, 16};
// The panel's place in the client area and its margins.
constexpr int kPanelLeft = 2;
// Pixel size of the one font that both mark labels share.
constexpr int kLabelFontPixels = 12;
// A readout as the status bar shows it, over a single analog row; the window
// opens wide enough for it. kStatusChrome: the bar's margins and size grip.
constexpr const char* kReadoutSample = "两标线时差△T=50ms (50点);△f=20.00Hz, AD电压差=0.1234V";
// Added to the sample's text advance in DefaultSize, so the whole readout fits without being cut
// at the bar's edge.
constexpr int kStatusChrome = 24;
// The fewest pixel columns and rows the picture's plot keeps.
constexpr int kLeastPlotColumns = 16;

// Splits the caption into lines and joins them again with '\n', the line break a QLabel shows.
QString LabelText(const std::string& caption) {
  QStringList lines;
  for (const std::string& line : SplitLines(caption)) lines << Q(line);
  return lines.join(QLatin1Char('\n'));
}

// Only the three channels are copied, so the colour stays fully opaque.
QColor ToQColor(platform::Color c) { return QColor(c.red, c.green, c.blue); }

// The digit keys on the channel scroll bar.
class ChannelBarKeys : public QObject {
 public:
  // Parented to the form, so Qt deletes the filter along with the window.
  explicit ChannelBarKeys(TFormSecondDisp& form) : QObject(&form), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Every key press goes to the form; VScrollBar_ChannelKeyDown acts only on digit keys.
    if (event->type() == QEvent::KeyPress) form_.VScrollBar_ChannelKeyDown(static_cast<QKeyEvent*>(event)->key());
    // The base filter does not consume the event, so the scroll bar still handles the key itself,
    // for example arrow stepping.
    return QObject::eventFilter(watched, event);
  }

 private:
  TFormSecondDisp& form_;
};

}  // namespace

TFormSecondDisp::TFormSecondDisp(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                                 QWidget* parent)
    : QWidget(parent, Qt::Tool), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormSecondDisp");
  setWindowTitle(QStringLiteral("第二波形显示窗口"));
  // Every run starts with the marks here; they are not stored.
  view_.Mark1X = 50;
  view_.Mark2X = 100;
  view_.Mark1Y = 100;
  view_.Mark2Y = 200;
  // The zoom and width hold only until ApplySettings replaces them with the stored values. XZoom
  // stays 4 only if the stored factor matches no preset and is not the any-count code.
  view_.XZoom = 4;
  view_.DisplayWidth = 100;
  // The window draws no level lines, but its readout gives the voltage
  // between the level positions over a single analog row.
  view_.Options.ViewV = true;
  // The order matters. ApplySettings, run from FormCreate, reads and clicks the menu items that
  // BuildMenus makes. Those items reach widgets that BuildControls makes.
  BuildControls();
  BuildMenus();
  FormCreate();
}

TFormSecondDisp::~TFormSecondDisp() { FormDestroy(); }

bool TFormSecondDisp::OpensAtStart(platform::RegistryStore& registry, const std::string& appKeyName) {
  // Gives the auto-view flag that FormDestroy stores from menuAutoView.
  return StoredSecondDispAutoView(registry, appKeyName);
}

void TFormSecondDisp::BuildControls() {
  // The tool bar and every other child of the window is placed by hand in FormResize; no layout
  // manages them.
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Adds a text-only action and stores its pointer in the member passed by reference, so the
  // fields are set before BuildMenus attaches menus to them.
  auto tool = [this](QAction*& a, const char* name, const char* text, const char* hint) {
    a = ToolBar1->addAction(QString::fromUtf8(text));
    a->setObjectName(name);
    a->setToolTip(QString::fromUtf8(hint));
  };
  tool(ToolButtonSelPage, "ToolButtonSelPage", "通道", "选择通道/万能页");
  tool(ToolButton1, "ToolButton1", "重画", "图形属性");
  tool(ToolButtonXCompress, "ToolButtonXCompress", "X压缩", "X方向缩小/完全控制");
  tool(ToolButtonXExpand, "ToolButtonXExpand", "X展开", "X方向放大");
  tool(ToolButtonYCompress, "ToolButtonYCompress", "Y压缩", "Y方向压缩/完全控制");
  tool(ToolButtonYExpand, "ToolButtonYExpand", "Y放大", "Y方向放大");

  Panel_Waveform = new QWidget(this);
  Panel_Waveform->setObjectName("Panel_Waveform");
  Image1 = new PaintBox(Panel_Waveform);
  Image1->setObjectName("Image1");
  // The paint box only forwards events. Painting and the mouse are handled by the Image1 methods,
  // and mouse-up ignores which button was released.
  Image1->onPaint = [this](QPainter& painter) { Image1Paint(painter); };
  Image1->onMouseDown = [this](Qt::MouseButton b, int x, int y) { Image1MouseDown(b, x, y); };
  Image1->onMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
  Image1->onMouseUp = [this](Qt::MouseButton, int, int) { Image1MouseUp(); };
  QFont font(platform::DrawingFamily(QStringLiteral("SimSun")));
  font.setPixelSize(kLabelFontPixels);
  // Both labels start hidden; DrawMarks, RebuildPageLayout and menuViewTraceClick decide when they
  // show.
  for (QLabel** label : {&Label_Mark1, &Label_Mark2}) {
    *label = new QLabel(Panel_Waveform);
    (*label)->setFont(font);
    (*label)->setToolTip(QStringLiteral("右键改变属性"));
    (*label)->hide();
  }
  Label_Mark1->setObjectName("Label_Mark1");
  Label_Mark2->setObjectName("Label_Mark2");
  HScrollBar_XPosition = new QScrollBar(Qt::Horizontal, Panel_Waveform);
  HScrollBar_XPosition->setObjectName("HScrollBar_XPosition");
  HScrollBar_XPosition->setToolTip(QStringLiteral("X偏移,右击放大展开"));
  VScrollBar_YOffset = new QScrollBar(Qt::Vertical, Panel_Waveform);
  VScrollBar_YOffset->setObjectName("VScrollBar_YOffset");
  VScrollBar_Channel = new QScrollBar(Qt::Vertical, Panel_Waveform);
  VScrollBar_Channel->setObjectName("VScrollBar_Channel");
  VScrollBar_Channel->installEventFilter(new ChannelBarKeys(*this));
  StatusBar1 = new platform::StatusLineBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);

  // A 1x1 black picture exists from the start, so Image1Paint always has something to draw.
  // FormResize and RedrawWaveform give it its real size.
  offscreenBitmap_ = std::make_unique<QImage>(QSize(1, 1), QImage::Format_RGB32);
  offscreenBitmap_->fill(Qt::black);

  // valueChanged fires for setValue calls from code too, so the handlers run on programmatic
  // moves. RebuildPageLayout and SetXWindow block the signal with QSignalBlocker where that must
  // not happen.
  connect(HScrollBar_XPosition, &QScrollBar::valueChanged, this, [this] { HScrollBar_XPositionChange(); });
  connect(VScrollBar_YOffset, &QScrollBar::valueChanged, this, [this] { VScrollBar_YOffsetChange(); });
  connect(VScrollBar_Channel, &QScrollBar::valueChanged, this, [this] { VScrollBar_ChannelChange(); });
}

void TFormSecondDisp::BuildMenus() {
  // A click toggles a checkable item before its handler runs; the handlers
  // set the marks themselves, so that toggle is undone first.
  auto item = [this](QMenu* menu, const char* name, const char* text, std::function<void()> handler,
                     bool checkable = false, bool checked = false) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(name);
    a->setCheckable(checkable);
    a->setChecked(checked);
    // Undoing Qt's toggle means a handler sees the state from before the click. A handler such as
    // menuWhiteBGClick then flips the item itself. A preset handler that sees its item already
    // checked returns at once, so the item stays checked: clicking a checked preset never unchecks
    // it.
    connect(a, &QAction::triggered, this, [a, handler = std::move(handler)] {
      if (a->isCheckable()) a->setChecked(!a->isChecked());
      // With no handler, the toggle simply stays undone. The toggle items and menuViewIn1Axial
      // then connect ToggleRedraw as a second slot, which runs after this one and flips the item
      // back, so the net effect is one toggle.
      if (handler) handler();
    });
    return a;
  };
  // Turns a right-click on the widget into that menu, popped up at the cursor.
  auto popupOn = [this](QWidget* w, QMenu* menu) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [w, menu](const QPoint& p) { menu->popup(w->mapToGlobal(p)); });
  };

  PopupMenuACDC = new QMenu(this);
  PopupMenuACDC->setObjectName("PopupMenuACDC");
  menuDC = item(
      PopupMenuACDC, "menuDC", "直流方式(DC)", [this] { menuDCClick(); }, true, true);
  menuAC = item(
      PopupMenuACDC, "menuAC", "交流方式(AC)", [this] { menuACClick(); }, true);
  // The AC/DC choice is reached by right-clicking the Y offset bar.
  popupOn(VScrollBar_YOffset, PopupMenuACDC);

  PopupMenuXZoom = new QMenu(this);
  PopupMenuXZoom->setObjectName("PopupMenuXZoom");
  // These two arrays run parallel to xItems and to kXPresets, so item i calls XZoomPresetClick
  // with kXPresets[i].
  const std::array<const char*, 5> xNames{"menuXZoom1", "menuXZoom2", "menuXZoom4", "menuXZoom8", "menuXZoom16"};
  const std::array<const char*, 5> xTexts{"X方向全显示", "X向展宽2倍", "X向展宽4倍", "X向展宽8倍", "X向展宽16倍"};
  std::array<QAction**, 5> xItems{&menuXZoom1, &menuXZoom2, &menuXZoom4, &menuXZoom8, &menuXZoom16};
  for (size_t i = 0; i < 5; ++i) {
    const int32_t k = kXPresets[i];
    *xItems[i] = item(
        PopupMenuXZoom, xNames[i], xTexts[i], [this, k] { XZoomPresetClick(k); }, true);
  }
  // The any-count item is one of the six that CheckXZoomItem keeps mutually exclusive. Its text is
  // rewritten with the current width whenever the width changes.
  menuXZoomAny = item(
      PopupMenuXZoom, "menuXZoomAny", "显示100点", [this] { menuXZoomAnyClick(); }, true);
  menuXZoomMark = item(PopupMenuXZoom, "menuXZoomMark", "显示两标线之间", [this] { menuXZoomMarkClick(); });
  menuXScaleExpand = item(PopupMenuXZoom, "menuXScaleExpand", "放大1倍", [this] { menuXScaleExpandClick(); });
  menuXScaleCompress = item(PopupMenuXZoom, "menuXScaleCompress", "缩小1倍", [this] { menuXScaleCompressClick(); });
  PopupMenuXZoom->addSeparator();
  menuMapInstToMainWave = item(PopupMenuXZoom, "menuMapInstToMainWave", "映射两标线间到主波形窗口",
                               [this] { menuMapInstToMainWaveClick(); });
  PopupMenuXZoom->addSeparator();
  menuPrevConf = item(PopupMenuXZoom, "menuPrevConf", "上一画面", [this] { menuPrevConfClick(); });
  menuNextConf = item(PopupMenuXZoom, "menuNextConf", "下一画面", [this] { menuNextConfClick(); });
  popupOn(HScrollBar_XPosition, PopupMenuXZoom);

  PopupMenuYZoom = new QMenu(this);
  PopupMenuYZoom->setObjectName("PopupMenuYZoom");
  for (const int32_t gain : kYGains) {
    // Gain 20, for example, gives the object name "menuYZoom20". Only the item for gain 1 starts
    // checked.
    const std::string name = "menuYZoom" + std::to_string(gain);
    const std::string text = gain == 1 ? "波形放大1倍" : "放大" + std::to_string(gain) + "倍";
    QAction* a = item(
        PopupMenuYZoom, name.c_str(), text.c_str(), [this, gain] { YZoomPresetClick(gain); }, true, gain == 1);
    // The items are pushed in kYGains order, which is what makes YZoomPresetIndex's index valid
    // for menuYZoom.
    menuYZoom.push_back(a);
  }
  PopupMenuYZoom->addSeparator();
  menuYScaleExpand = item(PopupMenuYZoom, "menuYScaleExpand", "再放大1倍", [this] { menuYScaleExpandClick(); });
  menuYScaleCompress = item(PopupMenuYZoom, "menuYScaleCompress", "再缩小1倍", [this] { menuYScaleCompressClick(); });
  popupOn(VScrollBar_Channel, PopupMenuYZoom);

  PopupMenuBackGround = new QMenu(this);
  PopupMenuBackGround->setObjectName("PopupMenuBackGround");
  menuCurChnProp = item(PopupMenuBackGround, "menuCurChnProp", "当前通道属性", [this] { menuCurChnPropClick(); });
  PopupMenuBackGround->addSeparator();
  menuWhiteBG = item(
      PopupMenuBackGround, "menuWhiteBG", "白色图形背景", [this] { menuWhiteBGClick(); }, true);
  menuDispScale = item(PopupMenuBackGround, "menuDispScale", "X刻度数(=5)", [this] { menuDispScaleClick(); });
  menuXAxialTime = item(
      PopupMenuBackGround, "menuXAxialTime", "X刻度按时间对齐", [this] { menuXAxialTimeClick(); }, true, true);
  menuAbsoluteTime = item(
      PopupMenuBackGround, "menuAbsoluteTime", "显示绝对时间", [this] { menuAbsoluteTimeClick(); }, true);
  PopupMenuBackGround->addSeparator();
  // Makes an item with no handler of its own, then connects ToggleRedraw after the undo slot. A
  // click therefore toggles the item once and asks for a redraw.
  auto toggle = [&](QAction*& a, const char* name, const char* text, bool checked) {
    a = item(PopupMenuBackGround, name, text, nullptr, true, checked);
    QAction* self = a;
    connect(a, &QAction::triggered, this, [this, self] { ToggleRedraw(self); });
  };
  toggle(menuViewXScale, "menuViewXScale", "详细Y刻度", true);
  // Always checked: the scale stands outside the plot.
  menuScaleOut = item(PopupMenuBackGround, "menuScaleOut", "刻度在外", nullptr, true, true);
  // Disabled so the user cannot clear it; ReadOptionsFromMenus sets ScaleOut to true whatever its
  // check.
  menuScaleOut->setEnabled(false);
  toggle(menuViewGridLine, "menuViewGridLine", "无网格线", false);
  toggle(menuViewGridPoint, "menuViewGridPoint", "网格虚线", false);
  toggle(menuViewYGrid, "menuViewYGrid", "显示Y网格线", false);
  toggle(menuViewScaleAlways, "menuViewScaleAlways", "始终显示刻度值", false);
  menuViewTrace = item(
      PopupMenuBackGround, "menuViewTrace", "显示瞬时标线", [this] { menuViewTraceClick(); }, true, true);
  menuBGTrans = item(
      PopupMenuBackGround, "menuBGTrans", "标签透明", [this] { menuBGTransClick(); }, true, true);
  PopupMenuBackGround->addSeparator();
  menuTopmost = item(
      PopupMenuBackGround, "menuTopmost", "顶层窗口", [this] { menuTopmostClick(); }, true);
  menuAutoView = item(
      PopupMenuBackGround, "menuAutoView", "启动时自动显示窗口", [this] { menuAutoViewClick(); }, true, true);
  popupOn(Image1, PopupMenuBackGround);
  // Both the picture and the panel around it open the background menu.
  popupOn(Panel_Waveform, PopupMenuBackGround);

  PopupMenuChn = new QMenu(this);
  PopupMenuChn->setObjectName("PopupMenuChn");
  const std::array<const char*, 8> scopeNames{"menuScopeChannel", "menuScopeLine", "menuScope4",       "menuScope8",
                                              "menuScope16",      "menuScopeAll",  "menuScopeOverall", "menuScopePage"};
  const std::array<const char*, 8> scopeTexts{"显示单通道",   "显示单线路",   "显示四通道",         "显示八通道",
                                              "显示十六通道", "显示全部通道", "显示模拟量和开关量", "按预定页显示"};
  // Item i stands for ChannelScope value i, so the name and text arrays must follow the enum's
  // order. Item 0, the single-channel scope, starts checked.
  for (size_t i = 0; i < scopeNames.size(); ++i) {
    const auto scope = static_cast<ChannelScope>(i);
    menuScope.push_back(item(
        PopupMenuChn, scopeNames[i], scopeTexts[i], [this, scope] { ScopeClick(scope); }, true, i == 0));
  }
  menuScopeVPage = item(PopupMenuChn, "menuScopeVPage", "万能页显示", [this] { menuScopeVPageClick(); });
  PopupMenuChn->addSeparator();
  menuViewSwitch = item(
      PopupMenuChn, "menuViewSwitch", "显示开关量", [this] { menuViewSwitchClick(); }, true);
  menuViewAnalog = item(
      PopupMenuChn, "menuViewAnalog", "显示模拟量", [this] { menuViewAnalogClick(); }, true, true);
  QMenu* phases = PopupMenuChn->addMenu(QStringLiteral("同轴显示"));
  phases->setObjectName("menuPhase");
  // The phase submenu is hidden, but its items still count. ApplySettings clicks them, and
  // UpdateChannelScrollRange and ReadOptionsFromMenus read their checks.
  phases->menuAction()->setVisible(false);
  menuPhaseSingle = item(
      phases, "menuPhaseSingle", "单轴显示", [this] { menuPhaseSingleClick(); }, true, true);
  menuPhaseMultiple = item(
      phases, "menuPhaseMultiple", "多相同轴", [this] { menuPhaseMultipleClick(); }, true);
  menuViewIn1Axial = item(PopupMenuChn, "menuViewIn1Axial", "所有通道同轴显示", nullptr, true);
  // Follows the same pattern as the toggle items: the undo slot runs first, then ToggleRedraw.
  connect(menuViewIn1Axial, &QAction::triggered, this, [this] { ToggleRedraw(menuViewIn1Axial); });

  ToolButtonSelPage->setMenu(PopupMenuChn);
  ToolButton1->setMenu(PopupMenuBackGround);
  ToolButtonXCompress->setMenu(PopupMenuXZoom);
  ToolButtonYCompress->setMenu(PopupMenuYZoom);
  for (QAction* a : {ToolButtonSelPage, ToolButton1, ToolButtonXCompress, ToolButtonYCompress}) {
    if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(a))) {
      // In MenuButtonPopup mode, the arrow opens the attached menu and the button's body triggers
      // the action connected below.
      button->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
  // The button bodies run commands, while their arrows open the menus. The compress buttons step
  // the zoom once rather than opening full control.
  connect(ToolButtonSelPage, &QAction::triggered, this, [this] { menuScopeVPageClick(); });
  connect(ToolButton1, &QAction::triggered, this, [this] { ToolButton1Click(); });
  connect(ToolButtonXCompress, &QAction::triggered, this, [this] { menuXScaleCompressClick(); });
  connect(ToolButtonXExpand, &QAction::triggered, this, [this] { menuXScaleExpandClick(); });
  connect(ToolButtonYCompress, &QAction::triggered, this, [this] { menuYScaleCompressClick(); });
  connect(ToolButtonYExpand, &QAction::triggered, this, [this] { menuYScaleExpandClick(); });
}

// ---- life cycle -----------------------------------------------------------

void TFormSecondDisp::FormCreate() {
  // Sets the default place and size first, then the stored settings. RestoreWindowPlace runs last,
  // so a stored place and size win over the defaults.
  move(485, 51);
  resize(DefaultSize());
  ApplySettings();
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormSecondDisp");
}

QSize TFormSecondDisp::DefaultSize() const {
  // The width is the largest of three: the designed width, the plot needed for the scale labels
  // plus the window chrome, and the width of a full readout.
  const LiveConfig& c = state_.config;
  // The scratch picture only gives a canvas to measure text in the screen font; nothing drawn on
  // it is kept.
  QImage scratch(1, 1, QImage::Format_RGB32);
  platform::QtCanvas canvas(scratch);
  canvas.SetFont({c.ScreenFontName, c.ScreenFontSize, c.ScreenFontStyle, platform::kBlack});
  const int labelWidth = WidestLabel(ScaleLabelTexts(c, state_.startup.PresentationMode),
                                     [&](const std::string& t) { return canvas.TextWidth(t); });
  // Uses the default graduation count, not the stored one, so the opening width does not depend on
  // the settings.
  const int image = SecondDispDefaultImageWidth(canvas, labelWidth, SecondDispSettings{}.DispScale);
  // Matches FormResize's margins: kPanelLeft on the left, 3 pixels on the right, plus the vertical
  // bars' width.
  const int chrome = kPanelLeft + 3 + VScrollBar_Channel->sizeHint().width();
  const int readout = StatusBar1->fontMetrics().horizontalAdvance(QString::fromUtf8(kReadoutSample)) + kStatusChrome;
  return {std::max({kSecondDispDesignedWidth, image + chrome, readout}), kSecondDispDefaultHeight};
}

void TFormSecondDisp::ApplySettings() {
  const LiveConfig& c = state_.config;
  SecondDispSettings s = ReadSecondDispSettings(registry_, state_.startup.AppKeyName);
  // The settings are clamped to the configured analog and switch channel counts before any widget
  // takes them.
  ClampSecondDispSettings(s, c.Analog_Num, c.SW_Num);
  menuViewTrace->setChecked(s.IDTrace != 0);
  menuBGTrans->setChecked(s.IDTraceTrans != 0);
  if (s.IDPhase != 0) {
    // Both phase items start out in the single state, so menuPhaseSingleClick returns at once when
    // the stored choice is single.
    menuPhaseMultipleClick();
  } else {
    menuPhaseSingleClick();
  }
  menuAutoView->setChecked(s.IdAutoView != 0);
  // menuTopmostClick toggles from unchecked, so it is called only when the stored flag is set.
  if (s.SecondDispTopMost != 0) menuTopmostClick();
  SetScopeChecks(StoredSecondDispScope(s.IDScope));
  // The range is set before the stored channel, so setValue clamps that channel into the current
  // scope's range.
  UpdateChannelScrollRange();
  VScrollBar_Channel->setValue(s.BegDispChannel);
  // The stored first channel as the bar holds it: within the channels.
  view_.BegDispChannel = VScrollBar_Channel->value();
  view_.WhiteBG = s.WhiteBG != 0 ? 1 : 0;
  menuWhiteBG->setChecked(view_.WhiteBG == 1);
  ColourLabels();
  view_.DispScale = s.DispScale;
  menuDispScale->setText(Q("X刻度数(=" + std::to_string(view_.DispScale) + ")"));
  // XAxialTime counts as checked whenever absolute time is, the same rule menuAbsoluteTimeClick
  // keeps.
  menuXAxialTime->setChecked(s.XAxialTime != 0 || s.AbsoluteTime != 0);
  menuAbsoluteTime->setChecked(s.AbsoluteTime != 0);
  view_.DisplayWidth = s.DisplayWidth;
  if (s.XZoom == kXZoomAnyCount) {
    view_.XZoom = kXZoomAnyCount;
    CheckXZoomItem(menuXZoomAny);
    HScrollBar_XPosition->setPageStep(XLargeStep(view_.DisplayWidth));
  } else {
    // For a preset, the width is worked out again from DispPoints, so the stored DisplayWidth does
    // not survive. A factor that is not a preset changes nothing.
    XZoomPresetClick(s.XZoom);
  }
  menuXZoomAny->setText(Q("显示" + std::to_string(view_.DisplayWidth) + "点"));
  view_.YZoom = s.YZoom;
  for (size_t i = 0; i < kYGains.size(); ++i) menuYZoom[i]->setChecked(kYGains[i] == s.YZoom);
  view_.IDDC = s.IDDC != 0 ? 1 : 0;
  menuDC->setChecked(view_.IDDC == 1);
  menuAC->setChecked(view_.IDDC == 0);
  // The offset bar spans an equal range either side of zero for the gain. The offset itself is not
  // stored, and each start begins at 0.
  const int32_t t = YOffsetHalfRange(view_.YZoom);
  VScrollBar_YOffset->setRange(-t, t);
  VScrollBar_YOffset->setValue(0);
  view_.YOffset = 0;
  menuViewXScale->setChecked(s.IDViewXScale != 0);
  menuViewScaleAlways->setChecked(s.IDViewScaleAlways != 0);
  menuViewGridLine->setChecked(s.IDViewGridLine != 0);
  menuViewGridPoint->setChecked(s.IDViewGridPoint != 0);
  menuViewYGrid->setChecked(s.IDViewYGrid != 0);
  page_.VPAnalog = s.VPAnalog;
  page_.VPBin = s.VPBin;
  page_.VP = s.VP;
  // Copies the menu checks just set into view_.Options, so the first paint sees them.
  ReadOptionsFromMenus();
  RepaintRequested = 0;
}

void TFormSecondDisp::FormDestroy() {
  // Runs once only, whether it is reached from the destructor or called earlier.
  if (destroyed_) return;
  destroyed_ = true;
  // A window destroyed while shown gets no hide event.
  state_.SecondDispVisible = 0;
  SecondDispSettings s;
  s.IDTrace = menuViewTrace->isChecked() ? 1 : 0;
  s.IDTraceTrans = menuBGTrans->isChecked() ? 1 : 0;
  // The stored phase is 1 for multiple-phase and 0 for single.
  s.IDPhase = menuPhaseSingle->isChecked() ? 0 : 1;
  s.WhiteBG = menuWhiteBG->isChecked() ? 1 : 0;
  s.DispScale = view_.DispScale;
  s.XAxialTime = menuXAxialTime->isChecked() ? 1 : 0;
  s.AbsoluteTime = menuAbsoluteTime->isChecked() ? 1 : 0;
  s.IdAutoView = menuAutoView->isChecked() ? 1 : 0;
  s.SecondDispTopMost = menuTopmost->isChecked() ? 1 : 0;
  s.IDScope = 0;
  // Stores the index of the last checked scope item; if none is checked, 0 stays.
  for (size_t i = 0; i < menuScope.size(); ++i) {
    if (menuScope[i]->isChecked()) s.IDScope = static_cast<int32_t>(i);
  }
  // The stored first channel is the bar's value. The Y offset and the mark positions are not
  // stored.
  s.BegDispChannel = VScrollBar_Channel->value();
  s.XZoom = view_.XZoom;
  s.DisplayWidth = view_.DisplayWidth;
  s.YZoom = view_.YZoom;
  s.IDDC = view_.IDDC;
  s.IDViewXScale = menuViewXScale->isChecked() ? 1 : 0;
  s.IDViewScaleAlways = menuViewScaleAlways->isChecked() ? 1 : 0;
  s.IDViewGridLine = menuViewGridLine->isChecked() ? 1 : 0;
  s.IDViewGridPoint = menuViewGridPoint->isChecked() ? 1 : 0;
  s.IDViewYGrid = menuViewYGrid->isChecked() ? 1 : 0;
  s.VPAnalog = page_.VPAnalog;
  s.VPBin = page_.VPBin;
  s.VP = page_.VP;
  WriteSecondDispSettings(registry_, state_.startup.AppKeyName, s);
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormSecondDisp");
}

void TFormSecondDisp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TFormSecondDisp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TFormSecondDisp::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  FormHide();
}

void TFormSecondDisp::FormShow() { state_.SecondDispVisible = 1; }

void TFormSecondDisp::FormHide() { state_.SecondDispVisible = 0; }

// Lays out the children by hand. The tool bar goes on top, the status bar at the bottom, and the
// panel between them with 2, 3 and 4 pixel margins. Inside the panel, the picture takes the upper
// left. The two vertical bars share its height on the right, and the X bar sits under the picture.
void TFormSecondDisp::FormResize() {
  const int toolHeight = ToolBar1->sizeHint().height();
  ToolBar1->setGeometry(0, 0, width(), toolHeight);
  const int statusHeight = StatusBar1->sizeHint().height();
  StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
  const int panelTop = toolHeight;
  // The max with 1 keeps every size positive when the window is shrunk below its chrome.
  const int panelWidth = std::max(width() - kPanelLeft - 3, 1);
  const int panelHeight = std::max(height() - panelTop - statusHeight - 4, 1);
  Panel_Waveform->setGeometry(kPanelLeft, panelTop, panelWidth, panelHeight);
  const int barWidth = VScrollBar_Channel->sizeHint().width();
  const int barHeight = HScrollBar_XPosition->sizeHint().height();
  const int barLeft = std::max(panelWidth - barWidth, 1);
  const int h = std::max(panelHeight - barHeight, 1);
  // The height is split between the bars. With h of 385, the offset bar gets 192 pixels and the
  // channel bar gets 193, starting at 192.
  VScrollBar_YOffset->setGeometry(barLeft, 0, barWidth, h / 2);
  VScrollBar_Channel->setGeometry(barLeft, h / 2, barWidth, h - h / 2);
  HScrollBar_XPosition->setGeometry(0, h, barLeft, barHeight);
  Image1->setGeometry(0, 0, barLeft, h);
  // The picture is reallocated only when its size changes, and then starts black.
  if (offscreenBitmap_->size() != Image1->size()) {
    *offscreenBitmap_ = QImage(Image1->size(), QImage::Format_RGB32);
    offscreenBitmap_->fill(Qt::black);
  }
  // Repaints only while the data is valid; otherwise the picture is just cleared.
  if (state_.display.DispValid != 0) {
    RedrawWaveform();
  } else {
    ClearPicture();
  }
}

void TFormSecondDisp::ClearPicture() {
  offscreenBitmap_->fill(Qt::black);
  // With showMarks_ false, Image1Paint draws the black picture and no mark lines.
  showMarks_ = false;
  Image1->update();
}

void TFormSecondDisp::ShowNoData() {
  // The picture is this window's own copy: it would keep showing a record
  // that is gone, and its labels and readout would name samples no view may
  // read any more.
  ClearPicture();
  Label_Mark1->hide();
  Label_Mark2->hide();
  // The next data's labels are worked out at their first repaint.
  captionPace_ = MarkValuePace{};
  // Drops any held refusal along with the readout, so the next data's readout is not held back.
  status_ = PostedText{};
  StatusBar1->clearMessage();
  RepaintRequested = 0;
}

void TFormSecondDisp::Image1Paint(QPainter& painter) {
  painter.drawImage(0, 0, *offscreenBitmap_);
  // The picture is always drawn; the mark lines are added only after a redraw and while the data
  // is valid.
  if (!showMarks_ || state_.display.DispValid == 0) return;
  // The marks lie over the picture; moving them never repaints the waveform.
  const MarkPlot plot = Plot();
  const MarkColours colours = MarkColoursOf(state_.config, view_.WhiteBG);
  // Each mark's pixel column comes from its point within the DisplayWidth points on screen.
  const int columns[] = {PointToPixel(plot, view_.DisplayWidth, view_.Mark1X),
                         PointToPixel(plot, view_.DisplayWidth, view_.Mark2X)};
  const platform::Color marks[] = {colours.mark1, colours.mark2};
  for (int i = 0; i < 2; ++i) {
    painter.setPen(ToQColor(marks[i]));
    // Each line spans the plot's full height, from its top T down to T plus H.
    painter.drawLine(columns[i], plot.T, columns[i], plot.T + plot.H);
  }
}

// ---- driving ----------------------------------------------------------------

void TFormSecondDisp::ReadOptionsFromMenus() {
  ViewOptions& o = view_.Options;
  // Defaults to the single-channel scope; if several items were checked, the last one would win.
  o.Scope = ChannelScope::Channel;
  for (size_t i = 0; i < menuScope.size(); ++i) {
    if (menuScope[i]->isChecked()) o.Scope = static_cast<ChannelScope>(i);
  }
  o.PhaseMultiple = menuPhaseMultiple->isChecked();
  o.ViewSwitch = menuViewSwitch->isChecked();
  o.ScaleOut = true;
  o.NoGridLines = menuViewGridLine->isChecked();
  o.GridDotted = menuViewGridPoint->isChecked();
  o.YGrid = menuViewYGrid->isChecked();
  o.XScale = menuViewXScale->isChecked();
  o.ScaleAlways = menuViewScaleAlways->isChecked();
  o.In1Axial = menuViewIn1Axial->isChecked();
  o.Trace = menuViewTrace->isChecked();
  o.BGTrans = menuBGTrans->isChecked();
  o.XAxialTime = menuXAxialTime->isChecked();
  o.AbsoluteTime = menuAbsoluteTime->isChecked();
  o.TopMost = menuTopmost->isChecked();
}

void TFormSecondDisp::RedrawWaveform() {
  const LiveConfig& c = state_.config;
  ReadOptionsFromMenus();
  // Tables the main window's layout rebuild has not sized for this
  // configuration yet are built first.
  if (view_.PageLayout.PageChannels.size() != static_cast<size_t>(std::max(c.TotalPages, 0)) + 2) {
    RebuildPageTables(state_.config, page_, view_.PageLayout);
  }
  // A window narrower than the scale area would leave the plot no pixel
  // column to gather the points in, and every trace would join all of them:
  // seconds over a large screen, on the thread that takes the blocks. The
  // picture keeps a few columns; the paint box shows its left part.
  const QSize least(std::max(Image1->width(), state_.labels.ScreenLabelWidth + kLeastPlotColumns),
                    std::max(Image1->height(), state_.labels.ScreenTextHeight + kLeastPlotColumns));
  if (offscreenBitmap_->size() != least) {
    *offscreenBitmap_ = QImage(least, QImage::Format_RGB32);
    offscreenBitmap_->fill(Qt::black);
  }
  {
    // The braces end the canvas before the picture is shown and the mark labels are drawn.
    platform::QtCanvas canvas(*offscreenBitmap_);
    canvas.SetFont({c.ScreenFontName, c.ScreenFontSize, c.ScreenFontStyle, platform::kBlack});
    WaveformPaintInput input = ScreenWaveformInput(state_);
    input.WhiteBG = view_.WhiteBG;
    input.ScaleCount = view_.DispScale;
    const ViewOptions& o = view_.Options;
    // Worked from the view options rather than from the menus, using the same three choices as
    // UpdateChannelScrollRange.
    input.ChannelScrollMax = ChannelScrollMaximum(c, {o.ViewSwitch, o.Scope == ChannelScope::Page, !o.PhaseMultiple});
    // No trigger-point markers, no oscilloscope picture here.
    input.TriggerPoints = {};
    input.PaintOscilloscope = nullptr;
    input.TriggerPageCaption = "故障";
    input.MicrosecondUnit = false;
    PaintWaveform(canvas, input, view_);
  }
  // Every full redraw shows the marks, places the labels on the paced path, and records the view
  // for the previous and next screen commands.
  showMarks_ = true;
  Image1->update();
  DrawMarks(true);
  RecordViewHistory(view_);
  RepaintRequested = 0;
}

MarkPlot TFormSecondDisp::Plot() const {
  // Takes the plot area from the options, the screen label sizes and the paint box's current size.
  MarkPlot plot = MarkPlotOf(view_.Options, state_.labels, Image1->width(), Image1->height());
  // The value labels keep clear of the scale texts and the first tick's
  // time the last paint wrote.
  plot.ScaleTextRight = view_.DrawnScaleRight;
  plot.FirstTickText = view_.DrawnFirstTickBox;
  return plot;
}

void TFormSecondDisp::DrawMarks(bool paced) {
  if (state_.display.DispValid == 0) return;
  const MarkPlot plot = Plot();
  // The marks are clamped into the plot before the readout, the lines and the labels use them.
  ClampMarks(view_, plot);
  const MarkReadoutInput readout{&state_.display, state_.config.NumSamp, state_.layout.MaxMultiFreq,
                                 state_.layout.MaxChannelRate};
  // The readout of every redraw waits behind a refusal being read.
  std::string shown;
  // ShowReadoutNow gives false while a posted refusal is still held, and the readout then waits.
  if (status_.ShowReadoutNow(MarkReadoutText(view_, plot, readout), shown)) ShowStatusText(shown);
  Image1->update();
  // Without the trace option, the lines and the readout still update, but the labels are not
  // refreshed.
  if (!menuViewTrace->isChecked()) return;
  // The labels name the main window's mark kinds.
  CopyMarkKinds(state_.wave, view_);
  MarkSource source{state_.config,
                    state_.torque,
                    state_.display,
                    state_.layout,
                    view_,
                    state_.oscilTool,
                    state_.acq.RingWriteBlock,
                    &RefusedInForce(state_)};
  const bool recording = state_.RunState == kRunRecording;
  // Only the live ring is paced; a record shown while recording is stored
  // data, whose labels carry its own values at once.
  const bool live = recording && LiveDataOnShow(state_.display, state_.RunState, state_.acq.OscilPaused);
  const auto start = MarkValuePace::Clock::now();
  // Captions are worked out again when the call is unpaced or the pace is due; otherwise the last
  // captions_ are shown again.
  if (!paced || captionPace_.Due(start, live)) {
    // The sample index is summed in 64 bits and saturated, so a large XPosition plus a mark cannot
    // overflow int32.
    captions_ = {MarkLabelText(source, SaturateToInt32(int64_t{view_.XPosition} + view_.Mark1X), 1),
                 MarkLabelText(source, SaturateToInt32(int64_t{view_.XPosition} + view_.Mark2X), 2)};
    captionPace_.WorkedOut(start, MarkValuePace::Clock::now(), live);
  }
  const std::array<std::string, 2>& captions = captions_;
  QLabel* const labels[] = {Label_Mark1, Label_Mark2};
  const int columns[] = {PointToPixel(plot, view_.DisplayWidth, view_.Mark1X),
                         PointToPixel(plot, view_.DisplayWidth, view_.Mark2X)};
  // The label rows are taken from the marks' Y once and then kept. Neither row sits above the
  // plot's top.
  if (!labelRowsSet_) {
    labelRowsSet_ = true;
    labelRows_ = {std::max(view_.Mark1Y, plot.T), std::max(view_.Mark2Y, plot.T)};
  }
  const MarkColours colours = MarkColoursOf(state_.config, view_.WhiteBG);
  const platform::Color marks[] = {colours.mark1, colours.mark2};
  // Placed anew at every refresh: a label grown with its texts (more
  // channels shown) keeps within the plot, and clear of the other.
  std::array<MarkLabelBox, 2> boxes;
  // The canvas exists only while recording. Only then is *canvas read below.
  std::optional<platform::QtCanvas> canvas;
  if (recording) {
    // While recording, label controls over a picture that changes every tick
    // would flicker: their texts are painted into the picture instead.
    canvas.emplace(*offscreenBitmap_);
    canvas->SetFont({"SimSun", 9, 0, platform::kBlack});
  }
  for (size_t i = 0; i < 2; ++i) {
    labels[i]->setText(LabelText(captions[i]));
    labels[i]->adjustSize();
    labels[i]->setVisible(!recording);
    // While recording, the box is measured from the painted text; otherwise the label controls'
    // own sizes are used.
    boxes[i] = recording ? PaintedMarkLabelBox(*canvas, captions[i], columns[i], labelRows_[i])
                         : MarkLabelBox{columns[i], labelRows_[i], labels[i]->width(), labels[i]->height(), 0};
  }
  const std::array<platform::Point, 2> corners = MarkLabelCorners(plot, boxes);
  const bool white = PaletteRow(view_.WhiteBG) == kPaletteRowWhite;
  for (size_t i = 0; i < 2; ++i) {
    // The corners are relative to the picture, so Image1's offset in the panel is added. Labels
    // move even while they are hidden.
    labels[i]->move(Image1->x() + corners[i].x, Image1->y() + corners[i].y);
    // Painted captions stay in the picture until the next full redraw replaces it.
    if (recording) PaintMarkLabelAt(*canvas, captions[i], corners[i], marks[i], white, menuBGTrans->isChecked());
  }
}

void TFormSecondDisp::RebuildPageLayout() {
  ColourLabels();
  const DisplayDescriptor& d = state_.display;
  // Fits the points per screen to the new data, taking account of whether any-count mode is on.
  FitPointsPerScreen(view_, d.DispPoints, menuXZoomAny->isChecked());
  {
    // Blocked so HScrollBar_XPositionChange does not run on the range change; XPosition is set
    // directly just below.
    const QSignalBlocker block(HScrollBar_XPosition);
    HScrollBar_XPosition->setRange(0, std::max(d.DispPoints - 1, 0));
    // Scrolls to the end of the data. With 1000 points and a width of 100, the screen starts at
    // 900; with fewer points than the width, it starts at 0.
    HScrollBar_XPosition->setValue(std::max(d.DispPoints - view_.DisplayWidth, 0));
  }
  view_.XPosition = std::max(d.DispPoints - view_.DisplayWidth, 0);
  RebuildPageTables(state_.config, page_, view_.PageLayout);
  UpdateChannelScrollRange();
  // The labels show only with the trace option on, the program idle and the data valid.
  const bool show = menuViewTrace->isChecked() && state_.RunState == kRunIdle && d.DispValid != 0;
  Label_Mark1->setVisible(show);
  Label_Mark2->setVisible(show);
}

void TFormSecondDisp::ColourLabels() {
  const MarkColours colours = MarkColoursOf(state_.config, view_.WhiteBG);
  const bool white = PaletteRow(view_.WhiteBG) == kPaletteRowWhite;
  QLabel* const labels[] = {Label_Mark1, Label_Mark2};
  const platform::Color marks[] = {colours.mark1, colours.mark2};
  for (int i = 0; i < 2; ++i) {
    const QString mark = ToQColor(marks[i]).name();
    // Transparent labels draw their text in the mark colour. Otherwise the mark colour fills the
    // background, with white text on the white scheme and black text on the other.
    if (menuBGTrans->isChecked()) {
      labels[i]->setStyleSheet("QLabel { background: transparent; color: " + mark + "; }");
    } else {
      labels[i]->setStyleSheet("QLabel { background: " + mark + "; color: " + (white ? "white" : "black") + "; }");
    }
  }
}

void TFormSecondDisp::RequestRedraw() {
  // Only marks the window for a repaint; nothing is drawn here. Any DispValid other than 1 leaves
  // the flag as it is.
  if (state_.display.DispValid == 1) RepaintRequested = 1;
}

// ---- Y commands -------------------------------------------------------------

void TFormSecondDisp::YZoomPresetClick(int32_t gain) {
  const int index = YZoomPresetIndex(gain);
  // A gain that is not in the list, or one that is already checked, changes nothing.
  if (index < 0 || menuYZoom[static_cast<size_t>(index)]->isChecked()) return;
  for (size_t i = 0; i < menuYZoom.size(); ++i) menuYZoom[i]->setChecked(static_cast<int>(i) == index);
  const int32_t old = view_.YZoom;
  view_.YZoom = gain;
  ApplyYZoom(old);
}

void TFormSecondDisp::ApplyYZoom(int32_t oldGain) {
  const int32_t t = YOffsetHalfRange(view_.YZoom);
  // The position is rescaled from the old gain and read before setRange, which may clamp the old
  // value and fire the change handler.
  const int32_t position = RescaledYOffsetPosition(VScrollBar_YOffset->value(), view_.YZoom, oldGain);
  VScrollBar_YOffset->setRange(-t, t);
  VScrollBar_YOffset->setValue(position);
  RequestRedraw();
}

void TFormSecondDisp::menuYScaleExpandClick() {
  // The step is refused for the data source or at the end of the gain list, and the refusal is
  // held in the status bar.
  if (const auto refusal = YZoomStepRefusal(state_.display.DataSourceMode, view_.YZoom, true)) {
    ShowRefusal(*refusal);
    return;
  }
  YZoomPresetClick(NextLargerYZoom(view_.YZoom));
}

void TFormSecondDisp::menuYScaleCompressClick() {
  if (const auto refusal = YZoomStepRefusal(state_.display.DataSourceMode, view_.YZoom, false)) {
    ShowRefusal(*refusal);
    return;
  }
  YZoomPresetClick(NextSmallerYZoom(view_.YZoom));
}

void TFormSecondDisp::menuDCClick() {
  view_.IDDC = 1;
  menuDC->setChecked(true);
  menuAC->setChecked(false);
  RequestRedraw();
}

void TFormSecondDisp::menuACClick() {
  view_.IDDC = 0;
  menuDC->setChecked(false);
  menuAC->setChecked(true);
  RequestRedraw();
}

void TFormSecondDisp::VScrollBar_YOffsetChange() {
  // The offset is the bar's value negated. A repeated value does nothing.
  const int32_t offset = -VScrollBar_YOffset->value();
  if (offset == view_.YOffset) return;
  view_.YOffset = offset;
  // In AC mode the offset is kept but asks for no redraw.
  if (view_.IDDC == 1) RequestRedraw();
}

// ---- X commands -------------------------------------------------------------

void TFormSecondDisp::CheckXZoomItem(QAction* item) {
  // Exactly one of the six X items is left checked; an item that is not among them leaves all six
  // unchecked.
  for (QAction* zoom : {menuXZoom1, menuXZoom2, menuXZoom4, menuXZoom8, menuXZoom16, menuXZoomAny}) {
    zoom->setChecked(zoom == item);
  }
}

void TFormSecondDisp::WidthTail() {
  // The bar's large step follows the new width, and the picture is redrawn.
  HScrollBar_XPosition->setPageStep(XLargeStep(view_.DisplayWidth));
  RequestRedraw();
}

void TFormSecondDisp::ShowAnyCount() {
  CheckXZoomItem(menuXZoomAny);
  menuXZoomAny->setText(Q("显示任意点(" + std::to_string(view_.DisplayWidth) + ")"));
}

void TFormSecondDisp::XZoomPresetClick(int32_t k) {
  QAction* const items[] = {menuXZoom1, menuXZoom2, menuXZoom4, menuXZoom8, menuXZoom16};
  const auto at = std::find(kXPresets.begin(), kXPresets.end(), k);
  // A factor that is not a preset, or one whose item is already checked, changes nothing.
  if (at == kXPresets.end()) return;
  QAction* item = items[at - kXPresets.begin()];
  if (item->isChecked()) return;
  view_.XZoom = k;
  CheckXZoomItem(item);
  // The width is worked out from the data's point count and the factor.
  view_.DisplayWidth = PresetDisplayWidth(state_.display.DispPoints, k);
  menuXZoomAny->setText(Q("显示" + std::to_string(view_.DisplayWidth) + "点"));
  WidthTail();
}

void TFormSecondDisp::menuXZoomAnyClick() {
  const int32_t points = state_.display.DispPoints;
  const std::optional<std::string> answer = ui_.InputBox(
      "请选择一屏显示的点数", "点数(最大" + std::to_string(points) + "):  ", std::to_string(view_.DisplayWidth));
  // Cancelling keeps the current width, but the window still switches to any-count mode, because
  // SetXPointCount runs either way.
  SetXPointCount(answer ? PointCountAnswer(*answer, view_.DisplayWidth) : view_.DisplayWidth);
}

void TFormSecondDisp::SetXPointCount(int32_t n) {
  view_.XZoom = kXZoomAnyCount;
  // The count is held against the data's point count by AnyCountWidth.
  view_.DisplayWidth = AnyCountWidth(n, state_.display.DispPoints);
  ShowAnyCount();
  WidthTail();
}

void TFormSecondDisp::menuXZoomMarkClick() {
  const DisplayDescriptor& d = state_.display;
  if (const std::optional<std::string> refusal = NoWaveformRefusal(d)) {
    ShowRefusal(*refusal);
    return;
  }
  // Outside oscilloscope mode, the marks window needs the trace labels to be shown.
  if (d.DataSourceMode != kOscilloscopeSource && !menuViewTrace->isChecked()) {
    ShowRefusal("提示：未显示瞬时标线！");
    return;
  }
  // Held within the data and two points wide at least, like the main
  // window's: a mark past the screen must not leave an empty view.
  if (!TakeXWindow(view_, MarksWindow(view_), d.DispValid, d.DispPoints)) return;
  // setValue runs HScrollBar_XPositionChange, which clamps the position again.
  HScrollBar_XPosition->setValue(view_.XPosition);
  view_.XZoom = kXZoomAnyCount;
  // After the zoom, the two marks sit at the first and last points of the new screen.
  view_.Mark1X = 1;
  view_.Mark2X = view_.DisplayWidth;
  ShowAnyCount();
  WidthTail();
}

void TFormSecondDisp::menuXScaleExpandClick() {
  // Finds the code of the checked X item, with the last checked one winning, or 0 if none is
  // checked.
  int32_t checked = 0;
  const std::pair<QAction*, int32_t> items[] = {{menuXZoom1, 1}, {menuXZoom2, 2},   {menuXZoom4, 4},
                                                {menuXZoom8, 8}, {menuXZoom16, 16}, {menuXZoomAny, kXZoomAnyCount}};
  for (const auto& [a, code] : items) {
    if (a->isChecked()) checked = code;
  }
  const XZoomStep step = ExpandStep(checked, view_.DisplayWidth, state_.display.DispPoints);
  // A preset step goes through XZoomPresetClick, and an any-count step sets the width directly.
  // Any other kind of step does nothing.
  if (step.kind == XZoomStep::Kind::Preset) XZoomPresetClick(step.value);
  if (step.kind == XZoomStep::Kind::AnyCount) {
    view_.DisplayWidth = step.value;
    ShowAnyCount();
    WidthTail();
  }
}

void TFormSecondDisp::menuXScaleCompressClick() {
  int32_t checked = 0;
  const std::pair<QAction*, int32_t> items[] = {{menuXZoom1, 1}, {menuXZoom2, 2},   {menuXZoom4, 4},
                                                {menuXZoom8, 8}, {menuXZoom16, 16}, {menuXZoomAny, kXZoomAnyCount}};
  for (const auto& [a, code] : items) {
    if (a->isChecked()) checked = code;
  }
  // Works like menuXScaleExpandClick, with CompressStep choosing the next wider view.
  const XZoomStep step = CompressStep(checked, view_.DisplayWidth, state_.display.DispPoints);
  if (step.kind == XZoomStep::Kind::Preset) XZoomPresetClick(step.value);
  if (step.kind == XZoomStep::Kind::AnyCount) {
    view_.DisplayWidth = step.value;
    ShowAnyCount();
    WidthTail();
  }
}

void TFormSecondDisp::menuPrevConfClick() {
  if (const std::optional<std::string> refusal = NoWaveformRefusal(state_.display)) {
    ShowRefusal(*refusal);
    return;
  }
  // Steps through the views that RedrawWaveform records, held within the current point count.
  StepViewHistory(view_, state_.display.DispPoints, HistoryStep::Previous);
  menuXZoomAny->setText(Q("显示" + std::to_string(view_.DisplayWidth) + "点"));
  HScrollBar_XPosition->setValue(view_.XPosition);
  WidthTail();
}

void TFormSecondDisp::menuNextConfClick() {
  if (const std::optional<std::string> refusal = NoWaveformRefusal(state_.display)) {
    ShowRefusal(*refusal);
    return;
  }
  StepViewHistory(view_, state_.display.DispPoints, HistoryStep::Next);
  menuXZoomAny->setText(Q("显示" + std::to_string(view_.DisplayWidth) + "点"));
  HScrollBar_XPosition->setValue(view_.XPosition);
  WidthTail();
}

void TFormSecondDisp::HScrollBar_XPositionChange() {
  const DisplayDescriptor& d = state_.display;
  if (d.DispValid == 0) return;
  const int32_t position = HScrollBar_XPosition->value();
  // An example: with 1000 points and a width of 100, a bar value of 950 becomes 900. setValue then
  // runs this handler again with 900, which sets XPosition, so this outer call returns at the next
  // check.
  const int32_t wanted = std::max(std::min(position, d.DispPoints - view_.DisplayWidth), 0);
  if (wanted != position) HScrollBar_XPosition->setValue(wanted);
  if (wanted == view_.XPosition) return;
  view_.XPosition = wanted;
  // The picture is not redrawn here; the flag only asks for it.
  RepaintRequested = 1;
}

void TFormSecondDisp::menuMapInstToMainWaveClick() {
  const DisplayDescriptor& d = state_.display;
  if (const std::optional<std::string> refusal = NoWaveformRefusal(d)) {
    ShowRefusal(*refusal);
    return;
  }
  if (d.DataSourceMode == kOscilloscopeSource) {
    ShowRefusal("提示：双踪示波器下不能映射！");
    return;
  }
  const XWindow window = MarksWindow(view_);
  // Hands the marks' window to the main window through the callback, if one is set.
  if (onMapToMainWave) onMapToMainWave(window.first, window.count);
}

void TFormSecondDisp::SetXWindow(int32_t first, int32_t count) {
  const DisplayDescriptor& d = state_.display;
  if (d.DispValid == 0) return;
  // The main window's range is held within the data and two points wide at
  // least, as the main window holds the one this window hands it.
  TakeXWindow(view_, {first, count}, d.DispValid, d.DispPoints);
  {
    const QSignalBlocker block(HScrollBar_XPosition);
    HScrollBar_XPosition->setValue(view_.XPosition);
  }
  ShowAnyCount();
  WidthTail();
}

// ---- channel commands -------------------------------------------------------

void TFormSecondDisp::SetScopeChecks(ChannelScope scope) {
  // Checks exactly the given scope and sets the option; nothing is refused or redrawn here.
  for (size_t i = 0; i < menuScope.size(); ++i) menuScope[i]->setChecked(static_cast<ChannelScope>(i) == scope);
  view_.Options.Scope = scope;
}

void TFormSecondDisp::ScopeClick(ChannelScope scope) {
  QAction* item = menuScope[static_cast<size_t>(scope)];
  if (item->isChecked()) return;
  // The choice can be refused for the switch view, and the refusal is held in the status bar.
  if (const auto refusal = ScopeRefusal(scope, menuViewSwitch->isChecked())) {
    ShowRefusal(*refusal);
    return;
  }
  SetScopeChecks(scope);
  UpdateChannelScrollRange();
  RequestRedraw();
}

void TFormSecondDisp::UpdateChannelScrollRange() {
  const ChannelScrollMenus menus{menuViewSwitch->isChecked(),
                                 menuScope[static_cast<size_t>(ChannelScope::Page)]->isChecked(),
                                 menuPhaseSingle->isChecked()};
  // The bar runs from 0 to the maximum for the switch/analog view, the page scope and the phase
  // choice. A negative maximum becomes 0.
  VScrollBar_Channel->setRange(0, std::max(ChannelScrollMaximum(state_.config, menus), 0));
}

void TFormSecondDisp::VScrollBar_ChannelChange() {
  if (state_.display.DispValid == 0) return;
  ReadOptionsFromMenus();
  const ChannelScrollStart start =
      ScrolledChannelStart(state_.config, view_.Options, VScrollBar_Channel->value(), VScrollBar_Channel->maximum());
  // The current line is updated even when the first channel stays the same.
  view_.CurrentLine = start.CurrentLine;
  if (start.BegDispChannel == view_.BegDispChannel) return;
  view_.BegDispChannel = start.BegDispChannel;
  RepaintRequested = 1;
}

void TFormSecondDisp::VScrollBar_ChannelKeyDown(int key) {
  // Key 3, for example, sets the bar to 3, which the bar clamps into its range; a key other than a
  // digit does nothing.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) VScrollBar_Channel->setValue(key - Qt::Key_0);
}

void TFormSecondDisp::menuScopeVPageClick() {
  // Said in this window's own status bar, where the user looks, and held
  // there against the readout of the marks.
  if (const std::optional<std::string> refusal = UniversalPageRefusal(state_.display)) {
    ShowRefusal(*refusal);
    return;
  }
  if (!runPageDialog) return;
  // The page goes into the scratch record before the dialog opens. On Cancel, page_ is left as it
  // was.
  CopyUniversalPageToScratch(page_, state_.UniversalPage);
  if (!runPageDialog()) return;
  // Switches back to the analog view, because menuViewSwitchClick moves the page scope to All when
  // the switch view is chosen.
  if (menuViewSwitch->isChecked()) menuViewAnalogClick();
  TakeUniversalPageFromScratch(state_.UniversalPage, page_);
  FillUniversalPage(page_, state_.config, view_.PageLayout);
  SelectPageScope();
}

void TFormSecondDisp::SelectPageScope() {
  // Returns silently when the page view is refused, showing no text.
  if (UniversalPageRefusal(state_.display)) return;
  SetScopeChecks(ChannelScope::Page);
  UpdateChannelScrollRange();
  // The bar clamps the value into its range. The change handler is called explicitly because
  // setValue emits nothing when the value does not change.
  VScrollBar_Channel->setValue(state_.config.TotalPages);
  VScrollBar_ChannelChange();
  RequestRedraw();
}

void TFormSecondDisp::menuViewSwitchClick() {
  if (const std::optional<std::string> refusal = SwitchViewRefusal(state_.config)) {
    ShowRefusal(*refusal);
    return;
  }
  // A refusal is shown even when the switch view is already on.
  if (menuViewSwitch->isChecked()) return;
  menuViewSwitch->setChecked(true);
  menuViewAnalog->setChecked(false);
  UpdateChannelScrollRange();
  // ScopeClick may itself refuse the All scope and show its refusal.
  if (menuScope[static_cast<size_t>(ChannelScope::Overall)]->isChecked() ||
      menuScope[static_cast<size_t>(ChannelScope::Page)]->isChecked()) {
    ScopeClick(ChannelScope::All);
  }
  RequestRedraw();
}

void TFormSecondDisp::menuViewAnalogClick() {
  if (menuViewAnalog->isChecked()) return;
  menuViewAnalog->setChecked(true);
  menuViewSwitch->setChecked(false);
  UpdateChannelScrollRange();
  RequestRedraw();
}

void TFormSecondDisp::menuPhaseSingleClick() {
  if (menuPhaseSingle->isChecked()) return;
  menuPhaseSingle->setChecked(true);
  menuPhaseMultiple->setChecked(false);
  UpdateChannelScrollRange();
  // The phase choice is redrawn only in the analog view; in the switch view only the scroll range
  // changes.
  if (menuViewAnalog->isChecked()) RequestRedraw();
}

void TFormSecondDisp::menuPhaseMultipleClick() {
  if (menuPhaseMultiple->isChecked()) return;
  menuPhaseMultiple->setChecked(true);
  menuPhaseSingle->setChecked(false);
  UpdateChannelScrollRange();
  if (menuViewAnalog->isChecked()) RequestRedraw();
}

// ---- view toggles -----------------------------------------------------------

void TFormSecondDisp::ToggleRedraw(QAction* item) {
  // Flips back Qt's toggle, which the undo slot connected in BuildMenus has just undone.
  item->setChecked(!item->isChecked());
  RequestRedraw();
}

void TFormSecondDisp::menuWhiteBGClick() {
  menuWhiteBG->setChecked(!menuWhiteBG->isChecked());
  view_.WhiteBG = menuWhiteBG->isChecked() ? 1 : 0;
  // The labels take the colours of the new scheme; their transparency stays.
  menuBGTrans->setChecked(!menuBGTrans->isChecked());
  menuBGTransClick();
  RequestRedraw();
}

void TFormSecondDisp::menuDispScaleClick() {
  const std::optional<std::string> answer =
      ui_.InputBox("请选择图形刻度数", "新X刻度数目为：  ", std::to_string(view_.DispScale));
  // Cancelling leaves the count as it was.
  if (!answer) return;
  view_.DispScale = GraduationCountAnswer(*answer);
  menuDispScale->setText(Q("X刻度数(=" + std::to_string(view_.DispScale) + ")"));
  // Sets the flag directly, unlike RequestRedraw, so DispValid is not checked.
  RepaintRequested = 1;
}

void TFormSecondDisp::menuXAxialTimeClick() {
  const bool checked = menuXAxialTime->isChecked();
  // The item cannot be cleared while absolute time is checked: with both checked, a click leaves
  // it checked.
  menuXAxialTime->setChecked(!checked || menuAbsoluteTime->isChecked());
  RequestRedraw();
}

void TFormSecondDisp::menuAbsoluteTimeClick() {
  menuAbsoluteTime->setChecked(!menuAbsoluteTime->isChecked());
  if (menuAbsoluteTime->isChecked()) menuXAxialTime->setChecked(true);
  RequestRedraw();
}

void TFormSecondDisp::menuViewTraceClick() {
  menuViewTrace->setChecked(!menuViewTrace->isChecked());
  // Follows the same rule as RebuildPageLayout: the labels show only while idle with valid data.
  const bool show = menuViewTrace->isChecked() && state_.RunState == kRunIdle && state_.display.DispValid != 0;
  Label_Mark1->setVisible(show);
  Label_Mark2->setVisible(show);
  if (show && state_.display.DispValid == 1) DrawMarks();
}

void TFormSecondDisp::menuBGTransClick() {
  menuBGTrans->setChecked(!menuBGTrans->isChecked());
  ColourLabels();
  DrawMarks();
}

void TFormSecondDisp::menuTopmostClick() {
  menuTopmost->setChecked(!menuTopmost->isChecked());
  const bool shown = isVisible();
  // Changing the window flags hides a shown widget, so the window is shown again when it was
  // visible before.
  setWindowFlag(Qt::WindowStaysOnTopHint, menuTopmost->isChecked());
  if (shown) show();
}

void TFormSecondDisp::menuAutoViewClick() { menuAutoView->setChecked(!menuAutoView->isChecked()); }

void TFormSecondDisp::ShowRefusal(const std::string& text) {
  // Shown at once, and held from now on as the main window holds its own.
  status_.Post(text);
  std::string shown;
  // Take gives the held text to show, if there is one.
  if (status_.Take(shown)) ShowStatusText(shown);
}

void TFormSecondDisp::StatusTick() {
  std::string shown;
  if (status_.Take(shown)) ShowStatusText(shown);
}

void TFormSecondDisp::ReleaseStatusHold() { status_.Release(); }

void TFormSecondDisp::ShowStatusText(const std::string& text) {
  const QString q = Q(text);
  // The message is set again only when it differs, so an unchanged text is not reset.
  if (StatusBar1->currentMessage() != q) StatusBar1->showMessage(q);
}

void TFormSecondDisp::ToolButton1Click() {
  // The redraw button repaints at once, without waiting for the flag.
  if (state_.display.DispValid == 1) RedrawWaveform();
}

void TFormSecondDisp::menuCurChnPropClick() {
  if (const std::optional<std::string> refusal = NoWaveformRefusal(state_.display)) {
    ShowRefusal(*refusal);
    return;
  }
  if (!runCurChnProp) return;
  // The channel property dialog is a callback; the picture is redrawn only when it reports a
  // change.
  if (runCurChnProp(view_)) RequestRedraw();
}

// ---- mouse ------------------------------------------------------------------

void TFormSecondDisp::Image1MouseDown(Qt::MouseButton button, int x, int y) {
  // Every button other than right and left counts as the middle button.
  const MarkButton b = button == Qt::RightButton  ? MarkButton::Right
                       : button == Qt::LeftButton ? MarkButton::Left
                                                  : MarkButton::Middle;
  if (PressWaveform(view_, state_.display, Plot(), state_.labels.ScreenTextHeight, b, x, y)) {
    // A press that takes a mark moves it at once to the press point, as a move would.
    Image1MouseMove(x, y);
  }
  // PressWaveform sets the view's own flag when it puts a page row back. The flag is cleared there
  // and passed on as a redraw request.
  if (view_.RepaintRequested != 0) {
    // A page row put back at its place.
    view_.RepaintRequested = 0;
    RequestRedraw();
  }
}

void TFormSecondDisp::Image1MouseMove(int x, int y) {
  if (state_.display.DispValid == 0) return;
  // Drag mode 1 moves a mark, and drag mode 2 drags a page channel row. Any other mode ignores the
  // move.
  if (view_.DragMode == 1) {
    const MarkPlot plot = Plot();
    if (MoveMarkState(view_, state_.display, state_.oscilTool, plot, view_.NearerMarkX, view_.NearerMarkY, x, y) ==
        MarkMoveResult::Nothing) {
      return;
    }
    if (menuViewTrace->isChecked()) {
      if (!labelRowsSet_) {
        labelRowsSet_ = true;
        labelRows_ = {std::max(view_.Mark1Y, plot.T), std::max(view_.Mark2Y, plot.T)};
      }
      // The moved label's row follows the cursor, but never above the plot's top. NearerMarkY 0
      // picks the first label and any other value picks the second.
      labelRows_[view_.NearerMarkY == 0 ? 0 : 1] = std::max(y, plot.T);
    }
    DrawMarks();
  } else if (view_.DragMode == 2) {
    DragPageChannel(view_, Plot(), y);
    // The drag asks for the window's repaint directly, so the view's own flag is cleared.
    view_.RepaintRequested = 0;
    RepaintRequested = 1;
  }
}

// Releasing any button ends every drag.
void TFormSecondDisp::Image1MouseUp() { view_.DragMode = 0; }

}  // namespace quelvar
