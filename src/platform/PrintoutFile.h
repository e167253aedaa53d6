#pragma once

#include <string>

#include "platform/PrintTarget.h"

namespace quelvar::platform {

// Where a held print job's file went, or why it did not.
struct PrintoutWritten {
  bool ok = false;
  std::string file;    // the file written; on failure the one tried
  std::string reason;  // the writer's reason on failure
};

// The name a job's own file takes in the k-th place: "<stem>.pdf" first,
// then "<stem>-2.pdf" and so on, so that two jobs of one second each get a
// file.
std::string PrintoutNameAt(const std::string& firstName, int k);

// The most names a job's own file tries before it fails.
inline constexpr int kPrintoutNames = 999;

// Writes a held job's file whole or not at all. A job's own file
// (`newName`) never replaces one: it takes the first free of its names in
// its directory. A file the user chose is replaced, unless something other
// than a regular file is in its place. Blocks on the disk: run it off the
// GUI thread.
PrintoutWritten WritePrintoutFile(const PrintTarget::HeldFile& held);

}  // namespace quelvar::platform
