/*
 * Installs an event filter on an item view that turns Return or Enter into a call of the given
 * function with the current index, and consumes the key. The filter is parented to the view, so it
 * lives and dies with it.
 */
#include "platform/qt/FolderReturn.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <utility>

namespace quelvar {

namespace {

class ReturnOpensFolder : public QObject {
 public:
  ReturnOpensFolder(QAbstractItemView& view, std::function<void(const QModelIndex&)> open)
      : QObject(&view), view_(view), open_(std::move(open)) {
    view.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &view_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    const QModelIndex current = view_.currentIndex();
    // With no current row the key is not consumed and reaches the dialog as usual.
    if (!current.isValid()) return false;
    open_(current);
    return true;
  }

 private:
  QAbstractItemView& view_;
  std::function<void(const QModelIndex&)> open_;
};

}  // namespace

void OpenFolderOnReturn(QAbstractItemView& view, std::function<void(const QModelIndex&)> open) {
  new ReturnOpensFolder(view, std::move(open));
}

}  // namespace quelvar
