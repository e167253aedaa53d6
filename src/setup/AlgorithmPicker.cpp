/*
 * Builds the texts that the algorithm picker shows for entries of config.AlgorithmTable, and reads
 * numbers typed into the picker. Every lookup goes through RecordOf, so a note for any number
 * stays inside the table. The typed number is clamped to the algorithms present.
 */
#include "setup/AlgorithmPicker.h"

#include <algorithm>

#include "common/AlgorithmTypeTable.h"
#include "common/DialogNumbers.h"
#include "platform/GbkText.h"

namespace quelvar {

namespace {

// Any number names a record of the table, so a note never reads past it.
const AlgorithmConfig& RecordOf(const LiveConfig& config, int32_t n) {
  // For example, -3 reads record 0, and a number at or past kMaxAlgorithms reads the last record.
  return config.AlgorithmTable[static_cast<size_t>(std::clamp(n, 0, kMaxAlgorithms - 1))];
}

}  // namespace

std::string AlgorithmPickerEntry(const LiveConfig& config, int32_t k) {
  const AlgorithmConfig& a = RecordOf(config, k);
  // A type code outside the type table is shown with the name of type 0.
  const int32_t type = a.Type >= 0 && a.Type < kAlgorithmTypeCount ? a.Type : 0;
  return std::to_string(k) + ": " + platform::ReadGbkField(a.Name, sizeof a.Name) +
         ",类型:" + std::string(AlgorithmTypeTable[static_cast<size_t>(type)].Name);
}

std::string AlgorithmChannelNote(const LiveConfig& config, int32_t n) {
  return "注：算法 " + std::to_string(n) + " 使用 " + std::to_string(RecordOf(config, n).UsedChn) + " 通道";
}

std::string AlgorithmAssociationNote(const LiveConfig& config, int32_t n) {
  const AlgorithmConfig& a = RecordOf(config, n);
  return "关联" + std::to_string(a.AssAnalogChnNum) + "模拟通道," + std::to_string(a.AssSWChnNum) + "开关通道";
}

// Text that is not an integer reads as 0.
int32_t PickerEditNumber(const std::string& text) { return ParseDialogInteger(text).value_or(0); }

int32_t PickerLimitedNumber(const std::string& text, int32_t algorithmCount) {
  // For example, "75" with 60 algorithms gives 59. With no algorithms, the result is 0, because
  // the max is applied last.
  return std::max(std::min(PickerEditNumber(text), algorithmCount - 1), 0);
}

}  // namespace quelvar
