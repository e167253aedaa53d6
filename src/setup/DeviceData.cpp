/*
 * Turns the device-data panel's byte grids into bytes and back, and hands the send bytes to the
 * driver's IOCtl entry. Each data row r shows byte r - 1 as a position label, two hexadecimal
 * digits, a decimal number and a one-character text, and an edit in one of the three value columns
 * rewrites the other two. ReadSendGrid fills DeviceDataBuffers from the count fields and the grid,
 * SendDeviceData passes those buffers to the driver, FillReturnGrid shows the reply and
 * StoreDeviceData keeps the send bytes in the live settings. The buffers carry the state from one
 * of these steps to the next.
 */
#include "setup/DeviceData.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "acquisition/DriverErrors.h"
#include "common/DialogNumbers.h"
#include "platform/GbkText.h"

namespace quelvar {

namespace {

// Column headings in grid order (position, hexadecimal, decimal, character); WriteHeaders puts
// them into row 0.
constexpr const char* kHeaders[kDeviceGridCols] = {"字节位置", "十六进制", "十进制", "字符"};
constexpr const char* kNoData = "没有设备数据!";
constexpr const char* kNoMemory = "分配内存失败!";

// A byte gives two uppercase digits, e.g. 10 gives "0A"; the buffer also fits the eight digits of
// a full uint32_t.
std::string TwoHexDigits(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Labels count from 0, so grid row 1 carries index 0.
std::string PositionLabel(int index) { return "字节" + std::to_string(index); }

void WriteHeaders(platform::CellGrid& grid) {
  for (int col = 0; col < kDeviceGridCols; ++col) grid.SetCell(col, 0, kHeaders[col]);
}

// The code point a UTF-8 text starts with and its length in bytes; a byte
// that starts no valid sequence stands for itself.
std::pair<uint32_t, size_t> FirstCodePoint(std::string_view text) {
  const auto b0 = static_cast<uint8_t>(text[0]);
  // The lead byte fixes the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
  // continuation byte or any other lead gives 0 and is taken as a single byte.
  size_t length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || length > text.size()) return {b0, 1};
  // The mask keeps the lead byte's payload bits. For "é" (C3 A9): length 2, 0xC3 & 0x1F = 0x03,
  // then 0x03 << 6 | 0x29 = 0xE9.
  uint32_t code = length == 1 ? b0 : b0 & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    // A byte that is not 10xxxxxx breaks the sequence, so the lead byte is returned alone.
    if ((b & 0xC0) != 0x80) return {b0, 1};
    code = code << 6 | (b & 0x3Fu);
  }
  return {code, length};
}

}  // namespace

int32_t DeviceDataCount(std::string_view text) {
  // Text that is no number counts as 0, and a negative count clamps to 0.
  const int32_t count = ParseDialogInteger(text).value_or(0);
  return std::clamp(count, 0, kMaxDeviceDataBytes);
}

std::string DeviceByteCharText(uint8_t value) {
  // Byte 0 shows an empty cell, which DeviceByteOfCharText reads back as 0.
  if (value == 0) return {};
  if (value < 0x80) return std::string(1, static_cast<char>(value));
  // Bytes from 0x80 are written as the two-byte UTF-8 form of the Latin-1 character with that
  // code: 0xE9 gives C3 A9, which FirstCodePoint reads back as 0xE9.
  return {static_cast<char>(0xC0 | value >> 6), static_cast<char>(0x80 | (value & 0x3F))};
}

uint8_t DeviceByteOfCharText(std::string_view text) {
  if (text.empty()) return 0;
  const auto [code, length] = FirstCodePoint(text);
  // A Latin-1 code point maps to its own byte value, so text written by DeviceByteCharText reads
  // back to the same byte.
  if (code <= 0xFF) return static_cast<uint8_t>(code);
  // Only the first character is converted; a conversion that gives nothing yields 0.
  const std::string stored = platform::Utf8ToGbk(text.substr(0, length));
  return stored.empty() ? 0 : static_cast<uint8_t>(stored[0]);
}

platform::CellGrid NewDeviceDataGrid() {
  platform::CellGrid grid(kDeviceGridCols, 1, 1, 0);
  WriteHeaders(grid);
  return grid;
}

void WriteDeviceByteRow(platform::CellGrid& grid, int row, uint8_t value) {
  grid.SetCell(0, row, PositionLabel(row - 1));
  grid.SetCell(1, row, TwoHexDigits(value));
  grid.SetCell(2, row, std::to_string(value));
  grid.SetCell(3, row, DeviceByteCharText(value));
}

void SizeDeviceDataGrid(platform::CellGrid& grid, int32_t count) {
  // Clamped here as well, so a raw count never sizes the grid past kMaxDeviceDataBytes data rows.
  count = std::clamp(count, 0, kMaxDeviceDataBytes);
  // A fixed row needs a data row below it.
  grid.SetFixed(1, 0);
  grid.SetColCount(kDeviceGridCols);
  grid.SetRowCount(count + 1);
  // With count 0 only the header row remains, so no row is fixed.
  grid.SetFixed(1, count > 0 ? 1 : 0);
  WriteHeaders(grid);
  // Only column 0 is written; value cells of rows that stay keep their old texts until
  // WriteDeviceByteRow overwrites them.
  for (int row = 1; row <= count; ++row) grid.SetCell(0, row, PositionLabel(row - 1));
}

void FillSendGrid(platform::CellGrid& grid, const LiveConfig& live) {
  // E.g. Num_IOCtl 5 with three stored bytes shows rows 4 and 5 as 0.
  const int32_t count = std::clamp(live.Num_IOCtl, 0, kMaxDeviceDataBytes);
  SizeDeviceDataGrid(grid, count);
  for (int32_t i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(i);
    WriteDeviceByteRow(grid, i + 1, at < live.IOCtlData.size() ? live.IOCtlData[at] : 0);
  }
}

bool DeviceGridCellEdited(platform::CellGrid& grid, int col, int row, std::string_view text) {
  // Row 0 is the header and column 0 the position label, so neither takes a value.
  if (row < 1 || row >= grid.RowCount() || col < 1 || col > 3) return false;
  uint8_t value = 0;
  switch (col) {
    case 1:
      // Hex beyond a byte is held to 255, e.g. "1FF" gives 0xFF; unparsable text gives 0.
      value = static_cast<uint8_t>(std::min<uint32_t>(ParseDialogHex(text).value_or(0), 255));
      break;
    case 2:
      // Decimal is clamped both ways: "-3" gives 0, "300" gives 255.
      value = static_cast<uint8_t>(std::clamp(ParseDialogInteger(text).value_or(0), 0, 255));
      break;
    default:
      value = DeviceByteOfCharText(text);
      break;
  }
  // The edited column is left as typed; only the other two are rewritten.
  if (col != 1) grid.SetCell(1, row, TwoHexDigits(value));
  if (col != 2) grid.SetCell(2, row, std::to_string(value));
  if (col != 3) grid.SetCell(3, row, DeviceByteCharText(value));
  return true;
}

SendGridReading ReadSendGrid(platform::CellGrid& grid, std::string_view countText, std::string_view outSizeText,
                             int32_t& outSize, DeviceDataBuffers& buffers) {
  SendGridReading reading;
  // The reply size is taken before any early return, so the caller's outSize is set even when
  // nothing is read.
  outSize = DeviceDataCount(outSizeText);
  const int32_t count = DeviceDataCount(countText);
  buffers.SendCount = count;
  reading.CountText = std::to_string(count);
  // With nothing to send and no reply to expect, Send and Return are left untouched and Ready
  // stays false.
  if (count == 0 && outSize == 0) {
    reading.Status = kNoData;
    return reading;
  }
  try {
    // Return gets one byte more than the reply size, all zero; both buffers are replaced, not
    // appended to.
    buffers.Return.assign(static_cast<size_t>(outSize) + 1, 0);
    buffers.Send.assign(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    reading.Status = kNoMemory;
    return reading;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int row = i + 1;
    const std::string& hex = grid.Cell(1, row);
    // A non-empty hex cell wins over the decimal cell.
    const uint32_t value = !hex.empty() ? ParseDialogHex(hex).value_or(0)
                                        : static_cast<uint32_t>(ParseDialogInteger(grid.Cell(2, row)).value_or(0));
    // Only the low 8 bits are kept: decimal 300 becomes 44 (0x2C).
    const auto byte = static_cast<uint8_t>(value & 0xFFu);
    // Both value cells are rewritten in canonical form, e.g. hex "a" becomes "0A".
    grid.SetCell(1, row, TwoHexDigits(byte));
    grid.SetCell(2, row, std::to_string(byte));
    buffers.Send[static_cast<size_t>(i)] = byte;
  }
  reading.Ready = true;
  return reading;
}

DeviceDataSendOutcome SendDeviceData(const DriverState& driver, int32_t outSize, DeviceDataBuffers& buffers) {
  DeviceDataSendOutcome outcome;
  const AdDriver& d = driver.Entries;
  // The driver must be marked usable (exactly 1) and export IOCtl; otherwise nothing is sent and
  // Sent stays false.
  if (driver.DriverUsable != 1 || d.IOCtl == nullptr) {
    outcome.Status = "不能使用此接口,低层驱动程序不存在!";
    return outcome;
  }
  outSize = std::clamp(outSize, 0, kMaxDeviceDataBytes);
  buffers.Return.assign(static_cast<size_t>(outSize) + 1, 0);
  // The count passed is held to the bytes Send holds, so the driver is never told of more than the
  // buffer has.
  buffers.SendCount = std::clamp(buffers.SendCount, 0, static_cast<int32_t>(buffers.Send.size()));
  // IOCtl signals success by returning 1; any other value counts as failure.
  if (d.IOCtl(buffers.SendCount, buffers.Send.data(), outSize, buffers.Return.data()) == 1) {
    outcome.Sent = true;
    outcome.Status = "发送设备数据成功!";
  } else if (d.GetLastADError != nullptr) {
    outcome.Status = "发送设备数据失败,原因:" + DriverErrorText(d.GetLastADError());
  } else {
    outcome.Status = "发送设备数据失败!";
  }
  return outcome;
}

void FillReturnGrid(platform::CellGrid& grid, const DeviceDataBuffers& buffers, int32_t outSize) {
  // The shown count is held to Return's size minus the extra byte, e.g. a 9-byte Return shows at
  // most 8 data rows.
  outSize = std::clamp(outSize, 0, static_cast<int32_t>(buffers.Return.size()) - 1);
  SizeDeviceDataGrid(grid, outSize);
  for (int32_t j = 0; j < outSize; ++j) WriteDeviceByteRow(grid, j + 1, buffers.Return[static_cast<size_t>(j)]);
}

bool StoreDeviceData(LiveConfig& live, const DeviceDataBuffers& buffers) {
  const int32_t count = std::clamp(buffers.SendCount, 0, static_cast<int32_t>(buffers.Send.size()));
  live.Num_IOCtl = count;
  // With nothing to store, IOCtlData is left as it was; only Num_IOCtl becomes 0.
  if (count == 0) return true;
  try {
    live.IOCtlData.assign(buffers.Send.begin(), buffers.Send.begin() + count);
  } catch (const std::bad_alloc&) {
    // After a failed copy the stored count claims no bytes.
    live.Num_IOCtl = 0;
    return false;
  }
  return true;
}

}  // namespace quelvar
