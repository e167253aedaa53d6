// The engine panel's commands and sequence over a stub engine library: the
// command strings, what is sent in which order, the fetch, the refusals and
// the hourglass on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisPanelEdits.h"
#include "analysis/AnalysisResult.h"
#include "analysis/EngineAnalysis.h"

namespace {

using namespace quelvar;
using A = EngineAnalysis;

// A fake engine library: records every call, holds variables that each
// command may set, and copies as the real library does (the count last
// reported, nothing else).
struct StubEngine {
  // InitialEngine's answer; the start tests vary it to check that only 1 counts as started.
  int32_t initialResult = 1;
  // Returned by both send entries; 0 makes a send fail.
  int32_t sendResult = 1;
  std::vector<std::string> calls;  // "send", "orig", "cmd:<text>", "size:<name>", "double:<name>", "complex:<name>"
  std::vector<std::string> sentNames, sentUnits;
  std::vector<float> sentCoeA, sentCoeB;
  int32_t sentAnalogNum = 0, sentXPosition = 0, sentWidth = 0;
  // The engine's variables. Each send clears them, so a command's results never outlive the data
  // they came from.
  std::map<std::string, std::vector<double>> vars;
  // Commands (with prefix) that leave a result, and what they set.
  std::map<std::string, std::map<std::string, std::vector<double>>> results;
  // The count from the last size query. Every command resets it to -1, and a copy succeeds only
  // when the variable's length equals it.
  int32_t lastCount = -1;
};
// The entry points are plain functions with no context argument. They reach the current fixture's
// StubEngine through this pointer, which is set in SetUp and cleared in TearDown.
StubEngine* stub = nullptr;

// Copies the first n names and units as strings, so the sent texts can be checked after the
// caller's buffers are gone.
void RecordTexts(char** names, char** units, int32_t n) {
  stub->sentNames.clear();
  stub->sentUnits.clear();
  for (int32_t i = 0; i < n; ++i) {
    stub->sentNames.emplace_back(names[i]);
    stub->sentUnits.emplace_back(units[i]);
  }
}

int32_t StubInitial() {
  stub->calls.push_back("initial");
  return stub->initialResult;
}
void StubClose() { stub->calls.push_back("close"); }
// Keeps only what the tests check: the coefficients, names and units of the analogNum channels and
// the shown position and width. It also drops all earlier variables.
int32_t StubSend(const uint16_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t analogNum, char** names,
                 char** units, const float* coeA, const float* coeB, const int32_t*, const int32_t*, const int32_t*,
                 int32_t xPosition, int32_t width, float, float, float) {
  stub->calls.push_back("send");
  stub->sentCoeA.assign(coeA, coeA + analogNum);
  stub->sentCoeB.assign(coeB, coeB + analogNum);
  stub->sentAnalogNum = analogNum;
  stub->sentXPosition = xPosition;
  stub->sentWidth = width;
  RecordTexts(names, units, analogNum);
  stub->vars.clear();
  return stub->sendResult;
}
// The second send entry, chosen by SendDisplayData's true argument; it records only the channel
// count and texts.
int32_t StubSendOrig(const uint16_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t analogNum,
                     char** names, char** units, const int32_t*, const int32_t*, const int32_t*, int32_t, int32_t,
                     float) {
  stub->calls.push_back("orig");
  stub->sentAnalogNum = analogNum;
  RecordTexts(names, units, analogNum);
  stub->vars.clear();
  return stub->sendResult;
}
// A command with no entry in results fails with 0. A listed one copies its variables into vars and
// returns 1, which is how a test makes a command succeed.
int32_t StubCmd(const char* command) {
  stub->calls.push_back(std::string("cmd:") + command);
  stub->lastCount = -1;
  const auto found = stub->results.find(command);
  if (found == stub->results.end()) return 0;
  for (const auto& [name, values] : found->second) stub->vars[name] = values;
  return 1;
}
// Reports 0 for a variable that does not exist, and remembers the count for the copy that follows.
int32_t StubSize(const char* name) {
  stub->calls.push_back(std::string("size:") + name);
  const auto found = stub->vars.find(name);
  stub->lastCount = found == stub->vars.end() ? 0 : static_cast<int32_t>(found->second.size());
  return stub->lastCount;
}
// Succeeds only for an existing variable whose length matches the count last reported. The fetch
// asks only for the result's size, so the axis copy fails when its length differs, for example c
// of 2 against lags of 1.
int32_t Copy(double* destination, const char* name) {
  const auto found = stub->vars.find(name);
  if (found == stub->vars.end() || static_cast<int32_t>(found->second.size()) != stub->lastCount) return 0;
  std::memcpy(destination, found->second.data(), found->second.size() * sizeof(double));
  return 1;
}
int32_t StubDouble(double* destination, const char* name) {
  stub->calls.push_back(std::string("double:") + name);
  return Copy(destination, name);
}
// Copies the same doubles as the real-valued getter; only the recorded call name differs, and that
// name is what the fetch table checks.
int32_t StubComplex(double* destination, const char* name) {
  stub->calls.push_back(std::string("complex:") + name);
  return Copy(destination, name);
}

// Wires every entry the sequence tests use. The optional entries (last error, running, cancels)
// are left as EngineEntries sets them, and the tests that need them add them.
EngineEntries StubEntries() {
  EngineEntries e;
  e.InitialEngine = StubInitial;
  e.CloseEngine = StubClose;
  e.SendADToMatlab = StubSend;
  e.SendOrigADToMatlab = StubSendOrig;
  e.SendCmd = StubCmd;
  e.GetMatlabVarSize = StubSize;
  e.GetMatlabDoubleVar = StubDouble;
  e.GetMatlabComplexVar = StubComplex;
  return e;
}

// Holds one HandOver call: the analysis kind, the axis values x, the result values y and the two
// channel names.
struct HandedOver {
  int32_t kind = 0;
  std::vector<double> x, y;
  std::string a, b;
};

// Each test starts with the engine started and showing results directly, valid display data, and
// four named analog channels at one rate multiplier. The screen position is 100 and the width
// 2000, which the send passes on.
class EngineSequenceTest : public ::testing::Test {
 protected:
  StubEngine engine;
  EngineSession session;
  AppState state;
  // Every Status text in order; tests read the last one or search for a progress text.
  std::vector<std::string> statuses;
  // Busy(true) and Busy(false) are counted separately so that TearDown can see that every
  // hourglass shown was restored.
  int busyShown = 0, busyRestored = 0, cleared = 0, sentHooks = 0;
  std::vector<HandedOver> handed;
  // The panel hooks handed to every call; SetUp points them at the counters above.
  EnginePanelHooks hooks;

  void SetUp() override {
    stub = &engine;
    session.Entries = StubEntries();
    session.EngineStarted = 1;
    session.DirectDisplay = 1;
    state.display.DispValid = 1;
    state.config.Analog_Num = 4;
    for (int c = 0; c < 4; ++c) state.config.AnalogChannelTable[c].ChnName = "通道" + std::to_string(c);
    state.layout.MultiFreqTable.fill(1);
    state.wave.XPosition = 100;
    state.wave.DisplayWidth = 2000;
    hooks.Status = [this](const std::string& t) { statuses.push_back(t); };
    hooks.Busy = [this](bool on) { ++(on ? busyShown : busyRestored); };
    hooks.Sent = [this] { ++sentHooks; };
    hooks.ClearResult = [this] { ++cleared; };
    // Accepts every curve and keeps a copy for the checks.
    hooks.HandOver = [this](int32_t kind, const std::vector<double>& x, const std::vector<double>& y,
                            const std::string& a, const std::string& b) {
      handed.push_back({kind, x, y, a, b});
      return true;
    };
  }
  void TearDown() override {
    // Whatever path an analysis took, the hourglass went back.
    EXPECT_EQ(busyShown, busyRestored);
    stub = nullptr;
  }
  // Runs one analysis through RunEngineAnalysis. Unless given, the channel texts are "0" and "1",
  // the FFT text is "256" and the Burg order is "10".
  EngineOutcome Run(A analysis, const std::string& c1 = "0", const std::string& c2 = "1",
                    const std::string& fft = "256", const std::string& order = "10") {
    EngineAnalysisRequest r;
    r.Analysis = analysis;
    r.Chn1Text = c1;
    r.Chn2Text = c2;
    r.FftText = fft;
    r.OrderText = order;
    return RunEngineAnalysis(session, state, r, hooks);
  }
  // The command texts in the order sent, without their "cmd:" prefix.
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const std::string& c : engine.calls)
      if (c.rfind("cmd:", 0) == 0) out.push_back(c.substr(4));
    return out;
  }
  // Whether any recorded call begins with prefix, such as "size:" for a fetch.
  bool Called(const std::string& prefix) const {
    for (const std::string& c : engine.calls)
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

// ---- the command strings ----

struct CommandCase {
  // c1 and c2 are zero-based and appear one-based in AD(:,n). multiplier sets the rate text, order
  // is read only by Burg, and older picks the pwelch form without the two empty arguments.
  A analysis;
  int32_t c1, c2, nfft, multiplier, order;
  bool older;
  const char* command;
};

class EngineCommandTest : public ::testing::TestWithParam<CommandCase> {};

// These are the bare commands; the fetch path prefixes them with their output variables, as the
// fetch table shows.
TEST_P(EngineCommandTest, IsBuiltExactlyAsTheEngineExpects) {
  const CommandCase& k = GetParam();
  EXPECT_EQ(EngineAnalysisCommand(k.analysis, k.c1, k.c2, k.nfft, k.multiplier, k.order, k.older), k.command);
}

// A multiplier of 1 gives plain Fs. The Burg rows show its rate stays Fs even at 4, and the
// correlations divide lags by the rate in parentheses.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineCommandTest,
    ::testing::Values(CommandCase{A::kPowerDensity, 0, 0, 256, 1, 10, false, "pwelch(AD(:,1),[],[],256,Fs);"},
                      CommandCase{A::kPowerDensity, 2, 0, 1024, 4, 10, false, "pwelch(AD(:,3),[],[],1024,Fs*4);"},
                      CommandCase{A::kPowerDensity, 0, 0, 256, 1, 10, true, "pwelch(AD(:,1),256,Fs);"},
                      CommandCase{A::kPowerDensity, 1, 0, 512, 4, 10, true, "pwelch(AD(:,2),512,Fs*4);"},
                      CommandCase{A::kCrossPower, 0, 3, 256, 1, 10, false, "csd(AD(:,1),AD(:,4),256,Fs);"},
                      CommandCase{A::kCrossPower, 0, 1, 64, 2, 10, false, "csd(AD(:,1),AD(:,2),64,Fs*2);"},
                      CommandCase{A::kBurg, 1, 0, 256, 1, 12, false, "pburg(AD(:,2),12,256,Fs);"},
                      // The Burg analysis always writes the base rate.
                      CommandCase{A::kBurg, 1, 0, 256, 4, 12, false, "pburg(AD(:,2),12,256,Fs);"},
                      CommandCase{A::kCoherence, 1, 2, 128, 1, 10, false, "cohere(AD(:,2),AD(:,3),128,Fs);"},
                      CommandCase{A::kCoherence, 1, 2, 128, 4, 10, false, "cohere(AD(:,2),AD(:,3),128,Fs*4);"},
                      CommandCase{A::kTransfer, 0, 1, 256, 1, 10, false, "tfe(AD(:,1),AD(:,2),256,Fs);"},
                      CommandCase{A::kTransfer, 0, 1, 256, 3, 10, false, "tfe(AD(:,1),AD(:,2),256,Fs*3);"},
                      CommandCase{A::kAutoCorrelation, 0, 0, 256, 1, 10, false,
                                  "[c,lags]=xcorr(AD(:,1),'coeff');lags = lags/Fs;"},
                      CommandCase{A::kAutoCorrelation, 0, 0, 256, 4, 10, false,
                                  "[c,lags]=xcorr(AD(:,1),'coeff');lags = lags/(Fs*4);"},
                      CommandCase{A::kCrossCorrelation, 0, 1, 256, 1, 10, false,
                                  "[c,lags]=xcorr(AD(:,1),AD(:,2),'coeff');lags = lags/Fs;"},
                      CommandCase{A::kCrossCorrelation, 2, 1, 256, 4, 10, false,
                                  "[c,lags]=xcorr(AD(:,3),AD(:,2),'coeff');lags = lags/(Fs*4);"}));

// A multiplier of 0 or 1 gives the base rate. The parentheses matter where the rate follows a
// division: lags/Fs*4 would multiply by 4 instead of dividing by it.
TEST(EngineRateTextTest, BaseRateMultipliedRateAndTheCorrelationsParentheses) {
  EXPECT_EQ(EngineRateText(1, false), "Fs");
  EXPECT_EQ(EngineRateText(1, true), "Fs");
  EXPECT_EQ(EngineRateText(0, false), "Fs");
  EXPECT_EQ(EngineRateText(4, false), "Fs*4");
  EXPECT_EQ(EngineRateText(4, true), "(Fs*4)");
}

// The order is read as a whole number and clamped to 1..kMaxBurgOrder. Anything else gives 10,
// including a number followed by more text ("8,Fs);evil" gives 10, not 8), so the edit's text
// itself never reaches a command.
TEST(EngineBurgOrderTest, IsAClampedNumberNeverTheEditsText) {
  const std::pair<const char*, int32_t> cases[] = {{"12", 12},
                                                   {" 7 ", 7},
                                                   {"0", 1},
                                                   {"-3", 1},
                                                   {"5000", kMaxBurgOrder},
                                                   {"abc", 10},
                                                   {"", 10},
                                                   {"10);system('rm x');", 10},
                                                   {"8,Fs);evil", 10}};
  for (const auto& [text, order] : cases) EXPECT_EQ(ParseBurgOrder(text), order) << text;
}

// ---- the texts of the send ----

TEST(EngineTextSlotsTest, CutTo31BytesOnACharacterBoundary) {
  // Each slot holds at most 31 bytes, with a terminator at index 31. A Chinese character here
  // takes three bytes, so 30 ASCII bytes plus the first one would make 33; the cut stops at 30
  // rather than keep part of a character.
  const std::string ascii31(31, 'a');
  const std::string ascii30(30, 'b');
  const std::string longer = ascii30 + "通道";  // the first character would straddle byte 31
  EngineTextSlots slots({ascii31, ascii31 + "z", longer, "转速", ""});
  char** p = slots.Pointers();
  EXPECT_EQ(std::string(p[0]), ascii31);
  EXPECT_EQ(std::string(p[1]), ascii31);
  EXPECT_EQ(std::string(p[2]), ascii30);
  EXPECT_EQ(std::string(p[3]), "转速");
  EXPECT_EQ(std::string(p[4]), "");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i][31], '\0');
  // CutUtf8 keeps whole characters within the byte limit: "ab通" is 5 bytes, so a limit of 5 keeps
  // it and a limit of 4 drops the character.
  EXPECT_EQ(CutUtf8(ascii30 + "a通", 31), ascii30 + "a");
  EXPECT_EQ(CutUtf8("ab通", 5), "ab通");
  EXPECT_EQ(CutUtf8("ab通", 4), "ab");
}

TEST_F(EngineSequenceTest, SendHandsTheAnalogChannelsNamesAndTheShownRange) {
  // 29 bytes plus a three-byte character make 32, one past the slot, so only the 29 x remain.
  // "N·m" is 4 bytes and fits.
  state.config.AnalogChannelTable[1].ChnName = std::string(29, 'x') + "转速";
  state.config.AnalogChannelTable[2].ChnUnits = "N·m";
  EXPECT_TRUE(SendDisplayData(session, state, false, hooks));
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"send"}));
  EXPECT_EQ(engine.sentAnalogNum, 4);
  EXPECT_EQ(engine.sentXPosition, 100);
  EXPECT_EQ(engine.sentWidth, 2000);
  EXPECT_EQ(engine.sentNames[0], "通道0");
  EXPECT_EQ(engine.sentNames[1], std::string(29, 'x'));
  EXPECT_EQ(engine.sentUnits[2], "N·m");
  // A successful send marks the data as sent and calls the Sent hook once.
  EXPECT_EQ(session.EngineDataSent, 1);
  EXPECT_EQ(sentHooks, 1);
  EXPECT_EQ(statuses.back(), "变量名有:采样值AD(iPoint,iChn),采样时间Fs,ChnName(),ChnUint()");
  // The true argument switches to the library's other send entry.
  EXPECT_TRUE(SendDisplayData(session, state, true, hooks));
  EXPECT_EQ(engine.calls.back(), "orig");
}

// The engine computes A + B x (code - VZero) / (ADMax - VZero) x 5 from what
// it is given: a channel whose conversion is a stand-in goes as its codes
// with no unit, the sound channels as they are.
TEST_F(EngineSequenceTest, SendGivesAStandInChannelAsRawCodesNotTheStandIn) {
  // The refused channel goes with A = VZero = 2048 and B = (ADMax - VZero) / 5. The engine's
  // formula then gives 2048 + (code - 2048) = code, the raw code.
  state.config.VZero = 2048.0f;
  state.config.ADMax = 4095.0f;
  for (int c = 0; c < 4; ++c) {
    state.config.AnalogChannelTable[c].ChnCoeA = 10.0f * static_cast<float>(c);
    state.config.AnalogChannelTable[c].ChnCoeB = 1.0f;  // channel 2's is the stand-in
    state.config.AnalogChannelTable[c].ChnUnits = "kPa";
  }
  state.refused.Channel[2] = kRefusedCoeB;
  EXPECT_TRUE(SendDisplayData(session, state, false, hooks));
  EXPECT_EQ(engine.sentCoeA, (std::vector<float>{0.0f, 10.0f, 2048.0f, 30.0f}));
  EXPECT_EQ(engine.sentCoeB, (std::vector<float>{1.0f, 1.0f, (4095.0f - 2048.0f) / 5.0f, 1.0f}));
  EXPECT_EQ(engine.sentUnits, (std::vector<std::string>{"kPa", "kPa", "", "kPa"}));
  // A lent configuration has no refusals: it goes as it is.
  state.configInForce.TempConfigActive = 1;
  EXPECT_TRUE(SendDisplayData(session, state, false, hooks));
  EXPECT_EQ(engine.sentCoeA[2], 20.0f);
  EXPECT_EQ(engine.sentUnits[2], "kPa");
}

TEST_F(EngineSequenceTest, SendRefusals) {
  // Only this first attempt reaches the library; none of the refusals below calls it or fires the
  // Sent hook.
  engine.sendResult = 0;
  EXPECT_FALSE(SendDisplayData(session, state, false, hooks));
  EXPECT_EQ(statuses.back(), "送AD值到MATLAB失败!");
  EXPECT_EQ(session.EngineDataSent, 0);
  // Missing display data clears EngineDataSent even when it was set.
  state.display.DispValid = 0;
  session.EngineDataSent = 1;
  EXPECT_FALSE(SendDisplayData(session, state, false, hooks));
  EXPECT_EQ(statuses.back(), "错误!无AD数据!");
  EXPECT_EQ(session.EngineDataSent, 0);
  state.display.DispValid = 1;
  state.config.Analog_Num = 0;
  EXPECT_FALSE(SendDisplayData(session, state, false, hooks));
  EXPECT_EQ(statuses.back(), "错误：没有模拟量通道！");
  // Analog_Num is still 0 here, yet the not-started refusal is shown, so the started check comes
  // before the channel count.
  session.EngineStarted = 0;
  EXPECT_FALSE(SendDisplayData(session, state, false, hooks));
  EXPECT_EQ(statuses.back(), "错误!未启动MATLAB!");
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"send"}));
  EXPECT_EQ(sentHooks, 0);
}

// ---- start and close ----

TEST_F(EngineSequenceTest, StartNeedsAnAnswerOfOneAndCloseClearsTheFlags) {
  // From stopped, InitialEngine is called and only an answer of exactly 1 counts; 0, 2 and -1 all
  // leave the engine stopped.
  session.EngineStarted = 0;
  for (int32_t answer : {0, 2, -1}) {
    engine.initialResult = answer;
    EXPECT_FALSE(StartOrCloseEngine(session, hooks));
    EXPECT_EQ(session.EngineStarted, 0);
  }
  // A library that cannot say why: the failure is still shown.
  EXPECT_EQ(statuses, std::vector<std::string>(3, "启动MATLAB失败"));
  engine.initialResult = 1;
  EXPECT_TRUE(StartOrCloseEngine(session, hooks));
  EXPECT_EQ(session.EngineStarted, 1);
  EXPECT_EQ(statuses.back(), "MATLAB已启动,请先送AD结果给MATLAB.");
  // While started, the same call closes instead: it calls CloseEngine, clears both flags and
  // returns false.
  session.EngineDataSent = 1;
  EXPECT_FALSE(StartOrCloseEngine(session, hooks));
  EXPECT_EQ(session.EngineStarted, 0);
  EXPECT_EQ(session.EngineDataSent, 0);
  EXPECT_EQ(engine.calls.back(), "close");
  EXPECT_EQ(statuses.back(), "请先启动MATLAB以进行下一步操作!");
  // A library without the entry never starts.
  session.Entries.InitialEngine = nullptr;
  // With no InitialEngine entry the start fails without calling anything.
  EXPECT_FALSE(StartOrCloseEngine(session, hooks));
}

// The library's reason, as EngineLastError gives it (nullopt: the library
// lacks the entry; nullptr: it answers with no text).
const char* lastErrorText = nullptr;
// Logs the query so the tests can see whether a reason was asked for, and returns whatever
// lastErrorText holds, null included.
const char* StubLastError() {
  stub->calls.push_back("lasterror");
  return lastErrorText;
}

struct ReasonCase {
  const char* name;
  bool entry;
  const char* reason;
  const char* status;
};

// Gives each parameter its name in gtest's messages.
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

// Reuses the sequence fixture so the start runs with its hooks and stub.
class EngineStartReasonTest : public EngineSequenceTest, public ::testing::WithParamInterface<ReasonCase> {};

// The reason is appended after ": " only when it is non-empty text. An empty text, a null one or a
// missing entry all give the plain failure.
TEST_P(EngineStartReasonTest, AFailedStartShowsTheLibrarysReason) {
  const ReasonCase& k = GetParam();
  session.EngineStarted = 0;
  session.Entries.EngineLastError = k.entry ? StubLastError : nullptr;
  lastErrorText = k.reason;
  engine.initialResult = 0;
  EXPECT_FALSE(StartOrCloseEngine(session, hooks));
  EXPECT_EQ(session.EngineStarted, 0);
  EXPECT_EQ(statuses, std::vector<std::string>{k.status});
  // A start that succeeds asks for no reason.
  engine.calls.clear();
  engine.initialResult = 1;
  EXPECT_TRUE(StartOrCloseEngine(session, hooks));
  EXPECT_EQ(engine.calls, std::vector<std::string>{"initial"});
  EXPECT_EQ(statuses.back(), "MATLAB已启动,请先送AD结果给MATLAB.");
}

INSTANTIATE_TEST_SUITE_P(Reasons, EngineStartReasonTest,
                         ::testing::Values(ReasonCase{"Named", true, "octave-cli 未找到: 没有安装 GNU Octave",
                                                      "启动MATLAB失败: octave-cli 未找到: 没有安装 GNU Octave"},
                                           ReasonCase{"Empty", true, "", "启动MATLAB失败"},
                                           ReasonCase{"NoText", true, nullptr, "启动MATLAB失败"},
                                           ReasonCase{"NoEntry", false, nullptr, "启动MATLAB失败"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a start on a worker thread ----

// A library whose start blocks until the test (or its cancel) releases it.
struct BlockingLibrary {
  // One mutex and condition variable guard every field. The worker waits on answer, and the test
  // waits on entered and finished.
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  std::optional<int32_t> answer;  // set: InitialEngine returns it
  // cancels and closes count the library calls; finished counts the worker's completion callback.
  int32_t cancels = 0, closes = 0, finished = 0;

  void WaitUntilEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void WaitUntilFinished() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return finished > 0; });
  }
  // Hands the blocked start its answer and wakes it.
  void Release(int32_t value) {
    const std::lock_guard lock(mutex);
    answer = value;
    changed.notify_all();
  }
};
BlockingLibrary* blocking = nullptr;

// Runs on the starter's worker. It signals that it has entered, then blocks until Release or a
// cancel sets an answer, which it returns.
int32_t BlockingInitial() {
  std::unique_lock lock(blocking->mutex);
  blocking->entered = true;
  blocking->changed.notify_all();
  blocking->changed.wait(lock, [] { return blocking->answer.has_value(); });
  return *blocking->answer;
}
// The library's cancel: it answers the blocked start with 0, which is how a cancel shows up in the
// start's result.
void BlockingCancel() {
  const std::lock_guard lock(blocking->mutex);
  ++blocking->cancels;
  blocking->answer = 0;
  blocking->changed.notify_all();
}
// Counts closes; the starter calls it for a cancelled start whether or not the start got its
// answer.
void BlockingClose() {
  const std::lock_guard lock(blocking->mutex);
  ++blocking->closes;
}
// A fixed reason, for any code that asks after a failed start.
const char* BlockingLastError() { return "启动已取消"; }

// Gives the starter only the four entries a start uses, with BlockingInitial in place of the
// stub's.
class EngineStarterTest : public ::testing::Test {
 protected:
  BlockingLibrary library;
  EngineEntries entries;
  void SetUp() override {
    blocking = &library;
    entries.InitialEngine = BlockingInitial;
    entries.CloseEngine = BlockingClose;
    entries.CancelEngineStart = BlockingCancel;
    entries.EngineLastError = BlockingLastError;
  }
  void TearDown() override { blocking = nullptr; }
  // The callback Begin receives, run on the worker when the start ends; it counts and wakes
  // WaitUntilFinished.
  std::function<void()> Finished() {
    return [this] {
      const std::lock_guard lock(library.mutex);
      ++library.finished;
      library.changed.notify_all();
    };
  }
};

TEST_F(EngineStarterTest, AStartAnswersFromItsWorker) {
  EngineStarter starter;
  starter.Begin(entries, Finished());
  library.WaitUntilEntered();
  EXPECT_TRUE(starter.Pending());
  library.Release(1);
  library.WaitUntilFinished();
  // Cancelled after its answer: too late, the engine runs.
  starter.Cancel();
  // Finish joins the worker and returns the answer. The Cancel that came after the answer changed
  // nothing, so neither the library's cancel nor its close was called.
  const EngineStartResult r = starter.Finish();
  EXPECT_FALSE(starter.Pending());
  EXPECT_EQ(r.Answer, 1);
  EXPECT_FALSE(r.Cancelled);
  EXPECT_EQ(library.cancels, 0);
  EXPECT_EQ(library.closes, 0);
  EXPECT_EQ(library.finished, 1);
}

TEST_F(EngineStarterTest, ACancelGivesTheBlockedStartUpAndClosesTheEngine) {
  EngineStarter starter;
  starter.Begin(entries, Finished());
  library.WaitUntilEntered();
  // Cancel while the start blocks calls the library's cancel, which returns 0 to the start.
  starter.Cancel();
  const EngineStartResult r = starter.Finish();
  EXPECT_TRUE(r.Cancelled);
  EXPECT_EQ(r.Answer, 0);
  EXPECT_EQ(library.cancels, 1);
  // The close also drops a cancel that reached the library after its start.
  EXPECT_EQ(library.closes, 1);
  EXPECT_EQ(library.finished, 1);
  EngineSession session;
  std::vector<std::string> statuses;
  EnginePanelHooks hooks;
  hooks.Status = [&](const std::string& t) { statuses.push_back(t); };
  // Applying a cancelled result leaves the engine stopped and shows the text asking for a start
  // first.
  EXPECT_FALSE(ApplyEngineStart(session, r, hooks));
  EXPECT_EQ(session.EngineStarted, 0);
  EXPECT_EQ(statuses, std::vector<std::string>{"请先启动MATLAB以进行下一步操作!"});
}

TEST_F(EngineStarterTest, WithoutTheCancelEntryAStartThatSucceedsAnywayIsClosed) {
  // Without the cancel entry the start cannot be interrupted. The test answers 1 itself, and the
  // starter still reports the start as cancelled and closes the engine it got.
  entries.CancelEngineStart = nullptr;
  EngineStarter starter;
  starter.Begin(entries, Finished());
  library.WaitUntilEntered();
  starter.Cancel();
  library.Release(1);
  const EngineStartResult r = starter.Finish();
  EXPECT_TRUE(r.Cancelled);
  EXPECT_EQ(library.closes, 1);
}

TEST_F(EngineStarterTest, TheStartersEndCancelsAndJoinsAPendingStart) {
  {
    // The scope ends with the start still blocked, so the destructor does what Cancel and Finish
    // would.
    EngineStarter starter;
    starter.Begin(entries, Finished());
    library.WaitUntilEntered();
  }
  // The worker has ended: it reported, and nothing of it runs any more.
  EXPECT_EQ(library.cancels, 1);
  EXPECT_EQ(library.closes, 1);
  EXPECT_EQ(library.finished, 1);
}

// ---- a send's or an analysis's calls on a worker thread ----

// A command that blocks until the library's cancel, or the test, releases
// it; released by the test it runs as the stub's.
struct BlockingCommand {
  std::mutex mutex;
  std::condition_variable changed;
  // entered tells the test the command is waiting; released lets it go on and is set by Release or
  // by a cancel.
  bool entered = false, released = false;
  int32_t cancels = 0, finished = 0;
  void WaitUntilEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void Release() {
    const std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};
BlockingCommand* blockingCommand = nullptr;

// Holds the lock only while waiting. A cancelled command returns 0, and a released one runs
// StubCmd with its stored results.
int32_t BlockingCmd(const char* command) {
  {
    std::unique_lock lock(blockingCommand->mutex);
    blockingCommand->entered = true;
    blockingCommand->changed.notify_all();
    blockingCommand->changed.wait(lock, [] { return blockingCommand->released; });
    if (blockingCommand->cancels > 0) return 0;
  }
  return StubCmd(command);
}
// Counts the cancel and releases the waiting command, which then returns 0.
void BlockingCancelCommand() {
  const std::lock_guard lock(blockingCommand->mutex);
  ++blockingCommand->cancels;
  blockingCommand->released = true;
  blockingCommand->changed.notify_all();
}

// Runs a power density whose command blocks inside the library, so a cancel can be tried while it
// waits.
class EngineCallWorkerTest : public EngineSequenceTest {
 protected:
  BlockingCommand library;
  EngineCallSequence sequence;
  void SetUp() override {
    EngineSequenceTest::SetUp();
    blockingCommand = &library;
    session.Entries.SendCmd = BlockingCmd;
    session.Entries.CancelEngineCommand = BlockingCancelCommand;
    // Only the newer pwelch form has a result, so a released command shows the curve y = 1, 2.
    engine.results["[Pxx,f]=pwelch(AD(:,1),[],[],256,Fs);"] = {{"Pxx", {1.0, 2.0}}, {"f", {0.0, 5.0}}};
  }
  void TearDown() override {
    EngineSequenceTest::TearDown();
    blockingCommand = nullptr;
  }
  // A power density whose send is made: its command waits to be run.
  void BeginCommand() {
    EngineAnalysisRequest r;
    r.Analysis = A::kPowerDensity;
    r.Chn1Text = "0";
    r.FftText = "256";
    ASSERT_EQ(sequence.BeginAnalysis(session, state, r, hooks), EngineOutcome::kPending);
    // This first RunCalls on the test's thread makes the send, which does not block. Resume then
    // reports the sequence pending with the command still to run.
    sequence.RunCalls();
    ASSERT_EQ(sequence.Resume(session, hooks), EngineOutcome::kPending);
  }
  // Runs the sequence's remaining calls on the worker with the library's command cancel, and
  // returns once the command blocks inside the library.
  void BeginOnWorker(EngineCallWorker& worker) {
    worker.Begin(
        session.Entries.CancelEngineCommand, [this] { sequence.RunCalls(); },
        [this] {
          const std::lock_guard lock(library.mutex);
          ++library.finished;
        });
    library.WaitUntilEntered();
  }
};

TEST_F(EngineCallWorkerTest, ACancelGivesTheBlockedCommandUpOnceAndTheEngineEndsClosed) {
  BeginCommand();
  EngineCallWorker worker;
  BeginOnWorker(worker);
  EXPECT_TRUE(worker.CanCancel());
  worker.Cancel();
  // One Cancel reaches the library. Afterwards CanCancel is false and the second Cancel adds
  // nothing, so cancels stays 1.
  EXPECT_FALSE(worker.CanCancel());
  worker.Cancel();
  worker.Finish();
  EXPECT_TRUE(worker.Cancelled());
  EXPECT_EQ(library.cancels, 1);
  EXPECT_EQ(library.finished, 1);
  // The window drops the answers and closes the engine.
  sequence.Drop(hooks);
  // Drop discards the pending answers without handing anything over; CloseCancelledEngine then
  // calls close and clears both flags.
  CloseCancelledEngine(session, hooks);
  EXPECT_EQ(engine.calls.back(), "close");
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(session.EngineStarted, 0);
  EXPECT_EQ(session.EngineDataSent, 0);
  EXPECT_EQ(statuses.back(), "计算已取消,MATLAB已关闭,请重新启动MATLAB.");
  // The next calls start uncancelled.
  worker.Begin(
      session.Entries.CancelEngineCommand, [] {}, nullptr);
  // Begin resets the cancelled state; an empty call list and a null finished callback are
  // accepted.
  EXPECT_FALSE(worker.Cancelled());
  worker.Finish();
}

TEST_F(EngineCallWorkerTest, WithoutTheEntryNothingIsCancelledAndTheAnswerIsApplied) {
  session.Entries.CancelEngineCommand = nullptr;
  BeginCommand();
  EngineCallWorker worker;
  BeginOnWorker(worker);
  // Without CancelEngineCommand nothing can be cancelled: Cancel does nothing, and the released
  // command's answer is shown as usual.
  EXPECT_FALSE(worker.CanCancel());
  worker.Cancel();
  EXPECT_FALSE(worker.Cancelled());
  library.Release();
  worker.Finish();
  EXPECT_EQ(library.cancels, 0);
  EXPECT_EQ(sequence.Resume(session, hooks), EngineOutcome::kShown);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].y, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(session.EngineStarted, 1);
}

TEST_F(EngineCallWorkerTest, TheWorkersEndCancelsAndJoinsPendingCalls) {
  BeginCommand();
  {
    EngineCallWorker worker;
    BeginOnWorker(worker);
  }
  // The worker has ended: nothing of it runs any more.
  EXPECT_EQ(library.cancels, 1);
  EXPECT_EQ(library.finished, 1);
  // The destructor cancelled the blocked command and joined the worker; Drop discards what the
  // sequence still holds.
  sequence.Drop(hooks);
}

// ---- the analyses ----

struct FetchCase {
  A analysis;
  // The first argument HandOver receives for this analysis.
  int32_t kind;
  const char* sent;    // with the prefix
  const char* getter;  // "double:" or "complex:"
  const char* result;
  const char* axis;
  const char* progress;
  const char* success;
};

class EngineFetchTest : public EngineSequenceTest, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(EngineFetchTest, SendsThePrefixedCommandFetchesAndHandsTheCurveOver) {
  const FetchCase& k = GetParam();
  // Each command leaves a result of three values and an axis of three, so the fetch succeeds.
  engine.results[k.sent] = {{k.result, {1.0, 2.0, 3.0}}, {k.axis, {0.0, 5.0, 10.0}}};
  EXPECT_EQ(Run(k.analysis, "0", "1"), EngineOutcome::kShown);
  EXPECT_EQ(Commands(), (std::vector<std::string>{k.sent}));
  // The fetch's last three calls are the result's size, the result by the analysis's getter, and
  // then the axis as doubles with no size query of its own.
  const std::vector<std::string> tail(engine.calls.end() - 3, engine.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{std::string("size:") + k.result, k.getter + std::string(k.result),
                                            std::string("double:") + k.axis}));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].kind, k.kind);
  EXPECT_EQ(handed[0].y, (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(handed[0].x, (std::vector<double>{0.0, 5.0, 10.0}));
  EXPECT_EQ(handed[0].a, "通道0");
  // The second name is passed only for the analyses that take two channels.
  const bool pair = EngineAnalysisRowOf(k.analysis).Channels == 2;
  EXPECT_EQ(handed[0].b, pair ? "通道1" : "");
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(statuses.back(), k.success);
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), k.progress), statuses.end()) << k.progress;
  // Burg runs without the hourglass; every other analysis shows it once.
  EXPECT_EQ(busyShown, k.analysis == A::kBurg ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EngineFetchTest,
    ::testing::Values(FetchCase{A::kPowerDensity, 1, "[Pxx,f]=pwelch(AD(:,1),[],[],256,Fs);", "double:", "Pxx", "f",
                                "提示:正在计算 通道0 的功率谱...", "功率谱图形已显示!"},
                      FetchCase{A::kCrossPower, 2, "[Pxy,f]=csd(AD(:,1),AD(:,2),256,Fs);", "complex:", "Pxy", "f",
                                "提示:正在计算 通道0 与 通道1 的互功率谱...", "互功率谱图形已显示!"},
                      FetchCase{A::kBurg, 3, "[Pxx,f]=pburg(AD(:,1),10,256,Fs);", "double:", "Pxx", "f",
                                "提示:正在计算 通道0", "Burg法功率谱图形已显示!"},
                      FetchCase{A::kCoherence, 7, "[Cxy,f]=cohere(AD(:,1),AD(:,2),256,Fs);", "double:", "Cxy", "f",
                                "提示:正在计算 通道0 与 通道1 的相干函数...", "相干函数图形已显示!"},
                      // Mended: the complex transfer function comes as magnitudes, not
                      // by its real values.
                      FetchCase{A::kTransfer, 4, "[Txy,f]=tfe(AD(:,1),AD(:,2),256,Fs);", "complex:", "Txy", "f",
                                "提示:正在计算 通道0 与 通道1 的传递函数...", "传递函数图形已显示!"},
                      FetchCase{A::kAutoCorrelation, 5, "[c,lags]=xcorr(AD(:,1),'coeff');lags = lags/Fs;",
                                "double:", "c", "lags", "提示:正在计算 通道0 的自相关函数...", "自相关函数图形已显示!"},
                      FetchCase{A::kCrossCorrelation, 6, "[c,lags]=xcorr(AD(:,1),AD(:,2),'coeff');lags = lags/Fs;",
                                "double:", "c", "lags", "提示:正在计算 通道0 与 通道1 的互相关函数...",
                                "相关函数图形已显示!"}));

TEST_F(EngineSequenceTest, WithoutDirectDisplayTheEngineDrawsAndNothingIsFetched) {
  session.DirectDisplay = 0;
  // Without direct display the bare commands run and the engine draws. The correlations also send
  // a stem plot command, and the status shows the first command.
  const std::pair<A, std::vector<std::string>> cases[] = {
      {A::kPowerDensity, {"pwelch(AD(:,1),[],[],256,Fs);"}},
      {A::kCoherence, {"cohere(AD(:,1),AD(:,2),256,Fs);"}},
      {A::kAutoCorrelation,
       {"[c,lags]=xcorr(AD(:,1),'coeff');lags = lags/Fs;",
        "stem(lags,c);xlabel('Lags(s)');ylabel('Auto Correlation');"}},
      {A::kCrossCorrelation,
       {"[c,lags]=xcorr(AD(:,1),AD(:,2),'coeff');lags = lags/Fs;",
        "stem(lags,c);xlabel('Lags (s)');ylabel('Cross Correlation');"}},
  };
  for (const auto& [analysis, commands] : cases) {
    engine.calls.clear();
    EXPECT_EQ(Run(analysis), EngineOutcome::kDrawn);
    EXPECT_EQ(Commands(), commands);
    // Nothing is fetched: no size or getter call reaches the library.
    EXPECT_FALSE(Called("size:") || Called("double:") || Called("complex:"));
    EXPECT_EQ(statuses.back(), "CMD:" + commands[0]);
  }
  EXPECT_EQ(cleared, 0);
  EXPECT_TRUE(handed.empty());
}

TEST_F(EngineSequenceTest, APowerDensityWithoutResultTriesTheOlderFormExactlyOnce) {
  // Only the older pwelch form has a result, so the newer form fails first and the older one is
  // tried once.
  engine.results["[Pxx,f]=pwelch(AD(:,1),256,Fs);"] = {{"Pxx", {4.0, 5.0}}, {"f", {0.0, 1.0}}};
  EXPECT_EQ(Run(A::kPowerDensity), EngineOutcome::kShown);
  EXPECT_EQ(Commands(),
            (std::vector<std::string>{"[Pxx,f]=pwelch(AD(:,1),[],[],256,Fs);", "[Pxx,f]=pwelch(AD(:,1),256,Fs);"}));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].y, (std::vector<double>{4.0, 5.0}));
  EXPECT_EQ(statuses.back(), "功率谱图形已显示!");
}

TEST_F(EngineSequenceTest, FailuresGiveTheFailureTextAndKeepNoResult) {
  // No command has a result, so the power density sends both forms before failing, while every
  // other analysis sends one command.
  EXPECT_EQ(Run(A::kPowerDensity), EngineOutcome::kFailed);
  EXPECT_EQ(Commands().size(), 2u);
  EXPECT_EQ(statuses.back(), "错误: 计算功率谱失败!");
  const std::pair<A, const char*> others[] = {
      {A::kCrossPower, "错误: 计算互功率谱失败!"},        {A::kBurg, "错误: 计算Burg法功率谱失败!"},
      {A::kCoherence, "错误: 计算相干函数失败!"},         {A::kTransfer, "错误: 计算传递函数失败!"},
      {A::kAutoCorrelation, "错误: 计算自相关函数失败!"}, {A::kCrossCorrelation, "错误: 计算相关函数失败!"}};
  for (const auto& [analysis, failure] : others) {
    engine.calls.clear();
    EXPECT_EQ(Run(analysis), EngineOutcome::kFailed);
    EXPECT_EQ(Commands().size(), 1u) << failure;
    EXPECT_EQ(statuses.back(), failure);
  }
  // An axis of another count than the result is a failed fetch.
  engine.results["[c,lags]=xcorr(AD(:,1),'coeff');lags = lags/Fs;"] = {{"c", {1.0, 2.0}}, {"lags", {0.0}}};
  // c has 2 values and lags 1, so copying lags against the count of 2 fails and nothing is handed
  // over.
  EXPECT_EQ(Run(A::kAutoCorrelation), EngineOutcome::kFailed);
  EXPECT_TRUE(handed.empty());
}

TEST_F(EngineSequenceTest, RefusalsSendNothing) {
  // Each refusal starts from empty logs and must leave exactly one status, no library call and no
  // hourglass.
  const auto refused = [this](A analysis, const char* text, const std::string& c1 = "0", const std::string& c2 = "1") {
    engine.calls.clear();
    statuses.clear();
    EXPECT_EQ(Run(analysis, c1, c2), EngineOutcome::kRefused) << text;
    EXPECT_TRUE(engine.calls.empty()) << text;
    EXPECT_EQ(statuses, (std::vector<std::string>{text}));
    EXPECT_EQ(busyShown, 0);
  };
  // Channel 1's multiplier of 4 against channel 0's 1 refuses the analyses that take two channels.
  state.layout.MultiFreqTable[1] = 4;
  refused(A::kCrossPower, "错误：两通道频率不同！");
  refused(A::kCrossCorrelation, "错误：两通道频率不同！");
  // Switch-input traces of the oscilloscope (numbers past the analog channels).
  state.display.DataSourceMode = 2;
  state.oscilTool.UseChn1 = 1;
  // ChnAd1 of 5 lies past the four analog channels, so even a one-channel analysis is refused.
  state.oscilTool.ChnAd1 = 5;
  refused(A::kPowerDensity, "错误：开关量通道不能进行谱分析！");
  state.oscilTool.ChnAd1 = 0;
  state.oscilTool.UseChn2 = 1;
  state.oscilTool.ChnAD2 = 150;  // beyond the rate table, too
  refused(A::kTransfer, "错误：开关量通道不能进行谱分析！");
  // With no analog channels the no-channel refusal comes first, even though the traces set above
  // would also be refused as switch inputs.
  state.config.Analog_Num = 0;
  refused(A::kAutoCorrelation, "错误：没有模拟量通道！");
  state.config.Analog_Num = 4;
  // Not started is refused before any send.
  session.EngineStarted = 0;
  refused(A::kPowerDensity, "未启动Matlab.");
}

TEST_F(EngineSequenceTest, AFailedSendStopsTheAnalysisAndRestoresTheCursor) {
  // A failed send returns kNotSent after showing the hourglass once; TearDown checks that it was
  // restored.
  engine.sendResult = 0;
  EXPECT_EQ(Run(A::kPowerDensity), EngineOutcome::kNotSent);
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"send"}));
  EXPECT_EQ(statuses.back(), "送AD值到MATLAB失败!");
  EXPECT_EQ(busyShown, 1);
  // Missing display data is refused after the hourglass is shown, so busyShown reaches 2.
  state.display.DispValid = 0;
  EXPECT_EQ(Run(A::kCoherence), EngineOutcome::kNotSent);
  EXPECT_EQ(statuses.back(), "错误!无AD数据!");
  EXPECT_EQ(busyShown, 2);
}

// ---- an engine that goes under a call ----

// The library's "EngineRunning" after a failed call.
int32_t engineRuns = 1;
// Answers EngineRunning from engineRuns, which each case sets to 1 and then to 0.
int32_t StubRunning() {
  stub->calls.push_back("running");
  return engineRuns;
}

// One case per way a call can fail: the send button alone or an analysis, and which of its calls
// fails.
struct LostCase {
  const char* name;
  bool sendAlone;      // the send button, else the analysis
  A analysis;          // without a stored result its commands fail
  int32_t sendResult;  // 0: the send fails
  int32_t directDisplay;
  const char* reason;       // EngineLastError's text; nullptr: no such entry
  EngineOutcome whileRuns;  // the same failure while the engine still runs
  size_t commandsWhenGone;  // commands sent before the sequence stopped
  const char* status;       // once the engine has gone
};

void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

class EngineLostTest : public EngineSequenceTest, public ::testing::WithParamInterface<LostCase> {};

// Mended: a send or command under which the engine went (it did not answer
// in time and the library killed it) left the panel started, with the
// command's line on show as if it had run.
TEST_P(EngineLostTest, AFailedCallOfAnEngineThatWentClosesItAndGivesTheReason) {
  const LostCase& k = GetParam();
  engine.sendResult = k.sendResult;
  session.DirectDisplay = k.directDisplay;
  session.Entries.EngineRunning = StubRunning;
  session.Entries.EngineLastError = k.reason != nullptr ? StubLastError : nullptr;
  lastErrorText = k.reason;
  const auto run = [&] {
    if (!k.sendAlone) return Run(k.analysis);
    return SendDisplayData(session, state, false, hooks) ? EngineOutcome::kSent : EngineOutcome::kNotSent;
  };
  // A refusal, or a command the engine rejected: it runs on, as before.
  engineRuns = 1;
  EXPECT_EQ(run(), k.whileRuns);
  EXPECT_EQ(session.EngineStarted, 1);
  EXPECT_FALSE(Called("close"));

  engine.calls.clear();
  statuses.clear();
  // From here EngineRunning answers 0, so the first failed call ends the sequence.
  engineRuns = 0;
  if (k.sendAlone) {
    EXPECT_FALSE(SendDisplayData(session, state, false, hooks));
  } else {
    EXPECT_EQ(Run(k.analysis), EngineOutcome::kLost);
  }
  // Commands stop where the engine went: a failed send sends none, and neither the correlation's
  // plot command nor the older pwelch form is sent.
  EXPECT_EQ(Commands().size(), k.commandsWhenGone);
  // No fetch is tried after the engine has gone.
  EXPECT_FALSE(Called("size:"));
  EXPECT_EQ(engine.calls.back(), "close");
  EXPECT_EQ(session.EngineStarted, 0);
  EXPECT_EQ(session.EngineDataSent, 0);
  EXPECT_EQ(statuses.back(), k.status);
  EXPECT_TRUE(handed.empty());
}

// While the engine runs, ACommandTheEngineDraws still reports kDrawn although its command failed.
// ACommandWhoseResultIsFetched shows no reason because it has no EngineLastError entry.
INSTANTIATE_TEST_SUITE_P(
    Calls, EngineLostTest,
    ::testing::Values(LostCase{"TheSendAlone", true, A::kPowerDensity, 0, 1, "引擎未及时应答", EngineOutcome::kNotSent,
                               0, "MATLAB已关闭,请重新启动MATLAB. 原因: 引擎未及时应答"},
                      LostCase{"TheAnalysissSend", false, A::kCoherence, 0, 1, "引擎已结束", EngineOutcome::kNotSent, 0,
                               "MATLAB已关闭,请重新启动MATLAB. 原因: 引擎已结束"},
                      // The correlation's plot command is not sent after its command failed so.
                      LostCase{"ACommandTheEngineDraws", false, A::kAutoCorrelation, 1, 0, "引擎未及时应答",
                               EngineOutcome::kDrawn, 1, "MATLAB已关闭,请重新启动MATLAB. 原因: 引擎未及时应答"},
                      // No older form of the power density follows.
                      LostCase{"ACommandWhoseResultIsFetched", false, A::kPowerDensity, 1, 1, nullptr,
                               EngineOutcome::kFailed, 1, "MATLAB已关闭,请重新启动MATLAB."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineSequenceTest, FailuresAndRefusalsGoToTheFailureHookWhenThereIsOne) {
  std::vector<std::string> failures;
  // With a Failure hook, refusals, failed analyses and a failed start all go there instead of to
  // Status; progress and success texts still go to Status.
  hooks.Failure = [&](const std::string& t) { failures.push_back(t); };
  state.layout.MultiFreqTable[1] = 4;
  EXPECT_EQ(Run(A::kCrossPower), EngineOutcome::kRefused);
  state.layout.MultiFreqTable[1] = 1;
  EXPECT_EQ(Run(A::kCoherence), EngineOutcome::kFailed);
  engine.results["[Pxx,f]=pwelch(AD(:,1),[],[],256,Fs);"] = {{"Pxx", {1.0}}, {"f", {0.0}}};
  EXPECT_EQ(Run(A::kPowerDensity), EngineOutcome::kShown);
  session.EngineStarted = 0;
  engine.initialResult = 0;
  // A failed start goes to the Failure hook too.
  EXPECT_FALSE(StartOrCloseEngine(session, hooks));
  EXPECT_EQ(failures,
            (std::vector<std::string>{"错误：两通道频率不同！", "错误: 计算相干函数失败!", "启动MATLAB失败"}));
  // The steps' texts and a success go to Status.
  EXPECT_EQ(statuses.back(), "功率谱图形已显示!");
  // The coherence failure reached only the Failure hook.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "错误: 计算相干函数失败!"), 0);
}

TEST_F(EngineSequenceTest, TypedNumbersReachTheCommandOnlyAsNumbers) {
  session.DirectDisplay = 0;
  // Channel 3 gets multiplier 4 so that the wrapped channel shows in the rate text.
  state.layout.MultiFreqTable[3] = 4;
  // "-1" wraps to the last channel, AD(:,4) at Fs*4, and "1000" rounds down to 512.
  Run(A::kPowerDensity, "-1", "0", "1000");
  // "4" of four channels wraps to 0, "junk" gives 32 points, and the order text with trailing
  // characters gives the default 10; Burg keeps the base rate Fs.
  Run(A::kBurg, "4", "0", "junk", "20);evil");
  EXPECT_EQ(Commands(), (std::vector<std::string>{"pwelch(AD(:,4),[],[],512,Fs*4);", "pburg(AD(:,1),10,32,Fs);"}));
}

}  // namespace
