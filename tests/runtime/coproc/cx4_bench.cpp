// The Cx4's processor: 60 fields of Cx4 time (about 19,967,000 cycles) of an
// ALU and multiply loop in one cache page, caught up once per line as the
// console does.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/coproc/cx4/cx4.h"
#include "tests/runtime/coproc/hg51b_asm.h"

namespace {

constexpr uint64_t kField = 357368;  // master clocks
constexpr uint64_t kLine = 1364;

void BM_Cx4AluLoopSixtyFields(benchmark::State& state) {
  const std::vector<uint16_t> words = hg51b::assemble(
      "loop: addi 0, 3\n"
      "mul r1\n"
      "xor 8, r2\n"
      "sta r1\n"
      "add 1, r3\n"
      "shri 3\n"
      "lda prodlo\n"
      "sub 0, r2\n"
      "and 16, r4\n"
      "or 0, r5\n"
      "sta r2\n"
      "jmp loop\n");
  std::vector<uint8_t> rom(0x8000);
  for (size_t i = 0; i < words.size(); ++i) {
    rom[2 * i] = uint8_t(words[i]);
    rom[2 * i + 1] = uint8_t(words[i] >> 8);
  }
  uint64_t instructions = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Cx4* c = cx4_create(rom.data(), uint32_t(rom.size()), nullptr, 0);
    cx4_write(c, 0x7F4A, 0x80);  // program ROM base $00:8000
    cx4_write(c, 0x7F4F, 0);
    state.ResumeTiming();
    for (uint64_t t = kLine; t <= 60 * kField; t += kLine) cx4_run(c, t);
    state.PauseTiming();
    instructions = cx4_instruction_count(c);
    cx4_destroy(c);
    state.ResumeTiming();
  }
  state.counters["instructions"] = double(instructions);
}
BENCHMARK(BM_Cx4AluLoopSixtyFields)->Unit(benchmark::kMillisecond);

}  // namespace
