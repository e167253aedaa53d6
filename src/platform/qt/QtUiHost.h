#pragma once

#include <functional>
#include <memory>

#include "platform/UiHost.h"

class QDialog;
class QWidget;
class QPrinter;

namespace quelvar::platform {

// The real user interaction: Qt dialogs, clipboard and processes. Texts stay
// UTF-8 std::string on the program side.
class QtUiHost : public UiHost {
 public:
  QtUiHost();
  ~QtUiHost() override;

  // Dialogs are shown over this window (the main window once it exists).
  void SetParentWindow(QWidget* parent) { parent_ = parent; }
  // Where a file dialog starts whose request names no folder (or one that is
  // gone): the save directory. Without it, the working directory. Never the
  // toolkit's remembered folder of an earlier dialog.
  void SetDefaultFolder(std::function<std::string()> folder) { defaultFolder_ = std::move(folder); }
  // The folder a file dialog for `request` opens in.
  std::string StartFolder(const FileDialogRequest& request) const;
  // The printer the printer-setup dialog edits; printing uses the same one.
  QPrinter& Printer();

  MsgResult MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                       MsgIcon icon = MsgIcon::None) override;
  int ShowModal(ModalDialog& dialog) override;
  std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& initial) override;
  std::optional<uint32_t> ChooseColor(uint32_t initial) override;
  std::optional<FontChoice> ChooseFont(const FontChoice& initial) override;
  bool PrinterSetup() override;
  void SetClipboardText(const std::string& text) override;
  // A vector picture goes as SVG (image/svg+xml) and as a bitmap; a raster
  // picture as a bitmap only. Bitmaps are scaled down proportionally to at
  // most kClipboardBitmapSide pixels on their longer side.
  void SetClipboardPicture(const Picture& picture) override;
  static constexpr int kClipboardBitmapSide = 4096;
  bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait) override;

 private:
  std::optional<std::string> FileDialog(const FileDialogRequest& request, bool save);

  QWidget* parent_ = nullptr;
  std::function<std::string()> defaultFolder_;
  std::unique_ptr<QPrinter> printer_;
};

// OK of the printer-setup dialog once the program's own checks passed: the
// toolkit's check of its fields (its private slot `toolkitCheck`, which
// accepts when they pass) or, on a toolkit without that slot, the dialog's
// public accept.
void AcceptPrintSetUp(QDialog& dialog, const char* toolkitCheck = "_q_checkFields");

}  // namespace quelvar::platform
