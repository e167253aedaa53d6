#include "platform/qt/StringGrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QStyledItemDelegate>

#include "platform/qt/GridReturn.h"

namespace quelvar {

namespace {

// Room beside a cell's or heading's text: the style's margins on both sides.
constexpr int kCellTextPadding = 12;

}  // namespace

class CellGridModel : public QAbstractTableModel {
 public:
  explicit CellGridModel(StringGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

  // The counts the view was last told of: the cells may already have more
  // or fewer lines until Sync reports the change.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }

  QVariant data(const QModelIndex& index, int role) const override {
    const int col = index.column(), row = grid_.GridRow(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
      return QString::fromStdString(grid_.cells_.Cell(col, row));
    }
    if (role == Qt::BackgroundRole && grid_.cells_.IsFixed(col, row)) {
      return grid_.palette().brush(QPalette::Button);
    }
    if (role == Qt::ToolTipRole) return grid_.CutTextTip(col, row, grid_.fontMetrics());
    return {};
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    const int col = index.column(), row = grid_.GridRow(index.row());
    const std::string text = value.toString().toStdString();
    if (grid_.cells_.Cell(col, row) == text) return true;
    grid_.cells_.EditCell(col, row, text);
    emit dataChanged(index, index);
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = index.column(), row = grid_.GridRow(index.row());
    if (grid_.editable_ && !grid_.cells_.IsFixed(col, row) && !grid_.cells_.ReadOnly(col, row)) {
      f |= Qt::ItemIsEditable;
    }
    return f;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || grid_.HeaderRows() == 0) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(grid_.cells_.Cell(section, 0));
    if (role == Qt::ToolTipRole) return grid_.CutTextTip(section, 0, grid_.horizontalHeader()->fontMetrics());
    return {};
  }

  // Shows the cells as they are now. Lines added or taken away at the end
  // are reported as such and every text as changed, never as a new model: a
  // reset would close the cell editor the user is typing in, and handlers
  // refresh their grid at every keystroke. Only a heading row that comes or
  // goes (which shifts every line) resets the view.
  void Sync() {
    const int header = grid_.HeaderRows();
    const int rows = std::max(grid_.cells_.RowCount() - header, 0), cols = grid_.cells_.ColCount();
    if (header != headerRows_) {
      beginResetModel();
      headerRows_ = header;
      rows_ = rows;
      cols_ = cols;
      endResetModel();
      return;
    }
    if (cols < cols_) {
      beginRemoveColumns({}, cols, cols_ - 1);
      cols_ = cols;
      endRemoveColumns();
    } else if (cols > cols_) {
      beginInsertColumns({}, cols_, cols - 1);
      cols_ = cols;
      endInsertColumns();
    }
    if (rows < rows_) {
      beginRemoveRows({}, rows, rows_ - 1);
      rows_ = rows;
      endRemoveRows();
    } else if (rows > rows_) {
      beginInsertRows({}, rows_, rows - 1);
      rows_ = rows;
      endInsertRows();
    }
    if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
  }
  void CellChanged(int col, int row) {
    if (row < grid_.HeaderRows()) {
      if (col < cols_) emit headerDataChanged(Qt::Horizontal, col, col);
      return;
    }
    const QModelIndex at = index(grid_.ViewRow(row), col);
    if (at.isValid()) emit dataChanged(at, at);
  }

 private:
  StringGrid& grid_;
  int headerRows_ = -1;  // none reported yet
  int rows_ = 0;
  int cols_ = 0;
};

// Each keystroke reaches the cells and the handlers at once, as the
// program's grids report the text being typed; Esc puts back the text the
// cell had when its editor opened (and tells the handlers so).
class CellEditDelegate : public QStyledItemDelegate {
 public:
  explicit CellEditDelegate(StringGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor, EndEditHint hint) {
      if (hint != QAbstractItemDelegate::RevertModelCache || editor == nullptr) return;
      const int col = editor->property("gridCol").toInt(), row = editor->property("gridRow").toInt();
      const std::string before = editor->property("gridText").toString().toStdString();
      if (grid_.cells_.Cell(col, row) == before) return;
      grid_.EmitEdited(col, row, before);
      grid_.model_->CellChanged(col, row);
    });
  }

  // The text the cell had when its editor opened; after that the editor
  // holds what the user types, and a refresh of the grid while it is open
  // neither puts the cell's text back over it nor moves its cursor.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (editor->property("gridOpened").toBool()) return;
    QStyledItemDelegate::setEditorData(editor, index);
    editor->setProperty("gridOpened", true);
  }

  // Return or Enter in a cell ends its edit and goes no further: a dialog's
  // default button answers only a Return pressed outside the cell editor.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor != nullptr && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      const int col = index.column(), row = grid_.GridRow(index.row());
      line->setProperty("gridCol", col);
      line->setProperty("gridRow", row);
      line->setProperty("gridText", QString::fromStdString(grid_.cells_.Cell(col, row)));
      QObject::connect(line, &QLineEdit::textEdited, &grid_,
                       [this, col, row](const QString& text) { grid_.EmitEdited(col, row, text.toStdString()); });
    }
    return editor;
  }

 private:
  StringGrid& grid_;
};

StringGrid::StringGrid(QWidget* parent) : QTableView(parent), cells_(5, 5, 1, 1) {
  model_ = new CellGridModel(*this);
  setModel(model_);
  setItemDelegate(new CellEditDelegate(*this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                  QAbstractItemView::SelectedClicked);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  // A heading wider than its column keeps its start, where headings differ
  // ("预记录时间ms" beside "记录时间ms"); the rest is cut off at the right.
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setTextElideMode(Qt::ElideRight);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int width) {
    if (!applyingWidths_) cells_.SetColWidth(col, width);
  });
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
          [this](int, int from, int to) { OnSectionMoved(Qt::Horizontal, from, to); });
  connect(verticalHeader(), &QHeaderView::sectionMoved, this,
          [this](int, int from, int to) { OnSectionMoved(Qt::Vertical, from, to); });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
    if (!now.isValid()) return;
    cells_.SetCurrent(now.column(), GridRow(now.row()));
    emit CellSelected(now.column(), GridRow(now.row()));
  });
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& at) { emit CellDoubleClicked(at.column(), GridRow(at.row())); });
  connect(qApp, &QApplication::focusChanged, this, &StringGrid::OnFocusChanged);
  Refresh();
}

StringGrid::~StringGrid() { disconnect(qApp, nullptr, this, nullptr); }

int StringGrid::HeaderRows() const { return cells_.FixedRows() > 0 ? 1 : 0; }

void StringGrid::SetCells(platform::CellGrid cells) {
  // New cells: an edit in the old ones ends there first.
  FinishEditing();
  cells_ = std::move(cells);
  Refresh();
}

void StringGrid::Refresh() {
  const int col = cells_.Col(), row = cells_.Row();
  model_->Sync();
  horizontalHeader()->setVisible(HeaderRows() > 0);
  ApplyWidths();
  ApplyHiddenColumns();
  const QModelIndex current = model_->index(ViewRow(row), col);
  if (current.isValid() && current != currentIndex()) {
    QSignalBlocker quiet(selectionModel());
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
  }
}

void StringGrid::ApplyWidths() {
  applyingWidths_ = true;
  for (int c = 0; c < cells_.ColCount(); ++c) setColumnWidth(c, cells_.ColWidth(c));
  applyingWidths_ = false;
}

void StringGrid::SetVisibleColCount(int count) {
  visibleCols_ = count < 0 ? -1 : count;
  ApplyHiddenColumns();
}

void StringGrid::ApplyHiddenColumns() {
  // Hiding a column resizes it to nothing and showing it back resizes it
  // again; neither is the user's width.
  applyingWidths_ = true;
  for (int c = 0; c < cells_.ColCount(); ++c) setColumnHidden(c, visibleCols_ >= 0 && c >= visibleCols_);
  applyingWidths_ = false;
}

bool StringGrid::TextFits(int col, const std::string& text, const QFontMetrics& metrics) const {
  return metrics.horizontalAdvance(QString::fromStdString(text)) + kCellTextPadding <= columnWidth(col);
}

QVariant StringGrid::CutTextTip(int col, int row, const QFontMetrics& metrics) const {
  const std::string& text = cells_.Cell(col, row);
  // A text that shows whole needs no tip: the grid's own hint stays.
  if (text.empty() || TextFits(col, text, metrics)) return {};
  return QString::fromStdString(text);
}

void StringGrid::FitColumnsToTexts(int firstCol, int lastCol) {
  const QFontMetrics& metrics = fontMetrics();
  for (int c = std::max(firstCol, 0); c <= lastCol && c < cells_.ColCount(); ++c) {
    int needed = cells_.ColWidth(c);
    for (int r = 0; r < cells_.RowCount(); ++r) {
      const QString text = QString::fromStdString(cells_.Cell(c, r));
      needed = std::max(needed, metrics.horizontalAdvance(text) + kCellTextPadding);
    }
    cells_.SetColWidth(c, needed);
  }
  ApplyWidths();
}

int StringGrid::WidestTextWidth(int firstCol, int lastCol) const {
  const QFontMetrics& metrics = fontMetrics();
  int widest = 0;
  for (int c = std::max(firstCol, 0); c <= lastCol && c < cells_.ColCount(); ++c) {
    for (int r = 0; r < cells_.RowCount(); ++r) {
      const std::string& text = cells_.Cell(c, r);
      if (!text.empty())
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(text)) + kCellTextPadding);
    }
  }
  return widest;
}

void StringGrid::SetCellText(int col, int row, const std::string& text) {
  cells_.SetCell(col, row, text);
  model_->CellChanged(col, row);
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
  if (PressAcceptOnReturn(*this, *event, accept_)) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void StringGrid::SetEditable(bool editable) {
  editable_ = editable;
  Refresh();
}

void StringGrid::SetColumnsMovable(bool movable) { horizontalHeader()->setSectionsMovable(movable); }

void StringGrid::SetRowsMovable(bool movable) {
  verticalHeader()->setSectionsMovable(movable);
  verticalHeader()->setVisible(movable);
}

void StringGrid::FinishEditing() {
  // The open editor, if any, is the current cell's.
  QWidget* editor = indexWidget(currentIndex());
  if (editor == nullptr || state() != QAbstractItemView::EditingState) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void StringGrid::EmitEdited(int col, int row, const std::string& text) {
  cells_.EditCell(col, row, text);
  emit CellTextEdited(col, row, text);
}

void StringGrid::OnSectionMoved(Qt::Orientation orientation, int from, int to) {
  if (undoingMove_) return;
  // The cells move under the view: an editor would stay where its cell was.
  FinishEditing();
  QHeaderView* header = orientation == Qt::Horizontal ? horizontalHeader() : verticalHeader();
  // The view keeps logical and visual order equal: the cells move instead.
  undoingMove_ = true;
  header->moveSection(to, from);
  undoingMove_ = false;
  if (orientation == Qt::Horizontal) {
    if (from < cells_.FixedCols() || to < cells_.FixedCols()) return;
    cells_.MoveCol(from, to);
    Refresh();
    emit ColumnMoved(from, to);
  } else {
    const int gridFrom = GridRow(from), gridTo = GridRow(to);
    if (gridFrom < cells_.FixedRows() || gridTo < cells_.FixedRows()) return;
    cells_.MoveRow(gridFrom, gridTo);
    Refresh();
    emit RowMoved(gridFrom, gridTo);
  }
}

void StringGrid::OnFocusChanged(QWidget* old, QWidget* now) {
  const auto inside = [this](QWidget* w) { return w != nullptr && (w == this || isAncestorOf(w)); };
  if (inside(old) && now != nullptr && !inside(now)) emit FocusLeft();
  if (inside(now) && old != nullptr && !inside(old)) emit FocusEntered();
}

}  // namespace quelvar
