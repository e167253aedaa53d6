#pragma once

class QAbstractButton;
class QAbstractItemView;
class QKeyEvent;

namespace quelvar {

// What Return (or Enter) does in every grid of the program: in an open cell
// editor it only ends the edit (the grid's own delegate sees to that); with
// no editor open it presses the grid's accept button, the dialog's OK, when
// that is enabled, and nothing else: never a button that happens to be the
// window's default. True when the key was Return or Enter outside an editor,
// which the caller then takes as handled.
bool PressAcceptOnReturn(const QAbstractItemView& view, const QKeyEvent& key, QAbstractButton* accept);

}  // namespace quelvar
