/*
 * Remote-control panel: it builds its widgets at fixed places, loads its settings at creation and
 * writes them back at destruction, and turns each button into a call on the RemoteConsole member.
 * The console sends its commands back through Send. Send writes them to the TCP socket or, when
 * IdControlByRadio is set, as frames on the radio COM port. The socket's signals feed the
 * console's link state. PollRadio drives the radio poller, which reads the radio port's replies
 * into the console. Changes to the controlled COM port and to the configuration are passed on to
 * the main form.
 */
#include "net/FormRemoteControl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include "common/MessageCaptions.h"
#include "net/QtConsoleLink.h"
#include "net/RadioFrame.h"
#include "net/RadioLink.h"
#include "platform/RegistryKey.h"
#include "platform/UiHost.h"
#include "platform/qt/QtSerialPump.h"
#include "platform/qt/QtText.h"
#include "platform/qt/StatusLine.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

const char* const kGeometryPrefix = "FormRemoteControl";
// An address read empty (or never stored) is the own machine.
const char* const kDefaultAddress = "127.0.0.1";
// The designed height also places the status bar: its top is 248 − 22 = 226.
constexpr int kDesignedLeft = 320, kDesignedTop = 200, kDesignedWidth = 320, kDesignedHeight = 248;
constexpr int kButtonHeight = 25;

// For an AppKeyName of "Demo" this yields "\SOFTWARE\Demo\RemoteControl"; all of this window's
// settings are read and written under that one key.
std::string SettingsKeyPath(const AppState& state) {
  return "\\SOFTWARE\\" + state.startup.AppKeyName + "\\RemoteControl";
}

// A stored value made only of spaces is not empty and is kept as it is; only a missing value or an
// empty string gives the default.
std::string AddressOrDefault(const std::optional<std::string>& stored) {
  return stored && !stored->empty() ? *stored : kDefaultAddress;
}

}  // namespace

// console_ is handed this form and built before the body runs, so the socket made below can be
// given it. FormCreate runs last because it reads settings into the widgets and moves widgets that
// BuildComponents made.
TFormRemoteControl::TFormRemoteControl(RemoteConsolePort& mainForm, AppState& state, platform::RegistryStore& registry,
                                       platform::UiHost& ui, uint16_t controlPort, QWidget* parent)
    : QWidget(parent, Qt::Window),
      mainForm_(mainForm),
      state_(state),
      registry_(registry),
      ui_(ui),
      console_(state, *this) {
  BuildComponents();
  // The link gets the console and the control port. Its three signals reach the console's link
  // state through the handlers further down.
  ClientSocket_Control = new QtConsoleLink(console_, controlPort, this);
  ClientSocket_Control->setObjectName("ClientSocket_Control");
  connect(ClientSocket_Control, &QtConsoleLink::Connected, this, [this] { ClientSocket_ControlConnect(); });
  connect(ClientSocket_Control, &QtConsoleLink::Disconnected, this, [this] { ClientSocket_ControlDisconnect(); });
  connect(ClientSocket_Control, &QtConsoleLink::Failed, this, [this] { ClientSocket_ControlError(); });
  // Keeps the radio port's output moving (a configuration record takes some 21 s).
  new platform::QtSerialPump(RadioComPort.Device(), this);
  FormCreate();
}

TFormRemoteControl::~TFormRemoteControl() { FormDestroy(); }

void TFormRemoteControl::BuildComponents() {
  setObjectName("FormRemoteControl");
  setWindowTitle(QStringLiteral("遥控操作面板"));
  // Each helper makes a child of this form and stores it through the member pointer passed by
  // reference, so the widgets are deleted with the form.
  auto label = [this](QLabel*& l, const char* name, const char* caption, int x, int y, int width) {
    l = new QLabel(QString::fromUtf8(caption), this);
    l->setObjectName(name);
    l->setGeometry(x, y, width, 17);
  };
  auto edit = [this](QLineEdit*& e, const char* name, int x, int y, int width) {
    e = new QLineEdit(this);
    e->setObjectName(name);
    e->setGeometry(x, y, width, 21);
  };
  auto checkBox = [this](QCheckBox*& b, const char* name, const char* caption, int y) {
    b = new QCheckBox(QString::fromUtf8(caption), this);
    b->setObjectName(name);
    b->setGeometry(262, y, 52, 17);
  };
  auto button = [this](QPushButton*& b, const char* name, const char* caption, int x, int y, int width) {
    b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(name);
    b->setGeometry(x, y, width, kButtonHeight);
  };
  label(Label_RemoteIP, "Label_RemoteIP", "对方IP地址:", 8, 12, 76);
  edit(Edit_RemoteIP, "Edit_RemoteIP", 86, 9, 140);
  // The radio link's port numbers stand in the second row as designed; the
  // creation moves them into the address row, which they share with it.
  label(Label_RadioCom, "Label_RadioCom", "电台使用COM口", 8, 40, 88);
  edit(EditRadioCom, "EditRadioCom", 98, 37, 30);
  label(Label_ControlledCom, "Label_ControlledCom", "被控电台COM口", 134, 40, 88);
  edit(EditControlledCom, "EditControlledCom", 224, 37, 30);
  // Both check boxes stand at x 262. FormCreate hides the radio box and moves this one down by
  // half its height of 17, from y 4 to 12.
  checkBox(CheckBox1, "CheckBox1", "浮动", 4);
  checkBox(CheckBoxRadioControl, "CheckBoxRadioControl", "电台", 21);

  button(ButtonConnect, "ButtonConnect", "与对方建立连接", 8, 42, 304);
  button(ButtonSendConfig, "ButtonSendConfig", "传送本机配置", 8, 74, 148);
  button(ButtonGetConfig, "ButtonGetConfig", "读取对方配置", 164, 74, 148);
  button(ButtonStartQuelvar, "ButtonStartQuelvar", "遥启/停", 8, 102, 148);
  button(ButtonStartOscil, "ButtonStartOscil", "遥启/停双踪示波器", 164, 102, 148);
  button(ButtonQuery, "ButtonQuery", "查询对方状态", 8, 130, 148);
  button(ButtonSetAsAlone, "ButtonSetAsAlone", "置脱机工作方式", 164, 130, 148);
  button(ButtonSetAsServer, "ButtonSetAsServer", "置现场采集站方式", 8, 158, 148);
  button(ButtonSetAsClient, "ButtonSetAsClient", "置远程控制台方式", 164, 158, 148);
  button(ButtonExit, "ButtonExit", "退出", 8, 192, 304);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setGeometry(0, kDesignedHeight - 22, kDesignedWidth, 22);
  statusPanel_ = new platform::StatusLineLabel(StatusBar1);
  StatusBar1->addWidget(statusPanel_, 1);

  // Usable only once connected.
  ShowConnected(false);

  connect(Edit_RemoteIP, &QLineEdit::editingFinished, this, [this] { Edit_RemoteIPExit(); });
  connect(EditRadioCom, &QLineEdit::editingFinished, this, [this] { EditRadioComExit(); });
  connect(EditControlledCom, &QLineEdit::editingFinished, this, [this] { EditControlledComExit(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(CheckBoxRadioControl, &QCheckBox::clicked, this, [this] { CheckBoxRadioControlClick(); });
  // Pairs each button with its member handler. The pointer-to-member is captured by value, so each
  // click calls its own handler after the table is gone.
  const std::pair<QPushButton*, void (TFormRemoteControl::*)()> handlers[] = {
      {ButtonConnect, &TFormRemoteControl::ButtonConnectClick},
      {ButtonSendConfig, &TFormRemoteControl::ButtonSendConfigClick},
      {ButtonGetConfig, &TFormRemoteControl::ButtonGetConfigClick},
      {ButtonStartQuelvar, &TFormRemoteControl::ButtonStartQuelvarClick},
      {ButtonStartOscil, &TFormRemoteControl::ButtonStartOscilClick},
      {ButtonQuery, &TFormRemoteControl::ButtonQueryClick},
      {ButtonSetAsAlone, &TFormRemoteControl::ButtonSetAsAloneClick},
      {ButtonSetAsServer, &TFormRemoteControl::ButtonSetAsServerClick},
      {ButtonSetAsClient, &TFormRemoteControl::ButtonSetAsClientClick},
      {ButtonExit, &TFormRemoteControl::ButtonExitClick}};
  for (const auto& [b, handler] : handlers) {
    connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  }

  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
}

void TFormRemoteControl::FormCreate() {
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  platform::RegistryKey settings(registry_, SettingsKeyPath(state_));
  RemoteIP = AddressOrDefault(settings.ReadString("RemoteIP"));
  RServerIP = AddressOrDefault(settings.ReadString("RServerIP"));
  // Any nonzero stored value becomes 1, and a missing value becomes 0.
  TopMost = settings.ReadInteger("TopMost").value_or(0) != 0 ? 1 : 0;
  // A stored port of 0 or below becomes 1, as does a missing one; the controlled port below
  // follows the same rule.
  RadioCom = std::max(settings.ReadInteger("RadioCom").value_or(1), 1);
  state_.ControlledCom = std::max(settings.ReadInteger("ControlledCom").value_or(1), 1);
  state_.IdControlByRadio = settings.ReadInteger("IdControlByRadio").value_or(0) != 0 ? 1 : 0;
  EditRadioCom->setText(QString::number(RadioCom));
  EditControlledCom->setText(QString::number(state_.ControlledCom));
  // The main form's item first shows the stored link choice. CheckBoxRadioControlClick below shows
  // it again once the TCP link has been set.
  ShowControlledComCaption();
  // The controlled COM port is not opened here, whatever link was stored:
  // the TCP link is put in use just below, and the housekeeping services
  // that port only for the COM link, so a serial device of the machine
  // (which may serve something else) would be taken, reconfigured and
  // never read. Enabling reception or choosing the port opens it for the
  // COM link.

  // The TCP link is the one in use: the radio link is switched off and its
  // switch hidden, the stay-on-top box taking its place.
  state_.IdControlByRadio = 0;
  CheckBoxRadioControl->setChecked(false);
  CheckBoxRadioControl->hide();
  CheckBox1->move(CheckBox1->x(), CheckBox1->y() + CheckBox1->height() / 2);
  // setChecked emits no clicked signal, so the handler is called directly. It hides the port
  // fields, shows the address fields and updates the main form's item.
  CheckBoxRadioControlClick();

  Edit_RemoteIP->setText(Q(RemoteIP));
  CheckBox1->setChecked(TopMost != 0);
  // As above: this applies the stay-on-top flag and sets TopMost from the box.
  CheckBox1Click();
  // The port fields move onto the address row, y 12 and y 9. The radio switch decides which of the
  // two sets is shown, so they never show at once.
  Label_RadioCom->move(Label_RadioCom->x(), Label_RemoteIP->y());
  Label_ControlledCom->move(Label_ControlledCom->x(), Label_RemoteIP->y());
  EditRadioCom->move(EditRadioCom->x(), Edit_RemoteIP->y());
  EditControlledCom->move(EditControlledCom->x(), Edit_RemoteIP->y());
  ShowStatus("准备就绪!");
  // The start button's caption takes WindowWord after its fixed text.
  ButtonStartQuelvar->setText(Q("遥启/停" + state_.startup.WindowWord));
}

// The flag keeps the settings from being written twice. IdControlByRadio is written as it stands
// now, which FormCreate set to 0.
void TFormRemoteControl::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  platform::RegistryKey settings(registry_, SettingsKeyPath(state_));
  settings.WriteString("RemoteIP", RemoteIP);
  settings.WriteString("RServerIP", RServerIP);
  settings.WriteInteger("TopMost", TopMost);
  settings.WriteInteger("RadioCom", RadioCom);
  settings.WriteInteger("ControlledCom", state_.ControlledCom);
  settings.WriteInteger("IdControlByRadio", state_.IdControlByRadio);
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  // The connection ends with the window, without a word.
  ClientSocket_Control->Close();
  RadioComPort.Close();
}

// The address is taken as typed; ButtonConnectClick reports an address the socket cannot open.
void TFormRemoteControl::Edit_RemoteIPExit() { RemoteIP = Edit_RemoteIP->text().toStdString(); }

void TFormRemoteControl::EditRadioComExit() {
  // The field is rewritten with the resulting number, so the field shows whatever ComPortFromText
  // made of the text.
  RadioCom = ComPortFromText(EditRadioCom->text().toStdString(), RadioCom);
  EditRadioCom->setText(QString::number(RadioCom));
}

void TFormRemoteControl::EditControlledComExit() {
  int32_t& com = state_.ControlledCom;
  com = ComPortFromText(EditControlledCom->text().toStdString(), com);
  EditControlledCom->setText(QString::number(com));
  ShowControlledComCaption();
  // The controlled port is reopened only while remote-control reception is on and the radio link
  // is chosen; otherwise the new number is only stored.
  if (mainForm_.RemoteControlEnabled() && state_.IdControlByRadio != 0) mainForm_.OpenRemoteCom();
}

void TFormRemoteControl::ShowControlledComCaption() {
  mainForm_.ShowControlledComItem("接收遥控通过COM" + std::to_string(state_.ControlledCom),
                                  state_.IdControlByRadio != 0);
}

void TFormRemoteControl::CheckBox1Click() {
  const bool onTop = CheckBox1->isChecked();
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (shown) show();  // changing the flags hides a window
  // TopMost follows the box and is saved when the window is destroyed.
  TopMost = onTop ? 1 : 0;
}

void TFormRemoteControl::CheckBoxRadioControlClick() {
  state_.IdControlByRadio = CheckBoxRadioControl->isChecked() ? 1 : 0;
  const bool radio = state_.IdControlByRadio != 0;
  Label_RemoteIP->setVisible(!radio);
  Edit_RemoteIP->setVisible(!radio);
  for (QWidget* w :
       std::initializer_list<QWidget*>{Label_RadioCom, EditRadioCom, Label_ControlledCom, EditControlledCom}) {
    w->setVisible(radio);
  }
  ShowControlledComCaption();
}

// The button toggles. While the console is connected it disconnects, and otherwise it opens the
// chosen link. The radio link counts as opened once its port opens. The TCP link only starts
// opening here, and ClientSocket_ControlConnect reports the connection later.
void TFormRemoteControl::ButtonConnectClick() {
  if (console_.ConsoleConnected() == 1) {
    console_.Disconnect();
    return;
  }
  if (state_.IdControlByRadio != 0) {
    if (!OpenRadioPort()) {
      ShowStatus("打开电台所用COM口失败!");
      return;
    }
    console_.RadioLinkOpened();
    return;
  }
  if (!ClientSocket_Control->Open(RemoteIP)) {
    ShowStatus("对方IP地址无效!");
    return;
  }
  console_.LinkOpening();
}

// The commands travel on the link in use (see Send).
void TFormRemoteControl::ButtonSendConfigClick() { console_.SendConfig(); }
void TFormRemoteControl::ButtonGetConfigClick() { console_.GetConfig(); }
void TFormRemoteControl::ButtonStartQuelvarClick() { console_.ToggleRecording(); }
void TFormRemoteControl::ButtonStartOscilClick() { console_.ToggleOscilloscope(); }
void TFormRemoteControl::ButtonQueryClick() { console_.QueryStatus(); }
void TFormRemoteControl::ButtonSetAsAloneClick() { console_.SetAsAlone(); }
void TFormRemoteControl::ButtonSetAsServerClick() { console_.SetAsServer(); }

// The busy check comes before the input box, so no box is shown while a command still awaits its
// reply.
void TFormRemoteControl::ButtonSetAsClientClick() {
  if (console_.RefusedWhileBusy()) return;
  // A cancelled input box answers with its default.
  RServerIP = ui_.InputBox("请输入参数", "现场采集站IP地址:  ", RServerIP).value_or(RServerIP);
  // The address is kept in RServerIP, so the next input box opens on it and FormDestroy saves it.
  console_.SetAsClient(RServerIP);
}

void TFormRemoteControl::ClientSocket_ControlConnect() { console_.LinkConnected(); }

void TFormRemoteControl::ClientSocket_ControlDisconnect() { console_.LinkClosed(); }

void TFormRemoteControl::ClientSocket_ControlError() {
  console_.LinkFailed();
  // The socket's error goes to the application's error message box once its
  // own handler has returned (a modal box inside it would let the socket's
  // later signals in underneath).
  const std::string text = ClientSocket_Control->ErrorText();
  // The text is captured by value, so the queued call keeps its own copy.
  QMetaObject::invokeMethod(
      this, [this, text] { ui_.MessageBox(text, kErrorCaption, platform::MsgButtons::Ok, platform::MsgIcon::Error); },
      Qt::QueuedConnection);
}

// The port is closed first so that a changed RadioCom takes effect. The poller restarts so that
// nothing counted on the earlier opening carries over. The result is whether the port is open
// after Open.
bool TFormRemoteControl::OpenRadioPort() {
  RadioComPort.Close();
  RadioComPort.Port = RadioCom;
  RadioComPort.Open(kRadioLineSettings);
  RadioComPort.SetupQueues(kRadioQueueBytes, kRadioQueueBytes);
  radioPoller_.Restart();
  return RadioComPort.IsOpen();
}

// Does nothing while the radio port is closed; otherwise it is one poll of the radio poller.
void TFormRemoteControl::PollRadio() {
  if (RadioComPort.IsOpen()) radioPoller_.Poll(RadioComPort, console_);
}

std::string TFormRemoteControl::StatusText() const { return statusPanel_->text().toStdString(); }

void TFormRemoteControl::ShowStatus(const std::string& text) { statusPanel_->setText(Q(text)); }

// Command buttons work only while connected. The radio switch is disabled during a connection, so
// the link cannot change under the console.
void TFormRemoteControl::ShowConnected(bool connected) {
  ButtonConnect->setText(connected ? QStringLiteral("中止与对方连接") : QStringLiteral("与对方建立连接"));
  for (QPushButton* b : {ButtonSendConfig, ButtonGetConfig, ButtonStartQuelvar, ButtonStartOscil, ButtonQuery,
                         ButtonSetAsAlone, ButtonSetAsServer, ButtonSetAsClient}) {
    b->setEnabled(connected);
  }
  CheckBoxRadioControl->setEnabled(!connected);
}

void TFormRemoteControl::SetQueryHint(const std::string& text) { ButtonQuery->setToolTip(Q(text)); }

void TFormRemoteControl::SetStartHints(const std::string& text) {
  ButtonStartQuelvar->setToolTip(Q(text));
  ButtonStartOscil->setToolTip(Q(text));
}

// The link is chosen by IdControlByRadio at each call. On the radio link, input still queued
// before the write is discarded, so a late reply to an earlier request is not taken for this
// one's.
void TFormRemoteControl::Send(const uint8_t* data, size_t size) {
  if (state_.IdControlByRadio != 0) {
    // Each request and each payload is a frame of its own; none is longer
    // than a configuration record.
    radioPoller_.RequestGoingOut(RadioComPort);
    WriteRadioFrame(RadioComPort, data, static_cast<uint32_t>(size));
    return;
  }
  ClientSocket_Control->Send(data, size);
}

// Only one of the two is open.
void TFormRemoteControl::CloseLink() {
  ClientSocket_Control->Close();
  RadioComPort.Close();
}

// The console's news that the configuration changed goes on to the main form.
void TFormRemoteControl::ConfigurationChanged() { mainForm_.ConfigurationReplaced(); }

}  // namespace quelvar
