/*
 * Flattens a loaded settings state into an ordered list of (name, text) rows, so a test can
 * compare it with a stored listing row by row. AddState runs the groups in a fixed order: card,
 * colours, recorder, view, layout, algorithms and PID. Each group adds rows through Add and
 * AddList, which share one text format. Strings go in verbatim, floating values get nine
 * significant digits, and anything else is cast to int64_t, with list items joined by commas. The
 * rows vector is the only state, and rows appear in call order, so moving a call changes the
 * listing.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/LiveConfig.h"
#include "common/MainViewSettings.h"
#include "common/WaveViewState.h"
#include "platform/GbkText.h"

namespace quelvar::test {

// Every field the settings load sets, as (name, value) rows, for comparing a
// loaded state with a listing field by field. Table entries are listed up to
// a fixed index so that entries past the stored counts show their defaults.
class SettingsStateListing {
 public:
  // Rows are appended in call order and never removed or merged, so two rows may carry the same
  // name.
  std::vector<std::pair<std::string, std::string>> rows;

  // A std::string is stored verbatim; any other T is passed on as a one-element list, so a scalar
  // prints exactly like a single-entry array. Arrays are not passed here: they go to AddList with
  // the element type named.
  template <class T>
  void Add(std::string name, const T& v) {
    if constexpr (std::is_same_v<T, std::string>) {
      rows.emplace_back(std::move(name), v);
    } else {
      AddList<T>(std::move(name), std::span(&v, 1));
    }
  }
  // Items are joined with "," and no spaces, and an empty span gives a row with empty text. For
  // example, floats {0.1f, 2.0f} give "0.100000001,2", because 0.1f widened to double prints to
  // nine significant digits and 2.0 prints without a fraction.
  template <class T>
  void AddList(std::string name, std::span<const T> values) {
    std::string text;
    for (const T& v : values) {
      // The separator goes before every item but the first, so the text never starts or ends with
      // a comma.
      if (!text.empty()) text += ",";
      if constexpr (std::is_floating_point_v<T>) {
        char item[32];
        // Nine significant digits are enough to tell any two floats apart, so a one-bit difference
        // in a loaded float shows up in the row.
        std::snprintf(item, sizeof item, "%.9g", static_cast<double>(v));
        text += item;
      } else {
        // Integers, bools and enums all pass through int64_t: a uint32_t keeps its full value, a
        // bool prints 0 or 1, and a uint8_t prints as a number, not as a character.
        text += std::to_string(static_cast<int64_t>(v));
      }
    }
    rows.emplace_back(std::move(name), text);
  }

  void AddState(const LiveConfig& c, const MainViewSettings& v, const WaveViewState& w);

 private:
  void AddCard(const LiveConfig& c);
  void AddColors(const LiveConfig& c);
  void AddRecorder(const LiveConfig& c);
  void AddView(const MainViewSettings& v, const WaveViewState& w);
  void AddLayout(const LiveConfig& c);
  void AddAlgorithms(const LiveConfig& c);
  void AddPid(const LiveConfig& c);
};

// The row name is the field's own expression, e.g. "c.IOBase".
#define QV_ROW(expr) Add(#expr, expr)

// This group order fixes the order of the whole listing, so a listing compared against these rows
// must follow it.
inline void SettingsStateListing::AddState(const LiveConfig& c, const MainViewSettings& v, const WaveViewState& w) {
  AddCard(c);
  AddColors(c);
  AddRecorder(c);
  AddView(v, w);
  AddLayout(c);
  AddAlgorithms(c);
  AddPid(c);
}

inline void SettingsStateListing::AddCard(const LiveConfig& c) {
  QV_ROW(c.IOBase);
  QV_ROW(c.PhysAddr);
  QV_ROW(c.IRQNum);
  QV_ROW(c.NumBuf);
  QV_ROW(c.NumSamp);
  QV_ROW(c.BegChn);
  QV_ROW(c.NumChn);
  QV_ROW(c.NumVChn);
  QV_ROW(c.FrqSamp);
  QV_ROW(c.AmpGain);
  QV_ROW(c.SimulateAD);
  QV_ROW(c.SimulateRandom);
  QV_ROW(c.SimulateInterval);
  QV_ROW(c.SimulateType);
  QV_ROW(c.SimulateFile);
  QV_ROW(c.OnlineFilter);
  QV_ROW(c.FilterCoe);
  QV_ROW(c.OnlineResamp);
  QV_ROW(c.ResampNum);
  QV_ROW(c.ResampMode);
  QV_ROW(c.ADBit);
  QV_ROW(c.VZero);
  QV_ROW(c.ADMax);
  QV_ROW(c.AutoSendIOCtl);
  QV_ROW(c.IOCtl_OutSize);
  QV_ROW(c.Num_IOCtl);
  // The byte array goes through AddList with its element type named, so each byte becomes one
  // comma-separated number in a single row.
  AddList<uint8_t>("c.IOCtlData", c.IOCtlData);
  QV_ROW(c.ChannelRate);
}

inline void SettingsStateListing::AddColors(const LiveConfig& c) {
  QV_ROW(c.SavePath);
  QV_ROW(c.ColorNum);
  // Each of the two palette rows is cut into slices of 12 entries, one listing row per slice,
  // named like "c.ColorPalette[1][12..]". subspan(first, 12) needs kPaletteSlots to be a multiple
  // of 12 so that the last slice stays inside the array.
  for (int row = 0; row < 2; ++row) {
    for (int first = 0; first < kPaletteSlots; first += 12) {
      AddList<uint32_t>("c.ColorPalette[" + std::to_string(row) + "][" + std::to_string(first) + "..]",
                        std::span(c.ColorPalette[row]).subspan(first, 12));
    }
  }
  QV_ROW(c.ScreenFontName);
  QV_ROW(c.ScreenFontSize);
  QV_ROW(c.ScreenFontStyle);
  QV_ROW(c.WMFFontName);
  QV_ROW(c.WMFFontSize);
  QV_ROW(c.WMFFontStyle);
  QV_ROW(c.PrinterFontName);
  QV_ROW(c.PrinterFontSize);
  QV_ROW(c.PrinterFontStyle);
  QV_ROW(c.GraphMetafile);
  QV_ROW(c.SizeScreen);
  QV_ROW(c.IsColor);
  QV_ROW(c.WMFScaleNum);
  QV_ROW(c.IDBGWhite);
  QV_ROW(c.IDIncludeInst);
  QV_ROW(c.WMFLineWidth);
}

inline void SettingsStateListing::AddRecorder(const LiveConfig& c) {
  QV_ROW(c.WinTitle);
  QV_ROW(c.StartNum);
  QV_ROW(c.MaxBlock);
  QV_ROW(c.FaultBlockNum);
  QV_ROW(c.CompressFaultBlockNum);
  QV_ROW(c.FileNum);
  QV_ROW(c.EndBlock);
  QV_ROW(c.QuelvarDispFrq);
  QV_ROW(c.AutoPrint);
  QV_ROW(c.ServerIP);
  QV_ROW(c.AutoStart);
  QV_ROW(c.AutoRestoreCfg);
  QV_ROW(c.NetworkStatus);
}

inline void SettingsStateListing::AddView(const MainViewSettings& v, const WaveViewState& w) {
  QV_ROW(v.IDEnableRemote);
  QV_ROW(v.IDTrace);
  QV_ROW(v.IDPhase);
  QV_ROW(v.IDScope);
  QV_ROW(v.BegDispChannel);
  QV_ROW(v.IDTraceTrans);
  QV_ROW(v.AutoPlayInterval);
  QV_ROW(v.AutoPlayInc);
  QV_ROW(v.Mark1);
  QV_ROW(v.Mark2);
  QV_ROW(v.Mark1_V);
  QV_ROW(v.Mark2_V);
  QV_ROW(v.DispScale);
  QV_ROW(v.XAxialTime);
  QV_ROW(v.AbsoluteTime);
  QV_ROW(v.XZoom);
  QV_ROW(v.DisplayWidth);
  QV_ROW(v.YZoom);
  QV_ROW(v.IDDC);
  QV_ROW(v.IDMonitor);
  QV_ROW(v.IDViewXScale);
  QV_ROW(v.IDViewGridLine);
  QV_ROW(v.IDViewGridPoint);
  QV_ROW(v.IDViewYGrid);
  QV_ROW(v.IDViewScaleAlways);
  QV_ROW(w.MarkType1);
  QV_ROW(w.MarkType2);
  QV_ROW(w.MarkHarmonics1);
  QV_ROW(w.MarkHarmonics2);
  QV_ROW(w.MarkAlgorithm1);
  QV_ROW(w.MarkAlgorithm2);
  QV_ROW(w.MarkInc1);
  QV_ROW(w.MarkInc2);
  QV_ROW(w.MarkRatioN2);
  QV_ROW(w.MarkRatioRN2);
  QV_ROW(w.MarkPeriodN2);
  QV_ROW(w.MarkAnalSpeedNumP1);
  QV_ROW(w.MarkAnalSpeedNumP2);
  QV_ROW(w.MarkAnalSpeedNumS1);
  QV_ROW(w.MarkAnalSpeedNumS2);
  QV_ROW(w.MarkAnalSpeedThresholdV);
  QV_ROW(w.MarkAnalSpeedScale);
  QV_ROW(w.MarkSpeedUnit);
}

inline void SettingsStateListing::AddLayout(const LiveConfig& c) {
  QV_ROW(c.Bus_Num);
  QV_ROW(c.Line_Num);
  QV_ROW(c.Total_Line);
  QV_ROW(c.Analog_Num);
  QV_ROW(c.SW_Num);
  QV_ROW(c.TotalPages);
  QV_ROW(c.ACFrq);
  QV_ROW(c.EnvTemp);
  QV_ROW(c.ColdJunctionTemp);
  QV_ROW(c.CompressRatio);
  QV_ROW(c.CompressType);
  // Indexes 0 to 4 inclusive give five line entries whatever Line_Num says. Each row is named like
  // "LineTable[2].Units", without the "c." prefix that QV_ROW would add.
  for (int i = 0; i <= 4; ++i) {
    const AnalConfig& line = c.LineTable[i];
    const std::string p = "LineTable[" + std::to_string(i) + "].";
    Add(p + "AName", line.AName);
    Add(p + "Units", line.Units);
    Add(p + "GroupNo", line.GroupNo);
    Add(p + "APhaseNum", line.APhaseNum);
    Add(p + "AStartID", line.AStartID);
    AddList<uint8_t>(p + "GroupTag", line.GroupTag);
    AddList<float>(p + "Work", line.Work);
  }
  // Five analog channel entries, listed by fixed index like the line table above.
  for (int i = 0; i <= 4; ++i) {
    const AnalogChannel& a = c.AnalogChannelTable[i];
    const std::string p = "AnalogChannelTable[" + std::to_string(i) + "].";
    Add(p + "ChnName", a.ChnName);
    Add(p + "ChnUnits", a.ChnUnits);
    Add(p + "ChnGroupNo", a.ChnGroupNo);
    Add(p + "ChnCoeA", a.ChnCoeA);
    Add(p + "ChnCoeB", a.ChnCoeB);
    Add(p + "ChnIDDC", a.ChnIDDC);
    Add(p + "ChnPageNo", a.ChnPageNo);
    Add(p + "ChnPreAmp", a.ChnPreAmp);
    Add(p + "ChnACompressType", a.ChnACompressType);
    Add(p + "ChnDigiPoint", a.ChnDigiPoint);
    Add(p + "ChnYWeight", a.ChnYWeight);
    Add(p + "ChnAxialZero", a.ChnAxialZero);
    Add(p + "MultiFreq", a.MultiFreq);
  }
  // Three switch entries, with the reserved fields included so their loaded values are compared
  // too.
  for (int i = 0; i <= 2; ++i) {
    const SwitchChannel& s = c.SwitchChannelTable[i];
    const std::string p = "SwitchChannelTable[" + std::to_string(i) + "].";
    Add(p + "Reserved1", s.Reserved1);
    Add(p + "SWName", s.SWName);
    Add(p + "SWStartID", s.SWStartID);
    Add(p + "Reserved2", s.Reserved2);
    Add(p + "SWPreRecordTime", s.SWPreRecordTime);
    Add(p + "SWRecordTime", s.SWRecordTime);
    Add(p + "SWCompressRecordTime", s.SWCompressRecordTime);
    Add(p + "SWPageNo", s.SWPageNo);
    Add(p + "SWBCompressType", s.SWBCompressType);
    Add(p + "SWYWeight", s.SWYWeight);
  }
  // Only the first 16 entries and the tail from index 280 are listed. The tail's length follows
  // the array size: a 300-entry array would give entries 280 to 299 in one row. subspan(280) needs
  // at least 280 entries.
  AddList<int16_t>("c.GridOrder[0..15]", std::span(c.GridOrder).first(16));
  AddList<int16_t>("c.GridOrder[280..]", std::span(c.GridOrder).subspan(280));
}

inline void SettingsStateListing::AddAlgorithms(const LiveConfig& c) {
  QV_ROW(c.ConfirmTriggerNum);
  QV_ROW(c.IDStartBin);
  QV_ROW(c.IDStartAnalog);
  QV_ROW(c.IDPreventSameAlgorithm);
  QV_ROW(c.TriggerTimeRange);
  QV_ROW(c.TriggerUpNum);
  QV_ROW(c.Algorithm_Num);
  // Three algorithm entries at fixed indexes, with each array field listed whole.
  for (int i = 0; i <= 2; ++i) {
    const AlgorithmConfig& a = c.AlgorithmTable[i];
    const std::string p = "AlgorithmTable[" + std::to_string(i) + "].";
    Add(p + "Type", a.Type);
    // Name is a fixed-size GBK field, so it is decoded over its full sizeof bytes before it
    // becomes a row.
    Add(p + "Name", platform::ReadGbkField(a.Name, sizeof a.Name));
    Add(p + "UsedChn", a.UsedChn);
    AddList<int32_t>(p + "Channel", a.Channel);
    Add(p + "SetPointNum", a.SetPointNum);
    AddList<float>(p + "SetPoint", a.SetPoint);
    Add(p + "PreRecordTime", a.PreRecordTime);
    Add(p + "RecordTime", a.RecordTime);
    Add(p + "CompressRecordTime", a.CompressRecordTime);
    Add(p + "AssAnalogChnNum", a.AssAnalogChnNum);
    AddList<int32_t>(p + "AssAnalogChn", a.AssAnalogChn);
    Add(p + "AssSWChnNum", a.AssSWChnNum);
    AddList<int32_t>(p + "AssSWChn", a.AssSWChn);
    Add(p + "Spare", a.Spare);
  }
}

// The PID group comes last, so its rows end the listing.
inline void SettingsStateListing::AddPid(const LiveConfig& c) {
  QV_ROW(c.PIDMode);
  QV_ROW(c.IOBaseDA);
  QV_ROW(c.DABit);
  QV_ROW(c.IOBaseIO);
  QV_ROW(c.DANumChn);
  QV_ROW(c.ADiChn);
  QV_ROW(c.DAiChn);
  QV_ROW(c.DAEnable);
  QV_ROW(c.SV);
  QV_ROW(c.M);
  QV_ROW(c.Kp);
  QV_ROW(c.Ti);
  QV_ROW(c.Td);
}

#undef QV_ROW

}  // namespace quelvar::test
