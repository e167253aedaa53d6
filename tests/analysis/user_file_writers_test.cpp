// Every file the user names in a save dialog: a FIFO, a device, a directory
// or a link to a FIFO by that name is refused by name, and left as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "auxwin/CompositeFile.h"
#include "auxwin/PageFile.h"
#include "platform/NotRegularFilesForTest.h"
#include "records/ConfigFile.h"
#include "setup/AlgorithmFile.h"
#include "setup/TorqueCalibration.h"
#include "view/DisplayOrderFile.h"

namespace quelvar {
namespace {

struct FileWriter {
  const char* file;
  // The writer's failure text; empty when it wrote.
  std::function<std::string(const std::string&)> write;
};

std::string ErrorOf(bool written, const std::string& error) { return written ? std::string() : error; }

const FileWriter kWriters[] = {
    {"configuration (.QCG)",
     [](const std::string& p) {
       std::string e;
       return ErrorOf(WriteConfigFile(p, ConfigRecord{}, e), e);
     }},
    {"algorithm (.alg)",
     [](const std::string& p) {
       std::string e;
       const AlgorithmConfig one{};
       return ErrorOf(WriteAlgorithmFile(p, std::span<const AlgorithmConfig>(&one, 1), e), e);
     }},
    {"page (.vpc)",
     [](const std::string& p) {
       std::string e;
       return ErrorOf(WritePageFile(p, PageFileContents{}, e), e);
     }},
    {"composite (.cpd)",
     [](const std::string& p) {
       std::string e;
       return ErrorOf(WriteCompositeDef(CompositeDef{}, p, e), e);
     }},
    {"display order (.grd)",
     [](const std::string& p) {
       std::string e;
       return ErrorOf(WriteDisplayOrderFile(p, DisplayOrder{}, e), e);
     }},
    {"torque (.TRQ)",
     [](const std::string& p) {
       const std::string said = SaveTorqueFile(p, TorqueTables{});
       return said == kTorqueWriteOk ? std::string() : said;
     }},
};

TEST(UserFileWriters, MendedEachRefusesANotRegularFileByNameAndLeavesItAsItWas) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("quelvar-writers-" + std::to_string(getpid()));
  const test::NotRegularFiles files(dir);
  for (const FileWriter& writer : kWriters) {
    for (const auto& c : files.Cases()) {
      SCOPED_TRACE(std::string(writer.file) + " on a " + c.kind);
      const std::string said = writer.write(c.path.string());
      EXPECT_NE(said.find("不是普通文件"), std::string::npos) << said;
      EXPECT_NE(said.find(c.path.string()), std::string::npos) << said;
      files.ExpectUntouched(c);
    }
    // The same writer still writes a file.
    const std::string regular = (dir / "regular.out").string();
    EXPECT_EQ(writer.write(regular), "") << writer.file;
    EXPECT_TRUE(std::filesystem::is_regular_file(regular)) << writer.file;
    std::filesystem::remove(regular);
  }
}

}  // namespace
}  // namespace quelvar
