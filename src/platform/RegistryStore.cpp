/*
 * Implements the non-virtual half of RegistryStore: batch depth counting, the problem list with
 * its notice, and typed helpers over the subclass's ReadValue and WriteValue. Typed reads go
 * through As, which gives nullopt for a missing value or one holding another alternative, so a
 * value of the wrong type reads as absent. An int32 is stored as a uint32 with the same bits. A
 * double is stored as an 8-byte binary with the least significant byte first, whatever the host
 * byte order.
 */
#include "platform/RegistryStore.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace quelvar::platform {

namespace {

constexpr std::size_t kDoubleSize = 8;

template <typename T>
std::optional<T> As(std::optional<RegistryValue> value) {
  if (!value) return std::nullopt;
  // Moves the held alternative out of the by-value copy.
  if (T* typed = std::get_if<T>(&*value)) return std::move(*typed);
  return std::nullopt;
}

}  // namespace

bool RegistryStore::EndUpdate() {
  // An unmatched EndUpdate leaves the depth at 0 and saves nothing.
  if (batchDepth_ == 0) return false;
  // For nested batches, going from depth 2 to 1 returns true unsaved; only going from 1 to 0 calls
  // SaveChanges.
  if (--batchDepth_ > 0) return true;
  return SaveChanges();
}

std::vector<std::string> RegistryStore::TakeProblems() {
  const std::lock_guard lock(problemsMutex_);
  // Swaps the list out under the lock, so a problem added concurrently lands either in this result
  // or in the next one.
  return std::exchange(problems_, {});
}

void RegistryStore::SetProblemNotice(std::function<void()> notice) {
  const std::lock_guard lock(noticeMutex_);
  notice_ = std::move(notice);
}

void RegistryStore::AddProblem(std::string message) {
  const std::lock_guard lock(problemsMutex_);
  // Only messages still waiting are compared, so a message repeated after TakeProblems is added
  // again.
  if (std::find(problems_.begin(), problems_.end(), message) == problems_.end()) {
    problems_.push_back(std::move(message));
  }
}

void RegistryStore::AddLateProblem(std::string message) {
  AddProblem(std::move(message));
  // problemsMutex_ was already released inside AddProblem, so the notice can call TakeProblems
  // without deadlocking.
  const std::lock_guard lock(noticeMutex_);
  if (notice_) notice_();
}

std::optional<std::int32_t> RegistryStore::ReadInt32(std::string_view key, std::string_view name) {
  const auto dword = As<std::uint32_t>(ReadValue(key, name));
  if (!dword) return std::nullopt;
  // Same bits reinterpreted: a stored 0xFFFFFFFF reads back as -1.
  return static_cast<std::int32_t>(*dword);
}

std::optional<double> RegistryStore::ReadDouble(std::string_view key, std::string_view name) {
  const auto bytes = ReadBinary(key, name, kDoubleSize);
  if (!bytes) return std::nullopt;
  std::uint64_t bits = 0;
  // Byte i fills bits 8*i to 8*i+7; for example, bytes 00 00 00 00 00 00 F0 3F give
  // 0x3FF0000000000000, which is 1.0.
  for (std::size_t i = 0; i < kDoubleSize; ++i) bits |= std::uint64_t{(*bytes)[i]} << (8 * i);
  return std::bit_cast<double>(bits);
}

std::optional<std::string> RegistryStore::ReadString(std::string_view key, std::string_view name) {
  return As<std::string>(ReadValue(key, name));
}

std::optional<RegistryBytes> RegistryStore::ReadBinary(std::string_view key, std::string_view name, std::size_t size) {
  auto bytes = ReadBinary(key, name);
  // A binary of any other length gives nullopt, so ReadDouble rejects, say, a 4-byte value.
  if (!bytes || bytes->size() != size) return std::nullopt;
  return bytes;
}

std::optional<RegistryBytes> RegistryStore::ReadBinary(std::string_view key, std::string_view name) {
  return As<RegistryBytes>(ReadValue(key, name));
}

bool RegistryStore::WriteInt32(std::string_view key, std::string_view name, std::int32_t value) {
  // -1 is stored as 0xFFFFFFFF, which ReadInt32 turns back into -1.
  return WriteValue(key, name, RegistryValue(std::in_place_index<0>, static_cast<std::uint32_t>(value)));
}

bool RegistryStore::WriteDouble(std::string_view key, std::string_view name, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  RegistryBytes bytes(kDoubleSize);
  // Mirror of ReadDouble: the least significant byte of the bits goes first.
  for (std::size_t i = 0; i < kDoubleSize; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return WriteValue(key, name, RegistryValue(std::move(bytes)));
}

bool RegistryStore::WriteString(std::string_view key, std::string_view name, std::string_view value) {
  return WriteValue(key, name, RegistryValue(std::string(value)));
}

bool RegistryStore::WriteBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> value) {
  return WriteValue(key, name, RegistryValue(RegistryBytes(value.begin(), value.end())));
}

}  // namespace quelvar::platform
