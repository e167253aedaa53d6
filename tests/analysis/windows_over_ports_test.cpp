// The analysis and console windows reach the main window only through its
// ports, so each can be built and driven with a stand-in.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/FormMatEng.h"
#include "common/AppState.h"
#include "net/FormRemoteControl.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "platform/qt/QtVectorPicture.h"
#include "view/MainWindowPort.h"

namespace {

using namespace quelvar;

// Records what the windows ask of the main window.
class StandInMainWindow final : public MainWindowPort, public RemoteConsolePort {
 public:
  platform::QtVectorPicture& SharedPicture() override { return picture; }
  std::unique_ptr<platform::QtCanvas> OpenSharedPictureCanvas(PictureSize, int) override { return nullptr; }
  TFormGraphType& GraphTypeDialog() override { std::abort(); }  // no copy command is run here
  // Each call is appended rather than overwritten, so the test sees both how often the panel asked
  // and with what; after a tick and an untick exactly one true entry must remain.
  void SetSpectrumViewAvailable(bool available) override { spectrumView.push_back(available); }

  bool RemoteControlEnabled() override { return remoteOn; }
  void SetRemoteControlEnabled(bool enabled) override { remoteOn = enabled; }
  // Every call is counted, and every call gets the same fixed answer of 1.
  int OpenRemoteCom() override {
    ++comOpened;
    return 1;
  }
  // Only the latest caption and visibility are kept, so the console test checks them after each
  // click in turn.
  void ShowControlledComItem(const std::string& caption, bool visible) override {
    comItem = caption;
    comItemVisible = visible;
  }
  // Counted so the test can check that one ConfigurationChanged on the console reaches the main
  // window exactly once.
  void ConfigurationReplaced() override { ++configurationsReplaced; }

  platform::QtVectorPicture picture;
  std::vector<bool> spectrumView;
  bool remoteOn = false;
  int comOpened = 0;
  std::string comItem;
  bool comItemVisible = false;
  int configurationsReplaced = 0;
};

TEST(WindowsOverPorts, TheEnginePanelOffersTheSpectrumViewForAnIndependentGraph) {
  AppState state;
  platform::MemoryRegistry registry;
  StandInMainWindow main;
  TFormMatEng panel(state, registry, main);
  // setChecked alone is not relied on to run the handler; the click handler is called directly
  // after each change, as a user's click would.
  panel.CheckBoxDirectDisp->setChecked(true);
  panel.CheckBoxDirectDispClick();
  EXPECT_EQ(main.spectrumView, std::vector<bool>{true});
  EXPECT_TRUE(panel.ButtonDispSpect->isEnabled());
  panel.CheckBoxDirectDisp->setChecked(false);
  panel.CheckBoxDirectDispClick();
  EXPECT_EQ(main.spectrumView, std::vector<bool>{true});  // unticking leaves the item
  EXPECT_FALSE(panel.ButtonDispSpect->isEnabled());
}

TEST(WindowsOverPorts, TheConsoleNamesTheControlledComPortOnlyForTheRadioLink) {
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;
  StandInMainWindow main;
  TFormRemoteControl console(main, state, registry, ui);
  // Both states are tried in turn: the caption is set the same way each time, and only its
  // visibility follows the radio box.
  for (const bool radio : {true, false}) {
    console.CheckBoxRadioControl->setChecked(radio);
    console.CheckBoxRadioControlClick();
    // The port number comes from the state's ControlledCom, whatever a fresh AppState holds.
    EXPECT_EQ(main.comItem, "接收遥控通过COM" + std::to_string(state.ControlledCom)) << radio;
    EXPECT_EQ(main.comItemVisible, radio);
  }
  console.ConfigurationChanged();
  EXPECT_EQ(main.configurationsReplaced, 1);
}

}  // namespace
