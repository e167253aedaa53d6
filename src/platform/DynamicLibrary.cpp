/*
 * Loads a shared library by trying candidate paths in turn, and looks up symbols in it with a
 * second try under the name without its stdcall decoration. LibraryCandidates sets the order: a
 * name holding a slash is used as given; otherwise the executable's directory, then the working
 * directory, then the bare name for the loader's own search. Load frees any library already held,
 * keeps the first handle dlopen returns with its path, and keeps the last loader message on
 * failure. The handle is owned: a move takes it, and Free or the destructor closes it.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <utility>

namespace quelvar::platform {

// Example: "_Foo@12" gives "Foo". Each of "Foo@12", "_Foo@", "_@12" and "_Foo@1x" comes back
// unchanged.
std::string UndecoratedSymbolName(std::string_view name) {
  // "_Name@N" with N decimal digits is the stdcall decoration.
  if (name.size() < 4 || name.front() != '_') return std::string(name);
  // The last '@' is taken, so "_a@b@8" gives "a@b".
  const auto at = name.rfind('@');
  if (at == std::string_view::npos || at < 2 || at + 1 == name.size()) return std::string(name);
  for (size_t i = at + 1; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::string(name);
  }
  return std::string(name.substr(1, at - 1));
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  // readlink writes no terminating NUL; the string is built from the returned length n.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

// Example: "libx.so" with the executable in /opt/app/bin gives "/opt/app/bin/libx.so",
// "./libx.so", "libx.so". An empty name gives no candidates, so Load fails.
std::vector<std::string> LibraryCandidates(std::string_view name) {
  std::vector<std::string> out;
  if (name.empty()) return out;
  if (name.find('/') != std::string_view::npos) {
    out.emplace_back(name);
    return out;
  }
  const std::string exeDir = ExecutableDir();
  if (!exeDir.empty()) out.push_back(exeDir + "/" + std::string(name));
  out.push_back("./" + std::string(name));
  out.emplace_back(name);
  return out;
}

DynamicLibrary::~DynamicLibrary() { Free(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    Free();
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool DynamicLibrary::Load(std::string_view name) {
  Free();
  error_.clear();
  for (const std::string& candidate : LibraryCandidates(name)) {
    // A candidate path that does not exist is not an error worth reporting;
    // the last loader message is kept for the caller.
    const bool isPath = candidate.find('/') != std::string::npos;
    // The bare name holds no slash, so it always reaches dlopen and the loader's search.
    if (isPath && access(candidate.c_str(), F_OK) != 0) continue;
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // later call.
    handle_ = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) {
      path_ = candidate;
      return true;
    }
    if (const char* e = dlerror()) error_ = e;
  }
  // Reached when every candidate path was skipped and dlopen never ran.
  if (error_.empty()) error_ = std::string(name) + ": 找不到此库";
  return false;
}

void DynamicLibrary::Free() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}

void* DynamicLibrary::Symbol(std::string_view name) const {
  if (handle_ == nullptr || name.empty()) return nullptr;
  // Clears any earlier loader message before the lookup.
  dlerror();
  if (void* p = dlsym(handle_, std::string(name).c_str())) return p;
  const std::string plain = UndecoratedSymbolName(name);
  // The name had no decoration, so a second lookup would find nothing new.
  if (plain == name) return nullptr;
  return dlsym(handle_, plain.c_str());
}

}  // namespace quelvar::platform
