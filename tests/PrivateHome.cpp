#include "PrivateHome.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quelvar::test {

namespace {

void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "no folder %s for the tests' own home: %s\n", path.c_str(), std::strerror(errno));
    std::exit(1);
  }
}

}  // namespace

namespace {
// Set to the folder by the process that made it. A death test's child runs
// the same main again and ends by its signal, never removing a folder: it
// keeps the home it inherited with the environment.
constexpr const char* kOwnedBy = "QUELVAR_TESTS_PRIVATE_HOME";
}  // namespace

PrivateHome::PrivateHome(const std::string& name) {
  if (const char* inherited = std::getenv(kOwnedBy); inherited != nullptr && std::filesystem::is_directory(inherited)) {
    return;
  }
  std::string folder = ::testing::TempDir() + name + "-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    std::fprintf(stderr, "no folder %s for the tests' own home: %s\n", folder.c_str(), std::strerror(errno));
    std::exit(1);
  }
  folder_ = folder;
  setenv(kOwnedBy, folder.c_str(), 1);
  const std::string home = folder + "/home";
  MakeFolder(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    const std::string runtime = folder + "/runtime";
    MakeFolder(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
}

PrivateHome::~PrivateHome() {
  if (folder_.empty()) return;
  unsetenv(kOwnedBy);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace quelvar::test
