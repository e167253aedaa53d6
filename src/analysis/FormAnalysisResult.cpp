/*
 * Shows a handed-over analysis result either as a graph with draggable cursors or as a value
 * table; the two panels take turns in the window. HandOverAnalysisResult stores the curve in
 * Result and calls LoadResult to size the grid and scroll bars. It then sets Valid and
 * RedrawPending. Menu, scroll and resize handlers mostly change View and only raise RedrawPending;
 * Timer1 polls that flag every 100 ms while the window is shown and calls Redraw. Redraw draws the
 * graph into Bitmap or fills the grid. The cursor readout is drawn on shown_, a copy of Bitmap, so
 * it never stays in Bitmap. preview_, when set, is shown instead until the next drawing clears it.
 */
#include "analysis/FormAnalysisResult.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QHideEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "platform/RegistryStore.h"
#include "platform/UiHost.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPicture.h"
#include "platform/qt/QtVectorPicture.h"
#include "platform/qt/StringGrid.h"
#include "shell/WindowPlace.h"
#include "view/FormGraphType.h"
#include "view/PaintBox.h"
#include "view/PictureCopy.h"
#include "view/PictureOptions.h"

namespace quelvar {

namespace {

// Identifies this window to CopyPictureToClipboard.
constexpr int32_t kCallerAnalysisResult = 1;
// The designed place and size, used until a place is stored.
constexpr int kDesignedLeft = 120, kDesignedTop = 120, kDesignedWidth = 640, kDesignedHeight = 460;
// Serves as the minimum window size and also as the floor FormResize applies to width and height.
constexpr int kSmallestClient = 150;
// Panel1 ends this far from the client's right and bottom edges.
constexpr int kPanelMargin = 8;
constexpr int kPanelLeft = 4, kPanelTop = 4;

// The object name set here is the same name the header's members carry; `checked` only matters
// when `checkable` is true.
QAction* Item(QMenu* menu, const char* name, const char* caption, bool checkable = false, bool checked = false) {
  QAction* item = menu->addAction(QString::fromUtf8(caption));
  item->setObjectName(name);
  item->setCheckable(checkable);
  item->setChecked(checked);
  return item;
}

// A custom context-menu policy lets popupOn attach the zoom and grid menus to the bar's
// right-click.
QScrollBar* NewScrollBar(QWidget* parent, const char* name, Qt::Orientation orientation) {
  auto* bar = new QScrollBar(orientation, parent);
  bar->setObjectName(name);
  bar->setContextMenuPolicy(Qt::CustomContextMenu);
  return bar;
}

}  // namespace

// All widgets are built before FormCreate runs, because FormCreate ends in FormResize, which lays
// out and sizes every one of them.
TFormSpectrum::TFormSpectrum(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                             MainWindowPort& main, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), registry_(registry), ui_(ui), main_(main) {
  setObjectName("FormSpectrum");
  setWindowTitle(QStringLiteral("频谱分析波形显示"));
  setMinimumSize(kSmallestClient, kSmallestClient);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // The filter lets eventFilter turn a press on the panel itself into Panel1Click, which switches
  // the window to the table.
  Panel1->installEventFilter(this);
  PaintBox1 = new PaintBox(Panel1);
  PaintBox1->setObjectName("PaintBox1");
  PaintBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  PaintBox1->onPaint = [this](QPainter& painter) { PaintBox1Paint(painter); };
  PaintBox1->onMouseDown = [this](Qt::MouseButton button, int x, int y) { PaintBox1MouseDown(button, x, y); };
  PaintBox1->onMouseMove = [this](int x, int y) { PaintBox1MouseMove(x, y); };
  // Any button's release ends a cursor drag; position is ignored.
  PaintBox1->onMouseUp = [this](Qt::MouseButton, int, int) { PaintBox1MouseUp(); };
  ScrollBarXPosition = NewScrollBar(Panel1, "ScrollBarXPosition", Qt::Horizontal);
  ScrollBarYPosition = NewScrollBar(Panel1, "ScrollBarYPosition", Qt::Vertical);
  ScrollBarYPosition->setRange(0, 99);
  ScrollBarYPosition->setPageStep(100);

  Panel2 = new QFrame(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel2->installEventFilter(this);
  Grid1 = new StringGrid(Panel2);
  Grid1->setObjectName("Grid1");
  Grid1->SetEditable(false);
  Grid1->setContextMenuPolicy(Qt::CustomContextMenu);
  Grid1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  ScrollBarGridStart = NewScrollBar(Panel2, "ScrollBarGridStart", Qt::Horizontal);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  // A click's own toggle of a checkable item is undone: the handlers set
  // the checks themselves.
  auto handle = [this](QAction* item, void (TFormSpectrum::*handler)()) {
    connect(item, &QAction::triggered, this, [this, item, handler] {
      if (item->isCheckable()) item->setChecked(!item->isChecked());
      (this->*handler)();
    });
  };
  PopupMenuMain = new QMenu(this);
  PopupMenuMain->setObjectName("PopupMenuMain");
  menuCopyGraph = Item(PopupMenuMain, "menuCopyGraph", "拷贝图形到剪贴板");
  menuTopWin = Item(PopupMenuMain, "menuTopWin", "顶层窗口", true, false);
  menuPic = Item(PopupMenuMain, "menuPic", "显示图形", true, true);
  PopupMenuMain->addSeparator();
  menuLinearAxis = Item(PopupMenuMain, "menuLinearAxis", "线性坐标", true, true);
  menuHalfLog = Item(PopupMenuMain, "menuHalfLog", "半对数坐标", true, false);
  menuDualLog = Item(PopupMenuMain, "menuDualLog", "双对数坐标", true, false);
  // The hidden dual-log item's handler sets the same LogAxis value as half-log.
  menuDualLog->setVisible(false);
  PopupMenuMain->addSeparator();
  menuXGrid = Item(PopupMenuMain, "menuXGrid", "X网格线", true, true);
  menuYGrid = Item(PopupMenuMain, "menuYGrid", "Y网格线", true, true);
  menuInstValue = Item(PopupMenuMain, "menuInstValue", "瞬时值读数", true, true);
  menuTextBG = Item(PopupMenuMain, "menuTextBG", "读数底色透明", true, true);
  handle(menuCopyGraph, &TFormSpectrum::menuCopyGraphClick);
  handle(menuTopWin, &TFormSpectrum::menuTopWinClick);
  handle(menuPic, &TFormSpectrum::menuPicClick);
  handle(menuLinearAxis, &TFormSpectrum::menuLinearAxisClick);
  handle(menuHalfLog, &TFormSpectrum::menuHalfLogClick);
  handle(menuDualLog, &TFormSpectrum::menuDualLogClick);
  handle(menuXGrid, &TFormSpectrum::menuXGridClick);
  handle(menuYGrid, &TFormSpectrum::menuYGridClick);
  handle(menuInstValue, &TFormSpectrum::menuInstValueClick);
  handle(menuTextBG, &TFormSpectrum::menuTextBGClick);

  PopupMenuXZoom = new QMenu(this);
  PopupMenuXZoom->setObjectName("PopupMenuXZoom");
  const char* xNames[] = {"menuXZoom1",  "menuXZoom2",  "menuXZoom5",  "menuXZoom10",
                          "menuXZoom20", "menuXZoom50", "menuXZoom100"};
  const char* xCaptions[] = {"X向全显示",   "X向2倍展宽",  "X向5倍展宽",  "X向10倍展宽",
                             "X向20倍展宽", "X向50倍展宽", "X向100倍展宽"};
  // The index i is passed to XZoomClick, which reads kResultXZooms[i], so these arrays must list
  // entries in that table's order. Entry 0 starts checked.
  for (size_t i = 0; i < std::size(xNames); ++i) {
    QAction* item = Item(PopupMenuXZoom, xNames[i], xCaptions[i], true, i == 0);
    menuXZooms.push_back(item);
    // These items are connected without `handle`, so Qt's own toggle stands; XZoomClick then sets
    // every check anyway.
    connect(item, &QAction::triggered, this, [this, i] { XZoomClick(i); });
  }
  menuXZoomAny = Item(PopupMenuXZoom, "menuXZoomAny", "X向展开?倍()", true, false);
  handle(menuXZoomAny, &TFormSpectrum::menuXZoomAnyClick);
  PopupMenuXZoom->addSeparator();
  menuSetGridStart = Item(PopupMenuXZoom, "menuSetGridStart", "改网格显示起点为图形起点");
  handle(menuSetGridStart, &TFormSpectrum::menuSetGridStartClick);

  PopupMenuYZoom = new QMenu(this);
  PopupMenuYZoom->setObjectName("PopupMenuYZoom");
  const char* yNames[] = {"menuYZoom1",  "menuYZoom2",  "menuYZoom5",  "menuYZoom10",
                          "menuYZoom20", "menuYZoom50", "menuYZoom100"};
  const char* yCaptions[] = {"波形放大倍数1",  "波形放大倍数2",  "波形放大倍数5",  "波形放大倍数10",
                             "波形放大倍数20", "波形放大倍数50", "波形放大倍数100"};
  for (size_t i = 0; i < std::size(yNames); ++i) {
    QAction* item = Item(PopupMenuYZoom, yNames[i], yCaptions[i], true, i == 0);
    menuYZooms.push_back(item);
    connect(item, &QAction::triggered, this, [this, i] { YZoomClick(i); });
  }

  PopupMenuGridRow = new QMenu(this);
  PopupMenuGridRow->setObjectName("PopupMenuGridRow");
  menuAddRow1 = Item(PopupMenuGridRow, "menuAddRow1", "增加1行");
  menuAddRow2 = Item(PopupMenuGridRow, "menuAddRow2", "增加2行");
  menuDelRow1 = Item(PopupMenuGridRow, "menuDelRow1", "减少1行");
  menuDelRow2 = Item(PopupMenuGridRow, "menuDelRow2", "减少2行");
  PopupMenuGridRow->addSeparator();
  menuAddCol1 = Item(PopupMenuGridRow, "menuAddCol1", "增加1列");
  menuAddCol2 = Item(PopupMenuGridRow, "menuAddCol2", "增加2列");
  menuDelCol1 = Item(PopupMenuGridRow, "menuDelCol1", "减少1列");
  menuDelCol2 = Item(PopupMenuGridRow, "menuDelCol2", "减少2列");
  handle(menuAddRow1, &TFormSpectrum::menuAddRow1Click);
  handle(menuAddRow2, &TFormSpectrum::menuAddRow2Click);
  handle(menuDelRow1, &TFormSpectrum::menuDelRow1Click);
  handle(menuDelRow2, &TFormSpectrum::menuDelRow2Click);
  handle(menuAddCol1, &TFormSpectrum::menuAddCol1Click);
  handle(menuAddCol2, &TFormSpectrum::menuAddCol2Click);
  handle(menuDelCol1, &TFormSpectrum::menuDelCol1Click);
  handle(menuDelCol2, &TFormSpectrum::menuDelCol2Click);

  // exec blocks until the menu closes; the cursor drag is cleared afterwards because PaintBox1
  // never receives the mouse release.
  auto popupOn = [this](QWidget* widget, QMenu* menu) {
    connect(widget, &QWidget::customContextMenuRequested, this, [this, widget, menu](const QPoint& at) {
      menu->exec(widget->mapToGlobal(at));
      // The release went to the menu.
      View.CursorDragging = 0;
    });
  };
  popupOn(PaintBox1, PopupMenuMain);
  popupOn(ScrollBarXPosition, PopupMenuXZoom);
  popupOn(ScrollBarYPosition, PopupMenuYZoom);
  popupOn(Grid1, PopupMenuGridRow);
  popupOn(ScrollBarGridStart, PopupMenuGridRow);

  connect(ScrollBarXPosition, &QScrollBar::valueChanged, this, [this] { ScrollBarXPositionChange(); });
  connect(ScrollBarYPosition, &QScrollBar::valueChanged, this, [this] { ScrollBarYPositionChange(); });
  connect(ScrollBarGridStart, &QScrollBar::valueChanged, this, [this] { ScrollBarGridStartChange(); });
  // Runs last, once every widget and connection exists.
  FormCreate();
}

// FormDestroy's destroyed_ guard means the window place is saved only once, even if FormDestroy is
// also called elsewhere.
TFormSpectrum::~TFormSpectrum() { FormDestroy(); }

void TFormSpectrum::FormCreate() {
  // The designed place is set first so that RestoreWindowPlace has a place to keep when none is
  // stored.
  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormSpectrum", kSmallestClient);
  // Before any result exists the grid is shaped for a single curve.
  platform::CellGrid cells(ResultGridColCount(View), ResultGridRowCount(View, 1), 2, 0);
  // Columns as wide as a value of eight digits with its sign and exponent.
  cells.SetDefaultColWidth(Grid1->fontMetrics().horizontalAdvance(QStringLiteral("-8.8888888E-0088")) + 8);
  Grid1->SetCells(std::move(cells));
  // With Panel2 hidden the window starts on the graph.
  Panel2->hide();
  Result.Valid = 0;
  Result.RedrawPending = 0;
  // Lays out the widgets and creates Bitmap at PaintBox1's size.
  FormResize();
}

void TFormSpectrum::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormSpectrum");
}

platform::Font TFormSpectrum::ScreenFont() const {
  const LiveConfig& c = state_.config;
  return {c.ScreenFontName, c.ScreenFontSize, c.ScreenFontStyle, platform::kBlack};
}

bool TFormSpectrum::GraphShown() const { return !Panel1->isHidden(); }

// Only raises the flag; the drawing itself waits for the next Timer1 tick.
void TFormSpectrum::RequestGraphRedraw() {
  if (Result.Valid != 0 && GraphShown()) Result.RedrawPending = 1;
}

void TFormSpectrum::RequestTableRedraw() {
  if (Result.Valid != 0 && !Panel2->isHidden()) Result.RedrawPending = 1;
}

void TFormSpectrum::ShapeGrid(int32_t curves) {
  platform::CellGrid& cells = Grid1->Cells();
  cells.SetColCount(ResultGridColCount(View));
  cells.SetRowCount(ResultGridRowCount(View, curves));
  Grid1->Refresh();
}

// The scroll maxima are floored at 0 so that an empty result still gives a valid range; 512 usable
// points give 0..511.
int32_t TFormSpectrum::LoadResult() {
  LoadResultExtremes(Result, View);
  ShapeGrid(Result.Curves);
  const int32_t points = Result.Usable();
  ScrollBarGridStart->setMaximum(std::max(points - 1, 0));
  ScrollBarXPosition->setMaximum(std::max(points - 1, 0));
  View.VisiblePoints = points;
  // The screen font is taken by every drawing (ScreenFont).
  return 1;
}

void TFormSpectrum::Timer1Timer() {
  if (Result.Valid != 0 && Result.RedrawPending != 0) Redraw();
}

// The panel that is showing decides whether the graph or the table is drawn.
void TFormSpectrum::Redraw() {
  if (GraphShown()) {
    DrawScreen();
  } else {
    FillValueGrid();
  }
  Result.RedrawPending = 0;
}

// Clearing preview_ lets the new drawing replace a picture-options preview. A null Bitmap skips
// the graph, but the readout copy is still made.
void TFormSpectrum::DrawScreen() {
  preview_.reset();
  if (!Bitmap.isNull()) {
    platform::QtCanvas canvas(Bitmap);
    canvas.SetFont(ScreenFont());
    DrawGraph(canvas, false, true);
  }
  DrawReadout();
  Result.RedrawPending = 0;
}

void TFormSpectrum::DrawGraph(platform::Canvas& canvas, bool toPicture, bool colour) {
  // The cursors and the mouse refer to the screen's plot; a picture drawn at
  // another size leaves it as it is.
  const ResultPlotRect screenPlot = View.PlotRect;
  const ResultGraphInput input{ScrollBarXPosition->value(), ScrollBarYPosition->value(), colour};
  if (DrawResultGraph(canvas, Result, View, input)) CheckAxis(menuLinearAxis);
  if (toPicture) View.PlotRect = screenPlot;
}

// Each call copies Bitmap again, so the readout drawn on shown_ always starts from the bare graph.
void TFormSpectrum::DrawReadout() {
  shown_ = Bitmap.copy();
  if (Result.Valid != 0 && menuInstValue->isChecked() && GraphShown() && !shown_.isNull()) {
    platform::QtCanvas canvas(shown_);
    canvas.SetFont(ScreenFont());
    DrawResultReadout(canvas, Result, View, menuTextBG->isChecked());
  }
  PaintBox1->update();
}

QImage TFormSpectrum::ShownImage() const { return preview_ ? *preview_ : shown_; }

void TFormSpectrum::PaintBox1Paint(QPainter& painter) { painter.drawImage(0, 0, ShownImage()); }

// The preview is made at PaintBox1's size and stays in view until DrawScreen, MoveCursor or a
// mouse press resets preview_.
void TFormSpectrum::ShowPictureOverPaintBox(const platform::Picture& picture) {
  preview_ = platform::PictureOnWhite(PaintBox1->size(), picture);
  PaintBox1->update();
}

// The parameters come in the order (cursor, y, x) and are passed on as x, y; PaintBox1MouseMove
// calls this with y before x.
void TFormSpectrum::MoveCursor(int32_t cursor, int y, int x) {
  if (Result.Valid == 0) return;
  MoveResultCursor(View, cursor, x, y);
  preview_.reset();
  DrawReadout();
}

// The shared picture canvas is sized like PaintBox1 and uses the window's vertical DPI; config
// IsColor decides whether it is drawn in colour.
void TFormSpectrum::DrawToMetafile() {
  const LiveConfig& c = state_.config;
  std::unique_ptr<platform::QtCanvas> canvas =
      main_.OpenSharedPictureCanvas({PaintBox1->width(), PaintBox1->height()}, logicalDpiY());
  DrawGraph(*canvas, true, c.IsColor != 0);
}

void TFormSpectrum::FillValueGrid() {
  FillResultValueGrid(Grid1->Cells(), Result, View);
  Grid1->Refresh();
  Result.RedrawPending = 0;
}

// Refuses with a message box when there is no result or when the table is showing; otherwise hands
// the draw, preview and restore steps to the shared copy routine.
void TFormSpectrum::menuCopyGraphClick() {
  // The window has no status line: a refusal comes in a box over it. The
  // value table shown, no graph is drawn to copy.
  const char* refusal = Result.Valid == 0 ? "提示：尚无分析结果！"
                        : !GraphShown()   ? "提示：当前显示的是数值表，请先选\"显示图形\"！"
                                          : nullptr;
  if (refusal != nullptr) {
    ui_.MessageBox(refusal, "拷贝图形到剪贴板", platform::MsgButtons::Ok, platform::MsgIcon::Information);
    return;
  }
  CopyPictureToClipboard(main_, ui_, state_.config,
                         {.caller = kCallerAnalysisResult,
                          .caption = "图形格式选项-谱分析结果",
                          .drawPicture = [this] { DrawToMetafile(); },
                          .showPicture = [this](const platform::Picture& p) { ShowPictureOverPaintBox(p); },
                          .plotBitmap = [this]() -> const QImage& { return Bitmap; },
                          .previewShown = [this] { return preview_ != nullptr; },
                          // The graph comes back at the next tick.
                          .restorePlot = [this] { Result.RedrawPending = 1; }});
}

// Returns early when the flag already matches, so no hide-and-show happens for nothing.
void TFormSpectrum::KeepOnTop() {
  const bool onTop = menuTopWin->isChecked();
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  // Changing a shown window's flags hides it; it comes back at once.
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (shown) show();
}

void TFormSpectrum::menuTopWinClick() {
  menuTopWin->setChecked(!menuTopWin->isChecked());
  KeepOnTop();
}

// The two panels are always switched together, so exactly one of them is visible.
void TFormSpectrum::ShowGraph(bool graph) {
  menuPic->setChecked(graph);
  Panel1->setVisible(graph);
  Panel2->setVisible(!graph);
}

// Reads the check before `handle`'s undo is reversed, so the window switches to whichever view the
// item did not show.
void TFormSpectrum::menuPicClick() {
  ShowGraph(!menuPic->isChecked());
  if (Result.Valid != 0) Result.RedrawPending = 1;
}

// Makes the three axis items behave as a radio group.
void TFormSpectrum::CheckAxis(QAction* item) {
  for (QAction* axis : {menuLinearAxis, menuHalfLog, menuDualLog}) axis->setChecked(axis == item);
}

void TFormSpectrum::menuLinearAxisClick() {
  CheckAxis(menuLinearAxis);
  View.LogAxis = 0;
  RequestGraphRedraw();
}

void TFormSpectrum::menuHalfLogClick() {
  CheckAxis(menuHalfLog);
  View.LogAxis = 1;
  RequestGraphRedraw();
}

void TFormSpectrum::menuDualLogClick() {
  CheckAxis(menuDualLog);
  View.LogAxis = 1;
  RequestGraphRedraw();
}

void TFormSpectrum::menuXGridClick() {
  menuXGrid->setChecked(!menuXGrid->isChecked());
  View.XGridOn = menuXGrid->isChecked() ? 1 : 0;
  RequestGraphRedraw();
}

void TFormSpectrum::menuYGridClick() {
  menuYGrid->setChecked(!menuYGrid->isChecked());
  View.YGridOn = menuYGrid->isChecked() ? 1 : 0;
  RequestGraphRedraw();
}

// Redraws the readout at once instead of waiting for the timer, since only the readout on the copy
// changes.
void TFormSpectrum::menuInstValueClick() {
  menuInstValue->setChecked(!menuInstValue->isChecked());
  if (Result.Valid != 0 && GraphShown()) DrawReadout();
}

void TFormSpectrum::menuTextBGClick() {
  menuTextBG->setChecked(!menuTextBG->isChecked());
  if (Result.Valid != 0 && GraphShown() && menuInstValue->isChecked()) DrawReadout();
}

// A preset entry also unchecks the free-entry item, so only one X zoom is ever checked.
void TFormSpectrum::XZoomClick(size_t entry) {
  for (size_t i = 0; i < menuXZooms.size(); ++i) menuXZooms[i]->setChecked(i == entry);
  menuXZoomAny->setChecked(false);
  ApplyXZoom(kResultXZooms[entry]);
}

// The free-entry item's caption shows the current factor; the page step follows the number of
// visible points the zoom leaves.
void TFormSpectrum::ApplyXZoom(int32_t zoom) {
  View.XZoomFactor = zoom;
  menuXZoomAny->setText(QString::fromUtf8("X向展开?倍(%1)").arg(zoom));
  View.VisiblePoints = ResultVisiblePoints(Result.Usable(), zoom);
  ScrollBarXPosition->setPageStep(ResultXLargeChange(View.VisiblePoints));
  RequestGraphRedraw();
}

// Cancelling the input box passes the current factor's text, so TypedResultXZoom receives the old
// value.
void TFormSpectrum::menuXZoomAnyClick() {
  for (QAction* item : menuXZooms) item->setChecked(false);
  const std::string current = std::to_string(View.XZoomFactor);
  const std::string text = ui_.InputBox("请输入X方向显示放大倍数", "X方向展开倍数:  ", current).value_or(current);
  const int32_t zoom = TypedResultXZoom(text, View.XZoomFactor, Result.Usable());
  menuXZoomAny->setChecked(true);
  ApplyXZoom(zoom);
}

// Setting the value fires ScrollBarGridStartChange, which clamps the value and fills the grid.
void TFormSpectrum::menuSetGridStartClick() { ScrollBarGridStart->setValue(ScrollBarXPosition->value()); }

// After the page and step change, the bar's position is snapped to the new zoom's steps.
void TFormSpectrum::YZoomClick(size_t entry) {
  for (size_t i = 0; i < menuYZooms.size(); ++i) menuYZooms[i]->setChecked(i == entry);
  View.YZoomFactor = kResultYZooms[entry];
  ScrollBarYPosition->setPageStep(ResultYPage(View.YZoomFactor));
  ScrollBarYPosition->setSingleStep(ResultYPage(View.YZoomFactor));
  ScrollBarYPosition->setValue(SnapResultYPosition(ScrollBarYPosition->value(), View.YZoomFactor));
  RequestGraphRedraw();
}

// Without a valid result the grid is shaped for a single curve.
void TFormSpectrum::ChangeRowBlocks(int32_t by) {
  View.GridRowBlocks = ClampResultGridRowBlocks(View.GridRowBlocks + by);
  ShapeGrid(Result.Valid != 0 ? Result.Curves : 1);
  RequestTableRedraw();
}

void TFormSpectrum::ChangeColumns(int32_t by) {
  View.GridColumns = ClampResultGridColumns(View.GridColumns + by);
  ShapeGrid(Result.Valid != 0 ? Result.Curves : 1);
  RequestTableRedraw();
}

// Switching panels raises RedrawPending even with no result; Timer1Timer also checks Valid, so
// nothing is drawn until a result is handed over.
void TFormSpectrum::Panel1Click() {
  ShowGraph(false);
  Result.RedrawPending = 1;
}

void TFormSpectrum::Panel2Click() {
  ShowGraph(true);
  Result.RedrawPending = 1;
}

void TFormSpectrum::ScrollBarXPositionChange() { RequestGraphRedraw(); }

// setValue re-enters this slot through valueChanged; the guard makes the inner call return, and
// the outer call requests the redraw.
void TFormSpectrum::ScrollBarYPositionChange() {
  if (settingYPosition_) return;
  const int32_t snapped = SnapResultYPosition(ScrollBarYPosition->value(), View.YZoomFactor);
  if (snapped != ScrollBarYPosition->value()) {
    settingYPosition_ = true;
    ScrollBarYPosition->setValue(snapped);
    settingYPosition_ = false;
  }
  RequestGraphRedraw();
}

// Only View.GridStart is clamped; the scroll bar itself keeps the value it was given.
void TFormSpectrum::ScrollBarGridStartChange() {
  View.GridStart =
      ClampResultGridStart(ScrollBarGridStart->value(), Result.Usable(), View.GridColumns, View.GridRowBlocks);
  if (Result.Valid != 0) FillValueGrid();
}

// The right button is left for the context menu; with the readout off, a press does not move any
// cursor.
void TFormSpectrum::PaintBox1MouseDown(Qt::MouseButton button, int x, int y) {
  if (button == Qt::RightButton || Result.Valid == 0 || !menuInstValue->isChecked()) return;
  PressResultCursor(View, x, y);
  preview_.reset();
  DrawReadout();
}

void TFormSpectrum::PaintBox1MouseMove(int x, int y) {
  if (Result.Valid != 0 && View.CursorDragging != 0) MoveCursor(View.ActiveCursor, y, x);
}

void TFormSpectrum::PaintBox1MouseUp() { View.CursorDragging = 0; }

// Panel1 is inset 4 px at the top and left and 8 px at the right and bottom, so a 640 px width
// gives a 628 px panel. The inner size is kept at least one scroll bar plus 1 px, so PaintBox1 is
// never smaller than 1 px. Recomputing the grid shape from the new size replaces earlier row and
// column changes made from the menu.
void TFormSpectrum::FormResize() {
  const int w = std::max(width(), kSmallestClient);
  const int h = std::max(height(), kSmallestClient);
  Panel1->setGeometry(kPanelLeft, kPanelTop, w - kPanelMargin - kPanelLeft, h - kPanelMargin - kPanelTop);
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int frame = Panel1->frameWidth();
  const int innerWidth = std::max(Panel1->width() - 2 * frame, bar + 1);
  const int innerHeight = std::max(Panel1->height() - 2 * frame, bar + 1);
  PaintBox1->setGeometry(frame, frame, innerWidth - bar, innerHeight - bar);
  ScrollBarYPosition->setGeometry(frame + PaintBox1->width(), frame, bar, PaintBox1->height());
  ScrollBarXPosition->setGeometry(frame, frame + PaintBox1->height(), PaintBox1->width(), bar);
  Panel2->setGeometry(Panel1->geometry());
  Grid1->setGeometry(frame, frame, innerWidth, innerHeight - bar);
  ScrollBarGridStart->setGeometry(frame, frame + Grid1->height(), innerWidth, bar);

  const int32_t curves = Result.Valid != 0 ? Result.Curves : 1;
  const ResultGridShape shape = ResultGridShapeFor(Grid1->width(), Grid1->height(), Grid1->Cells().DefaultColWidth(),
                                                   Grid1->verticalHeader()->defaultSectionSize(), curves);
  View.GridColumns = shape.Columns;
  View.GridRowBlocks = shape.RowBlocks;
  ShapeGrid(curves);

  // Bitmap is recreated at every resize, at least 1×1. Without a result it is filled black and
  // shown through DrawReadout.
  Bitmap = QImage(PaintBox1->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  if (Result.Valid != 0) {
    Redraw();
    return;
  }
  preview_.reset();
  Bitmap.fill(Qt::black);
  DrawReadout();
}

// Because the timer runs only while the window is shown, redraws requested while it is hidden wait
// until it is shown again.
void TFormSpectrum::FormShow() { Timer1->start(); }

void TFormSpectrum::FormHide() { Timer1->stop(); }

void TFormSpectrum::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resize events that arrive before the constructor has created Panel1 are skipped.
  if (Panel1 != nullptr) FormResize();
}

void TFormSpectrum::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TFormSpectrum::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  FormHide();
}

// A press on either panel is consumed by returning true and switches the view; every other event
// takes QWidget's path.
bool TFormSpectrum::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == Panel1) {
      Panel1Click();
      return true;
    }
    if (watched == Panel2) {
      Panel2Click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Nothing changes unless StoreAnalysisResult succeeds. LoadResult runs before the zoom clicks
// because ApplyXZoom reads Result.Usable(). The clicks' redraw requests test Valid, which is set
// only afterwards, so RedrawPending is set directly here.
bool HandOverAnalysisResult(TFormSpectrum& window, int32_t kind, const std::vector<double>& x,
                            const std::vector<double>& y, const std::string& a, const std::string& b) {
  if (!StoreAnalysisResult(window.Result, kind, x, y, a, b)) return false;
  window.LoadResult();
  window.menuHalfLogClick();
  window.menuXZoom1Click();
  window.menuYZoom1Click();
  window.Result.Valid = 1;
  window.Result.RedrawPending = 1;
  // Showing the window starts Timer1 through showEvent, and its first tick draws the result.
  if (window.isHidden()) window.show();
  return true;
}

}  // namespace quelvar
