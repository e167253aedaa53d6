#pragma once

#include <string>
#include <vector>

#include "platform/qt/QtPrintTarget.h"

namespace quelvar::test {

// The system's printer list as the program sees it, for one scope: what
// depends on whether a printer exists runs the same on every machine.
class SystemPrintersForTest {
 public:
  explicit SystemPrintersForTest(std::vector<std::string> names) {
    platform::QtPrintTarget::SetSystemPrintersForTesting(std::move(names));
  }
  ~SystemPrintersForTest() { platform::QtPrintTarget::SetSystemPrintersForTesting(std::nullopt); }
  SystemPrintersForTest(const SystemPrintersForTest&) = delete;
  SystemPrintersForTest& operator=(const SystemPrintersForTest&) = delete;
};

}  // namespace quelvar::test
