/*
 * Drives an external computation engine loaded from a dynamic library: binding its entry points,
 * starting and closing it, sending the displayed sample ring to it, and running seven spectral and
 * correlation analyses whose command strings are built from a per-analysis table. A send or an
 * analysis is an EngineCallSequence. BeginSend or BeginAnalysis check the state and copy what the
 * calls need. RunCalls makes the library calls of the current step, and Resume applies the
 * answers, then either moves on (send, then command and fetch) or ends with an outcome. Drive
 * loops RunCalls and Resume on one thread, while EngineCallWorker and EngineStarter run the calls
 * or the start on a worker thread, the starter guarding its cancel and result with a mutex.
 * EngineSession's EngineStarted and EngineDataSent flags carry the state across these steps, and
 * refusals and failures go to the Failure hook, or Status without it.
 */
#include "analysis/EngineAnalysis.h"

#include <algorithm>
#include <new>

#include "analysis/AnalysisPanelEdits.h"
#include "analysis/AnalysisResult.h"
#include "common/DialogNumbers.h"
#include "platform/DynamicLibrary.h"
#include "units/StandInValues.h"

namespace quelvar {

namespace {

// One row per EngineAnalysis enumerator in enum order, since EngineAnalysisRowOf indexes this
// array by the enum's value. The correlation rows have no fetch prefix because their command
// already assigns c and lags, and they alone carry a plot command for when the engine draws.
constexpr EngineAnalysisRow kRows[kEngineAnalyses] = {
    {kAnalysisPowerDensity, 1, " 的功率谱...", "[Pxx,f]=", "Pxx", "f", false, "功率谱图形已显示!",
     "错误: 计算功率谱失败!", ""},
    {kAnalysisCrossPower, 2, " 的互功率谱...", "[Pxy,f]=", "Pxy", "f", true, "互功率谱图形已显示!",
     "错误: 计算互功率谱失败!", ""},
    {kAnalysisBurg, 1, "", "[Pxx,f]=", "Pxx", "f", false, "Burg法功率谱图形已显示!", "错误: 计算Burg法功率谱失败!", ""},
    {kAnalysisCoherence, 2, " 的相干函数...", "[Cxy,f]=", "Cxy", "f", false, "相干函数图形已显示!",
     "错误: 计算相干函数失败!", ""},
    // The transfer function is complex: its real values alone are no transfer
    // curve, so it is fetched as magnitudes like the cross power.
    {kAnalysisTransfer, 2, " 的传递函数...", "[Txy,f]=", "Txy", "f", true, "传递函数图形已显示!",
     "错误: 计算传递函数失败!", ""},
    {kAnalysisAutoCorrelation, 1, " 的自相关函数...", "", "c", "lags", false, "自相关函数图形已显示!",
     "错误: 计算自相关函数失败!", "stem(lags,c);xlabel('Lags(s)');ylabel('Auto Correlation');"},
    {kAnalysisCrossCorrelation, 2, " 的互相关函数...", "", "c", "lags", false, "相关函数图形已显示!",
     "错误: 计算相关函数失败!", "stem(lags,c);xlabel('Lags (s)');ylabel('Cross Correlation');"},
};

// Correlations divide lags by the rate, so only they get the rate text in parentheses (see
// EngineRateText).
bool IsCorrelation(EngineAnalysis a) {
  return a == EngineAnalysis::kAutoCorrelation || a == EngineAnalysis::kCrossCorrelation;
}

// Channels are zero-based here and engine columns one-based: channel 0 gives "AD(:,1)".
std::string Column(int32_t channel) { return "AD(:," + std::to_string(channel + 1) + ")"; }

// Analog channels whose records exist.
int32_t AnalogChannels(const LiveConfig& config) { return std::clamp(config.Analog_Num, 0, kMaxAnalogChannels); }

// Without a Status hook the text is dropped.
void Say(const EnginePanelHooks& hooks, const std::string& text) {
  if (hooks.Status) hooks.Status(text);
}

// A failure or refusal, which the window keeps on show.
void Refuse(const EnginePanelHooks& hooks, const std::string& text) {
  if (hooks.Failure)
    hooks.Failure(text);
  else
    Say(hooks, text);
}

// The command's answer: 0 when it failed (or the engine rejected it).
int32_t SendCommand(const EngineEntries& entries, const std::string& command) {
  // Without a SendCmd entry the command counts as accepted (1), so RunCalls goes on to the next
  // command and the fetch.
  return entries.SendCmd != nullptr ? entries.SendCmd(command.c_str()) : 1;
}

std::string LastError(const EngineEntries& entries) {
  // Empty when the library has no EngineLastError entry or it returns null, so callers test
  // empty() before appending a reason.
  const char* reason = entries.EngineLastError != nullptr ? entries.EngineLastError() : nullptr;
  return reason != nullptr ? std::string(reason) : std::string();
}

}  // namespace

EngineEntries BindEngineEntries(const platform::DynamicLibrary& module) {
  // For an unloaded module every entry stays null; otherwise each is looked up by its exported
  // name, and every caller tests an entry for null before calling it.
  EngineEntries e;
  if (!module.IsLoaded()) return e;
  e.InitialEngine = module.Entry<EngineInitialFn>("InitialEngine");
  e.CloseEngine = module.Entry<EngineCloseFn>("CloseEngine");
  e.SendADToMatlab = module.Entry<EngineSendAdFn>("SendADToMatlab");
  e.SendOrigADToMatlab = module.Entry<EngineSendOrigAdFn>("SendOrigADToMatlab");
  e.SendCmd = module.Entry<EngineSendCmdFn>("SendCmd");
  e.GetMatlabVarSize = module.Entry<EngineGetVarSizeFn>("GetMatlabVarSize");
  e.GetMatlabDoubleVar = module.Entry<EngineGetDoubleVarFn>("GetMatlabDoubleVar");
  e.GetMatlabComplexVar = module.Entry<EngineGetComplexVarFn>("GetMatlabComplexVar");
  e.EngineLastError = module.Entry<EngineLastErrorFn>("EngineLastError");
  e.EngineRunning = module.Entry<EngineRunningFn>("EngineRunning");
  e.CancelEngineStart = module.Entry<EngineCancelStartFn>("CancelEngineStart");
  e.CancelEngineCommand = module.Entry<EngineCancelCommandFn>("CancelEngineCommand");
  return e;
}

const EngineAnalysisRow& EngineAnalysisRowOf(EngineAnalysis analysis) {
  // Values outside the enum are held to the table's range: -1 reads the first row and 7 or more
  // the last, never past the array.
  const auto i = std::clamp(static_cast<int32_t>(analysis), 0, kEngineAnalyses - 1);
  return kRows[i];
}

// E.g. multiplier 4 gives "Fs*4", and for a correlation "(Fs*4)", so "lags/(Fs*4)" divides by the
// whole product instead of dividing by Fs and then multiplying by 4. A multiplier of 1, 0 or less
// gives plain "Fs".
std::string EngineRateText(int32_t multiplier, bool correlation) {
  if (multiplier <= 1) return "Fs";
  const std::string rate = "Fs*" + std::to_string(multiplier);
  return correlation ? "(" + rate + ")" : rate;
}

int32_t ParseBurgOrder(std::string_view text) {
  const std::optional<int32_t> order = ParseDialogInteger(text);
  // Text for which ParseDialogInteger gives no value yields kDefaultBurgOrder; numbers are held to
  // range, so "0" gives 1 and "5000" gives 1000.
  if (!order) return kDefaultBurgOrder;
  return std::clamp(*order, 1, kMaxBurgOrder);
}

std::string EngineAnalysisCommand(EngineAnalysis analysis, int32_t c1, int32_t c2, int32_t nfft, int32_t multiplier,
                                  int32_t burgOrder, bool olderForm) {
  // Every operand is built from integers, so the command holds only numbers and fixed names.
  const std::string fs = EngineRateText(multiplier, IsCorrelation(analysis));
  const std::string n = std::to_string(nfft);
  const std::string a = Column(c1);
  const std::string b = Column(c2);
  switch (analysis) {
    case EngineAnalysis::kPowerDensity:
      // olderForm gives the three-argument call; Resume switches to it after the default form
      // produced no result.
      return olderForm ? "pwelch(" + a + "," + n + "," + fs + ");" : "pwelch(" + a + ",[],[]," + n + "," + fs + ");";
    case EngineAnalysis::kCrossPower:
      return "csd(" + a + "," + b + "," + n + "," + fs + ");";
    case EngineAnalysis::kBurg:
      return "pburg(" + a + "," + std::to_string(burgOrder) + "," + n + ",Fs);";
    case EngineAnalysis::kCoherence:
      return "cohere(" + a + "," + b + "," + n + "," + fs + ");";
    case EngineAnalysis::kTransfer:
      return "tfe(" + a + "," + b + "," + n + "," + fs + ");";
    case EngineAnalysis::kAutoCorrelation:
      return "[c,lags]=xcorr(" + a + ",'coeff');lags = lags/" + fs + ";";
    case EngineAnalysis::kCrossCorrelation:
      return "[c,lags]=xcorr(" + a + "," + b + ",'coeff');lags = lags/" + fs + ";";
  }
  // Reached only for a value outside the enumerators.
  return {};
}

std::string CutUtf8(std::string_view text, size_t maxBytes) {
  // Text at or under the limit comes back whole. E.g. with maxBytes 31 and a three-byte character
  // at bytes 30 to 32, text[31] is a continuation byte and text[30] its lead byte, so end stops at
  // 30 and a 30-byte prefix with no half character is returned.
  if (text.size() <= maxBytes) return std::string(text);
  size_t end = maxBytes;
  // Back over continuation bytes to the start of the character that does
  // not fit whole.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

// slots_ gets its final size up front and never grows, so the char pointers taken into its arrays
// stay valid for the object's life; Pointers() gives the library one pointer per text, in the
// texts' order.
EngineTextSlots::EngineTextSlots(const std::vector<std::string>& texts) : slots_(texts.size()) {
  pointers_.reserve(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    // One byte is kept back for the terminator: at most 31 bytes go into the 32-byte slot.
    const std::string cut = CutUtf8(texts[i], kEngineTextSlot - 1);
    // The zero fill puts a NUL after the copied text; an empty text gives an all-NUL slot.
    slots_[i].fill('\0');
    std::copy(cut.begin(), cut.end(), slots_[i].begin());
    pointers_.push_back(slots_[i].data());
  }
}

int32_t FetchEngineVariable(const EngineEntries& entries, std::vector<double>& result, const char* resultName,
                            bool complex, int32_t count, const char* axisName, std::vector<double>& axis) {
  // A zero or negative size fetches nothing and counts as a failure.
  if (count <= 0) return 0;
  const EngineGetDoubleVarFn getResult = complex ? entries.GetMatlabComplexVar : entries.GetMatlabDoubleVar;
  // The axis is always fetched as plain doubles, so GetMatlabDoubleVar is needed even for a
  // complex result.
  if (getResult == nullptr || entries.GetMatlabDoubleVar == nullptr) return 0;
  // A size too large to allocate fails the fetch instead of throwing into the caller.
  try {
    result.resize(static_cast<size_t>(count));
    axis.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The result is fetched before the axis; if either fails, 0 is returned with the vectors resized
  // but partly filled.
  if (getResult(result.data(), resultName) == 0) return 0;
  if (entries.GetMatlabDoubleVar(axis.data(), axisName) == 0) return 0;
  return 1;
}

EngineStartResult RunEngineStart(const EngineEntries& entries) {
  EngineStartResult r;
  // Without the entry the result stays Answer 0, no reason and not cancelled, which
  // ApplyEngineStart shows as a plain start failure.
  if (entries.InitialEngine == nullptr) return r;
  r.Answer = entries.InitialEngine();
  if (r.Answer != 1) r.Reason = LastError(entries);
  return r;
}

bool ApplyEngineStart(EngineSession& session, const EngineStartResult& result, const EnginePanelHooks& hooks) {
  // A cancel is checked first, since a cancelled start also has Answer 0 and would otherwise be
  // reported as a failure.
  if (result.Cancelled) {
    Say(hooks, kEngineStartPrompt);
    return false;
  }
  if (result.Answer != 1) {
    Refuse(hooks, result.Reason.empty() ? std::string(kEngineStartFailedText)
                                        : std::string(kEngineStartFailedText) + ": " + result.Reason);
    return false;
  }
  session.EngineStarted = 1;
  // A newly started engine holds no data, so the send flag is cleared with it.
  session.EngineDataSent = 0;
  Say(hooks, kEngineStartedText);
  return true;
}

void CloseEngineSession(EngineSession& session, const EnginePanelHooks& hooks) {
  // Without a CloseEngine entry only the flags are cleared.
  if (session.Entries.CloseEngine != nullptr) session.Entries.CloseEngine();
  session.EngineStarted = 0;
  session.EngineDataSent = 0;
  Say(hooks, kEngineStartPrompt);
}

void CloseCancelledEngine(EngineSession& session, const EnginePanelHooks& hooks) {
  // Empty hooks keep the close's start prompt off the status, so the cancelled text that follows
  // is the one left on show.
  CloseEngineSession(session, EnginePanelHooks{});
  Refuse(hooks, kEngineCommandCancelledText);
}

std::string EngineLostStatus(const std::string& reason) {
  return reason.empty() ? std::string(kEngineLostText) : std::string(kEngineLostText) + " 原因: " + reason;
}

void CloseLostEngine(EngineSession& session, const std::string& reason, const EnginePanelHooks& hooks) {
  // The library has closed it already; the close also drops a cancel that
  // came after the last call.
  CloseEngineSession(session, EnginePanelHooks{});
  Refuse(hooks, EngineLostStatus(reason));
}

bool StartOrCloseEngine(EngineSession& session, const EnginePanelHooks& hooks) {
  // With the engine started, the same action closes it, and the result is false, the new
  // EngineStarted.
  if (session.EngineStarted != 0) {
    CloseEngineSession(session, hooks);
    return false;
  }
  // A library without the entry cannot start, and there is nothing to say.
  if (session.Entries.InitialEngine == nullptr) return false;
  return ApplyEngineStart(session, RunEngineStart(session.Entries), hooks);
}

void EngineStarter::Begin(const EngineEntries& entries, std::function<void()> finished) {
  // A second Begin while a worker is still unjoined does nothing; Finish or Abandon must join it
  // first.
  if (Pending()) return;
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = false;
    done_ = false;
    cancelEntry_ = entries.CancelEngineStart;
    result_ = EngineStartResult{};
  }
  // The lambda takes its own copy of the entries, so the worker never reads the caller's struct
  // after Begin returns.
  worker_ = std::thread([this, entries, finished = std::move(finished)] {
    EngineStartResult r = RunEngineStart(entries);
    bool cancelled = false;
    {
      // From here on a cancel no longer reaches the library: whatever it
      // asked for is settled below.
      const std::lock_guard lock(mutex_);
      // done_ is set under the lock that Cancel takes, so a cancel either reaches the library
      // before cancelled_ is read here or sees done_ and does nothing.
      done_ = true;
      cancelled = cancelled_;
    }
    if (cancelled) {
      // A start the cancel came too late for is closed again; the close also
      // drops a cancel that no start used up, so the next start is not given up.
      if (entries.CloseEngine != nullptr) entries.CloseEngine();
      r = EngineStartResult{};
      r.Cancelled = true;
    }
    {
      const std::lock_guard lock(mutex_);
      result_ = std::move(r);
    }
    // finished runs on the worker after result_ is stored, so a Finish it prompts on another
    // thread reads the final result.
    if (finished) finished();
  });
}

void EngineStarter::Cancel() {
  const std::lock_guard lock(mutex_);
  // The cancel entry is called at most once per start, and only while InitialEngine may still be
  // running.
  if (!Pending() || done_ || cancelled_) return;
  cancelled_ = true;
  // Called with the lock held, so the worker cannot set done_ between the check above and this
  // call.
  if (cancelEntry_ != nullptr) cancelEntry_();
}

EngineStartResult EngineStarter::Finish() {
  // Joining first ensures result_ holds the worker's last value; a start never begun gives the
  // default result.
  if (worker_.joinable()) worker_.join();
  const std::lock_guard lock(mutex_);
  return result_;
}

void EngineStarter::Abandon() {
  // The destructor relies on this: a std::thread still joinable when destroyed ends the program,
  // so the worker is always joined here.
  Cancel();
  if (worker_.joinable()) worker_.join();
}

// What a send's calls need, copied on the window's thread: the display
// ring may be replaced while the worker sends.
struct EngineCallSequence::SendCopy {
  bool origAD = false;
  // The display ring's words, DispRows × NumChn of them, copied whole; empty when there is no
  // ring.
  std::vector<uint16_t> data;
  int32_t triggerBlock = 0, triggerPoint = 0, numSamp = 0, rows = 0, firstBlock = 0, numChn = 0, analog = 0;
  std::vector<float> coeA, coeB;
  // Held by pointer, so the slot arrays that Pointers() points into are never copied or moved.
  std::unique_ptr<EngineTextSlots> names, units;
  std::vector<int32_t> multiFreq, extraFirst, extraLast;
  int32_t xPosition = 0, width = 0;
  float rate = 0.0f, vZero = 0.0f, adMax = 0.0f;
};

EngineOutcome EngineCallSequence::PrepareSend(EngineSession& session, const AppState& state, bool origAD,
                                              const EnginePanelHooks& hooks) {
  // Refused before anything changes, even EngineDataSent.
  if (session.EngineStarted == 0) {
    Refuse(hooks, "错误!未启动MATLAB!");
    return End(hooks, EngineOutcome::kRefused);
  }
  // Cleared before any data check, so after a failed send the session no longer claims earlier
  // data reached the engine; Resume sets it again only on success.
  session.EngineDataSent = 0;
  if (state.display.DispValid == 0) {
    Refuse(hooks, "错误!无AD数据!");
    // Failures after this point end through End, so an hourglass shown by BeginAnalysis is
    // restored.
    return End(hooks, EngineOutcome::kNotSent);
  }
  const LiveConfig& c = state.config;
  const int32_t analog = AnalogChannels(c);
  if (analog == 0) {
    Refuse(hooks, kPanelNoAnalogText);
    return End(hooks, EngineOutcome::kNotSent);
  }
  Say(hooks, "提示: 正进行AD数据预处理...");
  // The temporary arrays live until the sequence's next send or its end.
  auto copy = std::make_shared<SendCopy>();
  std::vector<std::string> names, units;
  for (int32_t i = 0; i < analog; ++i) {
    const AnalogChannel& a = c.AnalogChannelTable[static_cast<size_t>(i)];
    // A channel whose values rest on a stand-in goes as raw codes, no unit.
    const bool standIn = ValueFromStandIn(c, RefusedInForce(state), i);
    const LinearCoefficients codes = RawCodeCoefficients(c);
    copy->coeA.push_back(standIn ? codes.a : a.ChnCoeA);
    copy->coeB.push_back(standIn ? codes.b : a.ChnCoeB);
    // Names and units are gathered as strings and cut into 32-byte slots below, one slot per
    // analog channel.
    names.push_back(a.ChnName);
    units.push_back(standIn ? std::string() : a.ChnUnits);
  }
  copy->names = std::make_unique<EngineTextSlots>(names);
  copy->units = std::make_unique<EngineTextSlots>(units);
  const DisplayDescriptor& d = state.display;
  const SampleLayout& l = state.layout;
  // The whole ring: the library reads the shown range of it.
  if (d.DispData != nullptr && d.DispRows > 0 && c.NumChn > 0) {
    // E.g. 1000 rows and 8 channels give 8000 16-bit words.
    const size_t words = static_cast<size_t>(d.DispRows) * static_cast<size_t>(c.NumChn);
    copy->data.assign(d.DispData, d.DispData + words);
  }
  copy->origAD = origAD;
  copy->triggerBlock = d.DispTriggerBlock;
  copy->triggerPoint = d.DispTriggerPoint;
  copy->numSamp = c.NumSamp;
  copy->rows = d.DispRows;
  copy->firstBlock = d.DispFirstBlock;
  copy->numChn = c.NumChn;
  copy->analog = analog;
  copy->multiFreq.assign(l.MultiFreqTable.begin(), l.MultiFreqTable.end());
  copy->extraFirst.assign(l.ExtraSlotFirst.begin(), l.ExtraSlotFirst.end());
  copy->extraLast.assign(l.ExtraSlotLast.begin(), l.ExtraSlotLast.end());
  copy->xPosition = state.wave.XPosition;
  copy->width = state.wave.DisplayWidth;
  copy->rate = c.ChannelRate;
  copy->vZero = c.VZero;
  copy->adMax = c.ADMax;
  // From here the sequence owns its copy, and the state may change before RunCalls reads it.
  send_ = std::move(copy);
  entries_ = session.Entries;
  // Earlier answers are cleared so that Resume reads only this send's.
  sent_ = 0;
  lost_ = false;
  step_ = Step::kSend;
  return EngineOutcome::kPending;
}

EngineOutcome EngineCallSequence::BeginSend(EngineSession& session, const AppState& state, bool origAD,
                                            const EnginePanelHooks& hooks) {
  *this = EngineCallSequence();
  return PrepareSend(session, state, origAD, hooks);
}

EngineOutcome EngineCallSequence::BeginAnalysis(EngineSession& session, const AppState& state,
                                                const EngineAnalysisRequest& request, const EnginePanelHooks& hooks) {
  *this = EngineCallSequence();
  analysis_ = true;
  kind_ = request.Analysis;
  const EngineAnalysisRow& row = EngineAnalysisRowOf(kind_);
  if (session.EngineStarted == 0) {
    Refuse(hooks, "未启动Matlab.");
    // These refusals return without End: busy_ is still false, so there is no hourglass to
    // restore.
    return EngineOutcome::kRefused;
  }
  // A trace on a switch input has no column in AD (and no entry in the rate
  // table): such a channel is refused before anything is sent.
  const LiveConfig& c = state.config;
  const int32_t analog = AnalogChannels(c);
  if (analog == 0) {
    Refuse(hooks, kPanelNoAnalogText);
    return EngineOutcome::kRefused;
  }
  const int32_t mode = state.display.DataSourceMode;
  const PanelChannel first = ResolvePanelChannel(1, request.Chn1Text, analog, mode, state.oscilTool);
  const PanelChannel second = ResolvePanelChannel(2, request.Chn2Text, analog, mode, state.oscilTool);
  const bool pair = row.Channels == 2;
  if (!first.analog || (pair && !second.analog)) {
    Refuse(hooks, kPanelSwitchChannelText);
    return EngineOutcome::kRefused;
  }
  c1_ = first.channel;
  c2_ = second.channel;
  // The command's rate uses the first channel's multiplier, so a pair whose second channel has a
  // different one is refused: one rate text cannot fit both.
  multiplier_ = state.layout.MultiFreqTable[static_cast<size_t>(c1_)];
  if (pair && multiplier_ != state.layout.MultiFreqTable[static_cast<size_t>(c2_)]) {
    Refuse(hooks, kPanelRatesDifferText);
    return EngineOutcome::kRefused;
  }
  // The edits' texts are read as numbers: nothing typed reaches the command.
  nfft_ = RoundFftPoints(request.FftText, kPanelFftMinPoints);
  order_ = ParseBurgOrder(request.OrderText);
  a_ = c.AnalogChannelTable[static_cast<size_t>(c1_)].ChnName;
  b_ = pair ? c.AnalogChannelTable[static_cast<size_t>(c2_)].ChnName : std::string();

  // Burg runs without the hourglass; busy_ is true only when a Busy hook exists, and End pairs it
  // with Busy(false).
  busy_ = kind_ != EngineAnalysis::kBurg && hooks.Busy;
  if (busy_) hooks.Busy(true);
  // The analysis starts with a send of the shown data; PrepareSend's own refusals go through End,
  // restoring the hourglass just shown.
  return PrepareSend(session, state, request.OrigAD, hooks);
}

EngineOutcome EngineCallSequence::PrepareCommand(EngineSession& session, const EnginePanelHooks& hooks) {
  const EngineAnalysisRow& row = EngineAnalysisRowOf(kind_);
  // olderForm_ stays false until Resume's power-density retry sets it.
  const std::string command = EngineAnalysisCommand(kind_, c1_, c2_, nfft_, multiplier_, order_, olderForm_);
  Say(hooks, "CMD:" + command);
  commands_.clear();
  // With DirectDisplay off the engine draws: the command goes as is, followed by the row's plot
  // command when there is one. With it on, the command gets the prefix that assigns the result
  // variables, which RunCalls then fetches.
  fetch_ = session.DirectDisplay != 0;
  if (!fetch_) {
    commands_.push_back(command);
    if (row.Plot[0] != '\0') commands_.push_back(row.Plot);
  } else {
    commands_.push_back(row.Prefix + command);
    // The result record is cleared before the fetch, so a failed fetch cannot leave the earlier
    // curve marked valid.
    if (hooks.ClearResult) hooks.ClearResult();
  }
  // Taken again so RunCalls uses the session's entries as they are at this step.
  entries_ = session.Entries;
  count_ = 0;
  x_.clear();
  y_.clear();
  lost_ = false;
  step_ = Step::kCommand;
  return EngineOutcome::kPending;
}

void EngineCallSequence::RunCalls() {
  // Touches neither state nor hooks: it reads only the copies and entries_ taken by the Prepare
  // steps.
  if (step_ == Step::kSend) {
    const SendCopy& s = *send_;
    const EngineEntries& e = entries_;
    sent_ = 0;
    // The raw-code send takes no coefficients, vZero or adMax; the other send converts with the
    // per-channel coefficients.
    if (s.origAD) {
      if (e.SendOrigADToMatlab != nullptr) {
        sent_ = e.SendOrigADToMatlab(s.data.data(), s.triggerBlock, s.triggerPoint, s.numSamp, s.rows, s.firstBlock,
                                     s.numChn, s.analog, s.names->Pointers(), s.units->Pointers(), s.multiFreq.data(),
                                     s.extraFirst.data(), s.extraLast.data(), s.xPosition, s.width, s.rate);
      }
    } else if (e.SendADToMatlab != nullptr) {
      sent_ = e.SendADToMatlab(s.data.data(), s.triggerBlock, s.triggerPoint, s.numSamp, s.rows, s.firstBlock, s.numChn,
                               s.analog, s.names->Pointers(), s.units->Pointers(), s.coeA.data(), s.coeB.data(),
                               s.multiFreq.data(), s.extraFirst.data(), s.extraLast.data(), s.xPosition, s.width,
                               s.rate, s.vZero, s.adMax);
    }
    // A send whose entry is missing also leaves sent_ at 0; EngineGone then tells a plain failure
    // from a lost engine.
    if (sent_ == 0) EngineGone();
    return;
  }
  if (step_ != Step::kCommand) return;
  // A command the engine rejects fails too, and the analysis goes on (it
  // shows as a missing result); one under which the engine went ends it.
  for (const std::string& command : commands_) {
    // A failed command stops the loop only when the engine has gone; otherwise the next command,
    // such as the plot, is still sent.
    if (SendCommand(entries_, command) == 0 && EngineGone()) return;
  }
  if (!fetch_) return;
  const EngineAnalysisRow& row = EngineAnalysisRowOf(kind_);
  // The result variable's size sets the length of both fetched vectors; a missing entry counts as
  // size 0.
  count_ = entries_.GetMatlabVarSize != nullptr ? entries_.GetMatlabVarSize(row.Result) : 0;
  // No result variable, or a failed fetch, leaves count_ at 0, which Resume treats as no result
  // unless the engine is found gone.
  if (count_ <= 0) {
    count_ = 0;
    EngineGone();
    return;
  }
  if (FetchEngineVariable(entries_, y_, row.Result, row.Complex, count_, row.Axis, x_) == 0) {
    count_ = 0;
    EngineGone();
  }
}

bool EngineCallSequence::EngineGone() {
  // A library that cannot say is taken to run on, as it always was.
  if (entries_.EngineRunning == nullptr || entries_.EngineRunning() != 0) return false;
  lost_ = true;
  lostReason_ = LastError(entries_);
  return true;
}

EngineOutcome EngineCallSequence::End(const EnginePanelHooks& hooks, EngineOutcome outcome) {
  // With step_ at kNone, a later Resume ends as kRefused instead of applying answers again; the
  // send copy is released here.
  step_ = Step::kNone;
  send_.reset();
  if (busy_ && hooks.Busy) hooks.Busy(false);
  busy_ = false;
  return outcome;
}

EngineOutcome EngineCallSequence::Resume(EngineSession& session, const EnginePanelHooks& hooks) {
  // A lost engine overrides the step's answers: it is closed and the sequence ends kLost, whatever
  // the step was.
  if (lost_ && step_ != Step::kNone) {
    CloseLostEngine(session, lostReason_, hooks);
    return End(hooks, EngineOutcome::kLost);
  }
  if (step_ == Step::kSend) {
    send_.reset();
    if (sent_ == 0) {
      Refuse(hooks, "送AD值到MATLAB失败!");
      return End(hooks, EngineOutcome::kNotSent);
    }
    Say(hooks, "变量名有:采样值AD(iPoint,iChn),采样时间Fs,ChnName(),ChnUint()");
    session.EngineDataSent = 1;
    if (hooks.Sent) hooks.Sent();
    // A plain send stops here; an analysis reports progress and moves to its command step.
    if (!analysis_) return End(hooks, EngineOutcome::kSent);
    const EngineAnalysisRow& row = EngineAnalysisRowOf(kind_);
    // For a pair both channel names are joined before the row's Progress text; the Burg row's
    // Progress is empty.
    Say(hooks, "提示:正在计算 " + a_ + (row.Channels == 2 ? " 与 " + b_ : std::string()) + row.Progress);
    return PrepareCommand(session, hooks);
  }
  // Only kSend and kCommand carry answers; a Resume after End lands here.
  if (step_ != Step::kCommand) return End(hooks, EngineOutcome::kRefused);
  // The engine drew the result itself, so there is nothing to fetch or hand over.
  if (!fetch_) return End(hooks, EngineOutcome::kDrawn);
  const EngineAnalysisRow& row = EngineAnalysisRowOf(kind_);
  // The curve is handed over only when values were fetched and the window accepts them; a refusal
  // counts like a failed fetch.
  if (count_ > 0 && hooks.HandOver && hooks.HandOver(row.Kind, x_, y_, a_, b_)) {
    Say(hooks, row.Success);
    return End(hooks, EngineOutcome::kShown);
  }
  // The power density gets one retry in the older argument form; olderForm_ stays true, so a
  // second failure falls through to the failure text.
  if (kind_ == EngineAnalysis::kPowerDensity && !olderForm_) {
    olderForm_ = true;
    return PrepareCommand(session, hooks);
  }
  Refuse(hooks, row.Failure);
  return End(hooks, EngineOutcome::kFailed);
}

EngineOutcome EngineCallSequence::Drive(EngineSession& session, const EnginePanelHooks& hooks, EngineOutcome outcome) {
  // Each pass makes a step's calls and applies them: the send's pass leads to the command's pass,
  // and the power-density retry to a third.
  while (outcome == EngineOutcome::kPending) {
    RunCalls();
    outcome = Resume(session, hooks);
  }
  return outcome;
}

void EngineCallWorker::Begin(EngineCancelCommandFn cancel, std::function<void()> calls,
                             std::function<void()> finished) {
  // Ignored while a worker is unjoined; cancelEntry_ and cancelled_ are reset only for a new run.
  if (Pending()) return;
  cancelEntry_ = cancel;
  cancelled_ = false;
  // finished runs after calls returns, both on the worker thread.
  worker_ = std::thread([calls = std::move(calls), finished = std::move(finished)] {
    if (calls) calls();
    if (finished) finished();
  });
}

void EngineCallWorker::Cancel() {
  // At most one cancel per run, and none without a worker or an entry.
  if (!CanCancel()) return;
  cancelled_ = true;
  // The calls may have returned already: the cancel then waits in the
  // library for the next call, and the close that follows a cancel drops it.
  cancelEntry_();
}

bool SendDisplayData(EngineSession& session, const AppState& state, bool origAD, const EnginePanelHooks& hooks) {
  // The sequence lives only for this call, so its copies are released on return; true only for
  // kSent.
  EngineCallSequence sequence;
  return sequence.Drive(session, hooks, sequence.BeginSend(session, state, origAD, hooks)) == EngineOutcome::kSent;
}

EngineOutcome RunEngineAnalysis(EngineSession& session, const AppState& state, const EngineAnalysisRequest& request,
                                const EnginePanelHooks& hooks) {
  // Runs the send, the command and any fetch on the calling thread and returns the last outcome.
  EngineCallSequence sequence;
  return sequence.Drive(session, hooks, sequence.BeginAnalysis(session, state, request, hooks));
}

}  // namespace quelvar
