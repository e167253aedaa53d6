#include "analysis/HistoryController.h"

#include "common/CommandRefusals.h"
#include "platform/DayTime.h"
#include "records/ConfigCommands.h"

namespace quelvar {

void HistoryController::OpenRecordFile() {
  if (const std::optional<std::string> refusal = StateCommandRefusal(state_, StateCommand::OpenHistory)) {
    port_.PostStatusText(*refusal);
    return;
  }
  const std::optional<RecordOpenChoice> choice = port_.ChooseRecordFile();
  if (!choice) return;

  OpenedRecordFile opened;
  switch (ReadRecordForHistory(*choice, opened)) {
    case RecordOpenStatus::Ok:
      break;
    case RecordOpenStatus::OutOfMemory:
      port_.PostStatusText("分配内存失败!");
      return;
    case RecordOpenStatus::CannotOpen:
    case RecordOpenStatus::NotARecord:
      port_.ShowRefusal("未选定有效文件", "确定操作无效");
      return;
  }

  // A coefficient or set point that is no number is refused by name; the
  // file stays as it is.
  const std::string problem = ConfigRecordNumberProblem(*opened.config);
  if (!problem.empty()) {
    port_.ShowRefusal("未选定有效文件\n" + problem, "确定操作无效");
    return;
  }
  // The file's configuration is lent; the own one is kept aside only before
  // the first foreign one.
  EnterTemporaryConfig(state_, *opened.config, kTemporaryConfigCaption);
  port_.ConfigurationLent();
  // The ring was laid out for the configuration before.
  state_.acq.BufferLayoutValid = 0;

  HistoryRecord& h = state_.history;
  TakeOpenedRecord(opened, state_.config, h);
  state_.HistoryFilePath = choice->path;
  port_.AppendRunLog(OpenedRecordLogText(opened.header, platform::PageStampText(h.StartTime)));
  SetOpenedRecordCompression(opened, state_.display);
  port_.ShowHistoryRecord();

  RecordState& r = state_.record;
  r.TriggerKind = opened.header.TriggerKind;
  r.TriggerChannel = opened.header.TriggerChannel;
  r.TriggerAlgorithm = opened.header.TriggerAlgorithm;
  if (r.TriggerKind != 0) port_.MakeTriggerPage();
  port_.AnnounceHistoryRecord();
}

}  // namespace quelvar
