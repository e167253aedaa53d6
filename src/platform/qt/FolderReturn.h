#pragma once

#include <functional>

class QAbstractItemView;
class QModelIndex;

namespace quelvar {

// What Return (or Enter) does in a list of folders: it opens the current
// folder (`open` is given its row) and nothing else. The key goes no further,
// so it never presses the dialog's default button as well. With no current
// row the key goes on as before.
void OpenFolderOnReturn(QAbstractItemView& view, std::function<void(const QModelIndex&)> open);

}  // namespace quelvar
