#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>

#include "common/LiveConfig.h"

namespace quelvar {

namespace platform {
class Picture;
class UiHost;
}  // namespace platform

class MainWindowPort;

// A window's side of the picture copy: who it is to the picture options
// dialog, how it draws its picture, and how its own plot comes back.
struct PictureCopySource {
  int32_t caller = 0;   // TFormGraphType::Caller
  std::string caption;  // the dialog's caption
  // Draws the window's picture into the main window's shared picture.
  std::function<void()> drawPicture;
  // Shows a picture over the window's paint box (the preview).
  std::function<void(const platform::Picture&)> showPicture;
  // The window's plot as last drawn on screen (the bitmap copied).
  std::function<const QImage&()> plotBitmap;
  // Whether a preview is over the plot now.
  std::function<bool()> previewShown;
  // Brings the window's own plot back, now or at its next tick.
  std::function<void()> restorePlot;
};

// The copy command of the windows beside the main one: the picture options
// dialog (filled from the options, previewing through the source) shown
// modally; Cancel copies nothing and restores the plot; OK copies the
// freshly drawn shared picture when the options say metafile (the plot is
// then restored, the drawing having used the picture's size), else the
// plot's bitmap as shown, a preview over it going.
void CopyPictureToClipboard(MainWindowPort& main, platform::UiHost& ui, const LiveConfig& config,
                            const PictureCopySource& source);

}  // namespace quelvar
