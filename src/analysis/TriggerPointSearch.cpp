/*
 * Finds, for each configured algorithm, the first display point at which it fires, and builds the
 * run log, the found list and the status text. Display points are mapped to memory points by a
 * shift taken from the first displayed block, wrapped round the held points, and each is judged by
 * EvaluateAlgorithmAt. A hit records the display index and its time, measured from the time origin
 * at the fastest channel's rate. A closing log entry gives the count of points found, or the
 * status text is set when none was found.
 */
#include "analysis/TriggerPointSearch.h"

#include <algorithm>

#include "acquisition/AlgorithmReport.h"
#include "common/AlgorithmTypeTable.h"
#include "common/NumberFormat.h"
#include "platform/GbkText.h"
#include "units/DisplayReading.h"
#include "view/DisplayLayout.h"

namespace quelvar {

namespace {

constexpr int kTimePrecision = 15;  // significant digits of the reported time

std::string TypeNameOf(int32_t type) {
  // A type outside the table gives an empty name in the log rather than an out-of-range read.
  if (type < 0 || type >= kAlgorithmTypeCount) return {};
  return std::string(AlgorithmTypeTable[static_cast<size_t>(type)].Name);
}

}  // namespace

TriggerPointSearchResult SearchTriggerPoints(const LiveConfig& live, const TorqueTables& torque,
                                             const SampleLayout& layout, const DisplayDescriptor& display,
                                             bool accurate) {
  TriggerPointSearchResult result;
  result.runLog.push_back(std::string("\r\n\r\n注：开始搜索所有算法的触发点，") +
                          (accurate ? "计算采用精确算法。" : "计算采用Fourier整数算法。"));

  const DisplayRows rows{display.DispData, display.DispRows, display.DispRowWords};
  // Without display data there are no points, so the search finds nothing; a negative DispPoints
  // also counts as none.
  const int64_t points = display.DispData != nullptr ? std::max(display.DispPoints, 0) : 0;
  // Kept at 1 or more so the shift and the rate are never scaled to zero.
  const int32_t multi = std::max(layout.MaxMultiFreq, 1);
  // Display point 0 is the first point of DispFirstBlock; the evaluation
  // takes points of the matrix as it lies in memory, wrapped round all of it
  // (the display may leave a block's unfilled rows out).
  const int64_t held = RingPoints(display, multi);
  // For example, DispFirstBlock 3, NumSamp 100 and multi 2 give 600, taken modulo the held points.
  const int64_t shift = held > 0 ? (int64_t{display.DispFirstBlock} * live.NumSamp * multi) % held : 0;
  const int64_t origin = TimeOriginPoint(display, live.NumSamp, multi);
  const int64_t compressedStart = CompressedStartPoint(display, live.NumSamp, multi);
  const double rate = ComputeMaxChannelRate(multi, live.ChannelRate);

  const int32_t algorithms = std::clamp(live.Algorithm_Num, 0, kMaxAlgorithms);
  for (int32_t k = 0; k < algorithms; ++k) {
    const AlgorithmConfig& a = live.AlgorithmTable[static_cast<size_t>(k)];
    for (int64_t p = 0; p < points; ++p) {
      // % keeps the sign of its left operand, so a negative sum is moved back into 0 .. held-1.
      int64_t at = (p + shift) % held;
      if (at < 0) at += held;
      if (EvaluateAlgorithmAt(live, torque, layout, rows, k, static_cast<int32_t>(at)).fired == 0) continue;
      // The display index p is stored, not the memory index.
      result.found.Append({k, a.Type, static_cast<int32_t>(p)});
      // For example, position 1500, origin 500 and rate 10000 give 100 ms.
      const double ms =
          static_cast<double>(SamplePositionOfPoint(display, compressedStart, p) - origin) * 1000.0 / rate;
      result.runLog.push_back("\r\n  算法" + std::to_string(k) + ": " + platform::ReadGbkField(a.Name, sizeof a.Name) +
                              ",类型:" + TypeNameOf(a.Type) + "\r\n   触发于点 " + std::to_string(p) + "," +
                              FormatFixed(ms, kTimePrecision, 2) + " ms");
      // Only the first firing point of each algorithm is kept.
      break;
    }
  }

  if (result.found.TriggerPointCount > 0) {
    result.runLog.push_back("\r\n 注：共搜索到 " + std::to_string(result.found.TriggerPointCount) + " 个触发点！\r\n");
  } else {
    result.statusText = "注：未搜索到触发点!";
    result.runLog.push_back("\r\n 注：未搜索到触发点!");
  }
  return result;
}

}  // namespace quelvar
