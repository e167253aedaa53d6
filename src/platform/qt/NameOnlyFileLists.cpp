/*
 * Gives file-system models one shared name-only icon provider. MakeFileListsNameOnly searches an
 * object tree for models directly and through views, line edits, combo boxes and completers,
 * unwrapping proxies with FileSystemModelOf. NameOnlyFileListGuard runs that search from an
 * application-wide event filter on polish and on window show, and catches other models through
 * their own events. The shared provider is created once and never deleted, so any model may keep
 * pointing at it.
 */
#include "platform/qt/NameOnlyFileLists.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QWidget>

#include "platform/qt/NameOnlyFileIcons.h"

namespace quelvar::platform {

namespace {

bool MakeNameOnly(QFileSystemModel* model) {
  // A model that already has a name-only provider is left alone, so repeated sweeps of the same
  // tree change it only once.
  if (model == nullptr || dynamic_cast<NameOnlyFileIcons*>(model->iconProvider()) != nullptr) return false;
  model->setIconProvider(&SharedNameOnlyFileIcons());
  return true;
}

QAbstractItemModel* CompleterModel(const QCompleter* completer) {
  return completer != nullptr ? completer->model() : nullptr;
}

}  // namespace

NameOnlyFileIcons& SharedNameOnlyFileIcons() {
  // The function-local static is built on first use, once even across threads.
  static auto* const icons = new NameOnlyFileIcons;
  return *icons;
}

int MakeFileListsNameOnly(QObject& root) {
  int changed = 0;
  // A model reached by several paths, e.g. as a child and as a view's model, is counted once: the
  // second MakeNameOnly finds it done.
  auto take = [&](QAbstractItemModel* model) { changed += MakeNameOnly(FileSystemModelOf(model)) ? 1 : 0; };
  take(qobject_cast<QAbstractItemModel*>(&root));
  for (QAbstractItemModel* model : root.findChildren<QAbstractItemModel*>()) take(model);
  // A view's or a field's model need not be a child of anything in the tree.
  auto views = root.findChildren<QAbstractItemView*>();
  // findChildren never includes root itself, so a root that is a view, field or box is added by
  // hand.
  if (auto* view = qobject_cast<QAbstractItemView*>(&root)) views.append(view);
  for (QAbstractItemView* view : views) take(view->model());
  auto fields = root.findChildren<QLineEdit*>();
  if (auto* field = qobject_cast<QLineEdit*>(&root)) fields.append(field);
  for (QLineEdit* field : fields) take(CompleterModel(field->completer()));
  auto boxes = root.findChildren<QComboBox*>();
  if (auto* box = qobject_cast<QComboBox*>(&root)) boxes.append(box);
  for (QComboBox* box : boxes) {
    take(box->model());
    take(CompleterModel(box->completer()));
  }
  for (QCompleter* completer : root.findChildren<QCompleter*>()) take(completer->model());
  return changed;
}

NameOnlyFileListGuard::NameOnlyFileListGuard(QCoreApplication& app) : QObject(&app), app_(app) {
  app_.installEventFilter(this);
}

NameOnlyFileListGuard::~NameOnlyFileListGuard() { app_.removeEventFilter(this); }

bool NameOnlyFileListGuard::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Polish:
      // Polish reaches every widget; Show is taken only for windows, whose whole tree is then
      // swept.
      if (watched->isWidgetType()) MakeFileListsNameOnly(*watched);
      break;
    case QEvent::Show:
      if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) MakeFileListsNameOnly(*watched);
      break;
    case QEvent::MetaCall:
    case QEvent::Timer:
      // A model set on a window already shown, or on none: its reading's
      // results and its fetching timer come to it as these.
      MakeNameOnly(qobject_cast<QFileSystemModel*>(watched));
      break;
    default:
      break;
  }
  // The event is never consumed; the filter only watches.
  return QObject::eventFilter(watched, event);
}

void InstallNameOnlyFileLists(QCoreApplication& app) { new NameOnlyFileListGuard(app); }

QFileSystemModel* FileSystemModelOf(QAbstractItemModel* model) {
  while (model != nullptr) {
    // Walks source models outward: a sort proxy over an identity proxy over a file model yields
    // the file model, and a chain ending in any other model yields null.
    if (auto* files = qobject_cast<QFileSystemModel*>(model)) return files;
    auto* proxy = qobject_cast<QAbstractProxyModel*>(model);
    model = proxy != nullptr ? proxy->sourceModel() : nullptr;
  }
  return nullptr;
}

}  // namespace quelvar::platform
