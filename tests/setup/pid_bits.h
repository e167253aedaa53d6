#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "common/LiveConfig.h"

namespace quelvar::test {

// The bits of the settings the PID dialog edits, so -0 and NaN compare too.
inline std::vector<uint32_t> PidBits(const LiveConfig& c) {
  return {static_cast<uint32_t>(c.PIDMode),
          c.IOBaseDA,
          c.DABit,
          static_cast<uint32_t>(c.DANumChn),
          static_cast<uint32_t>(c.ADiChn),
          static_cast<uint32_t>(c.DAiChn),
          std::bit_cast<uint32_t>(c.SV),
          std::bit_cast<uint32_t>(c.M),
          std::bit_cast<uint32_t>(c.Kp),
          std::bit_cast<uint32_t>(c.Ti),
          std::bit_cast<uint32_t>(c.Td),
          static_cast<uint32_t>(c.DAEnable),
          static_cast<uint32_t>(c.PIDEnable)};
}

}  // namespace quelvar::test
