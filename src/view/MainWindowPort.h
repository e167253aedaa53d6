#pragma once

#include <memory>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtVectorPicture.h"
#include "view/PictureOptions.h"

namespace quelvar {

class TFormGraphType;

// The main window as the analysis and live windows reach it: the picture
// their copy commands share, the picture-options dialog, and the menu item
// of the spectrum view. The main window implements it; a window holding only
// this can be built and tested without the main window.
class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;

  // The picture the copy commands draw into and put on the clipboard.
  virtual platform::QtVectorPicture& SharedPicture() = 0;
  // A canvas over the shared picture, emptied, for a drawing of the screen size given.
  virtual std::unique_ptr<platform::QtCanvas> OpenSharedPictureCanvas(PictureSize screenSize, int screenDpi) = 0;
  // The picture-options dialog all copy commands open.
  virtual TFormGraphType& GraphTypeDialog() = 0;
  // Shows or hides the menu item that opens the analysis-result window.
  virtual void SetSpectrumViewAvailable(bool available) = 0;
};

}  // namespace quelvar
