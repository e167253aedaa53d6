#include "acquisition/RecorderController.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "acquisition/ContinuousSave.h"
#include "acquisition/ContinuousSaving.h"
#include "acquisition/RecordCompletion.h"
#include "acquisition/SaveWriter.h"
#include "acquisition/ScheduleSave.h"
#include "platform/UiHost.h"
#include "records/RecordFile.h"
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

// A directory the program could make its working directory.
bool UsableDirectory(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

SaveDirectory ResolveSaveDirectory(const std::string& savePath, const std::string& programDir) {
  const std::string saveDir = AbsoluteDirectory(savePath, programDir);
  if (UsableDirectory(saveDir)) return {saveDir, savePath};
  return {AbsoluteDirectory(programDir, programDir), programDir};
}

RecorderController::RecorderController(AppState& state, RecorderPort& port) : state_(state), port_(port) {
  // Sinks exist before any run, so a stray block finds somewhere to report.
  BuildSinks();
}

RecorderController::~RecorderController() {
  if (recordWriter_) recordWriter_->JoinAll();
}

const SaveDirectory& RecorderController::ResolveSaveDirectory() {
  saveDirectory_ = quelvar::ResolveSaveDirectory(state_.config.SavePath, state_.startup.ProgramDir);
  saveDirectoryResolved_ = true;
  if (!saveDirectory_.path.empty()) port_.EnterSaveDirectory(saveDirectory_.path);
  return saveDirectory_;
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

void RecorderController::PrepareSavers() {
  if (!saveWriter_) {
    auto handler = [this](const SaveReport& report) {
      HandleSaveReport(
          report, [this](const std::string& line) { port_.AppendRunLog(line); }, scheduleSaver_.get());
    };
    // On the writer's thread: the reports are handed over on the window's.
    auto wake = [this] {
      port_.PostToWindowThread([this] {
        if (saveWriter_) saveWriter_->DeliverReports();
      });
    };
    saveWriter_ = std::make_unique<SaveWriter>(SaveWriter::Mode::Threaded, handler, wake);
  }
  const LiveConfig& c = state_.config;
  const AcquisitionState& a = state_.acq;
  if (a.ScheduledSaveActive && !scheduleSaver_) scheduleSaver_ = std::make_unique<ScheduleSaveObj>();
  // The block copies the savers need are made now, not as the first blocks come.
  if (state_.saving.idContinuousSave || a.ScheduledSaveActive) {
    const double blocksPerSecond = c.NumSamp > 0 ? c.ChannelRate / static_cast<double>(c.NumSamp) : 0.0;
    ReserveSaveCopies(*saveWriter_, c.NumChn, c.NumSamp, blocksPerSecond);
  }
}

bool RecorderController::OpenContinuousSaving(platform::UiHost& ui, double now) {
  const ContinuousSaveQuestion question = AskContinuousSave(state_);
  if (ui.MessageBox(question.text, question.caption, platform::MsgButtons::OkCancel) != platform::MsgResult::Ok) {
    return false;
  }
  if (!continuousSaver_) continuousSaver_ = std::make_unique<ContinuousSave>();
  // The writer is done with the saver (every stop drains it): opened here,
  // so that a refusal is said before the run starts.
  if (saveWriter_) saveWriter_->Drain();
  if (!quelvar::OpenContinuousSaving(state_, *continuousSaver_, SaveDirectoryPath(), now)) {
    ui.MessageBox("打开连续保存文件失败！", "出错提示", platform::MsgButtons::Ok);
    if (!continuousSaver_->Error().empty()) port_.AppendRunLog("\r\n" + continuousSaver_->Error());
    return false;
  }
  port_.AppendRunLog(ContinuousSaveStartLine(state_));
  return true;
}

void RecorderController::AbandonContinuousFile() {
  if (continuousSaver_ && continuousSaver_->IsOpen()) continuousSaver_->Close();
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
  };
}

void RecorderController::WireRun() {
  BuildSinks();
  ++runsWired_;
}

void RecorderController::DrainSavers() {
  if (saveWriter_) saveWriter_->Drain();
}

void RecorderController::CloseScheduledSaving() {
  if (!state_.acq.ScheduledSaveActive) return;
  if (scheduleSaver_ && saveWriter_) scheduleSaver_->CloseAll(*saveWriter_);
  state_.acq.ScheduledSaveActive = 0;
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
  FinishFaultRecord();
}

bool RecorderController::CloseContinuousSaving() {
  if (!state_.saving.idContinuousSave || !continuousSaver_) return false;
  port_.PostStatusText(quelvar::CloseContinuousSaving(*continuousSaver_));
  if (!continuousSaver_->Error().empty()) port_.AppendRunLog("\r\n" + continuousSaver_->Error());
  return true;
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
  if (!BuildRecordPackage(state_, package)) {
    port_.AppendRunLog("错误：记录数据不完整，未能保存记录文件!");
    port_.PostStatusText("错误：记录数据不完整，波形未保存!");
  } else {
    if (!recordWriter_) recordWriter_ = std::make_unique<RecordWriter>();
    a.RecordWriterBusy = 1;
    const std::string planned = RecordFileName(r.StartTime);
    const bool threaded = recordWriter_->Start(
        SaveDirectoryPath(), std::move(package), state_.config.FileNum, [this, planned](WriteResult result) {
          port_.PostToWindowThread([this, planned, result] { RecordWritten(planned, result); });
        });
    if (!threaded) port_.AppendRunLog("注：记录文件已直接写入(无法启动写文件线程)");
    a.RecordWriterBusy = 0;
  }
  if (CopyHistoryRecord(state_)) {
    SetLiveHistoryCompression(state_);
    port_.ShowRecordAsHistory();
  }
  // A triggered record is shown on its trigger page, whole.
  if (r.TriggerKind != 0) port_.ShowTriggerPage();
  if (state_.config.AutoPrint != 0) port_.PrintRecord();
}

std::string RecordWriteFailureText(const std::string& fileName, const std::string& reason) {
  return "错误：波形文件" + fileName + "保存失败!(" + reason + ")";
}

void RecorderController::RecordWritten(const std::string& planned, const WriteResult& result) {
  if (!result.ok) {
    port_.AppendRunLog("错误：记录文件写入失败：" + result.error);
    // Said where the user looks, and held there like a refusal; the record
    // stays on show, so that once stopped the current-view save can put it
    // elsewhere.
    port_.PostStatusText(RecordWriteFailureText(planned, result.error));
  } else if (result.fileName != planned) {
    // Another record already had that second's name.
    port_.AppendRunLog("  记录文件名改为:" + result.fileName);
  }
}

void RecorderController::JoinRecordWriters() {
  if (recordWriter_) recordWriter_->JoinAll();
}

}  // namespace quelvar
