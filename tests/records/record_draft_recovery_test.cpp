// What a writer killed while it waited for its naming turn leaves: a whole
// record under its draft's name, found at the next start.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "record_file_support.h"
#include "records/RecordDraftRecovery.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"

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

}  // namespace
}  // namespace quelvar
