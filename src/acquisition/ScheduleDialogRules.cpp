/*
 * Converts between the text cells of the schedule dialog's grid and the fixed-size ScheduleEntry
 * records, builds the one-line prompt for a column, and loads and stores the schedule values under
 * the application's registry key. Each cell is parsed leniently: blanks and a single leading plus
 * are allowed, and anything unparsable falls back to a default. ApplyTiming is shared by
 * ApplyScheduleColumn and SchedulePromptText, so the prompt always describes the timing the OK
 * would write. The table is written and read back as one raw binary value, so its layout is fixed
 * by the static_assert.
 */
#include "acquisition/ScheduleDialogRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

#include "common/NumberFormat.h"
#include "platform/RegistryKey.h"

namespace quelvar {

namespace {

// Longest recording: two days less a second.
constexpr double kLongestDurationSec = 172800.0;
// Stored when the entered duration passes two days: 48 h 0 min 30 s is 172830 s, so it becomes
// 172799.
constexpr double kLongestDurationKept = 172799.0;
// Stored when the seconds cell holds 60 or more, keeping the duration's seconds under one minute.
constexpr double kLastSecondOfMinute = 59.99;

// The binary value is the table's raw bytes, so any change to the entry layout changes what older
// stored settings decode to; this stops the build instead.
static_assert(sizeof(LiveConfig::ScheduleTable) == 240, "stored whole as ScheduleSetting");

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A sign may lead, but only one.
std::string_view DropPlus(std::string_view s) {
  // from_chars accepts no '+', so one is removed first: "+5" becomes "5", while "++5", "+-5" and a
  // lone "+" are left as they are and then fail to parse.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

// A whole decimal number that fits 32 bits, blanks around it allowed.
std::optional<int32_t> ParseWhole(std::string_view text) {
  const std::string_view s = DropPlus(Trim(text));
  int32_t v = 0;
  // A number out of the 32-bit range makes from_chars report an error, so it yields nullopt rather
  // than a wrapped value.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A finite decimal number; from_chars ignores the locale Qt sets.
std::optional<double> ParseReal(std::string_view text) {
  const std::string_view s = DropPlus(Trim(text));
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads "inf" and "nan"; the isfinite check rejects them.
  if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The entry's fields are 16 bits: a larger number saturates instead of wrapping.
int16_t To16(int32_t v) {
  // For example 40000 is stored as 32767 and -40000 as -32768.
  return static_cast<int16_t>(
      std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

uint8_t TypeOfName(std::string_view cell) {
  // Any text other than the two type names, including the empty name, gives type 0.
  if (cell == "定时") return 1;
  if (cell == "周期") return 2;
  return 0;
}

// Type, timed mode, hour, minute and second: what the OK writes and the
// prompt describes.
void ApplyTiming(const ScheduleColumn& cells, ScheduleEntry& e) {
  const uint8_t type = TypeOfName(cells[kScheduleRowType]);
  int32_t hour = ParseWhole(cells[kScheduleRowHour]).value_or(-1);
  int32_t minute = ParseWhole(cells[kScheduleRowMinute]).value_or(-1);
  int32_t second = ParseWhole(cells[kScheduleRowSecond]).value_or(0);
  // Timed: a blank or negative minute makes the entry fire each minute at its second (mode 2, hour
  // and minute -1); a blank or negative hour with a valid minute makes it fire each hour (mode 1,
  // hour -1).
  if (type == 1) {
    second = std::max(second, 0);
    e.TimedMode = 0;
    if (minute < 0) {
      hour = -1;
      minute = -1;
      e.TimedMode = 2;
    } else if (hour < 0) {
      hour = -1;
      e.TimedMode = 1;
    }
  } else if (type == 2) {
    // Periodic: negative or blank fields count as 0, and an all-zero period becomes one second.
    hour = std::max(hour, 0);
    minute = std::max(minute, 0);
    second = std::max(second, 0);
    if (hour == 0 && minute == 0 && second == 0) second = 1;
  }
  e.Type = type;
  e.Hour = To16(hour);
  e.Minute = To16(minute);
  e.Second = To16(second);
}

std::string Num(int64_t v) { return std::to_string(v); }

}  // namespace

const std::array<const char*, kScheduleGridRows> kScheduleRowTitles = {
    "方案编号",     "保存类型",      "小时(hr)",      "分钟(min)",     "秒(sec)",
    "时间长度(hr)", "时间长度(min)", "时间长度(sec)", "安全备份(0/1)", "备份间隔(min)",
};

const char* ScheduleTypeName(int type) {
  switch (type) {
    case 1:
      return "定时";
    case 2:
      return "周期";
    default:
      return "空";
  }
}

std::string NextScheduleTypeName(std::string_view cell) {
  if (cell == "空") return "定时";
  if (cell == "定时") return "周期";
  return "空";
}

ScheduleColumn ScheduleColumnTexts(const ScheduleEntry& e, int k) {
  const double d = e.DurationSec;
  // For example 3725.5 s gives h = 1, m = 2 and seconds 5.5.
  const int64_t h = TruncToInt64(d / 3600.0);
  const int64_t m = TruncToInt64((d - 3600.0 * static_cast<double>(h)) / 60.0);
  const double s = d - 3600.0 * static_cast<double>(h) - 60.0 * static_cast<double>(m);
  ScheduleColumn c;
  c[kScheduleRowNumber] = Num(k);
  c[kScheduleRowType] = ScheduleTypeName(e.Type);
  c[kScheduleRowHour] = Num(e.Hour);
  c[kScheduleRowMinute] = Num(e.Minute);
  c[kScheduleRowSecond] = Num(e.Second);
  c[kScheduleRowDurationHours] = Num(h);
  c[kScheduleRowDurationMinutes] = Num(m);
  c[kScheduleRowDurationSeconds] = FormatGeneral(s, 7);
  c[kScheduleRowBackup] = Num(e.SafeBackup);
  c[kScheduleRowBackupInterval] = Num(e.BackupMin);
  return c;
}

int32_t ParseScheduleCount(std::string_view text, int32_t fallback) {
  // An unparsable count takes `fallback`, which is clamped too.
  return std::clamp(ParseWhole(text).value_or(fallback), 0, kScheduleEntries);
}

void ApplyScheduleColumn(const ScheduleColumn& cells, ScheduleEntry& e) {
  ApplyTiming(cells, e);

  int32_t hours = ParseWhole(cells[kScheduleRowDurationHours]).value_or(0);
  // A negative hour count becomes 0, and more than 48 hours becomes 47.
  if (hours < 0)
    hours = 0;
  else if (hours > 48)
    hours = 47;
  const int32_t minutes = std::clamp(ParseWhole(cells[kScheduleRowDurationMinutes]).value_or(0), 0, 59);
  double seconds = ParseReal(cells[kScheduleRowDurationSeconds]).value_or(0.0);
  if (seconds < 0.0)
    seconds = 0.0;
  else if (seconds >= 60.0)
    seconds = kLastSecondOfMinute;
  double duration = hours * 3600.0 + minutes * 60.0 + seconds;
  // A zero total becomes one second.
  if (duration <= 0.0)
    duration = 1.0;
  else if (duration > kLongestDurationSec)
    duration = kLongestDurationKept;
  e.DurationSec = duration;

  // Any nonzero number turns the backup on; a blank or unparsable cell turns it off.
  e.SafeBackup = ParseWhole(cells[kScheduleRowBackup]).value_or(0) != 0 ? 1 : 0;
  const int32_t interval = ParseWhole(cells[kScheduleRowBackupInterval]).value_or(1);
  // A blank, zero or negative interval becomes one minute.
  e.BackupMin = To16(interval > 0 ? interval : 1);
}

std::string SchedulePromptText(int column, const ScheduleColumn& cells) {
  ScheduleEntry e{};
  ApplyTiming(cells, e);
  // The number shown is the grid column less one.
  std::string text = "方案" + Num(column - 1) + ": ";
  const std::string h = Num(e.Hour), m = Num(e.Minute), s = Num(e.Second);
  if (e.Type == 0) return text + "空";
  if (e.Type == 1) {
    if (e.TimedMode == 0)
      text += "在每天的" + h + "时" + m + "分" + s + "秒" + "时刻保存";
    else if (e.TimedMode == 1)
      text += "在每小时的" + m + "分" + s + "秒" + "时刻保存";
    else
      text += "在每分的" + s + "秒" + "时刻保存";
  } else {
    text += "每过" + h + "时" + m + "分" + s + "秒" + "保存1次";
  }
  // The backup note is added only when the cell's text is exactly "1", not whenever the parsed
  // value is nonzero.
  if (cells[kScheduleRowBackup] == "1") text += "(安全备份)";
  return text;
}

void ApplyScheduleDialog(const ScheduleDialogFields& fields, LiveConfig& live) {
  const int32_t n = ParseScheduleCount(fields.count, 0);
  live.NumScheduleSave = n;
  // Only the first `n` columns are applied; entries past the count keep their earlier contents.
  for (int32_t k = 0; k < n; ++k) {
    ApplyScheduleColumn(fields.columns[static_cast<size_t>(k)], live.ScheduleTable[static_cast<size_t>(k)]);
  }
  live.idMaskScheduleSave = fields.mask ? 1 : 0;
}

std::string ScheduleSaveKeyPath(const std::string& appKeyName) {
  return "\\SOFTWARE\\" + appKeyName + "\\ScheduleSave";
}

void SetScheduleStartValues(LiveConfig& live) {
  // The start values are those of a fresh configuration, kept in one place.
  const LiveConfig fresh;
  live.NumScheduleSave = fresh.NumScheduleSave;
  live.idMaskScheduleSave = fresh.idMaskScheduleSave;
  live.ScheduleTable = fresh.ScheduleTable;
}

void LoadScheduleSettings(platform::RegistryStore& store, const std::string& appKeyName, LiveConfig& live) {
  // Start values first, so any value missing from the registry keeps the fresh configuration's.
  SetScheduleStartValues(live);
  const platform::RegistryKey key(store, ScheduleSaveKeyPath(appKeyName));
  // The stored count is clamped to the table's size; the mask is taken as stored.
  if (const auto n = key.ReadInteger("NumScheduleSave")) live.NumScheduleSave = std::clamp(*n, 0, kScheduleEntries);
  if (const auto mask = key.ReadInteger("idMaskScheduleSave")) live.idMaskScheduleSave = *mask;
  if (const auto table = key.ReadBinary("ScheduleSetting", sizeof live.ScheduleTable)) {
    std::memcpy(live.ScheduleTable.data(), table->data(), sizeof live.ScheduleTable);
  }
}

void SaveScheduleSettings(platform::RegistryStore& store, const std::string& appKeyName, const LiveConfig& live) {
  const platform::RegistryBatch batch(store);  // one save of the tree for the three values
  platform::RegistryKey key(store, ScheduleSaveKeyPath(appKeyName));
  key.WriteInteger("NumScheduleSave", live.NumScheduleSave);
  key.WriteInteger("idMaskScheduleSave", live.idMaskScheduleSave);
  // The table is written as its raw bytes, the same 240 bytes LoadScheduleSettings copies back.
  const auto* bytes = reinterpret_cast<const uint8_t*>(live.ScheduleTable.data());
  key.WriteBinary("ScheduleSetting", std::span<const uint8_t>(bytes, sizeof live.ScheduleTable));
}

}  // namespace quelvar
