#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "record_file_support.h"
#include "records/RecordFile.h"
#include "records/RecordFilePrune.h"

namespace quelvar {
namespace {

using test::RecordDir;
using test::WriteBytes;

// What pruning reads of a record: its header. The rest of the file is not
// looked at.
std::string HeaderBytes(double startTime, int32_t blocks = 2) {
  RecordHeaderValues v;
  v.NumSamp = 30, v.NumChn = 4, v.BlockCount = blocks, v.StartTime = startTime;
  const RecordFileHeader header = *MakeRecordFileHeader(v);
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

std::string Name(int i) {
  std::string digits = std::to_string(20240000000000LL + i);
  return "F" + digits + ".DAT";
}

// `count` records named Name(0).. in order, with start times that do not
// follow the names: 100 + (i * 13) % count days.
std::vector<std::string> WriteRecords(const RecordDir& dir, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(Name(i));
    WriteBytes(dir.File(names.back()), HeaderBytes(100 + (i * 13) % count));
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
    WriteBytes(dir.File(names[oldestAt]), HeaderBytes(50));
    EXPECT_EQ(PruneRecordFiles(dir.Str(), 20, ""), 1) << oldestAt;
    EXPECT_EQ(dir.Names(), Without(names, {names[oldestAt]})) << oldestAt;
  }
}

TEST(RecordPruning, DeletesOnlyFilesWhoseHeaderItCanTrust) {
  struct Case {
    const char* name;
    std::string bytes;  // of every file but the one candidate
  };
  std::string wrongTag = HeaderBytes(1);
  wrongTag[8] = 'X';
  std::string wrongSize = HeaderBytes(1);
  wrongSize[68] ^= 2;  // DataBytes no longer the product
  const Case cases[] = {
      {"garbage of a header's length", std::string(104, '\x5a')},
      {"too short for a header", HeaderBytes(1).substr(0, 103)},
      {"another tag", wrongTag},
      {"DataBytes not the product", wrongSize},
  };
  for (const Case& c : cases) {
    RecordDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 22; ++i) {
      names.push_back(Name(i));
      WriteBytes(dir.File(names.back()), i == 11 ? HeaderBytes(900) : c.bytes);
    }
    EXPECT_EQ(PruneRecordFiles(dir.Str(), 20, ""), 1) << c.name;
    EXPECT_EQ(dir.Names(), Without(names, {names[11]})) << c.name;
  }
}

TEST(RecordPruning, KeepsTheFileJustWrittenEvenWhenItIsTheOldest) {
  RecordDir dir;
  const std::vector<std::string> names = WriteRecords(dir, 22);
  WriteBytes(dir.File(names[5]), HeaderBytes(1));   // just written, oldest
  WriteBytes(dir.File(names[17]), HeaderBytes(2));  // then these two
  WriteBytes(dir.File(names[3]), HeaderBytes(3));
  EXPECT_EQ(PruneRecordFiles(dir.Str(), 20, names[5]), 2);
  EXPECT_EQ(dir.Names(), Without(names, {names[17], names[3]}));
}

TEST(RecordPruning, TakesTheFirstInNameOrderOnEqualStartTimes) {
  RecordDir dir;
  const std::vector<std::string> names = WriteRecords(dir, 21);
  WriteBytes(dir.File(names[14]), HeaderBytes(7));
  WriteBytes(dir.File(names[6]), HeaderBytes(7));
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
    for (const std::string& stranger : strangers) WriteBytes(dir.File(stranger), HeaderBytes(0));
    // A directory and a link named like records, both with the oldest of headers behind them.
    ASSERT_EQ(::mkdir(dir.File(Name(90)).c_str(), 0700), 0);
    WriteBytes(dir.File("target"), HeaderBytes(0));
    std::filesystem::create_symlink(dir.File("target"), dir.File(Name(91)));

    EXPECT_EQ(PruneRecordFiles(dir.Str(), c.fileNum, ""), c.deleted) << c.records << " " << c.fileNum;
    const std::set<std::string> after = dir.Names();
    for (const std::string& stranger : strangers) EXPECT_TRUE(after.count(stranger)) << stranger;
    EXPECT_TRUE(after.count(Name(90)) && after.count(Name(91)) && after.count("target"));
    EXPECT_EQ(after.size(), static_cast<size_t>(c.records - c.deleted) + strangers.size() + 3);
  }
}

// Mended: pruning took the smallest start time whoever wrote it, so after a
// clock set back (a clock that ran a day or an hour ahead, corrected at boot
// or by time sync) every new record was the oldest and went when the next
// came. What this run did not write goes first, by start time; then this
// run's records in the order it wrote them.
TEST(RecordPruning, ThisRunsRecordsGoLastAndInTheOrderWritten_MendedEachNewRecordDeletedByTheNext) {
  struct Case {
    const char* what;
    std::vector<double> others;  // start times (days) of records this run did not write
    std::vector<double> ours;    // start times of this run's records, in the order written
    std::set<int> gone;          // indices into others, then ours (from 100)
  };
  std::vector<double> dayAhead, forward, steppedBack;
  for (int i = 0; i < 20; ++i) dayAhead.push_back(201 + i);
  for (int i = 0; i < 20; ++i) forward.push_back(100 + i);
  for (int i = 0; i < 10; ++i) steppedBack.push_back(300 + i);  // written first, under a clock ahead
  for (int i = 0; i < 15; ++i) steppedBack.push_back(100 + i);
  const Case cases[] = {
      {"a run a day ahead, then one under the right clock", dayAhead, {200, 200.5, 200.9}, {0, 1, 2}},
      // With a clock that only goes forward, the oldest start time first, as before.
      {"a clock that only goes forward", forward, {120, 121, 122}, {0, 1, 2}},
      {"a clock stepped back within the run", {}, steppedBack, {100, 101, 102, 103, 104}},
      // 27 records keep 20: the two others go, then the first five written.
      {"more surplus than the others", {150, 50}, steppedBack, {0, 1, 100, 101, 102, 103, 104}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordDir dir;
    RunRecords run;
    std::vector<std::string> names;
    std::set<std::string> gone;
    for (size_t i = 0; i < c.others.size(); ++i) {
      names.push_back(Name(static_cast<int>(i) * 2));  // names say nothing of the order
      WriteBytes(dir.File(names.back()), HeaderBytes(c.others[i]));
      if (c.gone.count(static_cast<int>(i))) gone.insert(names.back());
    }
    for (size_t i = 0; i < c.ours.size(); ++i) {
      names.push_back(Name(1 + static_cast<int>(i) * 2));
      WriteBytes(dir.File(names.back()), HeaderBytes(c.ours[i]));
      run.Wrote(dir.Str() + "/", names.back());  // the same directory however it is spelt
      if (c.gone.count(100 + static_cast<int>(i))) gone.insert(names.back());
    }
    EXPECT_EQ(PruneRecordFiles(dir.Str(), 20, names.back(), run), static_cast<int>(gone.size()));
    EXPECT_EQ(dir.Names(), Without(names, gone));
    // The run forgets what is gone, and keeps the rest in its order.
    const RunRecords::Written written = run.In(dir.Str());
    std::set<std::string> kept;
    for (size_t i = c.others.size(); i < names.size(); ++i) {
      if (!gone.count(names[i])) kept.insert(names[i]);
    }
    std::set<std::string> remembered;
    for (const auto& [name, place] : written.order) remembered.insert(name);
    EXPECT_EQ(remembered, kept);
  }
}

}  // namespace
}  // namespace quelvar
