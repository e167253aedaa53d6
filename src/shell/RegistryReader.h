#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/StorableText.h"
#include "platform/RegistryKey.h"

namespace quelvar {

// Reads the values of one settings key, each with its own default.
class RegistryReader {
 public:
  // `refusals` (optional) collects the messages of stored texts refused by
  // GbkTextOr.
  RegistryReader(platform::RegistryStore& store, std::string key, std::vector<std::string>* refusals = nullptr)
      : key_(store, std::move(key)), refusals_(refusals) {}

  int32_t Int(std::string_view name, int32_t fallback) const { return key_.ReadInteger(name).value_or(fallback); }
  // Floats are stored as doubles and held as floats. A double beyond the
  // float's range becomes an infinity of its sign (a plain conversion would
  // be undefined), which the callers' bounds then handle like any other.
  float Float(std::string_view name, float fallback) const {
    const auto v = key_.ReadDouble(name);
    if (!v) return fallback;
    if (std::isfinite(*v) && std::fabs(*v) > std::numeric_limits<float>::max()) {
      return std::signbit(*v) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(*v);
  }
  std::string Text(std::string_view name, const std::string& fallback) const {
    return key_.ReadString(name).value_or(fallback);
  }
  // An empty stored text takes the fallback too.
  std::string TextOr(std::string_view name, const std::string& fallback) const {
    std::string v = Text(name, {});
    return v.empty() ? fallback : v;
  }
  // A text kept in a GBK field once loaded: a stored text with a character
  // GBK cannot hold (the tree is UTF-8, so "m²" can be in it) is refused by
  // `field`'s name and the fallback kept, so it is never held, shown or
  // written back with '?' in it.
  std::string GbkTextOr(std::string_view name, const std::string& fallback, std::string_view field) const {
    std::string v = TextOr(name, fallback);
    std::string refusal = UnstorableTextMessage(field, v);
    if (refusal.empty()) return v;
    if (refusals_)
      refusals_->push_back(refusal + "；设置中的 " + std::string(name) + " 未读入，仍用 '" + fallback + "'");
    return fallback;
  }
  platform::RegistryKey& Key() { return key_; }

  // A stored value the load refused (it took its default instead), worded
  // as the dialogs refuse a field; the loads hand them on for the run log.
  void Refuse(const std::string& refusal) const { Refuse(refusal, "；设置中的值未读入，已改用缺省值"); }
  // The same with what follows from the refusal.
  void Refuse(const std::string& refusal, std::string_view consequence) const {
    if (refusals_) refusals_->push_back(refusal + std::string(consequence));
  }

 private:
  platform::RegistryKey key_;
  std::vector<std::string>* refusals_;
};

// Per-item value names: the name followed by the item number ("AName3").
inline std::string Item(std::string_view name, int i) { return std::string(name) + std::to_string(i); }
// Per-algorithm sub-items: "Channel3_1".
inline std::string SubItem(std::string_view name, int i, int j) { return Item(name, i) + "_" + std::to_string(j); }

}  // namespace quelvar
