#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar {

class RecordFileNamer;

// A record draft is a record file written whole under its record's name
// followed by ".tmp-<pid>-<n>", waiting for its turn to be named
// (RecordWriter). A writer killed in that wait (a kill, a power loss) leaves
// a complete record under the draft's name.
bool IsRecordDraftBase(std::string_view base);

// What became of a draft a killed writer left.
struct RecoveredDraft {
  enum class Outcome {
    Named,         // it passed the record-file check and is a record now
    Removed,       // it failed the check (cut off mid-write) and was removed
    Kept,          // it could not be named, or not removed: it stays as it is
    AlreadyNamed,  // it was a record already (a kill in a publication by link()): its temporary name was removed
  };
  std::string draft;  // the draft's name
  Outcome outcome = Outcome::Kept;
  std::string fileName;  // Named, AlreadyNamed: the record's name
  std::string reason;    // Removed, Kept: why
};

// Run at start-up, before this process writes any record: every record
// draft in `directory` whose writer is gone becomes a record named as
// RecordFileNamer names it (the drafts in the order their records started),
// or is removed when it fails the record-file check; one that is a record
// already (the same file under a record's name) loses its temporary name
// alone, so that no record is published twice. A writer at work holds
// a lock on its draft from before the draft's name exists until the draft
// is named or removed, and a locked draft is left alone, whatever the number
// in its name says (two containers may both run the program as process 1 on
// one directory). The number is a hint only: an unlocked draft under this
// process's own number is an earlier process's (the program as process 1 in
// a container, a machine that starts it at boot and repeats numbers), since
// this one has written none yet. Only drafts are touched: a user's file
// whose name merely ends in ".tmp-<digits>-<digits>" is left alone.
std::vector<RecoveredDraft> RecoverRecordDrafts(const std::string& directory);
// The same, off the window's thread (a task of the record writer, which
// names the run's records after these): named by `namer`, each draft told to
// `each` as it is done, and stopping before the next draft once `stop` says
// so (the program is ending: the drafts not reached stay for the next start).
// Only the drafts found when it starts are touched.
void RecoverRecordDrafts(const std::string& directory, RecordFileNamer& namer, const std::function<bool()>& stop,
                         const std::function<void(const RecoveredDraft&)>& each);

// The run log's line for a draft.
std::string RecoveredDraftLogText(const RecoveredDraft& draft);

}  // namespace quelvar
