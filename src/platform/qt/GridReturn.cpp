#include "platform/qt/GridReturn.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>

namespace quelvar {

bool PressAcceptOnReturn(const QAbstractItemView& view, const QKeyEvent& key, QAbstractButton* accept) {
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier) return false;
  // A Return that an open editor passed on has ended that edit already.
  if (view.indexWidget(view.currentIndex()) != nullptr) return false;
  if (accept != nullptr && accept->isEnabled() && accept->isVisible()) accept->click();
  return true;
}

}  // namespace quelvar
