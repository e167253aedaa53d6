#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quelvar::test {

// A test leaves the process as it found it: the working directory, the
// environment, the umask, the C and C++ locales, the handlers of the signals
// that end a program; in the window tests (gui_test_main.cpp) also the
// application's font, names and locale, and the input state: mouse buttons
// and keys taken for held, a mouse or keyboard grab, a popup or modal window
// left open, an override cursor, the pointer's position. One test that changes them makes every later test of
// the same binary run in another world (a deleted working directory failed
// every test after it at getcwd), and ctest, running one process per test,
// never shows it. This listener takes the state before each test and compares
// after: a change fails the test that made it, named, and is undone so the
// rest of the binary runs as it would alone.
class ProcessStateGuard final : public ::testing::EmptyTestEventListener {
 public:
  // One part of the state: its text, compared before and after, and the way
  // back to it.
  struct Snapshot {
    std::string text;
    std::function<void()> restore;
  };
  using Take = std::function<Snapshot()>;

  // The guard with the parts every test binary shares.
  ProcessStateGuard();

  // Adds a part, `name` saying what it is in the failure.
  void Add(std::string name, Take take);

  void OnTestStart(const ::testing::TestInfo& test) override;
  void OnTestEnd(const ::testing::TestInfo& test) override;

 private:
  struct Part {
    std::string name;
    Take take;
  };
  std::vector<Part> parts_;
  std::vector<Snapshot> before_;
};

// Appends a guard to the binary's listeners after the printer, so that its
// failure is printed with the test; returns it for more parts.
ProcessStateGuard& InstallProcessStateGuard();

}  // namespace quelvar::test
