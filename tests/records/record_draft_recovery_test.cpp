// What a writer killed while it waited for its naming turn leaves: a whole
// record under its draft's name, found at the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FailingCall.h"
#include "record_file_support.h"
#include "records/RecordDraftRecovery.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"
#include "records/RecordFileNaming.h"

namespace quelvar {
namespace {

using test::MakePackage;
using test::RecordDir;
using test::SomeStartTime;

constexpr double kDay = 86400.0;

// The number of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// A process that runs until killed, under the name `name` when one is
// given (another program's) or this program's own.
class RunningProcess {
 public:
  explicit RunningProcess(const char* name) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (name) prctl(PR_SET_NAME, name);
      const char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      for (;;) pause();
    }
    char byte = 0;
    close(ready[1]);
    if (pid_ > 0 && read(ready[0], &byte, 1) != 1) pid_ = -1;
    close(ready[0]);
  }
  ~RunningProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

std::string Draft(double startTime, pid_t writer, int n = 0) {
  return RecordFileName(startTime) + ".tmp-" + std::to_string(writer) + "-" + std::to_string(n);
}

// The bytes of a whole record file.
std::string RecordBytes(double startTime, const char* comment) {
  RecordDir scratch;
  const std::string path = scratch.File("r.DAT");
  EXPECT_TRUE(WriteRecordFileAs(path, MakePackage(1, 3, 20, 2, startTime, comment)).ok);
  return test::ReadBytes(path);
}

std::string LogOf(const std::vector<RecoveredDraft>& recovered) {
  std::string log;
  for (const RecoveredDraft& d : recovered) log += RecoveredDraftLogText(d);
  return log;
}

// A complete record left as a draft was removed at the next start as a stale
// temporary, without a word; so was a user's file named like one.
TEST(RecordDraftRecovery, AWholeDraftBecomesARecordAndACutOneGoesBothSaid_MendedRecordDeletedAtStart) {
  RecordDir dir;
  const pid_t ended = EndedProcess();
  const double start = SomeStartTime();
  // Two records whose writers waited for their turns, the later draft listed first.
  const std::string first = RecordBytes(start + 0.2 / kDay, "first");
  const std::string second = RecordBytes(start + 0.6 / kDay, "second");
  test::WriteBytes(dir.File(Draft(start + 0.6 / kDay, ended, 1)), second);
  test::WriteBytes(dir.File(Draft(start + 0.2 / kDay, ended, 0)), first);
  // One killed mid-write: the samples cut off.
  const std::string cutDraft = Draft(start + 5 / kDay, ended, 2);
  test::WriteBytes(dir.File(cutDraft), RecordBytes(start + 5 / kDay, "cut").substr(0, 41000));
  // An earlier run's record of the same second, and a stray name far ahead.
  test::WriteBytes(dir.File(RecordFileName(start)), RecordBytes(start, "earlier"));
  test::WriteBytes(dir.File("F99991231235959.DAT"), "stray");
  // A user's files whose names only end like a draft's, one of them under
  // the ended writer's number.
  const std::vector<std::string> users = {"report.tmp-2024-12", "budget.xls.tmp-2025-3", "notes.txt.tmp-999999-0",
                                          "notes.txt.tmp-" + std::to_string(ended) + "-0",
                                          "F2024.DAT.tmp-" + std::to_string(ended) + "-0"};
  for (const std::string& name : users) test::WriteBytes(dir.File(name), "the user's");

  const std::vector<RecoveredDraft> recovered = RecoverRecordDrafts(dir.Str());

  // Named after the record of their second, in the order they started, the
  // bytes as they were.
  const std::string name1 = RecordFileName(start + 1 / kDay);
  const std::string name2 = RecordFileName(start + 2 / kDay);
  EXPECT_TRUE(test::ReadBytes(dir.File(name1)) == first);
  EXPECT_TRUE(test::ReadBytes(dir.File(name2)) == second);
  EXPECT_TRUE(IsValidRecordFile(dir.File(name2)));
  EXPECT_FALSE(std::filesystem::exists(dir.File(cutDraft)));
  for (const std::string& name : users) EXPECT_EQ(test::ReadBytes(dir.File(name)), "the user's") << name;
  EXPECT_EQ(dir.Names().size(), 2 + 1 + 1 + users.size());

  ASSERT_EQ(recovered.size(), 3u);
  const std::string log = LogOf(recovered);
  EXPECT_NE(log.find("\r\n 上次运行中断时未及命名的记录已恢复为记录文件" + name1 + "(临时文件" +
                     Draft(start + 0.2 / kDay, ended, 0) + ")"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("恢复为记录文件" + name2), std::string::npos) << log;
  EXPECT_NE(log.find("\r\n 警告：上次运行中断时未写完的记录临时文件" + cutDraft + "已删除(文件长度错误)"),
            std::string::npos)
      << log;
  // Nothing is left to do at the start after.
  EXPECT_TRUE(RecoverRecordDrafts(dir.Str()).empty());
}

// After a reboot a dead writer's number may belong to another program: its
// drafts are ours all the same. A number that runs as this program is an
// instance writing now.
TEST(RecordDraftRecovery, AWritersNumberTakenByAnotherProgramDoesNotHoldItsDraftBack) {
  RecordDir dir;
  RunningProcess other("not-quelvar");
  RunningProcess instance(nullptr);
  ASSERT_GT(other.Pid(), 0);
  ASSERT_GT(instance.Pid(), 0);
  const double start = SomeStartTime();
  const std::string ofOther = Draft(start, other.Pid());
  const std::string ofInstance = Draft(start + 60 / kDay, instance.Pid());
  test::WriteBytes(dir.File(ofOther), RecordBytes(start, "a"));
  test::WriteBytes(dir.File(ofInstance), RecordBytes(start + 60 / kDay, "b"));

  const std::vector<RecoveredDraft> recovered = RecoverRecordDrafts(dir.Str());
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(recovered[0].draft, ofOther);
  EXPECT_EQ(recovered[0].outcome, RecoveredDraft::Outcome::Named);
  EXPECT_EQ(recovered[0].fileName, RecordFileName(start));
  EXPECT_TRUE(std::filesystem::exists(dir.File(ofInstance)));
}

// Mended: a draft under the starting program's own number was taken for
// one being written, and stayed a draft unsaid (the program as process 1 in
// a container; a machine that starts it at boot repeats numbers). Nothing of
// this process is a draft when the start recovers them.
TEST(RecordDraftRecovery, MendedADraftUnderTheProgramsOwnNumberIsRecoveredAndSaid) {
  RecordDir dir;
  const double start = SomeStartTime();
  const std::string whole = Draft(start, getpid(), 0);
  const std::string cut = Draft(start + 5 / kDay, getpid(), 1);
  const std::string bytes = RecordBytes(start, "whole");
  test::WriteBytes(dir.File(whole), bytes);
  test::WriteBytes(dir.File(cut), RecordBytes(start + 5 / kDay, "cut").substr(0, 41000));
  const std::string user = "notes.txt.tmp-" + std::to_string(getpid()) + "-0";
  test::WriteBytes(dir.File(user), "the user's");

  const std::vector<RecoveredDraft> recovered = RecoverRecordDrafts(dir.Str());
  ASSERT_EQ(recovered.size(), 2u);
  EXPECT_TRUE(test::ReadBytes(dir.File(RecordFileName(start))) == bytes);
  const std::string log = LogOf(recovered);
  EXPECT_NE(log.find("恢复为记录文件" + RecordFileName(start) + "(临时文件" + whole + ")"), std::string::npos) << log;
  EXPECT_NE(log.find("未写完的记录临时文件" + cut + "已删除("), std::string::npos) << log;
  EXPECT_EQ(dir.Names(), (std::set<std::string>{RecordFileName(start), user}));
}

// A draft that cannot be named stays, and the run log says why.
TEST(RecordDraftRecovery, AWholeDraftThatFindsNoFreeNameIsKeptAndSaid) {
  RecordDir dir;
  const pid_t ended = EndedProcess();
  const double start = platform::EncodeDayCount({9999, 12, 31, 23, 59, 59, 0});
  test::WriteBytes(dir.File(RecordFileName(start)), "taken");
  const std::string draft = Draft(start, ended);
  test::WriteBytes(dir.File(draft), RecordBytes(start, "late"));

  const std::vector<RecoveredDraft> recovered = RecoverRecordDrafts(dir.Str());
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(recovered[0].outcome, RecoveredDraft::Outcome::Kept);
  EXPECT_TRUE(std::filesystem::exists(dir.File(draft)));
  const std::string log = LogOf(recovered);
  EXPECT_NE(log.find("\r\n 警告：上次运行中断时留下的记录临时文件" + draft + "未能恢复，仍留在存盘目录("),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("记录之前的文件名已用到9999年末，没有可用的文件名"), std::string::npos) << log;
}

// Another instance's writer at work on a draft, as the lock shows it: a
// second open file description of the draft holding its lock (an instance in
// another pid namespace may have any number, this process's own too).
class WriterAtWork {
 public:
  explicit WriterAtWork(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~WriterAtWork() { Release(); }
  WriterAtWork(const WriterAtWork&) = delete;
  WriterAtWork& operator=(const WriterAtWork&) = delete;
  bool Lock() { return fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0; }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The drafts of `dir`: its names holding ".tmp-".
std::vector<std::string> DraftsIn(const RecordDir& dir) {
  std::vector<std::string> drafts;
  for (const std::string& name : dir.Names()) {
    if (name.find(".tmp-") != std::string::npos) drafts.push_back(name);
  }
  return drafts;
}

// Two instances as process 1 on one directory: the second's start removed
// the first's draft while it was being written, or named the first's
// finished draft. A writer at work holds its draft's lock; whatever the
// number in its name (this process's own, that of an ended process), a
// held draft is left, and once let go it is recovered as any other.
TEST(RecordDraftRecovery, MendedADraftHeldByAWriterAtWorkIsLeftWhateverItsNumber_DraftTakenAcrossPidNamespaces) {
  struct Case {
    const char* what;
    bool ownNumber;
    bool whole;
  };
  const Case cases[] = {
      {"under this process's number, whole", true, true},
      {"under this process's number, being written", true, false},
      {"under an ended process's number, whole", false, true},
      {"under an ended process's number, being written", false, false},
  };
  const pid_t ended = EndedProcess();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordDir dir;
    const double start = SomeStartTime();
    const std::string draft = Draft(start, c.ownNumber ? getpid() : ended, 3);
    std::string bytes = RecordBytes(start, "held");
    if (!c.whole) bytes.resize(41000);
    test::WriteBytes(dir.File(draft), bytes);
    WriterAtWork writer(dir.File(draft));
    ASSERT_TRUE(writer.Lock());

    EXPECT_TRUE(RecoverRecordDrafts(dir.Str()).empty());
    EXPECT_TRUE(test::ReadBytes(dir.File(draft)) == bytes);

    writer.Release();  // named or given up by its writer, or the writer killed
    const std::vector<RecoveredDraft> recovered = RecoverRecordDrafts(dir.Str());
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].outcome, c.whole ? RecoveredDraft::Outcome::Named : RecoveredDraft::Outcome::Removed);
    if (c.whole) {
      EXPECT_TRUE(test::ReadBytes(dir.File(RecordFileName(start))) == bytes);
    }
    EXPECT_TRUE(DraftsIn(dir).empty());
  }
}

// The lock of a writer in another process goes with the process: a draft
// under this process's own number, held by a process that lives, is left;
// killed, its draft is recovered.
TEST(RecordDraftRecovery, ADraftHeldByAnotherProcessIsLeftWhileItLivesAndRecoveredOnceItIsKilled) {
  RecordDir dir;
  const double start = SomeStartTime();
  const std::string draft = Draft(start, getpid(), 7);
  const std::string bytes = RecordBytes(start, "other process");
  test::WriteBytes(dir.File(draft), bytes);
  const std::string path = dir.File(draft);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only system calls here: the writer of another instance, holding its draft.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const char byte = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char locked = 0;
  const bool told = read(ready[0], &locked, 1) == 1;
  close(ready[0]);
  std::vector<RecoveredDraft> whileItLives;
  if (told && locked == 1) whileItLives = RecoverRecordDrafts(dir.Str());
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(told && locked == 1);
  EXPECT_TRUE(whileItLives.empty());

  const std::vector<RecoveredDraft> recovered = RecoverRecordDrafts(dir.Str());
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(recovered[0].outcome, RecoveredDraft::Outcome::Named);
  EXPECT_TRUE(test::ReadBytes(dir.File(RecordFileName(start))) == bytes);
}

// The program's own writer holds its draft from before the draft's name
// exists: a start beside it (both as process 1) finds it neither while it is
// written nor while it waits for its turn, and the writer names it after.
std::string* g_recoveringDir = nullptr;
std::vector<RecoveredDraft>* g_recoveredMidWrite = nullptr;
size_t g_draftsMidWrite = 0;

void RecoverMidWrite(platform::AtomicWriteStep step) {
  if (step != platform::AtomicWriteStep::TempWritten || g_recoveringDir == nullptr) return;
  for (const auto& entry : std::filesystem::directory_iterator(*g_recoveringDir)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++g_draftsMidWrite;
  }
  for (RecoveredDraft& d : RecoverRecordDrafts(*g_recoveringDir)) g_recoveredMidWrite->push_back(std::move(d));
}

TEST(RecordDraftRecovery, MendedTheProgramsOwnDraftIsNeitherRemovedMidWriteNorTakenWhileItWaits_RecordLost) {
  RecordDir dir;
  const double start = SomeStartTime();
  std::string dirText = dir.Str();
  std::vector<RecoveredDraft> midWrite;
  g_recoveringDir = &dirText;
  g_recoveredMidWrite = &midWrite;
  g_draftsMidWrite = 0;
  platform::SetAtomicWriteHookForTesting(RecoverMidWrite);
  RecordFileDraft draft(dir.Str(), MakePackage(0, 3, 20, 2, start, "ours"));
  platform::SetAtomicWriteHookForTesting(nullptr);
  g_recoveringDir = nullptr;
  g_recoveredMidWrite = nullptr;
  ASSERT_TRUE(draft.Written());
  EXPECT_EQ(g_draftsMidWrite, 1u);  // the draft was there, under its name
  EXPECT_TRUE(midWrite.empty()) << LogOf(midWrite);

  // Waiting for its turn, under this process's number.
  ASSERT_EQ(DraftsIn(dir).size(), 1u);
  EXPECT_NE(DraftsIn(dir)[0].find(".tmp-" + std::to_string(getpid()) + "-"), std::string::npos);
  EXPECT_TRUE(RecoverRecordDrafts(dir.Str()).empty());
  EXPECT_EQ(DraftsIn(dir).size(), 1u);

  RecordFileNamer namer;
  const WriteResult result = draft.Publish(namer.Tries(dir.Str(), start));
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.fileName, RecordFileName(start));
  EXPECT_EQ(dir.Names(), (std::set<std::string>{RecordFileName(start)}));
  EXPECT_TRUE(IsValidRecordFile(dir.File(RecordFileName(start))));
}

// Where a clean-up took a waiting draft all the same (a file system without
// locks), its writer said a failure for a record that was saved. It now
// tells the name the record got, or that the draft was removed.
TEST(RecordDraftRecovery, MendedAWriterWhoseDraftWasTakenTellsWhatBecameOfIt_FailureSaidForASavedRecord) {
  RecordDir dir;
  const double start = SomeStartTime();
  RecordFileNamer namer;
  {
    RecordFileDraft draft(dir.Str(), MakePackage(0, 3, 20, 2, start, "named elsewhere"));
    ASSERT_TRUE(draft.Written());
    const std::string elsewhere = RecordFileName(start + 30 / kDay);
    ASSERT_EQ(std::rename(dir.File(DraftsIn(dir).at(0)).c_str(), dir.File(elsewhere).c_str()), 0);
    const WriteResult result = draft.Publish(namer.Tries(dir.Str(), start));
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.fileName, elsewhere);
    EXPECT_EQ(dir.Names(), (std::set<std::string>{elsewhere}));
  }
  {
    RecordFileDraft draft(dir.Str(), MakePackage(0, 3, 20, 2, start, "removed"));
    ASSERT_TRUE(draft.Written());
    ASSERT_EQ(std::remove(dir.File(DraftsIn(dir).at(0)).c_str()), 0);
    const WriteResult result = draft.Publish(namer.Tries(dir.Str(), start));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("临时文件已被其他程序删除"), std::string::npos) << result.error;
    EXPECT_EQ(dir.Names().size(), 1u);
  }
}

// A record whose every name was taken was refused and its draft deleted. It
// stays a draft, the failure says so, and the next start names it once a
// name is free; so does a draft given up unnamed.
TEST(RecordDraftRecovery, MendedARecordThatFindsNoNameStaysADraftForTheNextStart_DraftDeleted) {
  RecordDir dir;
  const double start = platform::EncodeDayCount({9999, 12, 31, 23, 59, 59, 0});
  test::WriteBytes(dir.File(RecordFileName(start)), "taken");
  RecordFileNamer namer;
  WriteResult result;
  {
    RecordFileDraft draft(dir.Str(), MakePackage(0, 3, 20, 2, start, "late"));
    ASSERT_TRUE(draft.Written());
    result = draft.Publish(namer.Tries(dir.Str(), start));
  }
  EXPECT_FALSE(result.ok);
  const std::vector<std::string> drafts = DraftsIn(dir);
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_NE(result.error.find("记录之前的文件名已用到9999年末，没有可用的文件名；记录留在临时文件" + drafts[0] +
                              "中，下次启动时恢复"),
            std::string::npos)
      << result.error;
  EXPECT_TRUE(IsValidRecordFile(dir.File(drafts[0])));

  ASSERT_EQ(std::remove(dir.File(RecordFileName(start)).c_str()), 0);
  // One given up unnamed (a shut-down) stays as well.
  std::string left;
  {
    RecordFileDraft draft(dir.Str(), MakePackage(0, 3, 20, 2, start - 1 / kDay, "left"));
    left = draft.Leave();
  }
  EXPECT_TRUE(IsValidRecordFile(dir.File(left)));
  const std::vector<RecoveredDraft> recovered = RecoverRecordDrafts(dir.Str());
  ASSERT_EQ(recovered.size(), 2u);
  EXPECT_EQ(recovered[0].outcome, RecoveredDraft::Outcome::Named);
  EXPECT_EQ(recovered[0].draft, left);  // the earlier record first
  EXPECT_EQ(recovered[1].outcome, RecoveredDraft::Outcome::Named);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{RecordFileName(start - 1 / kDay), RecordFileName(start)}));
}

// Where the file system has no rename without replacing (NFS), a draft is
// named by link() and unlink(); a kill between the two left the record under
// its name and the draft's, and the next start named the draft again: one
// record under two names. It now loses its temporary name alone.
TEST(RecordDraftRecovery, MendedADraftKilledBetweenLinkAndUnlinkLosesOnlyItsTemporaryName_RecordPublishedTwice) {
  RecordDir dir;
  const double start = SomeStartTime();
  // An earlier record of the same second: the draft is named after the next one.
  test::WriteBytes(dir.File(RecordFileName(start)), RecordBytes(start, "earlier"));
  const std::string named = RecordFileName(start + 1 / kDay);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::SetAtomicWriteHookForTesting([](platform::AtomicWriteStep step) {
      if (step == platform::AtomicWriteStep::Linked) _exit(0);  // killed there
    });
    RecordFileDraft draft(dir.Str(), MakePackage(0, 3, 20, 2, start, "linked"));
    if (!draft.Written()) _exit(2);
    RecordFileNamer namer;
    const RecordNameTries tries = namer.Tries(dir.Str(), start);
    const platform::FailNextCall noRenameat2(platform::FileCall::RenameWithoutReplacing, EINVAL);
    draft.Publish(tries);
    _exit(3);  // the step never came
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::vector<std::string> drafts = DraftsIn(dir);
  ASSERT_EQ(drafts.size(), 1u);
  struct stat draftFile {
  }, recordFile{};
  ASSERT_EQ(stat(dir.File(drafts[0]).c_str(), &draftFile), 0);
  ASSERT_EQ(stat(dir.File(named).c_str(), &recordFile), 0);
  ASSERT_EQ(draftFile.st_ino, recordFile.st_ino);  // one file, two names
  const std::string bytes = test::ReadBytes(dir.File(named));

  const std::vector<RecoveredDraft> recovered = RecoverRecordDrafts(dir.Str());
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(recovered[0].outcome, RecoveredDraft::Outcome::AlreadyNamed);
  EXPECT_EQ(recovered[0].fileName, named);
  EXPECT_EQ(LogOf(recovered),
            "\r\n 上次运行中断时已命名为" + named + "的记录还留有临时文件名" + drafts[0] + "，已删除该临时文件名");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{RecordFileName(start), named}));
  EXPECT_TRUE(test::ReadBytes(dir.File(named)) == bytes);
  ASSERT_EQ(stat(dir.File(named).c_str(), &recordFile), 0);
  EXPECT_EQ(recordFile.st_nlink, 1u);
  EXPECT_TRUE(RecoverRecordDrafts(dir.Str()).empty());

  // Not killed, the same way leaves the record under its name alone.
  {
    RecordFileDraft draft(dir.Str(), MakePackage(0, 3, 20, 2, start, "linked, whole"));
    ASSERT_TRUE(draft.Written());
    RecordFileNamer namer;
    const platform::FailNextCall noRenameat2(platform::FileCall::RenameWithoutReplacing, EINVAL);
    const WriteResult result = draft.Publish(namer.Tries(dir.Str(), start));
    EXPECT_TRUE(noRenameat2.Happened());
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.fileName, RecordFileName(start + 2 / kDay));
  }
  EXPECT_TRUE(DraftsIn(dir).empty());
  EXPECT_EQ(dir.Names().size(), 3u);
}

}  // namespace
}  // namespace quelvar
