#include "records/ConfigCommands.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/CommandRefusals.h"
#include "platform/UiHost.h"
#include "platform/WriteFailure.h"
#include "records/ConfigFile.h"

namespace quelvar {

namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

const char* const kFileFilter = "配置文件 (*.qcg)|*.qcg|所有文件 (*.*)|*.*";
const char* const kOpenError = "打开配置文件错误";

std::unique_ptr<ConfigRecord> BuildOwnRecord(const AppState& state) {
  auto own = std::make_unique<ConfigRecord>();
  BuildConfigRecord(state.config, BuildExtrasOf(state), *own);
  return own;
}

// A command refused in the program's state says why on the status line.
bool RefusedNow(const ConfigCommandEnv& env, StateCommand command) {
  const std::optional<std::string> refusal = StateCommandRefusal(env.state, command);
  if (refusal && env.postStatus) env.postStatus(*refusal);
  return refusal.has_value();
}

void KeepOwnConfig(AppState& state) {
  const auto own = BuildOwnRecord(state);
  const auto* bytes = reinterpret_cast<const uint8_t*>(own.get());
  state.configInForce.OwnConfigRecord.assign(bytes, bytes + sizeof(ConfigRecord));
}

// The card name as stored in a record (GBK bytes), for the byte-for-byte
// comparison of two records' names.
std::string CardNameOf(const ConfigRecord& record) {
  return std::string(record.CardName, strnlen(record.CardName, sizeof record.CardName));
}

platform::FileDialogRequest ConfigFileDialog(const AppState& state, const char* title) {
  platform::FileDialogRequest request;
  request.title = title;
  // Where the default configuration file is, whatever folder another file
  // was last chosen in: one the user typed may have refused the file, or be
  // one the dialog cannot even list safely (/proc).
  request.initialDir = state.startup.ProgramDir;
  request.defaultExt = "QCG";
  request.filter = kFileFilter;
  return request;
}

}  // namespace

ConfigBuildExtras BuildExtrasOf(const AppState& state) {
  ConfigBuildExtras extras;
  extras.PresentationMode = state.startup.PresentationMode;
  extras.XZoom = state.wave.XZoom;
  extras.DisplayWidth = state.wave.DisplayWidth;
  return extras;
}

int EnterTemporaryConfig(AppState& state, const ConfigRecord& foreign, const std::string& caption) {
  if (state.configInForce.TempConfigActive == 0) KeepOwnConfig(state);
  state.configInForce.SysParamCaption = caption;
  const int applied = ApplyConfigRecord(foreign, state.config);
  state.configInForce.TempConfigActive = 1;
  return applied;
}

bool PutOwnConfigBack(AppState& state) {
  ConfigInForce& c = state.configInForce;
  if (c.TempConfigActive == 0) return false;
  if (c.OwnConfigRecord.size() == sizeof(ConfigRecord)) {
    auto own = std::make_unique<ConfigRecord>();
    std::memcpy(own.get(), c.OwnConfigRecord.data(), sizeof(ConfigRecord));
    // The own record comes back even where its values fail the checks meant
    // for foreign records: the machine must never keep a foreign
    // configuration as its own.
    if (!ApplyConfigRecord(*own, state.config)) ApplyConfigRecordUnchecked(*own, state.config);
  }
  c.TempConfigActive = 0;
  c.OwnConfigRecord.clear();
  c.SysParamCaption = kOwnConfigCaption;
  return true;
}

void LoadConfigFromFileCommand(ConfigCommandEnv& env) {
  AppState& state = env.state;
  if (RefusedNow(env, StateCommand::ChangeSettings)) return;
  const auto path = env.ui.OpenFileName(ConfigFileDialog(state, "选定要读取的配置文件"));
  if (!path) return;

  const ConfigFileContent file = ReadConfigFile(*path);
  switch (file.status) {
    case ConfigFileStatus::CannotOpen:
      // Said clearly rather than passed over: the user chose this file.
      env.ui.MessageBox("不能读取文件: " + *path, kOpenError, MsgButtons::Ok, MsgIcon::Error);
      return;
    case ConfigFileStatus::WrongSize:
      env.ui.MessageBox("文件大小不对!", kOpenError, MsgButtons::Ok);
      return;
    case ConfigFileStatus::BadMagic:
      env.ui.MessageBox("文件头标志错误!", kOpenError, MsgButtons::Ok);
      return;
    case ConfigFileStatus::Ok:
      break;
  }
  const ConfigRecord& record = *file.record;
  if (!ValidateConfigRecord(record)) {
    const std::string problem = ConfigRecordNumberProblem(record);
    env.ui.MessageBox(problem.empty() ? "配置信息非法!" : "配置信息非法!\n" + problem, kOpenError, MsgButtons::Ok);
    return;
  }

  ConfigInForce& c = state.configInForce;
  if (c.TempConfigActive == 0 && CardNameOf(record) != CardNameOf(*BuildOwnRecord(state))) {
    if (env.ui.MessageBox("请确认 仍使用新配置？", "配置文件与当前AD板可能不兼容", MsgButtons::YesNo) !=
        MsgResult::Yes) {
      return;
    }
    KeepOwnConfig(state);
    c.TempConfigActive = 1;
    c.SysParamCaption = kTemporaryConfigCaption;
  }
  if (ApplyConfigRecord(record, state.config)) {
    // The file's values, all finite, are the own configuration's now.
    if (c.TempConfigActive == 0) state.refused.Clear();
    env.ui.MessageBox("新配置已生效!", "读取配置文件成功", MsgButtons::Ok);
  } else {
    env.ui.MessageBox("警告!!!配置信息有误,本程序要重新配置!", "使用配置文件中消息失败", MsgButtons::Ok);
  }
  if (env.dropShownData) env.dropShownData();
  if (c.TempConfigActive == 0 && env.saveToRegistry) env.saveToRegistry();
}

void SaveConfigToFileCommand(ConfigCommandEnv& env) {
  // A file of stand-ins would bring them back as values when loaded: the
  // fields the settings held as no number are set first.
  const std::vector<std::string> refused = RefusedFieldNames(RefusedInForce(env.state), env.state.config);
  if (!refused.empty()) {
    std::string names;
    for (const std::string& name : refused) names += (names.empty() ? "" : "、") + name;
    env.ui.MessageBox("配置中的" + names + "未读入(不是有效的数值)，请先在对话框中重新设置!", "配置信息未存盘",
                      MsgButtons::Ok, MsgIcon::Error);
    return;
  }
  const auto path = env.ui.SaveFileName(ConfigFileDialog(env.state, "指定要保存的配置文件名"));
  if (!path) return;
  const auto record = BuildOwnRecord(env.state);
  std::string error;
  if (!WriteConfigFile(*path, *record, error)) {
    env.ui.MessageBox(platform::WriteFailureBoxText("不能创建新文件!", *path, error), kOpenError, MsgButtons::Ok,
                      MsgIcon::Error);
    return;
  }
  env.ui.MessageBox("现在用户可以把配置信息文件妥善保管!\n" + *path, "配置信息已存盘", MsgButtons::Ok);
}

void RestoreConfigCommand(ConfigCommandEnv& env) {
  if (RefusedNow(env, StateCommand::ChangeSettings)) return;
  // The settings tree already holds the own configuration: nothing to save.
  if (!PutOwnConfigBack(env.state)) return;
  if (env.dropShownData) env.dropShownData();
}

std::string DefaultConfigFailureText(const std::string& problem) {
  return "参数未按缺省配置文件重置:\r\n" + problem + "\r\n现用程序内置的缺省参数。";
}

int LoadDefaultConfigFile(ConfigCommandEnv& env, std::string* problem) {
  if (env.postStatus) env.postStatus("系统缺省配置");
  LiveConfig& live = env.state.config;
  std::string name = live.CardNameText + ".QCG";
  ConfigFileContent file = ReadConfigFile(name);
  if (file.status == ConfigFileStatus::CannotOpen) {
    name = "Default.QCG";
    file = ReadConfigFile(name);
  }
  auto fail = [&](const std::string& why) {
    if (problem != nullptr) *problem = why;
    return 0;
  };
  switch (file.status) {
    case ConfigFileStatus::CannotOpen: {
      std::error_code ec;
      const std::string where = std::filesystem::current_path(ec).string();
      return fail("在" + where + "中找不到缺省配置文件" + live.CardNameText + ".QCG或Default.QCG");
    }
    case ConfigFileStatus::WrongSize:
      return fail("缺省配置文件" + name + "文件大小不对!");
    case ConfigFileStatus::BadMagic:
      return fail("缺省配置文件" + name + "文件头标志错误!");
    case ConfigFileStatus::Ok:
      break;
  }
  if (file.record->RecordSize != kConfigRecordSize) return fail("缺省配置文件" + name + "配置信息非法!");
  const std::string ownCard = live.CardNameText;
  const int applied = ApplyConfigRecord(*file.record, live);
  live.CardNameText = ownCard;
  if (applied != 0) env.state.refused.Clear();
  if (applied == 0) {
    const std::string problem = ConfigRecordNumberProblem(*file.record);
    return fail("缺省配置文件" + name + "配置信息非法!" + (problem.empty() ? "" : "\r\n" + problem));
  }
  return applied;
}

}  // namespace quelvar
