/*
 * Tests opening a record file as history: the record-file manager (`TFormFault`) is driven by a
 * scripted modal answer, the file's own configuration is lent into force, and the samples are
 * shown from its trigger. `Started` builds a window past its deferred start-up and names the
 * machine's card "OwnCard" afterwards, so a test can tell the own configuration from a file's.
 * `Open` queues a manager answer and then clicks the command. `Settings` dumps the whole settings
 * tree so tests can prove that a lent configuration is never saved. `Snapshot`, `Take` and
 * `ExpectSame` compare everything an open may change, before and after a refused or cancelled one.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "analysis/FormFault.h"
#include "analysis/HistoryOpen.h"
#include "analysis/RecordFileForTest.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "records/ConfigCommands.h"
#include "units/DisplayReading.h"
#include "view/MarkPoints.h"
#include "view/PostedText.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

using Kind = platform::ScriptedUiHost::Kind;

class FormMainHistory : public test::MainWindowFixture {
 protected:
  // A main window past its deferred start-up, the machine's own card named.
  std::unique_ptr<TFormMain> Started() { return Started(state, registry); }
  // This overload takes its own state and settings tree, for loops that need a fresh program on
  // each pass.
  std::unique_ptr<TFormMain> Started(AppState& own, platform::MemoryRegistry& tree) {
    auto form = std::make_unique<TFormMain>(own, MainWindowServices{tree, ui, screenSaver});
    form->SetRemoteControlPort(0);
    form->SetStationStreamPort(0);
    form->Timer2Timer();
    // The card is named after the start-up tick, so the start-up cannot overwrite the name.
    own.config.CardNameText = "OwnCard";
    return form;
  }
  // Writes a test record under the fixture directory and returns the path string that
  // `WriteTestRecord` gives back.
  std::string Record(const char* name, const test::TestRecord& t = {}) { return test::WriteTestRecord(dir / name, t); }
  // Answers the next record-file manager: `path` chosen in its directory,
  // the range as given, then OK.
  void ChooseInManager(const std::string& path, bool whole = true, int begin = 0, int end = 0) {
    // The dialog is pointed at the file's directory and name, and the whole-file box is set and
    // its handler run, so that the block fields are enabled or disabled before they are filled.
    ui.modalAnswers.push_back([path, whole, begin, end](platform::ModalDialog& dialog) {
      auto& manager = dynamic_cast<TFormFault&>(dialog);
      manager.SetCurrentDirectory(fs::path(path).parent_path().string());
      manager.EditFileName->setText(QString::fromStdString(fs::path(path).filename().string()));
      manager.CheckBoxDispAll->setChecked(whole);
      manager.CheckBoxDispAllClick();
      if (!whole) {
        manager.EditBeginBlock->setText(QString::number(begin));
        manager.EditEndBlock->setText(QString::number(end));
      }
      // The result is reset so that `result()` after the OK click reflects only that click: a file
      // the manager refuses leaves the result Rejected, and the answer is reported as a cancel.
      manager.setResult(QDialog::Rejected);  // as a new modal run starts
      manager.ButtonOKClick();
      return manager.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
    });
  }
  // Opens `path` through the record-file manager.
  void Open(TFormMain& form, const std::string& path) {
    ChooseInManager(path);
    form.menuSelectFaultClick();
  }
  // Every value of the settings tree.
  std::map<std::string, platform::RegistryValue> Settings() { return Settings(registry); }
  // Walks the tree depth first from \SOFTWARE, using a stack of key paths. Each value is stored as
  // "key|name", and `ReadValue` is dereferenced because the names come from `ValueNames` of the
  // same key.
  static std::map<std::string, platform::RegistryValue> Settings(platform::MemoryRegistry& registry) {
    std::map<std::string, platform::RegistryValue> out;
    std::vector<std::string> keys = {"\\SOFTWARE"};
    while (!keys.empty()) {
      const std::string key = keys.back();
      keys.pop_back();
      for (const std::string& sub : registry.SubkeyNames(key)) keys.push_back(key + "\\" + sub);
      for (const std::string& name : registry.ValueNames(key)) out[key + "|" + name] = *registry.ReadValue(key, name);
    }
    return out;
  }
};

TEST_F(FormMainHistory, AnOpenedFileIsShownAsHistoryUnderItsOwnConfiguration) {
  auto form = Started();
  state.config.WinTitle = "Q";
  test::TestRecord t;
  t.numSamp = 50;
  t.blocks = 6;
  t.preBlocks = 2;
  t.triggerPoint = 10;
  t.triggerKind = 1;
  t.triggerChannel = 0;
  t.triggerEdge = 3;
  const std::string path = Record("F20251211080000.DAT", t);
  Open(*form, path);

  const auto dialogs = ui.PromptsOf(Kind::Modal);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "FormFault");
  EXPECT_TRUE(ui.PromptsOf(Kind::Message).empty());

  // The file's configuration is in force, lent.
  EXPECT_EQ(state.config.CardNameText, "Recorder7");
  EXPECT_EQ(state.config.NumSamp, 50);
  EXPECT_EQ(state.configInForce.TempConfigActive, 1);
  // The menu caption and the visible restore item show that a lent configuration is in force.
  EXPECT_EQ(form->menuSysParam->title().toStdString(), "临时参数(&P)");
  EXPECT_TRUE(form->menuRestoreConfig->isVisible());
  EXPECT_EQ(state.config.ChannelRate, 5000.0f);

  const HistoryRecord& h = state.history;
  EXPECT_EQ(h.Valid, 1);
  EXPECT_EQ(h.BlockCount, 6);
  EXPECT_EQ(h.TriggerBlock, 2);
  EXPECT_EQ(h.TriggerOffset, 10);
  EXPECT_EQ(h.Comment, "试验记录");
  EXPECT_EQ(h.TriggerType, 1);
  EXPECT_EQ(state.HistoryFilePath, path);

  const DisplayDescriptor& d = state.display;
  EXPECT_TRUE(form->menuSelectFault->isChecked());
  EXPECT_FALSE(form->menuMonitor->isChecked());
  EXPECT_EQ(d.SelectFault, 1);
  EXPECT_EQ(d.DispValid, 1);
  // The display points into the history samples themselves rather than into a copy.
  EXPECT_EQ(d.DispData, h.Samples.data());
  EXPECT_EQ(d.DispBlocks, 6);
  // 300 rows come from 6 blocks × 50 samples per block.
  EXPECT_EQ(d.DispRows, 300);
  EXPECT_EQ(d.DispRowWords, h.NumChn);
  EXPECT_EQ(d.DispTriggerBlock, 2);
  EXPECT_EQ(d.DispTriggerPoint, 10);
  EXPECT_EQ(d.DataSourceMode, 0);
  EXPECT_EQ(d.DispCompressed, 0);
  // Trigger at block 2, row 10: 2×50+10 = 110, and the screen starts two points earlier at 108,
  // clamped to the scrollable range.
  EXPECT_EQ(state.wave.XPosition, std::clamp(2 * 50 + 10 - 2, 0, d.DispPoints - state.wave.DisplayWidth));

  // A switch-triggered record is shown on its trigger page.
  EXPECT_EQ(state.record.TriggerKind, 1);
  EXPECT_TRUE(form->menuScopePage->isChecked());
  EXPECT_EQ(form->StatusPanelText(2), "历史");
  EXPECT_EQ(form->PostedStatusText().rfind("显示历史数据:", 0), 0u);
  EXPECT_EQ(form->windowTitle().toStdString().rfind("Q--历史数据:", 0), 0u);
  EXPECT_NE(form->RunLogText().find("选中历史数据:"), std::string::npos);
  EXPECT_NE(form->RunLogText().find("触发类型为: 开关量通道第 0 号"), std::string::npos);
  EXPECT_NE(form->RunLogText().find(" 触发类型: 上升沿"), std::string::npos);
}

TEST_F(FormMainHistory, TheManagersRangeIsOpened) {
  auto form = Started();
  test::TestRecord t;
  t.compressBlocks = 3;
  t.compressRatio = 4;
  const std::string path = Record("F1.DAT", t);
  // In a ten-block file with blocks 7..9 compressed: the whole file keeps 10 blocks with the tail
  // at 7. The range 0..4 has no tail. The range 6..9 has 4 blocks with the tail at its second
  // block, and the trigger block reads 0. The end 42 is cut to block 9, which gives 3 blocks that
  // are all tail.
  struct Case {
    bool whole;
    int32_t begin, end;
    int32_t blocks, firstBlock, triggerBlock, compressed, compressStart;
  } cases[] = {
      {true, 0, 0, 10, 0, 3, 1, 7},
      {false, 0, 4, 5, 0, 3, 0, 0},
      {false, 6, 9, 4, 6, 0, 1, 1},
      {false, 7, 42, 3, 7, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.begin);
    ChooseInManager(path, c.whole, c.begin, c.end);
    form->menuSelectFaultClick();
    EXPECT_EQ(state.history.BlockCount, c.blocks);
    // The first sample is the first block's row 0 on channel 0, which shows the range's first
    // block was read.
    EXPECT_EQ(state.history.Samples.front(), test::TestWord(c.firstBlock, 0, 0));
    EXPECT_EQ(state.display.DispBlocks, c.blocks);
    EXPECT_EQ(state.display.DispTriggerBlock, c.triggerBlock);
    EXPECT_EQ(state.display.DispCompressed, c.compressed);
    if (c.compressed) {
      EXPECT_EQ(state.display.DispCompressStart, c.compressStart);
    }
  }
  // There is one manager showing per open, four in all.
  EXPECT_EQ(ui.PromptsOf(Kind::Modal).size(), 4u);
}

TEST_F(FormMainHistory, EveryShownPointIsCompressedExactlyWhenItsBlockIsInTheFilesCompressedTail) {
  auto form = Started();
  // Ten blocks of four rows, the last three (7..9) compressed 4 to 1.
  test::TestRecord t;
  t.compressBlocks = 3;
  t.compressRatio = 4;
  const int32_t tailStart = 7;
  const std::string path = Record("F1.DAT", t);
  struct Placement {
    const char* what;
    bool whole;
    int32_t begin, end;
  } const placements[] = {
      {"whole record", true, 0, 9},
      {"before the tail", false, 0, 6},
      {"straddling the tail's start", false, 5, 8},
      {"from the tail's start", false, 7, 9},
      {"wholly inside the tail", false, 8, 9},
      {"one block inside the tail", false, 9, 9},
  };
  for (const Placement& c : placements) {
    SCOPED_TRACE(c.what);
    ChooseInManager(path, c.whole, c.begin, c.end);
    form->menuSelectFaultClick();
    const DisplayDescriptor& d = state.display;
    ASSERT_EQ(d.DispPoints, (c.end - c.begin + 1) * 4);
    // Where the range's own compressed part starts, in its points.
    const int64_t start = std::max(tailStart - c.begin, 0) * 4;
    for (int64_t i = 0; i < d.DispPoints; ++i) {
      const int32_t block = c.begin + static_cast<int32_t>(i / 4);
      const bool compressed = block >= tailStart;
      const MarkPoint m = MapMarkPoint(d, state.config.NumSamp, state.config.MaxMultiFreq, i);
      ASSERT_EQ(m.InCompressedPart, compressed) << i;
      // A compressed point stands for the middle of its four samples.
      ASSERT_EQ(m.TimeIndex, compressed ? start + (i - start) * 4 + 2 : i) << i;
      uint16_t word = 0;
      // The sample read at each shown point is its block's row i%4, whether or not that point is
      // compressed.
      ASSERT_TRUE(ReadDisplayWord(d, LocatePoint(d, state.layout, state.config.NumSamp, 0, m.BufferPoint), word));
      ASSERT_EQ(word, test::TestWord(block, static_cast<int32_t>(i % 4), 0)) << i;
    }
    // This is the number of range blocks at or after the tail. For 5..8 it is 8-7+1 = 2; for 0..6
    // it is max(0,0) = 0.
    EXPECT_EQ(state.history.CompressedBlocks, std::max(c.end - std::max(c.begin, tailStart) + 1, 0));
  }
}

TEST_F(FormMainHistory, TheScreenStartsTwoPointsBeforeTheTriggerAtEveryRateAndTriggerSource) {
  auto form = Started();
  // The recorder stores a switch input's trigger as a row of its block and
  // an algorithm's, of every type, as a display point (the block counted at
  // the fastest rate); a manual record's trigger is its block's first row.
  struct Source {
    const char* what;
    int32_t kind, edge;
    bool inRows;
    int32_t offset;  // for multiplier 1; points scale with the multiplier
  } const sources[] = {
      {"manual", 0, 0, false, 0},
      {"switch input", 1, 3, true, 10},
      {"threshold algorithm (type 1)", 2, 1, false, 21},
      {"cycle algorithm (type 5)", 2, 5, false, 20},
  };
  for (const int32_t multi : {1, 2, 4}) {
    for (const Source& src : sources) {
      SCOPED_TRACE(std::string(src.what) + ", multiplier " + std::to_string(multi));
      test::TestRecord t;
      t.numSamp = 50;
      t.blocks = 40;
      t.preBlocks = 2;
      t.multiFreq = multi;
      t.triggerKind = src.kind;
      t.triggerEdge = src.edge;
      // A switch trigger is stored as a row. An algorithm's trigger is stored as points: the
      // offset times the multiplier, plus 1 when the multiplier is above 1. For the cycle
      // algorithm at 4 that is 20×4+1 = 81.
      t.triggerPoint = src.inRows ? src.offset : src.offset * multi + (multi > 1 ? 1 : 0);
      Open(*form, Record("F1.DAT", t));
      ASSERT_EQ(state.config.MaxMultiFreq, multi);
      const int32_t pointsPerRow = src.inRows ? multi : 1;
      // Two pre-trigger blocks of 50 rows at `multi` points per row, plus the trigger. For a
      // switch at multiplier 2: 200 + 10×2 = 220, so the screen starts at 218.
      const int32_t trigger = 2 * 50 * multi + t.triggerPoint * pointsPerRow;
      // This makes sure the expected start lies inside the scroll range, so no clamping hides a
      // wrong position.
      ASSERT_LE(trigger, state.display.DispPoints - state.wave.DisplayWidth);
      EXPECT_EQ(state.wave.XPosition, trigger - 2);
      EXPECT_EQ(form->HScrollBar_XPosition->value(), trigger - 2);
    }
  }
}

TEST_F(FormMainHistory, ASecondOpenKeepsTheOwnConfigurationAsideOnceAndRestoreBringsItBack) {
  auto form = Started();
  const int32_t ownNumSamp = state.config.NumSamp;
  test::TestRecord first;
  first.numSamp = 50;
  test::TestRecord second;
  second.card = "Recorder9";
  second.numSamp = 60;
  second.analog = 3;
  const auto settingsBefore = Settings();

  Open(*form, Record("F1.DAT", first));
  ASSERT_EQ(state.configInForce.TempConfigActive, 1);
  // The machine's own configuration is kept as raw `ConfigRecord` bytes from the first open.
  const std::vector<uint8_t> own = state.configInForce.OwnConfigRecord;
  ASSERT_EQ(own.size(), sizeof(ConfigRecord));
  Open(*form, Record("F2.DAT", second));
  EXPECT_EQ(state.config.CardNameText, "Recorder9");
  EXPECT_EQ(state.config.NumSamp, 60);
  // The second open does not replace the kept bytes with the first file's lent configuration.
  EXPECT_EQ(state.configInForce.OwnConfigRecord, own);
  EXPECT_EQ(form->menuSysParam->title().toStdString(), "临时参数(&P)");
  // A lent configuration is never saved as the machine's.
  EXPECT_EQ(Settings(), settingsBefore);

  form->menuRestoreConfigClick();
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_EQ(state.config.CardNameText, "OwnCard");
  EXPECT_EQ(state.config.NumSamp, ownNumSamp);
  EXPECT_EQ(form->menuSysParam->title().toStdString(), "系统参数(&P)");
  EXPECT_FALSE(form->menuRestoreConfig->isVisible());
  // Mended: the record no longer fits; commands that need history data must
  // not take it for shown.
  EXPECT_EQ(state.display.DispValid, 0);
  EXPECT_FALSE(form->menuSelectFault->isChecked());
  EXPECT_EQ(state.display.SelectFault, 0);
}

// What an open may change, taken before and after a refused one.
struct Snapshot {
  const uint16_t* samples;
  size_t words;
  int32_t blocks, valid;
  std::string comment, historyFile, card, caption, title;
  int32_t numSamp, temp, dispValid, dispBlocks, selectFault;
  bool checked;
  std::vector<uint8_t> own;
  std::string runLog;
};

Snapshot Take(const AppState& s, const TFormMain& form) {
  return {s.history.Samples.data(),
          s.history.Samples.size(),
          s.history.BlockCount,
          s.history.Valid,
          s.history.Comment,
          s.HistoryFilePath,
          s.config.CardNameText,
          s.configInForce.SysParamCaption,
          form.windowTitle().toStdString(),
          s.config.NumSamp,
          s.configInForce.TempConfigActive,
          s.display.DispValid,
          s.display.DispBlocks,
          s.display.SelectFault,
          form.menuSelectFault->isChecked(),
          s.configInForce.OwnConfigRecord,
          form.RunLogText()};
}

void ExpectSame(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_EQ(a.words, b.words);
  EXPECT_EQ(a.blocks, b.blocks);
  EXPECT_EQ(a.valid, b.valid);
  EXPECT_EQ(a.comment, b.comment);
  EXPECT_EQ(a.historyFile, b.historyFile);
  EXPECT_EQ(a.card, b.card);
  EXPECT_EQ(a.caption, b.caption);
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.numSamp, b.numSamp);
  EXPECT_EQ(a.temp, b.temp);
  EXPECT_EQ(a.dispValid, b.dispValid);
  EXPECT_EQ(a.dispBlocks, b.dispBlocks);
  EXPECT_EQ(a.selectFault, b.selectFault);
  EXPECT_EQ(a.checked, b.checked);
  EXPECT_EQ(a.own, b.own);
  EXPECT_EQ(a.runLog, b.runLog);
}

TEST_F(FormMainHistory, ATruncatedOrForeignFileIsRefusedAndNothingChanges) {
  // Bytes of a well-formed default record, which the cases cut short.
  const std::vector<uint8_t> good = test::BuildTestRecord(test::TestRecord{}).bytes;
  struct Case {
    const char* what;
    bool recordOnShow;  // a record was opened before
    std::vector<uint8_t> bytes;
    bool exists;
    // The file is damaged or removed after the manager checked it: the open
    // itself refuses it.
    bool afterCheck;
  } cases[] = {
      {"truncated, nothing on show", false, std::vector<uint8_t>(good.begin(), good.end() - 40), true, false},
      {"truncated, a record on show", true, std::vector<uint8_t>(good.begin(), good.end() - 40), true, false},
      {"foreign", true, std::vector<uint8_t>{'M', 'Z', 0x90, 0, 3, 0}, true, false},
      {"cut short after the check", true, std::vector<uint8_t>(good.begin(), good.end() - 40), true, true},
      {"removed after the check", true, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState own;
    platform::MemoryRegistry tree;
    auto form = Started(own, tree);
    if (c.recordOnShow) Open(*form, Record("F1.DAT"));
    const fs::path bad = dir / "F2.DAT";
    // Clears the file left by the previous case, so the "removed" case finds no file.
    fs::remove(bad);
    if (c.exists) test::WriteBytes(bad, c.bytes);
    const Snapshot before = Take(own, *form);
    const auto settingsBefore = Settings(tree);
    ui.prompts.clear();

    if (c.afterCheck) {
      // Replaces the manager dialog with a fixed choice. The file is not checked before the open,
      // so the open itself must refuse it.
      form->SetRecordFileManager([path = bad.string()] { return RecordOpenChoice{path, true, 0, 0}; });
      form->menuSelectFaultClick();
    } else {
      Open(*form, bad.string());
    }
    const auto boxes = ui.PromptsOf(Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "未选定有效文件");
    EXPECT_EQ(boxes[0].caption, "确定操作无效");
    // Each refusal shows exactly one box, with OK and Cancel buttons.
    EXPECT_EQ(boxes[0].buttons, platform::MsgButtons::OkCancel);
    // The manager names the file it checked last, whatever its verdict.
    Snapshot after = Take(own, *form);
    // Only a refusal by the manager's own check changes the named file, so that field alone is
    // taken from before.
    if (!c.afterCheck) after.historyFile = before.historyFile;
    ExpectSame(before, after);
    EXPECT_EQ(Settings(tree), settingsBefore);
  }
}

// Mended: a shown record whose file another program cut short ended the
// program at the next repaint that read a lost sample (SIGBUS).
TEST_F(FormMainHistory, AShownFileCutShortIsToldAndTheViewGoesOn) {
  auto form = Started();
  form->show();  // a hidden window does not repaint
  // Messages wait for the window to be on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  test::TestRecord t;
  t.numSamp = 1000;
  t.blocks = 40;
  t.preBlocks = 30;
  const std::string path = Record("F20251211080000.DAT", t);
  Open(*form, path);
  ASSERT_EQ(state.history.Valid, 1);
  // The samples are a view onto the file, so cutting the file changes what a repaint reads.
  ASSERT_TRUE(state.history.Samples.IsFileView());
  form->Timer2Timer();
  EXPECT_EQ(form->RunLogText().find("记录文件已被改变"), std::string::npos);

  // 100000 bytes is far short of 40 blocks of 1000 rows, and the trigger lies past the cut.
  fs::resize_file(path, 100000);
  // The screen stands on the trigger, far past the cut: every repaint
  // reads lost samples.
  state.wave.RepaintRequested = 1;
  form->Timer2Timer();
  const std::string notice = "记录文件已被改变: " + path;
  EXPECT_EQ(form->StatusPanelText(5), notice);
  const std::string log = form->RunLogText();
  const size_t first = log.find(notice);
  ASSERT_NE(first, std::string::npos);
  // Told once; the view keeps repainting, and the marks' readout of every
  // repaint waits behind the notice for its hold.
  for (int i = 1; i < PostedText::kMessageHoldTicks; ++i) {
    state.wave.RepaintRequested = 1;
    form->Timer2Timer();
    // Each tick still repaints and clears the request, so the view goes on after the failure.
    ASSERT_EQ(state.wave.RepaintRequested, 0) << "tick " << i;
    ASSERT_NE(form->PostedStatusText().find("△T="), std::string::npos) << "tick " << i;
    ASSERT_EQ(form->StatusPanelText(5), notice) << "tick " << i;
  }
  // The notice is written to the run log only once.
  EXPECT_EQ(form->RunLogText().find(notice, first + 1), std::string::npos);
  // Then the readout.
  form->Timer2Timer();
  EXPECT_NE(form->StatusPanelText(5).find("△T="), std::string::npos) << form->StatusPanelText(5);
}

TEST_F(FormMainHistory, NothingIsAskedWhileAcquiringOrChangedWhenTheDialogIsCancelled) {
  auto form = Started();
  const std::string path = Record("F1.DAT");
  for (int32_t run : {kRunRecording, kRunOscilloscope}) {
    // The run state is set directly, and the command asks nothing in either acquisition state.
    state.RunState = run;
    form->menuSelectFaultClick();
    EXPECT_TRUE(ui.prompts.empty());
  }
  state.RunState = kRunIdle;
  const Snapshot before = Take(state, *form);
  // The manager is cancelled, so nothing is opened and the snapshot must match.
  ui.AnswerModal(platform::kModalCancel);
  form->menuSelectFaultClick();
  ExpectSame(before, Take(state, *form));
  EXPECT_EQ(state.history.Valid, 0);
}

TEST_F(FormMainHistory, TheMenuItemAndToolButtonRunTheCommandAndTheMarkFollowsTheRecord) {
  auto form = Started();
  ASSERT_TRUE(form->menuSelectFault->isEnabled());
  ASSERT_TRUE(form->ToolButtonSelectFault->isEnabled());
  // A cancelled choice leaves the mark as it was, whatever the click did to it.
  ui.AnswerModal(platform::kModalCancel);
  // The click toggles the check, but a cancelled choice puts it back unchecked.
  form->menuSelectFault->trigger();
  EXPECT_EQ(ui.PromptsOf(Kind::Modal).size(), 1u);
  EXPECT_FALSE(form->menuSelectFault->isChecked());
  ChooseInManager(Record("F1.DAT"));
  // The tool button runs the same command, and a successful open sets the menu item's check.
  form->ToolButtonSelectFault->trigger();
  EXPECT_TRUE(form->menuSelectFault->isChecked());
  // Choosing again and cancelling keeps the record on show and its mark.
  ui.AnswerModal(platform::kModalCancel);
  form->menuSelectFault->trigger();
  EXPECT_TRUE(form->menuSelectFault->isChecked());
  EXPECT_EQ(state.display.DispValid, 1);
}

}  // namespace
