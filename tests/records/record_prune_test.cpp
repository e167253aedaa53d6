#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TimeZoneForTest.h"
#include "platform/DayTime.h"
#include "record_file_support.h"
#include "records/RecordFile.h"
#include "records/RecordFileIndex.h"
#include "records/RecordFileNaming.h"
#include "records/RecordFilePrune.h"

namespace quelvar {
namespace {

using test::RecordDir;
using test::UndeletableRecord;
using test::WriteBytes;

// What pruning reads of a record: its header. The rest of the file is not
// looked at.
std::string PruneHeaderBytes(double startTime, int32_t blocks = 2) {
  RecordHeaderValues v;
  v.NumSamp = 30, v.NumChn = 4, v.BlockCount = blocks, v.StartTime = startTime;
  const RecordFileHeader header = *MakeRecordFileHeader(v);
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

std::string PruneName(int i) {
  std::string digits = std::to_string(20240000000000LL + i);
  return "F" + digits + ".DAT";
}

// `count` records named PruneName(0).. in order, with start times that do not
// follow the names: 100 + (i * 13) % count days.
std::vector<std::string> WriteRecords(const RecordDir& dir, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(PruneName(i));
    WriteBytes(dir.File(names.back()), PruneHeaderBytes(100 + (i * 13) % count));
  }
  return names;
}

std::set<std::string> Without(std::vector<std::string> names, const std::set<std::string>& gone) {
  std::set<std::string> rest(names.begin(), names.end());
  for (const std::string& name : gone) rest.erase(name);
  return rest;
}

TEST(RecordPruning, DeletesTheOldestCandidateWhereverItStandsInTheListing) {
  for (const int oldestAt : {0, 9, 20}) {
    RecordDir dir;
    const std::vector<std::string> names = WriteRecords(dir, 21);
    WriteBytes(dir.File(names[oldestAt]), PruneHeaderBytes(50));
    EXPECT_EQ(PruneRecordFiles(dir.Str(), 20, ""), 1) << oldestAt;
    EXPECT_EQ(dir.Names(), Without(names, {names[oldestAt]})) << oldestAt;
  }
}

TEST(RecordPruning, DeletesOnlyFilesWhoseHeaderItCanTrust) {
  struct Case {
    const char* name;
    std::string bytes;  // of every file but the one candidate
  };
  std::string wrongTag = PruneHeaderBytes(1);
  wrongTag[8] = 'X';
  std::string wrongSize = PruneHeaderBytes(1);
  wrongSize[68] ^= 2;  // DataBytes no longer the product
  const Case cases[] = {
      {"garbage of a header's length", std::string(104, '\x5a')},
      {"too short for a header", PruneHeaderBytes(1).substr(0, 103)},
      {"another tag", wrongTag},
      {"DataBytes not the product", wrongSize},
  };
  for (const Case& c : cases) {
    RecordDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 22; ++i) {
      names.push_back(PruneName(i));
      WriteBytes(dir.File(names.back()), i == 11 ? PruneHeaderBytes(900) : c.bytes);
    }
    EXPECT_EQ(PruneRecordFiles(dir.Str(), 20, ""), 1) << c.name;
    EXPECT_EQ(dir.Names(), Without(names, {names[11]})) << c.name;
  }
}

TEST(RecordPruning, KeepsTheFileJustWrittenEvenWhenItIsTheOldest) {
  RecordDir dir;
  const std::vector<std::string> names = WriteRecords(dir, 22);
  WriteBytes(dir.File(names[5]), PruneHeaderBytes(1));   // just written, oldest
  WriteBytes(dir.File(names[17]), PruneHeaderBytes(2));  // then these two
  WriteBytes(dir.File(names[3]), PruneHeaderBytes(3));
  EXPECT_EQ(PruneRecordFiles(dir.Str(), 20, names[5]), 2);
  EXPECT_EQ(dir.Names(), Without(names, {names[17], names[3]}));
}

TEST(RecordPruning, TakesTheFirstInNameOrderOnEqualStartTimes) {
  RecordDir dir;
  const std::vector<std::string> names = WriteRecords(dir, 21);
  WriteBytes(dir.File(names[14]), PruneHeaderBytes(7));
  WriteBytes(dir.File(names[6]), PruneHeaderBytes(7));
  EXPECT_EQ(PruneRecordFiles(dir.Str(), 20, ""), 1);
  EXPECT_EQ(dir.Names(), Without(names, {names[6]}));
}

TEST(RecordPruning, IgnoresFilesNotNamedLikeRecordsAndKeepsAtLeastTwenty) {
  const std::vector<std::string> strangers = {
      "F2024.DAT",           "F202400000000000.DAT", "f20240000000000.DAT",
      "F20240000000000.dat", "G20240000000000.DAT",  "F20240000000000.DAT.tmp-1-0",
  };
  struct Case {
    int records;
    int32_t fileNum;
    int deleted;
  };
  const Case cases[] = {{20, 20, 0}, {21, 20, 1}, {21, 5, 1}, {24, -1, 4}, {24, 22, 2}};
  for (const Case& c : cases) {
    RecordDir dir;
    const std::vector<std::string> names = WriteRecords(dir, c.records);
    for (const std::string& stranger : strangers) WriteBytes(dir.File(stranger), PruneHeaderBytes(0));
    // A directory and a link named like records, both with the oldest of headers behind them.
    ASSERT_EQ(::mkdir(dir.File(PruneName(90)).c_str(), 0700), 0);
    WriteBytes(dir.File("target"), PruneHeaderBytes(0));
    std::filesystem::create_symlink(dir.File("target"), dir.File(PruneName(91)));

    EXPECT_EQ(PruneRecordFiles(dir.Str(), c.fileNum, ""), c.deleted) << c.records << " " << c.fileNum;
    const std::set<std::string> after = dir.Names();
    for (const std::string& stranger : strangers) EXPECT_TRUE(after.count(stranger)) << stranger;
    EXPECT_TRUE(after.count(PruneName(90)) && after.count(PruneName(91)) && after.count("target"));
    EXPECT_EQ(after.size(), static_cast<size_t>(c.records - c.deleted) + strangers.size() + 3);
  }
}

// Mended: a record pruning could not delete was passed over without a word.
// The next one still goes, and the report names the file and the error.
TEST(RecordPruning, ARecordItCannotDeleteIsReportedAndTheNextGoes_MendedPassedOverWithoutAWord) {
  RecordDir dir;
  const std::vector<std::string> names = WriteRecords(dir, 21);
  WriteBytes(dir.File(names[4]), PruneHeaderBytes(1));  // the oldest
  WriteBytes(dir.File(names[9]), PruneHeaderBytes(2));  // the next
  std::set<std::string> expected = Without(names, {names[9]});
  {
    UndeletableRecord stuck(dir.Path(), names[4]);
    ASSERT_TRUE(stuck.Holds()) << "the file system keeps no immutable attribute";
    RecordFileIndexes indexes;
    PruneReport report;
    EXPECT_EQ(PruneRecordFiles(indexes, dir.Str(), 20, "", &report), 1);
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].name, names[4]);
    EXPECT_TRUE(report.failed[0].error == EPERM || report.failed[0].error == EACCES) << report.failed[0].error;
    EXPECT_TRUE(report.aheadDeleted.empty());
    EXPECT_EQ(dir.Names(), expected);
  }
}

// A record dated ahead of the clock that pruning deletes first is reported,
// so the run log can say why a new-looking record went.
TEST(RecordPruning, ReportsTheRecordsDeletedFirstForBeingDatedAhead) {
  RecordDir dir;
  const std::vector<std::string> names = WriteRecords(dir, 22);  // 100 to 121 days
  WriteBytes(dir.File(names[7]), PruneHeaderBytes(500));         // a year ahead
  RecordFileIndexes indexes([] { return 200.0; });
  PruneReport report;
  EXPECT_EQ(PruneRecordFiles(indexes, dir.Str(), 20, "", &report), 2);
  EXPECT_EQ(report.aheadDeleted, (std::vector<std::string>{names[7]}));
  EXPECT_TRUE(report.failed.empty());
  EXPECT_EQ(dir.Names(), Without(names, {names[7], names[0]}));
}

// --- The order, decided from the files alone -------------------------------

// A clock's day count and the records' start times are in days; a minute
// as a day count.
constexpr double kMinute = 1.0 / (24 * 60);

// Mended: "this run's records last, in the order written" was kept in memory:
// a restart after a clock a day ahead was set right deleted the new records
// first, and two instances deleted each other's newest first. The order is
// now the files' own: a record dated ahead of the clock (beyond the margin)
// goes first, then every record by start time.
TEST(RecordPruneOrder, RecordsDatedAheadOfTheClockGoFirstThenByStartTime_MendedNewestDeletedAfterARestart) {
  const double now = 1000;
  const double nan = std::nan("");
  struct Case {
    const char* what;
    std::vector<double> starts;  // record i is PruneName(i)
    size_t count;
    std::vector<int> chosen;
  };
  const Case cases[] = {
      {"a clock that only goes forward: the oldest first", {999, 998, 997.5, 999.9}, 2, {2, 1}},
      {"a day ahead goes before any other", {999, 1001, 998, 1002}, 3, {1, 3, 2}},
      {"within the margin a record counts as written now", {now + 9 * kMinute, now + 11 * kMinute, 999}, 3, {1, 2, 0}},
      {"equal start times in name order", {1001, 1001, 999, 999}, 4, {0, 1, 2, 3}},
      {"a start time that is not a number last", {nan, 999, 1001}, 3, {2, 1, 0}},
      {"fewer records than asked for", {999}, 5, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IndexedRecords records;
    for (size_t i = 0; i < c.starts.size(); ++i) records.insert({c.starts[i], PruneName(static_cast<int>(i))});
    std::vector<std::string> expected;
    for (const int i : c.chosen) expected.push_back(PruneName(i));
    EXPECT_EQ(ChooseRecordsToPrune(records, now, c.count, [](const std::string&) { return false; }), expected);
  }
  // A name passed over is left where it is; the next one in the order takes its place.
  IndexedRecords records{{999, PruneName(0)}, {1001, PruneName(1)}, {998, PruneName(2)}};
  EXPECT_EQ(ChooseRecordsToPrune(records, now, 2, [](const std::string& name) { return name == PruneName(1); }),
            (std::vector<std::string>{PruneName(2), PruneName(0)}));
}

// The same order on disk, whichever index (a restart, another instance)
// prunes: what pruning deletes depends on the files and the clock alone.
TEST(RecordPruneOrder, EveryIndexOfADirectoryDeletesTheSameRecords) {
  const double now = 1000;
  RecordDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 26; ++i) {
    names.push_back(PruneName(i));
    // Five records a day ahead among 21 of the days before.
    WriteBytes(dir.File(names.back()), PruneHeaderBytes(i % 6 == 0 ? now + 1 + i : now - 30 + i));
  }
  RecordFileIndexes first([&] { return now; });
  RecordFileIndexes second([&] { return now; }, false);
  EXPECT_EQ(PruneRecordFiles(first, dir.Str(), 24, names[25]), 2);
  EXPECT_EQ(dir.Names(), Without(names, {names[0], names[6]}));
  EXPECT_EQ(PruneRecordFiles(second, dir.Str(), 22, names[25]), 2);
  EXPECT_EQ(dir.Names(), Without(names, {names[0], names[6], names[12], names[18]}));
  EXPECT_EQ(PruneRecordFiles(first, dir.Str(), 20, names[25]), 2);
  EXPECT_EQ(dir.Names(), Without(names, {names[0], names[6], names[12], names[18], names[24], names[1]}));
}

// --- The end of summer time ------------------------------------------------

// Each test sets the time zone inside the process and puts the old one back.
class PruneTimeZone : public TimeZoneForTest {};

// A moment of UTC, as Unix seconds and as a day count of UTC.
time_t UnixOf(int year, int month, int day, int hour, int minute, int second = 0) {
  const double days = platform::EncodeDayCount({year, month, day, hour, minute, second, 0}) - 25569;
  return static_cast<time_t>(std::llround(days * 86400));
}
double UtcDay(time_t unix) { return 25569 + static_cast<double>(unix) / 86400; }
double LocalDay(int year, int month, int day, int hour, int minute) {
  return platform::EncodeDayCount({year, month, day, hour, minute, 0, 0});
}

TEST_F(PruneTimeZone, ARecordsMomentIsItsLocalStartReadWithTheOffsetItsFileTimeTells) {
  struct Case {
    const char* what;
    const char* zone;
    double local;
    time_t written;
    double moment;  // a UTC day count; NaN: NaN
  };
  const double nan = std::nan("");
  // Europe/Berlin: 2026-10-25 03:00 CEST -> 02:00 CET at 01:00 UTC; 2026-03-29 02:00 CET -> 03:00 CEST.
  // Australia/Sydney: 2026-04-05 03:00 AEDT -> 02:00 AEST at 2026-04-04 16:00 UTC.
  const Case cases[] = {
      {"the repeated hour written in its first pass", "Europe/Berlin", LocalDay(2026, 10, 25, 2, 30),
       UnixOf(2026, 10, 25, 0, 31), UtcDay(UnixOf(2026, 10, 25, 0, 30))},
      {"the repeated hour written in its second pass", "Europe/Berlin", LocalDay(2026, 10, 25, 2, 30),
       UnixOf(2026, 10, 25, 1, 31), UtcDay(UnixOf(2026, 10, 25, 1, 30))},
      {"written nine minutes after its start, across the change", "Europe/Berlin", LocalDay(2026, 10, 25, 2, 55),
       UnixOf(2026, 10, 25, 1, 4), UtcDay(UnixOf(2026, 10, 25, 0, 55))},
      {"a file server's clock eight minutes behind", "Europe/Berlin", LocalDay(2026, 10, 25, 2, 5),
       UnixOf(2026, 10, 25, 0, 57), UtcDay(UnixOf(2026, 10, 25, 1, 5))},
      {"copied long after: the later pass", "Europe/Berlin", LocalDay(2026, 10, 25, 2, 30), UnixOf(2027, 5, 1, 0, 0),
       UtcDay(UnixOf(2026, 10, 25, 1, 30))},
      {"a file time before both: the earlier pass", "Europe/Berlin", LocalDay(2026, 10, 25, 2, 30),
       UnixOf(2020, 1, 1, 0, 0), UtcDay(UnixOf(2026, 10, 25, 0, 30))},
      {"summer time, whatever the file time", "Europe/Berlin", LocalDay(2026, 7, 1, 12, 0), UnixOf(2020, 1, 1, 0, 0),
       UtcDay(UnixOf(2026, 7, 1, 10, 0))},
      {"winter time", "Europe/Berlin", LocalDay(2026, 12, 1, 12, 0), UnixOf(2026, 12, 1, 11, 0),
       UtcDay(UnixOf(2026, 12, 1, 11, 0))},
      {"an hour the clock skipped: the offset before it", "Europe/Berlin", LocalDay(2026, 3, 29, 2, 30),
       UnixOf(2026, 3, 29, 1, 31), UtcDay(UnixOf(2026, 3, 29, 1, 30))},
      {"southern zone, first pass", "Australia/Sydney", LocalDay(2026, 4, 5, 2, 30), UnixOf(2026, 4, 4, 15, 31),
       UtcDay(UnixOf(2026, 4, 4, 15, 30))},
      {"southern zone, second pass", "Australia/Sydney", LocalDay(2026, 4, 5, 2, 30), UnixOf(2026, 4, 4, 16, 31),
       UtcDay(UnixOf(2026, 4, 4, 16, 30))},
      {"southern zone's summer (January)", "Australia/Sydney", LocalDay(2026, 1, 15, 12, 0), UnixOf(2026, 1, 15, 1, 0),
       UtcDay(UnixOf(2026, 1, 15, 1, 0))},
      {"a start time that is not a number", "Europe/Berlin", nan, UnixOf(2026, 1, 1, 0, 0), nan},
      {"far past any calendar", "Europe/Berlin", 1e300, UnixOf(2026, 1, 1, 0, 0), 1e300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " in " + c.zone);
    Use(c.zone);
    const double moment = RecordPruneTime(c.local, c.written);
    if (std::isnan(c.moment)) {
      EXPECT_TRUE(std::isnan(moment));
    } else {
      EXPECT_NEAR(moment, c.moment, 1e-3 / 86400) << platform::PageStampText(moment);
    }
  }
}

struct RepeatedHourCase {
  const char* zone;
  time_t change;  // the moment the clock is set back, Unix seconds
  // Records written every `every` seconds from `from` to `to` seconds after
  // the change; the program starts anew before each record of `restarts`.
  int every;
  int from;
  int to;
  std::set<int> restarts;
  std::vector<int> later = {};  // more records, after a pause
};

// Mended: at the end of summer time the records written after the change
// start earlier by the local clock than those of the hour before it, and were
// pruned first (a flood across the change kept 1 of 251 records written after
// it and 19 from before; a run started after it kept 0 of its 6). Records are
// now ordered by the moment they stand for, the file's own time telling the
// repeated hour's two passes apart: a directory at FileNum holds the newest
// records, across restarts, whichever zone.
TEST_F(PruneTimeZone, TheRepeatedHourPrunesTheOldestRecordsFirst_MendedRecordsAfterTheChangeDeletedFirst) {
  constexpr int kFileNum = 20;
  const RepeatedHourCase cases[] = {
      {"Europe/Berlin", UnixOf(2026, 10, 25, 1, 0), 15, -3600, 3600, {}},
      {"Europe/Berlin", UnixOf(2026, 10, 25, 1, 0), 15, -3600, 3600, {-2400, 30, 600, 3000}},
      {"Europe/Berlin", UnixOf(2026, 10, 25, 1, 0), 120, -3540, -60, {600}, {600, 700, 720, 780, 800, 840}},
      {"Europe/Berlin", UnixOf(2026, 10, 25, 1, 0), 120, -3600, 840, {600}},
      {"Australia/Sydney", UnixOf(2026, 4, 4, 16, 0), 15, -3600, 3600, {0, 1800}},
      {"Australia/Sydney", UnixOf(2026, 4, 4, 16, 0), 120, -3540, -60, {600}, {600, 700, 720, 780, 800, 840}},
  };
  for (const RepeatedHourCase& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " every " + std::to_string(c.every) + " s, " +
                 std::to_string(c.restarts.size()) + " restarts");
    Use(c.zone);
    RecordDir dir;
    auto indexes = std::make_unique<RecordFileIndexes>();
    auto namer = std::make_unique<RecordFileNamer>(indexes.get());
    std::vector<std::string> written;
    std::vector<int> at;
    for (int t = c.from; t <= c.to; t += c.every) at.push_back(t);
    at.insert(at.end(), c.later.begin(), c.later.end());
    for (const int t : at) {
      if (c.restarts.count(t)) {
        namer.reset();
        indexes = std::make_unique<RecordFileIndexes>();
        namer = std::make_unique<RecordFileNamer>(indexes.get());
      }
      const time_t start = c.change + t;
      const double local = platform::DayCountFromUnixTime(start, 0);
      const RecordNameTries tries = namer->Tries(dir.Str(), local);
      ASSERT_GT(tries.count, 0);
      const std::string name = tries.At(0);
      WriteBytes(dir.File(name), PruneHeaderBytes(local));
      // Written two seconds after its start, as the file's time says.
      const timespec times[2] = {{start + 2, 0}, {start + 2, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, dir.File(name).c_str(), times, 0), 0);
      namer->Given(dir.Str(), name);
      written.push_back(name);
      PruneRecordFiles(indexes->Of(dir.Str()), kFileNum, name, UtcDay(start + 2));
      const size_t kept = std::min<size_t>(written.size(), kFileNum);
      const std::set<std::string> newest(written.end() - static_cast<std::ptrdiff_t>(kept), written.end());
      ASSERT_EQ(dir.Names(), newest) << "after the record " << t << " s from the change ("
                                     << platform::PageStampText(local) << " local)";
    }
  }
}

// --- The index keeps up with what others do --------------------------------

// Something another party (another instance, the user, a file manager) does
// in the directory between two prunes of one index.
struct OtherPartyCase {
  const char* what;
  std::function<void(const RecordDir&, const std::vector<std::string>&)> change;
  std::set<int> gone;  // of the 22 records, those the second prune deletes (100: the file added)
  // Seen only through the watch: a file rewritten in place leaves the
  // directory's time as it was, and is looked at again only when chosen.
  bool watchedOnly = false;
};

TEST(RecordFileIndex, SeesWhatOthersAddAndRemoveWatchedOrByTheDirectorysTime) {
  const std::string added = PruneName(50);
  const OtherPartyCase cases[] = {
      {"nothing", [](const RecordDir&, const std::vector<std::string>&) {}, {1}},
      {"adds the oldest record",
       [&](const RecordDir& dir, const std::vector<std::string>&) { WriteBytes(dir.File(added), PruneHeaderBytes(1)); },
       {100, 1}},
      {"moves the oldest record in",
       [&](const RecordDir& dir, const std::vector<std::string>&) {
         WriteBytes(dir.File("elsewhere"), PruneHeaderBytes(1));
         std::filesystem::rename(dir.File("elsewhere"), dir.File(added));
       },
       {100, 1}},
      {"deletes two records",
       [](const RecordDir& dir, const std::vector<std::string>& names) {
         std::filesystem::remove(dir.File(names[5]));
         std::filesystem::remove(dir.File(names[9]));
       },
       {}},
      {"rewrites the next oldest in place with garbage",
       [](const RecordDir& dir, const std::vector<std::string>& names) {
         WriteBytes(dir.File(names[1]), std::string(104, '\x5a'));
       },
       {2}},
      {"rewrites a record in place as the oldest",
       [](const RecordDir& dir, const std::vector<std::string>& names) {
         WriteBytes(dir.File(names[20]), PruneHeaderBytes(1));
       },
       {20},
       true},
      {"replaces the next oldest with a link to a record",
       [](const RecordDir& dir, const std::vector<std::string>& names) {
         std::filesystem::remove(dir.File(names[1]));
         std::filesystem::create_symlink(dir.File(names[2]), dir.File(names[1]));
       },
       {}},
      {"puts another directory at the path",
       [](const RecordDir& dir, const std::vector<std::string>& names) {
         std::filesystem::rename(dir.Path(), dir.Str() + ".old");
         std::filesystem::create_directory(dir.Path());
         for (int i = 1; i <= 20; ++i) std::filesystem::rename(dir.Str() + ".old/" + names[i], dir.File(names[i]));
         std::filesystem::remove_all(dir.Str() + ".old");
       },
       {}},
  };
  for (const bool watch : {true, false}) {
    for (const OtherPartyCase& c : cases) {
      if (c.watchedOnly && !watch) continue;
      SCOPED_TRACE(std::string(c.what) + (watch ? ", watched" : ", by the directory's time"));
      RecordDir dir;
      std::vector<std::string> names;
      for (int i = 0; i < 22; ++i) {
        names.push_back(PruneName(i));
        WriteBytes(dir.File(names.back()), PruneHeaderBytes(10 + i));
      }
      RecordFileIndexes indexes([] { return 1000.0; }, watch);
      EXPECT_EQ(indexes.Of(dir.Str()).Watching(), watch);
      // The first prune reads the directory; from then on the index keeps up.
      ASSERT_EQ(PruneRecordFiles(indexes, dir.Str(), 21, ""), 1);
      std::set<std::string> before = dir.Names();
      ASSERT_EQ(before, Without(names, {names[0]}));
      c.change(dir, names);
      std::set<std::string> expected = dir.Names();
      std::set<std::string> gone;
      for (const int i : c.gone) gone.insert(i == 100 ? added : names[i]);
      for (const std::string& name : gone) expected.erase(name);
      EXPECT_EQ(PruneRecordFiles(indexes, dir.Str(), 20, ""), static_cast<int>(gone.size()));
      EXPECT_EQ(dir.Names(), expected);
    }
  }
}

}  // namespace
}  // namespace quelvar
