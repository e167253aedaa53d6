#pragma once

namespace quelvar::test {

// Listings taken from the settings code as it stood when the listings test
// was written; see registry_settings_listing_test.cpp.
extern const char* const kSavedSettingsListing;
extern const char* const kLoadedSettingsListing;

}  // namespace quelvar::test
