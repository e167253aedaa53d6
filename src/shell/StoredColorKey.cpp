// The "\Color" key, both directions over one table.
#include <algorithm>

#include "common/ConfigBounds.h"
#include "shell/StoredSettingsKeys.h"
#include "shell/StoredValues.h"

namespace quelvar {

namespace {

using Value = StoredValue<LiveConfig>;

// In the order they are written; the palette is written between the two.
constexpr Value kPathAndCount[] = {
    {"SavePath", &LiveConfig::SavePath},  // default seeded from the run
    {"ColorNum", &LiveConfig::ColorNum, Or(0), {0, kPaletteSlots}},
};

// The fonts' defaults are seeded from the run.
constexpr Value kFontsAndPictures[] = {
    // The names travel in the configuration record's GBK fields; a refusal
    // names each by its button's caption (系统配色方案, 打印设置).
    {"ScreenFontName", &LiveConfig::ScreenFontName, kKeep, {}, 0, nullptr, "屏幕字体"},
    {"ScreenFontSize", &LiveConfig::ScreenFontSize},
    {"WMFFontName", &LiveConfig::WMFFontName, kKeep, {}, 0, nullptr, "矢量字体"},
    {"WMFFontSize", &LiveConfig::WMFFontSize},
    {"PrinterFontName", &LiveConfig::PrinterFontName, kKeep, {}, 0, nullptr, "打印机字体"},
    {"PrinterFontSize", &LiveConfig::PrinterFontSize},
    // Read as "GraphMetaFile": names compare without regard to case, so it finds what is written.
    {"GraphMetafile", &LiveConfig::GraphMetafile, Or(1), {}, 0, "GraphMetaFile"},
    {"SizeScreen", &LiveConfig::SizeScreen, Or(1)},
    {"IsColor", &LiveConfig::IsColor, Or(1)},
    {"WMFScaleNum", &LiveConfig::WMFScaleNum, Or(8), {kMinPictureScaleNum, kMaxPictureScaleNum}},
    {"IDBGWhite", &LiveConfig::IDBGWhite, Or(0)},
    {"IDIncludeInst", &LiveConfig::IDIncludeInst, Or(1)},
    {"WMFLineWidth", &LiveConfig::WMFLineWidth, Or(1), {kMinPictureLineWidth, kMaxPictureLineWidth}},
};

void SeedRunDefaults(const RegistryContext& ctx, LiveConfig& live) {
  live.SavePath = ctx.ProgramDir;
  live.ScreenFontName = ctx.screenFont.name;
  live.ScreenFontSize = ctx.screenFont.size;
  live.WMFFontName = ctx.NtPlatform ? "宋体" : ctx.screenFont.name;
  live.WMFFontSize = ctx.printerFont.size;
  live.PrinterFontName = ctx.printerFont.name;
  live.PrinterFontSize = ctx.printerFont.size;
}

void CompletePalette(LiveConfig& live) {
  if (live.ColorNum < 4) {
    for (int row = 0; row < 2; ++row) {
      for (int slot = live.ColorNum; slot < 4; ++slot) live.ColorPalette[row][slot] = DefaultColorPalette[row][slot];
    }
    live.ColorNum = 4;
  }
  for (int row = 0; row < 2; ++row) {
    for (int slot = live.ColorNum; slot < kPaletteSlots; ++slot) {
      live.ColorPalette[row][slot] = DefaultColorPalette[row][4 + (slot - 4) % 12];
    }
  }
  if (live.ColorNum < 16) live.ColorNum = 16;
}

}  // namespace

void LoadColorKey(const RegistryReader& r, const RegistryContext& ctx, LiveConfig& live) {
  SeedRunDefaults(ctx, live);
  LoadValues(r, kPathAndCount, live);
  for (int i = 0; i < live.ColorNum; ++i) {
    live.ColorPalette[0][i] = static_cast<uint32_t>(r.Int(Item("Color", i), 0x8000));
    live.ColorPalette[1][i] = static_cast<uint32_t>(r.Int(Item("Color_", i), 0x8000));
  }
  CompletePalette(live);
  LoadValues(r, kFontsAndPictures, live);
  // The styles are not stored: they are those of the run's fonts.
  live.ScreenFontStyle = ctx.screenFont.style;
  live.WMFFontStyle = ctx.printerFont.style;
  live.PrinterFontStyle = ctx.printerFont.style;
}

void SaveColorKey(platform::RegistryKey& k, const LiveConfig& live) {
  SaveValues(k, kPathAndCount, live);
  for (int i = 0; i < live.ColorNum && i < kPaletteSlots; ++i) {
    k.WriteInteger(Item("Color", i), static_cast<int32_t>(live.ColorPalette[0][i]));
    k.WriteInteger(Item("Color_", i), static_cast<int32_t>(live.ColorPalette[1][i]));
  }
  SaveValues(k, kFontsAndPictures, live);
}

}  // namespace quelvar
