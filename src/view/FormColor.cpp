/*
 * Colour scheme dialog that edits a working copy of the palette (WorkColorNum slots, each with a
 * black-background and a white-background colour) and sets the screen and vector fonts. The
 * constructor builds the widgets and then calls FormCreate, which restores the window place and
 * the grid's column widths from the registry and copies the palette from the config. ShowPalette
 * rebuilds the grid from the working copy: row 0 holds the headings and slot s sits on row s + 1.
 * ShowSlot then shows the selected slot's two colours and its channels. Grid edits, double-clicks
 * on the two colour labels, the slot count edit and the restore button change only the working
 * copy, which OK writes back and Cancel drops. The font buttons pass the config's own font fields
 * to TakeFontChoice, with no working copy. FormDestroy saves the window place and the column
 * widths.
 */
#include "view/FormColor.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>
#include <optional>

#include "common/StorableText.h"
#include "platform/Canvas.h"
#include "platform/RegistryKey.h"
#include "platform/qt/QtText.h"
#include "shell/WindowGeometry.h"
#include "shell/WindowPlace.h"
#include "view/ColorDialogRules.h"

namespace quelvar {

namespace {

const char* const kGeometryPrefix = "FormColor";
// Only columns 1 up to kColorGridColumns - 1 are stored; column 0 keeps its default width.
const char* const kColumnWidthName = "GridColorWidth";  // + column 1..3
// The designed window. The grid keeps these margins to the right and bottom
// edges; the buttons right of ButtonOK share the width beside it in fifths.
constexpr int kDesignedLeft = 200, kDesignedTop = 120, kDesignedWidth = 520, kDesignedHeight = 400;
constexpr int kMinClientSize = 150;
constexpr int kGridRightMargin = 22, kGridBottomMargin = 23;
// The width from ButtonOK's left edge to the window's right edge is divided into five equal steps,
// one for each button.
constexpr int kButtonShares = 5;
constexpr int kButtonTop = 8, kButtonWidth = 84, kButtonHeight = 25;
// The colour pickers never hand back the high byte's special meanings.
constexpr uint32_t kRgbMask = 0x00FFFFFF;

// Only the red, green and blue parts are carried over, so the QColor is always opaque.
QColor ToQColor(uint32_t stored) {
  const platform::Color c = platform::Color::FromStored(stored);
  return QColor(c.red, c.green, c.blue);
}

// The colour is shown as the label's text colour on the label's fixed background.
void SetTextColor(QLabel& label, uint32_t stored) {
  QPalette p = label.palette();
  p.setColor(QPalette::WindowText, ToQColor(stored));
  label.setPalette(p);
}

QLabel* NewColorLabel(QWidget* parent, const char* name, const char* caption, Qt::GlobalColor background) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(name);
  label->setToolTip(QStringLiteral("双击选择新颜色"));
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  label->setAlignment(Qt::AlignCenter);
  // Each label sits on the background of its scheme, so its colour reads
  // as it will on the waveform.
  label->setAutoFillBackground(true);
  QPalette p = label->palette();
  p.setColor(QPalette::Window, background);
  label->setPalette(p);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Every button has the same top, width and height; only the left edge varies, and FormResize moves
// the buttons after ButtonOK.
QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, int left) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  button->setGeometry(left, kButtonTop, kButtonWidth, kButtonHeight);
  return button;
}

}  // namespace

TFormColor::TFormColor(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui, QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormColor");
  setWindowTitle(QStringLiteral("系统配色方案"));
  setMinimumSize(kMinClientSize, kMinClientSize);

  EditColorNum = new QLineEdit(this);
  EditColorNum->setObjectName("EditColorNum");
  EditColorNum->setGeometry(10, 10, 40, 22);
  ButtonOK = NewButton(this, "ButtonOK", "确认", 60);
  ButtonCancel = NewButton(this, "ButtonCancel", "取消", 152);
  ButtonRestore = NewButton(this, "ButtonRestore", "缺省值", 244);
  ButtonScreenFont = NewButton(this, "ButtonScreenFont", "屏幕字体", 336);
  ButtonPrinterFont = NewButton(this, "ButtonPrinterFont", "矢量字体", 428);

  LabelColorNo = new QLabel(this);
  LabelColorNo->setObjectName("LabelColorNo");
  LabelColorNo->setGeometry(10, 42, 70, 22);
  LabelColor = NewColorLabel(this, "LabelColor", "  黑 底 颜 色  ", Qt::black);
  LabelColor->setGeometry(85, 40, 130, 26);
  LabelColor1 = NewColorLabel(this, "LabelColor1", "  白 底 颜 色  ", Qt::white);
  LabelColor1->setGeometry(220, 40, 130, 26);
  LabelNote = new QLabel(this);
  LabelNote->setObjectName("LabelNote");
  LabelNote->setGeometry(360, 42, 150, 22);
  LabelChn = new QLabel(this);
  LabelChn->setObjectName("LabelChn");
  LabelChn->setGeometry(10, 72, 500, 22);

  // The grid starts with the heading row only; ShowPalette sets the row count.
  Grid_Color = new QTableWidget(1, kColorGridColumns, this);
  Grid_Color->setObjectName("Grid_Color");
  Grid_Color->horizontalHeader()->hide();
  Grid_Color->verticalHeader()->hide();
  Grid_Color->setSelectionMode(QAbstractItemView::SingleSelection);
  // The designed grid is 520 - 10 - 22 = 488 wide and 400 - 100 - 23 = 277 high, which gives the
  // margins FormResize keeps.
  Grid_Color->setGeometry(10, 100, kDesignedWidth - 10 - kGridRightMargin, kDesignedHeight - 100 - kGridBottomMargin);

  // A QLabel has no double-click signal, so eventFilter catches these labels' double-clicks.
  LabelColor->installEventFilter(this);
  LabelColor1->installEventFilter(this);
  connect(EditColorNum, &QLineEdit::editingFinished, this, [this] { EditColorNumExit(); });
  connect(Grid_Color, &QTableWidget::cellClicked, this, [this] { Grid_ColorClick(); });
  connect(Grid_Color, &QTableWidget::currentCellChanged, this, [this] { Grid_ColorClick(); });
  // itemChanged also fires when the code sets a cell's text; filling_ and the QSignalBlockers keep
  // such writes from being read back as user edits. The handler takes column before row.
  connect(Grid_Color, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!filling_) Grid_ColorSetEditText(item->column(), item->row(), item->text().toStdString());
  });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(ButtonRestore, &QPushButton::clicked, this, [this] { ButtonRestoreClick(); });
  connect(ButtonScreenFont, &QPushButton::clicked, this, [this] { ButtonScreenFontClick(); });
  connect(ButtonPrinterFont, &QPushButton::clicked, this, [this] { ButtonPrinterFontClick(); });

  // The designed place is set first; RestoreWindowPlace in FormCreate can then replace it with the
  // stored one.
  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  FormCreate();
}

TFormColor::~TFormColor() { FormDestroy(); }

void TFormColor::FormCreate() {
  Grid_Color->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // AnyKeyPressed lets typing in an editable cell start an edit without a double-click.
  Grid_Color->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  FormResize();  // a window not yet shown gets its resize event only when shown
  const platform::RegistryKey sizes(registry_, FormSizeKeyPath(state_.startup.AppKeyName));
  const int defaultWidth = Grid_Color->horizontalHeader()->defaultSectionSize();
  for (int column = 1; column < kColorGridColumns; ++column) {
    const std::optional<int32_t> stored = sizes.ReadInteger(kColumnWidthName + std::to_string(column));
    // A missing or negative stored width falls back to the header's default section size.
    Grid_Color->setColumnWidth(column, stored && *stored >= 0 ? *stored : defaultWidth);
  }
  // Edits go to this copy, so the config changes only on OK.
  WorkColorNum = state_.config.ColorNum;
  WorkColorPalette = state_.config.ColorPalette;
  ShowPalette();
}

void TFormColor::FormShow() { LabelNote->setText(Q(ColorNoteText(state_.config.Analog_Num))); }

void TFormColor::FormResize() {
  // Clamped at 0 so a window narrower or shorter than the grid's offset plus margin gives an empty
  // grid and not a negative size.
  Grid_Color->resize(std::max(width() - Grid_Color->x() - kGridRightMargin, 0),
                     std::max(height() - Grid_Color->y() - kGridBottomMargin, 0));
  const int left = ButtonOK->x();
  // With the designed width of 520 and ButtonOK at 60, step = (520 - 60) / 5 = 92, which puts the
  // other buttons at 152, 244, 336 and 428, the constructor's positions.
  const int step = (width() - left) / kButtonShares;
  QPushButton* const following[] = {ButtonCancel, ButtonRestore, ButtonScreenFont, ButtonPrinterFont};
  for (int i = 0; i < 4; ++i) following[i]->move(left + (i + 1) * step, following[i]->y());
}

void TFormColor::FormDestroy() {
  // The guard runs the saving at most once, however many times FormDestroy is called.
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  platform::RegistryKey sizes(registry_, FormSizeKeyPath(state_.startup.AppKeyName));
  for (int column = 1; column < kColorGridColumns; ++column) {
    sizes.WriteInteger(kColumnWidthName + std::to_string(column), Grid_Color->columnWidth(column));
  }
}

void TFormColor::ShowPalette() {
  // The count is clamped before it sizes the grid and the slot loops.
  WorkColorNum = ClampColorNum(WorkColorNum);
  EditColorNum->setText(QString::number(WorkColorNum));
  {
    const QSignalBlocker quiet(Grid_Color);
    filling_ = true;
    // One heading row plus one row per slot; shrinking drops the trailing rows, and growing adds
    // empty rows that the loop below gives items.
    Grid_Color->setRowCount(WorkColorNum + 1);
    for (int row = 0; row <= WorkColorNum; ++row) {
      for (int column = 0; column < kColorGridColumns; ++column) {
        // Existing items are kept, so only new rows get new items and flags.
        if (Grid_Color->item(row, column) != nullptr) continue;
        auto* item = new QTableWidgetItem;
        if (row == 0 || column == 0) {
          // Headings and slot numbers are fixed.
          item->setFlags(Qt::ItemIsEnabled);
          item->setBackground(palette().color(QPalette::Button));
        } else if (column == 1) {
          // The slot's use text can be selected but not edited; the two colour columns keep the
          // default flags and can be edited.
          item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        Grid_Color->setItem(row, column, item);
      }
    }
    for (int column = 0; column < kColorGridColumns; ++column) {
      SetCell(0, column, kColorGridHeadings[static_cast<size_t>(column)]);
    }
    // Example: with WorkColorNum 16, slots 0 .. 15 fill rows 1 .. 16.
    for (int slot = 0; slot < WorkColorNum; ++slot) {
      const size_t s = static_cast<size_t>(slot);
      SetCell(slot + 1, 0, std::to_string(slot));
      SetCell(slot + 1, 1, SlotUseText(slot));
      SetCell(slot + 1, kColorGridColumnBlack, ColorHexText(WorkColorPalette[kPaletteRowBlack][s]));
      SetCell(slot + 1, kColorGridColumnWhite, ColorHexText(WorkColorPalette[kPaletteRowWhite][s]));
    }
    // If the slot count has shrunk below the selected slot, the selection moves to the last slot.
    SelectedColorSlot = std::clamp(SelectedColorSlot, 0, WorkColorNum - 1);
    // The grid's selection stays on the slot of the detail line, so typing
    // goes to that slot.
    const int column = std::max(Grid_Color->currentColumn(), kColorGridColumnBlack);
    Grid_Color->setCurrentCell(SelectedColorSlot + 1, column);
    filling_ = false;
  }
  // Called after the blocker's scope ends; ShowSlot changes no grid cells.
  ShowSlot();
}

void TFormColor::ShowSlot() {
  const size_t s = static_cast<size_t>(SelectedColorSlot);
  LabelColorNo->setText(Q(SlotNumberText(SelectedColorSlot)));
  SetTextColor(*LabelColor, WorkColorPalette[kPaletteRowBlack][s]);
  SetTextColor(*LabelColor1, WorkColorPalette[kPaletteRowWhite][s]);
  LabelChn->setText(Q(SlotChannelsText(state_.config, SelectedColorSlot)));
}

void TFormColor::Grid_ColorClick() {
  // Row 0 (the headings) and no current row (-1) both map to slot 0.
  SelectedColorSlot = std::clamp(Grid_Color->currentRow() - 1, 0, WorkColorNum - 1);
  ShowSlot();
}

void TFormColor::Grid_ColorSetEditText(int column, int row, const std::string& text) {
  // Only the selected slot's row is taken. Moving the current cell updates SelectedColorSlot
  // first, so the cell being edited is normally on that row.
  if (row - 1 != SelectedColorSlot) return;
  if (column != kColorGridColumnBlack && column != kColorGridColumnWhite) return;
  const int paletteRow = column == kColorGridColumnBlack ? kPaletteRowBlack : kPaletteRowWhite;
  // The typed text is parsed by ParseColorText and stored without a further check here.
  WorkColorPalette[static_cast<size_t>(paletteRow)][static_cast<size_t>(SelectedColorSlot)] = ParseColorText(text);
  ShowSlot();
}

void TFormColor::LabelColorDblClick() { ChooseSlotColor(kPaletteRowBlack, LabelColor, kColorGridColumnBlack); }

void TFormColor::LabelColor1DblClick() { ChooseSlotColor(kPaletteRowWhite, LabelColor1, kColorGridColumnWhite); }

void TFormColor::ChooseSlotColor(int row, QLabel* label, int column) {
  // A reference into the working palette, so an accepted choice lands in place; cancelling the
  // picker leaves it unchanged.
  uint32_t& color = WorkColorPalette[static_cast<size_t>(row)][static_cast<size_t>(SelectedColorSlot)];
  const std::optional<uint32_t> chosen = ui_.ChooseColor(color);
  if (!chosen) return;
  color = *chosen & kRgbMask;
  SetTextColor(*label, color);
  // Blocked so this cell's update does not come back through itemChanged and get parsed again.
  const QSignalBlocker quiet(Grid_Color);
  SetCell(SelectedColorSlot + 1, column, ColorHexText(color));
}

void TFormColor::EditColorNumExit() {
  // The current config ColorNum is passed as the fallback for ParseColorNumText; ShowPalette then
  // clamps the result.
  WorkColorNum = ParseColorNumText(EditColorNum->text().toStdString(), state_.config.ColorNum);
  ShowPalette();
}

void TFormColor::ButtonRestoreClick() {
  // Defaults go into the working copy only; Cancel still discards them.
  RestoreDefaultColors(WorkColorPalette, WorkColorNum);
  ShowPalette();
}

void TFormColor::ButtonOKClick() {
  // Clamped again so the config never receives a count outside the allowed range.
  state_.config.ColorNum = ClampColorNum(WorkColorNum);
  state_.config.ColorPalette = WorkColorPalette;
  accept();
}

void TFormColor::ButtonScreenFontClick() {
  LiveConfig& c = state_.config;
  const platform::FontChoice current = FontChoiceOf(c.ScreenFontName, c.ScreenFontSize, c.ScreenFontStyle);
  // The new font is written straight into the config's screen font fields, so Cancel does not undo
  // it.
  TakeFontChoice(ChooseStorableFont(ui_, current, FontFieldOfCaption(ButtonScreenFont->text().toStdString())),
                 c.ScreenFontName, c.ScreenFontSize, c.ScreenFontStyle);
}

void TFormColor::ButtonPrinterFontClick() {
  LiveConfig& c = state_.config;
  const platform::FontChoice current = FontChoiceOf(c.WMFFontName, c.WMFFontSize, c.WMFFontStyle);
  TakeFontChoice(ChooseStorableFont(ui_, current, FontFieldOfCaption(ButtonPrinterFont->text().toStdString())),
                 c.WMFFontName, c.WMFFontSize, c.WMFFontStyle);
}

std::string TFormColor::Cell(int row, int column) const {
  const QTableWidgetItem* item = Grid_Color->item(row, column);
  // An empty string when the cell has no item.
  return item != nullptr ? item->text().toStdString() : std::string();
}

void TFormColor::SetCell(int row, int column, const std::string& text) {
  // A cell with no item is skipped; no item is created here.
  if (QTableWidgetItem* item = Grid_Color->item(row, column)) item->setText(Q(text));
}

void TFormColor::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();  // not again when restored from the task bar
  QDialog::showEvent(event);
}

void TFormColor::resizeEvent(QResizeEvent* event) {
  // The base handler runs first, so FormResize reads the new width and height.
  QDialog::resizeEvent(event);
  FormResize();
}

bool TFormColor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == LabelColor)
      LabelColorDblClick();
    else if (watched == LabelColor1)
      LabelColor1DblClick();
  }
  // The base result is returned, so the double-click still reaches the label.
  return QDialog::eventFilter(watched, event);
}

}  // namespace quelvar
