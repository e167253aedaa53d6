#pragma once

#include <cstdint>
#include <memory>

#include "acquisition/ChannelLayout.h"
#include "records/RecordFile.h"
#include "records/record_file_support.h"

namespace quelvar::test {

// The configuration a replayable record was made under: two analog channels
// on two lines, ten rows a block, laid out as a start lays it out.
inline LiveConfig ReplayableConfig() {
  LiveConfig live;
  live.Analog_Num = 2;
  live.Total_Line = 2;
  for (auto& line : live.LineTable) line.APhaseNum = 1;
  live.NumSamp = 10;
  live.ChannelRate = 1000.0f;
  SampleLayout layout;
  ComputeChannelLayout(live, layout, 0, true, {});
  return live;
}

// A record of `blocks` zero blocks the virtual card can replay: its header
// fits the layout its own configuration gives.
inline RecordPackage ReplayablePackage(int32_t blocks) {
  auto config = std::make_unique<ConfigRecord>();
  BuildConfigRecord(ReplayableConfig(), ConfigBuildExtras{}, *config);
  return PackageUnder(*config, blocks);
}

}  // namespace quelvar::test
