#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "common/AppState.h"
#include "platform/UiHost.h"
#include "records/RecordFile.h"
#include "records/RecordFileIndex.h"

namespace quelvar {

// The whole-buffer save: describes the whole recorder ring (oldest block
// first) as a manual record in the record state, with its compressed part
// and the start time of its first block, reckoned back from the newest
// block's time whatever the display shows; the oscilloscope's one block when
// its picture is on display. A ring that has not wrapped since the start
// gives only the blocks written, from block 0.
void DescribeWholeRing(AppState& state);

// The current-view save: describes the blocks that hold the range the main
// view shows (whole blocks, from the one with its first point to the one
// with its last) as a manual record over the display data, with the start
// time of the first of them, reckoned from the shown data's own time.
void DescribeCurrentView(AppState& state);

// True when no block has entered the recorder ring since the last start
// prepared it (a start refused after its preparation leaves it so): there is
// nothing to save. The oscilloscope keeps rewriting block 0, so its ring
// counts as filled.
bool RingHoldsNothing(const AppState& state);

// What the user settled on for a manual save.
struct FileInfoChoice {
  std::string fileName;  // as typed; a name without a directory goes into the current one
  std::string comment;   // lines end in CR LF, as the record file keeps them
};

enum class ManualSaveKind { WholeBuffer, CurrentView };

enum class ManualSaveResult { Written, Cancelled, Declined, Refused, Failed };

struct ManualSaveOutcome {
  ManualSaveResult result = ManualSaveResult::Refused;
  std::string path;        // the file written or meant, absolute; empty before a name was given
  std::string statusText;  // what the status bar says
  std::string runLogLine;  // empty when nothing goes to the run log
};

// Asks the user for the file name and comment, proposing a name; nothing
// when the user cancels.
using AskFileInfoFn = std::function<std::optional<FileInfoChoice>(const std::string& proposedName)>;

// Writes the manual record the record state describes (from the ring, or
// for the current view from the data on display), under the name the user
// gives; a name without a directory lands in `directory` (absolute, the
// current one), which is pruned afterwards. A file that exists already is
// replaced only when the user says yes. The texts say what happened: the
// file written, or why nothing was (cancelled, not replaced, the record's
// data refused, the write failed). The name proposed for the current view
// is its start time's, as a record's (the next free second's when a file
// has it); for the whole buffer, `now`'s. `directory` is pruned through its
// index of `indexes` (shared with the record writer).
ManualSaveOutcome SaveManualRecord(const AppState& state, ManualSaveKind kind, const std::string& directory, double now,
                                   platform::UiHost& ui, const AskFileInfoFn& ask, RecordFileIndexes& indexes);

// A manual save the user has settled, ready to be written: its own copy of
// the data, so the recorder may start again meanwhile.
struct ManualSaveJob {
  ManualSaveKind kind = ManualSaveKind::WholeBuffer;
  RecordPackage package;  // the user's comment in it
  std::string path;       // absolute
  std::string shown;      // the name in the save directory, else the path
  std::string directory;  // the save directory (absolute)
  bool inDirectory = false;
  int32_t fileNum = 0;  // the records the save directory keeps
  double startTime = 0;
};

// SaveManualRecord's questions, on the window's thread: the data copied, the
// name and comment asked, a name that is no regular file refused, and an
// existing file's replacement asked. The outcome when nothing is to be
// written, else the job for WriteManualSave.
std::variant<ManualSaveOutcome, ManualSaveJob> PrepareManualSave(const AppState& state, ManualSaveKind kind,
                                                                 const std::string& directory, double now,
                                                                 platform::UiHost& ui, const AskFileInfoFn& ask);
// SaveManualRecord's writing (a thread of its own may do it): the file
// written, the save directory pruned through `indexes`, and the outcome.
ManualSaveOutcome WriteManualSave(const ManualSaveJob& job, RecordFileIndexes& indexes);

}  // namespace quelvar
