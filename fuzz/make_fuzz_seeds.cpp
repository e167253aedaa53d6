// Writes the fuzz targets' seed corpora with the program's own writers:
//   make_fuzz_seeds <directory>
// makes <directory>/<target>/ for every target and fills it. A seed is what
// the program writes or sends in ordinary use, so mutations start from input
// that reaches deep into each parser.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzHosts.h"
#include "FuzzSupport.h"
#include "acquisition/VirtualAdFile.h"
#include "analysis/RecordFileManager.h"
#include "auxwin/CompositeFile.h"
#include "auxwin/PageFile.h"
#include "common/AppState.h"
#include "net/GrayCode.h"
#include "net/LzssCodec.h"
#include "net/PackedBlock.h"
#include "net/RadioFrame.h"
#include "platform/GbkText.h"
#include "platform/RegFileFormat.h"
#include "platform/TreeRegistry.h"
#include "records/ConfigCommands.h"
#include "records/ConfigFile.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"
#include "records/RecordFileNaming.h"
#include "setup/AlgorithmFile.h"
#include "setup/TorqueCalibration.h"
#include "shell/RegistrySettings.h"
#include "view/DisplayOrderFile.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;
using fuzz::Bytes;
using fuzz::Gray;

// The output directory from the command line. Every writer reaches it through Dir, so main must
// set it before calling any of them.
fs::path root;
// Set by Fail and never cleared. Every writer still runs after a failure, and main turns the flag
// into exit status 1.
bool failed = false;

// Creates the target's directory on every call, so no writer needs to prepare its directories
// first. The call does nothing when the directory already exists.
fs::path Dir(const char* target) {
  const fs::path dir = root / target;
  fs::create_directories(dir);
  return dir;
}

// Only reports and records the failure. The caller goes on, so a single run shows every seed that
// went wrong.
void Fail(const std::string& what) {
  std::cerr << "make_fuzz_seeds: " << what << "\n";
  failed = true;
}

// Truncates, so running again overwrites earlier seeds of the same name. A stream that failed to
// open also fails the write, so the one check after writing covers both cases.
void Put(const char* target, const std::string& name, const Bytes& bytes) {
  std::ofstream out(Dir(target) / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + (Dir(target) / name).string());
}

// Writes the string's chars as raw bytes, with no terminator and no change of encoding.
void Put(const char* target, const std::string& name, const std::string& text) {
  Put(target, name, Bytes(text.begin(), text.end()));
}

// Appends the object's bytes exactly as they sit in memory, in host byte order. An int64_t adds
// eight bytes and a uint16_t adds two.
template <class T>
void Append(Bytes& out, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Puts one leading control byte in front of a seed. For instance, a target that reads it as
// fuzz_station_blocks does takes pieces of 1 + byte * 97 bytes: 255 gives 24736-byte pieces and 0
// feeds one byte at a time.
Bytes Prefixed(uint8_t first, const Bytes& rest) {
  Bytes out{first};
  Append(out, rest);
  return out;
}

// Every seed's configuration record is built with the same extras. SeedPackage uses them too, so a
// record file's record matches the one RecordOf gives.
std::unique_ptr<ConfigRecord> RecordOf(const LiveConfig& live) {
  auto record = std::make_unique<ConfigRecord>();
  BuildConfigRecord(live, ConfigBuildExtras{1, 1, 800}, *record);
  return record;
}

// A block as the card delivers it: the sequence word, then slowly changing
// analog samples and rarely changing switch words.
std::vector<uint16_t> SampleBlock(const LiveConfig& live, uint16_t sequence) {
  // The block holds 1 + NumSamp * NumChn words: the sequence word, then NumSamp rows of NumChn
  // words each.
  std::vector<uint16_t> block{sequence};
  for (int32_t row = 0; row < live.NumSamp; ++row) {
    for (int32_t word = 0; word < live.NumChn; ++word) {
      // Words below Analog_Num or at NumVChn and above carry analog samples, and the words between
      // are switch words. For example, word 2 in row 5 gives 2048 + 80 + (5 * 5 % 50) = 2153.
      // Switch words are 0x0008 in the first half of the rows and 0x0009 after.
      const bool analog = word < live.Analog_Num || word >= live.NumVChn;
      block.push_back(analog ? static_cast<uint16_t>(2048 + 40 * word + ((row * (word + 3)) % 50))
                             : static_cast<uint16_t>(row < live.NumSamp / 2 ? 0x0008 : 0x0009));
    }
  }
  return block;
}

// ---- Files ----

void ConfigFiles() {
  // The seed configuration and a default LiveConfig each give one configuration file and one raw
  // record image.
  const LiveConfig own = fuzz::SeedConfig();
  std::string error;
  for (const auto& [name, live] : {std::pair{"seed.QCG", own}, std::pair{"default.QCG", LiveConfig{}}}) {
    // The file goes through the program's own writer, while the record image below is just the
    // object's bytes.
    if (!WriteConfigFile((Dir("config_file") / name).string(), *RecordOf(live), error)) Fail(error);
    const auto record = RecordOf(live);
    Bytes bytes;
    Append(bytes, *record);
    Put("config_record", std::string(name) + ".rec", bytes);
  }
}

// The header's shape fields come from the configuration and the rest are fixed. This keeps the
// header and the configuration record in agreement.
RecordPackage SeedPackage(const LiveConfig& live, int32_t blocks, const std::string& comment) {
  RecordHeaderValues v;
  v.NumChn = live.NumChn;
  v.Total_Line = live.Total_Line;
  v.Analog_Num = live.Analog_Num;
  v.SW_Num = live.SW_Num;
  v.NumSamp = live.NumSamp;
  v.MaxMultiFreq = live.MaxMultiFreq;
  v.ChannelRate = live.ChannelRate;
  v.ADBit = live.ADBit;
  v.StartTime = 46000.5;
  v.PreBlocks = 1;
  v.TriggerPoint = 3;
  v.BlockCount = blocks;
  v.TriggerKind = 1;
  v.TriggerChannel = 3;
  RecordPackage package;
  // When no header can be made, the failure is reported and the package keeps its default header,
  // so the seed is still written.
  if (const auto header = MakeRecordFileHeader(v)) {
    package.header = *header;
  } else {
    Fail("no record header for the seed configuration");
  }
  BuildConfigRecord(live, ConfigBuildExtras{1, 1, 800}, package.config);
  // Only the sample words are stored. Each block's sequence word is dropped, and the blocks follow
  // one another.
  for (int32_t b = 0; b < blocks; ++b) {
    const auto block = SampleBlock(live, static_cast<uint16_t>(b));
    package.samples.insert(package.samples.end(), block.begin() + 1, block.end());
  }
  package.comment = comment;
  return package;
}

// Each case is written separately into each of the four record targets, so every target gets its
// own copy.
void RecordFiles() {
  const LiveConfig live = fuzz::SeedConfig();
  struct Case {
    const char* name;
    int32_t blocks;
    const char* comment;
  };
  // One case has a three-block file with a Chinese comment, the other a single block with an empty
  // comment.
  for (const Case& c : {Case{"three-blocks.DAT", 3, "故障录波 A相接地"}, Case{"one-block.DAT", 1, ""}}) {
    for (const char* target : {"record_file", "replay_file", "record_file_report", "history_open"}) {
      const WriteResult written =
          WriteRecordFileAs((Dir(target) / c.name).string(), SeedPackage(live, c.blocks, c.comment));
      if (!written.ok) Fail(written.error);
    }
  }
  // Checks one copy as a sanity check, since all copies come from the same writer and package.
  if (!IsValidRecordFile((Dir("record_file") / "three-blocks.DAT").string())) Fail("the record file seed is not valid");
  // The manager's report: a file cut inside its last block, which it repairs.
  const fs::path whole = Dir("record_file_report") / "three-blocks.DAT";
  if (!CheckRecordFileReport(whole.string(), "three-blocks.DAT").valid) Fail("the report seed does not pass");
  const fs::path cut = Dir("record_file_report") / "cut.DAT";
  fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
  // Dropping 100 bytes leaves a file whose length no longer matches its header. The report must
  // answer kCheckLength for it.
  fs::resize_file(cut, fs::file_size(cut) - 100);
  if (CheckRecordFileReport(cut.string(), "cut.DAT").status != kCheckLength) Fail("the cut seed is not cut");
  // One verdict for every reader: a valid file, one cut inside its last
  // block, one whose header disagrees with its configuration, an older format.
  const fs::path verdict = Dir("record_verdict");
  fs::copy_file(whole, verdict / "three-blocks.DAT", fs::copy_options::overwrite_existing);
  fs::copy_file(cut, verdict / "cut.DAT", fs::copy_options::overwrite_existing);
  std::ifstream in(whole, std::ios::binary);
  Bytes disagreeing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Picks 12 or 14, whichever differs from the seed's ADBit, so the header's value never matches
  // the configuration.
  const int32_t otherBits = live.ADBit == 12 ? 14 : 12;
  // Writes the new value at the field's offset within RecordFileHeader and leaves every other byte
  // as it was.
  std::memcpy(disagreeing.data() + offsetof(RecordFileHeader, ADBit), &otherBits, sizeof otherBits);
  Put("record_verdict", "disagreeing.DAT", disagreeing);
  if (!IsValidRecordFile((verdict / "three-blocks.DAT").string())) Fail("the verdict seed is not valid");
  VirtualAdReplay replay;
  std::string status;
  // Checks that a replaying start accepts the seed under the same configuration that wrote it.
  if (!OpenVirtualAdFile((Dir("replay_file") / "three-blocks.DAT").string(), live, replay, status)) {
    Fail("the replay seed does not open: " + status);
  }
  CloseVirtualAdFile(replay);
}

// The older formats: an 88-byte header ("QV", the sample byte count at 52),
// the samples, the leading part of a configuration record, the comment.
// fuzz_record_names takes its choices byte by byte: the files present (a
// kind, then a start time as a mode byte and eight bytes), then the records
// (a step byte and a start time). Mode 0 puts a time (raw % 9000 - 3000)
// tenths of a second from its base second, mode 2 at second raw of the form.
void RecordNameSeeds() {
  // A time is a mode byte followed by an eight-byte raw value in host byte order.
  auto time = [](Bytes& out, uint8_t mode, int64_t raw) {
    out.push_back(mode);
    Append(out, raw);
  };
  // Gives the raw value that mode 0 maps back to the offset. For instance, near(0.5) = 3005, and
  // 3005 % 9000 - 3000 = 5 tenths, which is 0.5 seconds.
  auto near = [](double seconds) { return static_cast<int64_t>(3000 + seconds * 10); };
  {
    // The leading byte counts the files that follow: two here, each a kind byte and a time. The
    // byte 12 written later counts the twelve records of the flood.
    Bytes b{2};
    b.push_back(0);
    time(b, 2, kLastRecordNameSecond);  // "F99991231235959.DAT"
    b.push_back(0);
    time(b, 0, near(600));  // a record of a clock ten minutes ahead
    b.push_back(12);
    for (int i = 0; i < 12; ++i) {
      b.push_back(1);
      time(b, 0, near(i * 0.3));
    }
    Put("record_names", "stray-names-and-a-flood", b);
  }
  {
    // Three files. Each entry of kind 4 carries one more byte after its time, as the inline
    // comments mark.
    Bytes b{3};
    b.push_back(4);
    time(b, 0, near(0.2));
    b.push_back(0);  // whole
    b.push_back(4);
    time(b, 0, near(0.5));
    b.push_back(1);  // cut to half
    b.push_back(128);
    b.push_back(3);  // a user's "notes.txt.tmp-..."
    time(b, 0, near(0));
    b.push_back(3);
    for (int i = 0; i < 3; ++i) {
      b.push_back(1);
      time(b, 0, near(1 + i * 0.1));
    }
    Put("record_names", "drafts-left-by-a-kill", b);
  }
  {
    // No files, then four records. The last two fall back to near zero after two records around
    // 500 seconds; near(500) = 8000, which gives 5000 tenths.
    Bytes b{0, 4};
    for (const double at : {500.0, 500.5}) {
      b.push_back(1);
      time(b, 0, near(at));
    }
    b.push_back(8);  // a restart, with the clock stepped back
    time(b, 0, near(0));
    b.push_back(1);
    time(b, 0, near(0.4));
    Put("record_names", "clock-stepped-back", b);
  }
}

// Builds the older layouts by hand. The header is zeroed except for its mark and the sample byte
// count, and one block of samples follows.
void OldRecordFiles() {
  const LiveConfig live = fuzz::SeedConfig();
  const auto record = RecordOf(live);
  const auto block = SampleBlock(live, 0);
  // Two bytes per sample word, with the sequence word left out: NumSamp * NumChn * 2.
  const int32_t dataBytes = static_cast<int32_t>((block.size() - 1) * 2);
  for (const auto& [name, configBytes] :
       {std::pair{"old1.DAT", kOld1ConfigBytes}, std::pair{"old2.DAT", kOld2ConfigBytes}}) {
    Bytes bytes(kOldRecordHeaderBytes, 0);
    bytes[0] = 'Q';
    bytes[1] = 'V';
    std::memcpy(bytes.data() + kOldRecordDataBytesOffset, &dataBytes, sizeof dataBytes);
    const auto* samples = reinterpret_cast<const uint8_t*>(block.data() + 1);
    bytes.insert(bytes.end(), samples, samples + dataBytes);
    // Each format keeps only the leading configBytes bytes of the same record image.
    const auto* config = reinterpret_cast<const uint8_t*>(record.get());
    bytes.insert(bytes.end(), config, config + configBytes);
    // The comment is stored in GBK behind a uint32_t byte count in host byte order.
    const std::string comment = platform::Utf8ToGbk("旧格式");
    Append(bytes, static_cast<uint32_t>(comment.size()));
    bytes.insert(bytes.end(), comment.begin(), comment.end());
    Put("record_file_old", name, bytes);
    // The same bytes go to the verdict target too, so its inspection sees the older formats.
    Put("record_verdict", name, bytes);
  }
  const fs::path old1 = Dir("record_file_old") / "old1.DAT";
  // Only the first older format is checked here.
  if (!IsValidRecordFileOld1(old1.string())) Fail("the first older format's seed is not valid");
}

// A store that keeps the text a save would write.
class CapturingRegistry final : public platform::TreeRegistry {
 public:
  // Holds the text of the most recent save and is replaced on each save.
  std::string text;

 protected:
  // Loads nothing, so every save starts from whatever SaveConfigToRegistry puts into the tree.
  void LoadTree(AppTree&) override {}
  // Formats the tree as registry-file text instead of storing it, and reports success, so the save
  // goes on.
  bool SaveTree(AppTree& tree) override {
    text = platform::FormatRegFile(tree.name, tree.root);
    return true;
  }
  // Reports no stored trees.
  std::vector<std::string> StoredTreeNames() override { return {}; }
};

// The seed configuration and a default one are each saved through the program's own settings
// writer. Both targets get the same text.
void SettingsTexts() {
  for (const auto& [name, live] : {std::pair{"seed.reg", fuzz::SeedConfig()}, std::pair{"default.reg", LiveConfig{}}}) {
    CapturingRegistry store;
    RegistryContext ctx;
    ctx.PidMode = 1;
    if (!SaveConfigToRegistry(store, ctx, live, MainViewSettings{}, WaveViewState{}))
      Fail("the settings could not be written");
    Put("settings_text", name, store.text);
    Put("registry_settings", name, store.text);
  }
  // What REGEDIT writes besides: a BOM, CRLF, a continued hex line.
  const std::string regedit =
      "\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QuelvarTorque]\r\n"
      "\"Name\"=\"a \\\"quoted\\\" \\\\ value\"\r\n\"Count\"=dword:0000002a\r\n"
      "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
      "  16,17,18\r\n\"Text\"=hex(1):41,00,00,00\r\n";
  // This sample is not made by the program's writer, so it reaches parse paths that the saved
  // texts do not.
  Put("settings_text", "regedit.reg", regedit);
}

void AlgorithmFiles() {
  const LiveConfig live = fuzz::SeedConfig();
  std::string error;
  // Spans the whole AlgorithmTable. One file takes its first three entries and the other takes
  // every entry.
  const std::span<const AlgorithmConfig> all(live.AlgorithmTable);
  if (!WriteAlgorithmFile((Dir("algorithm_file") / "three.alg").string(), all.first(3), error)) Fail(error);
  if (!WriteAlgorithmFile((Dir("algorithm_file") / "sixty.alg").string(), all, error)) Fail(error);
}

// Each view file is made by the matching writer. An empty page and a one-entry composite cover the
// small cases.
void ViewFiles() {
  PageFileContents page;
  page.Analog = {5, 6, 0};
  page.Switches = {2};
  Put("page_file", "page.vpc", PageFileText(page));
  Put("page_file", "empty.vpc", PageFileText(PageFileContents{}));
  CompositeDef composite;
  DefaultCompositeDef(composite, fuzz::SeedConfig());
  Put("composite_file", "default.cpd", CompositeDefBytes(composite));
  composite.Count = 1;
  composite.Columns = 0;
  Put("composite_file", "one.cpd", CompositeDefBytes(composite));
  DisplayOrder order{};
  // Fills the order in reverse: entry 0 gets size - 1 and the last entry gets 0.
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int16_t>(order.size() - 1 - i);
  Put("display_order_file", "reversed.grd", EncodeDisplayOrderFile(order));
  TorqueTables torque;
  Put("torque_file", "identity.trq", TorqueFileText(torque));
}

void BrandingFiles() {
  // A GBK text with CRLF lines. The short seed has a single LF line, which reaches the short-input
  // paths.
  Put("branding_file", "OEM.def", platform::Utf8ToGbk("logo.bmp\r\n数据采集系统\r\n版本 2.5\r\n"));
  Put("branding_file", "short.def", std::string("logo.bmp\n"));
}

void CoverFiles() {
  Put("cover_page_file", "cover.txt", platform::Utf8ToGbk("封面\r\n实验报告\r\n\r\n日期\n"));
  // A GBK Chinese character takes two bytes, so 130 bytes come before the newline, and a 300-byte
  // line with no newline ends the file.
  Put("cover_page_file", "long.txt",
      std::string(126, 'a') + platform::Utf8ToGbk("中文") + "\n" + std::string(300, 'b'));
}

// ---- Codec and packed blocks ----

Bytes BlockBytes(const std::vector<uint16_t>& block) {
  // Includes the sequence word, in host byte order.
  const auto* p = reinterpret_cast<const uint8_t*>(block.data());
  return Bytes(p, p + block.size() * 2);
}

void CodecSeeds() {
  const LiveConfig live = fuzz::SeedConfig();
  const auto block = SampleBlock(live, 5);
  // The output buffer is sized to the unpacked block, and PackSampleBlock's answer decides whether
  // the seed counts as made.
  Bytes packed(block.size() * 2);
  if (!PackSampleBlock(block, packed, live.NumChn, live.Analog_Num, live.NumSamp, Gray())) Fail("packing failed");

  Bytes shape;
  // The layout seed starts with NumChn and Analog_Num as single bytes and NumSamp as a uint16_t,
  // followed by the packed bytes.
  shape.push_back(static_cast<uint8_t>(live.NumChn));
  shape.push_back(static_cast<uint8_t>(live.Analog_Num));
  Append(shape, static_cast<uint16_t>(live.NumSamp));
  Append(shape, packed);
  Put("packed_block", "seed-layout", shape);

  LzssCodec codec;
  const Bytes raw = BlockBytes(block);
  // The raw size in 256-byte units plus one. A 1000-byte block gives 3 + 1 = 4.
  const uint8_t bound = static_cast<uint8_t>((raw.size() >> 8) + 1);
  for (const auto& [name, input] : {std::pair{"raw-block", raw}, std::pair{"packed-block", packed}}) {
    const CodecBuffer out = codec.LzssCompress(input.data(), input.size());
    Put("lzss_expand", name, Prefixed(bound, Bytes(out.begin(), out.end())));
  }
  // The same blocks uncompressed, cut into pieces of about a block each.
  const uint8_t cut = static_cast<uint8_t>((raw.size() - 1) / 64);
  Bytes two = Prefixed(cut, raw);
  // A second block, sequence 6, follows the first, so the seed holds two blocks in a row.
  Append(two, BlockBytes(SampleBlock(live, 6)));
  Put("lzss_round_trip", "raw-blocks", two);
  Put("lzss_round_trip", "packed-block", Prefixed(cut, packed));
  const std::string text = "重复的文本 repeated text repeated text repeated text";
  const CodecBuffer out = codec.LzssCompress(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  Put("lzss_expand", "text", Prefixed(1, Bytes(out.begin(), out.end())));
}

// ---- The station stream ----

void StationSeeds() {
  const LiveConfig live = fuzz::SeedConfig();
  const auto record = RecordOf(live);
  const StationBlockShape shape{live.NumChn, live.Analog_Num, live.NumSamp};
  fuzz::StationSink sink;
  // Both ends of the link write into the one sink, so sink.sent collects the whole stream in
  // order.
  StationLink link{sink, sink};
  LzssCodec codec;
  std::vector<uint16_t> packing;
  GreetStationViewer(link, 0, *record, kRunRecording);
  uint16_t sequence = 0;
  // Four blocks under different stream settings, then one raw block: five blocks with sequences 0
  // to 4.
  for (const StationStreamSettings settings : {StationStreamSettings{0, 0}, StationStreamSettings{1, 0},
                                               StationStreamSettings{1, 1}, StationStreamSettings{1, 1}}) {
    SendStationBlock(link, settings, shape, SampleBlock(live, sequence++), codec, Gray(), packing);
  }
  SendStationRawBlock(link, shape, SampleBlock(live, sequence++));
  BroadcastStationStop(link);
  Put("station_stream", "recording", Prefixed(255, sink.sent));
  {
    // Plays the stream into a viewer with its own codec. It must take all five blocks, or else the
    // seed does not reach the per-block processing.
    LiveConfig config = fuzz::SeedConfig();
    LzssCodec viewerCodec;
    fuzz::ViewerWindow viewer(config);
    ViewerReceiver receiver(viewer, config, viewerCodec, Gray());
    viewer.Attach(receiver);
    receiver.Open();
    receiver.Feed(sink.sent.data(), sink.sent.size());
    if (viewer.blocks != 5) Fail("a viewer takes " + std::to_string(viewer.blocks) + " of the station's 5 blocks");
  }
  // The same stream with leading byte 0, for targets that feed it in the smallest pieces.
  Put("station_stream", "recording-split", Prefixed(0, sink.sent));

  // A stream from a station that is not recording: a greeting and a not-sampling notice, with no
  // blocks.
  fuzz::StationSink idle;
  StationLink idleLink{idle, idle};
  GreetStationViewer(idleLink, 0, *record, kRunIdle);
  SendStationNotSampling(idleLink, 1, kRunIdle);
  Put("station_stream", "idle", Prefixed(255, idle.sent));
}

// ---- Remote control ----

// One arrival on a serial port as the radio target reads it.
void AppendArrival(Bytes& out, const Bytes& bytes) {
  // Each chunk starts with one length byte. Up to 127 bytes take a byte equal to their count,
  // while runs of 512 take 127 + steps, up to 128 steps. For instance, 1300 bytes give 129 (1024
  // bytes), 127, 127 and 22.
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t left = bytes.size() - at;
    size_t n = 0;
    if (left >= 512) {
      const size_t steps = std::min<size_t>(left / 512, 128);
      out.push_back(static_cast<uint8_t>(127 + steps));
      n = steps * 512;
    } else {
      n = std::min<size_t>(left, 127);
      out.push_back(static_cast<uint8_t>(n));
    }
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
}

// A console and a controlled side talking: every request the console sends
// and every reply it gets. The console's requests are the remote-control
// seeds (over TCP and as radio frames), its steps and the replies the
// console's seeds.
void RemoteSeeds() {
  // The console starts from a default configuration before TakeConfig, and the controlled side
  // holds the seed configuration.
  auto consoleState = std::make_unique<AppState>();
  consoleState->config = LiveConfig{};
  fuzz::TakeConfig(consoleState->config);
  auto controlledState = std::make_unique<AppState>();
  controlledState->config = fuzz::SeedConfig();

  fuzz::ConsoleWindow window;
  RemoteConsole console(*consoleState, window);
  fuzz::ControlledHost host(*controlledState);
  RemoteControlInterpreter interpreter;

  Bytes tcp;    // every request as the controlled side receives it
  Bytes radio;  // the same as radio frames, one per frame or payload
  Bytes steps;  // the console's steps with the replies it got
  // A second controlled side, only to know where each radio frame ends.
  auto framingState = std::make_unique<AppState>();
  framingState->config = fuzz::SeedConfig();
  fuzz::ControlledHost framingHost(*framingState);
  RemoteControlInterpreter framing;
  framing.Attach();

  // Records op 8, the reply length as a uint16_t and the replies, then feeds them to the console
  // so that its state moves on before the next step. Clearing keeps replies from being delivered
  // twice.
  auto deliverReplies = [&] {
    if (host.replies.empty()) return;
    steps.push_back(8);
    Append(steps, static_cast<uint16_t>(host.replies.size()));
    Append(steps, host.replies);
    console.Feed(host.replies.data(), host.replies.size());
    host.replies.clear();
  };
  // The op byte comes first, so the console's seed replays the steps in the same order.
  auto step = [&](uint8_t op, auto&& command) {
    steps.push_back(op);
    command();
    Append(tcp, window.sent);
    // As the serial console sends them: each frame or payload in its own radio frame.
    size_t at = 0;
    while (at < window.sent.size()) {
      // Cuts at the size the framing interpreter still expects for the current frame, so each
      // radio frame carries exactly one frame or payload.
      const size_t n = std::min(framing.ExpectedSize() - framing.FillCount(), window.sent.size() - at);
      const Bytes piece(window.sent.begin() + static_cast<std::ptrdiff_t>(at),
                        window.sent.begin() + static_cast<std::ptrdiff_t>(at + n));
      framing.Feed(piece.data(), piece.size(), framingHost);
      AppendArrival(radio, EncodeRadioFrame(piece));
      at += n;
    }
    // Only this interpreter answers, with its replies going to host.replies. The framing side is
    // used only for its sizes.
    interpreter.Feed(window.sent.data(), window.sent.size(), host);
    // Cleared before the replies are delivered, so anything the console sends while taking them
    // goes out with the next step.
    window.sent.clear();
    deliverReplies();
  };

  console.LinkOpening();
  console.LinkConnected();
  // Attached after the console's link is up, before the greeting reply is delivered.
  interpreter.Attach();
  // The controlled side's greeting to a new connection.
  Append(host.replies, RemoteCommandFrame{RemoteCommand::Connect, 1, 0});
  deliverReplies();
  // A serial console greets with command 11 first.
  Bytes greeting;
  // Only the radio seed gets this greeting, since the TCP conversation has none.
  Append(greeting, RemoteCommandFrame{RemoteCommand::RadioConnect, 0, 0});
  AppendArrival(radio, EncodeRadioFrame(greeting));

  step(4, [&] { console.QueryStatus(); });
  step(1, [&] { console.GetConfig(); });
  step(0, [&] { console.SendConfig(); });
  step(2, [&] { console.ToggleRecording(); });
  step(2, [&] { console.ToggleRecording(); });
  step(3, [&] { console.ToggleOscilloscope(); });
  step(6, [&] { console.SetAsServer(); });
  step(7, [&] { console.SetAsClient("192.168.1.20"); });
  step(5, [&] { console.SetAsAlone(); });
  // An unsolicited state change and a poll answer, as the peer sends them unasked.
  Bytes unasked;
  // These frames are recorded only as console replies; neither the console nor the interpreter is
  // fed them here.
  Append(unasked, RemoteCommandFrame{RemoteCommand::StateChanged, kRunRecording, 0});
  Append(unasked, RemoteCommandFrame{RemoteCommand::PollState, 7, kRunRecording});
  steps.push_back(8);
  Append(steps, static_cast<uint16_t>(unasked.size()));
  Append(steps, unasked);
  Bytes poll;
  // A final poll is added to the TCP and radio seeds only.
  Append(poll, RemoteCommandFrame{RemoteCommand::PollState, 0, 0});
  Append(tcp, poll);
  AppendArrival(radio, EncodeRadioFrame(poll));

  // After the last reply every request must be answered, or else the console seed ends in a
  // waiting state.
  if (console.ConsoleBusy() != 0) Fail("the console still waits for a reply");
  Put("remote_control", "conversation", Prefixed(255, tcp));
  Put("remote_control", "conversation-split", Prefixed(0, tcp));
  Put("radio_frame", "conversation", radio);
  {
    auto state = std::make_unique<AppState>();
    state->config = fuzz::SeedConfig();
    fuzz::ControlledHost radioHost(*state);
    RemoteControlInterpreter radioInterpreter;
    fuzz::InputReader in(radio.data(), radio.size());
    // Replays the radio seed into a fresh controlled side. It must take all 13 frames and exactly
    // one radio greeting.
    const int frames = fuzz::PollRadioArrivals(in, radioInterpreter, radioHost);
    if (frames != 13 || radioHost.radioGreetings != 1) {
      Fail("the controlled side takes " + std::to_string(frames) + " of the 13 radio frames");
    }
  }
  Put("console_reply", "conversation", steps);
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with status 2 on wrong usage and writes nothing.
  if (argc != 2) {
    std::cerr << "usage: make_fuzz_seeds <directory>\n";
    return 2;
  }
  root = argv[1];
  ConfigFiles();
  RecordFiles();
  OldRecordFiles();
  RecordNameSeeds();
  SettingsTexts();
  AlgorithmFiles();
  BrandingFiles();
  CoverFiles();
  ViewFiles();
  CodecSeeds();
  StationSeeds();
  RemoteSeeds();
  // Exits with status 1 when any seed failed, even though every other seed has been written.
  return failed ? 1 : 0;
}
