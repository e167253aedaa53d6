#pragma once

class QCoreApplication;

namespace quelvar::platform {

// Qt's own texts (the buttons of message and input boxes, the captions of
// the file, colour, font and print dialogs) in Chinese: the toolkit's
// simplified-Chinese catalogue is loaded from `directory`, or from Qt's
// translations directory when it is empty. Where the catalogue is missing
// the toolkit quietly stays English; false then.
bool InstallToolkitTranslations(QCoreApplication& app, const char* directory = "");

// The toolkit's default locale made the program's, simplified Chinese, so
// what Qt itself writes by the locale (the file dialog's types, sizes and
// dates) reads as the program does whatever the system's language. The
// program's own numbers do not go through the locale: they are written by
// its number module and read back with the C rules.
void UseProgramLocale();

}  // namespace quelvar::platform
