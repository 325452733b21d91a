// The phase sampler and the opcode histogram, switched on by the
// environment (read once per process, so this test has its own executable).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/exec/cpu/interp.h"
#include "tests/runtime/exec/cpu/interp_test_bus.h"

namespace {

TEST(InterpDiagnostics, PhaseSamplerAndOpcodeHistogramReportAndClear) {
  setenv("QUILLON_PHASE_MS", "5", 1);
  setenv("QUILLON_INTERP_OPCODE_HIST", "1", 1);
  TestBus bus;
  bus.load(0x018000, {0x80, 0xFE});  // BRA to itself
  InterpCpu* cpu = interp_create(&bus, TestBus::read8, TestBus::write8);
  cpu->pb = 0x01;
  cpu->pc = 0x8000;
  for (int k = 0; k < 800; ++k) interp_step(cpu);

  testing::internal::CaptureStderr();
  interp_phase_report();
  std::string phase = testing::internal::GetCapturedStderr();
  EXPECT_EQ(phase, "[phase] top interp PCs (sampled 100):\n  $018000  100 (100.0%)\n");

  testing::internal::CaptureStderr();
  interp_opcode_report();
  std::string hist = testing::internal::GetCapturedStderr();
  EXPECT_EQ(hist.rfind("[opcode_hist] samples=12 totalhost_ns=", 0), 0u) << hist;
  EXPECT_NE(hist.find("\n  op=80 cnt=12 tot_ns="), std::string::npos) << hist;
  EXPECT_NE(hist.find("(100.0%)\n"), std::string::npos) << hist;

  // Both tables start again from empty.
  testing::internal::CaptureStderr();
  interp_phase_report();
  interp_opcode_report();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[phase] top interp PCs (sampled 0):\n[opcode_hist] samples=0 totalhost_ns=0\n");
  interp_free(cpu);
}

}  // namespace
