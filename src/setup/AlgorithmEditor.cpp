/*
 * Keeps the trigger-algorithm editor's working copy, fills the list and detail grids from it,
 * reads edited detail cells back into a record, and on OK copies the working copy into the live
 * settings. Every function that touches detail rows gets them from DetailRowsOf, which sizes them
 * by the record's type through TypeOf, so building, live remarks and parse-back agree on which row
 * holds what. Counts are clamped to 0..kMaxAlgorithms, and channel numbers are checked against the
 * clamped analog and switch counts before any table is indexed. Refused set points travel as a
 * mask per algorithm, bit i for set point i, from LoadWorkCopy through the grid and summary to
 * ApplyAlgorithmEditor.
 */
#include "setup/AlgorithmEditor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "common/ChannelVocabularies.h"
#include "common/DialogNumbers.h"
#include "common/NumberFormat.h"
#include "platform/GbkText.h"
#include "units/EngineeringUnits.h"
#include "units/StandInValues.h"

namespace quelvar {

namespace {

// Significant digits of the program's fixed-point texts of single floats.
constexpr int kFloatDigits = 7;

// The channel type tags of the four places that name a channel, by ChnIDDC
// 0..8; types 9 to 13 have none.
constexpr std::array<std::string_view, 9> kDetailTags = {"[交] ",     "[直] ",   "[计] ",     "[原始] ", "[K-TC] ",
                                                         "[K-TC_C] ", "[J-TC] ", "[J-TC_C] ", "[Pt] "};
// The same nine types as kDetailTags, but the thermocouple tags drop the hyphen; LiveDetailRemark
// uses these while a cell is typed.
constexpr std::array<std::string_view, 9> kTypingTags = {"[交] ",    "[直] ",  "[计] ",    "[原始] ", "[KTC] ",
                                                         "[KTC_C] ", "[JTC] ", "[JTC_C] ", "[Pt] "};
// Placed after the channel name in the summary, so the space leads instead of trailing.
constexpr std::array<std::string_view, 9> kSummaryTags = {" [交流]",  " [直流]", " [计数]",  " [原始量]", " [KTC]",
                                                          " [KTC_C]", " [JTC]",  " [JTC_C]", " [Pt]"};
// Only the closing bracket is here; AnalogLookupEntry writes the opening one.
constexpr std::array<std::string_view, 9> kLookupWords = {"交]",        "直]",    "计数]",      "原始量]", "K热偶]",
                                                          "补偿K热偶]", "J热偶]", "补偿J热偶]", "Pt电阻]"};

// The label of the associated switch-input list in the summary.
constexpr const char* kSummarySwitchLabel = "开关量通道：";

// A code outside 0..8 gives an empty view, so types 9 to 13, or a corrupt code, add no tag: code 9
// gives "".
std::string_view Tag(const std::array<std::string_view, 9>& tags, int32_t code) {
  return code >= 0 && code < static_cast<int32_t>(tags.size()) ? tags[static_cast<size_t>(code)] : std::string_view{};
}

// The analog channels and switch inputs a number may name: the counts, never
// beyond the tables whatever the counts say.
int32_t AnalogCount(const LiveConfig& live) { return std::clamp(live.Analog_Num, 0, kMaxAnalogChannels); }
// A negative SW_Num clamps to 0, so no switch number passes; a count above the table clamps to
// kMaxSwitchInputs.
int32_t SwitchCount(const LiveConfig& live) { return std::clamp(live.SW_Num, 0, kMaxSwitchInputs); }

// Every AnalogChannelTable index in this file is guarded by this check.
bool IsAnalog(int32_t channel, const LiveConfig& live) { return channel >= 0 && channel < AnalogCount(live); }

// A type outside the table falls back to entry 0, so rows, names and counts still come from a real
// table entry.
const AlgorithmTypeInfo& TypeOf(const AlgorithmConfig& record) {
  // Records are sanitised where they enter; this only keeps a stray one inside the table.
  const int32_t type = record.Type >= 0 && record.Type < kAlgorithmTypeCount ? record.Type : 0;
  return AlgorithmTypeTable[static_cast<size_t>(type)];
}

// A set point: a real number as the dialogs read them, within a float.
std::optional<float> ParseSetPoint(std::string_view text) {
  const std::optional<double> value = ParseDialogReal(text);
  // Values beyond float range, infinities included, are refused, so the cast below never
  // overflows.
  if (!value || std::fabs(*value) > FLT_MAX) return std::nullopt;
  return static_cast<float>(*value);
}

// The field name of a refusal: the name column's text without its colon.
std::string FieldName(std::string_view label) {
  // Only one trailing ASCII colon is removed: "故障前时间:" becomes "故障前时间".
  if (label.ends_with(":")) label.remove_suffix(1);
  return std::string(label);
}

// An associated list read from its four cells: empty and non-integer cells
// are passed over; a number is taken once, inside 0..limit-1 and not one of
// `excluded`.
template <typename Excluded>
int32_t ReadAssociated(const platform::CellGrid& detail, int firstRow, int32_t limit, Excluded excluded,
                       int32_t (&out)[kAlgorithmAssociated]) {
  // count is also how many leading entries of `out` are filled; entries past it keep their old
  // values. With cells "3", "", "3", "7" and limit 10, out starts {3, 7} and count is 2.
  int32_t count = 0;
  for (int j = 0; j < kAlgorithmAssociated; ++j) {
    const std::optional<int32_t> value = ParseDialogInteger(detail.Cell(1, firstRow + j));
    if (!value || *value < 0 || *value >= limit || excluded(*value)) continue;
    // Duplicates are looked for only among the numbers already taken.
    if (std::find(out, out + count, *value) != out + count) continue;
    out[count++] = *value;
  }
  return count;
}

// An empty text is blank too, because find_first_not_of on it returns npos.
bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

std::string JoinedList(const int32_t (&values)[kAlgorithmAssociated], int32_t count) {
  std::string text;
  // The clamp keeps a corrupt count from reading past the array; a count of 0 or less gives an
  // empty text.
  for (int32_t j = 0; j < std::clamp(count, 0, kAlgorithmAssociated); ++j) {
    if (j > 0) text += ",";
    text += std::to_string(values[j]);
  }
  return text;
}

}  // namespace

// All kMaxAlgorithms records are copied, not only the counted ones. Without `refused`, every mask
// is zero. CurrentAlgorithmIndex is not touched.
void LoadWorkCopy(const LiveConfig& live, AlgorithmWorkCopy& work, const RefusedSettings* refused) {
  work.WorkAlgorithmNum = std::clamp(live.Algorithm_Num, 0, kMaxAlgorithms);
  work.WorkAlgorithmTable = live.AlgorithmTable;
  work.RefusedSetPoints = refused != nullptr ? refused->SetPoints : decltype(work.RefusedSetPoints){};
}

int32_t WorkingCountFromText(std::string_view text, int32_t liveCount) {
  // For example, "75" gives 60, "-3" gives 0, and "abc" with liveCount 5 gives 5.
  return std::clamp(ParseDialogInteger(text).value_or(liveCount), 0, kMaxAlgorithms);
}

void BuildAlgorithmList(const AlgorithmWorkCopy& work, platform::CellGrid& list) {
  const int32_t count = std::clamp(work.WorkAlgorithmNum, 0, kMaxAlgorithms);
  // The grid is turned on its side: each column is one algorithm, and rows 0..2 hold number, name
  // and type. SetCell takes the column first.
  list.SetFixed(1, 1);
  list.SetRowCount(3);
  list.SetColCount(count == 0 ? 2 : count + 1);
  list.SetCell(0, 0, "算法序号");
  list.SetCell(0, 1, "算法名称");
  list.SetCell(0, 2, "算法类型");
  // With no algorithms, the single value column is cleared so an earlier algorithm's texts do not
  // stay visible.
  if (count == 0) list.ClearCol(1);
  for (int32_t k = 0; k < count; ++k) {
    const AlgorithmConfig& record = work.WorkAlgorithmTable[static_cast<size_t>(k)];
    // The number written in the heading lets AlgorithmOfListColumn find the algorithm after the
    // user moves columns.
    list.SetCell(k + 1, 0, std::to_string(k));
    list.SetCell(k + 1, 1, platform::ReadGbkField(record.Name, sizeof record.Name));
    list.SetCell(k + 1, 2, std::string(TypeOf(record).Name));
  }
}

// Fallback example: column 3 with an unreadable heading gives algorithm 2; column 0 gives 0, not
// -1.
int32_t AlgorithmOfListColumn(const platform::CellGrid& list, int col) {
  const std::optional<int32_t> shown = ParseDialogInteger(list.Cell(col, 0));
  if (shown && *shown >= 0 && *shown < kMaxAlgorithms) return *shown;
  return std::max(col - 1, 0);
}

int ListColumnOfAlgorithm(const platform::CellGrid& list, int32_t algorithm) {
  // The search starts after the fixed columns so the heading column is skipped. An empty optional
  // never compares equal, so a heading that does not parse never matches.
  for (int col = list.FixedCols(); col < list.ColCount(); ++col) {
    if (ParseDialogInteger(list.Cell(col, 0)) == algorithm) return col;
  }
  return -1;
}

void KeepCurrentInList(const platform::CellGrid& list, AlgorithmWorkCopy& work) {
  // The list has ColCount()-1 algorithm columns. When the count is 0 it still has 2 columns, so
  // index 0 stays valid for the one empty column.
  if (work.CurrentAlgorithmIndex < 0 || work.CurrentAlgorithmIndex >= list.ColCount() - 1) {
    work.CurrentAlgorithmIndex = 0;
  }
}

AlgorithmDetailRows DetailRowsOf(const AlgorithmConfig& record) {
  const AlgorithmTypeInfo& type = TypeOf(record);
  return {type.UsedChn, type.SetPointNum};
}

// The results are places in record.Channel, not channel numbers. Type 13, set point 2 gives {0,
// 1}; types not listed here give nothing.
std::vector<int> CycleInputsOfSetPoint(int32_t type, int setPoint) {
  switch (type) {
    case 5:
    case 6:
    case 7:
    case 18:
    case 16:
      return setPoint == 0 ? std::vector<int>{0} : std::vector<int>{};
    case 8:
    case 10:
    case 11:
    case 12:
      return setPoint == 0 ? std::vector<int>{0, 1, 2} : std::vector<int>{};
    case 13:
      if (setPoint == 2) return {0, 1};
      return setPoint < 2 ? std::vector<int>{0} : std::vector<int>{};
    case 14:
      return setPoint == 0 ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{};
    case 15:
      return setPoint == 1 ? std::vector<int>{0} : std::vector<int>{};  // the frequency is no value of a channel
    case 17:  // set point 1, the excitation voltage, is a mean of samples
      if (setPoint == 0) return {0, 1, 2};
      return setPoint == 2 ? std::vector<int>{0, 1, 2, 4, 5, 6} : std::vector<int>{};
    case 19:
    case 20:
      // For types 19 and 20, set point 0 reads input 0 and set point 1 reads input 1.
      return setPoint < 2 ? std::vector<int>{setPoint} : std::vector<int>{};
    case 21:
      return setPoint == 1 ? std::vector<int>{0, 1, 2} : std::vector<int>{};
    case 22:
      if (setPoint == 0) return {0, 1, 2};
      if (setPoint == 1) return {3, 4, 5};
      return setPoint == 2 ? std::vector<int>{0, 1, 2, 3, 4, 5} : std::vector<int>{};
    default:
      return {};
  }
}

std::string SetPointRemark(const AlgorithmConfig& record, const LiveConfig& live, int setPoint) {
  const AlgorithmTypeInfo& type = TypeOf(record);
  std::string remark = SetPointRangeText(type, setPoint);
  const std::vector<int> inputs = CycleInputsOfSetPoint(record.Type, setPoint);
  // A single input off the volts line is enough to add the hint; inputs that are not valid analog
  // channels never count.
  const bool curved = std::any_of(inputs.begin(), inputs.end(), [&](int i) {
    const int32_t channel = record.Channel[i];
    return IsAnalog(channel, live) &&
           !ConvertsOnVoltsLine(live.AnalogChannelTable[static_cast<size_t>(channel)].ChnIDDC);
  });
  // The hint follows the range text after a full-width comma, or stands alone when the range text
  // is empty.
  if (curved) remark += (remark.empty() ? "" : "，") + std::string(kCurvedChannelSetPointHint);
  return remark;
}

std::vector<std::pair<int, std::string>> SetPointRemarksWhileTyping(const AlgorithmConfig& record,
                                                                    const LiveConfig& live, int row,
                                                                    std::string_view text) {
  const AlgorithmDetailRows rows = DetailRowsOf(record);
  // Only the type's input rows react: with C = 3 these are rows 2, 3 and 4.
  if (row < rows.InputRow(0) || row >= rows.InputRow(rows.C)) return {};
  AlgorithmConfig typed = record;
  const std::optional<int32_t> number = ParseDialogInteger(text);
  // A typed text that is not an integer becomes -1, which IsAnalog rejects, so that input adds no
  // hint.
  typed.Channel[row - rows.InputRow(0)] = number ? *number : -1;
  std::vector<std::pair<int, std::string>> remarks;
  // Every set point's remark is redone because one input can feed several set points (type 22 uses
  // input 0 for set points 0 and 2).
  for (int i = 0; i < rows.S; ++i) remarks.emplace_back(rows.SetPointRow(i), SetPointRemark(typed, live, i));
  return remarks;
}

std::string AlgorithmNumberLabel(int32_t index) { return std::to_string(index) + "号启动算法:"; }

std::string InputChannelRemark(int32_t channel, const LiveConfig& live) {
  if (!IsAnalog(channel, live)) return kBadChannelRemark;
  const AnalogChannel& c = live.AnalogChannelTable[static_cast<size_t>(channel)];
  return std::string(Tag(kDetailTags, c.ChnIDDC)) + c.ChnName;
}

void BuildAlgorithmDetail(const AlgorithmConfig& record, const LiveConfig& live, platform::CellGrid& detail,
                          uint16_t refusedSetPoints) {
  const AlgorithmTypeInfo& type = TypeOf(record);
  const AlgorithmDetailRows rows = DetailRowsOf(record);
  detail.SetFixed(1, 1);
  detail.SetColCount(3);
  detail.SetRowCount(rows.RowCount());
  const auto line = [&detail](int row, std::string name, std::string value, std::string remark) {
    detail.SetCell(0, row, std::move(name));
    detail.SetCell(1, row, std::move(value));
    detail.SetCell(2, row, std::move(remark));
  };
  line(0, "参数名称", "参数值", "补充说明");
  line(1, "", "输入通道号:", "通道属性、名称");
  for (int i = 0; i < rows.C; ++i) {
    line(rows.InputRow(i), std::string(type.ChnRole[static_cast<size_t>(i)]), std::to_string(record.Channel[i]),
         InputChannelRemark(record.Channel[i], live));
  }
  line(rows.SetPointHeadRow(), "", "输入整定值:", "整定值范围:");
  for (int i = 0; i < rows.S; ++i) {
    if ((refusedSetPoints & (1u << i)) != 0) {
      line(rows.SetPointRow(i), std::string(type.SetPointName[static_cast<size_t>(i)]), "",
           "设置中的值不是有效的数值，未读入，请输入");
      continue;
    }
    line(rows.SetPointRow(i), std::string(type.SetPointName[static_cast<size_t>(i)]),
         FormatFixed(record.SetPoint[i], kFloatDigits, 2), SetPointRemark(record, live, i));
  }
  line(rows.TimesHeadRow(), "", "输入记录时间:", "缺省值:");
  line(rows.PreRecordRow(), "故障前时间:", std::to_string(record.PreRecordTime),
       RecordTimeRemark(record.PreRecordTime, type.PreRecordTime));
  line(rows.RecordRow(), "故障后时间:", std::to_string(record.RecordTime),
       RecordTimeRemark(record.RecordTime, type.RecordTime));
  line(rows.CompressRecordRow(), "压缩记录时间:", std::to_string(record.CompressRecordTime),
       RecordTimeRemark(record.CompressRecordTime, type.CompressRecordTime));
  line(rows.AssAnalogHeadRow(), "", "关联模拟通道:", "通道名");
  for (int j = 0; j < kAlgorithmAssociated; ++j) {
    line(rows.AssAnalogRow(j), "模拟通道" + std::to_string(j),
         j < record.AssAnalogChnNum ? std::to_string(record.AssAnalogChn[j]) : std::string(), "");
  }
  line(rows.AssSwitchHeadRow(), "", "关联开关量通道:", "通道名");
  for (int j = 0; j < kAlgorithmAssociated; ++j) {
    line(rows.AssSwitchRow(j), "开关通道" + std::to_string(j),
         j < record.AssSWChnNum ? std::to_string(record.AssSWChn[j]) : std::string(), "");
  }
  // Only the values are read back: the names, the remarks and the headings
  // of the value column take no typing. Every cell is marked, as the marks
  // stay with their cells when another type's rows are shown.
  const int headings[] = {1, rows.SetPointHeadRow(), rows.TimesHeadRow(), rows.AssAnalogHeadRow(),
                          rows.AssSwitchHeadRow()};
  for (int row = 0; row < detail.RowCount(); ++row) {
    detail.SetReadOnly(1, row, std::find(std::begin(headings), std::end(headings), row) != std::end(headings));
    detail.SetReadOnly(2, row, true);
  }
  // Cleared last so the cells filled here do not count as edits; ParseAlgorithmDetail reads only
  // modified cells, so just viewing a record changes nothing.
  detail.ClearModified();
}

std::string RecordTimeRemark(int32_t value, int32_t typeDefault) {
  if (value == typeDefault) return std::to_string(typeDefault) + "ms";
  // Short enough for the remark column's usual width.
  return std::to_string(value) + "ms(缺省" + std::to_string(typeDefault) + ")";
}

namespace {

// A channel's gain as the editor shows it, or the refusal's word for a
// stand-in.
std::string GainText(const LiveConfig& live, int32_t channel, const RefusedSettings* refused) {
  if (refused != nullptr && refused->CoefficientRefused(channel, kRefusedCoeB)) return kStandInValueText;
  return FormatFixed(live.AnalogChannelTable[static_cast<size_t>(channel)].ChnCoeB, kFloatDigits, 2);
}

}  // namespace

std::optional<std::string> LiveDetailRemark(const AlgorithmConfig& record, const LiveConfig& live, int row,
                                            std::string_view text, const RefusedSettings* refused) {
  const AlgorithmDetailRows rows = DetailRowsOf(record);
  const AlgorithmTypeInfo& type = TypeOf(record);
  // The loop returns at the first time row that matches. A text that is not a non-negative integer
  // shows the default: typing "-5" with default 120 gives "120ms".
  for (const auto& [timeRow, typeDefault] :
       {std::pair{rows.PreRecordRow(), type.PreRecordTime}, std::pair{rows.RecordRow(), type.RecordTime},
        std::pair{rows.CompressRecordRow(), type.CompressRecordTime}}) {
    if (row != timeRow) continue;
    const std::optional<int32_t> value = ParseDialogInteger(text);
    return RecordTimeRemark(value && *value >= 0 ? *value : typeDefault, typeDefault);
  }
  // These are half-open ranges. With K = 5, analog rows are 13..16 and switch rows 18..21.
  const bool input = row >= rows.InputRow(0) && row < rows.InputRow(rows.C);
  const bool analog = row >= rows.AssAnalogRow(0) && row < rows.AssAnalogRow(kAlgorithmAssociated);
  const bool sw = row >= rows.AssSwitchRow(0) && row < rows.AssSwitchRow(kAlgorithmAssociated);
  if (!input && !analog && !sw) return std::nullopt;
  const std::optional<int32_t> number = ParseDialogInteger(text);
  if (!number) return std::string(kIllegalChannelRemark);
  if (sw) {
    // Switch numbers are checked against the clamped switch count before SwitchChannelTable is
    // indexed.
    if (*number < 0 || *number >= SwitchCount(live)) return std::string(kIllegalChannelRemark);
    return live.SwitchChannelTable[static_cast<size_t>(*number)].SWName;
  }
  if (!IsAnalog(*number, live)) return std::string(kIllegalChannelRemark);
  const AnalogChannel& c = live.AnalogChannelTable[static_cast<size_t>(*number)];
  // Builds "tag name: *gain unit", with the gain shown as the editor formats it or as the refusal
  // word.
  return std::string(Tag(kTypingTags, c.ChnIDDC)) + c.ChnName + ": *" + GainText(live, *number, refused) + c.ChnUnits;
}

bool ChooseAlgorithmType(AlgorithmConfig& record, std::string_view boxText, int boxIndex) {
  int type = FindAlgorithmType(boxText);
  // The box text takes precedence; an unknown text falls back to the box index. If both are
  // outside the table, nothing is written.
  if (type < 0) type = boxIndex;
  if (type < 0 || type >= kAlgorithmTypeCount) return false;
  const AlgorithmTypeInfo& info = AlgorithmTypeTable[static_cast<size_t>(type)];
  record.Type = type;
  record.UsedChn = info.UsedChn;
  record.SetPointNum = info.SetPointNum;
  record.PreRecordTime = info.PreRecordTime;
  record.RecordTime = info.RecordTime;
  record.CompressRecordTime = info.CompressRecordTime;
  record.AssAnalogChnNum = 0;
  record.AssSWChnNum = 0;
  // The list entries are zeroed as well as the counts.
  std::fill(std::begin(record.AssAnalogChn), std::end(record.AssAnalogChn), 0);
  std::fill(std::begin(record.AssSWChn), std::end(record.AssSWChn), 0);
  return true;
}

DetailParseResult ParseAlgorithmDetail(const platform::CellGrid& detail, const LiveConfig& live,
                                       AlgorithmConfig& record, uint16_t* refusedSetPoints) {
  // Bit i is set for each set point read from the grid; it is used at the end to clear the same
  // refusal flags.
  uint16_t typed = 0;
  const AlgorithmTypeInfo& type = TypeOf(record);
  const AlgorithmDetailRows rows = DetailRowsOf(record);
  // All work goes into a copy, so a refusal anywhere returns before `record` is touched: the parse
  // is all or nothing.
  AlgorithmConfig parsed = record;
  const auto changed = [&detail](int row) { return detail.Modified(1, row); };
  bool inputChanged = false;

  for (int i = 0; i < rows.C; ++i) {
    const int row = rows.InputRow(i);
    if (!changed(row)) continue;
    const std::string& text = detail.Cell(1, row);
    const std::optional<int32_t> channel = ParseDialogInteger(text);
    if (!channel) return {FieldNotAnIntegerMessage(FieldName(detail.Cell(0, row)), text)};
    // A number beyond the channels was called illegal while it was typed.
    parsed.Channel[i] = IsAnalog(*channel, live) ? *channel : 0;
    // The settings tree keeps only the record's own count of channels.
    parsed.UsedChn = std::max(parsed.UsedChn, i + 1);
    inputChanged = true;
  }
  for (int i = 0; i < rows.S; ++i) {
    const int row = rows.SetPointRow(i);
    if (!changed(row)) continue;
    const std::string& text = detail.Cell(1, row);
    const std::optional<float> value = ParseSetPoint(text);
    if (!value) return {FieldNotANumberMessage(FieldName(type.SetPointName[static_cast<size_t>(i)]), text)};
    parsed.SetPoint[i] = *value;
    parsed.SetPointNum = std::max(parsed.SetPointNum, i + 1);
    // The shift is unsigned so that, as long as S is below 16, every bit fits the mask.
    typed = static_cast<uint16_t>(typed | (1u << i));
  }
  // Member pointers let one loop read all three times into their fields.
  const std::pair<int, int32_t AlgorithmConfig::*> times[] = {
      {rows.PreRecordRow(), &AlgorithmConfig::PreRecordTime},
      {rows.RecordRow(), &AlgorithmConfig::RecordTime},
      {rows.CompressRecordRow(), &AlgorithmConfig::CompressRecordTime}};
  for (const auto& [row, field] : times) {
    if (!changed(row)) continue;
    const std::string& text = detail.Cell(1, row);
    const std::string name = FieldName(detail.Cell(0, row));
    const std::optional<int32_t> value = ParseDialogInteger(text);
    if (!value) return {name + ": " + NotAnIntegerMessage(text)};
    // Zero is accepted; only negative values are refused.
    if (*value < 0) return {name + ": '" + text + "' 不能为负数!"};
    parsed.*field = *value;
  }

  // An associated cell is empty for "none" or holds a channel number.
  for (const int firstRow : {rows.AssAnalogRow(0), rows.AssSwitchRow(0)}) {
    for (int j = 0; j < kAlgorithmAssociated; ++j) {
      const int row = firstRow + j;
      const std::string& text = detail.Cell(1, row);
      // This pass only checks the cells. ReadAssociated later skips non-integers without a word,
      // so an unreadable cell has to be refused here.
      if (!changed(row) || IsBlank(text) || ParseDialogInteger(text)) continue;
      return {FieldNotAnIntegerMessage(FieldName(detail.Cell(0, row)), text)};
    }
  }

  const auto anyChanged = [&changed](int firstRow) {
    for (int j = 0; j < kAlgorithmAssociated; ++j) {
      if (changed(firstRow + j)) return true;
    }
    return false;
  };
  // A changed input reruns the analog list so the newly chosen input drops out of it.
  // ReadAssociated re-reads all four cells, changed or not. With inputs {2, 5} and cells "5", "3",
  // "3", "", the list becomes {3}.
  if (inputChanged || anyChanged(rows.AssAnalogRow(0))) {
    // An input channel of the algorithm is never associated with it as well.
    const auto isInput = [&parsed, &rows](int32_t channel) {
      return std::find(parsed.Channel, parsed.Channel + rows.C, channel) != parsed.Channel + rows.C;
    };
    parsed.AssAnalogChnNum =
        ReadAssociated(detail, rows.AssAnalogRow(0), AnalogCount(live), isInput, parsed.AssAnalogChn);
  }
  if (anyChanged(rows.AssSwitchRow(0))) {
    parsed.AssSWChnNum = ReadAssociated(
        detail, rows.AssSwitchRow(0), SwitchCount(live), [](int32_t) { return false; }, parsed.AssSWChn);
  }
  // Reached only when no field was refused.
  record = parsed;
  // A set point the user typed is the user's value, refused no longer.
  if (refusedSetPoints != nullptr) *refusedSetPoints = static_cast<uint16_t>(*refusedSetPoints & ~typed);
  return {};
}

AlgorithmOkFields AlgorithmOkFieldsOf(const LiveConfig& live) {
  AlgorithmOkFields f;
  f.startBin = live.IDStartBin != 0;
  f.startAnalog = live.IDStartAnalog != 0;
  f.preventSame = live.IDPreventSameAlgorithm != 0;
  f.triggerUpNum = std::to_string(live.TriggerUpNum);
  f.triggerTimeRange = std::to_string(live.TriggerTimeRange);
  f.triggerNum = std::to_string(live.ConfirmTriggerNum);
  return f;
}

AlgorithmOkOutcome ApplyAlgorithmEditor(const AlgorithmWorkCopy& work, const AlgorithmOkFields& f, LiveConfig& live,
                                        RefusedSettings* refused) {
  // Only the counted records are copied; live records beyond the count keep their old contents.
  const int32_t count = std::clamp(work.WorkAlgorithmNum, 0, kMaxAlgorithms);
  live.Algorithm_Num = count;
  std::copy_n(work.WorkAlgorithmTable.begin(), count, live.AlgorithmTable.begin());
  // Refusal masks are copied for the same slots, so each stays paired with its record.
  if (refused != nullptr) std::copy_n(work.RefusedSetPoints.begin(), count, refused->SetPoints.begin());
  live.IDStartBin = f.startBin ? 1 : 0;
  live.IDStartAnalog = f.startAnalog ? 1 : 0;
  live.IDPreventSameAlgorithm = f.preventSame ? 1 : 0;
  // Anything that is not an integer, or is below 1, gives 0: "0" gives 0, "5" gives 5.
  const auto limit = [](std::string_view text) {
    const int32_t value = ParseDialogInteger(text).value_or(0);
    return value < 1 ? 0 : value;
  };
  live.TriggerUpNum = limit(f.triggerUpNum);
  live.TriggerTimeRange = limit(f.triggerTimeRange);
  // "15" gives 10, "x" gives 1, "0" gives 1.
  live.ConfirmTriggerNum = std::clamp(ParseDialogInteger(f.triggerNum).value_or(1), 1, 10);
  // The normalised limits are returned so the window can write them back into its edits.
  return {live.TriggerUpNum, live.TriggerTimeRange};
}

std::string AlgorithmSummaryText(const AlgorithmWorkCopy& work, const LiveConfig& live,
                                 const RefusedSettings* refused) {
  // Lines end in "\r\n" throughout.
  std::string text = "录波启动算法一览表:\r\n";
  const int32_t count = std::clamp(work.WorkAlgorithmNum, 0, kMaxAlgorithms);
  for (int32_t k = 0; k < count; ++k) {
    const AlgorithmConfig& a = work.WorkAlgorithmTable[static_cast<size_t>(k)];
    const AlgorithmTypeInfo& type = TypeOf(a);
    text += "\r\n第" + std::to_string(k) + "号算法: [类型]" + std::string(type.Name) + "\r\n";
    text += "  启动依据通道:\r\n";
    // Channels are listed by the type's count, matching the rows of the detail grid.
    for (int i = 0; i < type.UsedChn; ++i) {
      const int32_t n = a.Channel[i];
      text += "   " + std::string(type.ChnRole[static_cast<size_t>(i)]) + ": [第" + std::to_string(n) + "通道]";
      if (IsAnalog(n, live)) {
        const AnalogChannel& c = live.AnalogChannelTable[static_cast<size_t>(n)];
        text += c.ChnName + std::string(Tag(kSummaryTags, c.ChnIDDC)) + ", 采集结果= AD读数 * " +
                GainText(live, n, refused) + " " + c.ChnUnits;
      } else {
        text += kBadChannelRemark;
      }
      text += "\r\n";
    }
    text += "\r\n  启动整定值:";
    for (int i = 0; i < type.SetPointNum; ++i) {
      const bool standIn = (work.RefusedSetPoints[static_cast<size_t>(k)] & (1u << i)) != 0;
      text += "\r\n   " + std::string(type.SetPointName[static_cast<size_t>(i)]) + "=" +
              (standIn ? std::string(kStandInValueText) : FormatFixed(a.SetPoint[i], kFloatDigits, 2)) + " " +
              std::string(type.SetPointUnit[static_cast<size_t>(i)]) + "\r\n";
    }
    text += "\r\n  记录时间:";
    text += "\r\n   故障前 " + std::to_string(a.PreRecordTime) + "ms, 故障后 " + std::to_string(a.RecordTime) +
            "ms, 故障后压缩记录 " + std::to_string(a.CompressRecordTime) + "ms\r\n";
    text += "\r\n  关联模拟通道数：" + std::to_string(a.AssAnalogChnNum) + "\r\n      模拟通道：" +
            JoinedList(a.AssAnalogChn, a.AssAnalogChnNum);
    text += "\r\n  关联开关量通道数：" + std::to_string(a.AssSWChnNum) + "\r\n      " + kSummarySwitchLabel +
            JoinedList(a.AssSWChn, a.AssSWChnNum);
  }
  return text;
}

std::string AnalogLookupEntry(int32_t index, const AnalogChannel& channel) {
  // Types 0..8 get their own word, 9..13 their type text, and any other code just "]": code 20
  // gives "i: name []".
  std::string word(Tag(kLookupWords, channel.ChnIDDC));
  // Types without a word of their own show their type name.
  if (word.empty() && channel.ChnIDDC >= 0 && channel.ChnIDDC <= 13) word = ChannelTypeText(channel.ChnIDDC) + "]";
  if (word.empty()) word = "]";
  return std::to_string(index) + ": " + channel.ChnName + " [" + word;
}

void TakeFileRecords(const std::vector<AlgorithmConfig>& records, AlgorithmWorkCopy& work) {
  // Records past kMaxAlgorithms are dropped.
  const size_t count = std::min(records.size(), static_cast<size_t>(kMaxAlgorithms));
  std::copy_n(records.begin(), count, work.WorkAlgorithmTable.begin());
  // Flags are cleared only for the slots taken; slots past the new count keep theirs, but they lie
  // outside the count and are ignored.
  std::fill_n(work.RefusedSetPoints.begin(), count, uint16_t{0});
  work.WorkAlgorithmNum = static_cast<int32_t>(count);
}

}  // namespace quelvar
