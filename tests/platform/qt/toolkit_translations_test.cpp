// Qt's own dialogs speak Chinese: the toolkit's catalogue is loaded at start
// and the dialogs the program shows are ones the catalogue covers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "platform/qt/QtUiHost.h"
#include "platform/qt/ToolkitTranslations.h"

namespace {

using quelvar::platform::FileDialogRequest;
using quelvar::platform::MsgButtons;
using quelvar::platform::QtUiHost;

// Runs `show`, which opens a modal dialog, and returns the texts of the
// dialog's buttons and labels as they were on screen; the dialog is then
// cancelled.
QStringList TextsOfModalDialog(const std::function<void()>& show) {
  QStringList texts;
  QTimer::singleShot(0, [&texts] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
      if (b->isVisible() && !b->text().isEmpty()) texts << b->text();
    }
    for (const QLabel* l : dialog->findChildren<QLabel*>()) {
      if (l->isVisible() && !l->text().isEmpty()) texts << l->text();
    }
    dialog->reject();
  });
  show();
  return texts;
}

const QStringList kEnglishCaptions = {"OK",       "&OK",        "Cancel",      "&Cancel",       "Yes",  "&Yes",
                                      "No",       "&No",        "Open",        "&Open",         "Save", "&Save",
                                      "Look in:", "File name:", "File &name:", "Files of type:"};

TEST(ToolkitTranslations, MessageInputAndFileDialogsShowChineseCaptions) {
  // The test application is the program's own, which loads the catalogue.
  ASSERT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"))
      << "the toolkit's Chinese catalogue is missing (scripts/install-deps installs it)";
  QtUiHost ui;
  const QStringList box = TextsOfModalDialog([&] { ui.MessageBox("测试", "Quelvar", MsgButtons::YesNoCancel); });
  const QStringList input = TextsOfModalDialog([&] { ui.InputBox("输入", "名称:", "x"); });
  FileDialogRequest request;
  request.title = "打开";
  request.filter = "数据文件 (*.DAT)|*.DAT";
  const QStringList open = TextsOfModalDialog([&] { ui.OpenFileName(request); });
  const QStringList save = TextsOfModalDialog([&] { ui.SaveFileName(request); });
  for (const QStringList* texts : {&box, &input, &open, &save}) {
    ASSERT_GE(texts->size(), 2) << "no dialog was seen";
    for (const QString& text : *texts) EXPECT_FALSE(kEnglishCaptions.contains(text)) << text.toStdString();
  }
}

TEST(ToolkitTranslations, AMissingCatalogueIsQuietlyLeftOut) {
  EXPECT_FALSE(quelvar::platform::InstallToolkitTranslations(*QCoreApplication::instance(), "/nonexistent/dir"));
  EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
