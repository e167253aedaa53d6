/*
 * Turns drawing calls into recorded CanvasOp values instead of pixels. Every drawing method goes
 * through Record, which appends an op stamped with the pen, brush and font the base Canvas holds
 * at that moment; the method then fills in its own geometry, text or picture name. Text metrics
 * come only from the font size and the count of UTF-8 characters, so tests can predict layout.
 * Ops(), OpsOf and Log read the recording in call order, and Clear starts it over.
 */
#include "platform/RecordingCanvas.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace quelvar::platform {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so each character counts once
// by its lead byte: "ab" plus one 3-byte character gives 3. A stray continuation byte counts as
// nothing.
int Utf8Length(const std::string& text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Clamped to 1 so that a font of size 0 or below still gives text a nonzero width and height.
int FontSize(const Font& font) { return std::max(font.size, 1); }

std::string Hex(Color c) {
  // Eight bytes hold '#', six hex digits and the terminator; red 0, green 128, blue 0 gives
  // "#008000".
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", c.red, c.green, c.blue);
  return buffer;
}

std::string Pt(Point p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

std::string Span(const Rect& r) { return Pt({r.left, r.top}) + "-" + Pt({r.right, r.bottom}); }

std::string PenText(const Pen& pen) {
  // Any style other than Dot is printed as "solid".
  return "pen " + Hex(pen.color) + " " + std::to_string(pen.width) + (pen.style == PenStyle::Dot ? " dot" : " solid");
}

std::string BrushText(const Brush& brush) {
  // Only the Clear style is named; any other brush style prints just its color.
  return brush.style == BrushStyle::Clear ? "brush clear" : "brush " + Hex(brush.color);
}

std::string FontText(const Font& font) {
  // The style is a bit set, and each flag present adds one word in a fixed order: bold and italic
  // give "font \"Arial\" 15 bold italic" and then the color.
  std::string s = "font \"" + font.name + "\" " + std::to_string(font.size);
  if (font.style & kFontStyleBold) s += " bold";
  if (font.style & kFontStyleItalic) s += " italic";
  if (font.style & kFontStyleUnderline) s += " underline";
  if (font.style & kFontStyleStrikeOut) s += " strikeout";
  return s + " " + Hex(font.color);
}

// Pictures of other kinds have no name here.
std::string NameOf(const Picture& picture) {
  // A picture that is not a RecordedPicture is recorded with an empty name.
  const auto* recorded = dynamic_cast<const RecordedPicture*>(&picture);
  return recorded ? recorded->Name() : std::string();
}

}  // namespace

std::string CanvasOp::ToString() const {
  switch (kind) {
    case Kind::Line:
      return "line " + Pt(from) + "-" + Pt(to) + " " + PenText(pen);
    case Kind::Pixel:
      return "pixel " + Pt(from) + " " + Hex(color);
    case Kind::FillRect:
      return "fillrect " + Span(rect) + " " + BrushText(brush);
    case Kind::Rectangle:
      return "rectangle " + Span(rect) + " " + PenText(pen) + " " + BrushText(brush);
    case Kind::Text:
      return "text " + Pt(from) + " \"" + text + "\" " + FontText(font) +
             (brush.style == BrushStyle::Clear ? " transparent" : " on " + Hex(brush.color));
    case Kind::Draw:
      return "draw \"" + text + "\" " + Pt(from);
    case Kind::StretchDraw:
      return "stretch \"" + text + "\" " + Span(rect);
  }
  // Reached only for a kind outside the listed enumerators.
  return {};
}

// The pen, brush and font are copied now, so later state changes leave earlier ops as they were.
// The returned reference is valid only until the next push, so each caller fills in its fields
// before drawing again.
CanvasOp& RecordingCanvas::Record(CanvasOp::Kind kind) {
  CanvasOp& op = ops_.emplace_back();
  op.kind = kind;
  op.pen = GetPen();
  op.brush = GetBrush();
  op.font = GetFont();
  return op;
}

void RecordingCanvas::DrawLine(Point from, Point to) {
  CanvasOp& op = Record(CanvasOp::Kind::Line);
  op.from = from;
  op.to = to;
}

void RecordingCanvas::SetPixel(int x, int y, Color color) {
  CanvasOp& op = Record(CanvasOp::Kind::Pixel);
  op.from = {x, y};
  op.color = color;
}

// The brush to fill with is the one Record copied; the same holds for the pen of Rectangle.
void RecordingCanvas::FillRect(const Rect& rect) { Record(CanvasOp::Kind::FillRect).rect = rect; }

void RecordingCanvas::Rectangle(const Rect& rect) { Record(CanvasOp::Kind::Rectangle).rect = rect; }

void RecordingCanvas::TextOut(int x, int y, const std::string& text) {
  CanvasOp& op = Record(CanvasOp::Kind::Text);
  op.from = {x, y};
  op.text = text;
}

// With font size 15, "abc" is 3 x 15 = 45 pixels; with size 0 it is 3 x 1 = 3.
int RecordingCanvas::TextWidth(const std::string& text) const { return Utf8Length(text) * FontSize(GetFont()); }

// The text is ignored: the height is 2 x size, so 30 for size 15.
int RecordingCanvas::TextHeight(const std::string&) const { return 2 * FontSize(GetFont()); }

void RecordingCanvas::Draw(int x, int y, const Picture& picture) {
  CanvasOp& op = Record(CanvasOp::Kind::Draw);
  op.from = {x, y};
  // Only the picture's name is kept, not its size.
  op.text = NameOf(picture);
}

void RecordingCanvas::StretchDraw(const Rect& rect, const Picture& picture) {
  CanvasOp& op = Record(CanvasOp::Kind::StretchDraw);
  op.rect = rect;
  op.text = NameOf(picture);
}

// Returns copies in recording order; changing them does not touch the recording.
std::vector<CanvasOp> RecordingCanvas::OpsOf(CanvasOp::Kind kind) const {
  std::vector<CanvasOp> out;
  std::copy_if(ops_.begin(), ops_.end(), std::back_inserter(out),
               [kind](const CanvasOp& op) { return op.kind == kind; });
  return out;
}

std::vector<std::string> RecordingCanvas::Log() const {
  std::vector<std::string> out;
  out.reserve(ops_.size());
  for (const CanvasOp& op : ops_) out.push_back(op.ToString());
  return out;
}

}  // namespace quelvar::platform
