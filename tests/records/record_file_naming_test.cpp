// Fault-record names: "F" + 14 digits + ".DAT", never before the record's own
// second nor past its hour, in the records' order, whatever stray names the
// directory holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/DayTime.h"
#include "record_file_support.h"
#include "records/RecordFile.h"
#include "records/RecordFileIndex.h"
#include "records/RecordFileNaming.h"
#include "records/RecordFilePrune.h"
#include "records/RecordWriter.h"

namespace quelvar {
namespace {

using test::MakePackage;
using test::RecordDir;
using test::SomeStartTime;

constexpr double kNamingDay = 86400.0;

// Seconds after SomeStartTime(), as a record-file name.
std::string NameAt(double seconds) { return RecordFileName(SomeStartTime() + seconds / kNamingDay); }

bool OfTheForm(const std::string& name) {
  if (name.size() != 19 || name.front() != 'F' || name.compare(15, 4, ".DAT") != 0) return false;
  for (size_t i = 1; i < 15; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

TEST(RecordNameSeconds, CountFromYearOneAndNameTheSameSecondAsTheStartTime) {
  const struct {
    platform::CivilDateTime time;
    const char* name;
  } cases[] = {
      {{1, 1, 1, 0, 0, 0, 0}, "F00010101000000.DAT"},
      {{1899, 12, 29, 6, 0, 0, 0}, "F18991229060000.DAT"},  // a negative day count
      {{2024, 2, 29, 23, 59, 59, 999}, "F20240229235959.DAT"},
      {{9999, 12, 31, 23, 59, 59, 0}, "F99991231235959.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double time = platform::EncodeDayCount(c.time);
    const std::optional<int64_t> second = RecordSecondOf(time);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(RecordFileNameAt(*second), c.name);
    EXPECT_EQ(RecordFileName(time), c.name);
    EXPECT_EQ(RecordNameSecond(c.name), second);
  }
  // 23:59:59.9996 rounds to the next day, in the name and its second alike.
  const double late = platform::EncodeDayCount({2024, 2, 29, 23, 59, 59, 999}) + 0.0006 / kNamingDay;
  EXPECT_EQ(RecordFileName(late), "F20240301000000.DAT");
  EXPECT_EQ(RecordSecondOf(late), RecordNameSecond("F20240301000000.DAT"));
  EXPECT_EQ(RecordNameSecond("F00010101000000.DAT"), 0);
  EXPECT_EQ(RecordNameSecond("F99991231235959.DAT"), kLastRecordNameSecond);
  EXPECT_EQ(*RecordNameSecond("F20240301000000.DAT") - *RecordNameSecond("F20240229235959.DAT"), 1);
  for (const double time : {std::nan(""), std::numeric_limits<double>::infinity(), 1e9, -1e9,
                            platform::EncodeDayCount({10000, 1, 1, 0, 0, 0, 0})}) {
    EXPECT_FALSE(RecordSecondOf(time).has_value()) << time;
  }
}

// The shape of a record's name and the past-its-hour rule, each decided by
// one function that the index, the namer, the writer and the texts call.
TEST(RecordNameSeconds, TheNamesShapeAndItsHourAreEachOneFunction) {
  const struct {
    const char* name;
    bool shape;
  } shapes[] = {
      {"F20240301000000.DAT", true},
      {"F2024030100000X.DAT", true},  // the shape only: by hand, any 14
      {"F2024.DAT", false},
      {"f20240301000000.DAT", false},
      {"F20240301000000.dat", false},
      {"F202403010000000.DAT", false},
      {"F20240301000000.DAT.tmp-1-0", false},
      {"", false},
  };
  for (const auto& c : shapes) EXPECT_EQ(IsRecordFileName(c.name), c.shape) << c.name;
  const int64_t own = *RecordNameSecond("F20240301120000.DAT");
  const struct {
    int64_t named;  // seconds after the record's own
    bool past;
  } hours[] = {{0, false}, {-5, false}, {kRecordFileNameTries - 1, false}, {kRecordFileNameTries, true}, {86400, true}};
  for (const auto& c : hours) {
    const std::string name = RecordFileNameAt(own + c.named);
    EXPECT_EQ(RecordNamePastItsHour(name, own), c.past) << name;
    EXPECT_EQ(RecordNamePastItsHour(name, platform::EncodeDayCount({2024, 3, 1, 12, 0, 0, 0})), c.past) << name;
  }
  EXPECT_FALSE(RecordNamePastItsHour("F2024030112000X.DAT", own));
}

// --- The namer, through the writer threads ---------------------------------

// Records started together; each group is joined before the next starts.
struct NamedGroup {
  std::vector<double> starts;  // seconds after SomeStartTime()
  std::vector<double> names;   // the second each is named after; NaN: none
};

struct NamerCase {
  const char* what;
  std::vector<std::string> present;  // files in the directory at the start
  std::vector<NamedGroup> groups;
  bool restartBetweenGroups = false;
  double base = 0;  // day count the seconds count from; SomeStartTime() when 0
};

TEST(RecordFileNamer, AStrayNameOrAClockSteppedBackCostsANewRunsRecordAtMostItsHour_MendedOneNameCapturesAllLater) {
  const double kNone = std::nan("");
  std::vector<double> flood, floodNames;
  for (int i = 0; i < 40; ++i) {
    flood.push_back(i / 10.0);
    floodNames.push_back(i);
  }
  const NamerCase cases[] = {
      {"a stray name far in the future", {"F29991231235959.DAT"}, {{{0.0, 0.5, 1.2}, {0, 1, 2}}}},
      {"the last name of the form", {"F99991231235959.DAT"}, {{{0.0, 0.3}, {0, 1}}}},
      {"a record of a clock ten minutes ahead", {NameAt(600)}, {{{0.0, 0.5}, {601, 602}}}},
      {"a record of a clock two hours ahead", {NameAt(7200)}, {{{0.0, 0.5}, {0, 1}}}},
      // The run's own names count however far ahead: its names sort as its
      // records came. A new run takes names beyond the hour for strays.
      {"a clock stepped back half an hour", {}, {{{1800.0, 1800.5}, {1800, 1801}}, {{0.0, 0.4}, {1802, 1803}}}},
      {"a clock stepped back three hours in the run", {}, {{{10800.0}, {10800}}, {{0.0, 0.5}, {10801, 10802}}}},
      {"a clock stepped back three hours, then a restart", {}, {{{10800.0}, {10800}}, {{0.0, 0.5}, {0, 1}}}, true},
      {"a flood within the hour", {"F99991231235959.DAT"}, {{flood, floodNames}}},
      {"a flood, then a restart", {}, {{flood, floodNames}, {{1.0, 1.5}, {40, 41}}}, true},
      // Mended: the hour's free names before it were taken out of order.
      {"the hour's last name taken: the names after it", {NameAt(3599)}, {{{0.0, 0.5}, {3600, 3601}}}},
      {"the end of the form",
       {},
       {{{0.0, 0.2, 0.4}, {0, 1, kNone}}},
       false,
       platform::EncodeDayCount({9999, 12, 31, 23, 59, 58, 0})},
  };
  for (const NamerCase& c : cases) {
    SCOPED_TRACE(c.what);
    const double base = c.base != 0 ? c.base : SomeStartTime();
    auto nameAt = [&](double seconds) { return RecordFileName(base + seconds / kNamingDay); };
    RecordDir dir;
    for (const std::string& name : c.present) test::WriteBytes(dir.File(name), "stray");
    auto writer = std::make_unique<RecordWriter>();
    std::mutex mutex;
    for (const NamedGroup& group : c.groups) {
      if (c.restartBetweenGroups) writer = std::make_unique<RecordWriter>();
      std::vector<WriteResult> results(group.starts.size());
      for (size_t i = 0; i < group.starts.size(); ++i) {
        writer->Start(dir.Str(), MakePackage(0, 1, 10, 2, base + group.starts[i] / kNamingDay), 400,
                      [&, i](WriteResult result) {
                        std::lock_guard lock(mutex);
                        results[i] = std::move(result);
                      });
      }
      writer->JoinAll();
      for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i) + " of " + std::to_string(group.starts[i]) + " s");
        if (std::isnan(group.names[i])) {
          // No name left: the record stays a draft for the next start.
          EXPECT_FALSE(results[i].ok) << results[i].fileName;
          EXPECT_EQ(results[i].error.rfind("记录之前的文件名已用到9999年末，没有可用的文件名；记录留在临时文件" +
                                               nameAt(group.starts[i]) + ".tmp-",
                                           0),
                    0u)
              << results[i].error;
          continue;
        }
        ASSERT_TRUE(results[i].ok) << results[i].error;
        EXPECT_EQ(results[i].fileName, nameAt(group.names[i]));
        EXPECT_TRUE(OfTheForm(results[i].fileName)) << results[i].fileName;
        const int64_t own = *RecordSecondOf(base + group.starts[i] / kNamingDay);
        const int64_t named = *RecordNameSecond(results[i].fileName);
        EXPECT_GE(named, own) << "named before its own second";
        EXPECT_EQ(results[i].pastItsHour, named - own >= kRecordFileNameTries);
      }
    }
    // The strays are where they were, and nothing but records beside them
    // (and the drafts of records that found no name).
    for (const std::string& name : c.present) EXPECT_EQ(test::ReadBytes(dir.File(name)), "stray") << name;
    for (const std::string& name : dir.Names()) EXPECT_TRUE(OfTheForm(name.substr(0, 19))) << name;
  }
}

// --- Floods, through the namer alone ---------------------------------------

// Records coming at a steady rate from a start `at` seconds after SomeStartTime().
struct FloodPhase {
  double at;
  double perSecond;
  double seconds;
};

struct FloodCase {
  const char* what;
  std::vector<std::string> present;  // strays in the directory at the start
  std::vector<FloodPhase> phases;    // one after another, in one run
};

// Mended: a flood faster than one record a second used up the names of its
// hour after half an hour, and every record after that was thrown away
// ("已试的 3600 个文件名均被占用"); a stray name just under an hour ahead
// named each second's first record an hour ahead and the rest near their
// second. The namer reads names only, so empty files stand for the records
// here, each created as the publishing does (never over another file).
TEST(RecordFileNamer, AFloodLosesNoRecordAndItsNamesSortAsItsRecordsCame_MendedRecordsLostAfterAnHour) {
  const FloodCase cases[] = {
      {"2.5 records a second for 45 minutes", {}, {{0, 2.5, 45 * 60}}},
      // The names reach the stray at 525 s, while it is still past the hour.
      {"8 records a second for 10 minutes, a name in their way", {NameAt(4200)}, {{0, 8, 10 * 60}}},
      {"a stray name 59 minutes ahead", {NameAt(59 * 60)}, {{0, 2.5, 120}}},
      {"a clock stepped back 59 minutes", {}, {{59 * 60, 2.5, 60}, {60, 2.5, 60}}},
  };
  for (const FloodCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordDir dir;
    for (const std::string& name : c.present) test::WriteBytes(dir.File(name), "stray");
    RecordFileNamer namer;
    int64_t last = -1;
    size_t records = 0;
    bool pastTheHour = false;
    for (const FloodPhase& phase : c.phases) {
      const int count = static_cast<int>(phase.perSecond * phase.seconds);
      for (int i = 0; i < count; ++i) {
        const double start = SomeStartTime() + (phase.at + i / phase.perSecond) / kNamingDay;
        const RecordNameTries tries = namer.Tries(dir.Str(), start);
        ASSERT_GT(tries.count, 0) << "record " << records << " got no name";
        int tried = 0;
        while (tried < tries.count) {
          const int fd = ::open(dir.File(tries.At(tried)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
          if (fd >= 0) {
            ::close(fd);
            break;
          }
          ASSERT_EQ(errno, EEXIST);
          ++tried;
        }
        // The names the directory holds are passed over before they are tried.
        ASSERT_EQ(tried, 0) << "record " << records;
        const std::string name = tries.At(tried);
        namer.Given(dir.Str(), name);
        ++records;
        const int64_t named = *RecordNameSecond(name);
        ASSERT_GE(named, *RecordSecondOf(start)) << name << " is named before its own second";
        ASSERT_GT(named, last) << name << ": record " << records << " sorts before the one before it";
        last = named;
        pastTheHour = pastTheHour || RecordNamePastItsHour(name, start);
      }
    }
    EXPECT_EQ(dir.Names().size(), records + c.present.size());
    // Each flood runs its names an hour ahead, where records were lost.
    EXPECT_TRUE(pastTheHour);
    for (const std::string& name : c.present) EXPECT_EQ(test::ReadBytes(dir.File(name)), "stray") << name;
  }
}

// With the last name of the form in the directory, names ran past it
// (20 characters) where pruning never counted them: the directory grew
// without bound, then every record failed.
TEST(RecordFileNamer, FileNumBoundsTheDirectoryBesideAStrayLastName_MendedNamesOffTheForm) {
  RecordDir dir;
  test::WriteBytes(dir.File("F99991231235959.DAT"), "stray");
  RecordWriter writer;
  std::mutex mutex;
  std::vector<WriteResult> results;
  for (int i = 0; i < 30; ++i) {
    writer.Start(dir.Str(), MakePackage(0, 1, 10, 2, SomeStartTime() + i / 10.0 / kNamingDay), kMinRecordFilesKept,
                 [&](WriteResult result) {
                   std::lock_guard lock(mutex);
                   results.push_back(std::move(result));
                 });
  }
  writer.JoinAll();
  ASSERT_EQ(results.size(), 30u);
  for (const WriteResult& result : results) EXPECT_TRUE(result.ok) << result.error;
  const std::set<std::string> names = dir.Names();
  EXPECT_EQ(names.size(), static_cast<size_t>(kMinRecordFilesKept));
  EXPECT_TRUE(names.count("F99991231235959.DAT"));  // not a record of ours: counted, never deleted
  EXPECT_TRUE(names.count(NameAt(29)));
  EXPECT_FALSE(names.count(NameAt(10)));
}

// --- Names taken from the directory's index --------------------------------

// The namer reading the directory's index gives the names the namer listing
// the directory gives, also after another party changed the directory since
// the index was read; the index looks at the names within the record's hour
// and the unbroken run of names after it, not at every name ahead.
TEST(RecordFileNamerIndexed, GivesTheNamesAListingGivesWhateverOthersChanged) {
  struct Entry {
    double second;  // after SomeStartTime()
    enum { File, Folder, Link } kind = File;
  };
  struct Case {
    const char* what;
    std::vector<Entry> before;  // in the directory when the index is read
    std::vector<Entry> after;   // added by another party since
    std::vector<double> gone;   // removed by it
    double start;               // the record's start, seconds after SomeStartTime()
  };
  std::vector<Entry> behind, hourAndRun;
  for (int i = 0; i < 50; ++i) behind.push_back({-100.0 - i});
  for (int i = 0; i < 20; ++i) hourAndRun.push_back({3590.0 + i});  // the hour's end and past it, unbroken
  hourAndRun.push_back({3700});
  const Case cases[] = {
      {"an empty directory", {}, {}, {}, 0},
      {"its own second taken by another party", behind, {{0}, {1}}, {}, 0},
      {"the newest name of the hour removed", {{0}, {10}}, {}, {10}, 0},
      {"a name of the hour added", {{0}}, {{20}}, {}, 0},
      {"a folder and a link of the hour", {}, {{0, Entry::Folder}, {5, Entry::Link}}, {}, 0},
      {"the hour's last names and an unbroken run past it", hourAndRun, {}, {}, 0},
      {"a stray far ahead", {{86400 * 365}}, {{86400 * 400}}, {}, 0},
  };
  for (const bool watch : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (watch ? ", watched" : ", by the directory's time"));
      RecordDir dir;
      auto make = [&](const Entry& e) {
        const std::string path = dir.File(NameAt(e.second));
        if (e.kind == Entry::File) test::WriteBytes(path, "");
        if (e.kind == Entry::Folder) std::filesystem::create_directory(path);
        if (e.kind == Entry::Link) std::filesystem::create_symlink(dir.File("elsewhere"), path);
      };
      for (const Entry& e : c.before) make(e);
      RecordFileIndexes indexes({}, watch);
      RecordFileNamer indexed(&indexes);
      RecordFileNamer listing;
      const double start = SomeStartTime() + c.start / kNamingDay;
      EXPECT_EQ(indexed.Tries(dir.Str(), start).first, listing.Tries(dir.Str(), start).first);
      for (const Entry& e : c.after) make(e);
      for (const double second : c.gone) std::filesystem::remove(dir.File(NameAt(second)));
      const RecordNameTries changed = indexed.Tries(dir.Str(), start);
      const RecordNameTries expected = listing.Tries(dir.Str(), start);
      EXPECT_EQ(changed.first, expected.first);
      EXPECT_EQ(changed.count, expected.count);
    }
  }
}

// One clock reading gone wild pinned the run: every later record was named
// after the glitched one's name, and with that name at the end of year 9999
// each later record was refused and its draft deleted. A name of the run
// up to a day ahead is still followed (a flood's, a clock stepped back).
TEST(RecordFileNamer, OneRecordUnderAClockFarAheadDoesNotPinTheRunsLaterNames_MendedRecordsRefusedAndDeleted) {
  struct GlitchCase {
    const char* what;
    double glitch;  // the glitched record's start time
    bool followed;  // whether the later records are named after it
  };
  const double lastOfTheForm = platform::EncodeDayCount({9999, 12, 31, 23, 59, 59, 0});
  const GlitchCase cases[] = {
      {"the last second of the form", lastOfTheForm, false},
      {"a year ahead", SomeStartTime() + 365, false},
      {"a day and a second ahead", SomeStartTime() + 1 + 1 / kNamingDay, false},
      {"23 hours ahead", SomeStartTime() + 23.0 / 24, true},
  };
  for (const GlitchCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordDir dir;
    std::vector<double> starts = {SomeStartTime(), c.glitch};
    for (int i = 1; i <= 5; ++i) starts.push_back(SomeStartTime() + i / kNamingDay);
    std::vector<WriteResult> results;
    {
      RecordWriter writer;
      std::mutex mutex;
      for (size_t i = 0; i < starts.size(); ++i) {
        writer.Start(dir.Str(), MakePackage(0, 1, 10, 2, starts[i]), 1000, [&, i](WriteResult result) {
          std::lock_guard lock(mutex);
          if (results.size() <= i) results.resize(i + 1);
          results[i] = std::move(result);
        });
      }
      writer.JoinAll();
    }
    ASSERT_EQ(results.size(), starts.size());
    for (const WriteResult& result : results) ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(results[1].fileName, RecordFileName(c.glitch));
    for (size_t i = 2; i < starts.size(); ++i) {
      const int64_t named = *RecordNameSecond(results[i].fileName);
      if (c.followed) {
        EXPECT_GT(named, *RecordNameSecond(results[i - 1].fileName)) << results[i].fileName;
      } else {
        EXPECT_EQ(results[i].fileName, RecordFileName(starts[i]));
      }
    }
    // Every record is there, each under its own name; no draft is left.
    EXPECT_EQ(dir.Names().size(), starts.size());
    for (const WriteResult& result : results) EXPECT_TRUE(std::filesystem::exists(dir.File(result.fileName)));
  }
}

}  // namespace
}  // namespace quelvar
