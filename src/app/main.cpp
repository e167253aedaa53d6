// Process entry: the application object, the windows in their creation
// order, the message loop, and a clean end on close, SIGTERM or SIGINT.
#include <QCheckBox>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "acquisition/FormExpText.h"
#include "acquisition/RecorderController.h"
#include "analysis/FormAnalysisResult.h"
#include "analysis/FormDigiIntegrate.h"
#include "analysis/FormFFT.h"
#include "analysis/FormFilter.h"
#include "analysis/FormMatEng.h"
#include "analysis/FormMatLib.h"
#include "auxwin/FormComposite.h"
#include "auxwin/FormSecondDisp.h"
#include "auxwin/FormTool.h"
#include "auxwin/FormXYDisplay.h"
#include "common/AppState.h"
#include "common/MessageCaptions.h"
#include "mainwindow/FormAbout.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/LazyWindow.h"
#include "mainwindow/QuelvarApplication.h"
#include "net/FormRemoteControl.h"
#include "net/FormServer.h"
#include "platform/FileRegistry.h"
#include "platform/FileTaskThread.h"
#include "platform/qt/DBusScreenSaverControl.h"
#include "platform/qt/QtPrintTarget.h"
#include "platform/qt/QtUiHost.h"
#include "platform/qt/TerminationSignals.h"
#include "shell/RegistrySettings.h"
#include "view/FormPrintProp.h"

namespace {

void RunProgram(quelvar::QuelvarApplication& app, quelvar::platform::QtUiHost& ui) {
  using namespace quelvar;
  // The end's bound, started by its first step (the main window's close) and
  // disarmed once the settings are stored: declared first, so it outlives
  // everything the end does.
  platform::EndDeadline endDeadline(kEndLimit);
  // Watch for termination before any window exists: a request that comes
  // early waits until the loop runs.
  platform::TerminationSignalWatcher termination;
  termination.AlsoNotify(endDeadline.StartFd());
  bool terminated = false;
  QObject::connect(&termination, &platform::TerminationSignalWatcher::terminationRequested,
                   [&terminated](int) { terminated = true; });
  platform::FileRegistry registry(platform::DefaultRegistryDir());
  // The windows' files the end writes into the save directory, which may be a
  // hung share: on a thread of their own, so the settings do not wait behind them.
  platform::FileTaskThread endFiles(nullptr, platform::FileTaskThread::AtDestruction::FinishAll);
  platform::DBusScreenSaverControl screenSaver;
  AppState state;
  state.HelpFile = app.HelpFile();
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) state.startup.CommandLineArguments.push_back(args[i].toStdString());

  // The windows in their order; the first is the main window. Each window's
  // creation handler runs as it is made, so the main window's touches no other.
  // The dialogs (channel groups, colours, algorithms, calibration, ports,
  // continuous save, save schedule, torque tables, ...) are made by the main
  // window at their first use; one never made stores only what the main
  // window read for it at start.
  auto formMain = std::make_unique<TFormMain>(state, MainWindowServices{registry, ui, screenSaver});
  ui.SetParentWindow(formMain.get());
  formMain->SetEndDeadline(&endDeadline);
  // A file dialog whose command names no folder starts where the last text
  // export went, else in the save directory.
  ui.SetDefaultFolder([&state, window = formMain.get()] {
    const std::string& chosen = state.startup.DialogInitialDir;
    std::error_code error;
    if (!chosen.empty() && std::filesystem::is_directory(chosen, error)) return chosen;
    return window->Recorder().SaveDirectoryPath();
  });
  auto formAbout = std::make_unique<TFormAbout>(state, registry);
  // A window of its own, hidden until the station role is taken; it goes
  // after the main window, whose shut-down may still report to it.
  auto formServer = std::make_unique<TFormServer>(state, registry);
  formMain->SetStationWindow(formServer.get());
  // A window of its own, hidden until asked for; it goes before the main
  // window, whose housekeeping polls it.
  auto formRemoteControl = std::make_unique<TFormRemoteControl>(*formMain, state, registry, ui);
  formMain->SetRemoteConsole(formRemoteControl.get());
  formMain->SetAboutBox(formAbout.get());
  // The windows below marked "made at first need" are made by the command
  // that first shows them (or by the deferred start-up when the stored
  // settings open them with the program); one never made stores nothing at
  // the end.
  using Late = TFormMain::LateWindow;
  TFormMain* window = formMain.get();
  // The experiment-text window, a window of its own made at first need; the
  // text itself was read by the main window.
  LazyWindow<TFormExpText> formExpText([&] { return std::make_unique<TFormExpText>(state, registry, &ui); },
                                       [&](TFormExpText& text) { formMain->SetExpTextWindow(&text); });
  formMain->SetWindowMaker(Late::ExpText, [&formExpText] { formExpText.Get(); });
  // The oscilloscope panel, a window of its own made at the oscilloscope's
  // first start; its settings were read by the main window. Its hand-over
  // follows the FFT and X-Y windows, which it links with.
  LazyWindow<TFormTool> formTool([&] { return std::make_unique<TFormTool>(state, registry); });
  formMain->SetWindowMaker(Late::OscilTool, [&formTool] { formTool.Get(); });
  // The built-in FFT panel, a window of its own made at first need: shown by
  // the main window's command and the oscilloscope panel's FFT box.
  LazyWindow<TFormFFT> formFFT([&] { return std::make_unique<TFormFFT>(state, registry, ui, *window); },
                               [&](TFormFFT& fft) {
                                 formMain->SetFFTPanel(&fft);
                                 if (TFormTool* tool = formTool.IfMade()) {
                                   fft.SetOscilToolPanel(tool);
                                   tool->SetFFTPanel(&fft, [window] { window->menuRawFFTClick(); });
                                 }
                               });
  formMain->SetWindowMaker(Late::FFTPanel, [&formFFT] { formFFT.Get(); });
  // Made at first need.
  LazyWindow<TFormComposite> formComposite(
      [&] {
        auto panel = std::make_unique<TFormComposite>(state, registry, ui);
        panel->SetEndFileWrites(&endFiles);
        return panel;
      },
      [&](TFormComposite& panel) { formMain->SetCompositePanel(&panel); });
  formMain->SetWindowMaker(
      Late::Composite, [&formComposite] { formComposite.Get(); },
      TFormComposite::OpensAtStart(registry, state.startup.AppKeyName));
  // The print settings dialog, made at the first print and owned by the main
  // window; the print settings themselves were read by the main window.
  formMain->SetWindowMaker(
      Late::PrintProp, [&, window] { window->SetPrintPropDialog(new TFormPrintProp(state, registry, ui, window)); });
  // The offline filter panel and the derived data set dialog, made at first
  // need and owned by the main window; they read their settings then and
  // store them when the main window goes.
  formMain->SetWindowMaker(Late::FilterPanel,
                           [&, window] { window->SetFilterPanel(new TFormFilter(state, registry, ui, window)); });
  formMain->SetWindowMaker(Late::DigiIntegrate, [&, window] {
    window->SetDigiIntegrateDialog(new TFormDigiIntegrate(state, registry, ui, window));
  });
  // Made at first need.
  LazyWindow<TFormSecondDisp> formSecondDisp([&] { return std::make_unique<TFormSecondDisp>(state, registry, ui); },
                                             [&](TFormSecondDisp& second) { formMain->SetSecondDisp(&second); });
  formMain->SetWindowMaker(
      Late::SecondDisp, [&formSecondDisp] { formSecondDisp.Get(); },
      TFormSecondDisp::OpensAtStart(registry, state.startup.AppKeyName));
  // The analysis-result window, handed the analysis panels' results and
  // made with the first of them; it goes before the main window it copies
  // its pictures through.
  LazyWindow<TFormSpectrum> formSpectrum([&] { return std::make_unique<TFormSpectrum>(state, registry, ui, *window); },
                                         [&](TFormSpectrum& result) { formMain->SetAnalysisResultWindow(&result); });
  // The engine analysis panel, a window of its own made at first need; it
  // hands its results to the analysis-result window.
  LazyWindow<TFormMatEng> formMatEng([&] { return std::make_unique<TFormMatEng>(state, registry, *window); },
                                     [&](TFormMatEng& panel) {
                                       formMain->SetMatEngPanel(&panel);
                                       panel.SetResultWindow(&formSpectrum.Get());
                                     });
  formMain->SetWindowMaker(Late::MatEngPanel, [&formMatEng] { formMatEng.Get(); });
  // The signal-processing library panel, likewise; it goes before the main
  // window, whose menu shows it.
  LazyWindow<TFormMatLib> formMatLib([&] { return std::make_unique<TFormMatLib>(state, registry, ui, *window); },
                                     [&](TFormMatLib& panel) {
                                       formMain->SetMatLibPanel(&panel);
                                       panel.SetResultWindow(&formSpectrum.Get());
                                     });
  formMain->SetWindowMaker(Late::MatLibPanel, [&formMatLib] { formMatLib.Get(); });
  // A window of its own made at first need, shown by the main window's
  // command and the oscilloscope panel's X-Y box; it goes before the main
  // window it reads.
  LazyWindow<TFormXYDisplay> formXYDisplay(
      [&] { return std::make_unique<TFormXYDisplay>(state, registry, ui, *window); },
      [&](TFormXYDisplay& xy) {
        formMain->SetXYDisplay(&xy);
        if (TFormTool* tool = formTool.IfMade()) tool->SetXYDisplay(&xy, [window] { window->menuDispXYClick(); });
      });
  formMain->SetWindowMaker(
      Late::XYDisplay, [&formXYDisplay] { formXYDisplay.Get(); },
      TFormXYDisplay::OpensAtStart(registry, state.startup.AppKeyName));
  // The panel's FFT and X-Y boxes show their windows, made or not.
  formTool.SetHandOver([&, window](TFormTool& tool) {
    formMain->SetOscilToolPanel(&tool);
    TFormFFT* fft = formFFT.IfMade();
    if (fft != nullptr) fft->SetOscilToolPanel(&tool);
    tool.SetFFTPanel(fft, [window] { window->menuRawFFTClick(); });
    tool.SetXYDisplay(formXYDisplay.IfMade(), [window] { window->menuDispXYClick(); });
    // The FFT box follows its window, which may be open already.
    tool.CheckBoxFFT->setChecked(fft != nullptr && fft->isVisible());
  });
  // Where the system has no printer, every job becomes a PDF file in the
  // save directory.
  quelvar::platform::QtPrintTarget printTarget([&ui]() -> QPrinter& { return ui.Printer(); },
                                               [window] { return window->NewPrintFileName(); });
  formMain->SetPrintTarget(&printTarget);
  app.EndWithMainWindow(*formMain, termination);

  formMain->show();
  app.exec();

  endDeadline.SetStep("关闭窗口并保存其文件");
  // Every window stores its place as it goes, the main window the whole
  // configuration: one save of the settings for all of them, not one
  // rewrite of the file per value.
  registry.BeginUpdate();
  // Nothing is made any more: the windows go.
  for (int late = 0; late < static_cast<int>(Late::kCount); ++late) {
    formMain->SetWindowMaker(static_cast<Late>(late), nullptr);
  }
  ui.SetParentWindow(nullptr);
  ui.SetDefaultFolder(nullptr);
  formAbout.reset();
  formMain->SetAboutBox(nullptr);
  formMain->SetExpTextWindow(nullptr);
  formExpText.Reset();
  formMain->SetFFTPanel(nullptr);
  if (TFormFFT* fft = formFFT.IfMade()) fft->SetOscilToolPanel(nullptr);
  formFFT.Reset();
  formMain->SetOscilToolPanel(nullptr);
  if (TFormTool* tool = formTool.IfMade()) tool->SetFFTPanel(nullptr, nullptr);
  formTool.Reset();
  formMain->SetXYDisplay(nullptr);
  formXYDisplay.Reset();
  formMain->SetMatEngPanel(nullptr);
  if (TFormMatEng* panel = formMatEng.IfMade()) panel->SetResultWindow(nullptr);
  formMatEng.Reset();
  formMain->SetMatLibPanel(nullptr);
  if (TFormMatLib* panel = formMatLib.IfMade()) panel->SetResultWindow(nullptr);
  formMatLib.Reset();
  formMain->SetAnalysisResultWindow(nullptr);
  formSpectrum.Reset();
  formMain->SetCompositePanel(nullptr);
  formComposite.Reset();
  formMain->SetSecondDisp(nullptr);
  formSecondDisp.Reset();
  formMain->SetRemoteConsole(nullptr);
  formRemoteControl.reset();
  formMain.reset();  // runs the shut-down sequence
  formServer.reset();
  endDeadline.SetStep("保存设置");
  // The settings writer writes the last text of every tree; the end's bound
  // holds this wait too (a write cut there leaves the old file whole).
  const bool settingsTaken = registry.EndUpdate();
  const bool settingsStored = registry.Flush() && settingsTaken;
  endDeadline.SetStep("关闭窗口并保存其文件");
  endFiles.Join();
  // The end got through. A failure's message waits for the user who closed
  // the window; after a termination signal no one is there to answer it.
  endDeadline.Disarm();
  if (!settingsStored) {
    const std::string text = SettingsSaveFailureText(registry.TakeProblems());
    if (terminated) {
      std::fputs(("quelvar: " + text + "\n").c_str(), stderr);
    } else {
      ui.MessageBox(text, kErrorCaption, platform::MsgButtons::Ok, platform::MsgIcon::Error);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<quelvar::QuelvarApplication> app;
  // Declared after the application so it goes first: its printer must not
  // outlive the application object.
  quelvar::platform::QtUiHost ui;
  try {
    app = std::make_unique<quelvar::QuelvarApplication>(argc, argv);
    app->SetUiHost(&ui);
    app->SetHelpFile("quelvar.hlp");
    RunProgram(*app, ui);
  } catch (const std::exception& e) {
    if (app)
      app->ShowError(e.what());
    else
      std::fprintf(stderr, "quelvar: %s\n", e.what());
  }
  return 0;
}
