#pragma once

#include <cstdint>
#include <optional>

namespace quelvar::platform {

// How many more files the process may open now: its soft descriptor limit
// less the descriptors it holds. 0 when it cannot open even the listing of
// its descriptors; nothing when the figures cannot be had at all.
std::optional<int64_t> FreeFileDescriptors();

}  // namespace quelvar::platform
