/*
 * Tests the PID settings logic apart from the dialog. PidEditsOf turns a LiveConfig and a period
 * into the field texts. ApplyPidEdits reads edited texts back into the configuration, taking the
 * texts first shown as a baseline, and returns an empty string or a refusal that names the field.
 * PidPeriodMsOf derives the period from the sample rate, optionally through a driver function
 * giving the per-channel rate. PidBits compares the results bit for bit, so that -0 and NaN are
 * checked as well. Together the tests require that shown texts read back exactly, that untouched
 * fields keep every bit, and that one bad real stores nothing at all.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "setup/PidSettings.h"
#include "setup/pid_bits.h"

namespace {

using namespace quelvar;

// Integers are shown plainly, the base address in hex with at least three digits (0x2F gives
// "02F", 0x1A00 gives "1A00"), reals with four decimals, and the period from the second argument.
TEST(PidSettings, OpeningShowsIntegersHexAndFourDecimals) {
  LiveConfig c;
  c.PIDMode = 1;
  c.IOBaseDA = 0x2F;
  c.DABit = 12;
  c.DANumChn = 2;
  c.ADiChn = 3;
  c.DAiChn = 1;
  c.SV = 2.5f;
  c.M = -0.125f;
  c.Kp = 10.0f;
  c.DAEnable = 1;
  c.PIDEnable = 0;
  const PidEdits e = PidEditsOf(c, 0.4f);
  EXPECT_EQ(e.PIDMode, "1");
  EXPECT_EQ(e.IOBaseDA, "02F");  // at least three digits
  EXPECT_EQ(e.DABit, "12");
  EXPECT_EQ(e.DANumChn, "2");
  EXPECT_EQ(e.ADiChn, "3");
  EXPECT_EQ(e.DAiChn, "1");
  EXPECT_EQ(e.SV, "2.5000");
  EXPECT_EQ(e.M, "-0.1250");
  EXPECT_EQ(e.Kp, "10.0000");
  EXPECT_EQ(e.T, "0.4000");
  EXPECT_TRUE(e.DAEnable);
  EXPECT_FALSE(e.PIDEnable);
  c.IOBaseDA = 0x1A00;
  EXPECT_EQ(PidEditsOf(c, 1.0f).IOBaseDA, "1A00");
}

// Stored reals that no fallback equals, so a kept value shows.
LiveConfig StoredSettings() {
  LiveConfig c;
  c.SV = c.M = c.Kp = c.Ti = c.Td = 7.0f;
  return c;
}

// Each case edits a copy of the shown texts and applies it over StoredSettings. Examples of the
// clamps: channel 5 with a count of 2 becomes 1; a count of 0 becomes 1 with channel 0; base
// "12345" keeps 0x2345; DABit 65552 = 0x10010 keeps 16. Examples of the fallbacks: base 0x110,
// DABit 8, mode 1, reals 1.0, and 0 for an empty M.
TEST(PidSettings, OkReadsEachFieldWithItsFallbackAndClamp) {
  struct Case {
    const char* what;
    void (*edit)(PidEdits&);
    void (*check)(const LiveConfig&);
  };
  const Case cases[] = {
      {"DA channel beyond the count is the last one", [](PidEdits& e) { e.DAiChn = "5", e.DANumChn = "2"; },
       [](const LiveConfig& c) {
         EXPECT_EQ(c.DAiChn, 1);
         EXPECT_EQ(c.DANumChn, 2);
       }},
      {"no DA channels count as one", [](PidEdits& e) { e.DANumChn = "0", e.DAiChn = "3"; },
       [](const LiveConfig& c) {
         EXPECT_EQ(c.DANumChn, 1);
         EXPECT_EQ(c.DAiChn, 0);
       }},
      {"negative DA channel is 0", [](PidEdits& e) { e.DAiChn = "-4", e.DANumChn = "3"; },
       [](const LiveConfig& c) { EXPECT_EQ(c.DAiChn, 0); }},
      {"base address in hex", [](PidEdits& e) { e.IOBaseDA = "1A0"; },
       [](const LiveConfig& c) { EXPECT_EQ(c.IOBaseDA, 0x1A0); }},
      {"base address that is no hex", [](PidEdits& e) { e.IOBaseDA = "xyz"; },
       [](const LiveConfig& c) { EXPECT_EQ(c.IOBaseDA, 0x110); }},
      {"base address keeps its low 16 bits", [](PidEdits& e) { e.IOBaseDA = "12345"; },
       [](const LiveConfig& c) { EXPECT_EQ(c.IOBaseDA, 0x2345); }},
      {"bits keep their low 16 bits", [](PidEdits& e) { e.DABit = "65552"; },
       [](const LiveConfig& c) { EXPECT_EQ(c.DABit, 16); }},
      {"bits that are no number", [](PidEdits& e) { e.DABit = "twelve"; },
       [](const LiveConfig& c) { EXPECT_EQ(c.DABit, 8); }},
      {"empty initial output is 0", [](PidEdits& e) { e.M = ""; }, [](const LiveConfig& c) { EXPECT_EQ(c.M, 0.0f); }},
      {"mode stored as typed", [](PidEdits& e) { e.PIDMode = "7"; },
       [](const LiveConfig& c) { EXPECT_EQ(c.PIDMode, 7); }},
      {"mode that is no number is incremental", [](PidEdits& e) { e.PIDMode = "a"; },
       [](const LiveConfig& c) { EXPECT_EQ(c.PIDMode, 1); }},
      {"reals that are no number", [](PidEdits& e) { e.SV = e.Kp = e.Ti = e.Td = "?"; },
       [](const LiveConfig& c) {
         EXPECT_EQ(c.SV, 1.0f);
         EXPECT_EQ(c.Kp, 1.0f);
         EXPECT_EQ(c.Ti, 1.0f);
         EXPECT_EQ(c.Td, 1.0f);
       }},
      {"reals as typed", [](PidEdits& e) { e.SV = "2.25", e.Ti = "-3", e.Kp = "4e-5"; },
       [](const LiveConfig& c) {
         EXPECT_EQ(c.SV, 2.25f);
         EXPECT_EQ(c.Ti, -3.0f);
         EXPECT_EQ(c.Kp, 4e-5f);
         EXPECT_EQ(c.Td, 7.0f);  // untouched
       }},
      {"the check marks", [](PidEdits& e) { e.DAEnable = true, e.PIDEnable = true; },
       [](const LiveConfig& c) {
         EXPECT_EQ(c.DAEnable, 1);
         EXPECT_EQ(c.PIDEnable, 1);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LiveConfig c = StoredSettings();
    // The shown texts become the baseline, so fields that are left as shown, such as Td here, keep
    // their stored 7.0.
    const PidEdits shown = PidEditsOf(c, 1.0f);
    PidEdits e = shown;
    k.edit(e);
    // An empty string means the edits were accepted.
    EXPECT_EQ(ApplyPidEdits(e, shown, c), "");
    k.check(c);
  }
}

using test::PidBits;

// Reals are shown so that they parse back to the same float: very small values in E notation, 4e-5
// with enough decimals, and the others with four decimals or more as needed, as in 123456.7891.
// Extreme floats only have to read back.
TEST(PidSettings, RealsAreShownSoTheyReadBackExactly) {
  struct Case {
    float value;
    const char* shown;  // nullptr: only that it reads back
  } cases[] = {
      {1e-7f, "1E-7"},
      {4e-5f, "0.00004"},
      {2e-5f, "0.00002"},
      {0.004f, "0.0040"},
      {123456.789f, "123456.7891"},
      {-2.5f, "-2.5000"},
      {-3.3e-6f, "-3.3E-6"},
      {0.1f, "0.1000"},
      {0.0f, "0.0000"},
      {std::numeric_limits<float>::denorm_min(), nullptr},
      {std::numeric_limits<float>::max(), nullptr},
      {-std::numeric_limits<float>::max(), nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    LiveConfig c;
    c.SV = c.M = c.Kp = c.Ti = c.Td = k.value;
    const PidEdits e = PidEditsOf(c, 1.0f);
    if (k.shown != nullptr) {
      EXPECT_EQ(e.Kp, k.shown);
    }
    // Read as if typed: every text gives the stored value back.
    LiveConfig typed = c;
    // The reals start at 99 so that any field that was not actually read back still shows that
    // value.
    typed.SV = typed.M = typed.Kp = typed.Ti = typed.Td = 99.0f;
    // Passing an empty PidEdits as the baseline makes every text differ from it, so each field is
    // read as if typed.
    EXPECT_EQ(ApplyPidEdits(e, PidEdits{}, typed), "");
    EXPECT_EQ(PidBits(typed), PidBits(c));
  }
}

// When the edits equal the baseline, OK must keep each bit for values such as -0, NaN and
// infinity, as well as for integers like base 0xFFFF and ADiChn -1.
TEST(PidSettings, OkOverUntouchedFieldsKeepsEveryBit) {
  const float values[] = {1e-7f,
                          4e-5f,
                          0.004f,
                          123456.789f,
                          -2.5e-6f,
                          0.0f,
                          -0.0f,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()};
  for (const float v : values) {
    SCOPED_TRACE(v);
    LiveConfig c;
    c.PIDMode = 1;
    c.IOBaseDA = 0xFFFF;
    c.DABit = 16;
    c.DANumChn = 4;
    c.ADiChn = -1;
    c.DAiChn = 3;
    c.SV = c.M = c.Kp = c.Ti = c.Td = v;
    c.DAEnable = 1;
    c.PIDEnable = 1;
    const std::vector<uint32_t> before = PidBits(c);
    const PidEdits shown = PidEditsOf(c, 1.0f);
    EXPECT_EQ(ApplyPidEdits(shown, shown, c), "");
    EXPECT_EQ(PidBits(c), before);
  }
}

// Texts beyond the float range (its largest value is about 3.4e38) are refused with a message that
// names the field and quotes the text. The other changed fields, count 3, Td 0.5 and the PID check
// mark, are not stored either.
TEST(PidSettings, ARealNoFloatHoldsIsRefusedByNameAndNothingIsStored) {
  struct Case {
    std::string PidEdits::*field;
    const char* text;
    const char* refusal;
  } cases[] = {
      {&PidEdits::SV, "1e39", "被控量定值SV (V): '1e39' 不是有效的浮点数值"},
      {&PidEdits::M, "-4e38", "控制量初值M (V): '-4e38' 不是有效的浮点数值"},
      {&PidEdits::Kp, "1e300", "PID比例系数Kp: '1e300' 不是有效的浮点数值"},
      {&PidEdits::Ti, "3.5e38", "积分时间常数Ti (ms): '3.5e38' 不是有效的浮点数值"},
      {&PidEdits::Td, "1E40", "微分时间常数Td (ms): '1E40' 不是有效的浮点数值"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    LiveConfig c = StoredSettings();
    const PidEdits shown = PidEditsOf(c, 1.0f);
    PidEdits e = shown;
    e.DANumChn = "3";  // changed fields around the bad one are not stored either
    e.Td = "0.5";
    e.PIDEnable = true;
    // The member pointer picks which field the case makes bad.
    e.*k.field = k.text;
    const std::vector<uint32_t> before = PidBits(c);
    EXPECT_EQ(ApplyPidEdits(e, shown, c), k.refusal);
    EXPECT_EQ(PidBits(c), before);
  }
}

// Without a driver function the period is 1000 / FrqSamp ms. With one, it is called with the AD
// channels left, 8 - 2 = 6, and FrqSamp: 6000 / 6 = 1000 per second gives 1 ms. With OnlineResamp
// on, the period is multiplied by ResampNum, giving 4 ms.
TEST(PidSettings, TheSampleIntervalFollowsTheDriverRate) {
  LiveConfig c;
  c.Analog_Num = 8;
  c.DANumChn = 2;
  c.FrqSamp = 6000;
  // Without the driver entry: FrqSamp.
  EXPECT_FLOAT_EQ(PidPeriodMsOf(c, nullptr), 1000.0f / 6000.0f);
  // The driver's per-channel rate for the AD channels left (8 - 2).
  static int32_t askedChannels;
  // askedChannels is static so that the lambda can record its argument without a capture.
  const AdChannelFrqFn perChannel = [](int32_t analogNum, int32_t frqSamp) {
    askedChannels = analogNum;
    return static_cast<float>(frqSamp) / static_cast<float>(analogNum);
  };
  EXPECT_FLOAT_EQ(PidPeriodMsOf(c, perChannel), 1.0f);
  EXPECT_EQ(askedChannels, 6);
  c.OnlineResamp = 1;
  c.ResampNum = 4;
  EXPECT_FLOAT_EQ(PidPeriodMsOf(c, perChannel), 4.0f);
  // A rate that is negative, zero or no number counts as 1 per second.
  for (const AdChannelFrqFn bad :
       {AdChannelFrqFn([](int32_t, int32_t) { return -5.0f; }), AdChannelFrqFn([](int32_t, int32_t) { return 0.0f; }),
        AdChannelFrqFn([](int32_t, int32_t) { return std::nanf(""); })}) {
    // A rate that is negative, zero or NaN counts as 1 per second, which gives 1000 ms.
    EXPECT_FLOAT_EQ(PidPeriodMsOf(c, bad), 1000.0f);
  }
}

}  // namespace
