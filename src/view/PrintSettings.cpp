/*
 * Moves the print dialog's settings between the registry, the live configuration and the print
 * state, and turns the dialog's texts into accepted values. VisitPrintProp names every stored
 * value once, so Loader and Saver walk the same names, order and defaults. PrintPropEditsOf turns
 * the settings into edit texts. ReadPrintSettings parses them back through the Accept functions,
 * stores the results, derives printer-pixel lengths and returns the edits with the accepted
 * values. UpdatePageModel computes the fixed-scale layout from the edits without touching
 * LiveConfig, and writes only derived pixels and page counts into PrintState.
 */
#include "view/PrintSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/DialogNumbers.h"
#include "common/NumberFormat.h"
#include "platform/RegistryKey.h"
#include "view/PrintLayout.h"
#include "view/PrintPages.h"

namespace quelvar {

namespace {

// Every value sits under one key; for appKeyName "X" the path is "\SOFTWARE\X\PrintProp".
std::string KeyPath(const std::string& appKeyName) { return "\\SOFTWARE\\" + appKeyName + "\\PrintProp"; }

// The values of "\PrintProp" in their stored order with their defaults; load
// and save both walk this list.
template <class Config, class Print, class Visitor>
void VisitPrintProp(Config& c, Print& p, Visitor&& v) {
  // Fields of p belong to PrintState and fields of c to LiveConfig. Texts carry no default, so
  // Loader gives the empty string when one is missing.
  v.Text("PageHeader", p.PageHeader);
  v.Text("PageFooter", p.PageFooter);
  v.Integer("IDIncludeDate", c.IDIncludeDate, 1);
  v.Integer("IDIncludePageNo", c.IDIncludePageNo, 1);
  v.Integer("PrintScaleNum", c.PrintScaleNum, 8);
  v.Integer("WavePrintPreviewScale", p.WavePrintPreviewScale, 0);
  v.Integer("LineWidth", p.LineWidth, 1);
  v.Real("PageSpaceLeftCM", c.PageSpaceLeftCM, 1.0f);
  v.Real("PageSpaceRightCM", c.PageSpaceRightCM, 1.0f);
  v.Real("PageSpaceUpCM", c.PageSpaceUpCM, 1.0f);
  v.Real("PageSpaceBottomCM", c.PageSpaceBottomCM, 1.0f);
  v.Real("LineSpaceCM", c.LineSpaceCM, 0.0f);
  v.Integer("WavePage", c.WavePage, 1);
  v.Integer("IDWaveColor", c.IDWaveColor, 0);
  v.Integer("IDGraphInst", c.IDGraphInst, 0);
  v.Integer("IDFixedScale", c.IDFixedScale, 0);
  v.Real("PerPointCM", c.PerPointCM, 1.0f);
  v.Real("PerSampTime", c.PerSampTime, 200.0f);
  v.Integer("IDAutoCover", c.IDAutoCover, 0);
  v.Integer("IDSpecialCover", p.IDSpecialCover, 0);
  v.Text("CoverPageTextFile", p.CoverPageTextFile);
  v.Text("CoverPageProgFile", p.CoverPageProgFile);
  v.Text("CoverPageDataFile", p.CoverPageDataFile);
}

// Rejects NaN, infinities and doubles whose magnitude no float can hold, so narrowing to float
// always yields a finite value. Both registry loading and edit parsing go through it.
bool FitsFloat(double value) { return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max(); }

// Reads each listed value from the key. A missing value takes the list's default, and so does a
// real that FitsFloat rejects.
struct Loader {
  const platform::RegistryKey& key;
  void Text(const char* name, std::string& value) { value = key.ReadString(name).value_or(std::string()); }
  void Integer(const char* name, int32_t& value, int32_t fallback) { value = key.ReadInteger(name).value_or(fallback); }
  void Real(const char* name, float& value, float fallback) {
    const std::optional<double> stored = key.ReadDouble(name);
    value = stored && FitsFloat(*stored) ? static_cast<float>(*stored) : fallback;
  }
};

// Writes each field as it stands; the default arguments of the list are ignored.
struct Saver {
  platform::RegistryKey& key;
  void Text(const char* name, const std::string& value) { key.WriteString(name, value); }
  void Integer(const char* name, int32_t value, int32_t) { key.WriteInteger(name, value); }
  void Real(const char* name, float value, float) { key.WriteDouble(name, value); }
};

// The edits' ranges.
constexpr int32_t kDefaultScaleNum = 8, kLeastScaleNum = 3, kRaisedScaleNum = 5;
// AcceptLineWidth cuts any larger width down to this.
constexpr int32_t kMostLineWidth = 100;
// Pixels held back from half the page when MarginLimitCM bounds a margin.
constexpr int32_t kMarginReservePixels = 20;
// The scale allowance of a picture whose scale labels stand inside the plot.
constexpr int32_t kInsideScaleAllowance = 4;

}  // namespace

void LoadPrintSettings(platform::RegistryStore& store, const std::string& appKeyName, LiveConfig& config,
                       PrintState& print) {
  // Load only reads, so the key is opened const and only Loader's reads are made through it.
  const platform::RegistryKey key(store, KeyPath(appKeyName));
  VisitPrintProp(config, print, Loader{key});
}

void SavePrintSettings(platform::RegistryStore& store, const std::string& appKeyName, const LiveConfig& config,
                       const PrintState& print) {
  platform::RegistryKey key(store, KeyPath(appKeyName));
  // Constructed before the visit and destroyed when the function returns, so the batch spans every
  // write the Saver makes.
  platform::RegistryBatch batch(store);
  VisitPrintProp(config, print, Saver{key});
}

std::string PrintIntegerText(int32_t value) { return std::to_string(value); }
// Enough digits that a large value reads back as the same float.
std::string PrintRealText(double value) { return FormatFixed(value, 15, 2); }

// Flags that are nonzero show as checked; numbers go through PrintIntegerText or PrintRealText.
// IDSpecialCover and WavePrintPreviewScale have no edit and are not carried.
PrintPropEdits PrintPropEditsOf(const LiveConfig& c, const PrintState& p) {
  PrintPropEdits e;
  e.PageHeader = p.PageHeader;
  e.PageFooter = p.PageFooter;
  e.IncludeDate = c.IDIncludeDate != 0;
  e.IncludePageNo = c.IDIncludePageNo != 0;
  e.ScaleNum = PrintIntegerText(c.PrintScaleNum);
  e.PageSpaceLeft = PrintRealText(c.PageSpaceLeftCM);
  e.PageSpaceRight = PrintRealText(c.PageSpaceRightCM);
  e.PageSpaceUp = PrintRealText(c.PageSpaceUpCM);
  e.PageSpaceBottom = PrintRealText(c.PageSpaceBottomCM);
  e.LineSpace = PrintRealText(c.LineSpaceCM);
  e.WavePage = PrintIntegerText(c.WavePage);
  e.WaveColor = c.IDWaveColor != 0;
  e.IncludeInst = c.IDGraphInst != 0;
  e.FixScale = c.IDFixedScale != 0;
  e.PerPoint = PrintRealText(c.PerPointCM);
  e.PerTime = PrintRealText(c.PerSampTime);
  e.LineWidth = PrintIntegerText(p.LineWidth);
  e.AutoCover = c.IDAutoCover != 0;
  e.TextFile = p.CoverPageTextFile;
  e.ProgFile = p.CoverPageProgFile;
  e.DataFile = p.CoverPageDataFile;
  return e;
}

std::optional<int32_t> ParsePrintInteger(std::string_view text) { return ParseDialogInteger(text); }

std::optional<float> ParsePrintReal(std::string_view text) {
  const std::optional<double> value = ParseDialogReal(text);
  // A text that parses but exceeds float range counts as no number, so callers fall back exactly
  // as they do for bad text.
  if (!value || !FitsFloat(*value)) return std::nullopt;
  return static_cast<float>(*value);
}

// "abc" gives 8, "2" gives 5, and "3" stays 3.
int32_t AcceptScaleNum(std::string_view text) {
  const int32_t n = ParsePrintInteger(text).value_or(kDefaultScaleNum);
  return n < kLeastScaleNum ? kRaisedScaleNum : n;
}

// "" gives 1, "0" gives 1, and "250" gives 100.
int32_t AcceptLineWidth(std::string_view text) {
  const int32_t w = ParsePrintInteger(text).value_or(1);
  return w <= 0 ? 1 : std::min(w, kMostLineWidth);
}

// Unreadable text keeps previous, but previous is still clamped, so a previous of 0 becomes 1.
// "99999" gives kMostWavePages.
int32_t AcceptWavePage(std::string_view text, int32_t previous) {
  const int32_t n = ParsePrintInteger(text).value_or(previous);
  return std::clamp(n, 1, kMostWavePages);
}

// "-2" and "0" both give 1; "abc" also gives 1, not the stored value.
float AcceptPerPointCM(std::string_view text) {
  const float cm = ParsePrintReal(text).value_or(1.0f);
  return cm <= 0.0f ? 1.0f : cm;
}

// "-200" gives 200 and "abc" gives 1. "0" stays 0, because only the sign is dropped.
float AcceptPerSampTime(std::string_view text) { return std::fabs(ParsePrintReal(text).value_or(1.0f)); }

// With limitCM 3.2, "5" gives 3.2 and "-1" gives 0. If limitCM is negative, the result is still 0.
float AcceptMargin(std::string_view text, float previous, float limitCM) {
  const float cm = ParsePrintReal(text).value_or(previous);
  // The limit first: on a page too small for any margin the margin is 0.
  return std::max(std::min(cm, limitCM), 0.0f);
}

// A negative text gives 0, and a negative previous kept for bad text is raised to 0 as well.
float AcceptLineSpace(std::string_view text, float previous) {
  return std::max(ParsePrintReal(text).value_or(previous), 0.0f);
}

// Integer halving rounds odd sizes down; 4800 pixels leaves 2380 pixels before conversion. A
// 30-pixel page gives -5 pixels, which becomes a limit of 0.
float MarginLimitCM(int pageSizePixels, int pixelsPerInchX) {
  const int32_t pixels = pageSizePixels / 2 - kMarginReservePixels;
  return std::max(static_cast<float>(pixels / PixelsPerCentimetre(pixelsPerInchX)), 0.0f);
}

PrintPropEdits ReadPrintSettings(const PrintPropEdits& e, const std::optional<PrintPage>& page, LiveConfig& c,
                                 PrintState& p) {
  // Without a page the conversions use a resolution of 1, so the pixel lengths below are computed
  // at that resolution.
  const double perCm = PixelsPerCentimetre(page ? page->PixelsPerInchX : 1);
  // Starting from a copy, the texts not rewritten below (header, footer, cover files, check
  // states) come back exactly as typed.
  PrintPropEdits out = e;
  p.PageHeader = e.PageHeader;
  p.PageFooter = e.PageFooter;
  c.IDIncludeDate = e.IncludeDate ? 1 : 0;
  c.IDIncludePageNo = e.IncludePageNo ? 1 : 0;
  c.PrintScaleNum = AcceptScaleNum(e.ScaleNum);
  // The edit shows what was accepted; a typed "2" comes back as the text of 5.
  out.ScaleNum = PrintIntegerText(c.PrintScaleNum);

  constexpr float kNoLimit = std::numeric_limits<float>::max();
  // Left and right margins are bounded by the page width, top and bottom by its height, and both
  // limits use the horizontal resolution.
  const float widthLimit = page ? MarginLimitCM(page->Width, page->PixelsPerInchX) : kNoLimit;
  const float heightLimit = page ? MarginLimitCM(page->Height, page->PixelsPerInchX) : kNoLimit;
  c.PageSpaceLeftCM = AcceptMargin(e.PageSpaceLeft, c.PageSpaceLeftCM, widthLimit);
  c.PageSpaceRightCM = AcceptMargin(e.PageSpaceRight, c.PageSpaceRightCM, widthLimit);
  c.PageSpaceUpCM = AcceptMargin(e.PageSpaceUp, c.PageSpaceUpCM, heightLimit);
  c.PageSpaceBottomCM = AcceptMargin(e.PageSpaceBottom, c.PageSpaceBottomCM, heightLimit);
  // Margins and line spacing keep their previous value for unreadable text, whereas scale,
  // per-point, per-time and line width fall back to fixed values.
  c.LineSpaceCM = AcceptLineSpace(e.LineSpace, c.LineSpaceCM);
  out.PageSpaceLeft = PrintRealText(c.PageSpaceLeftCM);
  out.PageSpaceRight = PrintRealText(c.PageSpaceRightCM);
  out.PageSpaceUp = PrintRealText(c.PageSpaceUpCM);
  out.PageSpaceBottom = PrintRealText(c.PageSpaceBottomCM);
  out.LineSpace = PrintRealText(c.LineSpaceCM);

  // The page count is the one field outside the margins that keeps its previous value for bad
  // text.
  c.WavePage = AcceptWavePage(e.WavePage, c.WavePage);
  out.WavePage = PrintIntegerText(c.WavePage);
  c.IDWaveColor = e.WaveColor ? 1 : 0;
  c.IDGraphInst = e.IncludeInst ? 1 : 0;
  c.IDFixedScale = e.FixScale ? 1 : 0;
  c.PerPointCM = AcceptPerPointCM(e.PerPoint);
  out.PerPoint = PrintRealText(c.PerPointCM);
  c.PerSampTime = AcceptPerSampTime(e.PerTime);
  out.PerTime = PrintRealText(c.PerSampTime);
  p.LineWidth = AcceptLineWidth(e.LineWidth);
  out.LineWidth = PrintIntegerText(p.LineWidth);

  c.IDAutoCover = e.AutoCover ? 1 : 0;
  p.CoverPageTextFile = e.TextFile;
  p.CoverPageProgFile = e.ProgFile;
  p.CoverPageDataFile = e.DataFile;

  // Every length with the horizontal resolution, as printing measures them.
  p.PageMarginPixels = {CentimetresToPixels(c.PageSpaceLeftCM, perCm), CentimetresToPixels(c.PageSpaceRightCM, perCm),
                        CentimetresToPixels(c.PageSpaceUpCM, perCm), CentimetresToPixels(c.PageSpaceBottomCM, perCm)};
  p.LineSpacePixels = CentimetresToPixels(c.LineSpaceCM, perCm);
  // Never 0: a per-point length that converts to 0 pixels is stored as 1.
  p.PerPointCMPixels = std::max(CentimetresToPixels(c.PerPointCM, perCm), 1);
  return out;
}

// Unreadable margins fall back to the values in LiveConfig. Per-point and per-time edits fall back
// to 1, as in the dialog's read.
PageModelTexts UpdatePageModel(const PageModelInput& in, const LiveConfig& c, PrintState& p) {
  // Only the left and right margins enter, because the model measures across the page width.
  const double perCm = PixelsPerCentimetre(in.Page.PixelsPerInchX);
  const float widthLimit = MarginLimitCM(in.Page.Width, in.Page.PixelsPerInchX);
  const float left = AcceptMargin(in.PageSpaceLeft, c.PageSpaceLeftCM, widthLimit);
  const float right = AcceptMargin(in.PageSpaceRight, c.PageSpaceRightCM, widthLimit);
  const float perSampTime = AcceptPerSampTime(in.PerTime);
  // The pixel margins are written even though LiveConfig is unchanged, so printing state follows
  // the edits as typed.
  p.PageMarginPixels[0] = CentimetresToPixels(left, perCm);
  p.PageMarginPixels[1] = CentimetresToPixels(right, perCm);

  // Labels outside the plot take their picture width from the page; labels inside need only the
  // fixed allowance.
  const int32_t allowance = in.ScaleOut ? in.PictureLabelWidth : kInsideScaleAllowance;
  const int32_t printable =
      FixedScalePrintableWidth(in.Page.Width, p.PageMarginPixels[0], p.PageMarginPixels[1], allowance);
  PageModelTexts t;
  // The printable width is turned back into centimetres; 2000 pixels at perCm 200 shows 10.00.
  t.PageWidth = "页波形宽度=" + PrintRealText(printable / perCm) + "cm";

  p.PerPointCMPixels = std::max(CentimetresToPixels(AcceptPerPointCM(in.PerPoint), perCm), 1);
  p.PerSampTimePoints = PerSampTimePointsFor(perSampTime, in.ChannelRate);
  t.PerTimeLabelHint = "注：采样频率=" + PrintRealText(in.ChannelRate) + "Hz";
  t.PerTimeEditHint = "等价采样点数=" + PrintIntegerText(p.PerSampTimePoints);

  p.PagePoints = FixedScalePagePoints(printable, p.PerSampTimePoints, p.PerPointCMPixels);
  t.NumSamp = "每页打印" + PrintIntegerText(p.PagePoints) + "采样点";

  // Computed in 64 bits and capped at INT32_MAX. With 5000 page points and MaxMultiFreq 4 a page
  // spans 20000 display points, and a MaxMultiFreq below 1 counts as 1.
  const int32_t displayPagePoints =
      static_cast<int32_t>(std::min<int64_t>(int64_t{p.PagePoints} * std::max(in.MaxMultiFreq, 1), INT32_MAX));
  if (in.FixedScale) {
    // The pages the printout makes: a range reaching past the data starts
    // that much earlier, and no page starts past the data.
    const int64_t width = std::clamp<int64_t>(in.DisplayWidth, 0, INT32_MAX);
    int64_t start = in.Start;
    // With DispPoints 10000, width 3000 and start 8000, the range would overrun, so start becomes
    // 7000. A width above DispPoints makes start negative, and the clamp below lifts it to 0.
    if (in.DispPoints > 0 && start + width > in.DispPoints) start = in.DispPoints - width;
    start = std::clamp<int64_t>(start, 0, INT32_MAX);
    // With no display data the count comes from the width alone.
    p.PrintPageCount = in.DispPoints > 0
                           ? WavePageLayout::FixedScale(static_cast<int32_t>(start), static_cast<int32_t>(width),
                                                        displayPagePoints, in.DispPoints)
                                 .Count()
                           : FixedScalePageCount(width, displayPagePoints);
  } else {
    // In the page-count layout the count is the typed page number, accepted as the dialog would
    // accept it.
    p.PrintPageCount = AcceptWavePage(in.WavePage, c.WavePage);
  }
  t.ActualPages = "注：需打印" + PrintIntegerText(p.PrintPageCount) + "页";
  // Called for its clamp of PreviewPage; the hint text it returns is not used here.
  UpdatePreviewHint(p);
  return t;
}

// With PreviewPage 7 and PrintPageCount 5, the preview becomes 4 and the hint shows 5/5.
std::string UpdatePreviewHint(PrintState& p) {
  // A count below one (never made here) still leaves page 0 to show.
  p.PreviewPage = std::clamp(p.PreviewPage, 0, std::max(p.PrintPageCount - 1, 0));
  return "右键选择页数(" + PrintIntegerText(p.PreviewPage + 1) + "/" + PrintIntegerText(p.PrintPageCount) + "页)";
}

// An empty name selects the default-printer caption.
std::string PrinterNameCaption(const std::string& printerName) {
  return printerName.empty() ? "打印机名称：缺省打印机" : "打印机名称：" + printerName;
}

}  // namespace quelvar
