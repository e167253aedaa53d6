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
// written, else the job for WriteManualSave. It looks at the disk here:
// AskManualSave and SettleManualSave are its two halves for a caller that
// looks elsewhere (RecorderController::SaveManualRecord, off the window's
// thread).
std::variant<ManualSaveOutcome, ManualSaveJob> PrepareManualSave(const AppState& state, ManualSaveKind kind,
                                                                 const std::string& directory, double now,
                                                                 platform::UiHost& ui, const AskFileInfoFn& ask);

// The name proposed for a current view starting at `startTime`: that
// second's record name, or the next free second's when a file in
// `directory` has it (so the name never asks to replace the record the view
// was taken from). It looks at the disk.
std::string ProposedViewName(const std::string& directory, double startTime);
using ProposeViewNameFn = std::function<std::string(const std::string& directory, double startTime)>;

// What the disk says of the file a manual save would write (it looks at the
// disk): why it is no regular file (a FIFO, a device, a directory), else
// whether a file by that name exists.
struct ManualSaveTarget {
  std::string refusal;
  bool exists = false;
};
ManualSaveTarget LookAtManualSaveTarget(const std::string& path);

// PrepareManualSave's first half: the data copied, the name (for a current
// view `proposeViewName`'s) and comment asked; the job with its path, or
// the outcome when nothing is to be written. It touches no disk but
// through `proposeViewName`.
std::variant<ManualSaveOutcome, ManualSaveJob> AskManualSave(const AppState& state, ManualSaveKind kind,
                                                             const std::string& directory, double now,
                                                             const AskFileInfoFn& ask,
                                                             const ProposeViewNameFn& proposeViewName);
// Its second half, with what the disk said of the job's file: a name that
// is no regular file refused, an existing file's replacement asked; the job
// when it is to be written, else the outcome.
std::variant<ManualSaveOutcome, ManualSaveJob> SettleManualSave(ManualSaveJob job, const ManualSaveTarget& target,
                                                                platform::UiHost& ui);
// The status text and run-log line of a manual save whose file's directory
// has not answered the look at the file in time (a hung share): the save is
// carried out when it answers; and of one refused because an earlier look
// into the same file is still unanswered.
std::string ManualSaveWaitingText(const std::string& shown);
std::string ManualSaveUnansweredText(const std::string& shown);
// SaveManualRecord's writing (a thread of its own may do it): the file
// written, the save directory pruned through `indexes`, and the outcome.
ManualSaveOutcome WriteManualSave(const ManualSaveJob& job, RecordFileIndexes& indexes);

}  // namespace quelvar
