#pragma once

#include <vector>

namespace quelvar {

// The rows a column of labels (all at the same x) has written so far, so
// that a label that would print over one of them is left out.
class TextRows {
 public:
  // True, and the row kept, when the text of `height` pixels at `top` meets
  // none of the rows taken before.
  bool Take(int top, int height) {
    for (const Row& row : rows_) {
      if (top < row.bottom && row.top < top + height) return false;
    }
    rows_.push_back({top, top + height});
    return true;
  }

 private:
  struct Row {
    int top;
    int bottom;
  };
  std::vector<Row> rows_;
};

}  // namespace quelvar
