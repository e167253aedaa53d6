#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "analysis/EditUpDown.h"
#include "analysis/EngineAnalysis.h"
#include "common/AppState.h"
#include "view/MainWindowPort.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace quelvar::platform {
class RegistryStore;
}

namespace quelvar {

class TFormSpectrum;

// The engine analysis panel: starts and closes the numeric engine, sends the
// shown range to it and runs the seven analyses (EngineAnalysis); the engine
// draws the result itself, or with "独立图形" the result goes to the
// analysis-result window. The start runs on a worker thread (the windows go
// on working, and "取消启动" gives it up); so do a send's and an analysis's
// library calls, while the buttons that would start more calls are off and,
// when the library can give calls up, "取消计算" does so and closes the engine.
class TFormMatEng : public QWidget {
 public:
  TFormMatEng(AppState& state, platform::RegistryStore& registry, MainWindowPort& main, QWidget* parent = nullptr);
  ~TFormMatEng() override;

  // The flags and the bound entry points (tests put their own here).
  EngineSession Session;

  QPushButton* ButtonStart = nullptr;
  QPushButton* ButtonSend = nullptr;
  QPushButton* ButtonExit = nullptr;
  QCheckBox* CheckBoxOrigAD = nullptr;
  QCheckBox* CheckBoxDirectDisp = nullptr;
  QPushButton* ButtonDispSpect = nullptr;
  QLabel* LabelChn1 = nullptr;
  QLineEdit* EditChn1 = nullptr;
  EditUpDown* UpDownChn1 = nullptr;
  QLabel* LabelChn2 = nullptr;
  QLineEdit* EditChn2 = nullptr;
  EditUpDown* UpDownChn2 = nullptr;
  QLabel* LabelFFT = nullptr;
  QLineEdit* EditFFT = nullptr;
  QLineEdit* EditFFTOrder = nullptr;
  EditUpDown* UpDownFFT = nullptr;
  QLabel* LabelOrder = nullptr;
  QLineEdit* EditOrder = nullptr;
  QPushButton* ButtonPSD = nullptr;
  QPushButton* ButtonCPSD = nullptr;
  QPushButton* ButtonPBurg = nullptr;
  QPushButton* ButtonCohere = nullptr;
  QPushButton* ButtonTransfer = nullptr;
  QPushButton* ButtonAutoCorr = nullptr;
  QPushButton* ButtonCorr = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusText = nullptr;  // StatusBar1's text, wrapped

  // A start runs on its worker thread.
  bool StartPending() const { return starter_.Pending(); }
  // A send or an analysis waits for the library's calls on their worker.
  bool CallsPending() const { return callsBusy_; }

  // The analysis-result window, made after this panel.
  void SetResultWindow(TFormSpectrum* window) { resultWindow_ = window; }

  void FormCreate();
  void FormDestroy();
  void FormActivate();
  void FormHide();
  void ButtonStartClick();
  void ButtonSendClick();
  void EditChn1Change();
  void EditChn2Change();
  void EditFFTChange();
  void EditFFTOrderChange();
  void ButtonPSDClick() { Analyse(EngineAnalysis::kPowerDensity); }
  void ButtonCPSDClick() { Analyse(EngineAnalysis::kCrossPower); }
  void ButtonPBurgClick() { Analyse(EngineAnalysis::kBurg); }
  void ButtonCohereClick() { Analyse(EngineAnalysis::kCoherence); }
  void ButtonTransferClick() { Analyse(EngineAnalysis::kTransfer); }
  void ButtonAutoCorrClick() { Analyse(EngineAnalysis::kAutoCorrelation); }
  void ButtonCorrClick() { Analyse(EngineAnalysis::kCrossCorrelation); }
  void CheckBoxDirectDispClick();
  void ButtonDispSpectClick();
  void ButtonExitClick() { hide(); }

 protected:
  void showEvent(class QShowEvent* event) override;
  void hideEvent(class QHideEvent* event) override;
  void resizeEvent(class QResizeEvent* event) override;
  void changeEvent(class QEvent* event) override;

 private:
  void Analyse(EngineAnalysis analysis);
  // Gives up a start or the calls under way (where the library can); true
  // when one was pending.
  bool GiveUpPending();
  void StartFinished();
  void Launch(EngineOutcome outcome);
  void CallsFinished();
  void CallsCancelled();
  void SetCallsPending(bool pending);
  void ShowPendingStatus();
  void ApplyAnalysisButtons();
  void ShowEngineState(bool started);
  void ChannelChange(int32_t edit, QLineEdit* editBox, EditUpDown* upDown, const char* statusPrefix);
  void SetAnalysisButtons(bool enabled);
  void DataSent();
  void ShowStatus(const std::string& text);
  // A failure or refusal: kept on show until the next command.
  void ShowFailure(const std::string& text);
  // The status label as tall as its lines at its width.
  void FitStatusText();
  EnginePanelHooks Hooks();

  AppState& state_;
  platform::RegistryStore& registry_;
  MainWindowPort& main_;
  TFormSpectrum* resultWindow_ = nullptr;
  bool destroyed_ = false;
  EngineStarter starter_;
  EngineCallSequence sequence_;
  EngineAnalysis analysis_ = EngineAnalysis::kPowerDensity;
  bool analysing_ = false;  // the pending calls are an analysis's
  bool callsBusy_ = false;
  // What the analysis buttons should be; while calls are pending all are off.
  bool analysisWanted_[kEngineAnalyses] = {};
  bool startWasEnabled_ = true, sendWasEnabled_ = false;
  QString startWasText_;
  std::string lastStatus_;
  int statusLineHeight_ = 0;   // the status label's height for one line
  bool statusHeld_ = false;    // the status is a failure or refusal
  bool activating_ = false;    // FormActivate runs
  std::string pendingStatus_;  // the pending step's own text
  EngineCallWorker caller_;    // last: joined first, while the panel is whole
};

}  // namespace quelvar
