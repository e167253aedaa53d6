/*
 * Keeps the torque calibration of three sensors, each a volt curve and a torque curve, and moves
 * it between an editing grid, a text file and binary values in the settings tree. Grid columns 1
 * to 6 alternate volts and torque per sensor, and TorqueTableOfColumn maps a column to its table,
 * so every path walks the same order. Values from the grid and from the tree both go through
 * ProblemOf, which requires every value to be finite and then each curve to rise strictly. The
 * file is written whole through an atomic write and read back by TorqueScanner, which parses as
 * formatted C input would.
 */
#include "setup/TorqueCalibration.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/DialogNumbers.h"
#include "common/NumberFormat.h"
#include "platform/AtomicFile.h"
#include "platform/ReadOnlyFile.h"
#include "platform/RegistryStore.h"
#include "platform/WriteFailure.h"

namespace quelvar {

namespace {

constexpr std::string_view kFileTag = "Torque 21 Points";
constexpr std::string_view kLineEnd = "\r\n";
// Far more than any torque file; a larger file is not read into memory.
constexpr uint64_t kMaxTorqueFileBytes = 1024 * 1024;
constexpr size_t kTableBytes = sizeof(TorqueCurveTable);
// The byte loops below fill a buffer of this size, 8 bytes for each point.
static_assert(kTableBytes == 168);

// The settings tree's order of the six values.
struct StoredTable {
  const char* name;
  TorqueCurveTable TorqueTables::*table;
};
constexpr StoredTable kStoredTables[] = {
    {"TorqueTableT1", &TorqueTables::TorqueTableT1}, {"TorqueVTableT1", &TorqueTables::TorqueVTableT1},
    {"TorqueTableT2", &TorqueTables::TorqueTableT2}, {"TorqueVTableT2", &TorqueTables::TorqueVTableT2},
    {"TorqueTableT3", &TorqueTables::TorqueTableT3}, {"TorqueVTableT3", &TorqueTables::TorqueVTableT3},
};

std::string CaliTorqueKey(const std::string& appKeyName) { return "\\SOFTWARE\\" + appKeyName + "\\CaliTorque"; }

// Columns 1 and 2 belong to sensor 1, 3 and 4 to sensor 2, and 5 and 6 to sensor 3; the odd
// columns hold volts, as TorqueTableOfColumn maps them.
int SensorOfColumn(int column) { return (column + 1) / 2; }
bool IsVoltColumn(int column) { return column % 2 == 1; }

// "警告：扭矩2电压，点 " ...: the sensor and kind of a column.
std::string ColumnPrefix(int column) {
  // Example: column 3 gives "警告：扭矩2电压，点 ".
  return "警告：扭矩" + std::to_string(SensorOfColumn(column)) + (IsVoltColumn(column) ? "电压" : "扭矩") + "，点 ";
}

std::string BadCellMessage(int column, int point) { return ColumnPrefix(column) + std::to_string(point) + " 错误"; }

std::string NotIncreasingMessage(int column, int point) {
  return ColumnPrefix(column) + std::to_string(point) + " 不比点 " + std::to_string(point - 1) + " 大";
}

// The first column (1..6) and point that break the order, checked as the
// grid is: all points must be numbers first, then increasing.
std::string ProblemOf(const TorqueTables& t) {
  // Every value is checked for finiteness before any order is checked, so a NaN anywhere is
  // reported ahead of an order fault; within each pass, the lowest point is checked first, then
  // the leftmost column.
  for (int p = 1; p <= kTorqueCurvePoints; ++p) {
    for (int column = 1; column < kTorqueGridColumns; ++column) {
      if (!std::isfinite(TorqueTableOfColumn(t, column)[p - 1])) return BadCellMessage(column, p);
    }
  }
  for (int p = 2; p <= kTorqueCurvePoints; ++p) {
    for (int column = 1; column < kTorqueGridColumns; ++column) {
      const TorqueCurveTable& values = TorqueTableOfColumn(t, column);
      // Equal neighbours fail as well: 1.0 at point 2 and 1.0 at point 3 give "不比点 2 大" for point
      // 3.
      if (!(values[p - 1] > values[p - 2])) return NotIncreasingMessage(column, p);
    }
  }
  return {};
}

// A cursor over the file's text that reads as the C library's formatted
// input does: numbers after white space, literal characters at once.
class TorqueScanner {
 public:
  explicit TorqueScanner(std::string_view text) : text_(text) {}

  // The next line without its end (LF or CR LF); nothing at the end of the text.
  std::optional<std::string_view> Line() {
    if (at_ >= text_.size()) return std::nullopt;
    // A last line without LF is returned whole; an empty text gives nothing on the first call.
    const size_t end = text_.find('\n', at_);
    std::string_view line = text_.substr(at_, end == std::string_view::npos ? std::string_view::npos : end - at_);
    at_ = end == std::string_view::npos ? text_.size() : end + 1;
    // Only one CR is removed, so a line ending in CR CR LF keeps one CR.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  // A line that must exist but is not looked at.
  bool SkipLine() { return Line().has_value(); }

  // "%lf,%lf": a finite number, a comma right after it, another number.
  bool Pair(double& x, double& y) {
    if (!Number(x)) return false;
    // The comma must follow the number with no space between; the second Number skips the space
    // after it, so a line such as "1.500000, 2.000000" reads.
    if (at_ >= text_.size() || text_[at_] != ',') return false;
    ++at_;
    return Number(y);
  }

 private:
  bool Number(double& out) {
    while (at_ < text_.size() && text_[at_] != '\0' && std::strchr(" \t\r\n\v\f", text_[at_]) != nullptr) ++at_;
    // One sign only: from_chars takes no '+', and "+-1" is no number.
    if (at_ + 1 < text_.size() && text_[at_] == '+' && text_[at_ + 1] != '-') ++at_;
    const char* begin = text_.data() + at_;
    const char* end = text_.data() + text_.size();
    // from_chars skips no white space, hence the loop above; it can read "inf" or "nan", which the
    // finiteness test then rejects.
    const auto [stop, error] = std::from_chars(begin, end, out);
    if (error != std::errc() || !std::isfinite(out)) return false;
    // The cursor moves only on success, so after a failure it still points at the bad text.
    at_ += static_cast<size_t>(stop - begin);
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

// The default branch takes 6 and any other column outside 1 to 5, so every column finds a table.
TorqueCurveTable& TorqueTableOfColumn(TorqueTables& t, int column) {
  switch (column) {
    case 1:
      return t.TorqueVTableT1;
    case 2:
      return t.TorqueTableT1;
    case 3:
      return t.TorqueVTableT2;
    case 4:
      return t.TorqueTableT2;
    case 5:
      return t.TorqueVTableT3;
    default:
      return t.TorqueTableT3;
  }
}

const TorqueCurveTable& TorqueTableOfColumn(const TorqueTables& t, int column) {
  // The non-const overload only returns a reference, so casting away const here writes nothing.
  return TorqueTableOfColumn(const_cast<TorqueTables&>(t), column);
}

TorqueGridCells TorqueGridOf(const TorqueTables& tables) {
  TorqueGridCells cells;
  // Each sensor's name sits above its volt column; row 1 names the unit of each column.
  cells[0][1] = "扭矩1";
  cells[0][3] = "扭矩2";
  cells[0][5] = "扭矩3";
  for (int column = 1; column < kTorqueGridColumns; ++column)
    cells[1][column] = IsVoltColumn(column) ? "电压(V)" : "扭矩(Nm)";
  for (int p = 1; p <= kTorqueCurvePoints; ++p) {
    auto& row = cells[kTorqueGridHeaderRows + p - 1];
    row[0] = "点" + std::to_string(p);
    for (int column = 1; column < kTorqueGridColumns; ++column) {
      // Seven digits as a rule, more where those would change the value, so
      // OK on an untouched grid keeps the tables exactly.
      const double value = TorqueTableOfColumn(tables, column)[p - 1];
      row[column] = ShownReal(value, FormatGeneral(value, 7));
    }
  }
  return cells;
}

TorqueCheck CheckTorqueGrid(const TorqueGridCells& cells) {
  TorqueCheck check;
  for (int p = 1; p <= kTorqueCurvePoints; ++p) {
    for (int column = 1; column < kTorqueGridColumns; ++column) {
      // Cells are parsed point by point, column by column; the first unparsable cell stops the
      // check with valid left false and the tables only partly filled.
      const std::optional<double> value = ParseDialogReal(cells[kTorqueGridHeaderRows + p - 1][column]);
      if (!value) {
        check.message = BadCellMessage(column, p);
        return check;
      }
      TorqueTableOfColumn(check.tables, column)[p - 1] = *value;
    }
  }
  // The cells are all numbers by now, so ProblemOf decides validity alone, mostly through its
  // order test.
  check.message = ProblemOf(check.tables);
  check.valid = check.message.empty();
  return check;
}

std::string TorqueTablesProblem(const TorqueTables& tables) { return ProblemOf(tables); }

std::string TorqueFileText(const TorqueTables& tables) {
  std::string text;
  // The file holds the tag line, then for each sensor a "Torque n" line and one "volts, torque"
  // line per point, every line ended with CR LF.
  text.append(kFileTag).append(kLineEnd);
  for (int sensor = 1; sensor <= kTorqueSensors; ++sensor) {
    text.append("Torque ").append(std::to_string(sensor)).append(kLineEnd);
    const TorqueCurveTable& volts = TorqueTableOfColumn(tables, 2 * sensor - 1);
    const TorqueCurveTable& torque = TorqueTableOfColumn(tables, 2 * sensor);
    for (int i = 0; i < kTorqueCurvePoints; ++i) {
      // The first call only measures the text. The buffer gets one byte more for the terminator,
      // which is dropped after the write. %f prints six decimals, so the file can hold values less
      // exactly than the tables do.
      const int size = std::snprintf(nullptr, 0, "%f, %f", volts[i], torque[i]);
      std::string line(static_cast<size_t>(size) + 1, '\0');
      std::snprintf(line.data(), line.size(), "%f, %f", volts[i], torque[i]);
      line.pop_back();
      text.append(line).append(kLineEnd);
    }
  }
  return text;
}

TorqueFileRead ReadTorqueFileText(std::string_view text) {
  TorqueFileRead read;
  TorqueScanner scan(text);
  const std::optional<std::string_view> tag = scan.Line();
  // The header must be exactly the tag and then "Torque 1".
  const std::optional<std::string_view> first = tag ? scan.Line() : std::nullopt;
  if (!tag || !first || *tag != kFileTag || *first != "Torque 1") {
    read.status = TorqueFileStatus::BadHeader;
    return read;
  }
  TorqueTables tables;
  for (int sensor = 1; sensor <= kTorqueSensors; ++sensor) {
    // The rest of the last data line, then the sensor's own header.
    if (sensor > 1 && !(scan.SkipLine() && scan.SkipLine())) return read;
    TorqueCurveTable& volts = TorqueTableOfColumn(tables, 2 * sensor - 1);
    TorqueCurveTable& torque = TorqueTableOfColumn(tables, 2 * sensor);
    for (int i = 0; i < kTorqueCurvePoints; ++i) {
      // A short or broken file returns without reaching the Ok status, so no tables are handed on.
      if (!scan.Pair(volts[i], torque[i])) return read;
    }
  }
  read.status = TorqueFileStatus::Ok;
  read.tables = tables;
  return read;
}

std::string SaveTorqueFile(const std::string& path, const TorqueTables& tables) {
  std::string error;
  // Gives either the ok text or a failure line naming the path and the error.
  if (platform::WriteUserFileAtomically(path, TorqueFileText(tables), error)) return kTorqueWriteOk;
  return platform::WriteFailureLine(kTorqueWriteFailed, path, error);
}

TorqueFileLoad LoadTorqueFile(const std::string& path) {
  TorqueFileLoad load;
  platform::ReadOnlyFile file;
  if (!file.Open(path)) {
    load.status = kTorqueOpenFailed;
    return load;
  }
  // The failure status is set first, so each early return below reports a read failure.
  load.status = kTorqueReadFailed;
  // A file over 1 MiB is refused before anything is allocated for it.
  if (file.Size() > kMaxTorqueFileBytes) return load;
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  // An empty file is not read; its empty text then fails the header check.
  if (!bytes.empty() && !file.ReadAt(0, bytes.data(), bytes.size())) return load;
  const TorqueFileRead read = ReadTorqueFileText(bytes);
  if (read.status == TorqueFileStatus::BadHeader) {
    load.status = kTorqueBadHeader;
  } else if (read.status == TorqueFileStatus::Ok) {
    load.status = kTorqueReadOk;
    load.loaded = true;
    load.tables = read.tables;
  }
  return load;
}

std::vector<std::string> LoadTorqueTables(platform::RegistryStore& store, const std::string& appKeyName,
                                          TorqueTables& tables) {
  const std::string key = CaliTorqueKey(appKeyName);
  store.CreateKey(key);
  for (const StoredTable& stored : kStoredTables) {
    // The first value missing from the tree stops the loop, and the tables after it keep what the
    // caller passed in.
    const std::optional<platform::RegistryBytes> bytes = store.ReadBinary(key, stored.name, kTableBytes);
    if (!bytes) break;
    TorqueCurveTable& table = tables.*stored.table;
    for (int i = 0; i < kTorqueCurvePoints; ++i) {
      uint64_t bits = 0;
      // The 8 bytes of each point are taken with byte 0 as the lowest, matching SaveTorqueTables
      // and independent of the host's byte order; memcpy then turns the 64 bits into the double.
      for (int b = 7; b >= 0; --b) bits = (bits << 8) | (*bytes)[static_cast<size_t>(i * 8 + b)];
      std::memcpy(&table[static_cast<size_t>(i)], &bits, sizeof bits);
    }
  }
  // Values from the tree are checked as the editor checks a grid: a curve
  // that does not rise everywhere would turn volts into wrong torques.
  std::vector<std::string> problems;
  // Each sensor is checked apart from the others, so one bad curve resets only its own pair of
  // tables to the identity table.
  for (int sensor = 1; sensor <= kTorqueSensors; ++sensor) {
    TorqueTables one;
    TorqueTableOfColumn(one, 2 * sensor - 1) = TorqueTableOfColumn(tables, 2 * sensor - 1);
    TorqueTableOfColumn(one, 2 * sensor) = TorqueTableOfColumn(tables, 2 * sensor);
    const std::string problem = ProblemOf(one);
    if (problem.empty()) continue;
    problems.push_back(problem + "，已改用默认刻度(-10~10)");
    TorqueTableOfColumn(tables, 2 * sensor - 1) = IdentityTorqueTable();
    TorqueTableOfColumn(tables, 2 * sensor) = IdentityTorqueTable();
  }
  return problems;
}

void SaveTorqueTables(platform::RegistryStore& store, const std::string& appKeyName, const TorqueTables& tables) {
  const std::string key = CaliTorqueKey(appKeyName);
  platform::RegistryBatch batch(store);
  for (const StoredTable& stored : kStoredTables) {
    const TorqueCurveTable& table = tables.*stored.table;
    platform::RegistryBytes bytes(kTableBytes);
    for (int i = 0; i < kTorqueCurvePoints; ++i) {
      uint64_t bits = 0;
      std::memcpy(&bits, &table[static_cast<size_t>(i)], sizeof bits);
      // Byte b holds bits 8b to 8b + 7, so the lowest byte comes first, the order LoadTorqueTables
      // reads back.
      for (int b = 0; b < 8; ++b) bytes[static_cast<size_t>(i * 8 + b)] = static_cast<uint8_t>(bits >> (8 * b));
    }
    store.WriteBinary(key, stored.name, bytes);
  }
}

}  // namespace quelvar
