#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/GbkText.h"
#include "platform/RegistryKey.h"
#include "shell/RegistryReader.h"

namespace quelvar {

// What a load takes for a missing value: the field's current value, or a
// number or text of its own.
struct Fallback {
  bool keep = true;
  int32_t integer = 0;
  float real = 0.0f;
  const char* text = "";
};
inline constexpr Fallback kKeep{};
constexpr Fallback Or(int32_t value) { return {false, value, 0.0f, ""}; }
constexpr Fallback Or(float value) { return {false, 0, value, ""}; }
constexpr Fallback Or(const char* value) { return {false, 0, 0.0f, value}; }

// The range a loaded integer is brought into.
struct Bounds {
  int32_t low = std::numeric_limits<int32_t>::min();
  int32_t high = std::numeric_limits<int32_t>::max();
};
constexpr Bounds AtLeast(int32_t low) { return {low, std::numeric_limits<int32_t>::max()}; }

// One value of a settings key, described once for the load and the save: a
// field of `Owner` stored as an integer, a double (floats) or a text.
template <class Owner>
struct StoredValue {
  using Field =
      std::variant<int32_t Owner::*, uint16_t Owner::*, uint32_t Owner::*, float Owner::*, std::string Owner::*>;
  const char* name;
  Field field;
  Fallback fallback = kKeep;
  Bounds bounds = {};
  size_t textBytes = 0;            // a loaded text is cut to this many stored bytes; 0 keeps it whole
  const char* loadName = nullptr;  // the load's spelling where it differs from the save's
  // A text kept in a GBK field: its name in a refusal, '#' standing for the
  // item number ("通道#单位"); a text GBK cannot hold is refused on load.
  const char* gbkField = nullptr;
};

namespace stored_values {

// Table entries of a table's item `index` carry the item number ("AName3").
inline std::string ValueName(const char* name, int index) { return index < 0 ? std::string(name) : Item(name, index); }

inline std::string FieldName(std::string_view label, int index) {
  std::string field(label);
  const size_t at = field.find('#');
  if (at != std::string::npos) field.replace(at, 1, index < 0 ? std::string() : std::to_string(index));
  return field;
}

template <class Owner>
void Load(const RegistryReader& r, const StoredValue<Owner>& v, Owner& owner, int index) {
  const std::string name = ValueName(v.loadName ? v.loadName : v.name, index);
  std::visit(
      [&](auto member) {
        auto& field = owner.*member;
        using T = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::string>) {
          const std::string fallback = v.fallback.keep ? field : std::string(v.fallback.text);
          std::string text =
              v.gbkField ? r.GbkTextOr(name, fallback, FieldName(v.gbkField, index)) : r.TextOr(name, fallback);
          field = v.textBytes ? platform::FitGbk(text, v.textBytes) : std::move(text);
        } else if constexpr (std::is_same_v<T, float>) {
          field = r.Float(name, v.fallback.keep ? field : v.fallback.real);
        } else {
          const int32_t fallback = v.fallback.keep ? static_cast<int32_t>(field) : v.fallback.integer;
          field = static_cast<T>(std::clamp(r.Int(name, fallback), v.bounds.low, v.bounds.high));
        }
      },
      v.field);
}

template <class Owner>
void Save(platform::RegistryKey& k, const StoredValue<Owner>& v, const Owner& owner, int index) {
  const std::string name = ValueName(v.name, index);
  std::visit(
      [&](auto member) {
        const auto& field = owner.*member;
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::string>) {
          k.WriteString(name, field);
        } else if constexpr (std::is_same_v<T, float>) {
          k.WriteDouble(name, field);
        } else {
          k.WriteInteger(name, static_cast<int32_t>(field));
        }
      },
      v.field);
}

}  // namespace stored_values

// Both directions over one table, in its order; `index` >= 0 names the
// values of one table item.
template <class Owner, size_t N>
void LoadValues(const RegistryReader& r, const StoredValue<Owner> (&table)[N], Owner& owner, int index = -1) {
  for (const StoredValue<Owner>& v : table) stored_values::Load(r, v, owner, index);
}

template <class Owner, size_t N>
void SaveValues(platform::RegistryKey& k, const StoredValue<Owner> (&table)[N], const Owner& owner, int index = -1) {
  for (const StoredValue<Owner>& v : table) stored_values::Save(k, v, owner, index);
}

// The same, leaving the stored entries `keep(field)` names as they are.
template <class Owner, size_t N, class Keep>
void SaveValuesExcept(platform::RegistryKey& k, const StoredValue<Owner> (&table)[N], const Owner& owner, int index,
                      const Keep& keep) {
  for (const StoredValue<Owner>& v : table) {
    if (!keep(v.field)) stored_values::Save(k, v, owner, index);
  }
}

}  // namespace quelvar
