/*
 * Edits a page's channel lists as text cells, one list for analog channels and one for switch
 * inputs, together with a count text for each list. Load fills the cells from a
 * UniversalPageRecord. Count edits, file contents, algorithm channels and the fill actions resize
 * or rewrite the cells, and the Check passes then pull every cell within the card's channel
 * counts. Accept runs both checks and packs the analog entries, followed by the switch entries,
 * into one Channels array. A cell that is not a number reads as its row index, and NotANumberCell
 * reports such cells.
 */
#include "auxwin/PageEditor.h"

#include <algorithm>

#include "common/DialogNumbers.h"

namespace quelvar {

namespace {

// Row count as a count field shows it.
std::string CountText(size_t rows) { return std::to_string(rows); }

// A cell's number, or the row index for a text that is none.
int64_t CellNumber(const std::string& cell, size_t row) {
  const auto number = ParseDialogInteger(cell);
  // An empty cell in row 3 reads as channel 3, which the limit functions then bound.
  return number ? int64_t{*number} : static_cast<int64_t>(row);
}

int32_t LimitAnalog(int64_t number, int32_t analogNum) {
  // With 8 channels, 12 becomes 7. With no channels the upper bound is max(-1, 0) = 0, so every
  // number becomes 0.
  return static_cast<int32_t>(std::clamp<int64_t>(number, 0, std::max(analogNum - 1, 0)));
}

int32_t LimitSwitch(int64_t number, int32_t switchNum) {
  return static_cast<int32_t>(std::clamp<int64_t>(number, 0, std::max(switchNum - 1, 0)));
}

void Resize(std::vector<std::string>& cells, size_t rows) {
  // New rows are filled with their own index: two cells resized to four gain "2" and "3". Surplus
  // rows are dropped.
  for (size_t k = cells.size(); k < rows; ++k) cells.push_back(std::to_string(k));
  cells.resize(rows);
}

template <typename Limit>
void Check(std::vector<std::string>& cells, Limit limit) {
  for (size_t k = 0; k < cells.size(); ++k) {
    const int64_t read = CellNumber(cells[k], k);
    const int32_t limited = limit(read);
    // Only cells whose limited value differs from what they read are rewritten. A non-number cell
    // whose row index is already in range keeps its text, for NotANumberCell to report.
    if (limited != read) cells[k] = std::to_string(limited);
  }
}

// The first row's number plus k, wrapped into the card's channels.
void FillConsecutive(std::vector<std::string>& cells, int32_t channels) {
  if (cells.empty() || channels <= 0) return;
  const int64_t first = ParseDialogInteger(cells[0]).value_or(0);
  for (size_t k = 1; k < cells.size(); ++k) {
    int64_t number = first + static_cast<int64_t>(k);
    // First cell "6", four rows and 8 channels give 6, 7, 0, 1. A first cell that is not a number
    // counts as 0. A negative start is left for the Check pass.
    if (number >= channels) number %= channels;
    cells[k] = std::to_string(number);
  }
}

}  // namespace

// The clamp keeps table indexes within the fixed table sizes even when the configuration claims
// more.
int32_t UniversalPageEditor::AnalogNum() const { return std::clamp(config_.Analog_Num, 0, kMaxAnalogChannels); }
int32_t UniversalPageEditor::SwitchNum() const { return std::clamp(config_.SW_Num, 0, kMaxSwitchInputs); }

void UniversalPageEditor::Load(const UniversalPageRecord& page) {
  const int32_t analog = std::clamp(page.AnalogCount, 0, AnalogNum());
  const int32_t switches = std::clamp(page.SwitchCount, 0, SwitchNum());
  AnalogCells.clear();
  SwitchCells.clear();
  for (int32_t k = 0; k < analog; ++k) {
    AnalogCells.push_back(std::to_string(LimitAnalog(page.Channels[static_cast<size_t>(k)], AnalogNum())));
  }
  // The switch numbers follow the page's own analog entries.
  const int64_t start = std::max(page.AnalogCount, 0);
  for (int32_t k = 0; k < switches; ++k) {
    const int64_t at = start + k;
    const int32_t number = at < kMaxDisplayPositions ? page.Channels[static_cast<size_t>(at)] : 0;
    // Entries past kMaxDisplayPositions read as 0. A switch number outside the card's inputs
    // becomes 0, whereas analog numbers are clamped.
    SwitchCells.push_back(std::to_string(number >= 0 && number < SwitchNum() ? number : 0));
  }
  AnalogCountText = CountText(AnalogCells.size());
  SwitchCountText = CountText(SwitchCells.size());
}

void UniversalPageEditor::ApplyAnalogCount(const UniversalPageRecord& page) {
  // A count text that is not a number keeps the page's stored count.
  int32_t n = std::clamp(ParseDialogInteger(AnalogCountText).value_or(page.AnalogCount), 0, AnalogNum());
  // When the analog count is 0, the switch count text reads exactly 0 and the card has analog
  // channels, the analog count is raised to 1 so the page is not empty.
  if (n == 0 && ParseDialogInteger(SwitchCountText) == 0 && AnalogNum() > 0) n = 1;
  AnalogCountText = std::to_string(n);
  Resize(AnalogCells, static_cast<size_t>(n));
}

void UniversalPageEditor::ApplySwitchCount(const UniversalPageRecord& page) {
  const int32_t n = std::clamp(ParseDialogInteger(SwitchCountText).value_or(page.SwitchCount), 0, SwitchNum());
  SwitchCountText = std::to_string(n);
  Resize(SwitchCells, static_cast<size_t>(n));
}

void UniversalPageEditor::CheckAnalog() {
  Check(AnalogCells, [n = AnalogNum()](int64_t v) { return LimitAnalog(v, n); });
}

void UniversalPageEditor::CheckSwitch() {
  Check(SwitchCells, [n = SwitchNum()](int64_t v) { return LimitSwitch(v, n); });
}

int32_t UniversalPageEditor::AnalogChannel(size_t row) const {
  // Rows past the list give channel 0.
  return row < AnalogCells.size() ? LimitAnalog(CellNumber(AnalogCells[row], row), AnalogNum()) : 0;
}

int32_t UniversalPageEditor::SwitchChannel(size_t row) const {
  return row < SwitchCells.size() ? LimitSwitch(CellNumber(SwitchCells[row], row), SwitchNum()) : 0;
}

std::string UniversalPageEditor::AnalogName(int32_t channel) const {
  return channel >= 0 && channel < AnalogNum() ? config_.AnalogChannelTable[static_cast<size_t>(channel)].ChnName
                                               : std::string();
}

std::string UniversalPageEditor::SwitchName(int32_t channel) const {
  return channel >= 0 && channel < SwitchNum() ? config_.SwitchChannelTable[static_cast<size_t>(channel)].SWName
                                               : std::string();
}

std::optional<std::string> UniversalPageEditor::NotANumberCell() const {
  // Cells are named by their place on the page, which the lists show and
  // the switch list continues from the analog one.
  size_t position = 0;
  // Positions run on from the analog list into the switch list. With three analog cells, a bad
  // second switch cell is reported as position 4.
  for (const std::vector<std::string>* cells : {&AnalogCells, &SwitchCells}) {
    for (const std::string& text : *cells) {
      if (!ParseDialogInteger(text)) {
        return FieldNotAnIntegerMessage("显示顺序" + std::to_string(position) + "的通道号", text);
      }
      ++position;
    }
  }
  return std::nullopt;
}

UniversalPageRecord UniversalPageEditor::Accept() {
  CheckAnalog();
  CheckSwitch();
  // Without analog channels (or switch inputs) the list holds no channel of
  // the card, whatever rows it was given.
  const size_t total = static_cast<size_t>(AnalogNum() + SwitchNum());
  // Both lists together are capped at the card's channel total. With 4 analog and 2 switch
  // channels, 4 analog cells and 3 switch cells keep 4 and 2.
  const size_t analog = AnalogNum() > 0 ? std::min(AnalogCells.size(), total) : 0;
  const size_t switches = SwitchNum() > 0 ? std::min(SwitchCells.size(), total - analog) : 0;
  UniversalPageRecord page;
  page.AnalogCount = static_cast<int32_t>(analog);
  page.SwitchCount = static_cast<int32_t>(switches);
  for (size_t k = 0; k < analog; ++k) page.Channels[k] = AnalogChannel(k);
  // Switch entries follow the analog entries directly, matching the offset Load reads them from.
  for (size_t k = 0; k < switches; ++k) page.Channels[analog + k] = SwitchChannel(k);
  return page;
}

PageFileContents UniversalPageEditor::FileContents() const {
  PageFileContents file;
  // The file gets limited channel values, but the cells themselves are left unchanged.
  for (size_t k = 0; k < AnalogCells.size(); ++k) file.Analog.push_back(AnalogChannel(k));
  for (size_t k = 0; k < SwitchCells.size(); ++k) file.Switches.push_back(SwitchChannel(k));
  return file;
}

void UniversalPageEditor::SetCounts(size_t analog, size_t switches, const UniversalPageRecord& page) {
  AnalogCountText = CountText(analog);
  SwitchCountText = CountText(switches);
  // The counts go through the Apply rules, so the card limits and the at-least-one-analog rule
  // hold. The analog rule reads the switch count text, which is already set at this point.
  ApplyAnalogCount(page);
  ApplySwitchCount(page);
}

void UniversalPageEditor::ApplyFile(const PageFileContents& file, const UniversalPageRecord& page) {
  SetCounts(file.Analog.size(), file.Switches.size(), page);
  for (size_t k = 0; k < file.Analog.size() && k < AnalogCells.size(); ++k) {
    const int32_t number = file.Analog[k];
    // A file number outside the card leaves the cell with its resize default (its row index) or
    // its previous text.
    if (number >= 0 && number < AnalogNum()) AnalogCells[k] = std::to_string(number);
  }
  for (size_t k = 0; k < file.Switches.size() && k < SwitchCells.size(); ++k) {
    const int32_t number = file.Switches[k];
    if (number >= 0 && number < SwitchNum()) SwitchCells[k] = std::to_string(number);
  }
  CheckAnalog();
  CheckSwitch();
}

void UniversalPageEditor::ApplyAlgorithm(const AlgorithmConfig& algorithm, const UniversalPageRecord& page) {
  std::vector<int32_t> analog;
  const int32_t inputs = std::clamp(algorithm.UsedChn, 0, kAlgorithmChannels);
  const int32_t associated = std::clamp(algorithm.AssAnalogChnNum, 0, kAlgorithmAssociated);
  const int32_t switches = std::clamp(algorithm.AssSWChnNum, 0, kAlgorithmAssociated);
  // The analog list is the algorithm's input channels followed by its associated analog channels.
  // Each count is clamped to its array's size.
  for (int32_t i = 0; i < inputs; ++i) analog.push_back(algorithm.Channel[i]);
  for (int32_t i = 0; i < associated; ++i) analog.push_back(algorithm.AssAnalogChn[i]);
  SetCounts(analog.size(), static_cast<size_t>(switches), page);
  // Values are written unchecked here; the Check passes that follow bound them.
  for (size_t k = 0; k < analog.size() && k < AnalogCells.size(); ++k) AnalogCells[k] = std::to_string(analog[k]);
  for (int32_t k = 0; k < switches && static_cast<size_t>(k) < SwitchCells.size(); ++k) {
    SwitchCells[static_cast<size_t>(k)] = std::to_string(algorithm.AssSWChn[k]);
  }
  CheckAnalog();
  CheckSwitch();
}

void UniversalPageEditor::FillConsecutiveAnalog() {
  // The analog check runs even with fewer than two rows, while the switch version returns early.
  if (AnalogCells.size() >= 2) FillConsecutive(AnalogCells, AnalogNum());
  CheckAnalog();
}

void UniversalPageEditor::FillConsecutiveSwitch() {
  if (SwitchCells.size() < 2) return;
  FillConsecutive(SwitchCells, SwitchNum());
  CheckSwitch();
}

int32_t PickedAlgorithmNumber(std::string_view text, int32_t algorithmNum) {
  // Text that is not a number picks algorithm 0. With no algorithms the range collapses to 0.
  return std::clamp(ParseDialogInteger(text).value_or(0), 0, std::max(algorithmNum - 1, 0));
}

void AddRecentPageFile(std::vector<std::string>& names, const std::string& name) {
  // The newest name goes at the end, and the oldest names are removed from the front. Duplicate
  // names are kept.
  names.push_back(name);
  while (names.size() > kRecentPageFiles) names.erase(names.begin());
}

}  // namespace quelvar
