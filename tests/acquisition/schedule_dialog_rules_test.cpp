/*
 * Tests the schedule dialog's rules. They cover showing a ScheduleEntry as the ten text cells of a
 * grid column and reading cells back when OK is pressed, one column or the whole dialog at a time.
 * They also cover cycling the type cell, clamping the count field, wording the prompt line, and
 * loading and saving the table through an in-memory registry. Entries are compared with memcmp, so
 * every field and the padding must match. Most cases start from the first entry of a default
 * LiveConfig, which the load test shows holds Second 1, BackupMin 1 and DurationSec 1.0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/ScheduleDialogRules.h"
#include "platform/MemoryRegistry.h"

namespace {

using namespace quelvar;

// The key that LoadScheduleSettings reads for the name "QuelvarTorque". The save test shows the
// pattern: the name "QuelvarTorque2" gives "\SOFTWARE\QuelvarTorque2\ScheduleSave".
const std::string kKey = "\\SOFTWARE\\QuelvarTorque\\ScheduleSave";

ScheduleEntry StartEntry() { return LiveConfig{}.ScheduleTable[0]; }

// Starts from a value-initialized entry so the padding is zero, which SameBytes needs when it
// compares against entries built elsewhere.
ScheduleEntry Entry(uint8_t type, uint8_t mode, int16_t h, int16_t m, int16_t s, double duration, uint8_t backup = 0,
                    int16_t backupMin = 1) {
  ScheduleEntry e{};
  e.Type = type;
  e.TimedMode = mode;
  e.Hour = h;
  e.Minute = m;
  e.Second = s;
  e.DurationSec = duration;
  e.SafeBackup = backup;
  e.BackupMin = backupMin;
  return e;
}

// A column with the given timing cells and a one-second recording.
ScheduleColumn Timing(const char* type, const char* h, const char* m, const char* s, const char* backup = "0") {
  // Cells follow the grid rows: index, type, hour, minute, second, duration hours, minutes and
  // seconds, backup flag, backup interval; the "0","0","1" duration cells make the one-second
  // recording.
  return {"0", type, h, m, s, "0", "0", "1", backup, "1"};
}

// An empty-type column with zero timing, so only the three duration cells vary.
ScheduleColumn Duration(const char* h, const char* m, const char* s) {
  return {"0", "空", "0", "0", "0", h, m, s, "0", "1"};
}

// A daily 8:00 timed column, so only the backup flag and interval cells vary.
ScheduleColumn Backup(const char* flag, const char* interval) {
  return {"0", "定时", "8", "0", "0", "0", "0", "1", flag, interval};
}

// Compares the whole object representation, padding included, not field by field.
bool SameBytes(const ScheduleEntry& a, const ScheduleEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The duration is split into whole hours and minutes, and the seconds keep their fraction. For
// example, 172799 s shows as 47, 59, 59, and 7320 + 1/3 s shows as 2, 2, "0.3333333" with seven
// decimals. The first cell is the column number k, not anything stored in the entry.
TEST(ScheduleDialogGrid, ColumnShowsTheEntryWithItsDurationSplit) {
  struct Case {
    ScheduleEntry entry;
    int k;
    ScheduleColumn texts;
  } cases[] = {
      {StartEntry(), 0, {"0", "空", "0", "0", "1", "0", "0", "1", "0", "1"}},
      {Entry(1, 1, -1, 30, 5, 3661.5, 1, 15), 3, {"3", "定时", "-1", "30", "5", "1", "1", "1.5", "1", "15"}},
      {Entry(2, 0, 0, 10, 0, 172799.0), 9, {"9", "周期", "0", "10", "0", "47", "59", "59", "0", "1"}},
      {Entry(1, 0, 8, 0, 0, 59.99), 1, {"1", "定时", "8", "0", "0", "0", "0", "59.99", "0", "1"}},
      {Entry(1, 0, 8, 0, 0, 7320.0 + 1.0 / 3.0), 1, {"1", "定时", "8", "0", "0", "2", "2", "0.3333333", "0", "1"}},
      // A damaged type from the registry or a record never fires: shown as empty.
      {Entry(7, 0, 0, 0, 1, 1.0), 2, {"2", "空", "0", "0", "1", "0", "0", "1", "0", "1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScheduleColumnTexts(c.entry, c.k), c.texts) << c.k;
}

// Only an exact name moves on, in the order empty, timed, periodic and back to empty; a trailing
// space, an empty cell or a digit gives the empty name.
TEST(ScheduleDialogGrid, DoubleClickCyclesTheTypeAndTurnsAnythingElseEmpty) {
  const std::pair<const char*, const char*> cases[] = {
      {"空", "定时"}, {"定时", "周期"}, {"周期", "空"}, {"", "空"}, {"定时 ", "空"}, {"1", "空"},
  };
  for (const auto& [cell, next] : cases) EXPECT_EQ(NextScheduleTypeName(cell), next) << cell;
}

// Each entry is turned into texts and applied back onto the start entry, and it must come back
// byte for byte. That includes timed mode 2, whose hour and minute of -1 parse back into mode 2,
// and a duration of 3600.25 s.
TEST(ScheduleDialogGrid, WhatTheDialogWritesComesBackFromItsOwnTexts) {
  const ScheduleEntry entries[] = {
      Entry(1, 0, 23, 59, 59, 172799.0, 1, 30), Entry(1, 1, -1, 30, 0, 600.0, 0, 1),
      Entry(1, 2, -1, -1, 15, 59.5, 1, 2),      Entry(2, 0, 1, 0, 30, 3600.25, 0, 5),
      Entry(0, 0, 0, 0, 1, 1.0, 0, 1),
  };
  for (const ScheduleEntry& e : entries) {
    ScheduleEntry back = StartEntry();
    back.TimedMode = e.TimedMode;  // a periodic or empty schedule keeps the mode it had
    ApplyScheduleColumn(ScheduleColumnTexts(e, 0), back);
    EXPECT_TRUE(SameBytes(back, e)) << ScheduleColumnTexts(e, 0)[kScheduleRowType] << " " << e.DurationSec;
  }
}

// A timed column with a valid hour and minute is daily, mode 0. An empty or negative hour makes it
// hourly, mode 1, with hour -1. An empty or negative minute makes it every minute, mode 2, with
// hour and minute -1. A negative or unreadable second becomes 0, blanks and a plus sign are
// accepted, and 70000 saturates to 32767. A periodic column turns negative cells into 0 and all
// zeros into one second. Any other type name gives type 0.
TEST(ScheduleDialogOk, TimingCellsDecideTheKindOfTimedSchedule) {
  struct Case {
    ScheduleColumn cells;
    uint8_t type, mode;
    int16_t h, m, s;
  } cases[] = {
      {Timing("定时", "8", "30", "0"), 1, 0, 8, 30, 0},
      {Timing("定时", "", "30", "5"), 1, 1, -1, 30, 5},  // no hour: every hour
      {Timing("定时", "-2", "30", "5"), 1, 1, -1, 30, 5},
      {Timing("定时", "8", "", "5"), 1, 2, -1, -1, 5},  // no minute: every minute, the hour dropped
      {Timing("定时", "8", "-1", "5"), 1, 2, -1, -1, 5},
      {Timing("定时", "8", "30", "-3"), 1, 0, 8, 30, 0},
      {Timing("定时", "8", "30", "x"), 1, 0, 8, 30, 0},
      {Timing("定时", " 9 ", "+5", "0"), 1, 0, 9, 5, 0},
      {Timing("定时", "70000", "0", "0"), 1, 0, 32767, 0, 0},  // saturates instead of wrapping
      {Timing("周期", "", "", ""), 2, 3, 0, 0, 1},             // all zero: one second
      {Timing("周期", "0", "0", "0"), 2, 3, 0, 0, 1},
      {Timing("周期", "-1", "10", "-5"), 2, 3, 0, 10, 0},
      {Timing("空", "abc", "", "-4"), 0, 3, -1, -1, -4},  // taken as typed
      {Timing("定时x", "8", "0", "0"), 0, 3, 8, 0, 0},
  };
  for (const Case& c : cases) {
    ScheduleEntry e = StartEntry();
    e.TimedMode = 3;  // shows which kinds set the mode
    ApplyScheduleColumn(c.cells, e);
    // Labels each failure with the type and the h:m:s cells.
    const std::string what = c.cells[kScheduleRowType] + " " + c.cells[kScheduleRowHour] + ":" +
                             c.cells[kScheduleRowMinute] + ":" + c.cells[kScheduleRowSecond];
    EXPECT_EQ(e.Type, c.type) << what;
    EXPECT_EQ(e.TimedMode, c.mode) << what;
    EXPECT_EQ(e.Hour, c.h) << what;
    EXPECT_EQ(e.Minute, c.m) << what;
    EXPECT_EQ(e.Second, c.s) << what;
  }
}

// The total is hours*3600 + minutes*60 + seconds. Hours and minutes must be whole numbers, so
// "1.5" reads as nothing and the total falls to the one-second floor. Minutes above 59 become 59,
// and seconds of 60 or more become 59.99. Seconds accept forms such as "1e1", while "nan" gives
// one second. Above the two-day limit, 50 h gives 47 h, but 48 h 30 min gives 172799 s.
TEST(ScheduleDialogOk, DurationIsClampedToOneSecondUpToTwoDays) {
  struct Case {
    ScheduleColumn cells;
    double seconds;
  } cases[] = {
      {Duration("50", "0", "0"), 47 * 3600.0},
      {Duration("48", "0", "0"), 172800.0},  // 48 hours is not above the limit
      {Duration("48", "30", "0"), 172799.0},
      {Duration("0", "0", "0"), 1.0},
      {Duration("", "", ""), 1.0},
      {Duration("-3", "-5", "-1"), 1.0},
      {Duration("x", "y", "z"), 1.0},
      {Duration("1", "75", "0"), 3600.0 + 59 * 60.0},
      {Duration("0", "0", "60"), 59.99},
      {Duration("0", "0", "75.5"), 59.99},
      {Duration("0", "0", "59.5"), 59.5},
      {Duration("0", "1", "x"), 60.0},
      {Duration("0", "0", "1e1"), 10.0},
      {Duration("0", "0", "nan"), 1.0},
      {Duration("2", "0", "0.5"), 7200.5},
      {Duration(" 3 ", "+2", ""), 3 * 3600.0 + 120.0},
      {Duration("1.5", "0", "0"), 1.0},  // hours and minutes are whole numbers
  };
  for (const Case& c : cases) {
    ScheduleEntry e = StartEntry();
    ApplyScheduleColumn(c.cells, e);
    EXPECT_DOUBLE_EQ(e.DurationSec, c.seconds)
        << c.cells[kScheduleRowDurationHours] << ":" << c.cells[kScheduleRowDurationMinutes] << ":"
        << c.cells[kScheduleRowDurationSeconds];
  }
}

// Any integer flag other than 0 sets the backup flag, so "2" and "-1" give 1. "1.0", "x" and an
// empty cell give 0. The interval keeps a positive integer, saturates at 32767, and turns zero,
// negative, empty or unreadable text into 1.
TEST(ScheduleDialogOk, BackupFlagAndIntervalTakeTheirDefaults) {
  struct Case {
    ScheduleColumn cells;
    uint8_t flag;
    int16_t interval;
  } cases[] = {
      {Backup("1", "15"), 1, 15},   {Backup("0", "0"), 0, 1}, {Backup("2", ""), 1, 1},
      {Backup("-1", "-5"), 1, 1},   {Backup("x", "x"), 0, 1}, {Backup("", "99999"), 0, 32767},
      {Backup("1.0", "2.5"), 0, 1},
  };
  for (const Case& c : cases) {
    ScheduleEntry e = StartEntry();
    ApplyScheduleColumn(c.cells, e);
    EXPECT_EQ(e.SafeBackup, c.flag) << c.cells[kScheduleRowBackup];
    EXPECT_EQ(e.BackupMin, c.interval) << c.cells[kScheduleRowBackupInterval];
  }
}

TEST(ScheduleDialogOk, CountComesFromTheFieldAndLaterSchedulesKeepTheirValues) {
  LiveConfig live;
  // Each entry gets its own minute and duration, so an entry the dialog did not apply is
  // recognizable byte for byte.
  for (int k = 0; k < kScheduleEntries; ++k) live.ScheduleTable[k] = Entry(2, 1, 0, k + 1, 0, 100.0 + k, 1, 7);
  const LiveConfig before = live;
  ScheduleDialogFields fields;
  // Every column reads as hourly at :15:00 with the backup flag, so applied entries become type 1,
  // mode 1, backup 1.
  for (ScheduleColumn& c : fields.columns) c = Timing("定时", "", "15", "0", "1");
  fields.count = "2";
  fields.mask = true;
  ApplyScheduleDialog(fields, live);
  EXPECT_EQ(live.NumScheduleSave, 2);
  EXPECT_EQ(live.idMaskScheduleSave, 1);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(live.ScheduleTable[k].Type, 1);
    EXPECT_EQ(live.ScheduleTable[k].TimedMode, 1);
    EXPECT_EQ(live.ScheduleTable[k].SafeBackup, 1);
  }
  for (int k = 2; k < kScheduleEntries; ++k) {
    EXPECT_TRUE(SameBytes(live.ScheduleTable[k], before.ScheduleTable[k])) << k;
  }

  // A count that is unreadable, empty or negative applies no column; 15 clamps to 10.
  const std::pair<const char*, int32_t> counts[] = {{"abc", 0}, {"", 0}, {"-4", 0}, {"15", 10}, {"10", 10}};
  for (const auto& [text, n] : counts) {
    LiveConfig other = before;
    fields.count = text;
    fields.mask = false;
    ApplyScheduleDialog(fields, other);
    EXPECT_EQ(other.NumScheduleSave, n) << text;
    EXPECT_EQ(other.idMaskScheduleSave, 0);
    for (int k = 0; k < kScheduleEntries; ++k) {
      // An entry is left untouched exactly when its index is at or above the parsed count.
      EXPECT_EQ(SameBytes(other.ScheduleTable[k], before.ScheduleTable[k]), k >= n) << text << " " << k;
    }
  }
}

// Trimmed whole numbers, with an optional plus sign, are clamped to 0..10, so "-1" gives 0 rather
// than the fallback. Unreadable or fractional text, or a number past 32 bits, takes the fallback
// instead, and the fallback is clamped too: 12 gives 10.
TEST(ScheduleDialogCount, LeavingTheFieldClampsOrFallsBack) {
  struct Case {
    const char* text;
    int32_t fallback;
    int32_t n;
  } cases[] = {
      {"5", 3, 5},   {"", 3, 3},    {"x", 7, 7},  {"-1", 3, 0},          {"11", 3, 10},
      {" 6 ", 0, 6}, {"2.5", 1, 1}, {"+4", 0, 4}, {"99999999999", 4, 4},  // beyond 32 bits is no number
      {"x", 12, 10},                                                      // a fallback out of range is clamped as well
  };
  for (const Case& c : cases) EXPECT_EQ(ParseScheduleCount(c.text, c.fallback), c.n) << c.text;
}

// The number after the label is the column minus one, so column 3 gives 2. The wording follows the
// same reading as OK: hourly and every-minute forms, a second of -3 shown as 0, and an all-empty
// periodic column shown as 0:0:1.
TEST(ScheduleDialogPrompt, DescribesTheColumnAsOkWouldSaveIt) {
  struct Case {
    int column;
    ScheduleColumn cells;
    const char* text;
  } cases[] = {
      {1, Timing("空", "8", "30", "0", "1"), "方案0: 空"},
      {3, Timing("定时", "8", "30", "0", "1"), "方案2: 在每天的8时30分0秒时刻保存(安全备份)"},
      {1, Timing("定时", "", "30", "5"), "方案0: 在每小时的30分5秒时刻保存"},
      {1, Timing("定时", "8", "", "5", "1"), "方案0: 在每分的5秒时刻保存(安全备份)"},
      {1, Timing("定时", "8", "30", "-3"), "方案0: 在每天的8时30分0秒时刻保存"},
      {10, Timing("周期", "0", "10", "0", "1"), "方案9: 每过0时10分0秒保存1次(安全备份)"},
      {2, Timing("周期", "", "", ""), "方案1: 每过0时0分1秒保存1次"},
      // Only a backup cell of exactly "1" is named, though OK takes any other number too.
      {1, Timing("定时", "8", "0", "0", "2"), "方案0: 在每天的8时0分0秒时刻保存"},
      {1, Timing("定时", "8", "0", "0", " 1"), "方案0: 在每天的8时0分0秒时刻保存"},
  };
  for (const Case& c : cases) EXPECT_EQ(SchedulePromptText(c.column, c.cells), c.text);
}

// Loading with nothing stored replaces what live held: count 6 becomes 1, mask 1 becomes 0, and a
// periodic entry at index 4 reverts to the start values.
TEST(ScheduleSettingsStore, LoadStartsFromTheStartValuesAndClampsTheCount) {
  platform::MemoryRegistry registry;
  LiveConfig live;
  live.NumScheduleSave = 6;
  live.idMaskScheduleSave = 1;
  live.ScheduleTable[4] = Entry(2, 0, 1, 2, 3, 50.0);
  LoadScheduleSettings(registry, "QuelvarTorque", live);  // nothing stored
  const LiveConfig fresh;
  EXPECT_EQ(live.NumScheduleSave, 1);
  EXPECT_EQ(live.idMaskScheduleSave, 0);
  for (int k = 0; k < kScheduleEntries; ++k) EXPECT_TRUE(SameBytes(live.ScheduleTable[k], fresh.ScheduleTable[k]));
  EXPECT_EQ(live.ScheduleTable[0].Second, 1);
  EXPECT_EQ(live.ScheduleTable[0].BackupMin, 1);
  EXPECT_EQ(live.ScheduleTable[0].DurationSec, 1.0);

  // Stored counts are clamped into 0..10 on load: 25 gives 10 and -3 gives 0.
  const std::pair<int32_t, int32_t> counts[] = {{25, 10}, {-3, 0}, {7, 7}};
  for (const auto& [stored, n] : counts) {
    registry.WriteInt32(kKey, "NumScheduleSave", stored);
    LoadScheduleSettings(registry, "QuelvarTorque", live);
    EXPECT_EQ(live.NumScheduleSave, n) << stored;
  }
  // A table of the wrong size is not taken.
  registry.WriteBinary(kKey, "ScheduleSetting", std::vector<uint8_t>(239, 0xFF));
  LoadScheduleSettings(registry, "QuelvarTorque", live);
  // The table still equals the start values because the 239-byte image is refused.
  EXPECT_TRUE(SameBytes(live.ScheduleTable[0], fresh.ScheduleTable[0]));
}

// Saving writes the count and mask as 32-bit values and the table as one 240-byte image, 24 bytes
// per entry; loading that image restores every entry byte for byte.
TEST(ScheduleSettingsStore, SavedSchedulesComeBackWhole) {
  platform::MemoryRegistry registry;
  LiveConfig live;
  live.NumScheduleSave = 3;
  live.idMaskScheduleSave = 1;
  for (int k = 0; k < kScheduleEntries; ++k) {
    live.ScheduleTable[k] = Entry(1, k % 3, k, 2 * k, 3 * k, 10.5 * k, k % 2, k + 1);
  }
  SaveScheduleSettings(registry, "QuelvarTorque2", live);
  EXPECT_EQ(registry.ReadInt32("\\SOFTWARE\\QuelvarTorque2\\ScheduleSave", "NumScheduleSave"), 3);
  EXPECT_EQ(registry.ReadInt32("\\SOFTWARE\\QuelvarTorque2\\ScheduleSave", "idMaskScheduleSave"), 1);
  const auto image = registry.ReadBinary("\\SOFTWARE\\QuelvarTorque2\\ScheduleSave", "ScheduleSetting");
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->size(), 240u);
  EXPECT_EQ((*image)[24 * 5 + 4], 5);  // entry 5's hour, little-endian at offset 4
  // Entry 5's minute, 2*5 = 10, is the 16-bit value after the hour, at offset 6.
  EXPECT_EQ((*image)[24 * 5 + 6], 10);

  LiveConfig back;
  LoadScheduleSettings(registry, "QuelvarTorque2", back);
  EXPECT_EQ(back.NumScheduleSave, 3);
  EXPECT_EQ(back.idMaskScheduleSave, 1);
  for (int k = 0; k < kScheduleEntries; ++k) EXPECT_TRUE(SameBytes(back.ScheduleTable[k], live.ScheduleTable[k])) << k;
}

}  // namespace
