#pragma once

namespace quelvar::platform {

// Calls to the operating system whose failure a test brings about where no
// file can: root opens a file of mode 000 and writes into a directory of
// mode 555, and the tests run as root too.
enum class FileCall {
  OpenToRead,              // a file opened for reading (ReadOnlyFile, the registry's files)
  CreateTemporary,         // the temporary file an atomic write begins with
  ReplaceTarget,           // the rename that puts a finished temporary file over its target
  RenameWithoutReplacing,  // renameat2(RENAME_NOREPLACE); failing with EINVAL, as on NFS, takes link() + unlink()
  WatchDirectory,          // inotify_add_watch of a save directory (ENOSPC: the watches of the user all taken)
};

// While it lives, the next call of `call` fails with `err` without being
// made, as if the system had refused it. Tests only; one at a time.
class FailNextCall {
 public:
  FailNextCall(FileCall call, int err);
  ~FailNextCall();
  FailNextCall(const FailNextCall&) = delete;
  FailNextCall& operator=(const FailNextCall&) = delete;
  // Whether the call was reached and failed.
  bool Happened() const;
};

// For the implementations, just before the call: true, with errno set, when
// this call is to fail.
bool CallFailsForTesting(FileCall call);

}  // namespace quelvar::platform
