/*
 * Chooses fonts that truly draw the program's unit signs by rendering each character and checking
 * for ink. UseProgramFonts runs after the application exists. It replaces the application font
 * with the first installed whole sans family when the current one fails, registers substitutes for
 * named families the system lacks, and clears the cache. DrawingFamily answers per family from
 * that cache under a mutex, falling back to the application font's family.
 */
#include "platform/qt/ProgramFonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <mutex>

namespace quelvar::platform {

namespace {

// Families with every sign, in the order they are preferred; fonts-noto-cjk
// (scripts/install-deps) brings the first two.
const char* const kWholeSans[] = {"Noto Sans CJK SC", "Source Han Sans SC", "DejaVu Sans"};
// When neither is installed, a missing serif name falls back to the sans list alone.
const char* const kWholeSerif[] = {"Noto Serif CJK SC", "Source Han Serif SC"};

struct NamedFamily {
  const char* name;
  bool serif;
};
// The families the program and its stored settings name, from the platform
// the settings come from.
const NamedFamily kNamedFamilies[] = {
    {"Times New Roman", true}, {"宋体", true},    {"SimSun", true},       {"Arial", false},
    {"MS Sans Serif", false},  {"Tahoma", false}, {"Courier New", false}, {"System", false},
};

// Any pixel that differs from the top-left one counts as ink; the probe image is filled white with
// an 8-pixel margin, so that corner holds background.
bool Inked(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] != background) return true;
    }
  }
  return false;
}

QStringList Installed(const char* const* names, size_t count) {
  QStringList out;
  for (size_t i = 0; i < count; ++i) {
    const QString name = QString::fromUtf8(names[i]);
    if (QFontDatabase::hasFamily(name)) out << name;
  }
  return out;
}

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

QHash<QString, QString>& Cache() {
  static QHash<QString, QString> cache;
  return cache;
}

}  // namespace

QString ProgramSigns() { return QStringLiteral("℃Ωμ°²³·∠中A"); }

bool DrawsWhole(const QFont& font, const QString& text) {
  QFont probe = font;
  // A fixed 24-pixel size makes the probe independent of the size the font carries.
  probe.setPixelSize(24);
  const QFontMetrics metrics(probe);
  for (const QString& character : text.split(QString(), Qt::SkipEmptyParts)) {
    if (character.trimmed().isEmpty()) continue;
    // The 8-pixel margin on each side keeps glyph parts that overhang the advance inside the
    // image.
    QImage image(metrics.horizontalAdvance(character) + 16, metrics.height() + 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(probe);
    painter.setPen(Qt::black);
    painter.drawText(8, 8 + metrics.ascent(), character);
    painter.end();
    if (!Inked(image)) return false;
  }
  return true;
}

void UseProgramFonts() {
  QFont application = QApplication::font();
  const QStringList sans = Installed(kWholeSans, std::size(kWholeSans));
  const QStringList serif = Installed(kWholeSerif, std::size(kWholeSerif));
  // The application font is kept when it already draws every sign. Otherwise the first sans family
  // that does wins, and if none does the font stays unchanged.
  if (!DrawsWhole(application, ProgramSigns())) {
    for (const QString& family : sans) {
      QFont candidate = application;
      candidate.setFamily(family);
      if (DrawsWhole(candidate, ProgramSigns())) {
        QApplication::setFont(candidate);
        break;
      }
    }
  }
  const QString whole = QApplication::font().family();
  for (const NamedFamily& named : kNamedFamilies) {
    const QString name = QString::fromUtf8(named.name);
    // An installed family is left alone. A missing serif family tries the serif list, then the
    // sans list, then the application family, so a missing "SimSun" is drawn in Noto Serif CJK SC
    // first when that is installed.
    if (QFontDatabase::hasFamily(name)) continue;
    QStringList substitutes = named.serif ? serif + sans : sans;
    substitutes << whole;
    QFont::insertSubstitutions(name, substitutes);
  }
  // The new application font and substitutions change what DrawingFamily would answer, so earlier
  // answers are dropped.
  const std::lock_guard lock(CacheMutex());
  Cache().clear();
}

QString DrawingFamily(const QString& family) {
  const std::lock_guard lock(CacheMutex());
  auto found = Cache().constFind(family);
  if (found != Cache().constEnd()) return found.value();
  QFont font = QApplication::font();
  font.setFamily(family);
  // The empty family is returned as is without probing; a family that fails the probe maps to the
  // application font's family.
  const QString drawing = family.isEmpty() || DrawsWhole(font, ProgramSigns()) ? family : QApplication::font().family();
  Cache().insert(family, drawing);
  return drawing;
}

}  // namespace quelvar::platform
