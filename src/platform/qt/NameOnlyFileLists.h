#pragma once

#include <QObject>

class QAbstractItemModel;
class QCoreApplication;
class QFileSystemModel;

namespace quelvar::platform {

class NameOnlyFileIcons;

// The name-only icon provider every file list of the process is given. It is
// never destroyed: a model may hold it until the process ends.
NameOnlyFileIcons& SharedNameOnlyFileIcons();

// The file-system model behind `model`, through any chain of proxies; null
// when there is none.
QFileSystemModel* FileSystemModelOf(QAbstractItemModel* model);

// Gives every file-system model in `root`'s tree the shared name-only
// provider: `root` itself, its descendants, the models of the views and the
// completers of the fields in it (through any proxy model). A model that has
// a name-only provider already keeps it. Returns how many it changed.
int MakeFileListsNameOnly(QObject& root);

// Every dialog the toolkit builds by itself (the print dialog's output-file
// completer, the file chooser its "…" button opens, a page set-up dialog)
// lists folders with the toolkit's provider, which reads each listed file to
// tell its type; as root, /proc/kmsg blocks that read for good. The guard
// watches the whole application and makes each widget's file lists name-only
// as the widget is polished and each window's as it is shown: before the event
// loop runs again, so before the model has taken in anything its folders'
// reading found (the toolkit's reading thread only lists and stats; the types
// are asked on the GUI thread as the results come in). A model set on a
// window already shown, or on none, is made name-only as the first of those
// results, or its fetching timer, is delivered to it. Still typed by the
// toolkit's provider, at once: the entries of a path asked of a model
// (setRootPath, index) before it is polished, shown or sent an event; the
// program asks only for folders there.
class NameOnlyFileListGuard : public QObject {
 public:
  explicit NameOnlyFileListGuard(QCoreApplication& app);
  ~NameOnlyFileListGuard() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoreApplication& app_;
};

// The guard for the application's life, owned by it.
void InstallNameOnlyFileLists(QCoreApplication& app);

}  // namespace quelvar::platform
