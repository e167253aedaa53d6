// The program's file dialog opening a folder of many records, as a user
// opens the save directory: the longest time the GUI thread is away from its
// event loop while the folder is listed (a real card's ring fills meanwhile),
// and the time until every name is in the list.
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <fstream>

#include "BenchDir.h"
#include "platform/qt/NameOnlyFileLists.h"
#include "platform/qt/QtUiHost.h"

namespace {

using namespace quelvar;

// Rows the dialog's list shows for its folder.
int ListedRows(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr || view->model() == nullptr) return 0;
  return view->model()->rowCount(view->rootIndex());
}

void BM_FileDialogListingStall(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  bench::BenchDir dir;
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "F20261214%06d.DAT", i);
    std::ofstream(dir.Path() / name) << 'x';
  }
  static bool guarded = false;
  if (!guarded) {
    platform::InstallNameOnlyFileLists(*QCoreApplication::instance());
    guarded = true;
  }
  platform::QtUiHost host;
  platform::FileDialogRequest request;
  request.title = "打开";
  request.initialDir = dir.Path().string();
  request.filter = "数据文件(*.DAT)|*.DAT|所有文件(*.*)|*.*";
  // The toolkit's first dialog of the process loads fonts and styles once.
  static bool warmedUp = false;
  if (!warmedUp) {
    QTimer::singleShot(50, [] {
      if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    (void)host.OpenFileName(platform::FileDialogRequest{});
    warmedUp = true;
  }
  qint64 longestGapMs = 0;
  qint64 listedMs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 listedAt = -1;
    QTimer tick;
    tick.setInterval(2);
    bool shown = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      // Counted from the dialog's first turn of its loop: its building is
      // the same for any folder.
      if (shown) longestGapMs = std::max(longestGapMs, now - lastTick);
      lastTick = now;
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      shown = true;
      if (listedAt < 0 && ListedRows(*dialog) == files) listedAt = now;
      // Kept open a moment past the listing: the model sorts after it.
      if (listedAt >= 0 && now - listedAt > 300) dialog->reject();
    });
    clock.start();
    tick.start();
    (void)host.OpenFileName(request);
    tick.stop();
    listedMs = std::max(listedMs, listedAt);
    state.SetIterationTime(static_cast<double>(listedAt) / 1000.0);
  }
  state.counters["longest_gap_ms"] = static_cast<double>(longestGapMs);
  state.counters["listed_ms"] = static_cast<double>(listedMs);
}
BENCHMARK(BM_FileDialogListingStall)
    ->Arg(1000)
    ->Arg(20000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
