// The save-path dialog's tree: the folder in use in sight, nothing moving
// under the pointer once the user has taken over, and folders only listed,
// never their files read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>
#include <memory>
#include <string>

#include "acquisition/FormSetPath.h"
#include "platform/MemoryRegistry.h"
#include "platform/OpenedFilesForTest.h"
#include "platform/UserInputForTest.h"

namespace {

using namespace quelvar;

// The folder in use, "zz_records", with 2,000 folders beside it: the model
// reads them in batches and sorts each batch some time after it came in.
class FormSetPathTree : public ::testing::Test {
 protected:
  static constexpr int kFolders = 2000;
  // However long the list takes to settle on a busy machine; never reached
  // when all goes well.
  static constexpr int kSettleLimitMs = 120000;

  QTemporaryDir root;
  int depth = 0;   // folders between the temporary folder and `parent`
  QString parent;  // the folder the folder in use lies in
  QString target;
  AppState state;
  platform::MemoryRegistry registry;
  std::unique_ptr<TFormSetPath> form;
  QSet<QString> read;  // folders the model has read whole since the last clear

  void SetUp() override {
    // The clicks below start from the pointer at rest, whatever ran before.
    test::ReleaseHeldInput();
    ASSERT_TRUE(root.isValid());
    QDir dir(root.path());
    // Each folder deeper indents the rows once more: the names move right.
    for (int level = 1; level <= depth; ++level) {
      const QString name = QStringLiteral("level%1").arg(level);
      ASSERT_TRUE(dir.mkdir(name));
      ASSERT_TRUE(dir.cd(name));
    }
    parent = dir.absolutePath();
    for (int i = 0; i < kFolders; ++i) ASSERT_TRUE(dir.mkdir(QStringLiteral("a%1").arg(i, 4, 10, QLatin1Char('0'))));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("zz_records")));
    target = dir.absoluteFilePath(QStringLiteral("zz_records"));
    form = std::make_unique<TFormSetPath>(state, registry);
    QObject::connect(Model(), &QFileSystemModel::directoryLoaded, form.get(),
                     [this](const QString& path) { read.insert(path); });
    ASSERT_TRUE(form->SetDirectory(target.toStdString()));
  }
  void TearDown() override {
    if (form) form->hide();
    form.reset();
  }

  QTreeView* View() const { return form->DirectoryListBox1; }
  const QFileSystemModel* Model() const {
    return static_cast<const QFileSystemModel*>(form->DirectoryListBox1->model());
  }

  // The model's settle state: every folder from the root down to the one the
  // folder in use lies in read whole and its rows in the model's own order
  // (numbers by value, case ignored), so no batch waits to be sorted.
  bool Settled() const {
    QCollator order;
    order.setNumericMode(true);
    order.setCaseSensitivity(Qt::CaseInsensitive);
    for (QDir dir(parent);; dir.cdUp()) {
      const QString path = dir.absolutePath();
      if (!read.contains(path)) return false;
      const QModelIndex folder = Model()->index(path);
      for (int row = 1; row < Model()->rowCount(folder); ++row) {
        if (order.compare(Model()->index(row - 1, 0, folder).data().toString(),
                          Model()->index(row, 0, folder).data().toString()) > 0) {
          return false;
        }
      }
      if (dir.isRoot()) return true;
    }
  }
  bool Settle() {
    return QTest::qWaitFor([this] { return Settled(); }, kSettleLimitMs);
  }

  bool InSight(const QModelIndex& index) const {
    return View()->viewport()->rect().contains(View()->visualRect(index));
  }
  std::string FolderAt(const QPoint& point) const { return Model()->filePath(View()->indexAt(point)).toStdString(); }
  // The middle of the name of the row at height `y`, where a click chooses
  // the folder; left of it lie the indentation and the row's expand arrow.
  QPoint OnTheNameAt(int y) const {
    const QModelIndex row = View()->indexAt(QPoint(1, y));
    QStyleOptionViewItem option;
    option.initFrom(View());
    option.rect = View()->visualRect(row);
    option.text = row.data().toString();
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = View()->iconSize().isValid()
                                ? View()->iconSize()
                                : QSize(View()->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, View()),
                                        View()->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, View()));
    const QRect text = View()->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, View());
    return {text.center().x(), y};
  }
};

// The same tree one and more folders deeper in TMPDIR.
class FormSetPathTreeAtDepth : public FormSetPathTree, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    depth = GetParam();
    FormSetPathTree::SetUp();
  }
};

// On its first opening in a run the tree scrolled to the folder in use as
// the folders above it were read, but before the model had sorted the last
// batch, and never again: with 1,000 to 2,000 folders beside it the folder
// was out of sight in most openings.
TEST_F(FormSetPathTree, MendedTheFolderInUseIsInSightOnTheFirstOpening) {
  // A file a read would tell something of: listing never opens it.
  QFile picture(QDir(parent).filePath(QStringLiteral("picture")));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  picture.write(QByteArray("\x89PNG\r\n\x1a\n", 8));
  picture.close();
  platform::OpenedFiles opened(parent);
  ASSERT_TRUE(opened.Watching());

  form->show();
  ASSERT_TRUE(Settle());
  const QModelIndex at = View()->currentIndex();
  EXPECT_EQ(Model()->filePath(at).toStdString(), target.toStdString());
  EXPECT_EQ(at.row(), kFolders);
  EXPECT_TRUE(InSight(at));
  EXPECT_EQ(form->LabelPath->text().toStdString(), target.toStdString());
  EXPECT_TRUE(opened.Take().empty());
}

// The tree moved by itself seconds after the user scrolled it (a batch of
// folders read, then sorted, above the rows on show), and once a click meant
// for one folder chose another. Once the user has scrolled, the folder under
// the pointer stays under it while folders come in above it (the top row
// when the pointer has left the list), and a click there chooses it. The
// click is on the folder's name: in the middle of the list it fell on the
// expand arrow of a row when TMPDIR lay a folder or two deeper.
TEST_P(FormSetPathTreeAtDepth, MendedAfterAWheelScrollNothingMovesUnderThePointer) {
  form->show();
  ASSERT_TRUE(Settle());
  for (const bool pointerLeft : {false, true}) {
    SCOPED_TRACE(pointerLeft ? "the pointer left the list" : "the pointer over the list");
    // Three notches up, the pointer over the name of the row in the middle
    // of the list (its siblings' names start where it does).
    QWidget* list = View()->viewport();
    const QPoint pointer = OnTheNameAt(list->rect().center().y());
    ASSERT_TRUE(list->rect().contains(pointer));
    const int before = View()->verticalScrollBar()->value();
    QWheelEvent wheel(pointer, list->mapToGlobal(pointer), QPoint(), QPoint(0, 3 * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    ASSERT_LT(View()->verticalScrollBar()->value(), before);
    if (pointerLeft) {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(list, &leave);
    }
    const QPoint held = pointerLeft ? QPoint(1, 0) : pointer;
    const std::string folder = FolderAt(held);
    ASSERT_FALSE(folder.empty());
    const int rows = Model()->rowCount(Model()->index(parent));

    // 50 folders more, sorted in far above the rows on show.
    read.remove(parent);
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(QDir(parent).mkdir(QStringLiteral("a0000_%1_%2").arg(pointerLeft).arg(i, 2, 10, QLatin1Char('0'))));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model()->rowCount(Model()->index(parent)) == rows + 50 && Settled(); },
                                kSettleLimitMs));
    EXPECT_EQ(FolderAt(held), folder);

    if (!pointerLeft) {
      QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, pointer);
      EXPECT_EQ(Model()->filePath(View()->currentIndex()).toStdString(), folder);
      EXPECT_EQ(form->LabelPath->text().toStdString(), folder);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TmpdirDepths, FormSetPathTreeAtDepth, ::testing::Values(0, 1, 2, 3));

}  // namespace
