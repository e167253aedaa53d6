#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "common/AlgorithmTypeTable.h"
#include "common/write_failure_expect.h"
#include "platform/GbkText.h"
#include "platform/ScriptedUiHost.h"
#include "records/ConfigCommands.h"
#include "records/ConfigFile.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;
using platform::MsgResult;
using platform::ScriptedUiHost;

std::vector<uint8_t> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& data) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

class ConfigCommands : public ::testing::Test {
 protected:
  AppState state;
  ScriptedUiHost ui;
  int registrySaves = 0;
  int dataDrops = 0;
  ConfigCommandEnv env{state, ui, [this] { ++registrySaves; }, [this] { ++dataDrops; }, {}};
  fs::path dir;

  void SetUp() override {
    dir = fs::path(testing::TempDir()) / ("quelvar-config-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    state.config.CardNameText = "ADCard";
    state.config.AnalogChannelTable[0].ChnName = "本机通道";
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<uint8_t> Snapshot() const {
    ConfigRecord r;
    BuildConfigRecord(state.config, BuildExtrasOf(state), r);
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return {p, p + sizeof r};
  }

  // A configuration file of another machine, changed from ours.
  fs::path ForeignFile(const std::string& name, const std::string& card, int32_t numSamp = 999) {
    AppState other;
    other.config.CardNameText = card;
    other.config.NumSamp = numSamp;
    other.config.AnalogChannelTable[0].ChnName = "外来通道";
    auto record = std::make_unique<ConfigRecord>();
    BuildConfigRecord(other.config, BuildExtrasOf(other), *record);
    std::string error;
    EXPECT_TRUE(WriteConfigFile((dir / name).string(), *record, error)) << error;
    return dir / name;
  }

  void Load(const fs::path& file) {
    ui.fileAnswers.push_back(file.string());
    LoadConfigFromFileCommand(env);
  }

  std::string LastMessage() const { return ui.PromptsOf(ScriptedUiHost::Kind::Message).back().text; }
};

TEST_F(ConfigCommands, SavedFileIsTheMagicAndTheRecordByteForByte) {
  const fs::path file = dir / "mine.QCG";
  ui.fileAnswers.push_back(file.string());
  ui.fileAnswers.push_back((dir / "again.QCG").string());
  SaveConfigToFileCommand(env);
  SaveConfigToFileCommand(env);
  const auto bytes = Bytes(file);
  ASSERT_EQ(bytes.size(), 40732u);
  const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 12);
  EXPECT_EQ(head, (std::vector<uint8_t>{0x51, 0x43, 0x66, 0x67, 0x18, 0x9F, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00}));
  EXPECT_EQ(Bytes(dir / "again.QCG"), bytes);  // saving twice gives the same bytes
  EXPECT_EQ(LastMessage(), "现在用户可以把配置信息文件妥善保管!\n" + (dir / "again.QCG").string());
  EXPECT_EQ(ui.PromptsOf(ScriptedUiHost::Kind::SaveFile)[0].file.defaultExt, "QCG");
}

// The dialogs once started in the executable's folder (inside the build
// tree, lost at a rebuild), and later in any folder the user had typed, even
// one that had refused the file (/proc, whose listing can hang the dialog):
// now always in the program directory, where the default configuration file is.
TEST_F(ConfigCommands, MendedDialogsStartInTheProgramDirectoryNeverWhereAFileWasRefused) {
  state.startup.ProgramDir = "/opt/quelvar/";
  fs::create_directories(dir / "other");
  std::ofstream(dir / "other" / "short.QCG") << "QCfg";
  struct Step {
    const char* what;
    bool save;
    std::string file;
  } steps[] = {
      {"the first save, refused", true, "/proc/mine.QCG"},
      {"an open after a refused save, refused", false, (dir / "other" / "short.QCG").string()},
      {"a save after a refused open", true, (dir / "mine.QCG").string()},
      {"an open after a save elsewhere", false, (dir / "mine.QCG").string()},
      {"a save after an open elsewhere", true, (dir / "again.QCG").string()},
  };
  for (const Step& step : steps) {
    ui.fileAnswers.push_back(step.file);
    step.save ? SaveConfigToFileCommand(env) : LoadConfigFromFileCommand(env);
    const auto& dialog = *std::find_if(ui.prompts.rbegin(), ui.prompts.rend(), [](const auto& p) {
      return p.kind == ScriptedUiHost::Kind::SaveFile || p.kind == ScriptedUiHost::Kind::OpenFile;
    });
    EXPECT_EQ(dialog.file.initialDir, "/opt/quelvar/") << step.what;
  }
  EXPECT_TRUE(fs::exists(dir / "again.QCG"));
  // The record and data files' dialogs keep their own start, the save directory.
  EXPECT_EQ(state.startup.DialogInitialDir, "");
}

TEST_F(ConfigCommands, FailedSaveSaysSoAndLeavesNoFile) {
  fs::create_directories(dir / "taken.QCG");  // a directory where the file should go
  ui.fileAnswers.push_back((dir / "taken.QCG").string());
  SaveConfigToFileCommand(env);
  ASSERT_EQ(ui.prompts.size(), 2u);
  EXPECT_EQ(LastMessage(), "不能创建新文件!\r\n文件：" + (dir / "taken.QCG").string() + "\r\n原因：不是普通文件");
  EXPECT_EQ(ui.prompts.back().caption, "打开配置文件错误");
  EXPECT_TRUE(fs::is_directory(dir / "taken.QCG"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(ConfigCommands, BadFilesGetTheirMessageAndChangeNothing) {
  const std::vector<uint8_t> good = Bytes(ForeignFile("good.QCG", "ADCard"));
  auto withColorNum80 = good;
  const int32_t eighty = 80;
  std::memcpy(&withColorNum80[4 + 88], &eighty, 4);
  auto upperMagic = good;
  upperMagic[3] = 'G';
  std::mt19937 rng(7);
  std::vector<uint8_t> noise(40732);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());

  struct Case {
    const char* name;
    std::vector<uint8_t> content;
    const char* message;
  } cases[] = {
      {"short", std::vector<uint8_t>(good.begin(), good.end() - 1), "文件大小不对!"},
      {"long",
       [&] {
         auto v = good;
         v.push_back(0);
         return v;
       }(),
       "文件大小不对!"},
      {"empty", {}, "文件大小不对!"},
      {"magic", upperMagic, "文件头标志错误!"},
      {"colours", withColorNum80, "配置信息非法!"},
      {"noise", noise, "文件头标志错误!"},
  };
  const auto before = Snapshot();
  for (const Case& c : cases) {
    ui.prompts.clear();
    const fs::path file = dir / c.name;
    WriteBytes(file, c.content);
    Load(file);
    ASSERT_EQ(ui.PromptsOf(ScriptedUiHost::Kind::Message).size(), 1u) << c.name;
    EXPECT_EQ(LastMessage(), c.message) << c.name;
    EXPECT_EQ(Snapshot(), before) << c.name;
  }
  // A path that cannot be read is named, not passed over.
  ui.prompts.clear();
  Load(dir);
  EXPECT_EQ(LastMessage(), "不能读取文件: " + dir.string());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(registrySaves, 0);
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
}

// A configuration file carrying a coefficient that is no number is refused
// naming the channel and field, and nothing of it is applied.
TEST_F(ConfigCommands, ANaNCoefficientInAFileIsRefusedByName_MendedNaNReachingTheEngine) {
  std::vector<uint8_t> bytes = Bytes(ForeignFile("nan.QCG", "ADCard"));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(&bytes[4 + offsetof(ConfigRecord, Channels) + 2 * sizeof(ConfigChannelEntry) +
                     offsetof(ConfigChannelEntry, ChnCoeB)],
              &nan, sizeof nan);
  WriteBytes(dir / "nan.QCG", bytes);
  const auto before = Snapshot();
  Load(dir / "nan.QCG");
  ASSERT_EQ(ui.PromptsOf(ScriptedUiHost::Kind::Message).size(), 1u);
  EXPECT_EQ(LastMessage(), "配置信息非法!\n通道2系数B: 'nan' 不是有效的浮点数值");
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(registrySaves, 0);
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
}

TEST_F(ConfigCommands, FileOfTheOwnCardBecomesTheOwnConfiguration) {
  Load(ForeignFile("own.QCG", "ADCard", 640));
  EXPECT_EQ(LastMessage(), "新配置已生效!");
  EXPECT_EQ(state.config.NumSamp, 640);
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_EQ(registrySaves, 1);
  EXPECT_EQ(dataDrops, 1);
  EXPECT_EQ(ui.PromptsOf(ScriptedUiHost::Kind::OpenFile)[0].file.title, "选定要读取的配置文件");
}

TEST_F(ConfigCommands, FileOfAnotherCardIsOnlyLentAfterTheUserAgrees) {
  const auto own = Snapshot();
  const fs::path first = ForeignFile("first.QCG", "PCI9111", 111);
  ui.messageAnswers.push_back(MsgResult::No);
  Load(first);
  EXPECT_EQ(Snapshot(), own);
  EXPECT_EQ(ui.prompts.back().text, "请确认 仍使用新配置？");

  ui.messageAnswers.push_back(MsgResult::Yes);
  Load(first);
  EXPECT_EQ(state.config.NumSamp, 111);
  EXPECT_EQ(state.configInForce.TempConfigActive, 1);
  EXPECT_EQ(state.configInForce.SysParamCaption, "临时参数(&P)");
  EXPECT_EQ(registrySaves, 0);  // the settings tree keeps the own configuration

  // A second foreign file asks nothing and keeps the first own record.
  ui.prompts.clear();
  Load(ForeignFile("second.QCG", "PCI9112", 222));
  EXPECT_EQ(ui.PromptsOf(ScriptedUiHost::Kind::Message).size(), 1u);
  EXPECT_EQ(state.config.NumSamp, 222);

  state.RunState = kRunRecording;
  RestoreConfigCommand(env);
  EXPECT_EQ(state.configInForce.TempConfigActive, 1);  // not while acquiring

  state.RunState = kRunIdle;
  RestoreConfigCommand(env);
  EXPECT_EQ(Snapshot(), own);
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_EQ(state.configInForce.SysParamCaption, "系统参数(&P)");
  EXPECT_EQ(registrySaves, 0);
}

// Values the settings tree held as no number (RefusedSettings): a file of
// the own card brings valid values for all of them; a lent one speaks not of
// them, so they are refused again once the own configuration is back; and a
// file saved with their stand-ins would bring the stand-ins back as values.
TEST_F(ConfigCommands, RefusedValuesAreClearedOnlyByAFileTakenAsTheOwnConfiguration) {
  state.refused.Channel[1] = kRefusedCoeB;
  state.refused.SetPoints[0] = 1;

  SaveConfigToFileCommand(env);
  EXPECT_TRUE(ui.PromptsOf(ScriptedUiHost::Kind::SaveFile).empty());  // refused before the dialog
  EXPECT_EQ(LastMessage(), "配置中的通道1系数B、0号启动算法" + std::string(AlgorithmTypeTable[0].SetPointName[0]) +
                               "未读入(不是有效的数值)，请先在对话框中重新设置!");

  ui.messageAnswers.push_back(MsgResult::Yes);
  Load(ForeignFile("lent.QCG", "PCI9111", 111));
  ASSERT_EQ(state.configInForce.TempConfigActive, 1);
  EXPECT_FALSE(RefusedInForce(state).Any());  // the lent values are the file's
  EXPECT_TRUE(state.refused.Any());
  RestoreConfigCommand(env);
  EXPECT_EQ(state.refused.Channel[1], kRefusedCoeB);

  Load(ForeignFile("own.QCG", "ADCard", 640));
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_FALSE(state.refused.Any());
}

TEST_F(ConfigCommands, OwnConfigurationComesBackEvenWhereItFailsTheForeignRecordChecks) {
  state.config.NumSamp = 0;  // as a damaged settings tree may leave it
  const auto own = Snapshot();
  ConfigRecord foreign;
  AppState other;
  BuildConfigRecord(other.config, BuildExtrasOf(other), foreign);
  ASSERT_EQ(EnterTemporaryConfig(state, foreign, kRemoteConfigCaption), 1);
  EXPECT_EQ(state.config.NumSamp, 300);
  ASSERT_TRUE(PutOwnConfigBack(state));
  EXPECT_EQ(Snapshot(), own);
  EXPECT_FALSE(PutOwnConfigBack(state));  // nothing lent any more
}

class DefaultConfigFile : public ConfigCommands {
 protected:
  char oldCwd[PATH_MAX]{};
  void SetUp() override {
    ConfigCommands::SetUp();
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd), 0);
    ConfigCommands::TearDown();
  }
};

TEST_F(DefaultConfigFile, TheCardsOwnFileWinsAndTheCardNameStays) {
  ForeignFile("Default.QCG", "Other", 100);
  ForeignFile("ADCard.QCG", "Other", 200);
  EXPECT_EQ(LoadDefaultConfigFile(env), 1);
  EXPECT_EQ(state.config.NumSamp, 200);
  EXPECT_EQ(state.config.CardNameText, "ADCard");  // saved under the key the next start reads
  EXPECT_TRUE(ui.prompts.empty());
}

TEST_F(DefaultConfigFile, FallsBackToDefaultAndReportsTheApplyResult) {
  EXPECT_EQ(LoadDefaultConfigFile(env), 0);  // no file at all
  ForeignFile("Default.QCG", "Other", 100);
  EXPECT_EQ(LoadDefaultConfigFile(env), 1);
  EXPECT_EQ(state.config.NumSamp, 100);
  // A well-formed file whose record is rejected is not reported as loaded.
  auto bytes = Bytes("Default.QCG");
  const int32_t badBits = 30;
  std::memcpy(&bytes[4 + 84], &badBits, 4);
  WriteBytes("Default.QCG", bytes);
  EXPECT_EQ(LoadDefaultConfigFile(env), 0);
}

// Mended: a reset (-C) that found no usable default file ended without a
// word; the reason is now handed back for the user.
TEST_F(DefaultConfigFile, SaysWhichFileWasUnusableAndWhy) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string expected;
  } cases[] = {
      {"no file", [] {}, "在" + fs::current_path().string() + "中找不到缺省配置文件ADCard.QCG或Default.QCG"},
      {"the card's file too short", [] { WriteBytes("ADCard.QCG", std::vector<uint8_t>(40731, 0)); },
       "缺省配置文件ADCard.QCG文件大小不对!"},
      {"a wrong magic",
       [this] {
         ForeignFile("Default.QCG", "Other", 100);
         auto bytes = Bytes("Default.QCG");
         bytes[3] = 'G';
         WriteBytes("Default.QCG", bytes);
       },
       "缺省配置文件Default.QCG文件头标志错误!"},
      {"a record out of range",
       [this] {
         ForeignFile("Default.QCG", "Other", 100);
         auto bytes = Bytes("Default.QCG");
         const int32_t badBits = 30;
         std::memcpy(&bytes[4 + 84], &badBits, 4);
         WriteBytes("Default.QCG", bytes);
       },
       "缺省配置文件Default.QCG配置信息非法!"},
  };
  for (const Case& c : cases) {
    fs::remove("ADCard.QCG");
    fs::remove("Default.QCG");
    c.prepare();
    const auto before = Snapshot();
    std::string problem;
    EXPECT_EQ(LoadDefaultConfigFile(env, &problem), 0) << c.what;
    EXPECT_EQ(problem, c.expected) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;  // nothing applied
    EXPECT_TRUE(ui.prompts.empty()) << c.what;
  }
  ForeignFile("Default.QCG", "Other", 100);
  std::string problem = "untouched";
  EXPECT_EQ(LoadDefaultConfigFile(env, &problem), 1);
  EXPECT_EQ(problem, "untouched");
}

}  // namespace
