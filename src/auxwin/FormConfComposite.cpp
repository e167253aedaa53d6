/*
 * Runs the modal editor for a composite display definition. The constructor builds the widgets and
 * their connections and restores the saved window place; RunModal then calls FormShow, which loads
 * the editing copy def_ from the file named in EditFileName and shows it in the grid and the four
 * count edits. Grid and item-count edits are handed to CompositeEditor functions that change the
 * grid cells in place. ReadGrid turns grid and edits back into def_, and only then do Save and OK
 * write a file. OK closes the dialog as accepted only after its write succeeds, and the destructor
 * saves the window place.
 */
#include "auxwin/FormConfComposite.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "auxwin/CompositeEditor.h"
#include "auxwin/CompositeFile.h"
#include "common/DialogNumbers.h"
#include "common/MessageCaptions.h"
#include "platform/WriteFailure.h"
#include "platform/qt/StringGrid.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

// Both conversions use Qt's std::string overloads, which read and write the bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// A definition file that could not be written is said in the words the
// other set-up files use.
constexpr const char* kCannotCreateText = "不能创建新文件!";

}  // namespace

TFormConfComposite::TFormConfComposite(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                                       QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormConfComposite");
  setWindowTitle(QStringLiteral("组合显示配置面板"));
  // Each lambda takes the member pointer by reference, so one call creates the widget as a child
  // of this dialog, which Qt deletes with it, and also stores it in its field.
  auto label = [this](QLabel*& field, const char* name, const char* caption) {
    field = new QLabel(QString::fromUtf8(caption), this);
    field->setObjectName(name);
  };
  auto edit = [this](QLineEdit*& field, const char* name) {
    field = new QLineEdit(this);
    field->setObjectName(name);
  };
  label(Label1, "Label1", "通道查询");
  ComboBoxChnName = new QComboBox(this);
  ComboBoxChnName->setObjectName("ComboBoxChnName");
  label(Label2, "Label2", "项目总数");
  edit(EditItemNum, "EditItemNum");
  label(Label3, "Label3", "显示列数");
  edit(EditColNum, "EditColNum");
  label(Label4, "Label4", "字体大小");
  edit(EditFontSize, "EditFontSize");
  label(Label5, "Label5", "字符个数");
  edit(EditCharNum, "EditCharNum");
  GridCompositeDef = new StringGrid(this);
  GridCompositeDef->setObjectName("GridCompositeDef");
  GridCompositeDef->setToolTip(QStringLiteral("双击改变显示类型或使用缺省标识"));
  auto button = [this](QPushButton*& field, const char* name, const char* caption) {
    field = new QPushButton(QString::fromUtf8(caption), this);
    field->setObjectName(name);
  };
  button(ButtonOK, "ButtonOK", "确认");
  button(ButtonExit, "ButtonExit", "取消");
  button(ButtonSave, "ButtonSave", "存入文件");
  button(ButtonLoad, "ButtonLoad", "更换文件");
  button(ButtonDefaultDef, "ButtonDefaultDef", "缺省定义");
  // This default size comes before FormCreate, so a window place restored there overrides it.
  resize(720, 380);

  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  GridCompositeDef->SetAcceptButton(ButtonOK);
  connect(ButtonExit, &QPushButton::clicked, this, [this] { ButtonExitClick(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  connect(ButtonLoad, &QPushButton::clicked, this, [this] { ButtonLoadClick(); });
  connect(ButtonDefaultDef, &QPushButton::clicked, this, [this] { ButtonDefaultDefClick(); });
  connect(EditItemNum, &QLineEdit::editingFinished, this, [this] { EditItemNumExit(); });
  connect(GridCompositeDef, &StringGrid::CellDoubleClicked, this,
          [this](int col, int row) { GridCompositeDefDblClick(col, row); });
  // The edited text passed by the signal is dropped: CompositeGridEdited reads the cell from the
  // grid itself.
  connect(GridCompositeDef, &StringGrid::CellTextEdited, this,
          [this](int col, int row, const std::string&) { GridCompositeDefSetEditText(col, row); });
  // Runs last, once every widget it touches exists.
  FormCreate();
}

// Saves under the same name FormCreate restores from, so the next dialog opens where this one
// closed.
TFormConfComposite::~TFormConfComposite() { FormDestroy(); }

void TFormConfComposite::FormCreate() {
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormConfComposite");
  GridCompositeDef->SetEditable(true);
}

void TFormConfComposite::FormDestroy() {
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormConfComposite");
}

// FormShow runs before every exec, so each showing rereads the file and refills the channel list
// rather than keeping a cancelled edit.
int TFormConfComposite::RunModal() {
  FormShow();
  return exec() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
}

void TFormConfComposite::FormShow() {
  ComboBoxChnName->clear();
  for (const std::string& line : CompositeChannelLines(state_.config)) ComboBoxChnName->addItem(Q(line));
  ComboBoxChnName->setCurrentIndex(0);
  // A file that cannot be read silently becomes the default definition built from the
  // configuration; only Load reports an unreadable file.
  if (!ReadCompositeDef(def_, EditFileName)) DefaultCompositeDef(def_, state_.config);
  // The default-definition button works only while ConfigUnlocked is nonzero.
  ButtonDefaultDef->setEnabled(state_.startup.ConfigUnlocked != 0);
  ShowDefinition();
}

// Rebuilds the whole grid from def_ and refits the columns. The caption is derived from the file
// name and the program directory.
void TFormConfComposite::ShowDefinition() {
  platform::CellGrid cells;
  FillCompositeGrid(cells, def_, state_.config);
  GridCompositeDef->SetCells(std::move(cells));
  FitColumns();
  const CompositeEditTexts texts = CompositeEditTextsOf(def_);
  EditItemNum->setText(Q(texts.ItemNum));
  EditColNum->setText(Q(texts.ColNum));
  EditFontSize->setText(Q(texts.FontSize));
  EditCharNum->setText(Q(texts.CharNum));
  setWindowTitle(Q(CompositeEditorCaption(EditFileName, state_.startup.ProgramDir)));
}

bool TFormConfComposite::ReadGrid() {
  // An edit still open in a cell is committed first; without this its text would be missing from
  // the cells read below.
  GridCompositeDef->FinishEditing();
  const std::string refusal = ReadCompositeGrid(
      GridCompositeDef->Cells(),
      {S(EditItemNum->text()), S(EditColNum->text()), S(EditFontSize->text()), S(EditCharNum->text())}, state_.config,
      def_);
  // An empty refusal text means every field was accepted and def_ now holds them.
  if (refusal.empty()) return true;
  ui_.MessageBox(refusal, kNotANumberCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  return false;
}

void TFormConfComposite::ButtonSaveClick() {
  platform::FileDialogRequest request;
  request.title = "指定要保存的组合显示配置文件名";
  request.defaultExt = "CPD";
  request.filter = "组合显示配置文件 (*.cpd)|*.cpd|所有文件 (*.*)|*.*";
  request.fileName = EditFileName;
  const auto chosen = ui_.SaveFileName(request);
  // A cancelled file dialog returns before the grid is read. A refused field has already shown its
  // message, so nothing is written. EditFileName is left unchanged, so OK still writes to the file
  // the dialog was opened with.
  if (!chosen || !ReadGrid()) return;
  std::string error;
  if (!WriteCompositeDef(def_, *chosen, error)) {
    ui_.MessageBox(platform::WriteFailureBoxText(kCannotCreateText, *chosen, error), kErrorCaption,
                   platform::MsgButtons::Ok, platform::MsgIcon::Error);
  }
}

void TFormConfComposite::ButtonLoadClick() {
  platform::FileDialogRequest request;
  request.title = "选定要使用的组合显示定义文件";
  request.defaultExt = "CPD";
  request.filter = "组合显示定义文件 (*.cpd)|*.cpd|所有文件 (*.*)|*.*";
  const auto chosen = ui_.OpenFileName(request);
  if (!chosen) return;
  // The name is set before reading. On failure it goes back to kCompositeDefaultFile, so
  // EditFileName never names a file that did not load.
  EditFileName = *chosen;
  if (!ReadCompositeDef(def_, EditFileName)) {
    EditFileName = kCompositeDefaultFile;
    DefaultCompositeDef(def_, state_.config);
    // The user chose this file: the fall-back is said.
    ui_.MessageBox(std::string(kCompositeDefUnreadable) + "\n" + *chosen, kCompositeDefUnreadableCaption,
                   platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  }
  ShowDefinition();
}

void TFormConfComposite::ButtonDefaultDefClick() {
  // Only the editing copy changes; nothing is written until OK or Save.
  DefaultCompositeDef(def_, state_.config);
  ShowDefinition();
}

void TFormConfComposite::ButtonOKClick() {
  if (!ReadGrid()) return;
  std::string error;
  // OK writes to EditFileName resolved against the program directory, not to a file chosen by
  // Save.
  const std::string file = CompositeDefPath(EditFileName, state_.startup.ProgramDir);
  if (!WriteCompositeDef(def_, file, error)) {
    ui_.MessageBox(platform::WriteFailureBoxText(kCannotCreateText, file, error), kErrorCaption,
                   platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return;
  }
  // Reached only after a successful write; on failure the dialog stays open with its edits.
  accept();
}

void TFormConfComposite::EditItemNumExit() {
  // CompositeItemCountExit resizes the grid cells in place and returns the count it settled on.
  // That count is written back to the edit, and Refresh is needed because the cells changed
  // outside the grid's own editing.
  GridCompositeDef->FinishEditing();
  const int32_t n = CompositeItemCountExit(GridCompositeDef->Cells(), S(EditItemNum->text()), state_.config);
  GridCompositeDef->Refresh();
  FitColumns();
  EditItemNum->setText(QString::number(n));
}

// The double click changes the clicked cell in place, so the grid is refreshed and its columns
// refitted.
void TFormConfComposite::GridCompositeDefDblClick(int col, int row) {
  CompositeGridDoubleClick(GridCompositeDef->Cells(), col, row, state_.config);
  GridCompositeDef->Refresh();
  FitColumns();
}

void TFormConfComposite::FitColumns() {
  // The alarm rules differ only at their ends ("在值1与值2之间" and
  // "...之外"): every column is as wide as its longest text.
  GridCompositeDef->FitColumnsToTexts(0, GridCompositeDef->Cells().ColCount() - 1);
}

void TFormConfComposite::GridCompositeDefSetEditText(int col, int row) {
  CompositeGridEdited(GridCompositeDef->Cells(), col, row, state_.config);
  GridCompositeDef->Refresh();
}

void TFormConfComposite::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

// Lays out the dialog from its size. At 720×380 the combo box covers x 70 to 220, and the four
// label/edit pairs start at x 230, 338, 446 and 554. The button top is 380−10−28 = 342, so the
// grid is 700×294. Each of the five buttons is centred in a slot of 720/5 = 144, at x 27, 171, 315
// and so on. The max(…, 1) calls keep the grid at least one pixel in each direction when the
// dialog is very small.
void TFormConfComposite::FormResize() {
  const int top = 8;
  int x = 8;
  Label1->setGeometry(x, top + 4, 60, 20);
  ComboBoxChnName->setGeometry(x + 62, top, 150, 24);
  x += 222;
  const std::pair<QLabel*, QLineEdit*> edits[] = {
      {Label2, EditItemNum}, {Label3, EditColNum}, {Label4, EditFontSize}, {Label5, EditCharNum}};
  for (const auto& [l, e] : edits) {
    l->setGeometry(x, top + 4, 60, 20);
    e->setGeometry(x + 62, top, 40, 24);
    x += 108;
  }
  const int buttonHeight = 28;
  const int buttonTop = height() - 10 - buttonHeight;
  GridCompositeDef->setGeometry(8, top + 32, std::max(width() - 8 - 12, 1), std::max(buttonTop - 8 - top - 32, 1));
  QPushButton* buttons[] = {ButtonOK, ButtonExit, ButtonSave, ButtonLoad, ButtonDefaultDef};
  const int slot = width() / 5;
  for (int i = 0; i < 5; ++i) buttons[i]->setGeometry(i * slot + (slot - 90) / 2, buttonTop, 90, buttonHeight);
}

}  // namespace quelvar
