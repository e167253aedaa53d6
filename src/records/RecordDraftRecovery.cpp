#include "records/RecordDraftRecovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/AtomicFile.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"
#include "records/RecordFileNaming.h"

namespace quelvar {

namespace {

// Why a draft fails the check, in the record-file manager's words.
std::string VerdictText(const RecordInspection& in) {
  switch (in.verdict) {
    case RecordVerdict::Valid:
      return {};
    case RecordVerdict::CannotOpen:
      return "无法打开";
    case RecordVerdict::WrongTag:
      return in.headerRead ? "文件头标志错误" : "文件不完整";
    case RecordVerdict::HeaderFormat:
      return "文件头格式错误";
    case RecordVerdict::Configuration:
      return in.configRead ? "文件配置信息格式错误" : "文件不完整";
    case RecordVerdict::Length:
      return "文件长度错误";
  }
  return {};
}

struct Draft {
  std::string name;
  std::pair<uint64_t, uint64_t> identity;  // the file inspected
  RecordInspection inspection;
};

// The record name under which `directory` holds the file `identity` too;
// empty when it has none. A draft published by link() where the file system
// has no rename without replacing keeps its temporary name until unlink():
// a kill between the two leaves one record under both.
std::string RecordNameOfFile(const std::filesystem::path& directory, std::pair<uint64_t, uint64_t> identity) {
  std::string found;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_ino != identity.second || !RecordNameSecond(entry->d_name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_dev) == identity.first && static_cast<uint64_t>(st.st_ino) == identity.second) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

bool IsRecordDraftBase(std::string_view base) { return RecordNameSecond(base).has_value(); }

std::vector<RecoveredDraft> RecoverRecordDrafts(const std::string& directory) {
  std::vector<RecoveredDraft> done;
  RecordFileNamer namer;
  RecoverRecordDrafts(
      directory, namer, [] { return false; }, [&done](const RecoveredDraft& d) { done.push_back(d); });
  return done;
}

void RecoverRecordDrafts(const std::string& directory, RecordFileNamer& namer, const std::function<bool()>& stop,
                         const std::function<void(const RecoveredDraft&)>& each) {
  const std::filesystem::path dir(directory);
  constexpr auto kOwn = platform::OwnTemporaries::Abandoned;
  std::vector<Draft> valid;
  auto config = std::make_unique<ConfigRecord>();
  // Each draft is held (its lock taken) while it is looked at and acted on:
  // one whose writer is at work, in this pid namespace or another, is left
  // alone, and no other instance starting beside this one acts on it
  // meanwhile.
  for (std::string& name : platform::AbandonedTemporaryFiles(dir, IsRecordDraftBase, kOwn)) {
    if (stop()) return;
    platform::HeldTemporaryFile held = platform::HoldAbandonedTemporaryFile(dir, name, kOwn);
    if (!held) continue;  // taken meanwhile, or its writer holds it again
    RecordInspection in = InspectRecordFile((dir / name).string(), *config);
    if (in.verdict == RecordVerdict::Valid) {
      // Let go while the others are looked at, so that a directory of many
      // drafts costs no more open files than one.
      valid.push_back({std::move(name), held.Identity(), in});
      continue;
    }
    RecoveredDraft d;
    d.draft = std::move(name);
    d.reason = VerdictText(in);
    if (in.verdict != RecordVerdict::CannotOpen) {
      const int err = held.Remove();
      if (err == 0) {
        d.outcome = RecoveredDraft::Outcome::Removed;
      } else if (err == ENOENT) {
        continue;  // gone meanwhile
      } else {
        d.reason += std::string("，无法删除: ") + std::strerror(err);
      }
    }
    each(d);
  }
  // Named in the order the records started, as their writers would have.
  // A start time that is not a number has no name and goes last.
  std::stable_sort(valid.begin(), valid.end(), [](const Draft& a, const Draft& b) {
    const double x = a.inspection.header.StartTime;
    const double y = b.inspection.header.StartTime;
    return std::isnan(x) || std::isnan(y) ? !std::isnan(x) && std::isnan(y) : x < y;
  });
  for (Draft& draft : valid) {
    if (stop()) return;
    // Held again, and only the very file inspected: another instance starting
    // beside this one may have named it meanwhile, and a new draft of that
    // name may have come since.
    platform::HeldTemporaryFile held = platform::HoldAbandonedTemporaryFile(dir, draft.name, kOwn);
    if (!held || held.Identity() != draft.identity) continue;
    RecoveredDraft d;
    d.draft = std::move(draft.name);
    // Named already, its temporary name left beside the record's: it loses
    // that name alone, so that one record is not published twice.
    if (held.Links() > 1) {
      if (std::string named = RecordNameOfFile(dir, draft.identity); !named.empty()) {
        const int err = held.Remove();
        if (err == ENOENT) continue;  // taken meanwhile
        d.fileName = std::move(named);
        namer.Given(directory, d.fileName);  // the later drafts are named after it, as their writers would
        if (err == 0) {
          d.outcome = RecoveredDraft::Outcome::AlreadyNamed;
        } else {
          d.reason = std::string("已是记录文件") + d.fileName + "，无法删除临时文件名: " + std::strerror(err);
        }
        each(d);
        continue;
      }
    }
    const RecordNameTries tries = namer.Tries(directory, draft.inspection.header.StartTime);
    auto nameAt = [&](int i) { return tries.At(i); };
    std::string error;
    if (tries.count > 0) held.Publish(nameAt, tries.count, d.fileName, error);
    if (tries.count <= 0) {
      d.reason = NoRecordNameText(tries);
    } else if (!d.fileName.empty()) {
      // Named, even when the directory could not be synced after it.
      d.outcome = RecoveredDraft::Outcome::Named;
      namer.Given(directory, d.fileName);
    } else {
      d.reason = error;
    }
    each(d);
  }
}

std::string RecoveredDraftLogText(const RecoveredDraft& d) {
  switch (d.outcome) {
    case RecoveredDraft::Outcome::Named:
      return "\r\n 上次运行中断时未及命名的记录已恢复为记录文件" + d.fileName + "(临时文件" + d.draft + ")";
    case RecoveredDraft::Outcome::Removed:
      return "\r\n 警告：上次运行中断时未写完的记录临时文件" + d.draft + "已删除(" + d.reason + ")";
    case RecoveredDraft::Outcome::AlreadyNamed:
      return "\r\n 上次运行中断时已命名为" + d.fileName + "的记录还留有临时文件名" + d.draft + "，已删除该临时文件名";
    case RecoveredDraft::Outcome::Kept:
      break;
  }
  return "\r\n 警告：上次运行中断时留下的记录临时文件" + d.draft + "未能恢复，仍留在存盘目录(" + d.reason + ")";
}

}  // namespace quelvar
