#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace quelvar::platform {

// A private, writable view of part of a file: its pages are read from the
// file when first touched, and what is written to them stays in this
// process's memory and never reaches the file. `extraBytes` zero bytes follow
// the file's part (also where the file ends there). The view outlives the
// file object it was made from.
//
// Another program may cut the file short while the view exists. The pages
// the file no longer covers would then end the process (SIGBUS) when read;
// instead a handler of our own puts a zero page in each one's place as it is
// touched, so every reader goes on, and the view reports the file changed.
// A page written here and lost with the file's tail reads zero too.
class PrivateFileView {
 public:
  PrivateFileView(void* mapping, size_t mappedBytes, uint8_t* data, size_t size, int fd, uint64_t fileEnd,
                  std::string path);
  ~PrivateFileView();
  PrivateFileView(const PrivateFileView&) = delete;
  PrivateFileView& operator=(const PrivateFileView&) = delete;
  uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }  // the file's part and the extra bytes
  const std::string& Path() const { return path_; }
  // True once the file is found shorter than the viewed part (now, or when
  // a lost page was touched): some of the view reads zeros in place of the
  // samples it had.
  bool FileChanged() const;
  bool Guarded() const { return guardSlot_ >= 0; }

 private:
  void* mapping_;
  size_t mappedBytes_;
  uint8_t* data_;
  size_t size_;
  int fd_;            // the file, kept open to see its length now
  uint64_t fileEnd_;  // where the viewed part ends in the file
  std::string path_;
  int guardSlot_ = -1;  // the handler's record of this view; -1 when unguarded
};

// A regular file opened for reading at 64-bit offsets. Anything else (a FIFO,
// a device, a directory) is refused at Open without blocking on it, so that a
// file check given such a path by a user or a directory listing cannot hang.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // False when the path cannot be opened or is not a regular file.
  bool Open(const std::string& path);
  // The file's length when it was opened.
  uint64_t Size() const { return size_; }
  // True when all `bytes` bytes at `offset` arrived; a short file is no error
  // to retry, so a partial read is simply false.
  bool ReadAt(uint64_t offset, void* out, size_t bytes) const;
  // Hands the open descriptor over to the caller (-1 when none is open);
  // the object is closed afterwards.
  int ReleaseDescriptor();
  // A private view of `bytes` bytes at `offset`, which must lie inside the
  // file as opened, with `extraBytes` zero bytes after them; null when the
  // part lies outside the file or the view cannot be made (also when no
  // guard is left for it: see PrivateFileView).
  std::unique_ptr<PrivateFileView> MapPrivate(uint64_t offset, uint64_t bytes, uint64_t extraBytes) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string path_;
};

}  // namespace quelvar::platform
