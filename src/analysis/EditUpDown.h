#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class QToolButton;

namespace quelvar {

// An edit's up-down arrows, drawn as part of the edit beside them: each
// click steps Position by one within Min .. Max, wrapping, and reports the
// new position. It shows no number of its own; the edit shows the value.
class EditUpDown : public QWidget {
 public:
  EditUpDown(int32_t min, int32_t max, QWidget* parent);
  int32_t Position = 0;
  int32_t Min;
  int32_t Max;
  QToolButton* Up = nullptr;
  QToolButton* Down = nullptr;
  std::function<void(int32_t)> onChange;
  void Click(bool up);

  QSize sizeHint() const override;

 protected:
  // The two arrows share the height, the upper one on top.
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace quelvar
