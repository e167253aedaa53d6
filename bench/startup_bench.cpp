// Start-up, idle memory and exit of the program beside a minimal Qt 6
// widgets program (minimal_qt_window.cpp), both started in turn by this
// harness under the same X display (Xvfb will do: Xvfb :97 -screen 0
// 1280x900x24 &, then DISPLAY=:97). Nothing in either program knows it is
// measured: the harness watches the display for the main window's map,
// reads VmRSS and the CPU time used from /proc after two seconds of idle,
// then sends SIGTERM and times the end.
//
//   build-rel/bench/startup_bench [runs [program]]
//
// The program is the one built beside the harness unless another is named
// (a copy of an earlier build, to measure before and after in one sitting).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Run {
  double mappedMs = 0;  // spawn to the main window's MapNotify
  double cpuMs = 0;     // user + system time when idle after start
  double rssMiB = 0;    // VmRSS when idle after start
  double exitMs = 0;    // SIGTERM to the process's end
};

std::optional<long> CardinalProperty(Display* d, Window w, const char* name) {
  const Atom atom = XInternAtom(d, name, True);
  if (atom == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<long> value;
  if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && count == 1 && format == 32) {
    value = *reinterpret_cast<long*>(data);
  }
  if (data != nullptr) XFree(data);
  return value;
}

// The process's own top-level windows are told apart by their class hint's
// instance name (the program's file name for both) and by being a normal
// window: the program's start-up splash is a frameless one.
bool IsMainWindowOf(Display* d, Window w, pid_t pid) {
  if (CardinalProperty(d, w, "_NET_WM_PID") != std::optional<long>(pid)) return false;
  const Atom typeAtom = XInternAtom(d, "_NET_WM_WINDOW_TYPE", True);
  const Atom normal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", True);
  if (typeAtom != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool isNormal = true;
    if (XGetWindowProperty(d, w, typeAtom, 0, 8, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && count > 0) {
      isNormal = reinterpret_cast<Atom*>(data)[0] == normal;
    }
    if (data != nullptr) XFree(data);
    if (!isNormal) return false;
  }
  // Transient windows (dialogs) are never the main window.
  Window owner = None;
  if (XGetTransientForHint(d, w, &owner) && owner != None) return false;
  return true;
}

double FieldFromStatus(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field));
  }
  return 0;
}

double CpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

pid_t Spawn(const std::string& program, const std::string& registryDir) {
  std::vector<std::string> env{"QT_QPA_PLATFORM=xcb"};
  if (!registryDir.empty()) env.push_back("QUELVAR_REGISTRY_DIR=" + registryDir);
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("QUELVAR_REGISTRY_DIR=", 0) != 0) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

// One start, idle and end; nothing when the window never came.
std::optional<Run> Measure(Display* d, const std::string& program, const std::string& registryDir) {
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, True);
  Run run;
  const double start = Now();
  const pid_t pid = Spawn(program, registryDir);
  if (pid < 0) return std::nullopt;
  bool mapped = false;
  while (!mapped && Now() - start < 60) {
    while (!mapped && XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && IsMainWindowOf(d, e.xmap.window, pid)) {
        run.mappedMs = (Now() - start) * 1000.0;
        mapped = true;
      }
    }
    if (mapped) break;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 50);
  }
  XSelectInput(d, DefaultRootWindow(d), NoEventMask);
  XSync(d, True);
  if (mapped) {
    const timespec idle{2, 0};
    nanosleep(&idle, nullptr);
    run.rssMiB = FieldFromStatus(pid, "VmRSS:") / 1024.0;
    run.cpuMs = CpuMs(pid);
  }
  const double term = Now();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitMs = (Now() - term) * 1000.0;
  if (!mapped) return std::nullopt;
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Series {
  const char* name;
  std::vector<Run> runs;
  double Of(double Run::*f) const {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.*f);
    return Median(v);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::string program = argc > 2 ? argv[2] : QUELVAR_PROGRAM;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "startup_bench: no X display (start Xvfb and set DISPLAY)\n");
    return 2;
  }
  const fs::path base = fs::temp_directory_path() / ("quelvar-startup-bench-" + std::to_string(getpid()));
  fs::remove_all(base);
  const fs::path warmDir = base / "warm";
  fs::create_directories(warmDir);
  // One start first fills the warm settings (and the file cache); unmeasured.
  if (!Measure(d, program, warmDir.string()) || !Measure(d, QUELVAR_MINIMAL_QT, "")) {
    std::fprintf(stderr, "startup_bench: a main window never appeared\n");
    return 1;
  }
  Series minimal{"minimal Qt", {}}, warm{"quelvar, stored settings", {}}, fresh{"quelvar, fresh settings", {}};
  for (int i = 0; i < runs; ++i) {
    const fs::path freshDir = base / ("fresh" + std::to_string(i));
    fs::create_directories(freshDir);
    for (auto [series, path, dir] :
         {std::tuple{&minimal, std::string(QUELVAR_MINIMAL_QT), std::string()},
          std::tuple{&warm, program, warmDir.string()}, std::tuple{&fresh, program, freshDir.string()}}) {
      if (auto run = Measure(d, path, dir)) series->runs.push_back(*run);
    }
  }
  fs::remove_all(base);
  XCloseDisplay(d);

  std::printf("medians of %d runs                 mapped ms  cpu-to-idle ms  idle RSS MiB  exit ms\n", runs);
  for (const Series* s : {&minimal, &warm, &fresh}) {
    std::printf("%-32s %10.0f %15.0f %13.1f %8.0f\n", s->name, s->Of(&Run::mappedMs), s->Of(&Run::cpuMs),
                s->Of(&Run::rssMiB), s->Of(&Run::exitMs));
  }
  std::printf("start-up (stored settings) / minimal: %.2fx mapped, %.2fx cpu\n",
              warm.Of(&Run::mappedMs) / minimal.Of(&Run::mappedMs), warm.Of(&Run::cpuMs) / minimal.Of(&Run::cpuMs));
  std::printf("idle RSS (stored settings) / minimal: %.2fx\n", warm.Of(&Run::rssMiB) / minimal.Of(&Run::rssMiB));
  std::printf("exit fresh / exit stored: %.2fx\n", fresh.Of(&Run::exitMs) / warm.Of(&Run::exitMs));
  return 0;
}
