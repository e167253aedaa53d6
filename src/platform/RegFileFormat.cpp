/*
 * Writes one registry tree to REGEDIT4 text and reads it back, with the tree kept below
 * HKEY_LOCAL_MACHINE\SOFTWARE\<treeName>. FormatRegFile walks the RegistryNode depth first,
 * writing a section for each key, followed by its values as quoted text, dword or hex lists.
 * ParseRegFile reads through one Lines object: a section line finds or creates its key under root,
 * and each value line is set on the current key. A hex list may go on over lines ending in a
 * backslash, and those lines are taken from the same Lines. The first failure stops the parse with
 * a line number; keys and values read before it stay in root.
 */
#include "platform/RegFileFormat.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/RegistryNames.h"

namespace quelvar::platform {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRootKey = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kSoftware = "SOFTWARE";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr char kHexDigits[] = "0123456789abcdef";

// ---- writing ----

void AppendQuoted(std::string& out, std::string_view text) {
  // A backslash or quote gets a backslash in front, so a"b becomes "a\"b"; TakeQuoted undoes
  // exactly these two escapes.
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

void AppendHexBytes(std::string& out, std::string_view bytes) {
  // Comma-separated pairs of lowercase digits: bytes 0x0A, 0xFF give "0a,ff". An empty input
  // writes nothing.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ',';
    const auto b = static_cast<unsigned char>(bytes[i]);
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0xf];
  }
}

bool HasControlChar(std::string_view s) {
  // Any byte below 0x20 counts, including tab, CR and LF; bytes from 0x80 up pass because of the
  // unsigned cast.
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void AppendValue(std::string& out, const RegistryValue& value) {
  if (const auto* dword = std::get_if<std::uint32_t>(&value)) {
    out += "dword:";
    // Always eight digits, high nibble first: 255 is written as "dword:000000ff", the only length
    // ParseDword accepts.
    for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(*dword >> shift) & 0xf];
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    if (HasControlChar(*text)) {
      // A line break or other control character cannot stand in a quoted line; REGEDIT
      // writes such strings as hex(1), bytes with a terminating NUL.
      out += "hex(1):";
      AppendHexBytes(out, *text);
      out += ",00";  // never empty here: it holds a control character
    } else {
      AppendQuoted(out, *text);
    }
  } else {
    const auto& bytes = std::get<RegistryBytes>(value);
    out += "hex:";
    AppendHexBytes(out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
}

// path is one shared buffer: each child appends "\name", recurses, and is then cut back to the
// saved length, so the string is not copied for each key.
void AppendKey(std::string& out, std::string& path, const RegistryNode& node) {
  out += '[';
  out += path;
  out += "]\n";
  for (const auto* value : node.Values()) {
    AppendQuoted(out, value->name);
    out += '=';
    AppendValue(out, value->value);
    out += '\n';
  }
  out += '\n';
  const std::size_t length = path.size();
  for (const RegistryNode* child : node.Children()) {
    path += '\\';
    path += child->Name();
    AppendKey(out, path, *child);
    path.resize(length);
  }
}

// ---- reading ----

class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}

  // The next line without its LF or CRLF; nullopt at the end of the text.
  std::optional<std::string_view> Next() {
    // When the last LF ends the text, done_ is set, so a trailing newline adds no empty last line:
    // "a\n" yields "a" and "a\n\n" yields "a" and "". An empty text yields one empty line.
    if (done_) return std::nullopt;
    ++number_;
    const auto cut = rest_.find('\n');
    std::string_view line = rest_.substr(0, cut);
    if (cut == std::string_view::npos) {
      done_ = true;
    } else {
      rest_.remove_prefix(cut + 1);
      if (rest_.empty()) done_ = true;
    }
    // Only a CR right before the cut is dropped, so both LF and CRLF endings read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  std::size_t Number() const { return number_; }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
  bool done_ = false;
};

struct Failure {
  std::string what;
};

// An empty line counts as blank too.
bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at the start of `line` and removes it from `line`.
std::optional<std::string> TakeQuoted(std::string_view& line, Failure& failure) {
  // On success, line is left starting just after the closing quote: "a\"b"=x yields a"b and leaves
  // =x.
  if (line.empty() || line.front() != '"') {
    failure.what = "此处应为带引号的名称或文字";
    return std::nullopt;
  }
  std::string text;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      line.remove_prefix(i + 1);
      return text;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      failure.what = "引号内的文字含控制字符";
      return std::nullopt;
    }
    if (c == '\\') {
      // A backslash at the end of the line, or before anything other than a backslash or quote,
      // fails.
      if (++i == line.size() || (line[i] != '\\' && line[i] != '"')) {
        failure.what = "引号内的转义字符有误";
        return std::nullopt;
      }
    }
    text += line[i];
  }
  failure.what = "引号未结束";
  return std::nullopt;
}

std::optional<std::uint32_t> ParseDword(std::string_view digits, Failure& failure) {
  std::uint32_t value = 0;
  // Exactly eight hex digits in either case, so "dword:ff" fails, and eight nibbles cannot
  // overflow 32 bits.
  if (digits.size() != 8) {
    failure.what = "dword 值有误";
    return std::nullopt;
  }
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) {
      failure.what = "dword 值有误";
      return std::nullopt;
    }
    value = (value << 4) | static_cast<std::uint32_t>(d);
  }
  return value;
}

std::optional<std::string> ParseHexList(std::string_view list, Failure& failure) {
  std::string bytes;
  if (list.empty()) return bytes;
  for (;;) {
    const auto cut = list.find(',');
    const std::string_view item = list.substr(0, cut);
    // Each item must be exactly two hex digits with no spaces: "0a, ff" fails on " ff", and a
    // trailing comma fails on the empty item after it.
    const int high = item.size() == 2 ? HexDigit(item[0]) : -1;
    const int low = item.size() == 2 ? HexDigit(item[1]) : -1;
    if (high < 0 || low < 0) {
      failure.what = "十六进制字节有误";
      return std::nullopt;
    }
    bytes += static_cast<char>((high << 4) | low);
    if (cut == std::string_view::npos) return bytes;
    list.remove_prefix(cut + 1);
  }
}

// The hex list starting on the current line, joined with the lines it continues on.
std::optional<std::string> CollectHexList(std::string_view first, Lines& lines, Failure& failure) {
  std::string list(first);
  // The backslash is removed and the next line is added without its leading spaces and tabs:
  // "0a,\" followed by "  ff" gives "0a,ff". A blank continuation adds nothing, and the loop goes
  // on while the list still ends in a backslash.
  while (!list.empty() && list.back() == '\\') {
    list.pop_back();
    const auto next = lines.Next();
    if (!next) {
      failure.what = "十六进制列表超出了文件末尾";
      return std::nullopt;
    }
    const auto start = next->find_first_not_of(" \t");
    if (start != std::string_view::npos) list += next->substr(start);
  }
  return list;
}

std::optional<RegistryValue> ParseData(std::string_view data, Lines& lines, Failure& failure) {
  constexpr std::string_view kDword = "dword:";
  constexpr std::string_view kHex = "hex:";
  constexpr std::string_view kHexString = "hex(1):";
  // The quoted text must fill the rest of the line; even a trailing space fails.
  if (!data.empty() && data.front() == '"') {
    auto text = TakeQuoted(data, failure);
    if (!text) return std::nullopt;
    if (!data.empty()) {
      failure.what = "右引号之后还有文字";
      return std::nullopt;
    }
    return RegistryValue(std::move(*text));
  }
  if (data.starts_with(kDword)) {
    const auto dword = ParseDword(data.substr(kDword.size()), failure);
    if (!dword) return std::nullopt;
    return RegistryValue(std::in_place_index<0>, *dword);
  }
  const bool isString = data.starts_with(kHexString);
  // Any other type, such as another hex(n), is unknown.
  if (!isString && !data.starts_with(kHex)) {
    failure.what = "未知的值类型";
    return std::nullopt;
  }
  const auto list = CollectHexList(data.substr(isString ? kHexString.size() : kHex.size()), lines, failure);
  if (!list) return std::nullopt;
  auto bytes = ParseHexList(*list, failure);
  if (!bytes) return std::nullopt;
  if (isString) {
    // One trailing NUL is dropped, as AppendValue writes it: a text of a single LF is written
    // "hex(1):0a,00" and reads back as that LF.
    if (!bytes->empty() && bytes->back() == '\0') bytes->pop_back();
    return RegistryValue(std::move(*bytes));
  }
  return RegistryValue(RegistryBytes(bytes->begin(), bytes->end()));
}

RegistryNode* ParseSection(std::string_view line, std::string_view treeName, RegistryNode& root, Failure& failure) {
  // The caller has already seen the '['; the line must also end in ']'.
  if (line.size() < 2 || line.back() != ']') {
    failure.what = "节行有误";
    return nullptr;
  }
  const auto names = SplitKeyPath(line.substr(1, line.size() - 2));
  if (!names) {
    failure.what = "键名有误";
    return nullptr;
  }
  // The first three names must match the root key, SOFTWARE and the tree's name, ignoring case.
  // The section for the tree itself returns root.
  if (names->size() < 3 || !EqualsNoCase((*names)[0], kRootKey) || !EqualsNoCase((*names)[1], kSoftware) ||
      !EqualsNoCase((*names)[2], treeName)) {
    failure.what = "节不在本树之内";
    return nullptr;
  }
  RegistryNode* node = &root;
  // Deeper names find or create each child, so a section repeated later in the file goes on
  // filling the same key.
  for (std::size_t i = 3; i < names->size(); ++i) {
    bool created = false;
    node = &node->CreateChild((*names)[i], created);
  }
  return node;
}

bool ParseValueLine(std::string_view line, RegistryNode& key, Lines& lines, Failure& failure) {
  auto name = TakeQuoted(line, failure);
  if (!name) return false;
  if (!IsValidValueName(*name)) {
    failure.what = "值名有误";
    return false;
  }
  // The '=' must follow the closing quote directly, with no space between.
  if (line.empty() || line.front() != '=') {
    failure.what = "值名之后应为 =";
    return false;
  }
  line.remove_prefix(1);
  auto value = ParseData(line, lines, failure);
  if (!value) return false;
  key.SetValue(*name, std::move(*value));
  return true;
}

}  // namespace

std::string FormatRegFile(std::string_view treeName, const RegistryNode& root) {
  // The header is followed by a blank line. The root's own section is always written, even when it
  // holds no values.
  std::string out(kHeader);
  out += "\n\n";
  std::string path(kRootKey);
  path += '\\';
  path += kSoftware;
  path += '\\';
  path += treeName;
  AppendKey(out, path, root);
  return out;
}

bool ParseRegFile(std::string_view text, std::string_view treeName, RegistryNode& root, std::string& error) {
  // A leading kBom is skipped before the header is checked.
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  Lines lines(text);
  Failure failure;
  const auto header = lines.Next();
  // The header must match exactly once the CR is gone; trailing spaces fail.
  if (!header || *header != kHeader) {
    error = "第 1 行: 首行不是 " + std::string(kHeader);
    return false;
  }
  // Null until the first section, so a value line before any section fails.
  RegistryNode* key = nullptr;
  while (const auto line = lines.Next()) {
    // Taken before ParseValueLine can read continuation lines, so a fault inside a continued hex
    // list is reported at the value's first line.
    const std::size_t number = lines.Number();
    bool ok = true;
    if (IsBlank(*line)) {
      continue;
    } else if (line->front() == '[') {
      key = ParseSection(*line, treeName, root, failure);
      ok = key != nullptr;
    } else if (line->front() == '"') {
      if (!key) {
        failure.what = "值出现在任何节之前";
        ok = false;
      } else {
        ok = ParseValueLine(*line, *key, lines, failure);
      }
    } else {
      failure.what = "无法识别的行";
      ok = false;
    }
    if (!ok) {
      error = "第 " + std::to_string(number) + " 行: " + failure.what;
      return false;
    }
  }
  return true;
}

}  // namespace quelvar::platform
