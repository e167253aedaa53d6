/*
 * Runs each value test against every store type listed in StoreMakers through the EveryStore
 * fixture, so all stores must agree on how values are typed and read. A read gives an empty
 * optional when the value, key or tree is missing or when the stored type or size does not match,
 * and the settings code then uses its default. Writing a name again with another type replaces the
 * old value. RegistryKey wraps a store and a path and creates the key when it is constructed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/RegistryKey.h"
#include "registry_stores.h"

namespace quelvar::platform::test {
namespace {

template <typename Maker>
using RegistryValues = EveryStore<Maker>;
// TYPED_TEST_SUITE instantiates every TYPED_TEST below once for each maker type.
TYPED_TEST_SUITE(RegistryValues, StoreMakers);

constexpr const char* kValuesKey = "\\SOFTWARE\\QuelvarTorque\\Values";

// Reads that the settings code relies on to fall back to its default.
TYPED_TEST(RegistryValues, MissingOrMismatchedValuesReadAsFailure) {
  RegistryStore& s = this->store();
  ASSERT_TRUE(s.WriteInt32(kValuesKey, "Dword", 7));
  ASSERT_TRUE(s.WriteString(kValuesKey, "String", "7"));
  ASSERT_TRUE(s.WriteBinary(kValuesKey, "Bin4", RegistryBytes{1, 2, 3, 4}));
  // Nine zero bytes: one more than a double's eight.
  ASSERT_TRUE(s.WriteBinary(kValuesKey, "Bin9", RegistryBytes(9, 0)));
  ASSERT_TRUE(s.WriteDouble(kValuesKey, "Double", 2.5));

  struct Case {
    const char* what;
    std::function<bool()> fails;
  };
  // Each lambda returns true when its read fails, so one loop checks every case and streams the
  // name of the one that succeeded by mistake.
  const Case cases[] = {
      {"int from missing value", [&] { return !s.ReadInt32(kValuesKey, "Nope"); }},
      {"int from missing key", [&] { return !s.ReadInt32("\\SOFTWARE\\QuelvarTorque\\Nope", "Dword"); }},
      {"int from missing tree", [&] { return !s.ReadInt32("\\SOFTWARE\\Nope", "Dword"); }},
      {"int from string", [&] { return !s.ReadInt32(kValuesKey, "String"); }},
      {"int from binary", [&] { return !s.ReadInt32(kValuesKey, "Bin4"); }},
      {"double from dword", [&] { return !s.ReadDouble(kValuesKey, "Dword"); }},
      {"double from 4-byte binary", [&] { return !s.ReadDouble(kValuesKey, "Bin4"); }},
      {"double from 9-byte binary", [&] { return !s.ReadDouble(kValuesKey, "Bin9"); }},
      {"string from dword", [&] { return !s.ReadString(kValuesKey, "Dword"); }},
      {"string from binary", [&] { return !s.ReadString(kValuesKey, "Bin4"); }},
      {"binary from string", [&] { return !s.ReadBinary(kValuesKey, "String"); }},
      {"binary from dword", [&] { return !s.ReadBinary(kValuesKey, "Dword", 4); }},
      {"binary of a smaller size", [&] { return !s.ReadBinary(kValuesKey, "Bin4", 3); }},
      {"binary of a larger size", [&] { return !s.ReadBinary(kValuesKey, "Bin4", 5); }},
      {"value outside any tree", [&] { return !s.ReadInt32("\\SOFTWARE", "Dword"); }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.fails()) << c.what;

  // The same values read fine with the right type and size.
  EXPECT_EQ(s.ReadInt32(kValuesKey, "Dword"), 7);
  EXPECT_EQ(s.ReadString(kValuesKey, "String"), "7");
  // When a size is given, it must equal the stored length exactly; 3 and 5 both fail for this
  // 4-byte value.
  EXPECT_EQ(s.ReadBinary(kValuesKey, "Bin4", 4), (RegistryBytes{1, 2, 3, 4}));
  // With no size given, a binary of any length reads back.
  EXPECT_EQ(s.ReadBinary(kValuesKey, "Bin9")->size(), 9u);
  EXPECT_EQ(s.ReadDouble(kValuesKey, "Double"), 2.5);
}

TYPED_TEST(RegistryValues, WritingAnotherTypeReplacesTheValue) {
  RegistryStore& s = this->store();
  ASSERT_TRUE(s.WriteInt32(kValuesKey, "Mode", 3));
  // "MODE" names the same value as "Mode", so a write of another type replaces it and the old type
  // no longer reads.
  ASSERT_TRUE(s.WriteString(kValuesKey, "MODE", "three"));
  EXPECT_EQ(s.ReadInt32(kValuesKey, "Mode"), std::nullopt);
  EXPECT_EQ(s.ReadString(kValuesKey, "Mode"), "three");
  ASSERT_TRUE(s.WriteDouble(kValuesKey, "Mode", 3.0));
  EXPECT_EQ(s.ReadString(kValuesKey, "Mode"), std::nullopt);
  EXPECT_EQ(s.ReadDouble(kValuesKey, "Mode"), 3.0);
}

TYPED_TEST(RegistryValues, DoublesAreEightLittleEndianBytes) {
  RegistryStore& s = this->store();
  ASSERT_TRUE(s.WriteDouble(kValuesKey, "One", 1.0));
  // 1.0 is 0x3FF0000000000000, stored lowest byte first, so the last two bytes are f0 and 3f.
  EXPECT_EQ(s.ReadBinary(kValuesKey, "One"), (RegistryBytes{0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
  // A binary written by other code in that layout reads as a double.
  ASSERT_TRUE(s.WriteBinary(kValuesKey, "MinusTwo", RegistryBytes{0, 0, 0, 0, 0, 0, 0, 0xc0}));
  EXPECT_EQ(s.ReadDouble(kValuesKey, "MinusTwo"), -2.0);
}

TYPED_TEST(RegistryValues, RegistryKeyOpensWithCreateAndFallsBackToDefaults) {
  RegistryStore& s = this->store();
  RegistryKey key(s, "\\SOFTWARE\\QuelvarTorque\\Color");
  // The key exists right after the RegistryKey is constructed, before anything is written.
  EXPECT_TRUE(s.KeyExists("\\SOFTWARE\\QuelvarTorque\\Color"));
  EXPECT_EQ(key.ReadInteger("ColorNum").value_or(16), 16);
  EXPECT_EQ(key.ReadDouble("Gamma").value_or(2.2), 2.2);
  EXPECT_EQ(key.ReadString("Scheme").value_or("Classic"), "Classic");

  ASSERT_TRUE(key.WriteInteger("ColorNum", -24));
  ASSERT_TRUE(key.WriteDouble("Gamma", 1.8));
  ASSERT_TRUE(key.WriteString("Scheme", "Dark"));
  ASSERT_TRUE(key.WriteBinary("Palette", RegistryBytes{0x10, 0x20, 0x30}));

  // A second RegistryKey on the lower-case path opens the same key.
  RegistryKey again(s, "\\software\\quelvartorque\\color");
  EXPECT_EQ(again.ReadInteger("ColorNum").value_or(16), -24);
  EXPECT_EQ(again.ReadDouble("Gamma"), 1.8);
  EXPECT_EQ(again.ReadString("Scheme"), "Dark");
  EXPECT_EQ(again.ReadBinary("Palette", 3), (RegistryBytes{0x10, 0x20, 0x30}));
  // A size of 4 does not match the 3 stored bytes, so the read fails.
  EXPECT_EQ(again.ReadBinary("Palette", 4), std::nullopt);
  EXPECT_EQ(again.ReadBinary("Palette"), (RegistryBytes{0x10, 0x20, 0x30}));
}

TYPED_TEST(RegistryValues, RegistryKeyOutsideATreeFailsEveryWrite) {
  // HARDWARE lies outside any tree, so writes fail and reads come back empty.
  RegistryKey key(this->store(), "\\HARDWARE\\Board");
  EXPECT_FALSE(key.WriteInteger("Irq", 5));
  EXPECT_EQ(key.ReadInteger("Irq"), std::nullopt);
}

}  // namespace
}  // namespace quelvar::platform::test
