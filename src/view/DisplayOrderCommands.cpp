/*
 * Loads and saves the display order (GridOrder) through file dialogs. Loading reads into a local
 * DisplayOrder and reports each failing status in its own message box, leaving the config
 * unchanged. On success it copies the order into config.GridOrder and, while the display data are
 * valid, makes its entries a permutation. Saving writes GridOrder and shows the writer's error
 * text when the write fails.
 */
#include "view/DisplayOrderCommands.h"

#include <algorithm>
#include <string>

#include "platform/UiHost.h"
#include "platform/WriteFailure.h"
#include "view/DisplayLayout.h"
#include "view/DisplayOrderFile.h"

namespace quelvar {

namespace {

using platform::MsgButtons;

constexpr const char* kFilter = "显示顺序文件 (*.grd)|*.grd|所有文件 (*.*)|*.*";
constexpr const char* kFileError = "打开显示顺序文件错误";

// The request both commands share; mustExist is set only for loading, so the save dialog also
// accepts a name that does not exist yet.
platform::FileDialogRequest OrderFileDialog(const char* title, bool mustExist) {
  platform::FileDialogRequest request;
  request.title = title;
  request.defaultExt = "GRD";
  request.filter = kFilter;
  request.mustExist = mustExist;
  return request;
}

}  // namespace

bool LoadDisplayOrderCommand(platform::UiHost& ui, LiveConfig& config, const DisplayDescriptor& display) {
  const auto path = ui.OpenFileName(OrderFileDialog("选定要读取的显示顺序文件", true));
  if (!path) return false;
  // Read into a local so that a failing file leaves config.GridOrder as it was.
  DisplayOrder order{};
  switch (ReadDisplayOrderFile(*path, order)) {
    case DisplayOrderFileStatus::CannotOpen:
      // Said rather than passed over: the user chose this file.
      ui.MessageBox("不能读取文件: " + *path, kFileError, MsgButtons::OkCancel);
      return false;
    case DisplayOrderFileStatus::WrongSize:
      ui.MessageBox("文件大小不对!", kFileError, MsgButtons::OkCancel);
      return false;
    case DisplayOrderFileStatus::BadTag:
      ui.MessageBox("文件头标志错误!", kFileError, MsgButtons::OkCancel);
      return false;
    case DisplayOrderFileStatus::Ok:
      break;
  }
  config.GridOrder = order;
  if (display.DispValid != 0) {
    // Each count is clamped to its table's capacity before the sum, so a negative SW_Num counts as
    // 0 and the normalized range never passes the tables.
    const int32_t entries =
        std::clamp(config.Analog_Num, 0, kMaxAnalogChannels) + std::clamp(config.SW_Num, 0, kMaxSwitchInputs);
    NormalizeDisplayOrder(config.GridOrder, entries);
  }
  // True means config.GridOrder was replaced.
  return true;
}

void SaveDisplayOrderCommand(platform::UiHost& ui, const LiveConfig& config) {
  const auto path = ui.SaveFileName(OrderFileDialog("指定要保存的显示顺序文件名", false));
  if (!path) return;
  std::string error;
  // WriteDisplayOrderFile fills `error`, which goes into the box text next to the path.
  if (!WriteDisplayOrderFile(*path, config.GridOrder, error)) {
    ui.MessageBox(platform::WriteFailureBoxText("不能创建新文件!", *path, error), kFileError, MsgButtons::OkCancel);
  }
}

}  // namespace quelvar
