#include "ProcessStateGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

extern char** environ;

namespace quelvar::test {

namespace {

ProcessStateGuard::Snapshot WorkingDirectory() {
  std::string path(4096, '\0');
  if (getcwd(path.data(), path.size()) == nullptr) {
    // Nothing to go back to; the test that removed it is named all the same.
    return {std::string("(getcwd failed: ") + std::strerror(errno) + ")", [] {}};
  }
  path.resize(std::strlen(path.c_str()));
  return {path, [path] {
            if (chdir(path.c_str()) != 0) ADD_FAILURE() << "could not return to " << path;
          }};
}

ProcessStateGuard::Snapshot Environment() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  std::string text;
  for (const auto& [name, value] : variables) text += name + "=" + value + "\n";
  return {text, [variables] {
            std::vector<std::string> names;
            for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
              const std::string e(*entry);
              names.push_back(e.substr(0, e.find('=')));
            }
            for (const std::string& name : names) {
              if (variables.count(name) == 0) unsetenv(name.c_str());
            }
            for (const auto& [name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
            tzset();  // TZ may have been among them
          }};
}

ProcessStateGuard::Snapshot Umask() {
  const mode_t mask = umask(0);
  umask(mask);
  std::ostringstream text;
  text << std::oct << mask;
  return {text.str(), [mask] { umask(mask); }};
}

ProcessStateGuard::Snapshot Locales() {
  const char* c = std::setlocale(LC_ALL, nullptr);
  const std::string cLocale = c != nullptr ? c : "(none)";
  const std::locale cpp;
  return {"C: " + cLocale + ", C++: " + cpp.name(), [cLocale, cpp] {
            std::locale::global(cpp);  // a named one sets the C locale too, so it goes first
            std::setlocale(LC_ALL, cLocale.c_str());
          }};
}

constexpr int kRestorerFlag = 0x04000000;  // SA_RESTORER, which the C library's headers leave out

ProcessStateGuard::Snapshot SignalHandlers() {
  // The signals that end the program or that it ignores; SIGBUS is left
  // out: the mapped-file guard installs its handler once for the process.
  static const int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXFSZ};
  auto actions = std::make_shared<std::vector<std::pair<int, struct sigaction>>>();
  std::ostringstream text;
  for (const int signal : kSignals) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    actions->emplace_back(signal, action);
    const bool own =
        (action.sa_flags & SA_SIGINFO) != 0 || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
    const void* handler = (action.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<void*>(action.sa_sigaction)
                                                              : reinterpret_cast<void*>(action.sa_handler);
    text << strsignal(signal) << ": " << handler;
    // The flags of a default or ignored signal mean nothing, and the C
    // library adds its restorer flag to any action it sets (system() puts
    // SIGINT's back so).
    if (own) text << " flags " << std::hex << (action.sa_flags & ~kRestorerFlag) << std::dec;
    text << "\n";
  }
  return {text.str(), [actions] {
            for (const auto& [signal, action] : *actions) sigaction(signal, &action, nullptr);
          }};
}

// The lines of `text` that `other` lacks, each after `label`: the change,
// not the whole environment.
std::string LinesOnlyIn(const std::string& text, const std::string& other, const std::string& label) {
  std::multiset<std::string> others;
  std::istringstream in(other);
  for (std::string line; std::getline(in, line);) others.insert(line);
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto found = others.find(line);
    if (found != others.end()) {
      others.erase(found);
    } else {
      out += label + line + "\n";
    }
  }
  return out;
}

}  // namespace

ProcessStateGuard::ProcessStateGuard() {
  Add("working directory", WorkingDirectory);
  Add("environment", Environment);
  Add("umask", Umask);
  Add("locale", Locales);
  Add("signal handlers", SignalHandlers);
}

void ProcessStateGuard::Add(std::string name, Take take) { parts_.push_back({std::move(name), std::move(take)}); }

void ProcessStateGuard::OnTestStart(const ::testing::TestInfo&) {
  before_.clear();
  for (const Part& part : parts_) before_.push_back(part.take());
}

void ProcessStateGuard::OnTestEnd(const ::testing::TestInfo&) {
  for (size_t i = 0; i < parts_.size() && i < before_.size(); ++i) {
    const Snapshot after = parts_[i].take();
    if (after.text == before_[i].text) continue;
    ADD_FAILURE() << "the test left the " << parts_[i].name << " changed (undone for the tests after it)\n"
                  << LinesOnlyIn(before_[i].text, after.text, "before: ")
                  << LinesOnlyIn(after.text, before_[i].text, "after:  ");
    before_[i].restore();
    if (parts_[i].take().text != before_[i].text) {
      ADD_FAILURE() << "the " << parts_[i].name << " could not be undone: the tests after this one run changed";
    }
  }
  before_.clear();
}

ProcessStateGuard& InstallProcessStateGuard() {
  auto* guard = new ProcessStateGuard;
  // Listeners hear a test's end in the reverse order of their appending: the
  // guard, appended after the printer, fails the test before it is printed.
  ::testing::UnitTest::GetInstance()->listeners().Append(guard);
  return *guard;
}

}  // namespace quelvar::test
