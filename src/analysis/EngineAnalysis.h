#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "analysis/EngineLibraryAbi.h"
#include "common/AppState.h"

namespace quelvar {

namespace platform {
class DynamicLibrary;
}

// The engine panel's work without its window: the entry points of the
// engine library, the command strings of its seven analyses, the send of
// the shown data, and the analysis sequence with its status texts. The
// window reads its edits into a request and shows what the hooks report.

// The library's entry points; one the library lacks stays empty and is
// never called. Tests put their own functions here.
struct EngineEntries {
  EngineInitialFn InitialEngine = nullptr;
  EngineCloseFn CloseEngine = nullptr;
  EngineSendAdFn SendADToMatlab = nullptr;
  EngineSendOrigAdFn SendOrigADToMatlab = nullptr;
  EngineSendCmdFn SendCmd = nullptr;
  EngineGetVarSizeFn GetMatlabVarSize = nullptr;
  EngineGetDoubleVarFn GetMatlabDoubleVar = nullptr;
  EngineGetComplexVarFn GetMatlabComplexVar = nullptr;
  // Optional: the reason of a failure, whether the engine still runs after a
  // failed call, the cancel of a start and that of a pending send, command
  // or fetch.
  EngineLastErrorFn EngineLastError = nullptr;
  EngineRunningFn EngineRunning = nullptr;
  EngineCancelStartFn CancelEngineStart = nullptr;
  EngineCancelCommandFn CancelEngineCommand = nullptr;
};
EngineEntries BindEngineEntries(const platform::DynamicLibrary& module);

// The seven analyses, in the order of the panel's buttons.
enum class EngineAnalysis : int32_t {
  kPowerDensity,      // ButtonPSD
  kCrossPower,        // ButtonCPSD
  kBurg,              // ButtonPBurg
  kCoherence,         // ButtonCohere
  kTransfer,          // ButtonTransfer
  kAutoCorrelation,   // ButtonAutoCorr
  kCrossCorrelation,  // ButtonCorr
};
inline constexpr int32_t kEngineAnalyses = 7;

// What differs between the analyses.
struct EngineAnalysisRow {
  int32_t Kind;          // AnalysisKind of the result
  int32_t Channels;      // 1 or 2
  const char* Progress;  // after the channel names in the progress status
  const char* Prefix;    // before the command when the result is fetched
  const char* Result;    // result variable
  const char* Axis;      // abscissa variable
  bool Complex;          // fetched as magnitudes
  const char* Success;
  const char* Failure;
  const char* Plot;  // sent after the command when the engine draws
};
const EngineAnalysisRow& EngineAnalysisRowOf(EngineAnalysis analysis);

// The rate text of a command: "Fs", or with a channel multiplier above 1
// "Fs*m", "(Fs*m)" inside the correlations' division.
std::string EngineRateText(int32_t multiplier, bool correlation);

// The Burg model order read from its edit: a whole number held to 1 ..
// kMaxBurgOrder; other text gives the design value 10. Only a number ever
// goes into the command.
inline constexpr int32_t kDefaultBurgOrder = 10;
inline constexpr int32_t kMaxBurgOrder = 1000;  // far above useful AR orders
int32_t ParseBurgOrder(std::string_view text);

// The command of an analysis (without the fetch prefix). `c1` and `c2` are
// channel numbers (columns c + 1), `multiplier` the first channel's rate
// multiplier; `olderForm` gives the power density's older argument form.
std::string EngineAnalysisCommand(EngineAnalysis analysis, int32_t c1, int32_t c2, int32_t nfft, int32_t multiplier,
                                  int32_t burgOrder, bool olderForm);

// The name and unit slots of the send: 32 bytes each, the UTF-8 text cut to
// 31 bytes at a character boundary and NUL-terminated.
inline constexpr size_t kEngineTextSlot = 32;
std::string CutUtf8(std::string_view text, size_t maxBytes);
class EngineTextSlots {
 public:
  explicit EngineTextSlots(const std::vector<std::string>& texts);
  char** Pointers() { return pointers_.data(); }

 private:
  std::vector<std::array<char, kEngineTextSlot>> slots_;
  std::vector<char*> pointers_;
};

// Copies the result variable (magnitudes when `complex`) and the axis
// variable into arrays sized to `count`; 1 when both copied, else 0.
int32_t FetchEngineVariable(const EngineEntries& entries, std::vector<double>& result, const char* resultName,
                            bool complex, int32_t count, const char* axisName, std::vector<double>& axis);

// The panel's flags, all 0 at start.
struct EngineSession {
  EngineEntries Entries;
  int32_t EngineStarted = 0;
  int32_t EngineDataSent = 0;
  int32_t DirectDisplay = 0;
};

// What the sequence tells its window.
struct EnginePanelHooks {
  std::function<void(const std::string&)> Status;
  // A failure or refusal: the window keeps it on show until the next
  // command. Without this hook it goes to Status.
  std::function<void(const std::string&)> Failure;
  // true: show the hourglass; false: restore it (always paired).
  std::function<void(bool)> Busy;
  // A send succeeded (the analysis buttons change).
  std::function<void()> Sent;
  // The fetch is about to run: the result record's Valid goes to 0.
  std::function<void()> ClearResult;
  // The fetched curve for the result window; false when it was refused.
  std::function<bool(int32_t kind, const std::vector<double>& x, const std::vector<double>& y, const std::string& a,
                     const std::string& b)>
      HandOver;
};

inline constexpr const char* kEngineStartPrompt = "请先启动MATLAB以进行下一步操作!";
inline constexpr const char* kEngineStartedText = "MATLAB已启动,请先送AD结果给MATLAB.";
inline constexpr const char* kEngineStartingText = "正在启动MATLAB...";
inline constexpr const char* kEngineCancellingText = "正在取消启动MATLAB...";
inline constexpr const char* kEngineStartFailedText = "启动MATLAB失败";
// The engine library was loaded without its start entry.
inline constexpr const char* kEngineNoStartEntryText = "启动MATLAB失败:引擎库中没有InitialEngine";
// Before a step's text while its library calls are pending.
inline constexpr const char* kEngineWaitingPrefix = "等待MATLAB: ";
inline constexpr const char* kEngineCancellingCommandText = "正在取消计算...";
inline constexpr const char* kEngineCommandCancelledText = "计算已取消,MATLAB已关闭,请重新启动MATLAB.";
inline constexpr const char* kEngineLostText = "MATLAB已关闭,请重新启动MATLAB.";
// The status after the engine has gone under a call: kEngineLostText, then
// the library's reason when it gives one.
std::string EngineLostStatus(const std::string& reason);

// What a start came to.
struct EngineStartResult {
  int32_t Answer = 0;      // InitialEngine's; 1 when the engine runs
  bool Cancelled = false;  // given up at the user's word (the engine is closed)
  std::string Reason;      // the library's reason when the answer is not 1
};

// InitialEngine, and the library's reason when it does not answer 1.
EngineStartResult RunEngineStart(const EngineEntries& entries);

// A start's outcome: with 1 the engine is started (EngineStarted = 1,
// EngineDataSent = 0, the started text); otherwise nothing changes but the
// status, which names the reason ("启动MATLAB失败: <reason>") or, after a
// cancel, asks to start again. The new EngineStarted.
bool ApplyEngineStart(EngineSession& session, const EngineStartResult& result, const EnginePanelHooks& hooks);

// CloseEngine; EngineStarted and EngineDataSent = 0; the start prompt.
void CloseEngineSession(EngineSession& session, const EnginePanelHooks& hooks);

// After a send's or an analysis's calls were given up ("取消计算"): the
// engine's state is unknown, so it is closed as by "关闭MATLAB" (a library
// that gave a call up has closed it already; the close also drops a cancel
// that reached the library after its last call), and the status says so.
void CloseCancelledEngine(EngineSession& session, const EnginePanelHooks& hooks);

// After a call under which the engine went (it ended, or the library gave
// the call up after its time-out): closed as by "关闭MATLAB", and the status
// gives the library's reason.
void CloseLostEngine(EngineSession& session, const std::string& reason, const EnginePanelHooks& hooks);

// Starts the engine on this thread, or closes it when started; the new
// EngineStarted.
bool StartOrCloseEngine(EngineSession& session, const EnginePanelHooks& hooks);

// A start on a worker thread, so that the windows go on working while the
// engine starts (up to its time-out). `finished` is called on the worker
// when it is done; the window then calls Finish on its own thread.
class EngineStarter {
 public:
  EngineStarter() = default;
  ~EngineStarter() { Abandon(); }
  EngineStarter(const EngineStarter&) = delete;
  EngineStarter& operator=(const EngineStarter&) = delete;

  // Begun and not yet finished (joined).
  bool Pending() const { return worker_.joinable(); }
  // Nothing when a start is pending.
  void Begin(const EngineEntries& entries, std::function<void()> finished);
  // Asks the library to give the start up (when it can: "CancelEngineStart");
  // whatever the start then answers, the engine ends closed.
  void Cancel();
  // Joins the worker; its result.
  EngineStartResult Finish();
  // Cancel, then join, the result dropped: for the window's end.
  void Abandon();

 private:
  std::thread worker_;
  std::mutex mutex_;
  bool cancelled_ = false;
  bool done_ = false;  // InitialEngine has returned
  EngineCancelStartFn cancelEntry_ = nullptr;
  EngineStartResult result_;
};

struct EngineAnalysisRequest {
  EngineAnalysis Analysis = EngineAnalysis::kPowerDensity;
  std::string Chn1Text;
  std::string Chn2Text;
  std::string FftText;
  std::string OrderText;
  bool OrigAD = false;
};
enum class EngineOutcome {
  kRefused,  // nothing sent
  kNotSent,  // the send failed or found no data
  kSent,     // a send alone succeeded
  kDrawn,    // the engine draws it (no result fetched)
  kShown,    // handed to the result window
  kFailed,   // no result variable, or a failed fetch
  kPending,  // library calls wait: RunCalls, then Resume
  kLost,     // the engine went under a call: it is closed (CloseLostEngine)
};

// A send, or an analysis, cut at its library calls so that they can run on
// another thread: Begin and Resume run on the window's thread, talk to the
// hooks and read the state; RunCalls makes the calls of the current step
// with copies taken before (the display ring, the tables, the texts), so the
// window may go on changing the state meanwhile. Every step that shows the
// hourglass restores it before an outcome other than kPending.
class EngineCallSequence {
 public:
  EngineOutcome BeginSend(EngineSession& session, const AppState& state, bool origAD, const EnginePanelHooks& hooks);
  EngineOutcome BeginAnalysis(EngineSession& session, const AppState& state, const EngineAnalysisRequest& request,
                              const EnginePanelHooks& hooks);
  // The library calls of the current step; any thread, one at a time.
  void RunCalls();
  // Applies the step's answers; the next outcome.
  EngineOutcome Resume(EngineSession& session, const EnginePanelHooks& hooks);
  // Gives the sequence up without applying its answers (its calls have
  // returned): only the hourglass is restored.
  void Drop(const EnginePanelHooks& hooks) { End(hooks, EngineOutcome::kRefused); }
  // RunCalls and Resume on this thread until the outcome is not kPending.
  EngineOutcome Drive(EngineSession& session, const EnginePanelHooks& hooks, EngineOutcome outcome);

 private:
  enum class Step { kNone, kSend, kCommand };
  EngineOutcome PrepareSend(EngineSession& session, const AppState& state, bool origAD, const EnginePanelHooks& hooks);
  EngineOutcome PrepareCommand(EngineSession& session, const EnginePanelHooks& hooks);
  EngineOutcome End(const EnginePanelHooks& hooks, EngineOutcome outcome);
  // After a call that failed: true when the engine has gone (the library
  // says so through "EngineRunning"); its reason is kept for Resume. A
  // refusal, or a command the engine rejected, leaves it running.
  bool EngineGone();

  Step step_ = Step::kNone;
  EngineEntries entries_;
  bool analysis_ = false;  // false: the send alone
  bool busy_ = false;      // the hourglass is shown
  // The send's copies and answer.
  struct SendCopy;
  std::shared_ptr<SendCopy> send_;
  int32_t sent_ = 0;
  // The analysis.
  EngineAnalysis kind_ = EngineAnalysis::kPowerDensity;
  int32_t c1_ = 0, c2_ = 0, nfft_ = 0, order_ = 0, multiplier_ = 0;
  std::string a_, b_;
  bool olderForm_ = false;
  // The command step's texts and answers.
  std::vector<std::string> commands_;
  bool fetch_ = false;
  int32_t count_ = 0;
  std::vector<double> x_, y_;
  // The engine went under the current step's calls, and why.
  bool lost_ = false;
  std::string lostReason_;
};

// Runs a sequence's calls on a worker thread; `finished` is called on the
// worker when they are done, the window then calls Finish on its own thread.
// With the library's "CancelEngineCommand" the calls can be given up.
// Everything but the calls themselves runs on the window's thread.
class EngineCallWorker {
 public:
  EngineCallWorker() = default;
  ~EngineCallWorker() { Abandon(); }
  EngineCallWorker(const EngineCallWorker&) = delete;
  EngineCallWorker& operator=(const EngineCallWorker&) = delete;

  bool Pending() const { return worker_.joinable(); }
  // Nothing when calls are pending. `cancel` is the library's cancel entry,
  // or empty.
  void Begin(EngineCancelCommandFn cancel, std::function<void()> calls, std::function<void()> finished);
  // Pending calls that Cancel can still give up.
  bool CanCancel() const { return Pending() && cancelEntry_ != nullptr && !cancelled_; }
  // Asks the library to give up the call under way (the calls after it fail
  // at once, the engine being closed); their answers are then worthless.
  // Nothing without the entry.
  void Cancel();
  // Cancel reached the library since Begin.
  bool Cancelled() const { return cancelled_; }
  void Finish() {
    if (worker_.joinable()) worker_.join();
  }
  // Cancel, then join: for the window's end.
  void Abandon() {
    Cancel();
    Finish();
  }

 private:
  std::thread worker_;
  EngineCancelCommandFn cancelEntry_ = nullptr;
  bool cancelled_ = false;
};

// The sequences on this thread.
// Sends the shown range (raw codes with `origAD`); the new EngineDataSent.
bool SendDisplayData(EngineSession& session, const AppState& state, bool origAD, const EnginePanelHooks& hooks);
EngineOutcome RunEngineAnalysis(EngineSession& session, const AppState& state, const EngineAnalysisRequest& request,
                                const EnginePanelHooks& hooks);

}  // namespace quelvar
