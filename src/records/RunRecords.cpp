/*
 * Keeps, per directory, the record names written with a rising sequence number; In takes a
 * snapshot of one directory with the number it reached, and KeepOnly later drops names from that
 * snapshot's range that a directory listing no longer shows.
 */
#include "records/RunRecords.h"

#include <filesystem>

namespace quelvar {

std::string RunRecords::Key(const std::string& directory) {
  // "/dir", "/dir/" and "/a/../dir" are one directory.
  std::filesystem::path path = std::filesystem::path(directory).lexically_normal();
  // lexically_normal leaves "/dir/" with an empty filename; its parent "/dir" is the key, while
  // the root "/" stays as it is.
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
  return path.string();
}

void RunRecords::Wrote(const std::string& directory, const std::string& name) {
  std::lock_guard lock(mutex_);
  // A name written again gets the newer number, so a later KeepOnly keeps it.
  written_[Key(directory)][name] = next_++;
}

RunRecords::Written RunRecords::In(const std::string& directory) const {
  std::lock_guard lock(mutex_);
  Written taken;
  taken.upTo = next_;
  if (const auto it = written_.find(Key(directory)); it != written_.end()) taken.order = it->second;
  return taken;
}

void RunRecords::KeepOnly(const std::string& directory, const Written& taken, const std::set<std::string>& present) {
  std::lock_guard lock(mutex_);
  const auto it = written_.find(Key(directory));
  if (it == written_.end()) return;
  // A name written since `taken` was listed after the listing that made `present`.
  std::erase_if(it->second,
                [&](const auto& entry) { return entry.second < taken.upTo && !present.count(entry.first); });
  // An emptied directory is erased, so In returns an empty order for it.
  if (it->second.empty()) written_.erase(it);
}

}  // namespace quelvar
