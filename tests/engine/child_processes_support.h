#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quelvar::test {

// The processes this test process has started and not yet reaped. Any
// process of the machine may end while /proc is read: one whose status can
// no longer be read is passed over.
inline std::vector<pid_t> Children() {
  std::vector<pid_t> out;
  DIR* d = opendir("/proc");
  if (d == nullptr) return out;
  while (const dirent* e = readdir(d)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    const int fd = open(("/proc/" + std::string(e->d_name) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char text[1024];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) continue;
    text[n] = '\0';
    const std::string stat(text);
    const size_t paren = stat.rfind(')');
    char state = 0;
    int ppid = 0;
    if (paren != std::string::npos && std::sscanf(stat.c_str() + paren + 1, " %c %d", &state, &ppid) == 2 &&
        ppid == getpid()) {
      out.push_back(pid);
    }
  }
  closedir(d);
  return out;
}

// Whether `pid` is a live process (not a zombie) whose command line begins
// with `program`: a number that was reused, or a process that has ended and
// waits to be reaped, does not count.
inline bool Lives(pid_t pid, const std::string& program) {
  const std::string dir = "/proc/" + std::to_string(pid);
  const int statFd = open((dir + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (statFd < 0) return false;
  char text[1024];
  const ssize_t n = read(statFd, text, sizeof text - 1);
  close(statFd);
  if (n <= 0) return false;
  text[n] = '\0';
  const std::string stat(text);
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] == 'Z') return false;
  const int cmdFd = open((dir + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (cmdFd < 0) return false;
  const ssize_t m = read(cmdFd, text, sizeof text - 1);
  close(cmdFd);
  return m > 0 && std::string(text, static_cast<size_t>(m)).rfind(program, 0) == 0;
}

// Polls until `condition` holds; false when it still does not after the
// bound (generous: it only keeps a broken build from hanging).
template <typename Condition>
bool PollUntil(Condition condition) {
  for (int i = 0; i < 12000; ++i) {
    if (condition()) return true;
    usleep(10000);
  }
  return condition();
}

// A process just forked may not have executed its program yet.
inline bool WaitUntilLives(pid_t pid, const std::string& program) {
  return PollUntil([&] { return Lives(pid, program); });
}

inline bool WaitUntilGone(pid_t pid, const std::string& program) {
  return PollUntil([&] { return !Lives(pid, program); });
}

// Until our child `pid` has ended as its parent sees it: waitid reports its
// exit (or it was reaped already). A killed process leaves /proc's live
// processes a moment before that. The child is left to be reaped.
inline bool WaitUntilEnded(pid_t pid) {
  return PollUntil([&] {
    siginfo_t info{};
    const int r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    return r == 0 ? info.si_pid == pid : errno == ECHILD;
  });
}

}  // namespace quelvar::test
