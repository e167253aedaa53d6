#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/MemoryRegistry.h"

namespace quelvar::test {

// A value as one line of text: its type and its exact content. Short binaries
// (doubles are eight bytes) show every byte; long ones their size and an
// FNV-1a hash of their bytes.
inline std::string ValueText(const platform::RegistryValue& value) {
  if (const auto* dword = std::get_if<uint32_t>(&value)) return "dword|" + std::to_string(static_cast<int32_t>(*dword));
  if (const auto* text = std::get_if<std::string>(&value)) return "string|" + *text;
  const auto& bytes = std::get<platform::RegistryBytes>(value);
  char hex[4];
  std::string out = "binary|";
  if (bytes.size() <= 16) {
    for (uint8_t b : bytes) {
      std::snprintf(hex, sizeof hex, "%02x", b);
      out += hex;
    }
    return out;
  }
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
  return out + std::to_string(bytes.size()) + " bytes fnv " + digest;
}

// A store in memory that also keeps every write in the order it came, as
// "key|name|type|value" with the key relative to `root`.
class RecordingRegistry final : public platform::RegistryStore {
 public:
  explicit RecordingRegistry(std::string root) : root_(std::move(root)) {}

  std::vector<std::string> writes;

  bool CreateKey(std::string_view key) override { return inner_.CreateKey(key); }
  bool KeyExists(std::string_view key) override { return inner_.KeyExists(key); }
  bool DeleteKey(std::string_view key) override { return inner_.DeleteKey(key); }
  std::vector<std::string> SubkeyNames(std::string_view key) override { return inner_.SubkeyNames(key); }
  std::vector<std::string> ValueNames(std::string_view key) override { return inner_.ValueNames(key); }
  bool DeleteValue(std::string_view key, std::string_view name) override { return inner_.DeleteValue(key, name); }
  std::optional<platform::RegistryValue> ReadValue(std::string_view key, std::string_view name) override {
    return inner_.ReadValue(key, name);
  }
  bool WriteValue(std::string_view key, std::string_view name, platform::RegistryValue value) override {
    std::string_view relative = key;
    if (relative.starts_with(root_)) relative.remove_prefix(root_.size());
    writes.push_back(std::string(relative) + "|" + std::string(name) + "|" + ValueText(value));
    return inner_.WriteValue(key, name, std::move(value));
  }
  bool Flush() override { return inner_.Flush(); }

 private:
  std::string root_;
  platform::MemoryRegistry inner_;
};

}  // namespace quelvar::test
