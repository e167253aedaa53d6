#include "platform/qt/StatusLine.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolTip>
#include <algorithm>
#include <string_view>

#include "platform/StatusLineFit.h"

namespace quelvar::platform {

namespace {

// Room a status panel asks for whatever its text: a few characters.
constexpr int kAskedCharacters = 4;
// The message's margins in a status bar, as the toolkit's own bar keeps them.
constexpr int kMessageMargin = 6;

QString Fitted(const QString& text, const QFontMetrics& metrics, int width) {
  if (text.isEmpty()) return text;
  const std::string fitted = FitStatusLine(text.toStdString(), width, [&](std::string_view part) {
    return metrics.horizontalAdvance(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())));
  });
  return QString::fromStdString(fitted);
}

// The whole text on the pointer when the panel shows less of it; false lets
// the widget's own tooltip (if any) show.
bool ShowWholeText(QEvent* event, QWidget* widget, const QString& whole, const QString& shown) {
  if (event->type() != QEvent::ToolTip || whole == shown || whole.isEmpty()) return false;
  QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), whole, widget);
  return true;
}

}  // namespace

StatusLineLabel::StatusLineLabel(QWidget* parent) : QLabel(parent) {}

QString StatusLineLabel::ShownText() const {
  QString line = text();
  return Fitted(line, fontMetrics(), contentsRect().width() - 2 * margin() - std::max(indent(), 0));
}

QSize StatusLineLabel::sizeHint() const {
  const QSize whole = QLabel::sizeHint();
  const int asked = fontMetrics().averageCharWidth() * kAskedCharacters;
  return {std::min(whole.width(), asked + frameWidth() * 2), whole.height()};
}

QSize StatusLineLabel::minimumSizeHint() const { return sizeHint(); }

void StatusLineLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const QRect area = contentsRect().adjusted(margin() + std::max(indent(), 0), margin(), -margin(), -margin());
  QStyleOption option;
  option.initFrom(this);
  style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, option.palette,
                        isEnabled(), ShownText(), foregroundRole());
}

bool StatusLineLabel::event(QEvent* event) {
  if (ShowWholeText(event, this, text(), ShownText())) return true;
  return QLabel::event(event);
}

StatusLineBar::StatusLineBar(QWidget* parent) : QStatusBar(parent) {}

QRect StatusLineBar::MessageRect() const { return rect().adjusted(kMessageMargin, 0, -kMessageMargin, 0); }

QString StatusLineBar::ShownMessage() const { return Fitted(currentMessage(), fontMetrics(), MessageRect().width()); }

void StatusLineBar::paintEvent(QPaintEvent* event) {
  const QString message = currentMessage();
  if (message.isEmpty()) {
    QStatusBar::paintEvent(event);
    return;
  }
  // The bar's own panel, and the message fitted where the toolkit would
  // draw it whole (and cut it at the edge).
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
  painter.setPen(palette().windowText().color());
  painter.drawText(MessageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, ShownMessage());
}

bool StatusLineBar::event(QEvent* event) {
  if (ShowWholeText(event, this, currentMessage(), ShownMessage())) return true;
  return QStatusBar::event(event);
}

}  // namespace quelvar::platform
