#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/BlockIntake.h"
#include "acquisition/BlockPorts.h"
#include "acquisition/BlockProcessing.h"
#include "acquisition/ManualSave.h"
#include "acquisition/RecorderPort.h"
#include "common/AppState.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedCheck.h"
#include "platform/FileSystemSpace.h"
#include "platform/FileTaskThread.h"
#include "records/RecordFileIndex.h"
#include "records/RecordWriter.h"

namespace quelvar {

namespace platform {
class UiHost;
}

class ContinuousSave;
class SaveWriter;
class ScheduleSaveObj;
struct WriteResult;

// Where record files go: SavePath when it names a directory the program can
// enter, otherwise ProgramDir.
struct SaveDirectory {
  // Absolute, without a trailing '/' (a relative SavePath is taken in ProgramDir).
  std::string path;
  // SavePath or ProgramDir as configured: what the run log names.
  std::string shown;
  // The chosen SavePath when it could not be used and the program directory
  // stands in for it; empty otherwise.
  std::string missing;
};
SaveDirectory ResolveSaveDirectory(const std::string& savePath, const std::string& programDir);
// The same with `usable` telling whether a directory can be entered (it
// touches the file system; a test gives its own).
using UsableDirectoryFn = std::function<bool(const std::string& directory)>;
SaveDirectory ResolveSaveDirectory(const std::string& savePath, const std::string& programDir,
                                   const UsableDirectoryFn& usable);
bool UsableDirectory(const std::string& directory);

// The run log's word, said once a run, that a record's name runs ahead of
// its time by an hour or more (records coming faster than one a second for
// longer than an hour, or a clock set back while the run went on); the
// names still sort as the records came.
inline constexpr const char* kNamesAheadLogText =
    "\r\n 注意：记录文件名已超前于记录时间一小时以上(记录来得过快或时钟被调回)，文件名仍按记录先后排列，"
    "记录时间以文件内的开始时间为准";

// The run log's word, said once a run, that pruning deleted a record first
// because its start time lies more than ten minutes ahead of the clock (the
// clock that wrote it ran ahead, or another machine's on a shared directory):
// why a record that looks new went before older ones.
std::string PrunedAheadLogText(const std::string& name);
// The word, said once a run in the run log and the status bar, that pruning
// could not delete a record (`path`, and the system's reason) and deleted the
// next one in the order instead.
std::string UnprunableText(const std::string& path, const std::string& reason);

// The run log's and the status bar's word that records come faster than
// their files are written (the writer behind by a backlog, RecordWriter's
// `packages` or `packageBytes`): the records wait in memory, none is lost.
// The status text is held while the backlog lasts.
inline constexpr const char* kRecordBurstLogText =
    "\r\n 警告：记录来得过快，写盘跟不上，记录在内存中等待写盘(记录不丢失，采集可能变慢)";
inline constexpr const char* kRecordBurstStatusText = "警告：记录来得过快，写盘跟不上(记录不丢失，采集可能变慢)";
// The run-log line of a backlog's end: every record started while it lasted.
std::string RecordBurstEndLogText(int records);
// The words of the records, or of the blocks of continuous and scheduled
// saving, in memory reaching their bound: no blocks are taken until the
// writer has caught up by half (a real card's own buffer then overflows,
// and the blocks it drops are lost). The status text is held while it
// lasts; the run log says its start and end.
inline constexpr const char* kRecordIntakeHeldLogText =
    "\r\n 警告：等待写盘的记录或数据块已占满内存上限，暂停取数据块，直至写盘跟上(期间AD板缓冲区溢出的数据块丢失)";
inline constexpr const char* kRecordIntakeHeldStatusText =
    "警告：等待写盘的记录或数据块已占满内存，暂停取数据块(数据块可能丢失)";
std::string RecordIntakeResumedLogText();
// The line at the program's end, on the standard error stream, of records
// left as drafts: the run log's window is closing.
std::string RecordsLeftStderrText(int drafts, const std::string& directory);
// The run-log line of the program's end with records not yet named: left
// as complete drafts, named at the next start.
std::string RecordsLeftLogText(int drafts);
// The lines, in the run log and on the standard error stream, of records
// the end's time ran out for before they were on disk: lost.
std::string RecordsLostLogText(int records);
std::string RecordsLostStderrText(int records, const std::string& directory);
// The end's last line when its time is up, on the standard error stream:
// records whose draft was not yet written whole (some may be, their sync
// being what is slow; the next start names those).
std::string RecordsUnfinishedStderrText(int records, const std::string& directory);
// How long the program's end waits in all for the blocks of continuous and
// scheduled saving, and the share of it kept for finishing their files once
// the blocks not yet written are dropped.
inline constexpr std::chrono::milliseconds kSaveWriterEndWait{4000};
inline constexpr std::chrono::milliseconds kSaveWriterCloseShare{1000};
// The lines, in the run log and on the standard error stream, of blocks the
// end dropped, and of save files it could not finish.
std::string SaveBlocksDroppedText(int blocks);
inline constexpr const char* kSaveFilesUnfinishedText =
    "连续保存或定时保存文件未及完成(磁盘过慢)：文件只含最后一次完成时的数据块";
// The text held at the head of the status bar while a stopped run's files
// of continuous and scheduled saving are still being finished on the saving
// thread (a slow disk or share): the files by name, a few of them.
std::string SaversFinishingText(const std::vector<std::string>& files);
// The run-log line of a start whose continuous file waits for the last run's
// files: it is opened after them, in order, so the two never mix.
inline constexpr const char* kContinuousOpensAfterLastRunText =
    "\r\n 注：上次运行的存盘文件尚未写完，本次连续保存文件在其写完后打开";
// Why a run stopped by itself when its continuous file, opened after the
// last run's files, could not be created (`reason` names the file).
std::string ContinuousOpenLateFailureText(const std::string& reason);
// How long the window's thread waits at most for a check of the save
// directory, which runs on a thread of its own: whether it can be entered
// (every resolution), whether it takes a file and has room for one (a
// start), and the manual saves' look at the file they would write. What
// comes later is said, or carried out, when it comes.
inline constexpr std::chrono::milliseconds kSaveDirectoryCheckWait{100};
// How long the program's end lets the writer go on naming records before it
// leaves the rest for the next start.
inline constexpr std::chrono::milliseconds kRecordWriterEndGrace{2000};

// The status text of a fault record whose file could not be written.
std::string RecordWriteFailureText(const std::string& fileName, const std::string& reason);
// The status text of a stopped run: "<what> 被停止!", followed by why when
// it stopped by itself, so a run that ends unasked says why where the user
// looks.
std::string StoppedStatusText(const std::string& what, const std::string& reason);
// The status text of a started run: "<what>开始工作!", followed by what the
// user must know of it (each warning of StartWarnings), so it is said where
// the user looks at the start and held there with it.
std::string StartedStatusText(const std::string& what, const std::vector<std::string>& warnings);
// The status text of a start that ended because its continuous file could
// not be opened, with the saver's reason (the file named) when it has one.
std::string ContinuousOpenFailureText(const std::string& what, const std::string& reason);
// The run-log line of a save directory the working directory could not follow.
std::string SaveDirectoryNotEnteredText(const std::string& directory, const std::string& reason);
// The run-log line and the status text of a chosen save directory that is
// gone or cannot be entered, the program directory taking its place.
std::string SaveDirectoryMissingLogText(const std::string& chosen);
std::string SaveDirectoryMissingStatusText(const std::string& chosen);

// The oscilloscope tick's outcome: whether a block was taken (the picture
// follows it at once), and whether a replayed file has run out (the run is
// then to stop; the file is closed).
struct OscilloscopeTick {
  bool blockTaken = false;
  bool replayEnded = false;
};

// The recorder's side of a run that is not the window's: the card's start
// and stop, the taking of every block (intake, the station send, the
// controller's frame, processing), the save directory, the savers and the
// record writer, the sinks per-block processing reports to, and the
// completion of fault records. It talks to the window only through its port,
// and hands blocks to the network and takes the network's through the block
// ports.
class RecorderController : public RecorderBlockPort {
 public:
  RecorderController(AppState& state, RecorderPort& port);
  // Ends the record writer (EndRecordWriters) unless the window did.
  ~RecorderController() override;
  RecorderController(const RecorderController&) = delete;
  RecorderController& operator=(const RecorderController&) = delete;

  // Resolves the save directory from the live SavePath and ProgramDir and
  // holds it; the working directory follows (the port's SaveDirectoryEnterer;
  // the run log says so when it cannot). Every reader of the save directory
  // takes it from here. The look at the directory runs on a thread of its
  // own, waited for at most the check's wait (SetSaveDirectoryCheckWait):
  // when it has not answered by then (a hung share), the directory held is
  // the last answer for the same setting, else the chosen directory by its
  // full path, and the answer is taken when it comes: a chosen directory
  // found gone then is said in the run log and the status bar, and the
  // program directory takes its place (its drafts recovered when the
  // start-up asked for the recovery). While a look at the same setting is
  // still under way no other is made, and the working directory follows
  // only a directory that answered.
  const SaveDirectory& ResolveSaveDirectory();
  // The directory held, resolved first when it never was.
  const std::string& SaveDirectoryPath();

  // A recorder start's first steps: the save directory, the run's clocks
  // and counters, and the display dropped until the run's layout exists.
  void BeginRecorderRun(double now);
  // The savers a recorder run uses, made now rather than as its first blocks
  // come: the writer thread, the scheduled saver while schedules are active,
  // and the block copies they need.
  void PrepareSavers();
  // Asks (OK/Cancel) and has the continuous file of the run opened; false,
  // having said why, when the start must end. The file starts at its first
  // block's time (the clock's time once answered for a file that never gets
  // one), however long the question waited. It is opened on the saving
  // thread, after every file given to it before, never on this one: with the
  // thread free the start waits for the open at most the open's wait
  // (SetContinuousOpenWait), a refusal then ending the start as before;
  // while the last run's files are still being finished, or past that wait
  // (a slow disk, a hung share), the run goes on, and should the file then be
  // refused the run stops itself, saying why.
  bool OpenContinuousSaving(platform::UiHost& ui);
  // A start that failed after the continuous file was opened: the file is
  // closed, complete and empty (on the saving thread once it exists).
  void AbandonContinuousFile();

  // A replayed record file lends its configuration to the run; with
  // keepLentCaption a configuration already lent keeps the name the menu
  // shows. Nothing without a replay or when its file cannot be read.
  void LendReplayConfig(bool keepLentCaption);
  // A start's preparation, shared by the recorder's and the oscilloscope's:
  // a replayed file lends its configuration, a lent one is otherwise put
  // back (logged with `lentConfigLine`), the row layout, the driver check and
  // the run's buffers. False, having said why, when the start must end.
  bool PrepareRun(platform::UiHost& ui, bool recorderRun, const std::string& lentConfigLine);
  // The run's buffers alone (a viewer's start, once the station's
  // configuration has come).
  bool PrepareRunBuffers(platform::UiHost& ui, bool recorderRun);

  // The card of a recorder run, once prepared: the virtual card paced by the
  // block timer, or the real card in interrupt mode (its posts going to the
  // port's notify target) or in snapshot mode (fetched at the timer's
  // ticks). False, having said why, when the card refuses.
  bool StartRecorderCard();
  // The oscilloscope's card, once prepared: the virtual card (a refused
  // replay file is logged too) or the real card's snapshots, and the
  // panel's tick. False, having said why, when the card refuses.
  bool StartOscilloscopeCard();
  // The tick stops; a real card is stopped as well (the recorder's also
  // unregisters its notifications). A viewer's recorder never started one.
  void StopRecorderCard();
  void StopOscilloscopeCard();

  // Where the blocks go on the network: set once, before the first run.
  // Without it no block leaves the recorder.
  void SetNetworkBlocks(NetworkBlockPort& network) { network_ = &network; }

  // One intake call of a recorder run (a driver notification, a pacing tick
  // or the watchdog's poll): every block waiting is taken, sent on to the
  // station's viewers, framed for a controller and processed, and the
  // second waveform window asked to follow. Returns the number of blocks
  // taken. While the records waiting for the disk fill the memory allowed
  // them (RecordIntakeHeld), no block is taken: the blocks stay with the
  // card (a real card's buffer overflows, the virtual card falls behind).
  int TakeBlocks();
  // Whether block intake is held back for the record writer now.
  bool RecordIntakeHeld() const { return intakeHeld_; }
  // Whether a tick of the block timer takes blocks for a recorder run: it
  // paces the virtual card and fetches snapshots (none while paused).
  bool BlockTimerTakesBlocks() const;
  // The notification watchdog, once a second: true when a recorder run's
  // driver notifications have stayed away from the fifth call on, so the
  // driver is to be polled now; otherwise the calls are counted.
  bool NotificationsOverdue();
  // One tick of the oscilloscope (not paused): one snapshot, sent raw to the
  // station's viewers, framed and processed.
  OscilloscopeTick TakeOscilloscopeBlock();
  // The block in hand through the controller's frame and per-block
  // processing.
  void ProcessCurrentBlock();
  // A viewer's block, taken from its station by the network: processed as
  // above, then the views are asked to follow it.
  void ProcessTakenBlock() override;
  // The clock of block times (a day count); tests give their own.
  void SetClock(double (*now)()) { now_ = now; }
  // The monotonic clock (nanoseconds) the virtual card's blocks fall due by;
  // tests give their own.
  void SetMonotonicClock(int64_t (*nowNs)()) { monotonicNs_ = nowNs; }

  // The sinks of per-block processing, built once per run by its start.
  void WireRun();
  const BlockReporter& BlockSinks() const { return blockSinks_; }
  // How many runs wired the sinks so far.
  int RunsWired() const { return runsWired_; }

  // Why the run stopped by itself (a replayed file ended or failed, the
  // block limit was reached), for the stop's run-log line and status text;
  // empty for a stop the user made. Taking it clears it.
  std::string TakeStopReason();
  // What a start that went through must tell the user besides the run log:
  // the chosen save directory gone (the program directory standing in), its
  // file system too full for one record of the whole ring, the compressed
  // tail of every record lost to a ratio that does not divide the block.
  // After the run's preparation.
  std::vector<std::string> StartWarnings() const;
  // The one start warning the run log has no line of otherwise: the save
  // directory refuses new files (tried by making one, so a read-only file
  // system is found as root too), else its file system is too full for one
  // record of the whole ring.
  std::optional<std::string> SaveDirectoryWarning() const;
  // A start that went through says so: "<what>开始工作!" with its warnings
  // (StartWarnings) in the status bar, and the save directory's warning in
  // the run log. The save directory's check runs on a thread of its own and
  // is waited for at most `wait`: a slow disk or a hung share does not hold
  // the start, and a warning that comes later is said then, in the status
  // bar and the run log. While an earlier check is still in the disk no
  // other is made (it says its warning when it comes).
  void SayRunStarted(const std::string& what);
  // How long the window's thread waits for a check of the save directory
  // (the resolution's, the start's, the manual saves'; a test waits as long
  // as the check takes, or not at all).
  void SetSaveDirectoryCheckWait(std::chrono::milliseconds wait) { saveCheckWait_ = wait; }
  // How long a start waits for its continuous file's open on a free saving
  // thread (a test waits as long as the open takes, or not at all).
  void SetContinuousOpenWait(std::chrono::milliseconds wait) { continuousOpenWait_ = wait; }
  // Waits for the checks under way to end (tests; the program never does).
  void WaitForSaveDirectoryCheck();
  // How the resolution tells whether a directory can be entered (a test
  // holds it, standing for a hung share).
  void SetUsableDirectoryProbe(UsableDirectoryFn probe) { usableProbe_ = std::move(probe); }
  // Where the start's check asks for free space (a test gives its own).
  void SetAvailableBytesSource(platform::AvailableBytesSource source) { availableBytes_ = std::move(source); }
  // How the start's check tries to make a file in the save directory: 0
  // when it could, else the errno (TryCreateFileIn; a test gives its own).
  void SetFileCreationProbe(std::function<int(const std::string&)> probe) { createProbe_ = std::move(probe); }

  // The stop: every block taken so far goes to the writer, scheduled files are
  // closed, a record still being collected is completed with what it holds.
  // While the program runs a stop never waits for the saving thread: it says
  // the failures already known (DrainSavers), queues the closes, and
  // FinishRunSaving holds what is still being written in the status bar until
  // the thread has finished it; the outcome is said as it comes. At the
  // program's end (after SecureRecords) DrainSavers waits, and so do the
  // closes, at most kSaveWriterEndWait together (a stop made before the end
  // included): the blocks not written by then are dropped and said, the
  // files finished with the blocks written.
  void DrainSavers();
  void CloseScheduledSaving();
  // Stops the real card of a recorder run (the virtual one has nothing to
  // stop); the driver posts no more notifications once this returns.
  void StopRealCard();
  void CompleteRecordAtStop();
  // When the run saved continuously, closes its file on the saving thread;
  // the closing status text and a failure's line come once it is closed.
  // False when the run did not save continuously (a viewer's run, or a run
  // started without it).
  bool CloseContinuousSaving();
  // The stop's last step for the savers: while the thread still has the
  // run's files to finish, they are named at the head of the status bar
  // (SaversFinishingText) until it has.
  void FinishRunSaving();
  // Whether a stopped run's files are still being finished.
  bool SaversFinishing() const { return !finishing_.empty(); }
  // Waits for the saving thread to carry out everything given, then says
  // its outcome (tests: the files as a stop leaves them).
  void WaitForSavers();

  // Completes the fault record described by the record state: the history
  // record's trigger fields and comment, the record file written into the
  // save directory on a thread of its own, the record shown as history, a
  // triggered one on its trigger page, and printed when so configured.
  void FinishFaultRecord();
  // Waits for every record file started so far (their results are posted to
  // the window's thread).
  void JoinRecordWriters();
  // The start-up's recovery of the drafts a killed run left in `directory`
  // (RecoverRecordDrafts), and the removal of its abandoned probe files, on a
  // writer thread: the run log tells of each draft as it is done. It goes
  // first among the record writer's work, so the records of a run started
  // meanwhile wait in memory and are named after the recovered ones; the
  // program's end stops it between drafts, the rest left for the next start.
  void RecoverRecordDrafts(const std::string& directory);
  // A manual save the user has settled (PrepareManualSave), written on a
  // writer thread in its turn (after the records before it, so that their
  // pruning never runs side by side); its outcome is said when it is done.
  void WriteManualRecord(ManualSaveJob job);
  // A manual save from its questions to its file (the window's 存盘 and
  // 当前存盘), into the save directory unless the name given says otherwise:
  // the data copied and the name and comment asked on this thread, the looks
  // at the disk that decide the questions (the current view's free name, the
  // file's kind and whether it exists) on a thread of their own, waited for
  // at most the check's wait; the file written by WriteManualRecord, the
  // outcome said. When a look has not answered in time (a hung share) the
  // view is proposed its own second's name, and the save waits for the
  // file's answer (said in the status bar and the run log) and goes on when
  // it comes, asking then whether to replace; a save into a file whose
  // earlier look is still unanswered is refused, said. `ui` outlives this.
  void SaveManualRecord(ManualSaveKind kind, double now, platform::UiHost& ui, const AskFileInfoFn& ask);
  // How a manual save looks at the disk (a test holds the looks, standing
  // for a hung share).
  using LookAtTargetFn = std::function<ManualSaveTarget(const std::string& path)>;
  void SetManualSaveLooks(ProposeViewNameFn viewName, LookAtTargetFn target) {
    viewNameLook_ = std::move(viewName);
    targetLook_ = std::move(target);
  }
  // File work the window hands over so as not to wait on the disk (a
  // record's automatic printout): run in order on a thread of its own, which
  // never holds the records up; what it returns is then run on the window's
  // thread.
  platform::FileTaskThread& WindowFileTasks();
  // The program's end: the window's file work is waited for until
  // `deadline`; how many tasks were dropped then (not begun).
  int EndWindowFileTasks(std::chrono::steady_clock::time_point deadline);
  // What the save directories hold of record files, kept for naming and
  // pruning the fault records and the manual saves.
  RecordFileIndexes& RecordIndexes() { return recordIndexes_; }
  // The program's end, in bounded time: the records the writer cannot name
  // at once are left as complete drafts for the next start (RecordWriter::End),
  // and ReportRecordsLeft says so in the run log, after the results of the
  // records named meanwhile.
  RecordWriter::Left EndRecordWriters();
  // The first step of the program's end, before anything waits: the records
  // in memory go to disk as complete drafts (RecordWriter::SecureQueued), and
  // so does every record completed after it (the stop's). Returns how many.
  // Oldest first until `deadline`: the rest stay for the writer threads
  // (EndRecordWriters counts what is left of them as lost).
  int SecureRecords(RecordWriter::Clock::time_point deadline = RecordWriter::Clock::time_point::max());
  // EndRecordWriters with the records still only in memory at `deadline`
  // counted lost rather than written.
  RecordWriter::Left EndRecordWriters(RecordWriter::Clock::time_point deadline);
  void ReportRecordsLeft(const RecordWriter::Left& left);
  // The count of records still only in memory, readable from any thread
  // (the end's deadline reads it when the time is up).
  RecordWriter::NotOnDisk RecordsNotOnDisk() const { return recordsNotOnDisk_; }
  // What the record writer lets wait (a test gives its own); before the first record.
  // Called with the record writer when it is made (a test holds its threads).
  void SetRecordWriterMade(std::function<void(RecordWriter&)> made) { recordWriterMade_ = std::move(made); }
  // Called with the saving thread's writer when it is made (a test holds its
  // thread), and how long the end waits for it (a test gives 0).
  void SetSaveWriterMade(std::function<void(SaveWriter&)> made) { saveWriterMade_ = std::move(made); }
  void SetSaveWriterEndWait(std::chrono::milliseconds wait) { saverEndWait_ = wait; }
  // What the saving thread lets wait (a test gives its own); before its first run.
  void SetSavePendingBytes(uint64_t bytes) { savePendingBytes_ = bytes; }
  // Without one the memory bound is sized to the machine (RecordMemoryLimit).
  void SetRecordWriterLimits(const RecordWriterLimits& limits) {
    recordWriterLimits_ = limits;
    recordWriterLimitsGiven_ = true;
  }

 private:
  void BuildSinks();
  // The record writer, made at its first use.
  RecordWriter& Writer();
  // StartWarnings with the save directory's warning given.
  std::vector<std::string> StartWarningsWith(std::optional<std::string> save) const;
  // The save directory's check (SaveDirectoryWarning) as a function that
  // reads nothing of the controller.
  std::function<std::optional<std::string>()> SaveDirectoryCheck() const;
  // Keeps why a replay run stops by itself, when it replays.
  void NoteReplayEnd();
  // Keeps why the recorder's intake stops its run: the replay's end, or the
  // block limit.
  void NoteRecorderStop();
  bool PrepareVirtualCard(bool logRefusal);
  bool StartVirtualCard();
  bool InitialiseRealCard(const std::string& reasonPrefix);
  void SetUpPidAndChannelRate();
  bool StartRealCard();
  bool StartOscilRealCard();
  std::string DriverFailureText(const std::string& reasonPrefix, const std::string& plain) const;
  void RecordWritten(const std::string& planned, double startTime, const WriteResult& result);
  // What the writer's way of taking a record tells the user.
  void RecordTaken(RecordWriter::Taken taken);
  // Follows the writer's hold on the intake, and says its start and end.
  void FollowIntakeHold();
  // Whether the saving thread has carried out everything given (no wait).
  bool SaversIdle();
  // A report of the saving thread, on this thread.
  void SaveReported(const SaveReport& report);
  // Said in the run log and on the standard error stream.
  void SaySaverLoss(const std::string& text);
  void SaySaverFilesUnfinished();
  // The text held in the status bar for the backlog and the intake's hold.
  void HoldBacklogText();

  AppState& state_;
  RecorderPort& port_;
  NetworkBlockPort* network_ = nullptr;
  SaveDirectory saveDirectory_;
  bool saveDirectoryResolved_ = false;
  // The missing save directory the run log has told of, so each start of a
  // run does not repeat it.
  std::string missingSaveDirectoryLogged_;
  platform::AvailableBytesSource availableBytes_ = platform::AvailableBytes;
  std::function<int(const std::string&)> createProbe_ = [](const std::string& directory) {
    return platform::TryCreateFileIn(directory);
  };
  RecordFileIndexes recordIndexes_;  // declared before the writer that uses it
  RecordWriterLimits recordWriterLimits_;
  RecordWriter::NotOnDisk recordsNotOnDisk_ = std::make_shared<std::atomic<int>>(0);
  std::unique_ptr<RecordWriter> recordWriter_;
  // The run log has said that names run ahead of the records' time.
  bool namesAheadSaid_ = false;
  // The run log has said that pruning took a record dated ahead first, and
  // that a record could not be pruned.
  bool prunedAheadSaid_ = false;
  bool unprunableSaid_ = false;
  // Records started in the backlog under way (0: no backlog), and records
  // given to the writer and not yet reported back.
  int burstRecords_ = 0;
  int recordsAtWriter_ = 0;
  bool intakeHeld_ = false;
  std::string heldText_;
  // The program is ending: every record goes to disk as a draft at once.
  bool securing_ = false;
  RecordWriter::Clock::time_point securingDeadline_ = RecordWriter::Clock::time_point::max();
  bool recordWriterLimitsGiven_ = false;
  std::function<void(RecordWriter&)> recordWriterMade_;
  std::function<void(SaveWriter&)> saveWriterMade_;
  // The end of the waits for the saving thread at the program's end, set by
  // the first of them; and whether its blocks were dropped, its files said
  // unfinished.
  std::optional<std::chrono::steady_clock::time_point> saverEnd_;
  bool saverBlocksDropped_ = false;
  bool saverFilesUnfinished_ = false;
  std::chrono::milliseconds saverEndWait_ = kSaveWriterEndWait;
  // This run opened the continuous file (the stop closes it), and the tag
  // of its open and close reports; an open the thread refused, by its tag.
  bool continuousThisRun_ = false;
  uint64_t continuousTag_ = 0;
  uint64_t continuousRuns_ = 0;
  uint64_t refusedContinuousTag_ = 0;
  // While a start waits for its continuous file's open: where a refusal of
  // it goes (the start then ends) instead of stopping the run.
  std::optional<std::string>* startOpenRefusal_ = nullptr;
  std::chrono::milliseconds continuousOpenWait_ = kSaveDirectoryCheckWait;
  // The saving thread, made at its first use.
  SaveWriter& SavingThread();
  // The files the stop under way closes, and the stops whose files the
  // saving thread is still finishing (by the tag of their mark).
  struct Finishing {
    uint64_t mark = 0;
    std::vector<std::string> files;
  };
  std::vector<std::string> stoppingFiles_;
  std::vector<Finishing> finishing_;
  uint64_t marksGiven_ = 0;
  // A run's savers are prepared and not yet stopped: their copies are kept.
  bool runSavers_ = false;
  uint64_t savePendingBytes_ = 0;  // 0: the writer's own bound
  // The recorder's continuous saving of a whole run, and scheduled saving.
  std::unique_ptr<ContinuousSave> continuousSaver_;
  std::unique_ptr<ScheduleSaveObj> scheduleSaver_;
  // The checks of the save directory, each on a thread of its own, keyed by
  // what they look at: joined, or left in the disk, when they go.
  struct SaveDirectoryAnswer {
    std::string key;  // the setting looked at (SavePath and ProgramDir)
    uint64_t sequence = 0;
    SaveDirectory directory;
    bool entered = false;  // the working directory was asked to follow
    std::string enterRefusal;
  };
  // What the working directory is to follow: the setting of the newest
  // resolution. Shared with the check threads, which may outlive this.
  struct WorkingDirectoryFollow {
    std::mutex wantedMutex;  // never held across a file-system call
    std::string wanted;
    std::mutex enterMutex;  // the check threads' own: one chdir at a time
  };
  // An answer of a resolution, on this thread: taken unless a newer one was
  // (`late`: it came after the window's thread had gone on).
  void TakeSaveDirectoryAnswer(const SaveDirectoryAnswer& answer, bool late);
  platform::BoundedChecks<SaveDirectoryAnswer> resolveChecks_;
  platform::BoundedChecks<std::optional<std::string>> startChecks_;
  platform::BoundedChecks<std::string> viewNameChecks_;
  platform::BoundedChecks<ManualSaveTarget> manualSaveChecks_;
  ProposeViewNameFn viewNameLook_ = ProposedViewName;
  LookAtTargetFn targetLook_ = LookAtManualSaveTarget;
  // A manual save's job settled with what the disk said of its file.
  void SettleManualRecord(ManualSaveJob job, const ManualSaveTarget& target, platform::UiHost& ui);
  void SayManualSaveOutcome(const ManualSaveOutcome& outcome);
  std::shared_ptr<WorkingDirectoryFollow> follow_ = std::make_shared<WorkingDirectoryFollow>();
  UsableDirectoryFn usableProbe_ = UsableDirectory;
  uint64_t resolutions_ = 0;
  uint64_t answerTaken_ = 0;
  std::string heldKey_;      // the setting of the newest resolution
  std::string answeredKey_;  // the setting the directory held is an answer for
  // The start-up asked for the recovery of the drafts in these directories.
  std::vector<std::string> draftsRecovered_;
  bool draftRecoveryAsked_ = false;
  std::unique_ptr<platform::FileTaskThread> windowFileTasks_;
  std::chrono::milliseconds saveCheckWait_ = kSaveDirectoryCheckWait;
  // Writes the two savers' files off this thread; declared after them, so
  // it has finished with them before they go.
  std::unique_ptr<SaveWriter> saveWriter_;
  BlockReporter blockSinks_;
  int runsWired_ = 0;
  std::string stopReason_;
  double (*now_)();
  int64_t (*monotonicNs_)();
  // What block intake calls around each block, built once: nothing is made
  // per block.
  IntakeEnv recorderIntake_;
  IntakeEnv oscilloscopeIntake_;
};

}  // namespace quelvar
