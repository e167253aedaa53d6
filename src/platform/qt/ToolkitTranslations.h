#pragma once

class QCoreApplication;

namespace quelvar::platform {

// Qt's own texts (the buttons of message and input boxes, the captions of
// the file, colour, font and print dialogs) in Chinese: the toolkit's
// simplified-Chinese catalogue is loaded from `directory`, or from Qt's
// translations directory when it is empty. Where the catalogue is missing
// the toolkit quietly stays English; false then.
bool InstallToolkitTranslations(QCoreApplication& app, const char* directory = "");

}  // namespace quelvar::platform
