// The engine library's entry points, bound by name by the engine analysis
// panel. One engine per process; every entry holds the lock for its whole
// exchange, so calls from any thread come one after another. The two
// exceptions are the cancels: they must reach a call that holds the lock.

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "DisplayColumns.h"
#include "OctaveEngine.h"
#include "analysis/EngineLibraryAbi.h"

// C linkage and default visibility keep each entry findable by its plain name when the panel binds
// it.
#define HALDREVON_EXPORT extern "C" __attribute__((visibility("default")))
// Fails the build when an entry's signature differs from the function type the ABI header declares
// for it.
#define HALDREVON_CHECK_TYPE(entry, type) static_assert(std::is_same_v<decltype(&entry), type>)

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// Closed when the library is unloaded (the program frees it at exit) or
// the process ends.
haldrevon::OctaveEngine& Engine() {
  static haldrevon::OctaveEngine engine;
  return engine;
}

// Reads count slots; a null slot becomes an empty text, so positions still match channels.
std::vector<std::string> Texts(char** texts, int32_t count) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < count; ++i) {
    const char* t = texts[i];
    // A slot is 32 bytes with the text cut to 31: never read beyond it.
    out.emplace_back(t != nullptr ? std::string(t, strnlen(t, 31)) : std::string{});
  }
  return out;
}

int32_t Send(const haldrevon::DisplayBuffer& buffer, const haldrevon::Scaling& scaling, char** names, char** units,
             float channelRate) {
  std::lock_guard guard(Lock());
  // Refused before any copy: an unreadable buffer or a missing name or unit table gives 0.
  if (!haldrevon::IsReadable(buffer, scaling) || names == nullptr || units == nullptr) return 0;
  std::vector<double> ad;
  // An allocation failure on the matrix becomes a 0 result, not an exception thrown back into the
  // C caller.
  try {
    ad = haldrevon::BuildAdMatrix(buffer, scaling);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The matrix goes over as displayWidth rows by analogNum columns, with one name and one unit per
  // column.
  return Engine().SendAd(ad, buffer.displayWidth, buffer.analogNum, channelRate, Texts(names, buffer.analogNum),
                         Texts(units, buffer.analogNum))
             ? 1
             : 0;
}

}  // namespace

HALDREVON_EXPORT int32_t InitialEngine(void) {
  std::lock_guard guard(Lock());
  // Returns 1 also when an engine is already running; a CancelEngineStart raised before this call
  // makes it fail.
  return Engine().Start() ? 1 : 0;
}
HALDREVON_CHECK_TYPE(InitialEngine, EngineInitialFn);

HALDREVON_EXPORT void CloseEngine(void) {
  std::lock_guard guard(Lock());
  // Pending cancels are dropped first, so one raised for the engine being closed cannot stop the
  // next start.
  Engine().ForgetCancel();
  Engine().ForgetCommandCancel();
  Engine().Close();
}
HALDREVON_CHECK_TYPE(CloseEngine, EngineCloseFn);

HALDREVON_EXPORT int32_t SendADToMatlab(const uint16_t* dispData, int32_t, int32_t, int32_t numSamp, int32_t dispRows,
                                        int32_t dispFirstBlock, int32_t numChn, int32_t analogNum, char** names,
                                        char** units, const float* coeA, const float* coeB,
                                        const int32_t* multiFreqTable, const int32_t* extraSlotFirst,
                                        const int32_t* extraSlotLast, int32_t xPosition, int32_t displayWidth,
                                        float channelRate, float vZero, float adMax) {
  // The unnamed int32_t parameters are accepted for the ABI and not used.
  const haldrevon::DisplayBuffer buffer{dispData,      numSamp,   dispRows,       dispFirstBlock,
                                        numChn,        analogNum, multiFreqTable, extraSlotFirst,
                                        extraSlotLast, xPosition, displayWidth};
  const haldrevon::Scaling scaling{false, coeA, coeB, vZero, adMax};
  return Send(buffer, scaling, names, units, channelRate);
}
HALDREVON_CHECK_TYPE(SendADToMatlab, EngineSendAdFn);

HALDREVON_EXPORT int32_t SendOrigADToMatlab(const uint16_t* dispData, int32_t, int32_t, int32_t numSamp,
                                            int32_t dispRows, int32_t dispFirstBlock, int32_t numChn, int32_t analogNum,
                                            char** names, char** units, const int32_t* multiFreqTable,
                                            const int32_t* extraSlotFirst, const int32_t* extraSlotLast,
                                            int32_t xPosition, int32_t displayWidth, float channelRate) {
  const haldrevon::DisplayBuffer buffer{dispData,      numSamp,   dispRows,       dispFirstBlock,
                                        numChn,        analogNum, multiFreqTable, extraSlotFirst,
                                        extraSlotLast, xPosition, displayWidth};
  // A default Scaling in place of the coefficients SendADToMatlab passes; the buffer is built the
  // same way.
  return Send(buffer, haldrevon::Scaling{}, names, units, channelRate);
}
HALDREVON_CHECK_TYPE(SendOrigADToMatlab, EngineSendOrigAdFn);

HALDREVON_EXPORT int32_t SendCmd(const char* command) {
  std::lock_guard guard(Lock());
  if (command == nullptr) return 0;
  return Engine().Evaluate(command) ? 1 : 0;
}
HALDREVON_CHECK_TYPE(SendCmd, EngineSendCmdFn);

HALDREVON_EXPORT int32_t GetMatlabVarSize(const char* name) {
  std::lock_guard guard(Lock());
  // The engine keeps this size as the count the next GetMatlabDoubleVar or GetMatlabComplexVar
  // must deliver; a send, command or start in between resets it to zero and that read fails.
  // destination must hold that many doubles.
  return name != nullptr ? Engine().VariableSize(name) : 0;
}
HALDREVON_CHECK_TYPE(GetMatlabVarSize, EngineGetVarSizeFn);

HALDREVON_EXPORT int32_t GetMatlabDoubleVar(double* destination, const char* name) {
  std::lock_guard guard(Lock());
  // Copies the real part of each element; GetMatlabComplexVar copies magnitudes instead.
  return name != nullptr && Engine().Variable(destination, name, false) ? 1 : 0;
}
HALDREVON_CHECK_TYPE(GetMatlabDoubleVar, EngineGetDoubleVarFn);

HALDREVON_EXPORT int32_t GetMatlabComplexVar(double* destination, const char* name) {
  std::lock_guard guard(Lock());
  return name != nullptr && Engine().Variable(destination, name, true) ? 1 : 0;
}
HALDREVON_CHECK_TYPE(GetMatlabComplexVar, EngineGetComplexVarFn);

HALDREVON_EXPORT const char* EngineLastError(void) {
  std::lock_guard guard(Lock());
  // A copy the caller may read until the next call, whatever the engine does.
  static std::string text;
  text = Engine().LastError();
  return text.c_str();
}
HALDREVON_CHECK_TYPE(EngineLastError, EngineLastErrorFn);

HALDREVON_EXPORT int32_t EngineRunning(void) {
  std::lock_guard guard(Lock());
  // Running also closes and cleans up an engine found ended, so this query can change the next
  // call's outcome.
  return Engine().Running() ? 1 : 0;
}
HALDREVON_CHECK_TYPE(EngineRunning, EngineRunningFn);

// Takes no lock and only signals an event counter that a start polls beside the socket; the signal
// stays set, so raised with no start under way it makes the next start fail.
HALDREVON_EXPORT void CancelEngineStart(void) { Engine().CancelStart(); }
HALDREVON_CHECK_TYPE(CancelEngineStart, EngineCancelStartFn);

// A command's cancel ends the engine, not just the command; the next InitialEngine starts a new
// one.
HALDREVON_EXPORT void CancelEngineCommand(void) { Engine().CancelCommand(); }
HALDREVON_CHECK_TYPE(CancelEngineCommand, EngineCancelCommandFn);
