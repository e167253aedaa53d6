#pragma once

#include <string>

namespace quelvar::test {

// A test writes only under TMPDIR. The toolkit keeps things for the user in
// the home folder (the file dialog's history, naming the folders a test made
// and removed, in QtProject.conf; settings, caches), so a test binary runs
// with a home of its own: HOME and the XDG config, data, cache and state
// homes in a folder under TMPDIR, and the runtime folder too where the
// session gives none (Qt would make one in TMPDIR and leave it there). Made
// before anything reads them, as Qt takes its settings paths at first use;
// removed with the object. A death test's child, which runs the same main,
// keeps the home it inherits.
class PrivateHome {
 public:
  // `name` begins the folder's name; the process ends, said why, when the
  // folder cannot be made (never the developer's home instead).
  explicit PrivateHome(const std::string& name);
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

 private:
  std::string folder_;
};

}  // namespace quelvar::test
