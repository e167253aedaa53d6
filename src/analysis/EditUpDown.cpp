/*
 * A pair of arrow buttons that steps an integer Position within Min..Max, wrapping at both ends,
 * and reports each new value through onChange. The arrows start at the size sizeHint gives and
 * then split whatever height the widget gets.
 */
#include "analysis/EditUpDown.h"

#include <QResizeEvent>
#include <QToolButton>

namespace quelvar {

namespace {

constexpr int kArrowsWidth = 18, kArrowsHeight = 24;

}  // namespace

EditUpDown::EditUpDown(int32_t min, int32_t max, QWidget* parent) : QWidget(parent), Min(min), Max(max) {
  Up = new QToolButton(this);
  Up->setArrowType(Qt::UpArrow);
  Up->setGeometry(0, 0, kArrowsWidth, kArrowsHeight / 2);
  Down = new QToolButton(this);
  Down->setArrowType(Qt::DownArrow);
  Down->setGeometry(0, kArrowsHeight / 2, kArrowsWidth, kArrowsHeight / 2);
  // The width stays at the hint, while the height may follow the edit beside it.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  connect(Up, &QToolButton::clicked, this, [this] { Click(true); });
  connect(Down, &QToolButton::clicked, this, [this] { Click(false); });
}

void EditUpDown::Click(bool up) {
  int32_t next = Position + (up ? 1 : -1);
  // Stepping up from Max wraps to Min, and down from Min wraps to Max. With Min 1 and Max 3, up
  // from 3 gives 1.
  if (next > Max) next = Min;
  if (next < Min) next = Max;
  Position = next;
  if (onChange) onChange(Position);
}

QSize EditUpDown::sizeHint() const { return {kArrowsWidth, kArrowsHeight}; }

void EditUpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // An odd height gives the extra pixel to the lower arrow: 25 splits into 12 and 13.
  const int upper = height() / 2;
  Up->setGeometry(0, 0, width(), upper);
  Down->setGeometry(0, upper, width(), height() - upper);
}

}  // namespace quelvar
