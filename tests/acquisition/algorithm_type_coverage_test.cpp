// Every type of the trigger-algorithm type table is handled by every part
// that acts on a type: the start plans it, the engine judges it, the report
// at a point writes its lines and a record names it. A type added to the
// table that one of them passes over would be configurable and never fire;
// this fails for it, whatever the table's length.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlgorithmRunForTest.h"
#include "acquisition/AlgorithmCriteria.h"
#include "acquisition/AlgorithmReport.h"
#include "acquisition/RecordCompletion.h"
#include "common/AlgorithmTypeTable.h"

namespace {

using namespace quelvar;
using quelvar::test::AlgorithmRun;

constexpr int32_t kAnalog = 8;
constexpr float kCoverageRate = 1200.0f;  // 24 rows a cycle on a 50-Hz system
constexpr int32_t kCoverageRows = 240;

// One algorithm of `type` on the first channels, every set point 1 unit.
void AddOfType(AlgorithmRun& run, int32_t type) {
  const AlgorithmTypeInfo& info = AlgorithmTypeTable[static_cast<size_t>(type)];
  std::vector<int32_t> channels;
  for (int32_t ch = 0; ch < info.UsedChn; ++ch) channels.push_back(ch);
  run.Add(type, channels, std::vector<float>(static_cast<size_t>(info.SetPointNum), 1.0f));
}

// The engine judged algorithm 0 at a point when its re-arm countdown moved:
// with IDPreventSameAlgorithm a blocked algorithm counts down where its
// release condition holds and starts again where it does not, whichever of
// the two its quantities give. A type the engine passes over keeps it.
bool EngineJudges(AlgorithmRun& run) {
  AppState& s = run.s;
  s.config.IDPreventSameAlgorithm = 1;
  s.config.ConfirmTriggerNum = 3;
  // Nonzero quantities open every gate (the stator earth-fault test needs a
  // third harmonic on the neutral); the first point of continuous data is
  // one of the power-swing test's points.
  for (MeasurementNode& node : s.plan.MeasurementList) node.Value2 = 1;
  s.acq.ValidHistorySamples = 0;
  AlgorithmConfirm& confirm = s.triggers.AlgorithmConfirmState[0];
  confirm.HoldCount = 5;
  TestAlgorithmsAtPoint(s, 0);
  return confirm.HoldCount != 5;
}

// Types 1 and 2 are the threshold detector's: a block beyond the set point
// fires them.
bool DetectorJudges(AppState& s, AlgorithmRun& run, int32_t type) {
  const double code = type == 1 ? 4095.0 : 0.0;
  run.Feed([code](int32_t, int64_t) { return code; }, 1);
  return s.record.Recording == 1 && s.record.TriggerKind == 2;
}

TEST(TriggerAlgorithmTypes, EveryTypeOfTheTableIsPlannedJudgedReportedAndNamed_MendedLiteralBoundOfTheTypes) {
  for (int32_t type = 1; type < kAlgorithmTypeCount; ++type) {
    const std::string name(AlgorithmTypeTable[static_cast<size_t>(type)].Name);
    SCOPED_TRACE("type " + std::to_string(type) + " " + name);
    AlgorithmRun run(kAnalog, kCoverageRate, kCoverageRows);
    AddOfType(run, type);
    ASSERT_TRUE(run.Start());
    AppState& s = run.s;

    if (type < kFirstPlannedType) {
      EXPECT_EQ(s.acq.ThresholdTriggerActive, 1) << "not planned";
    } else {
      EXPECT_EQ(s.acq.AnalogTriggerActive, 1) << "not planned";
      EXPECT_FALSE(s.plan.OperandTable.empty()) << "no operands planned";
    }

    // The report at a point: some line of its own after the type's name,
    // if only that the point has too little data before it.
    const std::vector<uint16_t> rows(static_cast<size_t>(4 * s.config.NumChn), 2048);
    const DisplayRows data{rows.data(), 4, s.config.NumChn};
    const AlgorithmReport report = EvaluateAlgorithmAt(s.config, s.torque, s.layout, data, 0, 3);
    EXPECT_GT(report.text.size(), ("算法类型: " + name).size()) << "not reported: " << report.text;

    EXPECT_FALSE(AlgorithmTypeName(type).empty()) << "not named";

    if (type < kFirstPlannedType) {
      EXPECT_TRUE(DetectorJudges(s, run, type)) << "not judged";
    } else if (!s.plan.OperandTable.empty()) {  // an unplanned type has no operands to judge
      EXPECT_TRUE(EngineJudges(run)) << "not judged";
    }
  }
}

}  // namespace
