#include "acquisition/RecorderController.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "acquisition/ChannelLayout.h"
#include "acquisition/CompressedTailCheck.h"
#include "acquisition/ContinuousSave.h"
#include "acquisition/ContinuousSaving.h"
#include "acquisition/DriverErrors.h"
#include "acquisition/LostBlocks.h"
#include "acquisition/PrepareStart.h"
#include "acquisition/RecordCompletion.h"
#include "acquisition/SavePathChoice.h"
#include "acquisition/SaveWriter.h"
#include "acquisition/ScheduleSave.h"
#include "acquisition/VirtualAdFile.h"
#include "common/NumberFormat.h"
#include "platform/DayTime.h"
#include "platform/SystemMemory.h"
#include "platform/UiHost.h"
#include "platform/WriteFailure.h"
#include "records/ConfigCommands.h"
#include "records/RecordDraftRecovery.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"
#include "records/RecordWriter.h"

namespace quelvar {

namespace fs = std::filesystem;

namespace {

// Absolute, normal and without a trailing '/'; empty when `text` is empty
// or stays relative (no absolute ProgramDir to take it in).
std::string AbsoluteDirectory(const std::string& text, const std::string& programDir) {
  if (text.empty()) return {};
  fs::path path(text);
  if (path.is_relative()) {
    if (programDir.empty() || programDir.front() != '/') return {};
    path = fs::path(programDir) / path;
  }
  std::string normal = path.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// A virtual block is never paced faster than this.
constexpr int kMinVirtualTickMs = 5;

// The virtual card's spikes.
int Rand32767() { return std::rand() % 32768; }

// The virtual card's clock: monotonic, so a clock set back or summer time
// moves no block.
int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The continuous file's open and close reports: apart from the scheduled
// files' tags, which count up from 1.
constexpr uint64_t kContinuousTagBit = uint64_t{1} << 63;

// The files the status bar names while they are being finished.
constexpr size_t kFinishingFilesNamed = 3;

}  // namespace

bool UsableDirectory(const std::string& directory) {
  std::error_code ec;
  return !directory.empty() && fs::is_directory(directory, ec) && access(directory.c_str(), X_OK) == 0;
}

SaveDirectory ResolveSaveDirectory(const std::string& savePath, const std::string& programDir) {
  return ResolveSaveDirectory(savePath, programDir, UsableDirectory);
}

SaveDirectory ResolveSaveDirectory(const std::string& savePath, const std::string& programDir,
                                   const UsableDirectoryFn& usable) {
  const std::string saveDir = AbsoluteDirectory(savePath, programDir);
  if (!saveDir.empty() && usable(saveDir)) return {saveDir, savePath, {}};
  const std::string programDirectory = AbsoluteDirectory(programDir, programDir);
  // An empty SavePath, or the program directory itself, chose nothing else.
  const bool choseAnother = !savePath.empty() && saveDir != programDirectory;
  return {programDirectory, programDir, choseAnother ? savePath : std::string()};
}

RecorderController::RecorderController(AppState& state, RecorderPort& port)
    : state_(state), port_(port), now_(platform::NowDayCount), monotonicNs_(SteadyNs) {
  // Sinks exist before any run, so a stray block finds somewhere to report.
  BuildSinks();
  // An index says, once, why its save directory is not watched; it learns
  // that on a writer thread.
  recordIndexes_.SetNote(
      [this](const std::string& line) { port_.PostToWindowThread([this, line] { port_.AppendRunLog(line); }); });
  recorderIntake_ = IntakeEnv{
      .now = [this] { return now_(); },
      .processBlock =
          [this] {
            // The station's viewers get the block as it was filtered.
            if (state_.NetworkRole == kRoleStation && network_ != nullptr) network_->SendStationBlock();
            ProcessCurrentBlock();
          },
      .stopRun =
          [this] {
            NoteRecorderStop();
            port_.ToggleRecording();
          },
      .requestRepaint =
          [this] {
            if (port_.LiveDisplayOn()) state_.wave.RepaintRequested = 1;
          },
      .rand32767 = Rand32767,
      .monotonicNs = [this] { return monotonicNs_(); },
  };
  oscilloscopeIntake_ = IntakeEnv{
      .now = [this] { return now_(); },
      .processBlock =
          [this] {
            // The station's viewers get the raw snapshot first.
            if (state_.NetworkRole == kRoleStation && network_ != nullptr) network_->SendStationRawBlock();
            ProcessCurrentBlock();
          },
      .stopRun =
          [this] {
            NoteReplayEnd();
            port_.ToggleOscilloscope();
          },
      .requestRepaint = [] {},
      .rand32767 = Rand32767,
  };
}

// The window ended the writer and said what was left; without it (tests)
// the end is as bounded, but the port may be gone and nothing is said.
RecorderController::~RecorderController() {
  EndRecordWriters();
  if (!SaversIdle()) {
    // The end's wait is over and the saving thread is still in the disk:
    // it keeps its writer and savers to the process's end rather than
    // holding the end up (the files stay as the last completion left them).
    (void)saveWriter_.release();
    (void)continuousSaver_.release();
    (void)scheduleSaver_.release();
  }
}

const SaveDirectory& RecorderController::ResolveSaveDirectory() {
  const std::string savePath = state_.config.SavePath;
  const std::string programDir = state_.startup.ProgramDir;
  const std::string key = savePath + '\n' + programDir;
  const uint64_t sequence = ++resolutions_;
  heldKey_ = key;
  {
    std::lock_guard lock(follow_->wantedMutex);
    follow_->wanted = key;
  }
  // What the check reads is copied: a hung share may keep it past this.
  auto check = [key, sequence, savePath, programDir, usable = usableProbe_, enter = port_.SaveDirectoryEnterer(),
                follow = follow_] {
    SaveDirectoryAnswer answer{key, sequence, quelvar::ResolveSaveDirectory(savePath, programDir, usable), false, {}};
    if (!answer.directory.path.empty()) {
      // Only for the newest setting, one at a time: an older look that
      // answers late never takes the working directory back.
      std::lock_guard entering(follow->enterMutex);
      bool wanted = false;
      {
        std::lock_guard lock(follow->wantedMutex);
        wanted = follow->wanted == key;
      }
      if (wanted) {
        answer.entered = true;
        answer.enterRefusal = enter(answer.directory.path);
      }
    }
    return answer;
  };
  auto late = [this](const SaveDirectoryAnswer& answer) {
    port_.PostToWindowThread([this, answer] { TakeSaveDirectoryAnswer(answer, true); });
  };
  const platform::CheckAnswer<SaveDirectoryAnswer> answer = resolveChecks_.Run(key, check, saveCheckWait_, late);
  if (answer.result) {
    TakeSaveDirectoryAnswer(*answer.result, false);
  } else if (answeredKey_ != key || !saveDirectoryResolved_) {
    // No answer yet (a hung share): the records go to the chosen directory
    // by its full path, and the writer says what fails there; the answer
    // is taken when it comes.
    const std::string saveDir = AbsoluteDirectory(savePath, programDir);
    saveDirectory_ = saveDir.empty()
                         ? quelvar::ResolveSaveDirectory(savePath, programDir, [](const std::string&) { return false; })
                         : SaveDirectory{saveDir, savePath, {}};
    answeredKey_.clear();
    blockSinks_.saveDirectory = saveDirectory_.path;
  }
  saveDirectoryResolved_ = true;
  return saveDirectory_;
}

void RecorderController::TakeSaveDirectoryAnswer(const SaveDirectoryAnswer& answer, bool late) {
  // An older look, or one at a setting since changed, says nothing of now.
  if (answer.sequence <= answerTaken_ || answer.key != heldKey_) return;
  answerTaken_ = answer.sequence;
  const std::string before = saveDirectory_.path;
  saveDirectory_ = answer.directory;
  answeredKey_ = answer.key;
  blockSinks_.saveDirectory = saveDirectory_.path;
  if (saveDirectory_.missing != missingSaveDirectoryLogged_) {
    missingSaveDirectoryLogged_ = saveDirectory_.missing;
    if (!saveDirectory_.missing.empty()) {
      port_.AppendRunLog(SaveDirectoryMissingLogText(saveDirectory_.missing));
      // Whoever resolved has said what it had: the status bar hears it now.
      if (late) port_.PostStatusText(SaveDirectoryMissingStatusText(saveDirectory_.missing));
    }
  }
  // The records go there by their full path whatever the outcome; only the
  // file dialogs' start depends on it.
  if (answer.entered && !answer.enterRefusal.empty()) {
    port_.AppendRunLog(SaveDirectoryNotEnteredText(saveDirectory_.path, answer.enterRefusal));
  }
  // The start-up recovered the drafts of the directory it was told; the
  // records' directory found late is recovered too.
  if (late && draftRecoveryAsked_ && saveDirectory_.path != before) RecoverRecordDrafts(saveDirectory_.path);
}

const std::string& RecorderController::SaveDirectoryPath() {
  if (!saveDirectoryResolved_) ResolveSaveDirectory();
  return saveDirectory_.path;
}

void RecorderController::BeginRecorderRun(double now) {
  ResolveSaveDirectory();
  AcquisitionState& a = state_.acq;
  a.RunStartTime = now;
  a.BlocksReceived = 0;
  state_.record.FloodCount = 0;
  state_.record.FloodWindowStart = now;
  state_.display.SelectFault = 0;
  state_.history.Comment = "实时波形";
  state_.display.DispValid = 0;
  a.BufferLayoutValid = 0;
}

SaveWriter& RecorderController::SavingThread() {
  if (!saveWriter_) {
    auto handler = [this](const SaveReport& report) { SaveReported(report); };
    // On the writer's thread: the reports are handed over on the window's.
    auto wake = [this] {
      port_.PostToWindowThread([this] {
        if (saveWriter_) saveWriter_->DeliverReports();
      });
    };
    saveWriter_ =
        std::make_unique<SaveWriter>(SaveWriter::Mode::Threaded, handler, wake,
                                     savePendingBytes_ > 0 ? savePendingBytes_ : SaveWriter::kMaxPendingBytes);
    if (saveWriterMade_) saveWriterMade_(*saveWriter_);
  }
  return *saveWriter_;
}

void RecorderController::PrepareSavers() {
  runSavers_ = true;
  SavingThread();
  const LiveConfig& c = state_.config;
  const AcquisitionState& a = state_.acq;
  if (a.ScheduledSaveActive && !scheduleSaver_) scheduleSaver_ = std::make_unique<ScheduleSaveObj>();
  // The block copies the savers need are made now, not as the first blocks come.
  if (state_.saving.idContinuousSave || a.ScheduledSaveActive) {
    const double blocksPerSecond = c.NumSamp > 0 ? c.ChannelRate / static_cast<double>(c.NumSamp) : 0.0;
    ReserveSaveCopies(*saveWriter_, c.NumChn, c.NumSamp, blocksPerSecond);
  }
}

bool RecorderController::OpenContinuousSaving(platform::UiHost& ui) {
  const ContinuousSaveQuestion question = AskContinuousSave(state_);
  const std::string& what = state_.startup.WindowWord;
  if (ui.MessageBox(question.text, question.caption, platform::MsgButtons::OkCancel) != platform::MsgResult::Ok) {
    // The preparation's "初始化AD板..." must not stand as if the card were starting.
    port_.PostStatusText("提示：连续保存已取消，" + what + "未启动");
    return false;
  }
  if (!continuousSaver_) continuousSaver_ = std::make_unique<ContinuousSave>();
  continuousTag_ = kContinuousTagBit | ++continuousRuns_;
  SaveWriter& writer = SavingThread();
  // The file is opened on the saving thread, never on this one (a hung share
  // never answers an open), and after every file given to it before, so it
  // never overtakes the last run's closing (it may even be the same file).
  const bool lastRunFinishing = !writer.Idle();
  // The last run's outcome is said before this one's.
  if (!lastRunFinishing) writer.DeliverReports();
  const std::string directory = SaveDirectoryPath();
  std::optional<std::string> refusal;
  startOpenRefusal_ = &refusal;  // an inline writer reports within the open
  quelvar::OpenContinuousSaving(state_, *continuousSaver_, writer, directory, now_(), continuousTag_);
  // With the thread free the start waits a moment for the open, so that on a
  // disk that answers a refused file ends the start as it always did; past
  // that moment, or behind the last run's files, the run goes on and a late
  // refusal stops it, saying why. A save directory whose look is still in
  // the disk (a hung share) will not answer the open either: no wait then.
  const bool directoryAnswers = !resolveChecks_.Running(heldKey_);
  if (!lastRunFinishing && directoryAnswers &&
      writer.WaitIdleUntil(std::chrono::steady_clock::now() + continuousOpenWait_)) {
    writer.DeliverReports();
  }
  startOpenRefusal_ = nullptr;
  if (refusal) {
    const std::string file = (fs::path(directory) / state_.saving.ContinuousSaveFile).string();
    ui.MessageBox(platform::WriteFailureBoxText("打开连续保存文件失败！", file, *refusal), "出错提示",
                  platform::MsgButtons::Ok);
    if (!refusal->empty()) port_.AppendRunLog("\r\n" + *refusal);
    port_.PostStatusText(ContinuousOpenFailureText(what, *refusal));
    return false;
  }
  continuousThisRun_ = true;
  port_.AppendRunLog(ContinuousSaveStartLine(state_));
  if (lastRunFinishing) port_.AppendRunLog(kContinuousOpensAfterLastRunText);
  return true;
}

void RecorderController::AbandonContinuousFile() {
  if (!continuousThisRun_ || !continuousSaver_) return;
  continuousThisRun_ = false;
  if (saveWriter_) {
    saveWriter_->Close(*continuousSaver_);
  } else if (continuousSaver_->IsOpen()) {
    continuousSaver_->Close();
  }
}

void RecorderController::BuildSinks() {
  blockSinks_ = BlockReporter{
      .runLog = [this](const std::string& line) { port_.AppendRunLog(line); },
      .runLogLength = [this] { return port_.RunLogLength(); },
      .clearRunLog = [this] { port_.ClearRunLog(); },
      .elapsedTime = [this](const std::string& text) { port_.PostElapsedTimeText(text); },
      .statusPanel = [this](int panel, const std::string& text) { port_.SetStatusPanelText(panel, text); },
      .finishFaultRecord = [this] { FinishFaultRecord(); },
      .continuousSaver = continuousSaver_.get(),
      .scheduleSaver = scheduleSaver_.get(),
      .saveDirectory = saveDirectory_.path,
      .liveDisplay = [this] { return port_.LiveDisplayOn(); },
      .sequenceReadout = [this](const std::string& text, bool atOnce) { port_.PostReadoutText(text, atOnce); },
      .saveWriter = saveWriter_.get(),
      .compositeValues = [this](const uint16_t* block) { port_.ShowCompositeValues(block); },
      .statusText = [this](const std::string& text) { port_.PostStatusText(text); },
  };
}

void RecorderController::NoteReplayEnd() {
  const LiveConfig& c = state_.config;
  // The block limit stops only runs that do not replay.
  if (c.SimulateAD && c.SimulateType == 1) stopReason_ = ReplayEndText(state_.acq.Replay);
}

void RecorderController::NoteRecorderStop() {
  const LiveConfig& c = state_.config;
  // A replay ignores the block limit: it stops only at its file's end.
  stopReason_ = c.SimulateAD && c.SimulateType == 1 ? ReplayEndText(state_.acq.Replay) : BlockLimitStopText(c.EndBlock);
}

std::string RecorderController::TakeStopReason() { return std::exchange(stopReason_, {}); }

std::vector<std::string> RecorderController::StartWarnings() const { return StartWarningsWith(SaveDirectoryWarning()); }

std::vector<std::string> RecorderController::StartWarningsWith(std::optional<std::string> save) const {
  std::vector<std::string> warnings;
  // The algorithms a refused value keeps out of this run.
  if (!state_.plan.LeftOutText.empty()) warnings.push_back(state_.plan.LeftOutText);
  if (!saveDirectory_.missing.empty()) warnings.push_back(SaveDirectoryMissingStatusText(saveDirectory_.missing));
  // A viewer's layout and ratio come with the station's configuration, later.
  if (state_.NetworkRole != kRoleViewer) {
    if (save) warnings.push_back(std::move(*save));
    if (std::optional<std::string> tail = CompressedTailWarning(state_)) warnings.push_back(std::move(*tail));
  }
  return warnings;
}

void RecorderController::SayRunStarted(const std::string& what) {
  std::optional<std::string> save;
  if (state_.NetworkRole != kRoleViewer) {
    auto late = [this](const std::optional<std::string>& warning) {
      if (!warning) return;
      port_.PostToWindowThread([this, warning = *warning] {
        port_.PostStatusText(warning);
        port_.AppendRunLog(warning);
      });
    };
    // While an earlier check of the directory is still in the disk no other
    // is made: that one says its own warning when it comes.
    save = startChecks_.Run(saveDirectory_.path, SaveDirectoryCheck(), saveCheckWait_, std::move(late))
               .result.value_or(std::nullopt);
  }
  port_.PostStatusText(StartedStatusText(what, StartWarningsWith(save)));
  // The status bar holds it five seconds; the run log keeps it.
  if (save) port_.AppendRunLog(*save);
}

void RecorderController::WaitForSaveDirectoryCheck() {
  resolveChecks_.WaitAll();
  startChecks_.WaitAll();
  viewNameChecks_.WaitAll();
  manualSaveChecks_.WaitAll();
  // The answers they posted are the window's.
}

std::optional<std::string> RecorderController::SaveDirectoryWarning() const {
  if (state_.NetworkRole == kRoleViewer) return std::nullopt;
  return SaveDirectoryCheck()();
}

std::function<std::optional<std::string>()> RecorderController::SaveDirectoryCheck() const {
  // The save-path check's warnings, named as it names the directory: the
  // directory may have become read-only, or its file system filled, since
  // the path was chosen. A directory that takes no file is said alone. What
  // it reads is copied: a thread of its own may make it.
  return [directory = saveDirectory_.path + "/", recordBytes = LargestRecordBytes(state_.config), probe = createProbe_,
          space = availableBytes_] {
    if (std::optional<std::string> refused = SavePathWriteWarning(directory, probe)) return refused;
    return SavePathSpaceWarning(directory, recordBytes, space);
  };
}

void RecorderController::WireRun() {
  stopReason_.clear();
  BuildSinks();
  ++runsWired_;
}

void RecorderController::DrainSavers() {
  if (!saveWriter_) return;
  if (!securing_) {
    // Never a wait while the program runs: what the thread has told so far
    // is said now, the rest as it comes.
    saveWriter_->DeliverReports();
    return;
  }
  // The program's end: bounded however slow the disk.
  const auto now = std::chrono::steady_clock::now();
  if (!saverEnd_) saverEnd_ = now + saverEndWait_;
  if (!saverBlocksDropped_) {
    const auto blocksEnd = *saverEnd_ - std::min(saverEndWait_, std::chrono::milliseconds(kSaveWriterCloseShare));
    if (saveWriter_->DrainUntil(blocksEnd)) return;
    saverBlocksDropped_ = true;
    // A stop made before the end left closes alone: nothing dropped to say.
    if (const int dropped = saveWriter_->DropPendingBlocks(); dropped > 0) {
      SaySaverLoss(SaveBlocksDroppedText(dropped));
    }
  }
  if (!saveWriter_->DrainUntil(*saverEnd_)) SaySaverFilesUnfinished();
}

void RecorderController::WaitForSavers() {
  if (saveWriter_) saveWriter_->Drain();
}

void RecorderController::SaveReported(const SaveReport& report) {
  switch (report.kind) {
    case SaveReport::Kind::Closed:
      // A file whose open was refused said so then, and one the program's end
      // dropped before it was opened has nothing to say: its close tells nothing.
      if ((report.tag & kContinuousTagBit) == 0 || report.tag == refusedContinuousTag_) return;
      if (!report.ok && report.blocksWritten == 0 && report.reason.empty()) return;
      port_.PostStatusText(ContinuousCloseText(report.ok, report.blocksWritten));
      if (!report.reason.empty()) port_.AppendRunLog("\r\n" + report.reason);
      return;
    case SaveReport::Kind::Reached: {
      std::erase_if(finishing_, [&](const Finishing& f) { return f.mark <= report.tag; });
      HoldBacklogText();
      // Between runs the copies' memory goes back, as the thread is done.
      if (finishing_.empty() && !runSavers_ && saveWriter_) saveWriter_->ReleaseCopies();
      return;
    }
    case SaveReport::Kind::OpenFailed:
      if ((report.tag & kContinuousTagBit) != 0) {
        refusedContinuousTag_ = report.tag;
        if (startOpenRefusal_ != nullptr && report.tag == continuousTag_) {
          // Within the start's moment: the start ends, saying why.
          *startOpenRefusal_ = report.reason;
          return;
        }
        if (!report.reason.empty()) port_.AppendRunLog("\r\n" + report.reason);
        const std::string why = ContinuousOpenLateFailureText(report.reason);
        if (report.tag == continuousTag_ && continuousThisRun_ && state_.RunState == kRunRecording) {
          // The run whose file it is stops itself, saying why.
          stopReason_ = why;
          port_.ToggleRecording();
        } else {
          port_.PostStatusText(why);
        }
        return;
      }
      break;
    case SaveReport::Kind::AppendFailed:
      break;
  }
  HandleSaveReport(
      report, [this](const std::string& line) { port_.AppendRunLog(line); },
      [this](const std::string& text) { port_.PostStatusText(text); }, scheduleSaver_.get());
}

bool RecorderController::SaversIdle() { return !saveWriter_ || saveWriter_->Idle(); }

void RecorderController::SaySaverLoss(const std::string& text) {
  port_.AppendRunLog("\r\n 警告：" + text);
  // The run log's window is closing.
  std::fputs(("quelvar: " + text + "\n").c_str(), stderr);
}

void RecorderController::SaySaverFilesUnfinished() {
  if (saverFilesUnfinished_) return;
  saverFilesUnfinished_ = true;
  SaySaverLoss(kSaveFilesUnfinishedText);
}

void RecorderController::CloseScheduledSaving() {
  if (!state_.acq.ScheduledSaveActive) return;
  if (scheduleSaver_ && saveWriter_) {
    for (std::string& file : scheduleSaver_->ActiveFiles()) stoppingFiles_.push_back(std::move(file));
    scheduleSaver_->CloseAll(*saveWriter_);
  }
  state_.acq.ScheduledSaveActive = 0;
}

void RecorderController::LendReplayConfig(bool keepLentCaption) {
  const LiveConfig& c = state_.config;
  if (!(c.SimulateAD && c.SimulateType == 1)) return;
  auto record = std::make_unique<ConfigRecord>();
  if (!ReadRecordConfig(c.SimulateFile, *record)) return;
  // Refused, with its name, when the file is opened for the run.
  if (!ConfigRecordNumberProblem(*record).empty()) return;
  const ConfigInForce& f = state_.configInForce;
  const bool keep = keepLentCaption && f.TempConfigActive == 1;
  EnterTemporaryConfig(state_, *record, keep ? f.SysParamCaption : std::string(kTemporaryConfigCaption));
  port_.ConfigurationLent();
}

bool RecorderController::PrepareRunBuffers(platform::UiHost& ui, bool recorderRun) {
  platform::UiHost* host = &ui;
  const StartReporter report{[this](const std::string& line) { port_.AppendRunLog(line); },
                             [this](const std::string& text) { port_.PostStatusText(text); },
                             [host](const std::string& text, const std::string& caption) {
                               host->MessageBox(text, caption, platform::MsgButtons::OkCancel);
                             },
                             [this](int panel, const std::string& text) { port_.SetStatusPanelText(panel, text); },
                             [this] { port_.RebuildDisplayLayout(); }};
  return PrepareStart(state_, recorderRun, report);
}

bool RecorderController::PrepareRun(platform::UiHost& ui, bool recorderRun, const std::string& lentConfigLine) {
  LiveConfig& c = state_.config;
  LendReplayConfig(false);
  if (state_.configInForce.TempConfigActive == 1) {
    port_.AppendRunLog(lentConfigLine);
    if (!(c.SimulateAD && c.SimulateType != 0)) {
      PutOwnConfigBack(state_);
      port_.ConfigurationLent();
    }
  }
  std::function<float(int32_t, int32_t)> channelFrq;
  if (AdChannelFrqFn f = state_.driver.Entries.ChannelFrq) {
    channelFrq = [f](int32_t n, int32_t frq) { return f(n, frq); };
  }
  ComputeChannelLayout(c, state_.layout, state_.driver.CardMaxSwitchChannels,
                       state_.configInForce.TempConfigActive == 1, channelFrq);
  if (state_.driver.DriverUsable == 0 && c.SimulateAD == 0) {
    port_.PostStatusText("未安装AD板驱动程序!");
    return false;
  }
  port_.PostStatusText("初始化AD板...");
  if (!PrepareRunBuffers(ui, recorderRun)) {
    port_.PostStatusText("系统参数设置错误!");
    return false;
  }
  return true;
}

bool RecorderController::PrepareVirtualCard(bool logRefusal) {
  LiveConfig& c = state_.config;
  // Without the driver's rate entry the nominal rate stands, lent configuration or not.
  if (state_.driver.Entries.ChannelFrq == nullptr) c.ChannelRate = static_cast<float>(c.FrqSamp);
  if (std::isnan(c.ChannelRate) || c.ChannelRate < 0.0f) c.ChannelRate = 1.0f;
  if (c.SimulateType != 0) {
    std::string refusal;
    if (!OpenVirtualAdFile(c.SimulateFile, c, state_.acq.Replay, refusal)) {
      port_.PostStatusText(refusal);
      if (logRefusal) port_.AppendRunLog(refusal);
      return false;
    }
  }
  port_.PostStatusText("虚拟的AD板准备工作...");
  // The first block counts the sequence word up to 0.
  state_.acq.CurrentBlock()[0] = 0xFFFF;
  return true;
}

bool RecorderController::StartVirtualCard() {
  const LiveConfig& c = state_.config;
  if (!PrepareVirtualCard(false)) return false;
  int interval = c.SimulateInterval > 0 ? c.SimulateInterval : TruncToInt32(1000.0 / c.ChannelRate * c.NumSamp);
  interval = c.MaxBlock == 1 ? c.QuelvarDispFrq : std::max(interval, kMinVirtualTickMs);
  interval = std::max(interval, 1);
  // A recording run's card makes a block each interval by the clock, late
  // ticks or not; snapshots come one a tick.
  StartVirtualCardPace(state_.acq.VirtualPace, monotonicNs_(), c.MaxBlock == 1 ? 0 : int64_t{interval} * 1000000);
  port_.StartBlockTimer(interval);
  return true;
}

// The driver's reason for a failure when it can give one, else the plain text.
std::string RecorderController::DriverFailureText(const std::string& reasonPrefix, const std::string& plain) const {
  const AdDriver& d = state_.driver.Entries;
  return d.GetLastADError != nullptr ? reasonPrefix + DriverErrorText(d.GetLastADError()) : plain;
}

// The real card's initialisation and its rate layout; false (said) when the
// card refuses.
bool RecorderController::InitialiseRealCard(const std::string& reasonPrefix) {
  const LiveConfig& c = state_.config;
  const AdDriver& d = state_.driver.Entries;
  if (d.Initial(c.IOBase, c.IRQNum, c.PhysAddr, 0) == 0) {
    port_.PostStatusText(DriverFailureText(reasonPrefix, "AD板初始化错误!"));
    return false;
  }
  if (d.SetMultiFreq != nullptr) d.SetMultiFreq(c.NumVChn, state_.layout.MultiFreqTable.data());
  return true;
}

// The real card's PID set-up and the channel rate it then delivers.
void RecorderController::SetUpPidAndChannelRate() {
  LiveConfig& c = state_.config;
  const AdDriver& d = state_.driver.Entries;
  int32_t analogForRate = c.Analog_Num;
  if (c.PIDEnable) {
    // The PID entries come with a PID-mode driver; a missing one is skipped.
    if (d.InitialDA != nullptr) d.InitialDA(c.IOBaseDA, c.DANumChn, c.DABit, c.IOBaseIO);
    if (d.SetupPID != nullptr) {
      d.SetupPID(c.PIDMode, c.DAEnable, c.ADiChn, c.DAiChn, c.SV, c.M, c.Kp, state_.acq.PidPeriodMs, c.Ti, c.Td);
    }
    analogForRate = c.Analog_Num - c.DANumChn;
  } else if (state_.startup.PidMode && d.DisablePID != nullptr) {
    d.DisablePID();
  }
  c.ChannelRate = d.ChannelFrq(analogForRate, c.FrqSamp);
  if (c.OnlineResamp) c.ChannelRate /= static_cast<float>(c.ResampNum);
  if (std::isnan(c.ChannelRate) || c.ChannelRate < 0.0f) c.ChannelRate = 1.0f;
}

bool RecorderController::StartRealCard() {
  LiveConfig& c = state_.config;
  const AdDriver& d = state_.driver.Entries;
  if (!InitialiseRealCard("AD板初始化错误,原因：")) return false;
  const bool interrupt = c.MaxBlock > 1;
  if (interrupt && d.RegisterNotify != nullptr) {
    d.RegisterNotify(1, port_.DriverNotifyTarget(), platform::kWmKeyUp, platform::kNotifyKeyCode, 0);
  }
  SetUpPidAndChannelRate();
  port_.PostStatusText("AD板准备工作...");
  state_.acq.BlockTime = now_();
  const auto rows = static_cast<uint32_t>(DeliveredRows(c));
  int32_t started = 0;
  if (interrupt) {
    if (d.StartIntr != nullptr) {
      started = d.StartIntr(c.NumBuf, rows, static_cast<uint16_t>(c.BegChn), static_cast<uint16_t>(c.NumChn),
                            static_cast<uint32_t>(c.FrqSamp), static_cast<uint32_t>(c.StartParam), c.AmpGain);
    }
  } else if (d.StartSnapshot != nullptr) {
    started = d.StartSnapshot(c.NumBuf, 4 * rows, static_cast<uint16_t>(c.BegChn), static_cast<uint16_t>(c.NumChn),
                              static_cast<uint32_t>(c.FrqSamp), static_cast<uint32_t>(c.StartParam), c.AmpGain, 0);
    if (started != 0) port_.StartBlockTimer(std::max(c.QuelvarDispFrq, 1));
  }
  if (started == 0) {
    port_.PostStatusText(DriverFailureText("AD板启动错误,原因:", "AD板启动错误!"));
    if (interrupt && d.RegisterNotify != nullptr) d.RegisterNotify(1, nullptr, 0, 0, 0);
    return false;
  }
  return true;
}

bool RecorderController::StartRecorderCard() { return state_.config.SimulateAD ? StartVirtualCard() : StartRealCard(); }

bool RecorderController::StartOscilRealCard() {
  LiveConfig& c = state_.config;
  const AdDriver& d = state_.driver.Entries;
  if (!InitialiseRealCard("AD板初始化错误,原因:")) return false;
  // Snapshots only: no block notifications are wanted.
  SetUpPidAndChannelRate();
  port_.PostStatusText("AD板准备工作...");
  const auto rows = static_cast<uint32_t>(DeliveredRows(c));
  const int32_t started =
      d.StartSnapshot != nullptr
          ? d.StartSnapshot(c.NumBuf, 4 * rows, static_cast<uint16_t>(c.BegChn), static_cast<uint16_t>(c.NumChn),
                            static_cast<uint32_t>(c.FrqSamp), static_cast<uint32_t>(c.StartParam), c.AmpGain, 0)
          : 0;
  if (started == 0) {
    port_.PostStatusText(DriverFailureText("AD板启动错误,原因:", "AD板启动错误!"));
    return false;
  }
  return true;
}

bool RecorderController::StartOscilloscopeCard() {
  if (!(state_.config.SimulateAD ? PrepareVirtualCard(true) : StartOscilRealCard())) return false;
  port_.StartBlockTimer(std::max(state_.oscilTool.Interval, 1));
  return true;
}

void RecorderController::StopRecorderCard() {
  port_.StopBlockTimer();
  if (state_.NetworkRole != kRoleViewer) StopRealCard();
  // An episode of lost blocks still open is said with its count.
  const LiveConfig& c = state_.config;
  const double blockSeconds = c.ChannelRate > 0.0f ? c.NumSamp / static_cast<double>(c.ChannelRate) : 0.0;
  EndQuietLostEpisode(state_.acq, blockSeconds, true,
                      {[this](const std::string& line) { port_.AppendRunLog(line); }, {}});
}

void RecorderController::StopOscilloscopeCard() {
  const LiveConfig& c = state_.config;
  if (!c.SimulateAD) {
    const AdDriver& d = state_.driver.Entries;
    if (d.StopIntr != nullptr) d.StopIntr();
    if (c.PIDEnable && d.DisablePID != nullptr) d.DisablePID();
  }
  port_.StopBlockTimer();
}

bool RecorderController::BlockTimerTakesBlocks() const {
  const LiveConfig& c = state_.config;
  return state_.RunState == kRunRecording && (c.SimulateAD || (c.MaxBlock == 1 && !state_.acq.OscilPaused));
}

bool RecorderController::NotificationsOverdue() {
  AcquisitionState& a = state_.acq;
  // A viewer's blocks come over the network: it never started the card.
  if (state_.RunState != kRunRecording || state_.NetworkRole == kRoleViewer || state_.config.SimulateAD != 0) {
    return false;
  }
  if (a.NotifyWatchdog > 3 && state_.config.MaxBlock > 1) return true;
  a.NotifyWatchdog += 1;
  return false;
}

int RecorderController::TakeBlocks() {
  FollowIntakeHold();
  // The blocks stay with the card: none is taken, none is seen as lost here.
  if (intakeHeld_) return 0;
  const int taken = IntakeBlocks(state_, recorderIntake_);
  // Painted at the interface timer's next tick, never here.
  port_.RequestSecondDisplayRepaint();
  return taken;
}

OscilloscopeTick RecorderController::TakeOscilloscopeBlock() {
  OscilloscopeTick tick;
  tick.blockTaken = IntakeOscilloscopeBlock(state_, oscilloscopeIntake_);
  const LiveConfig& c = state_.config;
  VirtualAdReplay& replay = state_.acq.Replay;
  // Played out, or closed by a block that could not be read.
  if (c.SimulateAD && c.SimulateType == 1 &&
      (!VirtualAdReplayOpen(replay) || replay.VirtualAdBlocksRead >= replay.VirtualAdBlocks)) {
    CloseVirtualAdFile(replay);
    NoteReplayEnd();
    tick.replayEnded = true;
  }
  return tick;
}

void RecorderController::ProcessCurrentBlock() {
  if (state_.RunState != kRunIdle && network_ != nullptr) {
    network_->SendControllerBlockFrame(state_.acq.CurrentBlock()[0]);
  }
  ProcessBlock(state_, now_(), blockSinks_);
}

void RecorderController::ProcessTakenBlock() {
  ProcessCurrentBlock();
  if ((state_.RunState == kRunRecording && port_.LiveDisplayOn()) || state_.RunState == kRunOscilloscope) {
    state_.wave.RepaintRequested = 1;
  }
  port_.RequestSecondDisplayRepaint();
}

void RecorderController::StopRealCard() {
  const LiveConfig& c = state_.config;
  if (c.SimulateAD) return;
  const AdDriver& d = state_.driver.Entries;
  if (d.StopIntr != nullptr) d.StopIntr();
  if (c.PIDEnable && d.DisablePID != nullptr) d.DisablePID();
  if (d.RegisterNotify != nullptr) d.RegisterNotify(1, nullptr, 0, 0, 0);
}

void RecorderController::CompleteRecordAtStop() {
  RecordState& r = state_.record;
  const AcquisitionState& a = state_.acq;
  if (!r.Recording) return;
  r.LastBlock = a.RingCompressing == 0 && r.CompressCarry != 0 ? a.RingWriteBlock : a.RingWriteBlock - 1;
  if (r.LastBlock < 0) r.LastBlock += a.RingBlocks;
  if (r.PostBlocks + r.CompressBlocks > r.BlocksDone) r.CompressBlocks = std::max(r.BlocksDone - r.PostBlocks, 0);
  r.Recording = 0;
  MarkRecordLoss(state_, [this](const std::string& line) { port_.AppendRunLog(line); });
  FinishFaultRecord();
}

bool RecorderController::CloseContinuousSaving() {
  if (!continuousThisRun_ || !continuousSaver_) return false;
  continuousThisRun_ = false;
  if (!saveWriter_) {
    port_.PostStatusText(quelvar::CloseContinuousSaving(*continuousSaver_));
    if (!continuousSaver_->Error().empty()) port_.AppendRunLog("\r\n" + continuousSaver_->Error());
    return true;
  }
  // The file is finished (its syncs and its backup's copy) on the saving
  // thread; its outcome comes back as a report (SaveReported).
  // A file whose open was refused is not named as being written.
  if (refusedContinuousTag_ != continuousTag_) stoppingFiles_.push_back(state_.saving.ContinuousSaveFile);
  saveWriter_->Close(*continuousSaver_, continuousTag_);
  if (securing_) {
    // The program's end: within what the end allows.
    if (!saverEnd_) saverEnd_ = std::chrono::steady_clock::now() + saverEndWait_;
    if (!saveWriter_->DrainUntil(*saverEnd_)) SaySaverFilesUnfinished();
  }
  return true;
}

void RecorderController::FinishRunSaving() {
  runSavers_ = false;
  std::vector<std::string> files = std::exchange(stoppingFiles_, {});
  // At the program's end the closes were waited for, within its bound.
  if (!saveWriter_ || securing_) return;
  if (files.empty() && saveWriter_->Idle()) {
    saveWriter_->ReleaseCopies();
    return;
  }
  // Held from now: the mark may come back at once (a writer without a thread).
  finishing_.push_back({++marksGiven_, std::move(files)});
  HoldBacklogText();
  saveWriter_->Mark(marksGiven_);
}

RecordWriter& RecorderController::Writer() {
  if (!recordWriter_) {
    RecordWriterLimits limits = recordWriterLimits_;
    if (!recordWriterLimitsGiven_) limits.memoryBytes = RecordMemoryLimit(platform::ReadPhysicalMemory().availableKB);
    recordWriter_ = std::make_unique<RecordWriter>(recordIndexes_, limits, recordsNotOnDisk_);
    if (recordWriterMade_) recordWriterMade_(*recordWriter_);
  }
  return *recordWriter_;
}

void RecorderController::RecoverRecordDrafts(const std::string& directory) {
  if (directory.empty()) return;
  draftRecoveryAsked_ = true;
  // Once a directory: a directory answered late may be the one told first.
  if (std::find(draftsRecovered_.begin(), draftsRecovered_.end(), directory) != draftsRecovered_.end()) return;
  draftsRecovered_.push_back(directory);
  Writer().StartTask([this, directory](RecordFileNamer& namer, const std::function<bool()>& ending) {
    // Each line as its draft is done: thousands on a slow share take long.
    quelvar::RecoverRecordDrafts(directory, namer, ending, [this](const RecoveredDraft& draft) {
      port_.PostToWindowThread([this, line = RecoveredDraftLogText(draft)] { port_.AppendRunLog(line); });
    });
    if (!ending()) platform::RemoveAbandonedProbeFiles(directory);
  });
}

void RecorderController::WriteManualRecord(ManualSaveJob job) {
  auto shared = std::make_shared<ManualSaveJob>(std::move(job));
  // Run once, at the end too (End runs a task not yet run): the user asked
  // for this file.
  Writer().StartTask([this, shared](RecordFileNamer&, const std::function<bool()>&) {
    ManualSaveOutcome outcome = WriteManualSave(*shared, recordIndexes_);
    port_.PostToWindowThread([this, outcome = std::move(outcome)] {
      if (!outcome.runLogLine.empty()) port_.AppendRunLog(outcome.runLogLine);
      port_.PostStatusText(outcome.statusText);
    });
  });
}

void RecorderController::SaveManualRecord(ManualSaveKind kind, double now, platform::UiHost& ui,
                                          const AskFileInfoFn& ask) {
  const std::string directory = SaveDirectoryPath();
  // Without an answer in time the view's own second is proposed: an existing
  // file by that name is still found by the look at the file, and asked of.
  auto proposeViewName = [this](const std::string& dir, double startTime) {
    auto look = [dir, startTime, propose = viewNameLook_] { return propose(dir, startTime); };
    const platform::CheckAnswer<std::string> answer = viewNameChecks_.Run(dir, look, saveCheckWait_, nullptr);
    return answer.result ? *answer.result : RecordFileName(startTime);
  };
  std::variant<ManualSaveOutcome, ManualSaveJob> asked =
      AskManualSave(state_, kind, directory, now, ask, proposeViewName);
  auto* job = std::get_if<ManualSaveJob>(&asked);
  if (job == nullptr) {
    SayManualSaveOutcome(std::get<ManualSaveOutcome>(asked));
    return;
  }
  const std::string path = job->path;
  auto shared = std::make_shared<ManualSaveJob>(std::move(*job));
  auto late = [this, shared, &ui](const ManualSaveTarget& target) {
    port_.PostToWindowThread([this, shared, target, &ui] { SettleManualRecord(std::move(*shared), target, ui); });
  };
  const platform::CheckAnswer<ManualSaveTarget> answer = manualSaveChecks_.Run(
      path, [path, look = targetLook_] { return look(path); }, saveCheckWait_, late);
  switch (answer.state) {
    case platform::CheckState::Answered:
      SettleManualRecord(std::move(*shared), *answer.result, ui);
      break;
    case platform::CheckState::Late: {
      // Nothing is lost: the job holds its own copy of the data.
      const std::string text = ManualSaveWaitingText(shared->shown);
      port_.AppendRunLog("\r\n" + text);
      port_.PostStatusText(text);
      break;
    }
    case platform::CheckState::Busy: {
      const std::string text = ManualSaveUnansweredText(shared->shown);
      port_.AppendRunLog("\r\n" + text);
      port_.PostStatusText(text);
      break;
    }
  }
}

void RecorderController::SettleManualRecord(ManualSaveJob job, const ManualSaveTarget& target, platform::UiHost& ui) {
  std::variant<ManualSaveOutcome, ManualSaveJob> settled = SettleManualSave(std::move(job), target, ui);
  if (auto* ready = std::get_if<ManualSaveJob>(&settled)) {
    WriteManualRecord(std::move(*ready));
    return;
  }
  SayManualSaveOutcome(std::get<ManualSaveOutcome>(settled));
}

void RecorderController::SayManualSaveOutcome(const ManualSaveOutcome& outcome) {
  if (!outcome.runLogLine.empty()) port_.AppendRunLog(outcome.runLogLine);
  port_.PostStatusText(outcome.statusText);
}

platform::FileTaskThread& RecorderController::WindowFileTasks() {
  if (!windowFileTasks_) {
    windowFileTasks_ = std::make_unique<platform::FileTaskThread>(
        [this](platform::FileTaskThread::Then then) { port_.PostToWindowThread(std::move(then)); });
  }
  return *windowFileTasks_;
}

int RecorderController::EndWindowFileTasks(std::chrono::steady_clock::time_point deadline) {
  return windowFileTasks_ ? windowFileTasks_->End(deadline) : 0;
}

void RecorderController::FinishFaultRecord() {
  AcquisitionState& a = state_.acq;
  RecordState& r = state_.record;
  port_.SetStatusPanelText(1, a.AutoTriggerActive ? "录波" : "监控");
  port_.AppendRunLog("  保存记录/历史数据块数=" + std::to_string(r.BlocksDone + r.PreBlocks));
  HistoryRecord& h = state_.history;
  h.TriggerType = r.TriggerKind;
  h.TriggerChannel = r.TriggerChannel;
  h.TriggerAlgorithm = r.TriggerAlgorithm;
  h.Comment = r.Description;
  r.DataGap = a.DataGapFlag;

  // The writer thread gets its own copy of everything it writes, taken here;
  // it reads nothing the acquisition goes on changing, so the ring is free
  // for the next record at once.
  RecordPackage package;
  const bool packaged = BuildRecordPackage(state_, package);
  if (!packaged) {
    port_.AppendRunLog("错误：记录数据不完整，未能保存记录文件!");
    port_.PostStatusText("错误：记录数据不完整，波形未保存!");
  } else {
    RecordWriter& writer = Writer();
    a.RecordWriterBusy = 1;
    const std::string planned = RecordFileName(r.StartTime);
    const double startTime = r.StartTime;
    ++recordsAtWriter_;
    const RecordWriter::Taken taken = writer.Start(
        SaveDirectoryPath(), std::move(package), state_.config.FileNum, [this, planned, startTime](WriteResult result) {
          port_.PostToWindowThread([this, planned, startTime, result] { RecordWritten(planned, startTime, result); });
        });
    a.RecordWriterBusy = 0;
    RecordTaken(taken);
    // The program is ending: this record too goes to disk before anything waits.
    if (securing_) recordWriter_->SecureQueued(securingDeadline_);
  }
  if (CopyHistoryRecord(state_)) {
    SetLiveHistoryCompression(state_);
    port_.ShowRecordAsHistory();
    if (!packaged) port_.RecordNotSaved(r.StartTime);
  }
  // A triggered record is shown on its trigger page, whole.
  if (r.TriggerKind != 0) port_.ShowTriggerPage();
  if (state_.config.AutoPrint != 0) port_.PrintRecord();
}

std::string RecordWriteFailureText(const std::string& fileName, const std::string& reason) {
  return "错误：波形文件" + fileName + "保存失败!(" + reason + ")";
}

std::string StartedStatusText(const std::string& what, const std::vector<std::string>& warnings) {
  std::string text = what + "开始工作!";
  for (const std::string& warning : warnings) text += "  " + warning;
  return text;
}

std::string ContinuousOpenFailureText(const std::string& what, const std::string& reason) {
  return "错误：打开连续保存文件失败，" + what + "未启动!" + (reason.empty() ? "" : "(" + reason + ")");
}

std::string StoppedStatusText(const std::string& what, const std::string& reason) {
  return what + "被停止!" + (reason.empty() ? "" : "  " + reason);
}

std::string SaveDirectoryNotEnteredText(const std::string& directory, const std::string& reason) {
  return "\r\n 警告：无法进入存盘目录" + directory + "(" + reason + ")，文件对话框不从该目录开始";
}

std::string SaveDirectoryMissingLogText(const std::string& chosen) {
  return "\r\n 警告：未找到设定的存盘路径" + chosen + "(不存在或无法进入)，数据改存于程序目录";
}

std::string SaveDirectoryMissingStatusText(const std::string& chosen) {
  return "警告：未找到设定的存盘路径" + chosen + "，数据改存于程序目录";
}

void RecorderController::RecordWritten(const std::string& planned, double startTime, const WriteResult& result) {
  if (!result.ok) {
    port_.AppendRunLog("错误：记录文件写入失败：" + result.error);
    // Said where the user looks, and held there like a refusal; the record
    // stays on show, so that once stopped the current-view save can put it
    // elsewhere.
    port_.PostStatusText(RecordWriteFailureText(planned, result.error));
    port_.RecordNotSaved(startTime);
  } else if (result.fileName != planned) {
    // A name of its hour was taken before it (an earlier record of the same
    // second, or a file named later within the hour): the record is named
    // after it, so that names keep the records' order.
    port_.AppendRunLog("  记录文件名改为:" + result.fileName);
  }
  // Once a run: every later name of a flood runs ahead as well.
  if (result.pastItsHour && !namesAheadSaid_) {
    namesAheadSaid_ = true;
    port_.AppendRunLog(kNamesAheadLogText);
  }
  if (!result.prunedAhead.empty() && !prunedAheadSaid_) {
    prunedAheadSaid_ = true;
    port_.AppendRunLog(PrunedAheadLogText(result.prunedAhead.front()));
  }
  if (!result.unprunable.empty() && !unprunableSaid_) {
    unprunableSaid_ = true;
    const std::string text = UnprunableText(result.unprunable, result.unprunableReason);
    port_.AppendRunLog("\r\n " + text);
    port_.PostStatusText(text);
  }
  // The backlog is over once every record given to the writer has come
  // back (counted here, on this thread: the writer's own count may lag
  // behind the result it posted).
  if (recordsAtWriter_ > 0) --recordsAtWriter_;
  FollowIntakeHold();
  if (burstRecords_ > 0 && recordsAtWriter_ == 0) {
    port_.AppendRunLog(RecordBurstEndLogText(burstRecords_));
    burstRecords_ = 0;
    HoldBacklogText();
  }
}

void RecorderController::FollowIntakeHold() {
  // The fault records and the continuous and scheduled saving hold it alike.
  const bool held = (recordWriter_ && recordWriter_->IntakeHeld()) || (saveWriter_ && saveWriter_->IntakeHeld());
  if (held == intakeHeld_) return;
  intakeHeld_ = held;
  port_.AppendRunLog(held ? std::string(kRecordIntakeHeldLogText) : RecordIntakeResumedLogText());
  HoldBacklogText();
}

void RecorderController::HoldBacklogText() {
  std::string text = intakeHeld_ ? kRecordIntakeHeldStatusText : burstRecords_ > 0 ? kRecordBurstStatusText : "";
  if (!finishing_.empty()) {
    std::vector<std::string> files;
    for (const Finishing& f : finishing_) {
      for (const std::string& file : f.files) {
        // A file closed by two stops (each run saving into it) is named once.
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
      }
    }
    text += (text.empty() ? "" : "  ") + SaversFinishingText(files);
  }
  if (text == heldText_) return;
  heldText_ = text;
  port_.HoldStatusText(text);
}

void RecorderController::RecordTaken(RecordWriter::Taken taken) {
  if (taken == RecordWriter::Taken::WrittenHere) port_.AppendRunLog("注：记录文件已直接写入(无法启动写文件线程)");
  // Every record started while the backlog lasts counts in it.
  if (burstRecords_ > 0) {
    ++burstRecords_;
  } else if (taken == RecordWriter::Taken::Behind) {
    // Said once a backlog in the run log, and held in the status bar while
    // it lasts; the records still come.
    burstRecords_ = 1;
    port_.AppendRunLog(kRecordBurstLogText);
    HoldBacklogText();
  }
  FollowIntakeHold();
}

std::string SaveBlocksDroppedText(int blocks) {
  return "退出时连续保存或定时保存尚有" + std::to_string(blocks) +
         "个数据块未及写盘(磁盘过慢)，已舍弃；文件保留已写入的数据块";
}

std::string SaversFinishingText(const std::vector<std::string>& files) {
  std::string text = "注意：上次运行的存盘文件仍在写盘";
  if (files.empty()) return text;
  text += "：";
  for (size_t i = 0; i < files.size() && i < kFinishingFilesNamed; ++i) text += (i > 0 ? "、" : "") + files[i];
  if (files.size() > kFinishingFilesNamed) text += "等" + std::to_string(files.size()) + "个文件";
  return text;
}

std::string ContinuousOpenLateFailureText(const std::string& reason) {
  return "错误：打开连续保存文件失败" + (reason.empty() ? std::string() : "(" + reason + ")");
}

std::string RecordIntakeResumedLogText() { return "\r\n 写盘已赶上一半，恢复取数据块"; }

std::string RecordsLeftStderrText(int drafts, const std::string& directory) {
  return "quelvar: 退出时尚有" + std::to_string(drafts) + "个记录未及命名，已作为完整的临时文件留在" + directory +
         "，下次启动时恢复为记录文件\n";
}

std::string PrunedAheadLogText(const std::string& name) {
  return "\r\n 注：记录文件" + name +
         "的开始时间超前于本机时钟十分钟以上(写它的时钟走快了，或共享目录中另一台计算机的时钟)，"
         "不可能比现在写的记录新，按保留文件数先被删除";
}

std::string UnprunableText(const std::string& path, const std::string& reason) {
  return "警告：旧记录文件" + path + "无法删除" + (reason.empty() ? "" : "(" + reason + ")") +
         "，按保留文件数改删下一个记录";
}

std::string RecordsLostLogText(int records) {
  return "\r\n 错误：退出时限已到，尚有" + std::to_string(records) + "个记录未能写盘(磁盘或网络共享过慢)，已丢失";
}

std::string RecordsLostStderrText(int records, const std::string& directory) {
  return "quelvar: 退出时限已到，尚有" + std::to_string(records) + "个最新的记录未能写入" + directory +
         "(磁盘或网络共享过慢)，已丢失\n";
}

std::string RecordsUnfinishedStderrText(int records, const std::string& directory) {
  return "quelvar: 尚有" + std::to_string(records) + "个记录未及写完(仍在内存中或正在写入" + directory +
         ")，可能已丢失；已写完的临时文件下次启动时恢复为记录文件\n";
}

std::string RecordBurstEndLogText(int records) {
  return "\r\n 记录写盘已跟上(积压期间记录" + std::to_string(records) + "个)";
}

std::string RecordsLeftLogText(int drafts) {
  return "\r\n 注：退出时尚有" + std::to_string(drafts) +
         "个记录未及命名，已作为完整的临时文件留在存盘目录，下次启动时恢复为记录文件";
}

void RecorderController::JoinRecordWriters() {
  if (recordWriter_) recordWriter_->JoinAll();
}

RecordWriter::Left RecorderController::EndRecordWriters() {
  return EndRecordWriters(RecordWriter::Clock::time_point::max());
}

RecordWriter::Left RecorderController::EndRecordWriters(RecordWriter::Clock::time_point deadline) {
  if (!recordWriter_) return {};
  return recordWriter_->End(kRecordWriterEndGrace, deadline);
}

int RecorderController::SecureRecords(RecordWriter::Clock::time_point deadline) {
  securing_ = true;
  securingDeadline_ = deadline;
  return recordWriter_ ? recordWriter_->SecureQueued(deadline) : 0;
}

void RecorderController::ReportRecordsLeft(const RecordWriter::Left& left) {
  for (const std::string& failure : left.failures) port_.AppendRunLog("错误：记录文件写入失败：" + failure);
  if (left.drafts > 0) port_.AppendRunLog(RecordsLeftLogText(left.drafts));
  if (left.lost > 0) port_.AppendRunLog(RecordsLostLogText(left.lost));
}

}  // namespace quelvar
