/*
 * Connects the program to an optional signal-analysis library loaded at startup and runs its
 * analyses on the shown data. BindSignalLibrary looks up the library's entries once.
 * PrepareLibraryData passes the display buffer, the rows the view covers and each analog channel's
 * scaling through the send entry. CheckLibraryChannels picks and checks the one or two channels an
 * analysis needs, reading the count from the LibraryAnalysisRowOf table. CalcLibraryAnalysis calls
 * the chosen entry, copies its arrays into vectors and passes the arrays to the release entry;
 * every entry is tested for null before it is called, so a missing one gives a failure result
 * instead of a call.
 */
#include "analysis/LibraryAnalysis.h"

#include <algorithm>

#include "units/StandInValues.h"

namespace quelvar {

SignalLibraryEntries BindSignalLibrary(const StartupState& startup) {
  SignalLibraryEntries e;
  // Every entry stays null unless the library is switched on (LoadSignalLib of 1) and actually
  // loaded.
  if (startup.LoadSignalLib != 1 || !startup.SignalLibModule.IsLoaded()) return e;
  const platform::DynamicLibrary& lib = startup.SignalLibModule;
  e.SendADToMatlabArray = lib.Entry<SignalLibSendArrayFn>("SendADToMatlabArray");
  e.SaveAD = lib.Entry<SignalLibSaveADFn>("SaveAD");
  e.CalcPSD = lib.Entry<SignalLibCalcOneFn>("CalcPSD");
  e.CalcCPSD = lib.Entry<SignalLibCalcTwoFn>("CalcCPSD");
  e.CalcPBurg = lib.Entry<SignalLibCalcBurgFn>("CalcPBurg");
  e.CalcCohere = lib.Entry<SignalLibCalcTwoFn>("CalcCohere");
  e.CalcTFE = lib.Entry<SignalLibCalcTwoFn>("CalcTFE");
  e.CalcAutoCorr = lib.Entry<SignalLibCalcOneFn>("CalcAutoCorr");
  e.CalcCorr = lib.Entry<SignalLibCalcTwoFn>("CalcCorr");
  e.FreeResult = lib.Entry<SignalLibFreeResultFn>("FreeResult");
  return e;
}

LibraryRows LibraryRowsOf(int32_t xPosition, int32_t displayWidth, int32_t maxMultiFreq) {
  const int64_t m = std::max(maxMultiFreq, 1);
  // With one point a row the display points are the rows themselves, and an empty view is passed
  // on unchanged.
  if (m == 1 || displayWidth <= 0) return {xPosition, displayWidth};
  // Rounds towards minus infinity, so a view that starts before point 0 still maps to the row
  // holding it: with m = 4, point -1 is in row -1, not row 0.
  auto rowOf = [m](int64_t point) { return point >= 0 ? point / m : -((-point + m - 1) / m); };
  const int64_t first = rowOf(xPosition);
  // Example, m = 4, xPosition 5, displayWidth 10: points 5..14 lie in rows 1..3, so first is 1 and
  // count 3; the 64-bit sum keeps the last point from wrapping.
  const int64_t last = rowOf(int64_t{xPosition} + displayWidth - 1);
  return {static_cast<int32_t>(first), static_cast<int32_t>(last - first + 1)};
}

LibraryPreparation PrepareLibraryData(const SignalLibraryEntries& entries, const AppState& state) {
  const DisplayDescriptor& d = state.display;
  // No shown data: nothing is sent and the no-data text is returned.
  if (d.DispValid == 0) return {false, kLibraryNoDataText};
  const LiveConfig& c = state.config;
  // The count is kept within 0..kMaxAnalogChannels, so the coefficient loop never indexes past
  // AnalogChannelTable.
  const int32_t analogNum = std::clamp(c.Analog_Num, 0, kMaxAnalogChannels);
  std::vector<float> coeA(static_cast<size_t>(analogNum));
  std::vector<float> coeB(static_cast<size_t>(analogNum));
  // A channel whose values rest on a stand-in goes as raw codes.
  const LinearCoefficients codes = RawCodeCoefficients(c);
  for (size_t i = 0; i < coeA.size(); ++i) {
    // Each channel takes its own a and b from its table entry, or the raw-code pair when
    // ValueFromStandIn holds for it.
    const bool standIn = ValueFromStandIn(c, RefusedInForce(state), static_cast<int32_t>(i));
    coeA[i] = standIn ? codes.a : c.AnalogChannelTable[i].ChnCoeA;
    coeB[i] = standIn ? codes.b : c.AnalogChannelTable[i].ChnCoeB;
  }
  // The library walks the buffer by its rows, so it is given the row width
  // the buffer really has and the rows, not the display points, that hold
  // the shown points: with MaxMultiFreq points a row it reads each channel's
  // base sample of those rows, at ChannelRate.
  const LibraryRows rows = LibraryRowsOf(state.wave.XPosition, state.wave.DisplayWidth, c.MaxMultiFreq);
  // A missing send entry counts as a failed send (0); coeA and coeB are local and are passed by
  // pointer for this call.
  const int32_t sent =
      entries.SendADToMatlabArray == nullptr
          ? 0
          : entries.SendADToMatlabArray(d.DispData, d.DispTriggerBlock, d.DispTriggerPoint, c.NumSamp, d.DispRows,
                                        d.DispFirstBlock, d.DispRowWords, analogNum, coeA.data(), coeB.data(),
                                        rows.first, rows.count, c.ChannelRate, c.VZero, c.ADMax);
  // Any nonzero result from the library counts as a successful send.
  if (sent == 0) return {false, kLibraryPrepareFailedText};
  return {true, kLibraryPreparedText};
}

const LibraryAnalysisRow& LibraryAnalysisRowOf(LibraryAnalysis analysis) {
  static const LibraryAnalysisRow kRows[] = {
      {"CalcPSD", kAnalysisPowerDensity, 1, " 的功率谱...", "功率谱图形已显示!", "错误: 计算功率谱失败!"},
      {"CalcCPSD", kAnalysisCrossPower, 2, " 的互功率谱...", "互功率谱图形已显示!", "错误: 计算互功率谱失败!"},
      {"CalcPBurg", kAnalysisBurg, 1, " 的Burg法功率谱...", "Burg法功率谱图形已显示!", "错误: 计算Burg法功率谱失败!"},
      {"CalcCohere", kAnalysisCoherence, 2, " 的相干函数...", "相干函数图形已显示!", "错误: 计算相干函数失败!"},
      {"CalcTFE", kAnalysisTransfer, 2, " 的传递函数...", "传递函数图形已显示!", "错误: 计算传递函数失败!"},
      {"CalcAutoCorr", kAnalysisAutoCorrelation, 1, " 的自相关函数...", "自相关函数图形已显示!",
       "错误: 计算自相关函数失败!"},
      {"CalcCorr", kAnalysisCrossCorrelation, 2, " 的互相关函数...", "相关函数图形已显示!", "错误: 计算相关函数失败!"},
  };
  // The row is indexed by the enum's value, so the analysis must be one of the seven listed; the
  // third field, 1 or 2, is the channel count CheckLibraryChannels reads.
  return kRows[static_cast<size_t>(analysis)];
}

std::string LibraryChannelName(const AppState& state, int32_t channel) {
  // A channel outside the table gives an empty name rather than a read past it.
  if (channel < 0 || channel >= kMaxAnalogChannels) return {};
  return state.config.AnalogChannelTable[static_cast<size_t>(channel)].ChnName;
}

LibraryChannels CheckLibraryChannels(LibraryAnalysis analysis, PanelChannel first, PanelChannel second,
                                     const AppState& state) {
  LibraryChannels out;
  // Whether a second channel is needed comes from the analysis table, not from the caller.
  const bool two = LibraryAnalysisRowOf(analysis).channels == 2;
  // Both channel numbers are returned even when a refusal follows, so the caller keeps the
  // selection either way.
  out.c1 = first.channel;
  out.c2 = second.channel;
  // An acquisition with no analog channels is refused before either channel is looked at.
  if (std::clamp(state.config.Analog_Num, 0, kMaxAnalogChannels) <= 0) {
    out.refusal = kPanelNoAnalogText;
    return out;
  }
  // The second channel is checked only for two-channel analyses; for one-channel ones it may be
  // anything.
  if (!first.analog || (two && !second.analog)) {
    out.refusal = kPanelSwitchChannelText;
    return out;
  }
  // Names are filled only once both checks pass; a rate mismatch still returns both names along
  // with the refusal.
  out.a = LibraryChannelName(state, out.c1);
  if (two) {
    out.b = LibraryChannelName(state, out.c2);
    const auto& rates = state.layout.MultiFreqTable;
    // Both numbers are analog channels, so within the table.
    if (rates[static_cast<size_t>(out.c1)] != rates[static_cast<size_t>(out.c2)]) out.refusal = kPanelRatesDifferText;
  }
  return out;
}

bool CalcLibraryAnalysis(const SignalLibraryEntries& e, LibraryAnalysis analysis, const LibraryChannels& ch,
                         int32_t nfft, int32_t order, int32_t& count, std::vector<double>& x, std::vector<double>& y) {
  // Pointers of our own: the library never reads what they held.
  double* ly = nullptr;
  double* lx = nullptr;
  int32_t n = 0;
  int32_t done = 0;
  // Each case calls only its own entry; a missing entry leaves done at 0, which counts as failure
  // below.
  switch (analysis) {
    case LibraryAnalysis::PSD:
      if (e.CalcPSD != nullptr) done = e.CalcPSD(&ly, &lx, &n, ch.c1, nfft);
      break;
    case LibraryAnalysis::CPSD:
      if (e.CalcCPSD != nullptr) done = e.CalcCPSD(&ly, &lx, &n, ch.c1, ch.c2, nfft);
      break;
    case LibraryAnalysis::PBurg:
      if (e.CalcPBurg != nullptr) done = e.CalcPBurg(&ly, &lx, &n, ch.c1, order, nfft);
      break;
    case LibraryAnalysis::Cohere:
      if (e.CalcCohere != nullptr) done = e.CalcCohere(&ly, &lx, &n, ch.c1, ch.c2, nfft);
      break;
    case LibraryAnalysis::TFE:
      if (e.CalcTFE != nullptr) done = e.CalcTFE(&ly, &lx, &n, ch.c1, ch.c2, nfft);
      break;
    case LibraryAnalysis::AutoCorr:
      if (e.CalcAutoCorr != nullptr) done = e.CalcAutoCorr(&ly, &lx, &n, ch.c1, nfft);
      break;
    case LibraryAnalysis::Corr:
      if (e.CalcCorr != nullptr) done = e.CalcCorr(&ly, &lx, &n, ch.c1, ch.c2, nfft);
      break;
  }
  // count first takes the library's point count; it is reset to 0 further down on failure.
  count = n;
  // Success needs a nonzero return, both arrays and at least one point; x and y are replaced only
  // then, and otherwise keep what they held.
  const bool ok = done != 0 && ly != nullptr && lx != nullptr && n >= 1;
  if (ok) {
    y.assign(ly, ly + n);
    x.assign(lx, lx + n);
  }
  // A library without its release entry keeps its arrays: leaked, never
  // freed here by another allocator.
  if (e.FreeResult != nullptr) {
    // Called after failure too, with the pointers as the library left them, possibly null.
    e.FreeResult(ly);
    e.FreeResult(lx);
  }
  if (!ok) count = 0;
  return ok;
}

}  // namespace quelvar
