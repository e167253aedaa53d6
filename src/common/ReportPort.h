#pragma once

#include <string>

namespace quelvar {

// Where a controller reports to the user: the run log and the message
// panel. Every controller's port to the main window extends it (virtually,
// so the window that implements several ports holds one), and the window
// implements it once.
class ReportPort {
 public:
  virtual ~ReportPort() = default;

  // A line (or lines, "\r\n" inside) appended to the run log.
  virtual void AppendRunLog(const std::string& line) = 0;
  // A message for the message panel, shown at the next interface tick.
  virtual void PostStatusText(const std::string& text) = 0;
};

}  // namespace quelvar
