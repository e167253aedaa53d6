/*
 * Turns the program's start-up switches into a StartupSwitches record and derives from the
 * instance number and modes the names this run uses: the settings key name, the window word and
 * the driver library name. ParseCommandLine is called first, and its fields feed the three name
 * builders. A suffix is added only for a positive instance number.
 */
#include "shell/CommandLine.h"

namespace quelvar {

namespace {

// The four accepted spellings of a letter switch.
bool IsSwitch(const std::string& arg, char letter) {
  // A switch is exactly two characters, '-' or '/' then the letter in either case, so "/f" and
  // "-F" both match 'F'. The lowercase is found by offset, so `letter` must be an uppercase A–Z.
  if (arg.size() != 2 || (arg[0] != '-' && arg[0] != '/')) return false;
  const char upper = letter;
  const char lower = static_cast<char>(letter - 'A' + 'a');
  return arg[1] == upper || arg[1] == lower;
}

bool IsDigitSwitch(const std::string& arg, char digit) {
  return arg.size() == 2 && (arg[0] == '-' || arg[0] == '/') && arg[1] == digit;
}

// Instance 0 or below adds nothing, so the first instance uses the plain names.
std::string InstanceSuffix(int32_t instanceNumber) {
  return instanceNumber > 0 ? std::to_string(instanceNumber) : std::string();
}

}  // namespace

StartupSwitches ParseCommandLine(const std::vector<std::string>& arguments) {
  StartupSwitches s;
  // Arguments are scanned in order and unknown ones are ignored. Within a pair that sets the same
  // field, the later switch wins: "-F -R" leaves PresentationMode at 1.
  for (const std::string& arg : arguments) {
    if (IsSwitch(arg, 'F'))
      s.PresentationMode = 0;
    else if (IsSwitch(arg, 'R'))
      s.PresentationMode = 1;
    else if (IsSwitch(arg, 'P'))
      s.PidMode = 1;
    else if (IsSwitch(arg, 'A'))
      s.PidMode = 0;
    else if (IsSwitch(arg, 'S'))
      s.LoadSignalLib = 1;
    else if (IsSwitch(arg, 'C'))
      s.ResetConfig = 1;
    else if (IsSwitch(arg, 'G'))
      s.ConfigUnlocked = 1;
    else if (IsSwitch(arg, 'L'))
      s.ConfigUnlocked = 0;
    else if (IsDigitSwitch(arg, '1'))
      s.InstanceNumber = 1;
    else if (IsDigitSwitch(arg, '2'))
      s.InstanceNumber = 2;
  }
  return s;
}

// Instance 2 gives "QuelvarTorque2".
std::string AppKeyNameOf(int32_t instanceNumber) { return "QuelvarTorque" + InstanceSuffix(instanceNumber); }

std::string WindowWordOf(int32_t presentationMode, int32_t instanceNumber) {
  const std::string word = presentationMode == 1 ? "记录示波器" : "录波器";
  // Presentation 0 with instance 1 gives "1#录波器".
  return instanceNumber > 0 ? std::to_string(instanceNumber) + "#" + word : word;
}

std::string DriverLibraryNameOf(int32_t pidMode, int32_t instanceNumber) {
  // PID mode 1 with instance 2 gives "ADCtrl2.DLL".
  return std::string(pidMode == 1 ? "ADCtrl" : "ADCard") + InstanceSuffix(instanceNumber) + ".DLL";
}

}  // namespace quelvar
