// The halt report of the instruction trace: its own process, because the
// switch is read once at the first instruction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/audio/spc.h"

namespace {
uint8_t g_mem[65536];
uint8_t rd(void*, uint16_t a) { return g_mem[a]; }
void wr(void*, uint16_t a, uint8_t v) { g_mem[a] = v; }
}  // namespace

TEST(SpcTrace, HaltPrintsTheTracedInstructionsOnce) {
  setenv("QUILLON_SPC_TRACE", "1", 1);
  const uint8_t code[] = {0x00, 0xE8, 0x07, 0xFF};  // NOP; MOV A,#7; STOP
  std::memcpy(g_mem + 0x0300, code, sizeof code);
  g_mem[0xFFFE] = 0x00;
  g_mem[0xFFFF] = 0x03;
  SpcBus bus{rd, wr, rd, nullptr};
  Spc* s = spc_create(nullptr);
  s->bus = &bus;
  spc_reset(s);
  testing::internal::CaptureStderr();
  for (int k = 0; k < 6; ++k) spc_step(s);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "[spc] HALT at pc=0303 opcode=ff (STOP) after 3 traced insns\n"
            "[spc] 0300: 00\n"
            "[spc] 0301: e8\n"
            "[spc] 0303: ff\n");
  spc_free(s);
}
