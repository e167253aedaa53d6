// The reasons our code gives for a failure reach the user inside Chinese
// messages (status bar, run log, message boxes), so they are Chinese too;
// only the operating system's own error text may stay as it comes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "acquisition/ContinuousSave.h"
#include "analysis/RecordFileManager.h"
#include "common/DialogNumbers.h"
#include "platform/AtomicFile.h"
#include "platform/FileRegistry.h"
#include "platform/RegFileFormat.h"
#include "platform/RegistryNode.h"
#include "records/RecordFile.h"

namespace quelvar {
namespace {

namespace fs = std::filesystem;

// An English sentence: three or more ASCII words in a row. Paths, file
// names, units and product names ("GNU Octave") are no sentence.
bool HasEnglishSentence(std::string text) {
  // The system's error texts may stay as they come.
  for (int e = 1; e < 134; ++e) {
    const std::string system = std::strerror(e);
    for (size_t at = text.find(system); at != std::string::npos; at = text.find(system)) text.erase(at, system.size());
  }
  static const std::regex sentence(R"([A-Za-z']+(?:[ ,;:]+[A-Za-z']+){2,})");
  return std::regex_search(text, sentence);
}

TEST(UserTexts, TheSentenceRuleFindsEnglishAndSparesPathsAndSystemTexts) {
  EXPECT_TRUE(HasEnglishSentence("保存失败!(the record file was not written)"));
  EXPECT_TRUE(HasEnglishSentence("'1.5' is not a valid integer value"));
  EXPECT_FALSE(HasEnglishSentence("无法建立临时文件 (" + std::string(std::strerror(EROFS)) + ")"));
  EXPECT_FALSE(HasEnglishSentence("/usr/bin/octave-cli 未找到: 没有安装 GNU Octave"));
}

class ScratchDir {
 public:
  ScratchDir() : path_(fs::temp_directory_path() / ("quelvar-texts-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Mended: reasons in English inside Chinese messages ("'123.456' is not a
// valid integer value", "the record file was not written: cannot create a
// temporary file beside ...").
TEST(UserTexts, EnglishReasonsInsideChineseMessagesAreGone) {
  ScratchDir dir;
  const fs::path missing = dir.Path() / "missing";
  std::vector<std::string> texts;

  texts.push_back(NotAnIntegerMessage("123.456"));
  texts.push_back(FieldNotAnIntegerMessage("开关量个数", "x"));
  texts.push_back(FieldNotANumberMessage("系数A", "1,5"));

  // Record files: a directory that is not there, one that is no absolute
  // path, samples that do not match the header, a chosen path that cannot
  // be written.
  RecordPackage package;
  texts.push_back(WriteRecordFile(missing.string(), package).error);
  texts.push_back(WriteRecordFile("relative", package).error);
  RecordPackage uneven;
  uneven.header.DataBytes = 4;
  texts.push_back(WriteRecordFile(dir.Path().string(), uneven).error);
  texts.push_back(WriteRecordFileAs((missing / "F1.DAT").string(), package).error);

  // The atomic writes under them.
  std::string error;
  EXPECT_FALSE(platform::WriteFileAtomically(missing / "a.reg", "x", error));
  texts.push_back(error);
  std::string published;
  EXPECT_FALSE(platform::CreateFileAtomically(
      dir.Path(), [](int) { return std::string("F.DAT"); }, 0, {}, published, error));
  texts.push_back(error);

  // The continuous save: a file that cannot be created, a name with no path.
  ContinuousSave saver;
  ContinuousSaveContent content;
  content.directory = missing.string();
  EXPECT_EQ(saver.Open(content, "run.dat", "", 1, 0), 0);
  texts.push_back(saver.Error());
  content.directory = dir.Path().string();
  EXPECT_EQ(saver.Open(content, "", "", 1, 0), 0);
  texts.push_back(saver.Error());

  // The settings file: every kind of damaged line, and a tree whose file is
  // damaged.
  for (const char* reg :
       {"junk\n", "REGEDIT4\n\"N\"=dword:1\n", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n\"N\"=x\n",
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n\"S\"=\"a\\q\"\n", "REGEDIT4\nwhat\n",
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"}) {
    platform::RegistryNode root;
    EXPECT_FALSE(platform::ParseRegFile(reg, "T", root, error)) << reg;
    texts.push_back(error);
  }
  fs::create_directories(dir.Path() / "reg" / "SOFTWARE");
  std::ofstream(dir.Path() / "reg" / "SOFTWARE" / "T.reg") << "damaged\n";
  platform::FileRegistry registry(dir.Path() / "reg");
  (void)registry.ReadInt32("\\SOFTWARE\\T\\K", "V");
  for (const std::string& problem : registry.TakeProblems()) texts.push_back(problem);

  // The record-file manager's repair of a file too short to repair.
  std::ofstream(dir.Path() / "F2.DAT") << "short";
  texts.push_back(RepairRecordFile((dir.Path() / "F2.DAT").string()).error);
  texts.push_back(RepairRecordFile((missing / "F3.DAT").string()).error);

  for (const std::string& text : texts) {
    EXPECT_FALSE(text.empty()) << "a failure without its reason";
    EXPECT_FALSE(HasEnglishSentence(text)) << text;
  }
}

// Mended: a record write failure in the status bar was cut at the window's
// edge inside the path ("保存失败!(the record file was not written: cann"),
// before it said what failed or why. What and why come first, the path last.
TEST(UserTexts, AWriteFailureSaysWhatAndWhyBeforeItsPath_MendedReasonCutAtTheStatusBarEdge) {
  ScratchDir dir;
  const fs::path missing = dir.Path() / "missing";
  const std::string error = WriteRecordFile(missing.string(), RecordPackage{}).error;
  EXPECT_EQ(error.rfind("无法建立临时文件 (" + std::string(std::strerror(ENOENT)) + "): " + missing.string() + "/F", 0),
            0u)
      << error;
}

}  // namespace
}  // namespace quelvar
