#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "acquisition/RecorderController.h"
#include "mainwindow/FormMain.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScreenSaver.h"
#include "platform/ScriptedUiHost.h"

namespace quelvar::test {

// A main window's world for window tests: a fresh state, an in-memory
// settings store, the scripted UI and an empty working directory of the
// test's own (so no driver library is found unless a test puts one there).
class MainWindowFixture : public ::testing::Test {
 protected:
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;
  platform::NullScreenSaverControl screenSaver;
  std::filesystem::path dir;
  // The virtual card's clock (nanoseconds): it stands still unless a test
  // moves it, so the blocks a test's ticks take never depend on the
  // machine's load (a tick makes one block; blocks beyond the ticks fall
  // due only as this clock moves).
  inline static int64_t virtualCardNs = 0;
  static int64_t VirtualCardClock() { return virtualCardNs; }

  void SetUp() override {
    virtualCardNs = 0;
    // A parameterised test's name holds a '/': flattened, or the folder made
    // would be two and the removal take only the inner one.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir = std::filesystem::path(testing::TempDir()) / ("quelvar-window-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
    ASSERT_NE(getcwd(oldCwd_, sizeof oldCwd_), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd_), 0);
    std::filesystem::remove_all(dir);
  }
  // Its listeners take free ports, so tests never meet each other or a
  // running program on the fixed ones.
  std::unique_ptr<TFormMain> NewMainWindow() {
    auto form = std::make_unique<TFormMain>(state, MainWindowServices{registry, ui, screenSaver});
    form->SetRemoteControlPort(0);
    form->SetStationStreamPort(0);
    form->Recorder().SetMonotonicClock(VirtualCardClock);
    // A start's warnings come with it whatever the machine's load: the test's
    // disk answers, however late.
    form->Recorder().SetSaveDirectoryCheckWait(std::chrono::hours(1));
    // And a start has its continuous file's open answered before it goes on.
    form->Recorder().SetContinuousOpenWait(std::chrono::hours(1));
    return form;
  }

 private:
  char oldCwd_[PATH_MAX]{};
};

}  // namespace quelvar::test
