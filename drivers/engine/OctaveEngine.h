#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace haldrevon {

// GNU Octave as a child process, spoken to through one socket that is its
// standard input and output. Every request is one line calling a helper
// function defined at start (so no request can be a parse error, which ends
// a non-interactive Octave); the helper answers with a marker line
// "@@HALDREVON@@ <sequence> <ok> <value>". Anything else Octave prints goes to
// our standard error. Bulk data travel as native doubles in files in a
// private directory. Every exchange has a time-out; a time-out or an engine
// that went away kills the child, and later calls fail at once. A start, and
// any other request, can be cancelled from another thread (CancelStart,
// CancelCommand).
class OctaveEngine {
 public:
  OctaveEngine();
  ~OctaveEngine();
  OctaveEngine(const OctaveEngine&) = delete;
  OctaveEngine& operator=(const OctaveEngine&) = delete;

  // Starts the engine unless it runs; true when it runs. A pending cancel
  // makes it give up at once (and is used up).
  bool Start();
  // Thread-safe, without the caller's lock: the start in progress gives up
  // at once; with none in progress, the next one does.
  void CancelStart();
  // Drops a cancel that no start has used up.
  void ForgetCancel();
  // Thread-safe, without the caller's lock: the send, command or query in
  // progress gives up at once and the engine is killed, since its state is
  // then unknown; with none in progress, the next one does. Start forgets it.
  void CancelCommand();
  // Drops a command's cancel that no request has used up.
  void ForgetCommandCancel();
  // The reason of the latest failure; empty before any and after a start
  // that succeeded.
  const std::string& LastError() const { return lastError_; }
  // Ends the engine (asks, then kills after a grace period) and removes the
  // private directory.
  void Close();
  bool Running();

  // AD (column-major rows x cols), Fs, ChnName and ChnUint into the engine.
  bool SendAd(const std::vector<double>& ad, int32_t rows, int32_t cols, double fs,
              const std::vector<std::string>& names, const std::vector<std::string>& units);
  // Evaluates `command` in the engine's workspace; true when it raised no error.
  bool Evaluate(const std::string& command);
  // Element count of a numeric, logical or text variable; 0 when missing.
  int32_t VariableSize(const std::string& name);
  // Exactly the count the last VariableSize reported, as doubles: real parts,
  // or magnitudes with `magnitude`. False, `destination` untouched, when the
  // variable has another count.
  bool Variable(double* destination, const std::string& name, bool magnitude);

  pid_t ChildId() const { return pid_; }

 private:
  struct Reply {
    bool ok = false;
    double value = 0.0;
  };
  bool StartChild();
  bool TakeCancel();
  static void Signal(int fd);
  static bool Take(int fd);
  void Fail(const std::string& why);
  bool Request(const std::string& call, double timeoutSeconds, Reply& reply);
  bool ReadReply(int64_t sequence, double timeoutSeconds, Reply& reply);
  void Forward(const std::string& line) const;
  void Abandon(const char* why);
  enum class ChildState { kRuns, kEnded, kGone };  // kGone: reaped by someone else
  ChildState State() const;
  // Kills the child's process group and reaps the child.
  void EndChild();
  void RemoveDirectory();
  std::string Quoted(const std::string& text) const;

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string dir_;
  std::string pending_;  // received, not yet a whole line
  int64_t sequence_ = 0;
  int64_t capacity_ = 0;  // the count the last VariableSize reported
  // Signalled by CancelStart; read while a start waits for its answer.
  int cancelFd_ = -1;
  // Signalled by CancelCommand; read while any other request waits.
  int commandCancelFd_ = -1;
  bool starting_ = false;
  std::string lastError_;
};

}  // namespace haldrevon
