// The APU object: port queue and time mapping, run loop, timers, the
// SPC700's I/O page, the boot program and the state images.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "runtime/audio/apu.h"
#include "runtime/audio/dsp.h"

namespace {

struct ApuFixture {
  Apu* apu;
  ApuFixture() {
    apu = apu_create();
    apu_reset(apu);
  }
  ~ApuFixture() { apu_free(apu); }
  // Places a program at $0200 and starts the core there, between
  // instructions.
  void program(std::initializer_list<uint8_t> bytes) {
    uint16_t a = 0x0200;
    for (uint8_t b : bytes) apu->aram[a++] = b;
    apu->spc->pc = 0x0200;
    apu->cycles_left = 0;
  }
  // Runs whole instructions until PC reaches the address.
  void run_to_pc(uint16_t pc) {
    for (int k = 0; k < 100000 && !(apu->spc->pc == pc && apu->cycles_left == 0); ++k) apu_step(apu);
    ASSERT_EQ(apu->spc->pc, pc);
  }
};

// Restores the switches a test changes.
struct KnobGuard {
  ApuKnobs saved = *apu_knobs();
  ~KnobGuard() { *apu_knobs() = saved; }
};

TEST(ApuQueue, FullQueueRefusesAndTimesNeverDecrease) {
  ApuFixture f;
  for (int k = 0; k < APU_QUEUE_CAPACITY; ++k)
    ASSERT_EQ(apu_port_queue_push(f.apu, k & 3, (uint8_t)k, 1000 + (k % 7 == 3 ? 0 : k)), 1) << k;
  EXPECT_EQ(apu_port_queue_push(f.apu, 0, 0xEE, 5000), 0);
  EXPECT_EQ(apu_port_queue_insert(f.apu, 0, 0xEE, 5000), 0);
  EXPECT_EQ(apu_port_queue_depth(f.apu), (uint32_t)APU_QUEUE_CAPACITY);
  for (uint32_t k = 1; k < APU_QUEUE_CAPACITY; ++k)
    EXPECT_GE(f.apu->queue[k].time, f.apu->queue[k - 1].time) << k;
  // Draining applies them all in order; the last value of each port stays.
  EXPECT_EQ(apu_port_queue_drain(f.apu, 1 << 20), 1);
  EXPECT_EQ(apu_port_queue_depth(f.apu), 0u);
  EXPECT_EQ(f.apu->cpu_to_spc[3], (uint8_t)1023);
}

TEST(ApuQueue, InsertKeepsArrivalOrderForEqualTimes) {
  ApuFixture f;
  ASSERT_EQ(apu_port_queue_insert(f.apu, 0, 1, 100), 1);
  ASSERT_EQ(apu_port_queue_insert(f.apu, 1, 2, 50), 1);
  ASSERT_EQ(apu_port_queue_insert(f.apu, 2, 3, 100), 1);
  ASSERT_EQ(apu_port_queue_insert(f.apu, 3, 4, 20), 1);
  const uint8_t order[] = {4, 2, 1, 3};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(f.apu->queue[k].value, order[k]) << k;
  EXPECT_EQ(f.apu->last_spc_time, 100u);
}

TEST(ApuQueue, PushBehindTheCounterReanchorsPast64Cycles) {
  struct Row {
    bool access_timing;
    uint64_t behind;
    bool reanchors;
  };
  const Row rows[] = {{true, 64, false}, {true, 65, true}, {false, 1, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.behind);
    KnobGuard g;
    apu_knobs()->access_cycles = r.access_timing;
    ApuFixture f;
    ASSERT_EQ(apu_port_queue_push(f.apu, 0, 1, 1000), 1);  // anchors CPU 1000 = SPC 0
    apu_run_cycles(f.apu, 200);
    ASSERT_EQ(f.apu->counter, 200u);
    uint64_t cpu = 1000 + 200 - r.behind;
    ASSERT_EQ(apu_port_queue_push(f.apu, 1, 2, cpu), 1);
    EXPECT_EQ(f.apu->queue[1].time, 200u);  // never before the counter
    EXPECT_EQ(f.apu->cpu_anchor, r.reanchors ? cpu : 1000u);
    EXPECT_EQ(f.apu->spc_anchor, r.reanchors ? 200u : 0u);
  }
}

TEST(ApuQueue, SnapshotRoundTrips) {
  static_assert(sizeof(ApuPortQueueSnapshot) == 16440, "snapshot image size");
  ApuFixture f;
  apu_port_queue_push(f.apu, 1, 0x42, 777);
  apu_port_queue_push(f.apu, 2, 0x43, 900);
  auto* a = new ApuPortQueueSnapshot;
  auto* b = new ApuPortQueueSnapshot;
  apu_port_queue_save(f.apu, a);
  ApuFixture g;
  apu_port_queue_load(g.apu, a);
  apu_port_queue_save(g.apu, b);
  EXPECT_EQ(0, std::memcmp(a, b, sizeof *a));
  EXPECT_EQ(b->write_index - b->read_index, 2u);
  EXPECT_EQ(b->cpu_anchor, 777u);
  apu_port_queue_load(g.apu, nullptr);  // does nothing
  delete a;
  delete b;
}

TEST(ApuRun, RunToCpuTimeReachesEveryQueuedWrite) {
  ApuFixture f;
  EXPECT_EQ(apu_run_to_cpu_time(f.apu, 50, 1000), 1);  // no mapping yet: nothing to do
  EXPECT_EQ(f.apu->counter, 0u);
  apu_port_queue_push(f.apu, 0, 0x11, 100);  // CPU 100 = SPC 0
  apu_port_queue_push(f.apu, 1, 0x22, 130);  // SPC 30
  EXPECT_EQ(apu_run_to_cpu_time(f.apu, 120, 1 << 20), 1);
  EXPECT_GE(f.apu->counter, 30u);  // the last queued time is always reached
  EXPECT_EQ(f.apu->cpu_to_spc[1], 0x22);
  EXPECT_EQ(apu_run_to_cpu_time(f.apu, 1100, 10), 0);  // budget ends first
  EXPECT_EQ(f.apu->live, 0);
  EXPECT_EQ(f.apu->stop, 0);
}

TEST(ApuRun, SamplesEvery32CyclesAndHaltedCoreCountsCycles) {
  ApuFixture f;
  f.program({0xEF});  // SLEEP
  uint64_t s0 = f.apu->dsp->miss.samples;
  apu_run_cycles(f.apu, 32 * 10);
  EXPECT_EQ(f.apu->counter, 320u);
  EXPECT_EQ(f.apu->dsp->miss.samples - s0, 10u);
  EXPECT_TRUE(f.apu->spc->halted);
  EXPECT_EQ(f.apu->cycle_phase, 320u);
}

// Once the S-DSP's step core has taken over (here from a restored
// coverage-miss state), the APU clocks it once per SPC cycle, $F3 accesses
// included: they run it ahead to their access cycle and the loop skips
// what was run early.
TEST(ApuRun, StepCoreRunsOneStepPerCycle) {
  ApuFixture f;
  f.program({0x8F, 0x0C, 0xF2,  // mov $F2,#$0C
             0xE4, 0xF3,        // loop: mov a,$F3
             0xC4, 0xF3,        // mov $F3,a
             0x2F, 0xFA});      // bra loop
  f.apu->dsp->miss.coverage_miss = 0x80;  // hand-over at the next sample
  testing::internal::CaptureStderr();
  apu_run_cycles(f.apu, 64);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(dsp_step_core_active(f.apu->dsp));
  int lag_seen = 0;
  for (uint64_t n : {1u, 5u, 32u, 100u, 333u, 2u, 3u}) {
    uint64_t before = dsp_reference_clocks();
    int lag_before = f.apu->dsp_lag;
    apu_run_cycles(f.apu, n);
    // Steps run ahead inside an instruction in progress are owed back.
    EXPECT_EQ(dsp_reference_clocks() - before, n + f.apu->dsp_lag - lag_before) << n;
    lag_seen |= f.apu->dsp_lag;
  }
  EXPECT_NE(lag_seen, 0);  // some run ended inside a $F3 access
}

// With the target 2 cycles ahead, MOV A,$F4 (port read at access 2) runs
// when both biases are 0 and waits when either bias is 1.
TEST(ApuRun, PortAccessCheckHoldsBackLatePortReads) {
  struct Row {
    int read_bias, write_bias;
    bool stops;
  };
  const Row rows[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.read_bias * 10 + r.write_bias);
    KnobGuard g;
    apu_knobs()->read_bias = r.read_bias;
    apu_knobs()->write_bias = r.write_bias;
    ApuFixture f;
    f.program({0xE4, 0xF4});
    f.apu->live = 1;
    f.apu->target = f.apu->counter + 2;
    apu_run_cycles(f.apu, 1);
    EXPECT_EQ(f.apu->stop, r.stops);
    EXPECT_EQ(f.apu->spc->pc, r.stops ? 0x0200 : 0x0202);
  }
}

TEST(ApuRun, DryRunGivesTheLastPortAccessAndChangesNothing) {
  struct Row {
    std::vector<uint8_t> code;
    int offset;
  };
  const Row rows[] = {
      {{0xC4, 0xF4}, 3},  // MOV $F4,A: 4 cycles, one write at the end
      {{0xE4, 0xF4}, 2},  // MOV A,$F4: read at access 2
      {{0x00}, -1},       // NOP
      {{0xE4, 0xFD}, -1}, // MOV A,$FD: no port; the timer is not cleared
      {{0x3F, 0x00, 0x03}, -1},  // CALL: writes, none to a port
  };
  for (const Row& r : rows) {
    ApuFixture f;
    for (size_t k = 0; k < r.code.size(); ++k) f.apu->aram[0x200 + k] = r.code[k];
    f.apu->spc->pc = 0x200;
    f.apu->spc->a = 0x5A;
    f.apu->timer[0].output = 5;
    f.apu->cpu_to_spc[0] = 0x77;
    std::vector<uint8_t> aram(f.apu->aram, f.apu->aram + 65536);
    Spc before = *f.apu->spc;
    EXPECT_EQ(spc_peek_access(f.apu->spc), r.offset);
    EXPECT_EQ(0, std::memcmp(&before, f.apu->spc, sizeof before));
    EXPECT_EQ(0, std::memcmp(aram.data(), f.apu->aram, 65536));
    EXPECT_EQ(f.apu->timer[0].output, 5);
    EXPECT_EQ(f.apu->spc_to_cpu[0], 0);
  }
}

// Timer 2 (16-cycle prescaler) with a target of 1 ticks its output every 16
// cycles; target 0 counts 256 stage ticks per output tick. Reading $FF
// returns the count and clears it; so does the dummy read of MOV $FF,A.
TEST(ApuTimers, ReadClearsAndTargetZeroCounts256) {
  ApuFixture f;
  f.program({0x8F, 0x01, 0xFC,  // mov $FC,#1
             0x8F, 0x04, 0xF1,  // mov $F1,#4   start timer 2
             0x8D, 0x20,        // mov y,#$20
             0xFE, 0xFE,        // dbnz y,*     about 190 cycles
             0x8F, 0x00, 0xF1,  // mov $F1,#0   stop it: the count holds
             0xE4, 0xFF,        // mov a,$FF
             0xF8, 0xFF,        // mov x,$FF
             0x2F, 0xFE});      // bra *
  f.run_to_pc(0x0211);
  EXPECT_GE(f.apu->spc->a, 10);
  EXPECT_LE(f.apu->spc->a, 14);
  EXPECT_EQ(f.apu->spc->x, 0);
  EXPECT_EQ(f.apu->timer[2].output, 0);
  // The store's dummy read clears the count too.
  f.apu->timer[2].output = 9;
  f.apu->aram[0x0211] = 0xC4; f.apu->aram[0x0212] = 0xFF;  // mov $FF,a
  f.apu->aram[0x0213] = 0x2F; f.apu->aram[0x0214] = 0xFE;
  f.run_to_pc(0x0213);
  EXPECT_EQ(f.apu->timer[2].output, 0);

  ApuFixture z;
  z.program({0x8F, 0x00, 0xFC, 0x8F, 0x04, 0xF1, 0x2F, 0xFE});
  z.run_to_pc(0x0206);
  apu_run_cycles(z.apu, 256 * 16 * 2 + 100);
  EXPECT_EQ(z.apu->timer[2].output, 2);
}

TEST(ApuTimers, EnablingClearsOnlyAStoppedTimer) {
  ApuFixture f;
  f.apu->timer[0].enabled = 1;
  f.apu->timer[0].stage = 7;
  f.apu->timer[0].output = 3;
  f.apu->timer[1].stage = 9;
  f.apu->timer[1].output = 4;
  apu_io_write(f.apu, 0xF1, 0x03);
  EXPECT_EQ(f.apu->timer[0].stage, 7);
  EXPECT_EQ(f.apu->timer[0].output, 3);
  EXPECT_EQ(f.apu->timer[1].stage, 0);
  EXPECT_EQ(f.apu->timer[1].output, 0);
  EXPECT_EQ(f.apu->rom_enabled, 0);
}

TEST(ApuIo, DspRegistersAboveHexEightyAreReadOnlyMirrors) {
  ApuFixture f;
  f.program({0x8F, 0x05, 0xF2,  // mov $F2,#$05
             0x8F, 0x11, 0xF3,  // mov $F3,#$11
             0x8F, 0x85, 0xF2,  // mov $F2,#$85
             0x8F, 0x77, 0xF3,  // mov $F3,#$77
             0xE4, 0xF3,        // mov a,$F3
             0x2F, 0xFE});
  f.run_to_pc(0x020E);
  EXPECT_EQ(dsp_read(f.apu->dsp, 0x05), 0x11);
  EXPECT_EQ(f.apu->spc->a, 0x11);
  EXPECT_EQ(f.apu->aram[0x00F3], 0x77);
}

TEST(ApuIo, PortsRomAndClearBits) {
  ApuFixture f;
  EXPECT_EQ(apu_io_read(f.apu, 0xFFC0), 0xCD);  // boot program mapped
  f.apu->aram[0xFFC0] = 0x99;
  apu_io_write(f.apu, 0xF4, 0x12);
  EXPECT_EQ(f.apu->spc_to_cpu[0], 0x12);
  EXPECT_EQ(f.apu->aram[0xF4], 0x12);
  apu_set_input_port(f.apu, 1, 0x34);
  apu_set_input_port(f.apu, 2, 0x56);
  EXPECT_EQ(apu_io_read(f.apu, 0xF5), 0x34);
  apu_io_write(f.apu, 0xF1, 0x10);  // clear ports 0-1, unmap the ROM
  EXPECT_EQ(apu_io_read(f.apu, 0xF5), 0);
  EXPECT_EQ(apu_io_read(f.apu, 0xF6), 0x56);
  EXPECT_EQ(apu_io_read(f.apu, 0xFFC0), 0x99);
  EXPECT_EQ(apu_io_read(f.apu, 0xF1), 0);
}

TEST(ApuIo, PortLogLines) {
  KnobGuard g;
  apu_knobs()->port_log = 1;
  ApuFixture f;
  f.program({0xE4, 0xF5,   // mov a,$F5
             0xC4, 0xF6}); // mov $F6,a
  apu_set_input_port(f.apu, 1, 0x42);
  testing::internal::CaptureStderr();
  apu_run_cycles(f.apu, 7);
  std::string err = testing::internal::GetCapturedStderr();
  // The store's dummy read of $F6 is a port read too.
  EXPECT_EQ(err,
            "[pl] SR 42 2 0200 E4 2 1\n"
            "[pl] SR 00 5 0202 C4 2 2\n"
            "[pl] SW 42 6 0202 C4 3 2\n");
}

// A CPU side that talks to the boot program only through the queue and
// run-to-time calls, a few SPC cycles per access.
struct Cpu {
  Apu* apu;
  uint64_t t = 1000;
  void write(int port, uint8_t v) {
    ASSERT_EQ(apu_port_queue_push(apu, (uint8_t)port, v, t), 1);
    t += 3;
  }
  uint8_t read(int port) {
    EXPECT_EQ(apu_run_to_cpu_time(apu, t, 1 << 20), 1);
    t += 3;
    return apu->spc_to_cpu[port];
  }
  bool wait(int port, uint8_t v) {
    for (int k = 0; k < 100000; ++k)
      if (read(port) == v) return true;
    return false;
  }
};

// Echoes port 0 to port 1 forever.
const uint8_t kEcho[] = {0xE4, 0xF4, 0xC4, 0xF5, 0x2F, 0xFA};

TEST(ApuBoot, UploadThroughTheHandshakeThenRun) {
  ApuFixture f;
  Cpu cpu{f.apu};
  cpu.write(2, 0);  // the first write anchors the time mapping
  bool ready = false;
  for (int k = 0; k < 100000 && !ready; ++k) ready = cpu.read(0) == 0xAA && cpu.read(1) == 0xBB;
  ASSERT_TRUE(ready);
  // Block 1: the echo program at $0300.
  cpu.write(2, 0x00); cpu.write(3, 0x03); cpu.write(1, 0x01); cpu.write(0, 0xCC);
  ASSERT_TRUE(cpu.wait(0, 0xCC));
  uint8_t index = 0;
  for (uint8_t b : kEcho) {
    cpu.write(1, b);
    cpu.write(0, index);
    ASSERT_TRUE(cpu.wait(0, index));
    index++;
  }
  // Block 2: 300 bytes at $0400; the index wraps, the address does not.
  uint8_t kick = (uint8_t)(index + 3);
  cpu.write(2, 0x00); cpu.write(3, 0x04); cpu.write(1, kick); cpu.write(0, kick);
  ASSERT_TRUE(cpu.wait(0, kick));
  index = 0;
  for (int k = 0; k < 300; ++k) {
    cpu.write(1, (uint8_t)(k * 7 + 1));
    cpu.write(0, index);
    ASSERT_TRUE(cpu.wait(0, index)) << k;
    index++;
  }
  // Start at $0300.
  kick = (uint8_t)(index + 3);
  cpu.write(2, 0x00); cpu.write(3, 0x03); cpu.write(1, 0x00); cpu.write(0, kick);
  ASSERT_TRUE(cpu.wait(0, kick));
  for (int k = 0; k < 300; ++k) EXPECT_EQ(f.apu->aram[0x0400 + k], (uint8_t)(k * 7 + 1)) << k;
  EXPECT_EQ(0, std::memcmp(f.apu->aram + 0x0300, kEcho, sizeof kEcho));
  cpu.write(0, 0x5A);
  ASSERT_TRUE(cpu.wait(1, 0x5A));
  EXPECT_GE(f.apu->spc->pc, 0x0300);
  EXPECT_LT(f.apu->spc->pc, 0x0306);
  EXPECT_EQ(f.apu->spc->x, 0);
  EXPECT_EQ(f.apu->spc->y, 0);
  EXPECT_EQ(f.apu->spc->sp, 0xEF);
  cpu.write(0, 0xA5);
  ASSERT_TRUE(cpu.wait(1, 0xA5));
}

TEST(ApuBoot, ShortcutOperationsStartAProgram) {
  ApuFixture f;
  std::memcpy(f.apu->aram + 0x0300, kEcho, sizeof kEcho);
  ASSERT_EQ(apu_ipl_wait_ready(f.apu, 0, 0, 1 << 20), 1);
  ASSERT_EQ(apu_ipl_begin(f.apu, 0x0300, 1 << 20), 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(f.apu->cpu_to_spc[k], 0);
  apu_set_input_port(f.apu, 0, 0x3C);
  for (int k = 0; k < 200 && f.apu->spc_to_cpu[1] != 0x3C; ++k) apu_step(f.apu);
  EXPECT_EQ(f.apu->spc_to_cpu[1], 0x3C);
  EXPECT_EQ(f.apu->spc->sp, 0xEF);
  // A budget that is too small fails.
  ApuFixture g;
  EXPECT_EQ(apu_ipl_wait_ready(g.apu, 0, 0, 10), 0);
}

std::vector<uint8_t> save(Apu* apu) {
  StateStream c;
  state_stream_memory(&c, nullptr, 0, true);
  apu_state(apu, &c);
  std::vector<uint8_t> buf(c.position);
  StateStream w;
  state_stream_memory(&w, buf.data(), buf.size(), true);
  apu_state(apu, &w);
  EXPECT_FALSE(w.failed);
  return buf;
}

TEST(ApuState, ImageRoundTripsByteExact) {
  ApuFixture f;
  f.program({0x8F, 0x10, 0xFA,  // mov $FA,#$10
             0x8F, 0x07, 0xF1,  // mov $F1,#7
             0x8F, 0x4C, 0xF2,  // mov $F2,#$4C
             0xE4, 0xF4, 0xC4, 0xF5, 0xBC, 0x2F, 0xF9});
  apu_set_input_port(f.apu, 0, 0x42);
  apu_run_cycles(f.apu, 5000 + 3);  // stop mid-instruction
  std::vector<uint8_t> a = save(f.apu);
  EXPECT_EQ(a.size() - 65576 - 4 - SPC_STATE_SIZE, save(ApuFixture().apu).size() - 65576 - 4 - SPC_STATE_SIZE);
  EXPECT_EQ(a[65536 + 0], 0);     // ROM unmapped by the $F1 write
  EXPECT_EQ(a[65536 + 20], 0x10); // timer 0's target

  ApuFixture g;
  StateStream r;
  state_stream_memory(&r, a.data(), a.size(), false);
  apu_state(g.apu, &r);
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(save(g.apu), a);
  // Both run on identically (the cycle counter lives outside the image).
  g.apu->counter = f.apu->counter;
  apu_run_cycles(f.apu, 777);
  apu_run_cycles(g.apu, 777);
  EXPECT_EQ(save(g.apu), save(f.apu));

  // A validating stream moves nothing.
  ApuFixture h;
  std::vector<uint8_t> fresh = save(h.apu);
  StateStream v;
  state_stream_validate(&v, a.data(), a.size(), nullptr);
  apu_state(h.apu, &v);
  EXPECT_FALSE(v.failed);
  EXPECT_EQ(save(h.apu), fresh);
}

// The run loop's shortcut for whole instructions between samples must give
// the same machine as the cycle-chunked path (which the instruction log's
// switch forces; an empty range prints nothing).
TEST(ApuRun, WholeInstructionShortcutMatchesChunkedRuns) {
  auto drive = [](bool chunked, const std::vector<uint64_t>& runs, bool halt = false) {
    KnobGuard g;
    if (chunked) {
      apu_knobs()->exec_log = 1;
      apu_knobs()->exec_from = 1;
      apu_knobs()->exec_to = 0;
    }
    ApuFixture f;
    if (halt) f.program({0x8F, 0x03, 0xFA, 0x8F, 0x01, 0xF1, 0xEF});  // timer 0 on, then SLEEP
    else f.program({0x8F, 0x03, 0xFA,  // mov $FA,#3
               0x8F, 0x09, 0xFC,  // mov $FC,#9
               0x8F, 0x05, 0xF1,  // mov $F1,#5
               0xE4, 0xFD,        // loop: mov a,$FD
               0xC4, 0xF5,        // mov $F5,a
               0xEB, 0xFF,        // mov y,$FF
               0xCB, 0xF6,        // mov $F6,y
               0xE4, 0xF4,        // mov a,$F4
               0x8F, 0x0C, 0xF2,  // mov $F2,#$0C
               0xC4, 0xF3,        // mov $F3,a
               0x9E,              // div ya,x
               0x2F, 0xEE});      // bra loop
    uint64_t cpu = 500;
    for (uint64_t n : runs) {
      apu_port_queue_push(f.apu, 0, (uint8_t)n, cpu);
      cpu += n / 2;
      apu_run_cycles(f.apu, n);
    }
    return std::make_pair(save(f.apu), f.apu->counter);
  };
  const std::vector<uint64_t> runs = {1, 7, 31, 32, 33, 100, 5, 999, 2, 64, 3000, 17};
  auto a = drive(false, runs);
  auto b = drive(true, runs);
  EXPECT_EQ(a.second, b.second);
  EXPECT_TRUE(a.first == b.first);
  // A halted core keeps the timers and samples going.
  auto ha = drive(false, runs, true);
  auto hb = drive(true, runs, true);
  EXPECT_TRUE(ha.first == hb.first);
  EXPECT_NE(ha.first[65536 + 18 + 3], 0);  // timer 0's output moved
  // Single cycles (the timers' stepwise rule) against the same total in
  // runs of the sizes above.
  uint64_t total = 0;
  for (uint64_t n : runs) total += n;
  auto c = drive(false, {total});
  std::vector<uint64_t> single(total, 1);
  auto d = drive(false, single);
  EXPECT_EQ(c.second, d.second);
  // The queue pushes differ (one per run), so compare the timers only.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 5; ++k) EXPECT_EQ(c.first[65536 + 18 + 5 * i + k], d.first[65536 + 18 + 5 * i + k]) << i << "," << k;
}

}  // namespace
