// The port routines over the driver's port entries, and the PCI card
// locator with its fallback when the library is missing or unusable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/simcard_support.h"
#include "setup/PciLocator.h"
#include "setup/PortIo.h"
#include "shell/DriverBinding.h"

namespace {

using namespace quelvar;
using simcard_test::SimCardEnv;

// The macro names the directory holding the driver libraries that these tests load.
const std::string kPortDrivers = QUELVAR_DRIVER_DIR;

// ADCard.DLL is loaded and its port entries are bound into an AdDriver. Narrower reads at the same
// or a higher address see the low bytes: the byte at 0x300 after writing 0xBEEF is 0xEF, and the
// word at 0x312 after writing 0x12345678 to 0x310 is 0x1234.
TEST(PortRoutines, WriteAndReadEachWidthThroughTheDriver) {
  platform::DynamicLibrary lib;
  ASSERT_TRUE(lib.Load(kPortDrivers + "/ADCard.DLL"));
  AdDriver d;
  BindEntries(lib, d);
  ASSERT_TRUE(PortOutputBound(d));
  PortOutByte(d, 0x378, 0x55);
  EXPECT_EQ(PortInByte(d, 0x378), 0x55);
  PortOutWord(d, 0x300, 0xBEEF);
  EXPECT_EQ(PortInWord(d, 0x300), 0xBEEF);
  EXPECT_EQ(PortInByte(d, 0x300), 0xEF);
  PortOutDword(d, 0x310, 0x12345678u);
  EXPECT_EQ(PortInDword(d, 0x310), 0x12345678u);
  EXPECT_EQ(PortInWord(d, 0x312), 0x1234);
}

// With no entries bound, every write is skipped without failing and every read returns 0.
TEST(PortRoutines, MissingEntriesReadZeroAndWriteNothing) {
  AdDriver none;
  EXPECT_FALSE(PortOutputBound(none));
  PortOutByte(none, 0x378, 1);
  PortOutWord(none, 0x378, 1);
  PortOutDword(none, 0x378, 1);
  EXPECT_EQ(PortInByte(none, 0x378), 0);
  EXPECT_EQ(PortInWord(none, 0x378), 0);
  EXPECT_EQ(PortInDword(none, 0x378), 0u);
}

// SimCardEnv sets the card list that the simulated locator library reports. That library gives
// card n the base 0xC000 + 0x40 * n, so card 7 is at 0xC1C0.
TEST(PciLocator, ListsTheCardsFoundAndGivesTheirBaseAddresses) {
  SimCardEnv env;
  env.Set("SIMCARD_PCI_CARDS", "3,7");
  PciLocator locator;
  ASSERT_TRUE(locator.Load(kPortDrivers + "/Vostrani.DLL"));
  EXPECT_TRUE(locator.Usable());
  EXPECT_EQ(locator.CardNumbers(), (std::vector<uint16_t>{3, 7}));
  EXPECT_EQ(locator.IOBaseOf(7), 0xC000 + 0x40 * 7);
  EXPECT_EQ(locator.IOBaseOf(3), 0xC000 + 0x40 * 3);
  // A card the locator does not know leaves the address at 0.
  EXPECT_EQ(locator.IOBaseOf(5), 0);
}

// Forty cards, 100 through 139, are listed, but only the first kPciCardListSize, 100 through 109,
// are kept.
TEST(PciLocator, MoreCardsThanTheListHoldsAreCutToTen) {
  SimCardEnv env;
  std::string many;
  for (int i = 0; i < 40; ++i) many += (i > 0 ? "," : "") + std::to_string(100 + i);
  env.Set("SIMCARD_PCI_CARDS", many);
  PciLocator locator;
  ASSERT_TRUE(locator.Load(kPortDrivers + "/Vostrani.DLL"));
  ASSERT_EQ(locator.CardNumbers().size(), static_cast<size_t>(kPciCardListSize));
  EXPECT_EQ(locator.CardNumbers().front(), 100);
  EXPECT_EQ(locator.CardNumbers().back(), 109);
}

// In each case the library is missing, lacks the IO base entry, finds no cards, or is not a
// locator at all. Load fails, Usable is false, the card list is empty and IOBaseOf returns 0.
TEST(PciLocator, IsDoneWithoutWhenMissingIncompleteOrFindingNothing) {
  SimCardEnv env;
  struct Case {
    std::string library;
    std::string cards;
  } cases[] = {
      {kPortDrivers + "/NoSuchLocator.DLL", "1"},
      {kPortDrivers + "/VostraniNoIOBase.DLL", "1"},
      {kPortDrivers + "/Vostrani.DLL", ""},
      {kPortDrivers + "/ADCard.DLL", "1"},  // a library without the locator's entries
  };
  for (const Case& c : cases) {
    env.Set("SIMCARD_PCI_CARDS", c.cards);
    PciLocator locator;
    EXPECT_FALSE(locator.Load(c.library)) << c.library;
    EXPECT_FALSE(locator.Usable()) << c.library;
    EXPECT_TRUE(locator.CardNumbers().empty());
    EXPECT_EQ(locator.IOBaseOf(1), 0);
  }
}

}  // namespace
