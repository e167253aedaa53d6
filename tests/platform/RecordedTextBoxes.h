#pragma once

// The boxes the texts on a recording canvas cover, by its fixed metrics,
// for tests that no two texts of a picture print over each other.

#include <string>
#include <vector>

#include "platform/RecordingCanvas.h"

namespace quelvar::testing_boxes {

// Right and bottom exclusive.
inline platform::Rect TextBox(const platform::CanvasOp& op) {
  platform::RecordingCanvas measure(1, 1);
  measure.SetFont(op.font);
  return {op.from.x, op.from.y, op.from.x + measure.TextWidth(op.text), op.from.y + measure.TextHeight(op.text)};
}

inline bool Overlap(const platform::Rect& a, const platform::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The texts drawn on `canvas` whose text is `text`.
inline std::vector<platform::CanvasOp> TextOps(const platform::RecordingCanvas& canvas, const std::string& text) {
  std::vector<platform::CanvasOp> out;
  for (const platform::CanvasOp& op : canvas.OpsOf(platform::CanvasOp::Kind::Text)) {
    if (op.text == text) out.push_back(op);
  }
  return out;
}

// Every pair of the given texts that print over each other, as readable
// lines ("'a' over 'b'"); empty when none do.
inline std::vector<std::string> Overprints(const std::vector<platform::CanvasOp>& texts) {
  std::vector<std::string> out;
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = i + 1; j < texts.size(); ++j) {
      if (Overlap(TextBox(texts[i]), TextBox(texts[j])))
        out.push_back("'" + texts[i].text + "' over '" + texts[j].text + "'");
    }
  }
  return out;
}

}  // namespace quelvar::testing_boxes
