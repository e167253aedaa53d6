// The names of fault records and the publishing of their drafts, in a real
// directory: random files already there (stray names near the records'
// seconds or anywhere, names off the form, drafts of killed writers, whole or
// cut), records at random start times (a clock stepped back, times with no
// name), named one after another as the writer threads name them, sometimes
// by a new namer (a restart), and the start-up's recovery of drafts, beside
// drafts a writer at work holds locked. Every record is named, "F" + 14
// digits + ".DAT", unless its time has no name or the form's last name is
// taken, and then stays a draft; never before its own second, after every
// name its namer gave before (up to a day ahead of its second) and after
// every file named within its hour; it holds its own bytes; no file that
// was there is replaced; nothing but the program's own drafts of writers
// gone is removed or named.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "common/LiveConfig.h"
#include "platform/DayTime.h"
#include "records/ConfigRecord.h"
#include "records/RecordDraftRecovery.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"
#include "records/RecordFileNaming.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

// A writer number no process can have (beyond any pid_max): its drafts are
// abandoned.
constexpr const char* kDeadWriter = "999999999";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) std::abort();
}

bool OfTheForm(const std::string& name) {
  if (name.size() != 19 || name.front() != 'F' || name.compare(15, 4, ".DAT") != 0) return false;
  for (size_t i = 1; i < 15; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return RecordNameSecond(name).has_value();
}

RecordPackage Package(double startTime, uint32_t serial) {
  constexpr int32_t kNumSamp = 4;
  constexpr int32_t kNumChn = 2;
  static const ConfigRecord config = [] {
    LiveConfig live;
    live.NumChn = kNumChn;
    ConfigRecord record;
    BuildConfigRecord(live, ConfigBuildExtras{}, record);
    record.NumSamp = kNumSamp;
    return record;
  }();
  RecordHeaderValues values;
  values.NumChn = kNumChn;
  values.NumSamp = kNumSamp;
  values.Analog_Num = config.Analog_Num;
  values.SW_Num = config.SW_Num;
  values.ADBit = config.ADBit;
  values.BlockCount = 1;
  values.StartTime = startTime;
  RecordPackage package;
  package.header = *MakeRecordFileHeader(values);
  package.config = config;
  package.samples.assign(kNumSamp * kNumChn, static_cast<uint16_t>(serial));
  package.comment = std::to_string(serial);  // tells the records apart
  return package;
}

std::string RecordBytes(const fs::path& scratch, double startTime, uint32_t serial) {
  if (!WriteRecordFileAs(scratch.string(), Package(startTime, serial)).ok) std::abort();
  std::string bytes = ReadAll(scratch);
  fs::remove(scratch);
  return bytes;
}

// A start time: near the base second (a flood, a clock stepped back or
// ahead), anywhere in the form's range, or any double at all.
double StartTime(fuzz::InputReader& in, double base) {
  const uint8_t mode = in.Byte() % 4;
  int64_t raw = 0;
  const auto bytes = in.Take(sizeof raw);
  std::memcpy(&raw, bytes.data(), bytes.size());
  if (mode <= 1) return base + static_cast<double>(raw % 9000 - 3000) / 10.0 / 86400.0;
  if (mode == 2) {
    const int64_t second = static_cast<int64_t>(static_cast<uint64_t>(raw) % (kLastRecordNameSecond + 1));
    return *RecordNameTime(RecordFileNameAt(second)) + (raw & 0x3ff) / 1024.0 / 86400.0;
  }
  double any = 0;
  std::memcpy(&any, &raw, sizeof any);
  return any;
}

class Directory {
 public:
  Directory() {
    const char* tmp = std::getenv("TMPDIR");
    path_ = fs::path(tmp && *tmp ? tmp : "/tmp") / ("quelvar-fuzz-names-" + std::to_string(::getpid()));
  }
  ~Directory() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Fresh() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::create_directories(path_);
    return path_;
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Directory directory;
  static const fs::path scratch = fs::path(directory.Path().string() + "-scratch");
  const fs::path& dir = directory.Fresh();
  const std::string dirText = dir.string();
  fuzz::InputReader in(data, size);
  const double base = platform::EncodeDayCount({2024, 3, 5, 14, 7, 9, 0});

  // What the directory holds, and must keep: name -> bytes.
  std::map<std::string, std::string> kept;
  // Drafts of a writer at work, held locked until the end.
  std::vector<int> held;
  struct Release {
    std::vector<int>& fds;
    ~Release() {
      for (const int fd : fds) ::close(fd);
    }
  } release{held};
  uint32_t serial = 0;
  const int present = in.Byte() % 12;
  for (int i = 0; i < present; ++i) {
    const uint8_t kind = in.Byte() % 6;
    const double time = StartTime(in, base);
    std::string name;
    if (kind == 0 || kind == 1) {
      const std::optional<int64_t> second = RecordSecondOf(time);
      if (!second) continue;
      name = RecordFileNameAt(*second);
    } else if (kind == 2) {
      // A name off the form: 14 characters of the input, or 15 digits.
      const auto chars = in.Take(14);
      name = "F" + std::string(chars.begin(), chars.end()) + ".DAT";
      if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) continue;
      if (in.Byte() % 2) name = "F1" + name.substr(1);
    } else if (kind == 3) {
      // A user's file named like a temporary file of some other base.
      name = "notes.txt.tmp-" + std::string(kDeadWriter) + "-" + std::to_string(i);
    } else {
      // A draft of a killed writer, whole or cut off; or one a writer at work
      // holds (another instance, whatever the number in its name says).
      const std::optional<int64_t> second = RecordSecondOf(time);
      if (!second) continue;
      std::string bytes = RecordBytes(scratch, time, ++serial);
      if (in.Byte() % 2) bytes.resize(in.Byte() * bytes.size() / 256);
      const std::string writer = kind == 5 && in.Byte() % 2 ? std::to_string(::getpid()) : kDeadWriter;
      name = RecordFileNameAt(*second) + ".tmp-" + writer + "-" + std::to_string(i);
      WriteAll(dir / name, bytes);
      if (kind == 5) {
        const int fd = ::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) std::abort();
        held.push_back(fd);
        kept[name] = bytes;
      }
      continue;
    }
    std::error_code ec;
    if (name.empty() || fs::exists(dir / name, ec)) continue;
    const std::string bytes = "present " + std::to_string(i);
    WriteAll(dir / name, bytes);
    kept[name] = bytes;
  }

  // The start-up: whole drafts become records, cut ones go, nothing else is touched.
  std::map<std::string, std::string> records;  // name -> bytes
  for (const RecoveredDraft& d : RecoverRecordDrafts(dirText)) {
    if (d.outcome == RecoveredDraft::Outcome::Kept) {
      kept[d.draft] = ReadAll(dir / d.draft);  // no free name: it stays as it was
      continue;
    }
    if (d.outcome != RecoveredDraft::Outcome::Named) continue;
    if (!OfTheForm(d.fileName) || kept.count(d.fileName) || records.count(d.fileName)) std::abort();
    if (!IsValidRecordFile((dir / d.fileName).string())) std::abort();
    records[d.fileName] = ReadAll(dir / d.fileName);
  }

  // Records named one after another, as the writer threads name them.
  auto namer = std::make_unique<RecordFileNamer>();
  int64_t lastNamed = -1;  // by the namer of this run
  const int count = 1 + in.Byte() % 16;
  for (int i = 0; i < count && !in.Empty(); ++i) {
    const uint8_t step = in.Byte();
    if (step % 8 == 0) {
      namer = std::make_unique<RecordFileNamer>();  // a restart
      lastNamed = -1;
    }
    const double start = StartTime(in, base);
    const RecordPackage package = Package(start, ++serial);
    RecordFileDraft draft(dirText, package);
    const std::optional<int64_t> own = RecordSecondOf(start);
    if (draft.Written() != own.has_value()) std::abort();
    // The newest file named within the record's hour, which it must follow.
    int64_t newestInHour = -1;
    if (own) {
      for (const auto* names : {&kept, &records}) {
        for (const auto& [name, bytes] : *names) {
          const std::optional<int64_t> second = RecordNameSecond(name);
          if (second && *second >= *own && *second < *own + kRecordFileNameTries) {
            newestInHour = std::max(newestInHour, *second);
          }
        }
      }
    }
    const WriteResult result = draft.Publish(namer->Tries(dirText, start));
    if (!result.ok) {
      // Only a record with no name, or one after the form's last name; a
      // written one stays a draft.
      if (own && !fs::exists(dir / RecordFileNameAt(kLastRecordNameSecond))) std::abort();
      std::error_code ec;
      for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!kept.count(name) && !records.count(name)) kept[name] = ReadAll(it->path());
      }
      continue;
    }
    namer->Given(dirText, result.fileName);
    const std::optional<int64_t> named = RecordNameSecond(result.fileName);
    if (!OfTheForm(result.fileName) || !own || !named) std::abort();
    // The run's last name is followed only up to a day ahead of the record:
    // further ahead it is a clock reading gone wild.
    const bool followsLast = lastNamed >= 0 && lastNamed - *own < 86400;
    if (*named < *own || (followsLast && *named <= lastNamed) || *named <= newestInHour) std::abort();
    if (result.pastItsHour != (*named - *own >= kRecordFileNameTries)) std::abort();
    lastNamed = *named;
    if (kept.count(result.fileName) || records.count(result.fileName)) std::abort();
    const std::string bytes = ReadAll(dir / result.fileName);
    RecordFileHeader header{};
    if (bytes.size() < sizeof header) std::abort();
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(&header.StartTime, &start, sizeof start) != 0) std::abort();
    records[result.fileName] = bytes;
  }

  // Nothing replaced, nothing of anyone else's removed, no draft left over.
  for (const auto& [name, bytes] : kept) {
    if (ReadAll(dir / name) != bytes) std::abort();
  }
  for (const auto& [name, bytes] : records) {
    if (ReadAll(dir / name) != bytes) std::abort();
  }
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!kept.count(name) && !records.count(name)) std::abort();
  }
  return 0;
}
