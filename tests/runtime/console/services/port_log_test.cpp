// QUILLON_PORT_LOG: one "[pl] C" line per CPU access to $2140-$2143 with
// the APU time of the access. Its own process: the switch is read once.
#include <sstream>
#include <string>
#include <vector>

#include "tests/runtime/console/console_fixture.h"

namespace {

std::vector<std::string> cpu_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("[pl] C", 0) == 0) out.push_back(line);
  return out;
}

struct PortLogTest : ConsoleTest {
  static void SetUpTestSuite() { setenv("QUILLON_PORT_LOG", "1", 1); }
};

TEST_F(PortLogTest, CpuAccessesOfTheFourPortsAreLogged) {
  apu_sync_reload();
  apu_frame_paced_enable(false);
  console_seam_log()->frame_number = 0;
  g_cpu.master = 1000;
  apu_timing_reset();
  testing::internal::CaptureStderr();
  mmio_write(0x2141, 0x12);  // outside a frame: the APU's own counter
  mmio_write(0x2145, 0x34);  // a mirror: not logged
  apu_frame_start();
  g_cpu.master += 178684;
  mmio_write(0x2142, 0x56);  // anchored: the queued time
  snes->apu->spc_to_cpu[3] = 0x9A;
  (void)mmio_read(0x2143, 0);
  std::vector<std::string> lines = cpu_lines(testing::internal::GetCapturedStderr());
  std::vector<std::string> want = {
      "[pl] CW 12 1000 0 1",
      "[pl] CW 56 179684 8544 2",
      "[pl] CR 9A 179684 8544 3",
  };
  EXPECT_EQ(lines, want);
}

}  // namespace
