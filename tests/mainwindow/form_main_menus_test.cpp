#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <set>
#include <string>
#include <vector>

#include "common/WaveViewState.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"

namespace {

using namespace quelvar;

// Every action of the menu bar (with its submenus), the tool bar and the
// pop-up menus. A named item with a menu (a submenu, a tool button with a
// drop-down) counts itself as well as its items.
void CollectActions(const QList<QAction*>& from, std::vector<QAction*>& out) {
  for (QAction* a : from) {
    if (a->isSeparator()) continue;
    if (a->menu() == nullptr || !a->objectName().isEmpty()) out.push_back(a);
    if (a->menu() != nullptr) CollectActions(a->menu()->actions(), out);
  }
}

class FormMainMenus : public test::MainWindowFixture {};

// Items whose commands exist: enabled.
const std::set<std::string> kBuilt = {
    // the second waveform window
    "menuSecondDisp", "menuMapInstToSecondDisp", "menuSave", "menuSaveCurrent", "menuExit", "menuLoadConfig",
    "menuSaveConfig", "menuRestoreConfig", "menuBusConfig", "menuADConfig", "menuQuelvarConfig",
    "menuChannelCalibration", "menuAlgorithm", "menuADPropString", "menuViewWave", "menuViewText", "menuViewReport",
    "menuMonitor", "menuColor", "menuStartQuelvar", "menuTriggerFault", "menuStartOscil", "menuPause",
    "menuViewOscilTool", "menuExpCondition", "menuSetSavePath", "menuScheduleSave", "menuAlone", "menuServer",
    "menuClient", "menuRemoteControl", "menuEnableRemote", "menuControlledCom", "menuAbout",
    // hardware set-up and the shown channels' properties
    "menuPIDConfig", "menuCaliTorque", "menuCurChnProp", "ToolButtonStartQuelvar", "ToolButtonStartOscil",
    "ToolButtonTriggerFault", "ToolButtonPause", "ToolButtonTorqueZero", "ToolButtonMonitor", "ToolButtonSaveCurrent",
    "menuXZoom1", "menuXZoom2", "menuXZoom4", "menuXZoom8", "menuXZoom16", "menuXZoomAny",
    // the device data and port I/O panels
    "menuIOCtl", "menuIOPanel",
    // the composite value panel
    "menuViewComposite",
    // X navigation: between the marks, the steps, previous and next screen, the time axis
    "menuXZoomMark", "menuXScaleExpand", "menuXScaleCompress", "menuPreviousConf", "menuNextConf",
    "ToolButtonXCompress", "ToolButtonXExpand", "menuXAxialTime", "menuAbsoluteTime",
    // Y scaling, DC/AC and the display toggles with their pop-up twins
    "menuYZoom1", "menuYZoom2", "menuYZoom5", "menuYZoom10", "menuYZoom20", "menuYZoom50", "menuYZoom100",
    "menuYZoom200", "menuYZoom500", "menuYZoom1000", "menuYZoom2000", "menuYExpandStep", "menuYCompressStep",
    "ToolButtonYCompress", "ToolButtonYExpand", "menuDC", "menuAC", "menuScaleOut", "menuViewXScale",
    "menuViewScaleAlways", "menuViewGridLine", "menuViewGridPoint", "menuViewYGrid", "menuViewXScaleP",
    "menuViewScaleAlwaysP", "menuViewGridLineP", "menuViewGridPointP", "menuViewTrace", "menuViewTraceP",
    "menuViewIn1Axial", "menuBGTrans", "menuWhiteBG", "menuDispScale", "menuTopMost",
    // submenus of the view menu (their items are judged one by one)
    "menuViewPhase", "menuViewScope",
    // history review: opening a record, skew correction, trigger-point search, playback
    "menuFault", "menuSelectFault", "ToolButtonSelectFault", "menuSynchron", "menuSearchAlgorithm", "menuPlayForward",
    "menuPlayBack", "ToolButtonPlayForward", "ToolButtonPlayBack", "menuSpeedPlay", "menuSlowPlay", "menuPlayInterval",
    "menuPlayInc",
    // the text grid: its modes, first column, row order and order file, and its start
    "menuGridEng", "menuGridDirectValue", "menuGridHex", "menuGridExpand", "menuGridCompress", "menuGridDefOrder",
    "menuGridLoadOrder", "menuGridSaveOrder", "menuGridXAsPicX", "menuGridXAsMark1", "menuGridXAsMark2",
    // channel scopes with their pop-up twins, phases, analog/switch view, universal pages
    "menuPhaseSingle", "menuPhaseMultiple", "menuScopeChannel", "menuScopeLine", "menuScope4", "menuScope8",
    "menuScope16", "menuScopeAll", "menuScopeOverall", "menuScopePage", "menuScopeVPage", "ToolButtonVPage",
    "menuVPage1", "menuVPage2", "menuVPage3", "menuVPage4", "menuVPage5", "menuViewAnalog", "menuViewSwitch",
    "menuScope1P", "menuScope4P", "menuScope8P", "menuScope16P", "menuScopeAllP", "menuScopePageP", "menuScopeVPageP",
    // the labels' menus of value kinds, their time origin and level lines,
    // and the background menu's way to them
    "menuMarkInst1", "menuMarkHexAD1", "menuMarkAvg1", "menuMarkEffective1", "menuMarkPhase1", "menuMark1PerFrq1",
    "menuMark2PerFrq1", "menuMark4PerFrq1", "menuMarkAnalSpeed1", "menuMarkRangeSum1", "menuMarkRangeAvg1",
    "menuMarkIncN1", "menuMarkHarmonicsN1", "menuMarkAlgorithmList1", "menuMarkAlgorithmValue1", "menuViewV",
    "menuMarkTimeOrig1", "menuMarkInst2", "menuMarkHexAD2", "menuMarkAvg2", "menuMarkEffective2", "menuMarkPhase2",
    "menuMark1PerFrq2", "menuMark2PerFrq2", "menuMark4PerFrq2", "menuMarkAnalSpeed2", "menuMarkRangeSum2",
    "menuMarkRangeAvg2", "menuMarkRatio2", "menuMarkRatioR2", "menuMarkPeriod2", "menuMarkIncN2", "menuMarkHarmonicsN2",
    "menuMarkAlgorithmList2", "menuMarkAlgorithmValue2", "menuMarkTimeOrig2", "menuChangeYellowMark",
    "menuChangeRedMark",
    // the text table on the clipboard and in a file, the run log on the clipboard
    "menuCopyText", "menuCopyReport", "menuSaveAsText",
    // the picture copy and the small launchers
    "menuCopyWave", "menuSetWinTitle", "menuCardSetting", "menuWaveProp", "ToolButtonRepaint",
    // printing (the tool button is hidden at every start)
    "menuPrint", "menuPrinterSetup", "ToolButtonPrint"};

// Items whose commands are still to come: disabled, also those that are
// hidden or not placed in a menu yet.
const std::set<std::string> kWaiting = {
    // the X-Y window's command, enabled once the window is handed over
    // (tests/auxwin/form_xy_display_test.cpp)
    "menuDispXY",
    // the trigger-point search's choice of algorithm (hidden and disabled at every start)
    "menuHarmonicAccurate", "menuHarmonicFourier",
    // the analysis windows' commands, enabled once each window is handed
    // over (the window tests in tests/analysis/)
    "menuMatlabEngine", "menuMatlabLib", "menuDigiFilter", "menuDigiIntegrate", "menuRawFFT", "menuViewSpectrum",
    // the help contents (a WinHelp file, which nothing here opens)
    "menuContent",
    // hidden and do nothing
    "menuSetSysTime", "menuViewHMEPanel"};

// Enabled before anything is recorded, so a command on the shown waveform
// says there is none rather than seeming dead.
TEST_F(FormMainMenus, MendedCommandsOnTheShownWaveformSayWhyWithNothingShown) {
  auto form = NewMainWindow();
  ASSERT_EQ(state.display.DispValid, 0);
  for (QAction* command : {form->menuCurChnProp, form->menuXZoomMark}) {
    SCOPED_TRACE(command->objectName().toStdString());
    form->PostStatusText("");
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_EQ(form->PostedStatusText(), "提示：没有波形！");
  }
  EXPECT_TRUE(ui.prompts.empty());
}

TEST_F(FormMainMenus, OnlyItemsWithACommandAreEnabled) {
  auto form = NewMainWindow();
  form->Timer1Timer();  // the deferred start-up sets menu states too
  std::vector<QAction*> actions;
  CollectActions(form->menuBar()->actions(), actions);
  CollectActions(form->ToolBar1->actions(), actions);
  CollectActions(form->PopupMenuXZoom->actions(), actions);
  CollectActions(form->PopupMenuYZoom->actions(), actions);
  CollectActions(form->PopupMenuACDC->actions(), actions);
  CollectActions(form->PopupMenuBackGroud->actions(), actions);
  CollectActions(form->PopupMenuGrid->actions(), actions);
  CollectActions(form->PopupMenuMark1->actions(), actions);
  CollectActions(form->PopupMenuMark2->actions(), actions);
  // Shown at every start.
  EXPECT_TRUE(form->menuCaliTorque->isVisible());
  // A hidden item reads as disabled: each is shown first, so that an item
  // shown later (by a driver, a mode or a role) is judged as well.
  for (QAction* a : actions) {
    const std::string name = a->objectName().toStdString();
    ASSERT_TRUE(kBuilt.count(name) + kWaiting.count(name) == 1) << "item in neither list: '" << name << "'";
    a->setVisible(true);
    EXPECT_EQ(a->isEnabled(), kBuilt.count(name) == 1) << name;
  }
  for (const std::string& name : kWaiting) {
    auto* item = form->findChild<QAction*>(QString::fromStdString(name));
    ASSERT_NE(item, nullptr) << name;
    item->setVisible(true);
    EXPECT_FALSE(item->isEnabled()) << name;
  }
}

TEST_F(FormMainMenus, TheMarksItemsLiveInTheLabelsMenusNotInTheMenuBar) {
  auto form = NewMainWindow();
  for (QAction* top : form->menuBar()->actions()) {
    EXPECT_NE(top->text().toStdString(), "标线(&K)");
    if (top->menu() == nullptr) continue;
    for (QAction* item : top->menu()->actions()) {
      EXPECT_FALSE(item->objectName().startsWith("menuMark")) << item->objectName().toStdString();
    }
  }
  EXPECT_TRUE(form->PopupMenuMark1->actions().contains(form->menuMarkHarmonicsN1));
  EXPECT_TRUE(form->PopupMenuMark2->actions().contains(form->menuMarkIncN2));
}

TEST_F(FormMainMenus, TheScopesAreOneRadioGroupThatKeepsTheStoredScope) {
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "IDScope", 4);
  auto form = NewMainWindow();
  QAction* const scopes[] = {form->menuScopeChannel, form->menuScopeLine, form->menuScope4,       form->menuScope8,
                             form->menuScope16,      form->menuScopeAll,  form->menuScopeOverall, form->menuScopePage};
  QActionGroup* group = form->menuScope16->actionGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
  for (QAction* scope : scopes) EXPECT_EQ(scope->actionGroup(), group) << scope->objectName().toStdString();
  EXPECT_EQ(group->checkedAction(), form->menuScope16);
  form->menuScopeAllClick();
  for (QAction* scope : scopes) EXPECT_EQ(scope->isChecked(), scope == form->menuScopeAll);
  form.reset();
  EXPECT_EQ(registry.ReadInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "IDScope"), 5);
}

TEST_F(FormMainMenus, TheStoredUniversalPagesAreTheDropDownOfTheirToolButton) {
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\FormSize", "VPageNum", 2);
  auto form = NewMainWindow();
  ASSERT_EQ(form->ToolButtonVPage->menu(), form->PopupMenuVPage);
  EXPECT_EQ(form->ToolButtonVPage->toolTip().toStdString(), "万能页");
  QAction* const pages[] = {form->menuVPage1, form->menuVPage2, form->menuVPage3, form->menuVPage4, form->menuVPage5};
  const QList<QAction*> dropDown = form->PopupMenuVPage->actions();
  ASSERT_EQ(dropDown.size(), 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(dropDown[k], pages[k]);
    EXPECT_EQ(pages[k]->text().toStdString(), "万能页" + std::to_string(k + 1));
    EXPECT_EQ(pages[k]->isChecked(), k == 2);
    // Nowhere in the view menu.
    EXPECT_EQ(form->menuView->findChild<QAction*>(pages[k]->objectName()), nullptr);
  }
  ASSERT_NE(form->menuVPage4->actionGroup(), nullptr);
  EXPECT_EQ(form->menuVPage4->actionGroup()->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
}

TEST_F(FormMainMenus, TheViewHistoryStartsAsTheStartWindow) {
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "DisplayWidth", 250);
  auto form = NewMainWindow();
  const WaveViewState& w = state.wave;
  EXPECT_EQ(w.ViewHistoryIndex, 0);
  for (int slot = 0; slot < kViewHistorySlots; slot += 2) {
    EXPECT_EQ(w.ViewHistory[static_cast<size_t>(slot)], w.XPosition) << slot;
    EXPECT_EQ(w.ViewHistory[static_cast<size_t>(slot) + 1], 250) << slot;
  }
}

// The presentation's captions: the command line, the captions that result
// and the start button's hint (without a hint of its own, its caption).
struct CaptionCase {
  std::vector<std::string> args;
  std::vector<std::pair<const char*, const char*>> captions;
  const char* startHint;
};

TEST_F(FormMainMenus, ThePresentationRenamesTheItemsThatExist) {
  const CaptionCase cases[] = {
      {{},
       {{"menuStartQuelvar", "启动记录示波器(&S)"},
        {"menuFault", "历史数据管理(&M)"},
        {"menuSelectFault", "选历史数据(&S)"},
        {"menuPhaseSingle", "一道一轴(&C)"},
        {"menuPhaseMultiple", "一组一轴(&G)"},
        {"menuScopeLine", "单组(&G)"}},
       "启动记录示波器"},
      {{"-1"}, {{"menuStartQuelvar", "启动1#记录示波器(&S)"}}, "启动1#记录示波器"},
      // The wave-recorder presentation keeps the designed captions.
      {{"-F", "-2"},
       {{"menuStartQuelvar", "启动录波器(&S)"},
        {"menuSelectFault", "打开历史数据(&O)"},
        {"menuPhaseSingle", "单轴显示(&S)"},
        {"menuPhaseMultiple", "多相同轴(&M)"},
        {"menuScopeLine", "单线路(&L)"}},
       "启动"},
  };
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args.front());
    AppState own;
    platform::MemoryRegistry tree;
    own.startup.CommandLineArguments = c.args;
    TFormMain form(own, MainWindowServices{tree, ui, screenSaver});
    for (const auto& [name, caption] : c.captions) {
      const auto* item = form.findChild<QAction*>(name);
      ASSERT_NE(item, nullptr) << name;
      EXPECT_EQ(item->text().toStdString(), caption) << name;
    }
    EXPECT_EQ(form.ToolButtonStartQuelvar->toolTip().toStdString(), c.startHint);
  }
}

}  // namespace

namespace {

// The access key of a caption: the character after the first lone '&'.
QChar AccessKey(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return caption[i + 1].toLower();
  }
  return {};
}

// "menu: caption / caption" for every two shown items of one menu that share
// an access key, over every menu of the menu bar.
std::set<std::string> SharedAccessKeys(QMenuBar& bar) {
  std::set<std::string> shared;
  std::vector<QMenu*> menus;
  for (QAction* a : bar.actions()) {
    if (a->menu() != nullptr) menus.push_back(a->menu());
  }
  for (size_t m = 0; m < menus.size(); ++m) {
    std::vector<QAction*> shown;
    for (QAction* a : menus[m]->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      shown.push_back(a);
      if (a->menu() != nullptr) menus.push_back(a->menu());
    }
    for (size_t i = 0; i < shown.size(); ++i) {
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const QChar key = AccessKey(shown[i]->text());
        if (key.isNull() || key != AccessKey(shown[j]->text())) continue;
        shared.insert(menus[m]->title().toStdString() + ": " + shown[i]->text().toStdString() + " / " +
                      shown[j]->text().toStdString());
      }
    }
  }
  return shared;
}

}  // namespace

// The captions with their access keys are the program's own; where two
// shown items of one menu share a key, both captions are the program's too
// (no caption this program made up shares one).
TEST_F(FormMainMenus, ShownItemsShareAnAccessKeyOnlyWhereBothCaptionsAreTheProgramsOwn) {
  auto form = NewMainWindow();
  form->Timer2Timer();  // the deferred start-up, which re-captions and shows items
  const std::set<std::string> expected = {
      "分析(&A): 独立信号处理(&I) / 数值积分与差分(&I)",
      "显示(&V): 实时监控波形(&M) / 始终在最前面(&M)",
      "显示(&V): 详细X刻度(&X) / 显示X-Y图(&X)",
      "显示(&V): 通道显示(&C) / 配色方案(&C)",
  };
  EXPECT_EQ(SharedAccessKeys(*form->menuBar()), expected);
}
