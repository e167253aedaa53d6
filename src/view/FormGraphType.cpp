/*
 * Picture options dialog: the constructor builds its controls in code, restores the window place
 * and shows the options from the config. Fields gathers the controls into a PictureOptionFields,
 * and ShowFields sets the controls from one. FillFromOptions starts from the controls, lets
 * FillPictureOptionFields fill the fields from the config and shows them. ReadOptions goes the
 * other way through ReadPictureOptions, which also sets UserSize; OK calls it before accept, and
 * Preview calls it before running the preview registered for Caller. Choosing a bitmap disables
 * the controls that apply only to a metafile.
 */
#include "view/FormGraphType.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <optional>

#include "platform/qt/QtText.h"
#include "shell/WindowPlace.h"
#include "view/ColorDialogRules.h"

namespace quelvar {

namespace {

// Registry name prefix for this window's stored place.
const char* const kGeometryPrefix = "FormGraphType";
constexpr int kDesignedLeft = 240, kDesignedTop = 160, kDesignedWidth = 372, kDesignedHeight = 300;
constexpr int kButtonWidth = 110, kButtonHeight = 25;

QRadioButton* NewRadio(QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
  auto* button = new QRadioButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  button->setGeometry(x, y, w, 22);
  return button;
}

// The label goes at (x, y) and a 56-wide edit right after it; the buddy link ties the label to its
// edit.
QLineEdit* NewEdit(QWidget* parent, const char* name, const char* caption, int x, int y, int labelWidth) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setGeometry(x, y, labelWidth, 22);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(x + labelWidth, y, 56, 22);
  label->setBuddy(edit);
  return edit;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, int x, int y) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  button->setGeometry(x, y, kButtonWidth, kButtonHeight);
  return button;
}

}  // namespace

TFormGraphType::TFormGraphType(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                               QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormGraphType");
  setWindowTitle(QStringLiteral("图形格式选项"));

  // The kind of picture: its own pair of radio buttons.
  auto* kind = new QWidget(this);
  // The two kind radio buttons get a parent of their own: Qt makes radio buttons exclusive among
  // siblings, so this pair stays apart from the size and colour choices.
  kind->setGeometry(10, 8, 230, 48);
  RadioButtonMetafile = NewRadio(kind, "RadioButtonMetafile", "位元图(MetaFile)", 0, 0, 230);
  RadioButtonBitmap = NewRadio(kind, "RadioButtonBitmap", "当前位图(Bitmap)", 0, 24, 230);

  GroupBox2 = new QGroupBox(QStringLiteral("图形大小"), this);
  GroupBox2->setObjectName("GroupBox2");
  GroupBox2->setGeometry(10, 60, 230, 142);
  RadioButtonScreen = NewRadio(GroupBox2, "RadioButtonScreen", "屏幕图形大小", 10, 20, 200);
  RadioButtonPrinterPage = NewRadio(GroupBox2, "RadioButtonPrinterPage", "打印机纸张", 10, 44, 200);
  RadioButtonUserSize = NewRadio(GroupBox2, "RadioButtonUserSize", "自定义大小", 10, 68, 200);
  EditWidth = NewEdit(GroupBox2, "EditWidth", "宽(单位:点)", 10, 92, 90);
  EditHeight = NewEdit(GroupBox2, "EditHeight", "高(单位:点)", 10, 116, 90);
  // ShowFields never writes the width and height edits, so these start values stay until the user
  // or the printer-page button changes them.
  EditWidth->setText(QStringLiteral("100"));
  EditHeight->setText(QStringLiteral("100"));

  GroupBox3 = new QGroupBox(QStringLiteral("颜色选项"), this);
  GroupBox3->setObjectName("GroupBox3");
  GroupBox3->setGeometry(10, 208, 230, 46);
  RadioButtonColor = NewRadio(GroupBox3, "RadioButtonColor", "彩色", 10, 18, 100);
  RadioButtonMonochrome = NewRadio(GroupBox3, "RadioButtonMonochrome", "单色", 120, 18, 100);

  EditScaleNum = NewEdit(this, "EditScaleNum", "刻度线数", 10, 262, 64);
  EditLineWidth = NewEdit(this, "EditLineWidth", "曲线宽度", 136, 262, 64);
  CheckBoxBG = new QCheckBox(QStringLiteral("白色背景"), this);
  CheckBoxBG->setObjectName("CheckBoxBG");
  CheckBoxBG->setGeometry(250, 170, 110, 22);
  CheckBoxIncludeInst = new QCheckBox(QStringLiteral("画瞬时标线"), this);
  CheckBoxIncludeInst->setObjectName("CheckBoxIncludeInst");
  CheckBoxIncludeInst->setGeometry(250, 196, 110, 22);

  ButtonOK = NewButton(this, "ButtonOK", "确定(&O)", 252, 10);
  ButtonCancel = NewButton(this, "ButtonCancel", "取消(&C)", 252, 42);
  ButtonPreview = NewButton(this, "ButtonPreview", "预览(&P)", 252, 74);
  ButtonWMFFont = NewButton(this, "ButtonWMFFont", "设置位元图字体", 252, 106);
  // As the default button, OK is pressed by Enter.
  ButtonOK->setDefault(true);

  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(ButtonPreview, &QPushButton::clicked, this, [this] { ButtonPreviewClick(); });
  connect(ButtonWMFFont, &QPushButton::clicked, this, [this] { ButtonWMFFontClick(); });
  connect(RadioButtonBitmap, &QRadioButton::clicked, this, [this] { RadioButtonBitmapClick(); });
  connect(RadioButtonMetafile, &QRadioButton::clicked, this, [this] { RadioButtonMetafileClick(); });
  // The screen-size handler does nothing, and the user-size radio button has no handler.
  connect(RadioButtonScreen, &QRadioButton::clicked, this, [this] { RadioButtonScreenClick(); });
  connect(RadioButtonPrinterPage, &QRadioButton::clicked, this, [this] { RadioButtonPrinterPageClick(); });

  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  // The stored place is restored before the controls are filled from the options.
  FormCreate();
  FillFromOptions();
}

TFormGraphType::~TFormGraphType() { FormDestroy(); }

void TFormGraphType::FormCreate() { RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix); }

void TFormGraphType::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

PictureOptionFields TFormGraphType::Fields() const {
  PictureOptionFields f;
  f.Metafile = RadioButtonMetafile->isChecked();
  f.ScreenSize = RadioButtonScreen->isChecked();
  // No flag is kept for the user size: it counts as chosen when neither ScreenSize nor PrinterPage
  // is set.
  f.PrinterPage = RadioButtonPrinterPage->isChecked();
  f.Width = EditWidth->text().toStdString();
  f.Height = EditHeight->text().toStdString();
  f.Colour = RadioButtonColor->isChecked();
  f.ScaleNum = EditScaleNum->text().toStdString();
  f.LineWidth = EditLineWidth->text().toStdString();
  f.WhiteBG = CheckBoxBG->isChecked();
  f.IncludeInst = CheckBoxIncludeInst->isChecked();
  return f;
}

void TFormGraphType::ShowFields(const PictureOptionFields& f) {
  (f.Metafile ? RadioButtonMetafile : RadioButtonBitmap)->setChecked(true);
  (f.ScreenSize ? RadioButtonScreen : f.PrinterPage ? RadioButtonPrinterPage : RadioButtonUserSize)->setChecked(true);
  (f.Colour ? RadioButtonColor : RadioButtonMonochrome)->setChecked(true);
  EditScaleNum->setText(Q(f.ScaleNum));
  EditLineWidth->setText(Q(f.LineWidth));
  CheckBoxBG->setChecked(f.WhiteBG);
  CheckBoxIncludeInst->setChecked(f.IncludeInst);
  // Called last so the enabled states match the kind just shown.
  EnableForKind();
}

void TFormGraphType::FillFromOptions() {
  // The fields start from the controls' current state before FillPictureOptionFields fills them
  // from the config.
  PictureOptionFields f = Fields();
  FillPictureOptionFields(state_.config, f);
  ShowFields(f);
}

void TFormGraphType::ReadOptions() {
  PictureOptionFields f = Fields();
  ReadPictureOptions(f, state_.config, UserSize);
  // Shows the scale count and line width again as ReadPictureOptions left them in `f`.
  EditScaleNum->setText(Q(f.ScaleNum));
  EditLineWidth->setText(Q(f.LineWidth));
}

void TFormGraphType::EnableForKind() {
  const bool metafile = RadioButtonMetafile->isChecked();
  // Scale count, white background and the instant-line check box stay enabled for both kinds.
  GroupBox2->setEnabled(metafile);
  GroupBox3->setEnabled(metafile);
  EditLineWidth->setEnabled(metafile);
}

void TFormGraphType::ButtonOKClick() {
  ReadOptions();
  accept();
}

void TFormGraphType::RadioButtonBitmapClick() { EnableForKind(); }

void TFormGraphType::RadioButtonMetafileClick() { EnableForKind(); }

void TFormGraphType::RadioButtonPrinterPageClick() {
  // Without a page size callback, the width and height edits keep their current values.
  if (!printerPageSize_) return;
  const PictureSize page = printerPageSize_();
  EditWidth->setText(QString::number(page.Width));
  EditHeight->setText(QString::number(page.Height));
}

void TFormGraphType::SetCallerPreview(int32_t caller, std::function<void()> preview) {
  // A caller outside 0 .. 3 is ignored, so its preview stays empty.
  if (caller >= 0 && caller < static_cast<int32_t>(previews_.size())) {
    previews_[static_cast<size_t>(caller)] = std::move(preview);
  }
}

void TFormGraphType::ButtonPreviewClick() {
  // A bitmap copy is the screen's picture as it stands: nothing to preview.
  if (RadioButtonBitmap->isChecked()) {
    ui_.MessageBox("位图按屏幕上的图形原样拷贝，不需预览；预览用于矢量图", windowTitle().toStdString(),
                   platform::MsgButtons::Ok, platform::MsgIcon::Information);
    return;
  }
  // The options are read first so the preview draws with what the controls show now.
  ReadOptions();
  // An out-of-range Caller or an empty preview ends the click once the options have been read.
  if (Caller < 0 || Caller >= static_cast<int32_t>(previews_.size())) return;
  const auto& preview = previews_[static_cast<size_t>(Caller)];
  if (preview) preview();
}

void TFormGraphType::ButtonWMFFontClick() {
  LiveConfig& c = state_.config;
  const platform::FontChoice current = FontChoiceOf(c.WMFFontName, c.WMFFontSize, c.WMFFontStyle);
  // The chosen font goes straight into the config's vector font fields; Cancel does not undo it.
  TakeFontChoice(ChooseStorableFont(ui_, current, FontFieldOfCaption(ButtonWMFFont->text().toStdString())),
                 c.WMFFontName, c.WMFFontSize, c.WMFFontStyle);
}

}  // namespace quelvar
