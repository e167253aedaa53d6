#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryValue.h"

namespace quelvar::platform {

// The settings store the program keeps under HKEY_LOCAL_MACHINE. Key paths look like
// "\SOFTWARE\QuelvarTorque\Color". Values live only in application trees, i.e. at or below
// "\SOFTWARE\<App>"; "\SOFTWARE" itself lists the trees and holds no values, and nothing
// exists outside it. Reads that fail (missing value, other type, other size) give nullopt
// so the caller takes its own default.
//
// A change outside a batch is saved at once and its call returns false when that save
// is refused (the change stays in memory and is saved again later). A store that writes
// on a thread of its own (FileRegistry) only hands the tree's text over: a failure of
// the disk is found later, added to the problems and told through the problem notice.
// Not thread-safe, but for the problems and their notice.
class RegistryStore {
 public:
  virtual ~RegistryStore() = default;

  // Creates the key and all its parents; true when it exists afterwards and is saved.
  virtual bool CreateKey(std::string_view key) = 0;
  virtual bool KeyExists(std::string_view key) = 0;
  // Deletes the key with everything below it; deleting "\SOFTWARE\<App>" drops the tree.
  virtual bool DeleteKey(std::string_view key) = 0;
  // Subkeys in case-insensitive order; values in the order of their first write.
  virtual std::vector<std::string> SubkeyNames(std::string_view key) = 0;
  virtual std::vector<std::string> ValueNames(std::string_view key) = 0;
  virtual bool DeleteValue(std::string_view key, std::string_view name) = 0;

  virtual std::optional<RegistryValue> ReadValue(std::string_view key, std::string_view name) = 0;
  // Creates the key when missing; a value of another type under this name is replaced.
  virtual bool WriteValue(std::string_view key, std::string_view name, RegistryValue value) = 0;

  // Saves every changed tree and waits until every save handed over is on disk; false
  // when any failed (the problems say why). It waits on the disk: for the program's
  // end and for tests, never for the window while it runs.
  virtual bool Flush() = 0;
  // Saves every changed tree without waiting on the disk where the store has a writer
  // of its own (else as Flush); false when a save was refused at once.
  virtual bool SaveChanges() { return Flush(); }

  // Between the first BeginUpdate and its matching EndUpdate changes are only kept in
  // memory; the outermost EndUpdate saves them (SaveChanges) and returns whether that
  // was taken. An EndUpdate without its BeginUpdate does nothing and returns false.
  void BeginUpdate() { ++batchDepth_; }
  bool EndUpdate();

  // Messages about damaged files and failed saves, for the run log; taking clears them.
  // Any thread.
  std::vector<std::string> TakeProblems();
  // Called, on the thread that found it, for a problem found after the call that caused
  // it returned (a save that failed on the settings writer): the owner posts itself a
  // call that takes and says the problems. Once SetProblemNotice returns, the notice
  // it replaced is neither running nor called again.
  void SetProblemNotice(std::function<void()> notice);

  std::optional<std::int32_t> ReadInt32(std::string_view key, std::string_view name);
  std::optional<double> ReadDouble(std::string_view key, std::string_view name);
  std::optional<std::string> ReadString(std::string_view key, std::string_view name);
  // A binary of exactly `size` bytes.
  std::optional<RegistryBytes> ReadBinary(std::string_view key, std::string_view name, std::size_t size);
  // A binary of any size.
  std::optional<RegistryBytes> ReadBinary(std::string_view key, std::string_view name);

  bool WriteInt32(std::string_view key, std::string_view name, std::int32_t value);
  bool WriteDouble(std::string_view key, std::string_view name, double value);
  bool WriteString(std::string_view key, std::string_view name, std::string_view value);
  bool WriteBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> value);

 protected:
  bool InBatch() const { return batchDepth_ > 0; }
  // Skips a message that is already waiting, so a repeating failure is logged once.
  // Any thread.
  void AddProblem(std::string message);
  // AddProblem, then the problem notice.
  void AddLateProblem(std::string message);

 private:
  int batchDepth_ = 0;
  std::mutex problemsMutex_;
  std::vector<std::string> problems_;
  std::mutex noticeMutex_;  // held while the notice runs, so replacing it waits for that
  std::function<void()> notice_;
};

// Holds a batch open for its lifetime.
class RegistryBatch {
 public:
  explicit RegistryBatch(RegistryStore& store) : store_(store) { store_.BeginUpdate(); }
  ~RegistryBatch() { store_.EndUpdate(); }
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;

 private:
  RegistryStore& store_;
};

}  // namespace quelvar::platform
