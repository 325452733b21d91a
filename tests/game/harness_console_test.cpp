// The harness on the console core: a fixture routine builds a palette in
// work RAM natively and hands the hardware work (DMA to CGRAM, the
// multiplier, the VRAM, OAM and WRAM data ports) to the interpreter; the
// native and interpreted runs agree on VRAM, CGRAM and OAM as well, and the
// results are what the routine wrote.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"

namespace {

using namespace harness;

Scenario hardware() {
  Scenario k{"hardware", 0x0088B0, false, 0x20, [] {}};
  k.db = 0;
  k.tier = 0x0088BD;  // the first register access
  return k;
}

TEST(HarnessConsole, NativeAndInterpretedRunsAgreeOnThePpuToo) {
  std::vector<Scenario> s{hardware()};
  Scenario save{"save RAM", 0x008840, false, 0x00, [] { g_sram[0x10] = 0xFF; }};
  save.tier = -1;
  save.sram = Sram::LoRom;
  s.push_back(save);
  check_all(FIXTURE_IMAGE, s, 10);
}

TEST(HarnessConsole, TheRoutineReachesTheHardware) {
  run_native(FIXTURE_IMAGE, hardware());
  const Ppu* p = g_snes->ppu;
  for (int i = 0; i < 16; i++) EXPECT_EQ(p->cgram[i], (uint16_t)(2 * i | (2 * i + 1) << 8)) << i;
  EXPECT_EQ(g_ram[0x440] | g_ram[0x441] << 8, 0x12 * 0x34);
  EXPECT_EQ(p->vram[0x1000], 0xBEEF);
  EXPECT_EQ(p->oam[0], 0x6655);
  EXPECT_EQ(g_ram[0x500], 0x77);
}

}  // namespace
