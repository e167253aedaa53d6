#pragma once

#include <QFileDialog>
#include <QStringList>

namespace quelvar::platform {

// The toolkit's file dialog, but a typed name with a wildcard (TypedNameIsFilter)
// is a filter, never a file's name: the folder is listed by it, the name's
// folder part entered, and the dialog stays open for a name. Its OK looks at
// the typed path on a thread of its own, for a bounded time, and refuses one
// that does not answer.
class FilterTakingFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override;

 private:
  // Lists the folder by the wildcard name `typed`.
  void ListBy(const QString& typed);
  // Says that `path` (a share that hangs) did not answer; the dialog stays
  // open.
  void RefuseNoAnswer(const QString& path);

  QStringList programFilters_;  // the filters the program gave, before any typed one
};

}  // namespace quelvar::platform
