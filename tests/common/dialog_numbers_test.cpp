/*
 * Tests how dialogs read and show real numbers. ParseDialogReal takes only signed decimal or
 * exponent text and gives nullopt for anything else. ExactRealText and ShownReal must produce text
 * that reads back to the exact stored double.
 */
#include <gtest/gtest.h>

#include <optional>

#include "common/DialogNumbers.h"

namespace {

using namespace quelvar;

// Comma decimals, hex, inf, nan, a doubled sign and a bare exponent are refused, and so is 1e400
// because it overflows a double.
TEST(DialogNumbers, RealNumbersInDecimalFormOnly) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"1.5", 1.5},          {" -2.5e3 ", -2500.0},   {"+7", 7.0},           {".5", 0.5},
      {"5.", 5.0},           {"1E-2", 0.01},          {"", std::nullopt},    {" ", std::nullopt},
      {"1,5", std::nullopt}, {"inf", std::nullopt},   {"nan", std::nullopt}, {"0x10", std::nullopt},
      {"+-1", std::nullopt}, {"1e400", std::nullopt}, {"1-2", std::nullopt}, {"e5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDialogReal(c.text), c.value) << '"' << c.text << '"';
}

TEST(DialogNumbers, ShownRealsReadBackToTheStoredValue) {
  const double values[] = {1e-7, 4e-5, 2e-5, 0.004, 123456.789, -0.1, 0.0, 1.0 / 3.0, -2.5e300, 5e-324, 0.1 + 0.2};
  for (const double value : values) {
    const std::string text = ExactRealText(value);
    EXPECT_EQ(ParseDialogReal(text), value) << text;
  }
  EXPECT_EQ(ExactRealText(0.004), "0.004");
  EXPECT_EQ(ExactRealText(123456.789), "123456.789");
  EXPECT_EQ(ExactRealText(1e-7), "1E-7");
}

// The fixed text is kept only when it parses back to the value. "0.0000" does not give back 4e-5,
// so the exact text replaces it.
TEST(DialogNumbers, FixedTextKeptOnlyWhereItReadsBack) {
  EXPECT_EQ(ShownReal(0.5, "0.5000"), "0.5000");
  EXPECT_EQ(ShownReal(4e-5, "0.0000"), "0.00004");
  EXPECT_EQ(ShownReal(0.004, "0.00"), "0.004");
}

}  // namespace
