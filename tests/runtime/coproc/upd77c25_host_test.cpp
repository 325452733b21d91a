// The DSP-1 at the instruction level, seen from the host: DR in 8 and 16
// bits, the echo program through dsp1_write/dsp1_read and dsp1_run, the
// clock, the running flag and the guard, the firmware-missing line and the
// timing trace (the last three in child processes: each is once per process
// or reads its switch once).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runtime/coproc/dsp1/dsp1.h"
#include "runtime/coproc/dsp1/upd77c25.h"
#include "tests/runtime/coproc/coproc_child.h"
#include "tests/runtime/coproc/upd77c25_asm.h"
#include "tests/runtime/coproc/upd77c25_echo.h"

namespace {

struct Chip {
  Dsp1* d = dsp1_create();
  uint64_t now = 0;
  explicit Chip(bool firmware = true) { upd::use_instruction_level(d, firmware); }
  ~Chip() { dsp1_destroy(d); }
  void advance(uint64_t clocks) { dsp1_run(d, now += clocks); }
  bool rqm() { return dsp1_read(d, 1) & 0x80; }
  // Runs in short steps until the firmware raises RQM (at most 100 steps).
  bool await_rqm() {
    for (int i = 0; i < 100 && !rqm(); ++i) advance(50);
    return rqm();
  }
};

// The lines of `err` that the DSP-1 printed.
std::string dsp1_lines(const std::string& err) {
  std::istringstream in(err);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("[dsp1", 0) == 0) out += line + "\n";
  return out;
}

// ---- DR and SR ----

TEST(Upd77c25Host, EightBitDr) {
  Chip c;
  Dsp1* d = c.d;
  d->flag[DSP1_DRC] = 1;
  d->dr = 0x1234;
  d->flag[DSP1_RQM] = 1;
  EXPECT_EQ(dsp1_read(d, 0), 0x34);
  EXPECT_EQ(d->flag[DSP1_RQM], 0);
  EXPECT_EQ(dsp1_read(d, 0), 0x34);  // no byte phase in 8 bits
  // A write while RQM is clear replaces the byte but is no command.
  dsp1_write(d, 0, 0x56);
  EXPECT_EQ(d->dr, 0x1256);
  EXPECT_EQ(dsp1_command_count(d, 0x56), 0u);
  d->flag[DSP1_RQM] = 1;
  dsp1_write(d, 0, 0x57);
  EXPECT_EQ(d->dr, 0x1257);
  EXPECT_EQ(d->flag[DSP1_RQM], 0);
  EXPECT_EQ(dsp1_command_count(d, 0x57), 1u);
  EXPECT_EQ(d->traceCommand, 0x57);
  EXPECT_EQ(d->traceWordCount, 0);
  EXPECT_EQ(d->flag[DSP1_DRS], 0);
  EXPECT_EQ(dsp1_read_count(d), 2u);
  EXPECT_EQ(dsp1_write_count(d), 2u);
}

TEST(Upd77c25Host, SixteenBitDrPairs) {
  Chip c;
  Dsp1* d = c.d;
  d->dr = 0xBEEF;
  d->flag[DSP1_RQM] = 1;
  EXPECT_EQ(dsp1_read(d, 0), 0xEF);
  EXPECT_EQ(d->flag[DSP1_DRS], 1);
  EXPECT_EQ(d->flag[DSP1_RQM], 1);
  EXPECT_EQ(dsp1_read(d, 1), 0x90);  // SR's high byte: RQM, DRS
  EXPECT_EQ(dsp1_read(d, 0), 0xBE);
  EXPECT_EQ(d->flag[DSP1_DRS], 0);
  EXPECT_EQ(d->flag[DSP1_RQM], 0);

  d->flag[DSP1_RQM] = 1;
  dsp1_write(d, 0, 0x34);
  EXPECT_EQ(d->dr, 0xBE34);
  EXPECT_EQ(d->flag[DSP1_DRS], 1);
  EXPECT_EQ(d->flag[DSP1_RQM], 1);
  dsp1_write(d, 0, 0x12);
  EXPECT_EQ(d->dr, 0x1234);
  EXPECT_EQ(d->flag[DSP1_DRS], 0);
  EXPECT_EQ(d->flag[DSP1_RQM], 0);
  ASSERT_EQ(d->traceWordCount, 1);
  EXPECT_EQ(d->traceWords[0], 0x1234);
  // Up to seven words are kept; 16-bit writes are no commands.
  for (uint16_t w = 1; w <= 9; ++w) {
    dsp1_write(d, 0, (uint8_t)w);
    dsp1_write(d, 0, 0xA0);
  }
  EXPECT_EQ(d->traceWordCount, 7);
  const uint16_t kept[7] = {0x1234, 0xA001, 0xA002, 0xA003, 0xA004, 0xA005, 0xA006};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(d->traceWords[i], kept[i]) << i;
  EXPECT_EQ(dsp1_command_count(d, 0x34) + dsp1_command_count(d, 0x12), 0u);
}

TEST(Upd77c25Host, StatusReadsTheHighByte) {
  Chip c;
  Dsp1* d = c.d;
  EXPECT_EQ(dsp1_read(d, 1), 0x00);  // reset: 16 bits, not ready
  d->flag[DSP1_RQM] = d->flag[DSP1_USF1] = d->flag[DSP1_DRC] = d->flag[DSP1_SIC] = 1;
  d->flag[DSP1_DRS] = 1;  // hidden while DRC = 1
  d->flag[DSP1_EI] = d->flag[DSP1_P0] = 1;
  EXPECT_EQ(dsp1_read(d, 1), 0xC5);
  dsp1_write(d, 1, 0xFF);  // SR is read-only to the host
  EXPECT_EQ(dsp1_read(d, 1), 0xC5);
  EXPECT_EQ(d->dr, 0);
}

// ---- the echo program ----

TEST(Upd77c25Echo, SourceAndBytesAgree) {
  EXPECT_EQ(upd::to_bytes(upd::assemble(upd::kEchoSource)), upd::kEchoBytes);
}

TEST(Upd77c25Echo, AnswersEachWordPlusOne) {
  Chip c;
  upd::load_program(c.d, upd::from_bytes(upd::kEchoBytes));
  ASSERT_TRUE(c.await_rqm());
  const uint16_t words[][2] = {{0x0000, 0x0001}, {0x7FFF, 0x8000}, {0xFFFF, 0x0000}, {0x1234, 0x1235}};
  for (const auto& w : words) {
    SCOPED_TRACE(w[0]);
    dsp1_write(c.d, 0, (uint8_t)w[0]);
    c.advance(50);  // the chip may run between the two bytes
    dsp1_write(c.d, 0, (uint8_t)(w[0] >> 8));
    EXPECT_FALSE(c.rqm());
    ASSERT_TRUE(c.await_rqm());
    const uint8_t lo = dsp1_read(c.d, 0);
    c.advance(50);
    const uint8_t hi = dsp1_read(c.d, 0);
    EXPECT_EQ(lo | hi << 8, w[1]);
    EXPECT_FALSE(c.rqm());
    ASSERT_TRUE(c.await_rqm());  // ready for the next word
    EXPECT_EQ(c.d->pc, upd::kEchoWaitLoop);
  }
  EXPECT_EQ(c.d->b, 4);  // one answer each
  // Every whole cycle elapsed was executed.
  const uint64_t whole = (uint64_t)((unsigned __int128)c.now * DSP1_CLOCK_HZ / DSP1_MASTER_HZ);
  EXPECT_EQ(dsp1_cycle_count(c.d), whole);
  EXPECT_EQ(c.d->budget, 0);
}

// ---- the clock ----

TEST(Upd77c25Clock, RemainderAndTimeGoingBackwards) {
  Chip c;  // the program ROM is zero: NOPs all round
  const uint64_t targets[] = {1, 2, 3, 1000, 1001, 500, 501, 10000, 9999, 30000, 30000, 3000000, 7};
  uint64_t stamp = 0;
  unsigned __int128 forward = 0;
  for (uint64_t t : targets) {
    if (t > stamp) forward += t - stamp;
    stamp = t;
    dsp1_run(c.d, t);
    SCOPED_TRACE(t);
    const unsigned __int128 x = forward * DSP1_CLOCK_HZ;
    EXPECT_EQ(c.d->stamp, t);
    EXPECT_EQ(dsp1_cycle_count(c.d), (uint64_t)(x / DSP1_MASTER_HZ));
    EXPECT_EQ(c.d->remainder, (uint32_t)(x % DSP1_MASTER_HZ));
    EXPECT_EQ(c.d->budget, 0);
    EXPECT_EQ(c.d->pc, dsp1_cycle_count(c.d) % 2048);
  }
}

// The seams: a step that re-enters dsp1_run, and a step that costs nothing.
struct Seam {
  static inline int steps = 0;
  static inline bool nested_refused = true;
  static int64_t nested(Dsp1* d) {
    const uint64_t stamp = d->stamp, cycles = d->cycles;
    const int64_t budget = d->budget;
    nested_refused &= d->running == 1;
    dsp1_run(d, stamp + 1000000);
    nested_refused &= d->stamp == stamp && d->budget == budget && d->cycles == cycles;
    ++steps;
    return upd77c25_step(d);
  }
  static int64_t free_step(Dsp1* d) {
    ++steps;
    upd77c25_step(d);
    return 0;
  }
};

TEST(Upd77c25Clock, NestedRunIsRefused) {
  Chip c;
  Seam::steps = 0;
  c.d->budget = 10;
  dsp1_spend_budget(c.d, Seam::nested);
  EXPECT_EQ(Seam::steps, 10);
  EXPECT_TRUE(Seam::nested_refused);
  EXPECT_EQ(c.d->running, 0u);
  EXPECT_EQ(c.d->budget, 0);
  EXPECT_EQ(dsp1_cycle_count(c.d), 10u);
  // Set from outside as well: the whole call is refused.
  c.d->running = 1;
  dsp1_run(c.d, 100000);
  EXPECT_EQ(c.d->stamp, 0u);
  EXPECT_EQ(dsp1_cycle_count(c.d), 10u);
}

// Steps that cost nothing never spend the budget: the guard stops the run
// after budget + 4,096 of them, prints once per process, clears the budget.
TEST(Upd77c25Run, GuardTripsOncePerProcess) {
  if (!in_coproc_child()) {
    const CoprocChild r = rerun_test("Upd77c25Run.GuardTripsOncePerProcess", "QUILLON_DSP1_TIMING_TRACE", "0");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dsp1_lines(r.err), "[dsp1] sync guard tripped; DSP is not converging\n");
    return;
  }
  for (int round = 0; round < 2; ++round) {
    Chip c;
    Seam::steps = 0;
    c.d->budget = 100;
    dsp1_spend_budget(c.d, Seam::free_step);
    EXPECT_EQ(Seam::steps, 100 + 4096);
    EXPECT_EQ(c.d->budget, 0);
    EXPECT_EQ(c.d->running, 0u);
  }
  // With real steps the guard never runs out.
  Chip c;
  c.advance(3000000);
  EXPECT_EQ(dsp1_cycle_count(c.d), (uint64_t)(3000000ull * DSP1_CLOCK_HZ / DSP1_MASTER_HZ));
}

TEST(Upd77c25Run, FirmwareMissingOncePerObject) {
  const std::string line =
      "[dsp1] firmware missing; DSP-1 will not execute. Set QUILLON_DSP1_ROM or place "
      "dsp1b.rom/dsp1.rom nearby.\n";
  if (!in_coproc_child()) {
    const CoprocChild r = rerun_test("Upd77c25Run.FirmwareMissingOncePerObject", "QUILLON_DSP1_TIMING_TRACE", "0");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dsp1_lines(r.err), line + line);  // two objects
    return;
  }
  for (int object = 0; object < 2; ++object) {
    Chip c(false);
    c.d->programRom[0] = upd::assemble_line("op alu=inc acc=a");
    for (int run = 0; run < 3; ++run) {
      c.advance(100000);
      EXPECT_EQ(c.d->budget, 0);
      EXPECT_EQ(dsp1_cycle_count(c.d), 0u);
      EXPECT_EQ(c.d->pc, 0);
      EXPECT_EQ(c.d->a, 0);
      EXPECT_EQ(c.d->running, 0u);
    }
    EXPECT_EQ(c.d->missingFirmwareReports, 1u);
  }
}

// ---- save states ----

std::vector<uint8_t> save(Dsp1* d) {
  std::vector<uint8_t> b(716);
  StateStream s;
  state_stream_memory(&s, b.data(), b.size(), true);
  dsp1_serialize(d, &s);
  EXPECT_FALSE(s.failed);
  return b;
}

void load(Dsp1* d, std::vector<uint8_t> b) {
  StateStream s;
  state_stream_memory(&s, b.data(), b.size(), false);
  dsp1_serialize(d, &s);
  EXPECT_FALSE(s.failed);
}

// Saved between a word and its answer, the echo goes on the same in a chip
// that loads the state.
TEST(Upd77c25State, EchoResumesFromASavedState) {
  Chip a, b;
  for (Chip* c : {&a, &b}) upd::load_program(c->d, upd::from_bytes(upd::kEchoBytes));
  ASSERT_TRUE(a.await_rqm());
  dsp1_write(a.d, 0, 0x41);
  dsp1_write(a.d, 0, 0x00);
  a.advance(10);  // three or four cycles: the answer under way, a remainder
  ASSERT_FALSE(a.rqm());
  ASSERT_NE(a.d->pc, upd::kEchoWaitLoop);
  ASSERT_NE(a.d->remainder, 0u);
  load(b.d, save(a.d));
  b.d->stamp = a.d->stamp;  // the console's runtime block carries it
  b.now = a.now;
  for (Chip* c : {&a, &b}) {
    ASSERT_TRUE(c->await_rqm());
    const uint8_t lo = dsp1_read(c->d, 0);
    const uint8_t hi = dsp1_read(c->d, 0);
    EXPECT_EQ(lo | hi << 8, 0x0042);
  }
  EXPECT_EQ(save(a.d), save(b.d));
}

// Pointers wider than the chip's, or a budget no run leaves behind, come
// only from a damaged file: loaded, they stay inside the chip.
TEST(Upd77c25State, DamagedPointersAndBudgetAreBounded) {
  Chip c;
  std::vector<uint8_t> image = save(c.d);
  const size_t regs = 512, budget = 512 + 76 + 6 + 6;
  for (size_t at : {regs + 32, regs + 34, regs + 36}) image[at] = image[at + 1] = 0xFF;  // PC RP DP
  image[regs + 38] = 0xFF;                                                               // SP
  for (size_t i = 0; i < 7; ++i) image[budget + i] = 0xFF;
  image[budget + 7] = 0x7F;
  load(c.d, image);
  EXPECT_EQ(c.d->pc, 0x7FF);
  EXPECT_EQ(c.d->rp, 0x3FF);
  EXPECT_EQ(c.d->dp, 0xFF);
  EXPECT_EQ(c.d->sp, 0xF);
  EXPECT_EQ(c.d->budget, 0);
  // A program over every pointer from there runs as long as the clock says.
  upd::load_program(c.d, upd::assemble({"op src=rom dst=klm dp=inc rp=dec", "rt src=ram dst=ram"}));
  c.d->programRom[0x7FF] = upd::assemble_line("jp call 0");
  c.advance(100000);
  EXPECT_EQ(dsp1_cycle_count(c.d), 100000ull * DSP1_CLOCK_HZ / DSP1_MASTER_HZ);

  // A budget far below 0 takes the elapsed cycles without overflowing, and
  // the chip waits until it is positive again.
  for (size_t i = 0; i < 7; ++i) image[budget + i] = 0;
  image[budget + 7] = 0x80;
  load(c.d, image);
  EXPECT_EQ(c.d->budget, INT64_MIN);
  const uint64_t cycles = dsp1_cycle_count(c.d);
  c.advance(3000000000000ull);
  const int64_t elapsed = (int64_t)((unsigned __int128)3000000000000ull * DSP1_CLOCK_HZ / DSP1_MASTER_HZ);
  EXPECT_EQ(c.d->budget, INT64_MIN + elapsed);
  EXPECT_EQ(dsp1_cycle_count(c.d), cycles);
}

// ---- the timing trace ----

// A command byte in 8 bits, then two parameter words in 16 bits, their
// product back: the raises of RQM are at known distances from the host's
// transfers.
const std::vector<std::string> kTraceProgram = {
    "ld $0400 sr            ; 0: 8-bit DR for the command byte",
    "op src=drq             ; 1: ready for it",
    "jp jrqm 2              ; 2",
    "op src=dr dst=tr       ; 3: TR = the command",
    "ld $0000 sr            ; 4: 16-bit DR for the parameters",
    "op src=drq             ; 5: ready for word 0",
    "jp jrqm 6              ; 6",
    "op src=dr dst=k        ; 7: K = word 0",
    "op src=drq             ; 8: ready for word 1",
    "jp jrqm 9              ; 9",
    "op src=dr dst=l        ; 10: L = word 1; the product after this step",
    "op alu=or p=m          ; 11: A = M",
    "op src=a dst=drq       ; 12: the result",
    "jp jrqm 13             ; 13",
    "jp jmp 0               ; 14",
};

// Runs the trace program through one command 0x20 ($4000 x $2000 -> $1000).
void trace_exchange(bool switch_off_after_first_run) {
  Chip c;
  upd::load_program(c.d, upd::assemble(kTraceProgram));
  c.advance(1000);  // 353 cycles: RQM rises at the second
  if (switch_off_after_first_run) setenv("QUILLON_DSP1_TIMING_TRACE", "0", 1);
  dsp1_write(c.d, 0, 0x20);
  c.advance(1000);
  for (uint16_t w : {0x4000, 0x2000}) {
    dsp1_write(c.d, 0, (uint8_t)w);
    c.advance(1000);
    dsp1_write(c.d, 0, (uint8_t)(w >> 8));
    c.advance(1000);
  }
  const uint8_t lo = dsp1_read(c.d, 0);
  c.advance(1000);
  const uint8_t hi = dsp1_read(c.d, 0);
  c.advance(1000);
  EXPECT_EQ(lo | hi << 8, 0x1000);
  EXPECT_EQ(dsp1_command_count(c.d, 0x20), 1u);
}

TEST(Upd77c25Trace, LinesWhenSwitchedOn) {
  if (!in_coproc_child()) {
    const CoprocChild on = rerun_test("Upd77c25Trace.LinesWhenSwitchedOn", "QUILLON_DSP1_TIMING_TRACE", "1");
    EXPECT_EQ(on.status, 0) << on.err;
    EXPECT_EQ(dsp1_lines(on.err),
              "[dsp1-timing] command=00 stage=0 dsp_cycles=2\n"
              "[dsp1-timing] command=20 stage=1 dsp_cycles=4\n"
              "[dsp1-timing] command=20 stage=2 dsp_cycles=3\n"
              "[dsp1-timing] command=20 stage=3 dsp_cycles=4\n"
              "[dsp1-compute] command=20 input=4000,2000 dsp_cycles=4\n"
              "[dsp1-timing] command=20 stage=4 dsp_cycles=4\n");
    for (const char* off : {"0", "", "yes"}) {
      const CoprocChild r = rerun_test("Upd77c25Trace.LinesWhenSwitchedOn", "QUILLON_DSP1_TIMING_TRACE", off);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(dsp1_lines(r.err), "") << "switch \"" << off << "\"";
    }
    return;
  }
  // Read once: switching it off later changes nothing.
  trace_exchange(true);
}

}  // namespace
