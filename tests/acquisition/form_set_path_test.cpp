// The save-path dialog's tree: the folder in use in sight, and folders only
// listed, never their files read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "acquisition/FormSetPath.h"
#include "platform/MemoryRegistry.h"
#include "platform/OpenedFilesForTest.h"

namespace {

using namespace quelvar;

// On its first opening in a run the tree selected the folder in use but
// stayed scrolled at "/": the folders above it, read one after the other,
// moved it out of sight.
TEST(FormSetPathTree, MendedTheFolderInUseIsInSightOnTheFirstOpening) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QDir dir(root.path());
  constexpr int kFolders = 120;
  for (int i = 0; i < kFolders; ++i) ASSERT_TRUE(dir.mkdir(QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0'))));
  ASSERT_TRUE(dir.mkdir(QStringLiteral("zz_records")));
  // A file a read would tell something of: listing never opens it.
  QFile picture(dir.filePath(QStringLiteral("picture")));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  picture.write(QByteArray("\x89PNG\r\n\x1a\n", 8));
  picture.close();
  platform::OpenedFiles opened(root.path());
  ASSERT_TRUE(opened.Watching());

  AppState state;
  platform::MemoryRegistry registry;
  TFormSetPath form(state, registry);
  const QString target = dir.filePath(QStringLiteral("zz_records"));
  ASSERT_TRUE(form.SetDirectory(target.toStdString()));
  form.show();
  QTreeView* view = form.DirectoryListBox1;
  const auto* model = static_cast<const QFileSystemModel*>(view->model());
  auto inSight = [&] {
    const QModelIndex at = view->currentIndex();
    return model->rowCount(at.parent()) == kFolders + 1 && view->viewport()->rect().contains(view->visualRect(at));
  };
  EXPECT_TRUE(QTest::qWaitFor(inSight, 10000));
  EXPECT_EQ(model->filePath(view->currentIndex()), target);
  EXPECT_EQ(form.LabelPath->text(), target);
  EXPECT_TRUE(opened.Take().empty());
  form.hide();
}

}  // namespace
