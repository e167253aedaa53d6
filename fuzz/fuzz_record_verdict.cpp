// One verdict on a record file of any content: the inspection, the plain
// file checks, the record-file manager, the history open, the replay choice
// and the replay start all agree on it, and none of them crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "acquisition/VirtualAdFile.h"
#include "analysis/HistoryOpen.h"
#include "analysis/RecordFileManager.h"
#include "records/RecordFileCheck.h"
#include "setup/ConfADSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelvar;
  static fuzz::ScratchFile file("verdict.DAT");
  static const LiveConfig own = fuzz::SeedConfig();
  const std::string& path = file.Write(data, size);

  auto config = std::make_unique<ConfigRecord>();
  const RecordInspection inspection = InspectRecordFile(path, *config);
  // The scratch file is a regular file: it always opens.
  if (inspection.verdict == RecordVerdict::CannotOpen) std::abort();
  const bool valid = inspection.verdict == RecordVerdict::Valid;

  auto again = std::make_unique<ConfigRecord>();
  if (IsValidRecordFile(path) != valid || ReadRecordConfig(path, *again) != valid) std::abort();

  const RecordFileReport report = CheckRecordFileReport(path, "verdict.DAT");
  if (report.status != static_cast<int32_t>(inspection.verdict) || report.valid != valid) std::abort();

  OpenedRecordFile opened;
  const RecordOpenStatus open = ReadRecordForHistory(RecordOpenChoice{path}, opened);
  if (valid ? open == RecordOpenStatus::NotARecord || open == RecordOpenStatus::CannotOpen
            : open != RecordOpenStatus::NotARecord) {
    std::abort();
  }
  if (open == RecordOpenStatus::Ok) {
    // Every opened word can be read, the extra word after them 0.
    uint32_t sum = 0;
    for (uint16_t word : opened.samples) sum += word;
    if (opened.samples.empty() || opened.samples.back() != 0 || sum == UINT32_MAX) std::abort();
  }

  // The replay choice takes what the replay start, under the configuration
  // the file lends, takes.
  LiveConfig chooser = own;
  const bool chosen = ChooseReplayFile(path, chooser);
  VirtualAdReplay replay;
  std::string status;
  const LiveConfig startConfig = valid ? ReplayStartConfig(*config, own) : own;
  const bool started = OpenVirtualAdFile(path, startConfig, replay, status);
  CloseVirtualAdFile(replay);
  if (chosen != started || (chosen && !valid) || (!started && status.empty())) std::abort();
  return 0;
}
