// The index of a directory that cannot be watched (a network or FUSE file
// system, the inotify limits reached) follows it by its time: the program's
// own changes cost no listing, another's are seen at a listing that comes at
// most once per so much time, and pruning deletes nothing on a count another
// may have made wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FailingCall.h"
#include "record_file_support.h"
#include "records/RecordFile.h"
#include "records/RecordFileIndex.h"
#include "records/RecordFileNaming.h"
#include "records/RecordFilePrune.h"

namespace quelvar {
namespace {

using test::RecordDir;
using test::WriteBytes;

constexpr double kSecond = 1.0 / 86400;
// More entries than an unwatched directory that is listed whenever it changed.
constexpr int kRecords = 200;

std::string HeaderBytes(double startTime) {
  RecordHeaderValues v;
  v.NumSamp = 30, v.NumChn = 4, v.BlockCount = 2, v.StartTime = startTime;
  const RecordFileHeader header = *MakeRecordFileHeader(v);
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

double Start(int i) { return test::SomeStartTime() + i * kSecond; }
std::string Name(int i) { return RecordFileName(Start(i)); }

std::set<std::string> RecordNames(const RecordDir& dir) {
  std::set<std::string> names;
  for (const std::string& name : dir.Names()) {
    if (IsRecordFileName(name)) names.insert(name);
  }
  return names;
}

std::set<std::string> IndexedNames(RecordFileIndex& index) {
  std::set<std::string> names;
  index.VisitNamesFrom("", [&](const std::string& name, bool) { return names.insert(name), true; });
  return names;
}

// A directory of kRecords records, one a second, and an unwatched index of
// it on a steady clock the test moves.
struct Unwatched {
  RecordDir dir;
  double seconds = 0;
  RecordFileIndexes indexes{[] { return 50000.0; }, false, [this] { return seconds; }};
  RecordFileNamer namer{&indexes};
  int next = kRecords;  // the next record's number

  Unwatched() {
    for (int i = 0; i < kRecords; ++i) WriteBytes(dir.File(Name(i)), HeaderBytes(Start(i)));
    // The first prune reads the directory.
    EXPECT_EQ(PruneRecordFiles(indexes, dir.Str(), kRecords, ""), 0);
  }
  RecordFileIndex& Index() { return indexes.Of(dir.Str()); }

  // A record written, named and pruned as the program does it: written as a
  // draft by AtomicFile, then given the name the namer gives (by link() and
  // unlink() when `withoutRenameat2`, as on NFS). The number pruned.
  int Record(bool withoutRenameat2 = false) {
    const double start = Start(next++);
    const std::string bytes = HeaderBytes(start);
    const std::string_view buffers[] = {bytes};
    std::string published, error;
    platform::NewFileDraft draft;
    EXPECT_TRUE(draft.Write(dir.Path(), RecordFileName(start), buffers, error)) << error;
    const RecordNameTries tries = namer.Tries(dir.Str(), start);
    std::optional<platform::FailNextCall> noRenameat2;
    if (withoutRenameat2) noRenameat2.emplace(platform::FileCall::RenameWithoutReplacing, EINVAL);
    EXPECT_TRUE(draft.Publish([&](int i) { return tries.At(i); }, tries.count, published, error)) << error;
    if (withoutRenameat2) {
      EXPECT_TRUE(noRenameat2->Happened());
    }
    namer.Given(dir.Str(), published);
    return PruneRecordFiles(indexes, dir.Str(), kRecords, published);
  }
};

TEST(UnwatchedRecordFileIndex, TheProgramsOwnRecordsAndDeletionsCostNoListing) {
  Unwatched u;
  ASSERT_FALSE(u.Index().Watching());
  ASSERT_EQ(u.Index().Listings(), 1u);
  // Some published by link() + unlink(), as where renameat2 is missing.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(u.Record(i % 3 == 1), 1) << i;
  EXPECT_EQ(u.Index().Listings(), 1u);
  // What it holds is what the directory holds: the newest kRecords, the
  // oldest 30 deleted.
  const std::set<std::string> names = RecordNames(u.dir);
  EXPECT_EQ(names.size(), static_cast<size_t>(kRecords));
  EXPECT_EQ(names.count(Name(29)), 0u);
  EXPECT_EQ(names.count(Name(30)), 1u);
  EXPECT_EQ(IndexedNames(u.Index()), names);
  EXPECT_EQ(u.Index().Listings(), 1u);
  // In time it looks again (another's change of the same tick may hide
  // behind its own), once.
  u.seconds += 0.5;
  EXPECT_EQ(u.Record(), 1);
  EXPECT_EQ(u.Index().Listings(), 1u);
  u.seconds += 1;
  EXPECT_EQ(u.Record(), 1);
  EXPECT_EQ(u.Index().Listings(), 2u);
  EXPECT_EQ(u.Record(), 1);
  EXPECT_EQ(u.Index().Listings(), 2u);
}

// Another party (another instance, the user, a file manager) changes the
// directory behind the index.
struct ForeignCase {
  const char* what;
  std::function<void(const RecordDir&)> change;
  // Whether the directory's time shows it: until the next listing pruning
  // then deletes nothing.
  bool timeMoves;
  std::set<int> gone;  // of the records, those pruned after the change and a record (-1: the file added)
};

TEST(UnwatchedRecordFileIndex, AnothersChangeIsSeenAtTheNextListingAndPruningWaitsForIt) {
  const std::string added = RecordFileName(Start(-10));
  const ForeignCase cases[] = {
      {"adds the oldest record",
       [&](const RecordDir& dir) { WriteBytes(dir.File(added), HeaderBytes(Start(-10))); },
       true,
       {-1, 0}},
      {"deletes two records",
       [](const RecordDir& dir) {
         std::filesystem::remove(dir.File(Name(5)));
         std::filesystem::remove(dir.File(Name(9)));
       },
       true,
       {}},
      {"replaces the oldest with a link to a record",
       [](const RecordDir& dir) {
         std::filesystem::remove(dir.File(Name(0)));
         std::filesystem::create_symlink(dir.File(Name(2)), dir.File(Name(0)));
       },
       true,
       {}},
      // Rewritten in place, the directory keeps its time: the file is looked
      // at again when it is chosen, just before it would go.
      {"rewrites the oldest in place with garbage",
       [](const RecordDir& dir) { WriteBytes(dir.File(Name(0)), std::string(104, '\x5a')); },
       false,
       {1}},
      {"rewrites the oldest in place as a newer record",
       [](const RecordDir& dir) { WriteBytes(dir.File(Name(0)), HeaderBytes(Start(kRecords + 50))); },
       false,
       {1}},
  };
  for (const ForeignCase& c : cases) {
    SCOPED_TRACE(c.what);
    Unwatched u;
    const size_t listings = u.Index().Listings();
    c.change(u.dir);
    std::set<std::string> expected = RecordNames(u.dir);
    const int pruned = u.Record();
    EXPECT_EQ(u.Index().Listings(), listings);
    if (c.timeMoves) {
      // Nothing deleted on a count the change may have made wrong ...
      EXPECT_EQ(pruned, 0);
      u.seconds += 1;
      // ... until the listing that follows, once its time came.
      PruneRecordFiles(u.indexes, u.dir.Str(), kRecords, "");
      EXPECT_EQ(u.Index().Listings(), listings + 1);
    } else {
      EXPECT_EQ(pruned, static_cast<int>(c.gone.size()));
    }
    expected.insert(RecordFileName(Start(u.next - 1)));
    for (const int i : c.gone) expected.erase(i < 0 ? added : Name(i));
    EXPECT_EQ(RecordNames(u.dir), expected);
    EXPECT_EQ(IndexedNames(u.Index()), expected);
  }
}

// The first record of an unwatched directory names the reason once in the
// run log; a watched one says nothing.
TEST(UnwatchedRecordFileIndex, WhyTheDirectoryIsNotWatchedIsSaidOnce) {
  RecordDir dir;
  std::vector<std::string> said;
  {
    RecordFileIndexes watched;
    watched.SetNote([&](const std::string& line) { said.push_back(line); });
    EXPECT_TRUE(watched.Of(dir.Str()).Watching());
  }
  EXPECT_TRUE(said.empty());

  RecordFileIndexes indexes;
  indexes.SetNote([&](const std::string& line) { said.push_back(line); });
  {
    const platform::FailNextCall noWatch(platform::FileCall::WatchDirectory, ENOSPC);
    EXPECT_FALSE(indexes.Of(dir.Str()).Watching());
  }
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], UnwatchedDirectoryLogText(dir.Str(), "inotify监视数已达上限(fs.inotify.max_user_watches)"));
  EXPECT_NE(said[0].find(dir.Str()), std::string::npos);
  // Loaded again (another directory put at the path), still unwatched: not said again.
  const std::string old = dir.Str() + ".old";
  std::filesystem::rename(dir.Path(), old);
  std::filesystem::create_directory(dir.Path());
  std::filesystem::remove_all(old);
  {
    const platform::FailNextCall noWatch(platform::FileCall::WatchDirectory, ENOSPC);
    EXPECT_FALSE(indexes.Of(dir.Str()).Watching());
  }
  EXPECT_EQ(said.size(), 1u);
}

}  // namespace
}  // namespace quelvar
