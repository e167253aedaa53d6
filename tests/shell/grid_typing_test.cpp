// Every editable grid of the program typed into as a user types: the cell's
// editor opened with F2, the text keyed in one key at a time through the
// widget that has the focus, Return, then OK. Handlers that refresh their
// grid at every keystroke once closed the editor after the first key (a cell
// kept "K" of "KLMNOP"), and Return then went to the dialog's default button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "acquisition/FormScheduleSave.h"
#include "acquisition/ScheduleDialogRules.h"
#include "analysis/DerivedDefinitionGrid.h"
#include "analysis/FormDigiIntegrate.h"
#include "auxwin/CompositeFile.h"
#include "auxwin/FormConfComposite.h"
#include "auxwin/FormPage.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/qt/StringGrid.h"
#include "setup/AlgorithmEditor.h"
#include "setup/AnalogChannelGrid.h"
#include "setup/CalibrationSession.h"
#include "setup/CurrentChannelProperties.h"
#include "setup/FormAlgorithm.h"
#include "setup/FormBin.h"
#include "setup/FormCaliTorque.h"
#include "setup/FormCalibrate.h"
#include "setup/FormChannel.h"
#include "setup/FormCurChnProp.h"
#include "setup/FormGroup.h"
#include "setup/FormIOCtl.h"
#include "setup/TorqueCalibration.h"

namespace {

using namespace quelvar;

// What the event loop does between two keys, closed editors' deletion included.
void SettleEvents() {
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The table's makers and readers below work on the fixture's world.
class GridTyping : public test::MainWindowFixture {
 public:
  using MainWindowFixture::dir;
  using MainWindowFixture::registry;
  using MainWindowFixture::state;
  using MainWindowFixture::ui;
  std::unique_ptr<QDialog> dialog;  // when the test makes the dialog itself

  void SetUp() override {
    MainWindowFixture::SetUp();
    LiveConfig& c = state.config;
    c.Analog_Num = 16;
    c.SW_Num = 3;
    c.TotalPages = 3;
    c.ChannelRate = 10000.0f;
    for (int i = 0; i < kMaxAnalogChannels; ++i) c.AnalogChannelTable[i].ChnGroupNo = i;
    for (int j = 0; j < kMaxLines; ++j) c.LineTable[j].APhaseNum = 1;
    for (int i = 0; i < 16; ++i) c.AnalogChannelTable[i].ChnName = "U" + std::to_string(i);
    c.Num_IOCtl = 2;
    c.IOCtlData = {0x0A, 0x41};
    c.IOCtl_OutSize = 3;
    state.UniversalPage.AnalogCount = 2;
    state.UniversalPage.SwitchCount = 1;
    state.UniversalPage.Channels[0] = 5;
    state.UniversalPage.Channels[1] = 6;
    state.UniversalPage.Channels[2] = 2;
  }

  // Runs `user` on a sub-dialog of the group dialog, opened by `opener` as
  // the group's buttons open it.
  void FromGroup(void (TFormGroup::*opener)(), const std::function<void(QDialog&)>& user) {
    TFormGroup group(state, registry, ui);
    const LiveConfig& c = state.config;
    group.Edit_TotalPages->setText(QString::number(c.TotalPages));
    group.Edit_Analog->setText(QString::number(c.Analog_Num));
    group.Edit_Binary->setText(QString::number(c.SW_Num));
    group.Edit_ACFrq->setText("50.00");
    group.EditEnvTemp->setText("20.00");
    group.KeepOpeningTexts();
    group.FormActivate();
    ui.modalAnswers.push_back([&user](platform::ModalDialog& d) {
      auto& shown = dynamic_cast<QDialog&>(d);
      shown.setResult(0);
      user(shown);
      return shown.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
    });
    (group.*opener)();
  }
  std::string CompositeFile() const { return (dir / "typed.CPD").string(); }
  std::string CompositeLabel0() const {
    CompositeDef def;
    return ReadCompositeDef(def, CompositeFile()) ? CompositeItemName(def.Items[0]) : "";
  }
};

struct GridCase {
  const char* name;
  // Makes the dialog as its opener does and runs the user on it.
  std::function<void(GridTyping&, const std::function<void(QDialog&)>&)> open;
  const char* grid;
  int row, col;  // in the view
  const char* typed;
  // What the program holds of the cell after OK, as text.
  std::function<std::string(GridTyping&)> stored;
  const char* expected;
  const char* ok = "ButtonOK";  // the button that takes the grid
  bool okCloses = true;
  // Whether a Return outside the cell editor presses `ok`: a dialog's OK
  // does; a button that is not one (the calibration's store) does not.
  bool returnPressesOk = true;
};

// Makes a dialog with `make`, keeps it in the fixture and runs the user on it.
template <typename Form>
std::function<void(GridTyping&, const std::function<void(QDialog&)>&)> Direct(
    std::function<std::unique_ptr<Form>(GridTyping&)> make) {
  return [make](GridTyping& t, const std::function<void(QDialog&)>& user) {
    t.dialog = make(t);
    user(*t.dialog);
  };
}

const GridCase kCases[] = {
    {"composite label", Direct<TFormConfComposite>([](GridTyping& t) {
       auto form = std::make_unique<TFormConfComposite>(t.state, t.registry, t.ui);
       form->EditFileName = t.CompositeFile();
       form->FormShow();
       return form;
     }),
     "GridCompositeDef", 3, 1, "KLMNOP", [](GridTyping& t) { return t.CompositeLabel0(); }, "KLMNOP"},
    {"composite alarm bound", Direct<TFormConfComposite>([](GridTyping& t) {
       auto form = std::make_unique<TFormConfComposite>(t.state, t.registry, t.ui);
       form->EditFileName = t.CompositeFile();
       form->FormShow();
       return form;
     }),
     "GridCompositeDef", 7, 1, "12.375",
     [](GridTyping& t) {
       CompositeDef def;
       return ReadCompositeDef(def, t.CompositeFile()) ? Number(def.Items[0].Value1) : "";
     },
     "12.375"},
    {"device data", Direct<TFormIOCtl>([](GridTyping& t) { return std::make_unique<TFormIOCtl>(t.state, t.registry); }),
     "Grid_IOCtlData", 0, 2, "200", [](GridTyping& t) { return std::to_string(t.state.config.IOCtlData[0]); }, "200"},
    {"analog channels",
     [](GridTyping& t, const std::function<void(QDialog&)>& user) {
       t.FromGroup(&TFormGroup::ButtonAnalogClick, user);
     },
     "Grid_Channel", kChnRowName - 1, 1, "Spannung",
     [](GridTyping& t) { return t.state.config.AnalogChannelTable[0].ChnName; }, "Spannung"},
    {"switch inputs",
     [](GridTyping& t, const std::function<void(QDialog&)>& user) {
       t.FromGroup(&TFormGroup::ButtonBinaryClick, user);
     },
     "Grid_Binary", 0, 1, "Schalter", [](GridTyping& t) { return t.state.config.SwitchChannelTable[0].SWName; },
     "Schalter"},
    {"torque table", Direct<TFormCaliTorque>([](GridTyping& t) {
       return std::make_unique<TFormCaliTorque>(t.state, t.registry, t.ui);
     }),
     "GridCaliTorque", kTorqueGridHeaderRows + 7 - 2, 3, "-3.75",
     [](GridTyping& t) { return Number(t.state.torque.TorqueVTableT2[6]); }, "-3.75"},
    {"algorithm details", Direct<TFormAlgorithm>([](GridTyping& t) {
       LiveConfig& c = t.state.config;
       c.Algorithm_Num = 1;
       SetDefaultAlgorithm(c.AlgorithmTable[0], 0);
       ChooseAlgorithmType(c.AlgorithmTable[0], "", 1);
       auto form = std::make_unique<TFormAlgorithm>(t.state, t.registry, t.ui);
       LoadWorkCopy(c, form->Work());
       form->ShowAlgorithms();
       return form;
     }),
     "Grid_Algorithm_Detail", 3, 1, "7.625",
     [](GridTyping& t) { return Number(t.state.config.AlgorithmTable[0].SetPoint[0]); }, "7.625"},
    {"derived channels", Direct<TFormDigiIntegrate>([](GridTyping& t) {
       auto form = std::make_unique<TFormDigiIntegrate>(t.state, t.registry, t.ui);
       form->DerivedChannelDefs.assign(1, DerivedChannelDef{});
       platform::CellGrid cells;
       FillDerivedGrid(cells, form->DerivedChannelDefs);
       form->GridDIDef->SetCells(std::move(cells));
       return form;
     }),
     "GridDIDef", 1, 7, "Weg",
     [](GridTyping& t) {
       auto* form = dynamic_cast<TFormDigiIntegrate*>(t.dialog.get());
       return form == nullptr || form->DerivedChannelDefs.empty() ? std::string()
                                                                  : form->DerivedChannelDefs[0].IntegralName;
     },
     "Weg"},
    {"page channels", Direct<TFormPage>([](GridTyping& t) {
       auto form = std::make_unique<TFormPage>(t.state, t.registry, t.ui);
       form->FormActivate();
       return form;
     }),
     "GridAnalog", 1, 2, "12", [](GridTyping& t) { return std::to_string(t.state.UniversalPage.Channels[0]); }, "12"},
    {"current channel properties", Direct<TFormCurChnProp>([](GridTyping& t) {
       auto form = std::make_unique<TFormCurChnProp>(t.state, t.registry, t.ui);
       form->LoadChannels(1, 0, {0});
       return form;
     }),
     "GridAnalog", kCurRowName, 1, "Drehzahl",
     [](GridTyping& t) { return t.state.config.AnalogChannelTable[0].ChnName; }, "Drehzahl"},
    {"schedules", Direct<TFormScheduleSave>([](GridTyping& t) {
       t.state.config.NumScheduleSave = 1;
       return std::make_unique<TFormScheduleSave>(t.state, t.registry);
     }),
     "GridSchedule", kScheduleRowHour, 1, "12",
     [](GridTyping& t) { return std::to_string(t.state.config.ScheduleTable[0].Hour); }, "12"},
    {"calibration coefficients", Direct<TFormCalibrate>([](GridTyping& t) {
       auto form = std::make_unique<TFormCalibrate>(t.state, t.registry, t.ui);
       form->FillForOpening();
       return form;
     }),
     "GridCalibrate", kCalibrateHeadingRows - 1, kCalColCoeA, "2.5",
     [](GridTyping& t) { return Number(t.state.config.AnalogChannelTable[0].ChnCoeA); }, "2.5", "ButtonCalibrate",
     false, false},
};

TEST_F(GridTyping, EveryGridTakesTheWholeTypedTextAndOnlyOkStoresIt) {
  for (const GridCase& c : kCases) {
    SCOPED_TRACE(c.name);
    dialog.reset();
    const std::string before = c.stored(*this);
    ASSERT_NE(before, c.expected);
    bool userRan = false;
    c.open(*this, [&](QDialog& d) {
      userRan = true;
      d.show();
      QApplication::setActiveWindow(&d);
      auto* view = d.findChild<QAbstractItemView*>(c.grid);
      ASSERT_NE(view, nullptr);
      ASSERT_TRUE(view->isVisible());
      const QModelIndex at = view->model()->index(c.row, c.col);
      ASSERT_TRUE(view->model()->flags(at) & Qt::ItemIsEditable);
      view->setCurrentIndex(at);
      view->setFocus();
      QTest::keyClick(view, Qt::Key_F2);
      for (const QChar ch : QString::fromUtf8(c.typed)) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "a key reached nothing";
        QTest::keyClicks(focused, QString(ch));
        SettleEvents();
      }
      auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      ASSERT_NE(editor, nullptr) << "the editor is still open";
      EXPECT_TRUE(editor->isVisible());
      EXPECT_EQ(editor->text().toStdString(), c.typed);

      QTest::keyClick(editor, Qt::Key_Return);
      SettleEvents();
      EXPECT_TRUE(d.isVisible()) << "Return ended the edit, not the dialog";
      EXPECT_EQ(d.result(), 0);
      EXPECT_EQ(QApplication::focusWidget(), view);
      EXPECT_EQ(view->model()->index(c.row, c.col).data().toString().toStdString(), c.expected);
      EXPECT_EQ(c.stored(*this), before) << "nothing is stored before OK";

      auto* ok = d.findChild<QPushButton*>(c.ok);
      ASSERT_NE(ok, nullptr);
      QTest::mouseClick(ok, Qt::LeftButton);
      SettleEvents();
      if (c.okCloses) {
        EXPECT_EQ(d.result(), QDialog::Accepted);
      }
    });
    ASSERT_TRUE(userRan);
    EXPECT_EQ(c.stored(*this), c.expected);
  }
}

// The second Return in a grid pressed OK in some grid dialogs and nothing in
// others (the analog channel dialog), as whichever button happened to be
// the window's default took it. One rule now: the first Return ends the
// edit, the second presses the dialog's OK, which takes the grid.
TEST_F(GridTyping, MendedTheSecondReturnInEveryGridPressesItsOk) {
  for (const GridCase& c : kCases) {
    SCOPED_TRACE(c.name);
    dialog.reset();
    const std::string before = c.stored(*this);
    bool userRan = false;
    c.open(*this, [&](QDialog& d) {
      userRan = true;
      d.show();
      QApplication::setActiveWindow(&d);
      auto* view = d.findChild<QAbstractItemView*>(c.grid);
      ASSERT_NE(view, nullptr);
      view->setCurrentIndex(view->model()->index(c.row, c.col));
      view->setFocus();
      QTest::keyClick(view, Qt::Key_F2);
      QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.typed));
      SettleEvents();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      SettleEvents();
      ASSERT_EQ(QApplication::focusWidget(), view);
      EXPECT_EQ(d.result(), 0) << "the first Return only ended the edit";
      QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
      SettleEvents();
      if (c.returnPressesOk && c.okCloses) {
        EXPECT_EQ(d.result(), QDialog::Accepted);
      } else {
        EXPECT_EQ(d.result(), 0);
        EXPECT_TRUE(d.isVisible());
      }
    });
    ASSERT_TRUE(userRan);
    EXPECT_EQ(c.stored(*this), c.returnPressesOk ? c.expected : before);
  }
}

// "m²" typed into the channel grid was stored as "m?" (in labels, records
// and the settings written at exit). OK now refuses it with the character
// named, the dialog stays open and no channel changes.
TEST_F(GridTyping, MendedAUnitGbkCannotHoldIsRefusedWhereTypedAndNothingChanges) {
  const LiveConfig before = state.config;
  bool userRan = false;
  FromGroup(&TFormGroup::ButtonAnalogClick, [&](QDialog& d) {
    userRan = true;
    d.show();
    QApplication::setActiveWindow(&d);
    auto* view = d.findChild<QAbstractItemView*>("Grid_Channel");
    ASSERT_NE(view, nullptr);
    view->setCurrentIndex(view->model()->index(kChnRowUnits - 1, 2));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("m²"));
    SettleEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    SettleEvents();
    QTest::mouseClick(d.findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
    SettleEvents();
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open for a correction";
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(view->model()->index(kChnRowUnits - 1, 2).data().toString(), QStringLiteral("m²"));
  });
  ASSERT_TRUE(userRan);
  const auto messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "通道1单位: 'm²' 中的字符 '²' 不能保存（GBK 字符集中没有）");
  EXPECT_EQ(messages[0].caption, "警告");
  for (int i = 0; i < kMaxAnalogChannels; ++i) {
    EXPECT_EQ(state.config.AnalogChannelTable[i].ChnUnits, before.AnalogChannelTable[i].ChnUnits) << i;
    EXPECT_EQ(state.config.AnalogChannelTable[i].ChnName, before.AnalogChannelTable[i].ChnName) << i;
  }
}

// Cells whose text nothing stores once took typing and dropped it: the
// trigger-algorithm list's names, the algorithm details' remarks and the
// calibration's channel names. They take none; the cells beside them do.
TEST_F(GridTyping, MendedCellsNothingStoresTakeNoTyping) {
  struct Cell {
    const char* name;
    const char* dialogCase;  // the case of kCases whose dialog holds the cell
    const char* grid;
    int row, col;  // in the view
    bool takesTyping;
  };
  const Cell cells[] = {
      {"algorithm name in the list", "algorithm details", "Grid_Algorithm", 0, 1, false},
      {"algorithm type in the list", "algorithm details", "Grid_Algorithm", 1, 1, false},
      {"algorithm set point", "algorithm details", "Grid_Algorithm_Detail", 3, 1, true},
      {"algorithm set point's range", "algorithm details", "Grid_Algorithm_Detail", 3, 2, false},
      {"algorithm heading of the set points", "algorithm details", "Grid_Algorithm_Detail", 2, 1, false},
      {"algorithm record time's remark", "algorithm details", "Grid_Algorithm_Detail", 5, 2, false},
      {"calibration name", "calibration coefficients", "GridCalibrate", kCalibrateHeadingRows - 1, kCalColName, false},
      {"calibration unit", "calibration coefficients", "GridCalibrate", kCalibrateHeadingRows - 1, kCalColUnits, false},
      {"calibration lower target", "calibration coefficients", "GridCalibrate", kCalibrateHeadingRows - 1,
       kCalColLowerTarget, true},
  };
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell.name);
    dialog.reset();
    const auto found = std::find_if(std::begin(kCases), std::end(kCases),
                                    [&cell](const GridCase& k) { return std::string(k.name) == cell.dialogCase; });
    ASSERT_NE(found, std::end(kCases));
    const GridCase& c = *found;
    c.open(*this, [&](QDialog& d) {
      auto* view = d.findChild<QAbstractItemView*>(cell.grid);
      ASSERT_NE(view, nullptr);
      const QModelIndex at = view->model()->index(cell.row, cell.col);
      ASSERT_TRUE(at.isValid());
      EXPECT_EQ(static_cast<bool>(view->model()->flags(at) & Qt::ItemIsEditable), cell.takesTyping);
    });
  }
}

// Reopening the torque tables while their panel was open refilled it from
// the tables, and the unsaved edits were gone: the open panel comes to the
// front instead.
TEST_F(GridTyping, MendedReopeningTheOpenTorquePanelKeepsItsEdits) {
  auto form = NewMainWindow();
  bool ran = false;
  ui.modalAnswers.push_back([&](platform::ModalDialog& shown) {
    ran = true;
    auto& d = dynamic_cast<TFormCaliTorque&>(shown);
    d.show();
    StringGrid* grid = d.GridCaliTorque;
    const int row = kTorqueGridHeaderRows + 3;
    grid->Cells().EditCell(1, row, "0.1234");
    grid->Refresh();
    const size_t prompts = ui.prompts.size();
    form->menuCaliTorqueClick();
    SettleEvents();
    EXPECT_EQ(ui.prompts.size(), prompts) << "not shown a second time";
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(grid->Cells().Cell(1, row), "0.1234");
    d.hide();
    return platform::kModalCancel;
  });
  form->menuCaliTorqueClick();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(ui.modalAnswers.empty());
}

}  // namespace
