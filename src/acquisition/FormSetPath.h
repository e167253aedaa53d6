#pragma once

#include <QDialog>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "acquisition/SavePathChoice.h"
#include "common/AppState.h"
#include "platform/FileSystemSpace.h"
#include "platform/UiHost.h"

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace quelvar::platform {
class NameOnlyFileIcons;
class RegistryStore;
}  // namespace quelvar::platform

namespace quelvar {

// The directory chosen in the save-path dialog ("/" at its end; empty when
// none is selected) and what its OK learnt of it; no look when the host
// closed the dialog otherwise and the directory did not answer in time.
struct SavePathAnswer {
  std::string chosen;
  std::optional<SavePathLook> look;
};

// The save-path dialog: the directory the record files go to.
class TFormSetPath : public QDialog, public platform::ModalDialog {
  Q_OBJECT
 public:
  TFormSetPath(AppState& state, platform::RegistryStore& registry, QWidget* parent = nullptr);
  ~TFormSetPath() override;

  QLabel* LabelPath = nullptr;  // always the directory selected in the list
  QTreeView* DirectoryListBox1 = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonProgPath = nullptr;

  // Selects a directory in the list; false when it is no directory the
  // program can enter, or it did not answer in time.
  bool SetDirectory(const std::string& directory);
  // Shows the dialog through `ui`; the choice when it closes with OK.
  // `kept` is the save path a refusal says stays; `available` asks the
  // chosen directory's free space.
  std::optional<SavePathAnswer> AskSavePath(platform::UiHost& ui, const std::string& kept,
                                            platform::AvailableBytesSource available);
  // Looks at the chosen directory on a thread of its own, for at most
  // platform::kPathCheckWait: a directory that does not answer in time (a
  // hung share) is refused by name and the dialog stays open.
  void ButtonOKClick();
  void ButtonProgPathClick();
  void FormDestroy();

  int RunModal() override { return exec() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel; }
  std::string DialogName() const override { return "FormSetPath"; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WatchFileSystem();
  // Brings the selected directory into view while following.
  void ScrollToSelected();
  // The user's first input (wheel, scroll bar, key, click) ends the
  // following for good.
  void StopFollowing();
  // Before the model moves rows, once the user has taken over: the row under
  // the pointer (the top row while the pointer is elsewhere) and where it is.
  void HoldRowInPlace();
  // After the model moved rows: the selection back in view while following,
  // otherwise the held row back where it was, so nothing moves under the
  // pointer.
  void RowsMoved();

  // The directory selected, and the look at it: nothing when it did not
  // answer in time.
  SavePathAnswer LookAtChoice() const;

  AppState& state_;
  platform::RegistryStore& registry_;
  // While AskSavePath runs.
  platform::UiHost* ui_ = nullptr;
  std::string kept_;
  platform::AvailableBytesSource available_;
  std::optional<SavePathAnswer> answer_;  // what OK found
  std::unique_ptr<platform::NameOnlyFileIcons> icons_;
  QFileSystemModel* model_ = nullptr;
  bool destroyed_ = false;
  bool watching_ = false;
  // The view follows the selection as folders are read and sorted, from
  // SetDirectory until the user scrolls, clicks or types in the list.
  bool following_ = false;
  QPersistentModelIndex heldRow_;
  int heldRowTop_ = 0;
  // Where the pointer is over the list, while it is.
  bool pointerInList_ = false;
  QPoint pointer_;
};

}  // namespace quelvar
