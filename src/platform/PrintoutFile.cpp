/*
 * Writes a held print job's bytes either atomically over the chosen path or into the first free
 * numbered name in its directory.
 */
#include "platform/PrintoutFile.h"

#include <filesystem>
#include <span>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/RegularFileTarget.h"

namespace quelvar::platform {

std::string PrintoutNameAt(const std::string& firstName, int k) {
  if (k <= 0) return firstName;
  const std::filesystem::path name(firstName);
  // k counts from 0, so k = 1 turns report.pdf into report-2.pdf.
  return name.stem().string() + "-" + std::to_string(k + 1) + name.extension().string();
}

PrintoutWritten WritePrintoutFile(const PrintTarget::HeldFile& held) {
  PrintoutWritten out;
  out.file = held.path;
  const std::filesystem::path path(held.path);
  if (!held.newName) {
    if (IsNotRegularFile(path)) {
      out.reason = kNotRegularFileReason;
      return out;
    }
    out.ok = WriteUserFileAtomically(path, held.bytes, out.reason);
    return out;
  }
  const std::string first = path.filename().string();
  const std::string_view bytes[] = {held.bytes};
  std::string published;
  out.ok = CreateFileAtomically(
      path.parent_path(), [&first](int k) { return PrintoutNameAt(first, k); }, kPrintoutNames,
      std::span<const std::string_view>(bytes), published, out.reason);
  // When a name is reported, the result names that file, which may be a numbered one.
  if (!published.empty()) out.file = (path.parent_path() / published).string();
  return out;
}

}  // namespace quelvar::platform
