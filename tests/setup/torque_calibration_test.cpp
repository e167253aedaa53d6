/*
 * Tests torque calibration for three sensors, each with a volts curve and a torque curve of
 * kTorqueCurvePoints points. TorqueGridOf renders TorqueTables as text cells under two heading
 * rows, with sensor s's volts in column 2s-1 and torque in column 2s. CheckTorqueGrid parses those
 * cells back, requires every curve to rise strictly and names the first fault. TorqueFileText and
 * ReadTorqueFileText, used by SaveTorqueFile and LoadTorqueFile, handle the CRLF text file.
 * SaveTorqueTables and LoadTorqueTables keep six binary values under a registry key and fall back
 * to the identity curve -10..10 that a default TorqueTables holds, which TorqueCurve1 to
 * TorqueCurve3 use to map volts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "common/write_failure_expect.h"
#include "platform/MemoryRegistry.h"
#include "setup/TorqueCalibration.h"
#include "units/SensorCharacteristics.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

// The key path the registry functions build from the name "QuelvarTorque".
const std::string kKey = "\\SOFTWARE\\QuelvarTorque\\CaliTorque";

// Sensor s's curve as a user calibrates it: volts 0.5 apart, torques rising faster.
TorqueTables Calibrated() {
  TorqueTables t;
  for (int s = 1; s <= kTorqueSensors; ++s) {
    for (int i = 0; i < kTorqueCurvePoints; ++i) {
      // Sensor 1 point 1 gives volts -5 + 0.125 = -4.875 and torque 100 × (0 - 10) + 0.25 =
      // -999.75, the texts the file tests search for; sensor 3 point 21 gives torque 3000.25.
      TorqueTableOfColumn(t, 2 * s - 1)[i] = -5.0 + 0.5 * i + 0.125 * s;
      TorqueTableOfColumn(t, 2 * s)[i] = 100.0 * s * (i - 10) + 0.25;
    }
  }
  return t;
}

bool SameTables(const TorqueTables& a, const TorqueTables& b) {
  // Column 0 holds the point labels, so comparison starts at column 1.
  for (int c = 1; c < kTorqueGridColumns; ++c) {
    if (TorqueTableOfColumn(a, c) != TorqueTableOfColumn(b, c)) return false;
  }
  return true;
}

// point counts from 1 as in the labels, so point 1 sits on the first row below the headings;
// returning cells lets two edits chain.
TorqueGridCells& Cell(TorqueGridCells& cells, int column, int point, const std::string& text) {
  cells[kTorqueGridHeaderRows + point - 1][column] = text;
  return cells;
}

TEST(TorqueGrid, ShowsHeadersLabelsAndNumbersThatReadBack) {
  TorqueTables t;
  // TorqueTableT2 is sensor 2's torque, shown in column 4.
  t.TorqueTableT2[0] = 1234.56789;
  t.TorqueTableT2[1] = 1234.5;
  const TorqueGridCells cells = TorqueGridOf(t);
  EXPECT_EQ(cells[0][1], "扭矩1");
  EXPECT_EQ(cells[0][3], "扭矩2");
  EXPECT_EQ(cells[0][5], "扭矩3");
  EXPECT_EQ(cells[1][1], "电压(V)");
  EXPECT_EQ(cells[1][6], "扭矩(Nm)");
  EXPECT_EQ(cells[2][0], "点1");
  EXPECT_EQ(cells[22][0], "点21");
  // The default tables run from -10 at point 1 to 10 at point 21.
  EXPECT_EQ(cells[2][1], "-10");
  EXPECT_EQ(cells[22][2], "10");
  EXPECT_EQ(cells[2][4], "1234.56789");  // 7 digits would round it
  EXPECT_EQ(cells[3][4], "1234.5");
}

// Tables of rising curves around a value, whose points need far more than
// 7 digits: the grid shown and read back gives each of them to the last bit.
TEST(TorqueGrid, TheGridReadsBackEveryExtremeValueExactly) {
  const double values[] = {1e-7, 4e-5, 0.004, 123456.789, -0.1234567891, -123456.789, 0.0, 1e300, -4e-300};
  for (const double v : values) {
    SCOPED_TRACE(v);
    TorqueTables t;
    // Neighbours differ only around the 13th significant digit, so the text must carry the full
    // double; zero takes an absolute step, since a relative one would be zero.
    const double step = v == 0.0 ? 1e-13 : std::abs(v) * 1e-13;
    for (int c = 1; c < kTorqueGridColumns; ++c) {
      // Steps rise with i, keeping each curve strictly rising, and the c * 0.1 offset keeps
      // columns apart.
      for (int i = 0; i < kTorqueCurvePoints; ++i) TorqueTableOfColumn(t, c)[i] = v + (i - 10 + c * 0.1) * step;
    }
    // The formula gives v + 0.2 × step at this point, so it is set to v itself.
    TorqueTableOfColumn(t, 2)[10] = v;  // the value itself
    const TorqueCheck check = CheckTorqueGrid(TorqueGridOf(t));
    ASSERT_TRUE(check.valid) << check.message;
    for (int c = 1; c < kTorqueGridColumns; ++c) {
      // memcmp compares bits, so a value off by one unit in the last place fails.
      EXPECT_EQ(std::memcmp(TorqueTableOfColumn(check.tables, c).data(), TorqueTableOfColumn(t, c).data(),
                            sizeof(TorqueCurveTable)),
                0)
          << c;
    }
  }
}

TEST(TorqueGrid, TheCheckNamesTheFirstFaultySensorKindAndPoint) {
  struct Case {
    const char* what;
    void (*damage)(TorqueGridCells&);
    const char* message;
  };
  // On the default identity tables point p holds p - 11: "-5" at point 7 of column 3 equals point
  // 6, "8.5" at point 21 of column 6 is below point 20's 9, and "-10" at point 2 of column 2
  // equals point 1.
  const Case cases[] = {
      {"equal neighbouring volts of sensor 2", [](TorqueGridCells& c) { Cell(c, 3, 7, "-5"); },
       "警告：扭矩2电压，点 7 不比点 6 大"},
      {"decreasing torque of sensor 3", [](TorqueGridCells& c) { Cell(c, 6, 21, "8.5"); },
       "警告：扭矩3扭矩，点 21 不比点 20 大"},
      {"equal torques of sensor 1", [](TorqueGridCells& c) { Cell(c, 2, 2, "-10"); },
       "警告：扭矩1扭矩，点 2 不比点 1 大"},
      {"a cell that is no number", [](TorqueGridCells& c) { Cell(c, 4, 12, "1,5"); }, "警告：扭矩2扭矩，点 12 错误"},
      {"an empty volts cell", [](TorqueGridCells& c) { Cell(c, 5, 1, ""); }, "警告：扭矩3电压，点 1 错误"},
      // Every cell is read before any order is looked at.
      {"no number later than a wrong order", [](TorqueGridCells& c) { Cell(Cell(c, 1, 3, "99"), 6, 20, "x"); },
       "警告：扭矩3扭矩，点 20 错误"},
      // Within a point the columns go left to right.
      {"two faults at one point", [](TorqueGridCells& c) { Cell(Cell(c, 2, 9, "-9"), 5, 9, "-2"); },
       "警告：扭矩1扭矩，点 9 不比点 8 大"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Default tables are the identity curves, which pass the check until a case damages a cell.
    TorqueGridCells cells = TorqueGridOf(TorqueTables{});
    k.damage(cells);
    const TorqueCheck check = CheckTorqueGrid(cells);
    EXPECT_FALSE(check.valid);
    EXPECT_EQ(check.message, k.message);
  }
  const TorqueCheck good = CheckTorqueGrid(TorqueGridOf(Calibrated()));
  EXPECT_TRUE(good.valid);
  EXPECT_EQ(good.message, "");
  // Sensor 3 point 21 torque: 100 × 3 × 10 + 0.25.
  EXPECT_EQ(good.tables.TorqueTableT3[20], 3000.25);
}

TEST(TorqueFile, TheWrittenFileHasItsExactLinesAndLength) {
  // Default tables print each point as its value with six decimals on both sides of ", ".
  const std::string text = TorqueFileText(TorqueTables{});
  std::string expected = "Torque 21 Points\r\n";
  for (int s = 1; s <= 3; ++s) {
    expected += "Torque " + std::to_string(s) + "\r\n";
    for (int i = -10; i <= 10; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%d.000000, %d.000000\r\n", i, i);
      expected += line;
    }
  }
  EXPECT_EQ(text, expected);
  // 18 + 3 x 10 header bytes, then per sensor one line of 24 bytes (-10),
  // nine of 22 (-9 .. -1), ten of 20 (0 .. 9) and one of 22 (10).
  EXPECT_EQ(text.size(), 48u + 3u * (24u + 9u * 22u + 10u * 20u + 22u));
  // The 18 bytes of "Torque 21 Points\r\n" come first, then sensor 1's header.
  EXPECT_EQ(text.substr(18, 10), "Torque 1\r\n");
  EXPECT_EQ(text.substr(28, 24), "-10.000000, -10.000000\r\n");
}

TEST(TorqueFile, ReadsBackWhatWasWrittenEvenOneByteShortOrLong) {
  const TorqueTables t = Calibrated();
  const std::string text = TorqueFileText(t);
  struct Case {
    const char* what;
    std::string text;
  };
  std::string unixEnds = text;
  // Removes each CR, leaving LF line ends.
  for (size_t at; (at = unixEnds.find("\r\n")) != std::string::npos;) unixEnds.erase(at, 1);
  // Reading accepts a missing final LF, an extra trailing byte and LF-only line ends.
  const Case cases[] = {
      {"as written", text},
      {"without the last line end's LF", text.substr(0, text.size() - 1)},
      {"one byte more at the end", text + "x"},
      {"LF line ends", unixEnds},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const TorqueFileRead read = ReadTorqueFileText(k.text);
    ASSERT_EQ(read.status, TorqueFileStatus::Ok);
    // Six decimals hold these values exactly.
    EXPECT_TRUE(SameTables(read.tables, t));
  }
}

TEST(TorqueFile, RefusesAWrongHeaderOrADamagedNumberWhole) {
  const std::string text = TorqueFileText(Calibrated());
  // Only the first occurrence is replaced, which for "-4.875000, " is sensor 1's point 1 volts.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    const char* what;
    std::string text;
    TorqueFileStatus status;
  };
  // The text after the last ", ", which is sensor 3's point 21 torque with its line end.
  const std::string lastNumber = text.substr(text.rfind(", ") + 2);
  // A header off by one letter, a blank or a sensor number gives BadHeader, while a damaged or
  // missing number gives ReadError; the zero-byte text is built with an explicit length of 9 so
  // its embedded NUL stays in the string.
  const Case cases[] = {
      {"one letter's case in the tag", replaced("Torque 21 Points", "Torque 21 points"), TorqueFileStatus::BadHeader},
      {"sensor 1's header", replaced("Torque 1\r\n", "Torque 9\r\n"), TorqueFileStatus::BadHeader},
      {"blanks after the tag", replaced("Points\r\n", "Points \r\n"), TorqueFileStatus::BadHeader},
      {"an empty file", "", TorqueFileStatus::BadHeader},
      {"the tag alone", "Torque 21 Points\r\n", TorqueFileStatus::BadHeader},
      {"the last number cut off", text.substr(0, text.size() - lastNumber.size()), TorqueFileStatus::ReadError},
      {"a number that is text", replaced("-4.875000, ", "abc, "), TorqueFileStatus::ReadError},
      {"a blank before the comma", replaced("-4.875000, ", "-4.875000 , "), TorqueFileStatus::ReadError},
      {"a number that is not finite", replaced("-4.875000, ", "nan, "), TorqueFileStatus::ReadError},
      {"two signs", replaced("-4.875000, ", "+-4.875000, "), TorqueFileStatus::ReadError},
      {"a zero byte before a number", replaced(", -999.75", std::string(",\0-999.75", 9)), TorqueFileStatus::ReadError},
      {"only sensor 1", text.substr(0, text.find("Torque 2\r\n")), TorqueFileStatus::ReadError},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(ReadTorqueFileText(k.text).status, k.status);
  }
  // The headers of sensors 2 and 3 are skipped unread.
  const TorqueFileRead other = ReadTorqueFileText(replaced("Torque 2\r\n", "anything\r\n"));
  EXPECT_EQ(other.status, TorqueFileStatus::Ok);
}

class TorqueFileOnDisk : public ::testing::Test {
 protected:
  // One directory per process under the gtest temporary directory, created before each test and
  // removed with all its content after.
  fs::path dir = fs::path(testing::TempDir()) / ("quelvar-trq-" + std::to_string(getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(TorqueFileOnDisk, SavesANewFileAndLoadsItBack) {
  const std::string path = (dir / "new.TRQ").string();
  EXPECT_EQ(SaveTorqueFile(path, Calibrated()), kTorqueWriteOk);
  // The file on disk has exactly as many bytes as the text, so no line-end translation happens on
  // write.
  EXPECT_EQ(fs::file_size(path), TorqueFileText(Calibrated()).size());
  TorqueFileLoad load = LoadTorqueFile(path);
  EXPECT_EQ(load.status, kTorqueReadOk);
  ASSERT_TRUE(load.loaded);
  EXPECT_TRUE(SameTables(load.tables, Calibrated()));
  // Replacing it with other tables.
  EXPECT_EQ(SaveTorqueFile(path, TorqueTables{}), kTorqueWriteOk);
  EXPECT_TRUE(SameTables(LoadTorqueFile(path).tables, TorqueTables{}));

  EXPECT_EQ(LoadTorqueFile((dir / "missing.TRQ").string()).status, kTorqueOpenFailed);
  // Mended: a write failure said only "警告：写入过程出错!"; the status
  // line names the file and the reason after it.
  const std::string refused = (dir / "no-dir" / "x.TRQ").string();
  // The directory does not exist, so the write fails with ENOENT; NamesWriteFailure checks that
  // the status names the path and that reason.
  EXPECT_TRUE(
      test::NamesWriteFailure(SaveTorqueFile(refused, TorqueTables{}), kTorqueWriteFailed, refused, ENOENT, " "));
  // LF-only content whose second line is not sensor 1's header.
  std::ofstream(dir / "bad.TRQ") << "Torque 21 Points\nTorque 2\n";
  EXPECT_EQ(LoadTorqueFile((dir / "bad.TRQ").string()).status, kTorqueBadHeader);
  // Valid headers but a single point, so reading fails and nothing counts as loaded.
  std::ofstream(dir / "short.TRQ") << "Torque 21 Points\nTorque 1\n1, 2\n";
  const TorqueFileLoad cut = LoadTorqueFile((dir / "short.TRQ").string());
  EXPECT_EQ(cut.status, kTorqueReadFailed);
  EXPECT_FALSE(cut.loaded);
}

platform::RegistryBytes Bytes(const TorqueCurveTable& t) {
  // 168 bytes are the 21 doubles of one curve at 8 bytes each.
  platform::RegistryBytes b(168);
  std::memcpy(b.data(), t.data(), 168);  // the test host is little-endian
  return b;
}

TEST(TorqueRegistry, WithoutTheKeyEveryCurveIsTheIdentity) {
  platform::MemoryRegistry registry;
  TorqueTables t;
  // An empty problem list means nothing to report; the missing key leaves t as the identity.
  EXPECT_TRUE(LoadTorqueTables(registry, "QuelvarTorque", t).empty());
  EXPECT_TRUE(SameTables(t, TorqueTables{}));
  // Values outside -10..10 also come back unchanged, so lookups are not clamped to a curve's ends.
  for (const double v : {-12.0, -3.5, 0.0, 7.25, 10.0, 11.0}) {
    EXPECT_DOUBLE_EQ(TorqueCurve1(t, v), v);
    EXPECT_DOUBLE_EQ(TorqueCurve3(t, v), v);
  }
}

TEST(TorqueRegistry, StoresAndReadsTheSixValuesAsLittleEndianDoubles) {
  platform::MemoryRegistry registry;
  SaveTorqueTables(registry, "QuelvarTorque", Calibrated());
  // Reading exactly 168 bytes finds the value stored for sensor 2's volts.
  const auto stored = registry.ReadBinary(kKey, "TorqueVTableT2", 168);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, Bytes(Calibrated().TorqueVTableT2));
  // Six values, torque before volts for each sensor in turn.
  EXPECT_EQ(registry.ValueNames(kKey), (std::vector<std::string>{"TorqueTableT1", "TorqueVTableT1", "TorqueTableT2",
                                                                 "TorqueVTableT2", "TorqueTableT3", "TorqueVTableT3"}));
  TorqueTables t;
  EXPECT_TRUE(LoadTorqueTables(registry, "QuelvarTorque", t).empty());
  EXPECT_TRUE(SameTables(t, Calibrated()));
}

TEST(TorqueRegistry, ReadingStopsAtTheFirstValueThatCannotBeRead) {
  platform::MemoryRegistry registry;
  const TorqueTables c = Calibrated();
  registry.WriteBinary(kKey, "TorqueTableT1", Bytes(c.TorqueTableT1));
  registry.WriteBinary(kKey, "TorqueVTableT1", Bytes(c.TorqueVTableT1));
  // A 160-byte value stops the loading here, so the value after it, though stored, is not read and
  // keeps its identity default; no problem is reported for it.
  registry.WriteBinary(kKey, "TorqueTableT2", platform::RegistryBytes(160));  // of another size
  registry.WriteBinary(kKey, "TorqueVTableT2", Bytes(c.TorqueVTableT2));
  TorqueTables t;
  EXPECT_TRUE(LoadTorqueTables(registry, "QuelvarTorque", t).empty());
  EXPECT_EQ(t.TorqueTableT1, c.TorqueTableT1);
  EXPECT_EQ(t.TorqueVTableT1, c.TorqueVTableT1);
  EXPECT_EQ(t.TorqueVTableT2, IdentityTorqueTable());
}

TEST(TorqueRegistry, ASensorWhoseStoredCurveDoesNotRiseFallsBackToTheIdentity) {
  platform::MemoryRegistry registry;
  TorqueTables stored = Calibrated();
  // Point 7 now equals point 6, which is reported as point 7 not above point 6.
  stored.TorqueVTableT2[6] = stored.TorqueVTableT2[5];  // equal volts: a segment without width
  // NaN counts as an unreadable number, reported as point 4 错误.
  stored.TorqueTableT3[3] = std::numeric_limits<double>::quiet_NaN();
  SaveTorqueTables(registry, "QuelvarTorque", stored);
  TorqueTables t;
  const std::vector<std::string> problems = LoadTorqueTables(registry, "QuelvarTorque", t);
  // Each message repeats the grid check's wording with a note of the fallback, and both tables of
  // a faulty sensor reset together.
  EXPECT_EQ(problems, (std::vector<std::string>{"警告：扭矩2电压，点 7 不比点 6 大，已改用默认刻度(-10~10)",
                                                "警告：扭矩3扭矩，点 4 错误，已改用默认刻度(-10~10)"}));
  EXPECT_EQ(t.TorqueVTableT1, Calibrated().TorqueVTableT1);  // sensor 1 kept
  EXPECT_EQ(t.TorqueVTableT2, IdentityTorqueTable());
  EXPECT_EQ(t.TorqueTableT2, IdentityTorqueTable());
  EXPECT_EQ(t.TorqueTableT3, IdentityTorqueTable());
  // Sensor 2 now uses the identity, so 2.5 volts give 2.5.
  EXPECT_DOUBLE_EQ(TorqueCurve2(t, 2.5), 2.5);
}

TEST(TorqueRegistry, EqualVoltsInACurveNeverDivideByZero) {
  // Whatever reaches a lookup, a segment without width gives a finite value.
  TorqueTables t;
  // Every volts point being equal makes each segment zero wide.
  t.TorqueVTableT1.fill(1.0);
  for (const double v : {0.0, 1.0, 2.0}) EXPECT_TRUE(std::isfinite(TorqueCurve1(t, v))) << v;
}

}  // namespace
