// The yardstick of startup_bench: the least a Qt 6 widgets program with a
// main window does before its window is on the screen (a menu, a text edit
// and a status bar). It ends on SIGTERM through the event loop, as the
// program measured beside it does, so both exits are timed alike.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTextEdit>

namespace {

int wakePipe[2] = {-1, -1};

void OnTerm(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(wakePipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, wakePipe) != 0) return 1;
  QSocketNotifier wake(wakePipe[0], QSocketNotifier::Read);
  QObject::connect(&wake, &QSocketNotifier::activated, &app, &QApplication::quit);
  signal(SIGTERM, OnTerm);

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Minimal"));
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
  window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
  window.setCentralWidget(new QTextEdit(&window));
  window.statusBar()->showMessage(QStringLiteral("Ready"));
  window.resize(640, 480);
  window.show();
  return app.exec();
}
