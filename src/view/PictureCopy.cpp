#include "view/PictureCopy.h"

#include "platform/UiHost.h"
#include "platform/qt/QtPicture.h"
#include "platform/qt/QtVectorPicture.h"
#include "view/FormGraphType.h"
#include "view/MainWindowPort.h"

namespace quelvar {

void CopyPictureToClipboard(MainWindowPort& main, platform::UiHost& ui, const LiveConfig& config,
                            const PictureCopySource& source) {
  TFormGraphType& dialog = main.GraphTypeDialog();
  // The dialog keeps the preview after this call: it holds copies.
  dialog.SetCallerPreview(source.caller, [&main, draw = source.drawPicture, show = source.showPicture] {
    draw();
    show(main.SharedPicture());
  });
  dialog.FillFromOptions();
  dialog.Caller = source.caller;
  dialog.setWindowTitle(QString::fromStdString(source.caption));
  if (ui.ShowModal(dialog) != platform::kModalOk) {
    source.restorePlot();
    return;
  }
  // The dialog's OK has written the options read here.
  if (config.GraphMetafile != 0) {
    source.drawPicture();
    ui.SetClipboardPicture(main.SharedPicture());
    source.restorePlot();
  } else {
    ui.SetClipboardPicture(platform::QtPicture(source.plotBitmap().copy()));
    if (source.previewShown()) source.restorePlot();
  }
}

}  // namespace quelvar
