#pragma once

#include <optional>
#include <string>

#include "common/AppState.h"

namespace quelvar {

// A record's compressed tail needs whole groups in every block: with a ratio
// that does not divide NumSamp each record is written without it (and the
// run log says so once per record). After a start's preparation (the ratio
// in force), the warning for the status bar when some record of this run
// asks for a tail: the manual record (CompressFaultBlockNum), an armed switch
// input or trigger algorithm with a compressed-record time. Nothing otherwise.
std::optional<std::string> CompressedTailWarning(const AppState& state);

// The same for the recorder-settings dialog, which knows only the manual
// record's compressed blocks: names the dialog's fields.
std::optional<std::string> CompressRatioFieldWarning(int32_t compressRatio, int32_t numSamp,
                                                     int32_t compressFaultBlocks);

}  // namespace quelvar
