/*
 * Sends the station's stream to its viewer connections: start and stop notices with the
 * configuration record, recorded and oscilloscope blocks, and a delayed not-sampling notice for a
 * viewer that joins an idle station. Every message is a one-byte code followed by its payload,
 * sent connection by connection in list order. A block is sent only when it holds at least the R
 * bytes its shape gives, and only those R bytes go out. Viewer answers can arrive split across
 * reads, so each connection's bytes are joined in its own accumulator.
 */
#include "net/StationSend.h"

#include <optional>

#include "net/StationCompression.h"

namespace quelvar {

namespace {

void SendByte(StationConnections& connections, int index, uint8_t byte) { connections.Send(index, &byte, 1); }

void SendStarted(StationConnections& connections, int index, const ConfigRecord& record) {
  SendByte(connections, index, StationMessage::Started);
  // The record follows its code as the object's raw bytes, so both ends must share its memory
  // layout.
  connections.Send(index, reinterpret_cast<const uint8_t*>(&record), sizeof record);
}

const uint8_t* BytesOf(std::span<const uint16_t> block) { return reinterpret_cast<const uint8_t*>(block.data()); }

// Callers reach this only after SendableBytes gave a nonzero R, so the block is never empty here.
std::string SequenceText(std::span<const uint16_t> block) { return std::to_string(block[0]); }

void SendRawToAll(StationLink& link, std::span<const uint16_t> block, uint64_t r) {
  const std::string sequence = SequenceText(block);
  for (int i = 0; i < link.connections.Count(); ++i) {
    SendByte(link.connections, i, StationMessage::RawBlock);
    // Only the first r bytes go, even when the span is longer.
    link.connections.Send(i, BytesOf(block), static_cast<size_t>(r));
    link.window.SetGridText(i + 1, kGridColumnSentBlock, sequence);
  }
}

}  // namespace

uint64_t SendableBytes(const StationBlockShape& shape, std::span<const uint16_t> block) {
  const uint64_t r = RawBlockBytes(shape.NumChn, shape.NumSamp);
  // Example: if R is 100, a block of 50 words (100 bytes) sends 100 bytes, while one of 49 words
  // gives 0.
  return r != 0 && block.size_bytes() >= r ? r : 0;
}

void GreetStationViewer(StationLink& link, int index, const ConfigRecord& record, int32_t runState) {
  if (index < 0 || index >= link.connections.Count()) return;
  SendStarted(link.connections, index, record);
  if (runState == 0) link.connections.RequestNotSamplingTimer(link.connections.IdAt(index), kNotSamplingDelayMs);
}

void SendStationNotSampling(StationLink& link, uint64_t connectionId, int32_t runState) {
  // A connection that closed before the timer fired has no matching id left, so nothing is sent.
  if (runState != 0) return;
  for (int i = 0; i < link.connections.Count(); ++i) {
    if (link.connections.IdAt(i) == connectionId) {
      SendByte(link.connections, i, StationMessage::NotSampling);
      return;
    }
  }
}

void BroadcastStationStart(StationLink& link, const ConfigRecord& record) {
  for (int i = 0; i < link.connections.Count(); ++i) SendStarted(link.connections, i, record);
}

void BroadcastStationStop(StationLink& link) {
  for (int i = 0; i < link.connections.Count(); ++i) SendByte(link.connections, i, StationMessage::Stopped);
}

void SendStationBlock(StationLink& link, const StationStreamSettings& settings, const StationBlockShape& shape,
                      std::span<const uint16_t> block, LzssCodec& codec, const GrayTables& gray,
                      std::vector<uint16_t>& packed) {
  const uint64_t r = SendableBytes(shape, block);
  if (r == 0) return;
  // An empty outcome means nothing goes out for this block.
  const std::optional<StationBlockOutcome> outcome =
      DecideStationBlock(settings, shape, block, r, link.connections.Count(), codec, gray, packed);
  if (outcome) SendStationBlockOutcome(link, block, r, *outcome);
}

void SendStationRawBlock(StationLink& link, const StationBlockShape& shape, std::span<const uint16_t> block) {
  const uint64_t r = SendableBytes(shape, block);
  if (r != 0) SendRawToAll(link, block, r);
}

size_t HandleStationBlockAck(StationLink& link, int index, BlockAckAccumulator& pending, const uint8_t* data,
                             size_t size) {
  // Nothing is consumed and `pending` keeps its bytes.
  if (index < 0 || data == nullptr) return 0;
  size_t answers = 0;
  for (size_t at = 0; at < size; ++at) {
    pending.bytes[pending.fill++] = data[at];
    if (pending.fill < kBlockAckBytes) continue;
    pending.fill = 0;
    ++answers;
    // The sequence is little-endian: answer bytes 0x34, 0x12 give 0x1234, shown as 4660.
    const auto sequence = static_cast<uint16_t>(pending.bytes[0] | (pending.bytes[1] << 8));
    link.window.SetGridText(index + 1, kGridColumnAckedBlock, std::to_string(sequence));
  }
  return answers;
}

}  // namespace quelvar
