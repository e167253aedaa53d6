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

PrivateHome::PrivateHome(const std::string& name) {
  std::string folder = ::testing::TempDir() + name + "-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    std::fprintf(stderr, "no folder %s for the tests' own home: %s\n", folder.c_str(), std::strerror(errno));
    std::exit(1);
  }
  folder_ = folder;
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
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace quelvar::test
