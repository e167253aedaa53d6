// Return in the save-path dialog's folder tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "acquisition/FormSetPath.h"
#include "platform/MemoryRegistry.h"

namespace {

using namespace quelvar;

// Return on a folder in the tree pressed 确定 too: the dialog closed and
// the folder became the save path. It opens the folder and nothing else.
TEST(FormSetPathReturn, MendedReturnOnAFolderOpensItAndPressesNothingElse) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("a/b")));
  AppState state;
  platform::MemoryRegistry registry;
  TFormSetPath form(state, registry);
  form.show();
  ASSERT_TRUE(form.SetDirectory(root.filePath(QStringLiteral("a")).toStdString()));
  const QModelIndex folder = form.DirectoryListBox1->currentIndex();
  ASSERT_TRUE(folder.isValid());
  ASSERT_FALSE(form.DirectoryListBox1->isExpanded(folder));
  QTest::keyClick(form.DirectoryListBox1, Qt::Key_Return);
  EXPECT_TRUE(form.DirectoryListBox1->isExpanded(folder));
  EXPECT_TRUE(form.isVisible());
  EXPECT_NE(form.result(), QDialog::Accepted);
  form.hide();
}

}  // namespace
