#pragma once

#include <QString>

class QFont;

namespace quelvar::platform {

// Fonts that draw every text the program shows whole, whatever the locale.
// Some CJK fonts map a sign to an empty glyph and still claim it (WenQuanYi
// Micro Hei leaves "℃" blank), so nothing falls back and the unit vanishes
// from labels, scales and dialogs. A family is judged by what it draws.

// The signs of units and captions the program draws besides Chinese and
// Latin text ("℃", "Ω", "μ", "°", "²", "³", "·", "∠"), with one Chinese
// character and one Latin letter.
QString ProgramSigns();

// True when every character of `text` drawn alone in `font` leaves ink
// (spaces excepted).
bool DrawsWhole(const QFont& font, const QString& text);

// At start-up, with the application made: the application font becomes one
// that draws the program's signs (Noto Sans CJK SC where the system's own
// does not), and the families the program names that the system lacks
// ("Times New Roman", "Arial", "SimSun", "宋体", ...) are drawn in whole ones.
void UseProgramFonts();

// The family the program draws `family`'s texts in: itself when it draws the
// program's signs, else the application font's. Asked once per family.
QString DrawingFamily(const QString& family);

}  // namespace quelvar::platform
