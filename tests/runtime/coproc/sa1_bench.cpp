// The SA-1's run loop: 60 fields of a loop of I-RAM code storing to BW-RAM
// (the S-CPU away from ROM, as while it idles on WAI in work RAM), and one
// field of the chip held in reset, caught up once per line as the console
// does; and its longest DMA, 65,536 bytes from ROM to BW-RAM.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/coproc/sa1/sa1.h"

namespace {

constexpr uint64_t kField = 357368;  // master clocks
constexpr uint64_t kLine = 1364;

struct Chip {
  std::vector<uint8_t> rom = std::vector<uint8_t>(0x10000, 0xEA), bwram = std::vector<uint8_t>(0x40000);
  Sa1* s = sa1_create(rom.data(), (uint32_t)rom.size(), bwram.data(), (uint32_t)bwram.size());
  ~Chip() { sa1_destroy(s); }
};

void BM_Sa1IramLoopSixtyFields(benchmark::State& state) {
  const uint8_t code[] = {
      0x18, 0xFB, 0xC2, 0x30,        // CLC; XCE; REP #$30
      0xA9, 0x80, 0x00, 0x8D, 0x27, 0x22,  // LDA #$0080; STA $2227 (BW-RAM writable)
      0xA2, 0x00, 0x00,              // $300A: LDX #0
      0x9F, 0x00, 0x00, 0x40,        // $300D: STA $400000,X
      0x1A, 0xE8, 0xE8,              // INC A; INX; INX
      0xE0, 0x00, 0x10,              // CPX #$1000
      0xD0, 0xF4,                    // BNE $300D
      0x80, 0xEF,                    // BRA $300A
  };
  for (auto _ : state) {
    state.PauseTiming();
    Chip c;
    sa1_write(c.s, 0, 0x2229, 0xFF);
    for (unsigned i = 0; i < sizeof code; i++) sa1_write(c.s, 0, (uint16_t)(0x3000 + i), code[i]);
    sa1_write(c.s, 0, 0x2203, 0x00);
    sa1_write(c.s, 0, 0x2204, 0x30);
    sa1_write(c.s, 0, 0x2200, 0x00);
    sa1_set_cpu_address(c.s, 0x7E0000);
    state.ResumeTiming();
    for (uint64_t t = kLine; t <= 60 * kField; t += kLine) sa1_run(c.s, t);
    benchmark::DoNotOptimize(c.bwram.data());
  }
}
BENCHMARK(BM_Sa1IramLoopSixtyFields)->Unit(benchmark::kMillisecond);

void BM_Sa1HeldInResetField(benchmark::State& state) {
  Chip c;
  uint64_t t = 0;
  for (auto _ : state) {
    for (uint64_t end = t + kField; t < end;) sa1_run(c.s, t += kLine);
  }
  benchmark::DoNotOptimize(sa1_clock(c.s));
}
BENCHMARK(BM_Sa1HeldInResetField)->Unit(benchmark::kMicrosecond);

// Count 0: 65,536 bytes from $C0:0000 (ROM block 0) to BW-RAM 0, run inside
// the $2237 write that starts it.
void BM_Sa1DmaRomToBwram64K(benchmark::State& state) {
  Chip c;
  const uint16_t regs[][2] = {{0x2227, 0x80}, {0x2230, 0x84}, {0x2232, 0x00}, {0x2233, 0x00}, {0x2234, 0xC0},
                              {0x2238, 0x00}, {0x2239, 0x00}, {0x2235, 0x00}, {0x2236, 0x00}};
  for (auto _ : state) {
    for (const auto& r : regs) sa1_cpu_write(c.s, 0x2200 | (r[0] & 0xFF), (uint8_t)r[1]);
    sa1_cpu_write(c.s, 0x2237, 0x00);
    benchmark::DoNotOptimize(c.bwram.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * 0x10000);
}
BENCHMARK(BM_Sa1DmaRomToBwram64K)->Unit(benchmark::kMicrosecond);

}  // namespace
