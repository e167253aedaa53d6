/*
 * Checks that FileRegistry saves each tree under the SOFTWARE folder as REGEDIT4 text in its own
 * .reg file, and that a second FileRegistry on the same directory reads every value back exactly.
 * Each test writes through an instance that is destroyed at the end of a scope, or calls Flush, so
 * the text reaches the disk. It then reads the file's text or opens a fresh instance on the same
 * directory. Names match without regard to ASCII case. The file name and the names written keep
 * the case of the first write, and deleting a tree's key removes its file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/FileRegistry.h"
#include "registry_test_support.h"

namespace quelvar::platform::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The "]" and "[" in the last name are the characters that frame a section header in the file, so
// reading the key back shows that the header is parsed as a whole line and not cut at the first
// bracket.
constexpr const char* kRoundTripKey = "\\SOFTWARE\\QuelvarTorque\\Round ]trip[";

// Each value gets a name made of a type letter and its index, for example "s8" for the string
// holding an embedded NUL, so a failing case can be told apart by the index streamed with it.
TEST(RegistryFileRoundTrip, EveryValueTypeComesBackFromTheFile) {
  TempDir dir;
  // The length of 3 is passed explicitly because a string built from a char pointer would stop at
  // the NUL and keep only "a".
  const std::string nul("a\0b", 3);
  const std::string strings[] = {
      "", "plain", "say \"hi\"", "C:\\data\\", "\\\"", "中文测试 Ω", "line1\nline2", "tab\there\r\n", nul, "\x7f",
  };
  const std::int32_t dwords[] = {0, 42, -1, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
  const double doubles[] = {3.141592653589793, -0.0, 1e308, std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::infinity()};
  // Every byte value from 0 to 255, in order.
  RegistryBytes allBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<std::uint8_t>(b));
  const RegistryBytes binaries[] = {{}, {0}, allBytes};
  // The name holds quotes, a backslash, non-ASCII text and an "=", each of which the value-name
  // syntax must escape or carry.
  const std::string oddName = "name \"quoted\" \\ 中文 =x";

  {
    // This instance is destroyed at the closing brace, which writes its text before the reading
    // instance below is created.
    FileRegistry reg(dir.Path());
    for (std::size_t i = 0; i < std::size(strings); ++i)
      ASSERT_TRUE(reg.WriteString(kRoundTripKey, "s" + std::to_string(i), strings[i]));
    for (std::size_t i = 0; i < std::size(dwords); ++i)
      ASSERT_TRUE(reg.WriteInt32(kRoundTripKey, "d" + std::to_string(i), dwords[i]));
    for (std::size_t i = 0; i < std::size(doubles); ++i)
      ASSERT_TRUE(reg.WriteDouble(kRoundTripKey, "f" + std::to_string(i), doubles[i]));
    for (std::size_t i = 0; i < std::size(binaries); ++i)
      ASSERT_TRUE(reg.WriteBinary(kRoundTripKey, "b" + std::to_string(i), binaries[i]));
    ASSERT_TRUE(reg.WriteString(kRoundTripKey, oddName, "odd"));
    ASSERT_TRUE(reg.WriteDouble(kRoundTripKey, "nan", std::numeric_limits<double>::quiet_NaN()));
  }

  // A new instance has only the file to go on, so every read below proves the value was written to
  // disk and parsed back.
  FileRegistry reg(dir.Path());
  for (std::size_t i = 0; i < std::size(strings); ++i)
    EXPECT_EQ(reg.ReadString(kRoundTripKey, "s" + std::to_string(i)), strings[i]) << i;
  for (std::size_t i = 0; i < std::size(dwords); ++i)
    EXPECT_EQ(reg.ReadInt32(kRoundTripKey, "d" + std::to_string(i)), dwords[i]) << i;
  for (std::size_t i = 0; i < std::size(doubles); ++i) {
    const auto read = reg.ReadDouble(kRoundTripKey, "f" + std::to_string(i));
    ASSERT_TRUE(read) << i;
    // The bits are compared instead of the doubles, because -0.0 == 0.0 holds; comparing bits also
    // checks that the denormal and the infinity are kept bit for bit.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(doubles[i])) << i;
  }
  for (std::size_t i = 0; i < std::size(binaries); ++i)
    EXPECT_EQ(reg.ReadBinary(kRoundTripKey, "b" + std::to_string(i)), binaries[i]) << i;
  EXPECT_EQ(reg.ReadString(kRoundTripKey, oddName), "odd");
  // NaN never equals itself, so it is checked with isnan; value_or(0) makes a missing value fail
  // instead of passing.
  EXPECT_TRUE(std::isnan(reg.ReadDouble(kRoundTripKey, "nan").value_or(0)));
  // Loading the file must not have recorded any problem.
  EXPECT_THAT(reg.TakeProblems(), IsEmpty());
}

// Pins the exact text of the file. A DWORD is eight lowercase hex digits, so 42 is 0000002a and -1
// is ffffffff. A binary is comma-separated bytes, and an empty one is a bare "hex:". The string
// "a\nb" cannot sit on one quoted line, so it is written as hex(1) bytes 61,0a,62 plus a
// terminating 00.
TEST(RegistryFileRoundTrip, WritesTheTreeAsRegedit4Text) {
  TempDir dir;
  {
    FileRegistry reg(dir.Path());
    ASSERT_TRUE(reg.WriteInt32("\\SOFTWARE\\QuelvarTorque", "Count", 42));
    ASSERT_TRUE(reg.CreateKey("\\SOFTWARE\\QuelvarTorque\\Color\\Empty"));
    ASSERT_TRUE(reg.WriteString("\\SOFTWARE\\QuelvarTorque\\Color", "Name", "say \"hi\" C:\\dir"));
    ASSERT_TRUE(reg.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Color", "Neg", -1));
    ASSERT_TRUE(reg.WriteBinary("\\SOFTWARE\\QuelvarTorque\\Color", "Bytes", RegistryBytes{0x0a, 0xff, 0x00}));
    ASSERT_TRUE(reg.WriteBinary("\\SOFTWARE\\QuelvarTorque\\Color", "None", RegistryBytes{}));
    ASSERT_TRUE(reg.WriteString("\\SOFTWARE\\QuelvarTorque\\Color", "Lines", "a\nb"));
    // Axis is created last but is written before Color, so sections follow key name order, not
    // creation order. An empty key like Color\Empty still gets its own header.
    ASSERT_TRUE(reg.CreateKey("\\SOFTWARE\\QuelvarTorque\\Axis"));
  }
  EXPECT_EQ(ReadText(dir.TreeFile("QuelvarTorque")),
            "REGEDIT4\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QuelvarTorque]\n"
            "\"Count\"=dword:0000002a\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QuelvarTorque\\Axis]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QuelvarTorque\\Color]\n"
            "\"Name\"=\"say \\\"hi\\\" C:\\\\dir\"\n"
            "\"Neg\"=dword:ffffffff\n"
            "\"Bytes\"=hex:0a,ff,00\n"
            "\"None\"=hex:\n"
            "\"Lines\"=hex(1):61,0a,62,00\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QuelvarTorque\\Color\\Empty]\n"
            "\n");
}

// The second write uses the names in upper case and lands on the same value: the file keeps
// "ColorNum" as first written, with the new value 24, which is 00000018.
TEST(RegistryFileRoundTrip, FileAndNamesKeepTheCaseOfTheFirstWrite) {
  TempDir dir;
  {
    FileRegistry reg(dir.Path());
    ASSERT_TRUE(reg.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Color", "ColorNum", 16));
    ASSERT_TRUE(reg.WriteInt32("\\SOFTWARE\\QUELVARTORQUE\\COLOR", "COLORNUM", 24));
  }
  const std::string text = ReadText(dir.TreeFile("QuelvarTorque"));
  EXPECT_THAT(text, ::testing::HasSubstr(
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QuelvarTorque\\Color]\n\"ColorNum\"=dword:00000018\n"));
  // Only the tree file and its lock file may exist, so the upper-case write made no second file.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Software()))
    files.push_back(entry.path().filename());
  EXPECT_THAT(files, ::testing::UnorderedElementsAre("QuelvarTorque.reg", "QuelvarTorque.reg.lock"));

  FileRegistry reg(dir.Path());
  // An all-lower-case path finds the same key and value.
  EXPECT_EQ(reg.ReadInt32("\\software\\quelvartorque\\color", "colornum"), 24);
  EXPECT_THAT(reg.SubkeyNames("\\SOFTWARE"), ElementsAre("QuelvarTorque"));
}

// The file on disk is named in lower case while its header is in upper case, and it must still be
// found by a mixed-case path.
TEST(RegistryFileRoundTrip, FindsAnExistingFileWhateverItsCase) {
  TempDir dir;
  WriteText(dir.TreeFile("quelvartorque1"),
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QUELVARTORQUE1\\Color]\n\"ColorNum\"=dword:00000008\n\n");
  {
    FileRegistry reg(dir.Path());
    EXPECT_EQ(reg.ReadInt32("\\SOFTWARE\\QuelvarTorque1\\Color", "ColorNum"), 8);
    // A tree whose name only starts like it is another tree.
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\QuelvarTorque"));
    // After this write, the file keeps its lower-case name and the header is rewritten in the case
    // of that name, as the checks below show.
    ASSERT_TRUE(reg.WriteInt32("\\SOFTWARE\\QuelvarTorque1\\Color", "ColorNum", 9));
  }
  EXPECT_TRUE(std::filesystem::exists(dir.TreeFile("quelvartorque1")));
  EXPECT_FALSE(std::filesystem::exists(dir.TreeFile("QuelvarTorque1")));
  EXPECT_THAT(ReadText(dir.TreeFile("quelvartorque1")), ::testing::HasSubstr("\\SOFTWARE\\quelvartorque1\\Color]"));
  EXPECT_EQ(FileRegistry(dir.Path()).ReadInt32("\\SOFTWARE\\QuelvarTorque1\\Color", "ColorNum"), 9);
}

// Deleting the key of a whole tree removes that tree's file at the next Flush and leaves the other
// tree's file alone.
TEST(RegistryFileRoundTrip, DeletingTheTreeRemovesItsFile) {
  TempDir dir;
  FileRegistry reg(dir.Path());
  ASSERT_TRUE(reg.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Color", "ColorNum", 16));
  ASSERT_TRUE(reg.WriteInt32("\\SOFTWARE\\QuelvarTorque2", "Instance", 2));
  ASSERT_TRUE(reg.Flush());
  ASSERT_TRUE(std::filesystem::exists(dir.TreeFile("QuelvarTorque")));

  ASSERT_TRUE(reg.DeleteKey("\\SOFTWARE\\QuelvarTorque"));
  ASSERT_TRUE(reg.Flush());
  EXPECT_FALSE(std::filesystem::exists(dir.TreeFile("QuelvarTorque")));
  EXPECT_TRUE(std::filesystem::exists(dir.TreeFile("QuelvarTorque2")));
  // A fresh instance reading the directory sees only the tree that is left.
  EXPECT_THAT(FileRegistry(dir.Path()).SubkeyNames("\\SOFTWARE"), ElementsAre("QuelvarTorque2"));

  // Created again in other case: one file, in the new case.
  ASSERT_TRUE(reg.WriteInt32("\\SOFTWARE\\QUELVARTORQUE", "Back", 1));
  // Flush here writes the new tree under the upper-case name of this latest write.
  ASSERT_TRUE(reg.Flush());
  EXPECT_TRUE(std::filesystem::exists(dir.TreeFile("QUELVARTORQUE")));
}

// Within one batch the delete and the re-creation reach the disk together. After the flush there
// must be no old-case file, and the tree must hold only what was written after the delete.
TEST(RegistryFileRoundTrip, TreeDeletedAndCreatedInOtherCaseInOneBatchLeavesOneFile) {
  TempDir dir;
  FileRegistry reg(dir.Path());
  ASSERT_TRUE(reg.WriteInt32("\\SOFTWARE\\QuelvarTorque", "Old", 1));
  reg.BeginUpdate();
  ASSERT_TRUE(reg.DeleteKey("\\SOFTWARE\\QuelvarTorque"));
  ASSERT_TRUE(reg.WriteInt32("\\SOFTWARE\\QUELVARTORQUE", "New", 2));
  ASSERT_TRUE(reg.EndUpdate());
  ASSERT_TRUE(reg.Flush());

  EXPECT_FALSE(std::filesystem::exists(dir.TreeFile("QuelvarTorque")));
  FileRegistry again(dir.Path());
  EXPECT_THAT(again.SubkeyNames("\\SOFTWARE"), ElementsAre("QUELVARTORQUE"));
  // "Old" was under the deleted tree, so it is gone even though the path spells the tree in the
  // old case.
  EXPECT_EQ(again.ReadInt32("\\SOFTWARE\\QuelvarTorque", "Old"), std::nullopt);
  EXPECT_EQ(again.ReadInt32("\\SOFTWARE\\QuelvarTorque", "New"), 2);
}

}  // namespace
}  // namespace quelvar::platform::test
