// Interpreter throughput: a loop of mixed ALU, load/store and branch
// instructions through plain flat-memory read/write callbacks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "runtime/exec/cpu/interp.h"

namespace {

std::vector<uint8_t> g_mem(1u << 24);

uint8_t flat_read(void*, uint32_t a) { return g_mem[a]; }
void flat_write(void*, uint32_t a, uint8_t v) { g_mem[a] = v; }

// Native mode, 8-bit A, 16-bit index.
const uint8_t kLoop[] = {
    0xA5, 0x10,        // 8000 LDA $10
    0x18,              //      CLC
    0x69, 0x03,        //      ADC #$03
    0x85, 0x10,        //      STA $10
    0xBD, 0x00, 0x10,  //      LDA $1000,X
    0x49, 0x55,        //      EOR #$55
    0x99, 0x00, 0x20,  //      STA $2000,Y
    0xE8,              //      INX
    0xC8,              //      INY
    0x29, 0x7F,        //      AND #$7F
    0xC9, 0x40,        //      CMP #$40
    0x90, 0x01,        //      BCC +1
    0x4A,              //      LSR A
    0x05, 0x12,        //      ORA $12
    0x85, 0x12,        //      STA $12
    0xE0, 0x00, 0x01,  //      CPX #$0100
    0xD0, 0xDF,        //      BNE $8000
    0xA2, 0x00, 0x00,  //      LDX #$0000
    0xA0, 0x00, 0x00,  //      LDY #$0000
    0x80, 0xD7,        //      BRA $8000
};

void BM_InterpMixedLoop(benchmark::State& state) {
  for (size_t k = 0; k < sizeof kLoop; ++k) g_mem[0x8000 + k] = kLoop[k];
  for (int k = 0; k < 0x200; ++k) g_mem[0x1000 + k] = (uint8_t)(k * 13);
  InterpCpu* cpu = interp_create(nullptr, flat_read, flat_write);
  interp_set_brk_report(cpu, false);
  cpu->e = 0;
  interp_unpack_p(cpu, 0x20);
  cpu->s = 0x01FF;
  cpu->pc = 0x8000;
  uint64_t cycles = 0;
  for (auto _ : state) {
    for (int k = 0; k < 1000; ++k) cycles += (unsigned)interp_step(cpu);
  }
  benchmark::DoNotOptimize(cycles);
  if (cpu->stopped || cpu->pb != 0 || cpu->pc < 0x8000 || cpu->pc >= 0x8000 + sizeof kLoop)
    state.SkipWithError("the loop left its code");
  state.SetItemsProcessed(state.iterations() * 1000);
  interp_free(cpu);
}
BENCHMARK(BM_InterpMixedLoop);

}  // namespace
