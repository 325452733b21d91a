// The SuperFX on its own: the S-CPU registers, game-pak access, the GSU's
// bus, buffers, cache and their costs, the run loop, STOP and the run log,
// PC hooks and the save-state block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/coproc/gsu/gsu.h"
#include "tests/runtime/coproc/gsu_chip.h"

namespace {

// This is one full RAM size, so adding it to an address must reach the same byte when
// gsu_cpu_read_ram masks the address.
constexpr uint32_t kRam = GsuChip::kRam;
using Chip = GsuChip;

// The values go straight into the register block, so only the read side is under test here. Each R
// register gets two different bytes: R3 is 0x3300 + 0x22 + 3 = 0x3325, so $3006 reads 0x25 and
// $3007 reads 0x33.
TEST(Gsu, RegisterReads) {
  Chip c;
  for (int n = 0; n < 16; n++) c.g->r.r[n].value = (uint16_t)(0x1100 * n + 0x22 + n);
  c.g->r.sfr = 0x8062;
  c.g->r.pbr = 0x12;
  c.g->r.rombr = 0x34;
  c.g->r.rambr = 1;
  c.g->r.cbr = 0x1230;
  // The value is nonzero on purpose: $303A is expected to read 0, which shows that the S-CPU
  // cannot read this register back.
  c.g->r.scmr = 0x15;
  // The cache window wraps at 512 bytes. $3100 + $1E0 with base $1230 gives $1410, and its low
  // nine bits are $010, so that read returns 0xAB.
  c.g->r.cache[0x10] = 0xAB; // $3100 with cache base $1230 reads cache[$030]
  c.g->r.cache[0x30] = 0xCD;
  struct Case {
    uint16_t address;
    uint8_t value;
  } cases[] = {
      {0x3000, 0x22},         {0x3001, 0x00},          {0x3006, 0x25},
      {0x3007, 0x33},         {0x301E, (uint8_t)(0x1100 * 15 + 0x31)},
      {0x301F, (uint8_t)((0x1100 * 15 + 0x31) >> 8)},  {0x3030, 0x62},
      {0x3034, 0x12},         {0x3036, 0x34},          {0x303B, 4},
      {0x303C, 1},            {0x303E, 0x30},          {0x303F, 0x12},
      {0x3100, 0xCD},         {0x3100 + 0x1E0, 0xAB},  {0x3038, 0},
      {0x303A, 0},            {0x3032, 0},             {0x3400, 0x22}, // modulo $400
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.address);
    EXPECT_EQ(gsu_read(c.g, k.address), k.value);
  }
  // $3031 is kept out of the table because reading it has a side effect. It returns the high byte
  // 0x80, then clears bit 15 of sfr and the IRQ flag, so the second read gives 0.
  c.g->r.irq = 1;
  EXPECT_EQ(gsu_read(c.g, 0x3031), 0x80);
  EXPECT_EQ(c.g->r.sfr, 0x0062);
  EXPECT_EQ(gsu_irq_flag(c.g), 0);
  EXPECT_EQ(gsu_read(c.g, 0x3031), 0x00);
}

// Writing 0xFF leaves just the bits a register keeps, so the expected value is its write mask.
// Each case has its own chip, so a write cannot disturb the next case.
TEST(Gsu, WriteMasks) {
  struct Case {
    uint16_t address;
    uint8_t GsuRegs::*field;
    uint8_t expect;
  } cases[] = {
      {0x3033, &GsuRegs::bramr, 0x01}, {0x3034, &GsuRegs::pbr, 0x7F},
      {0x3037, &GsuRegs::cfgr, 0xA0},  {0x3038, &GsuRegs::scbr, 0xFF},
      {0x3039, &GsuRegs::clsr, 0x01},  {0x303A, &GsuRegs::scmr, 0x3F},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.address);
    Chip c;
    gsu_write(c.g, k.address, 0xFF);
    EXPECT_EQ(c.g->r.*k.field, k.expect);
  }
  Chip c;
  gsu_write(c.g, 0x303B, 9); // the version code is read-only
  EXPECT_EQ(c.g->r.vcr, 4);
  gsu_write(c.g, 0x3004, 0x34);
  gsu_write(c.g, 0x3005, 0x12);
  EXPECT_EQ(c.g->r.r[2].value, 0x1234);
  // An S-CPU write marks the register as written, unlike gsu_set_register, which leaves the flag
  // clear (see RegisterAccessForHooks).
  EXPECT_EQ(c.g->r.r[2].written, 1);
}

TEST(Gsu, CacheInvalidationByProgramBankAndGoClear) {
  Chip c;
  // All lines start out valid, so a line the write fails to invalidate shows up in the loop below.
  std::memset(c.g->r.cacheValid, 1, sizeof c.g->r.cacheValid);
  gsu_write(c.g, 0x3034, 1);
  for (uint8_t v : c.g->r.cacheValid) EXPECT_EQ(v, 0);

  std::memset(c.g->r.cacheValid, 1, sizeof c.g->r.cacheValid);
  c.g->r.cbr = 0x8000;
  gsu_write(c.g, 0x3030, 0x00); // GO was clear: nothing changes
  EXPECT_EQ(c.g->r.cbr, 0x8000);
  EXPECT_EQ(c.g->r.cacheValid[3], 1);
  // GO is set directly in the block, without starting a program. The same write of 0 now takes GO
  // from set to clear, and that change resets the cache base and drops the lines.
  c.g->r.sfr |= GSU_SFR_GO;
  gsu_write(c.g, 0x3030, 0x00);
  EXPECT_EQ(c.g->r.cbr, 0);
  for (uint8_t v : c.g->r.cacheValid) EXPECT_EQ(v, 0);
}

// $301D is the high byte of R14, and writing it starts the load. The R flag stays set while the
// load is pending, and the countdown is 5 clocks with clsr set or 6 without.
TEST(Gsu, WritingR14StartsARomBufferLoad) {
  for (uint8_t clsr : {0, 1}) {
    SCOPED_TRACE(clsr);
    Chip c;
    gsu_write(c.g, 0x3039, clsr);
    gsu_write(c.g, 0x301D, 0x80);
    EXPECT_TRUE(c.g->r.sfr & GSU_SFR_R);
    EXPECT_EQ(c.g->r.romCountdown, clsr ? 5u : 6u);
  }
}

// A line is 16 bytes. The loop stops one byte short, at $310E, so the line must still be invalid
// until $310F is written, and its neighbour must stay invalid after that.
TEST(Gsu, CacheLineValidOnlyAfterItsLastByte) {
  Chip c;
  for (uint16_t a = 0x3100; a < 0x310F; a++) {
    gsu_write(c.g, a, (uint8_t)a);
    EXPECT_EQ(c.g->r.cacheValid[0], 0) << a;
  }
  gsu_write(c.g, 0x310F, 0x0F);
  EXPECT_EQ(c.g->r.cacheValid[0], 1);
  EXPECT_EQ(c.g->r.cacheValid[1], 0);
  EXPECT_EQ(gsu_read(c.g, 0x3105), 0x05);
}

TEST(Gsu, GamePakAccessWhileTheGsuOwnsIt) {
  Chip c;
  EXPECT_EQ(gsu_cpu_read_rom(c.g, 0x7FEA), c.rom[0x7FEA]);
  c.g->r.sfr |= GSU_SFR_GO;
  EXPECT_EQ(gsu_cpu_read_rom(c.g, 0x7FEA), c.rom[0x7FEA]) << "GO alone does not take ROM";
  // With GO already set, 0x18 hands both ROM and RAM to the GSU. S-CPU reads of ROM now return
  // fixed vector bytes instead of the ROM's contents.
  gsu_write(c.g, 0x303A, 0x18);
  EXPECT_EQ(gsu_cpu_read_rom(c.g, 0x7FEA), 8);
  // Each pair is an offset and the 16-bit vector read there, low byte first. $7FEA gives 0x08 and
  // $7FEB gives 0x01, which makes 0x0108.
  const uint32_t vectors[][2] = {{0x7FE0, 0x0100}, {0x7FE4, 0x0104}, {0x7FEA, 0x0108}, {0x7FEE, 0x010C}};
  for (const auto& v : vectors)
    EXPECT_EQ(gsu_cpu_read_rom(c.g, v[0]) | gsu_cpu_read_rom(c.g, v[0] + 1) << 8, (int)v[1]) << v[0];
  // While the GSU owns RAM, a read gives back the caller's third argument.
  EXPECT_EQ(gsu_cpu_read_ram(c.g, 0x1234, 0x5A), 0x5A);
  gsu_cpu_write_ram(c.g, 0x1234, 0x77);
  EXPECT_EQ(c.ram[0x1234], 0x77) << "writes always land";
  // Clearing the two bits returns the game pak to the S-CPU even though GO is still set, and the
  // byte written meanwhile is there.
  gsu_write(c.g, 0x303A, 0x00);
  EXPECT_EQ(gsu_cpu_read_ram(c.g, 0x1234, 0x5A), 0x77);
  EXPECT_EQ(gsu_cpu_read_ram(c.g, 0x1234 + kRam, 0x5A), 0x77) << "masked";
}

// Banks $00-$3F hold 32 KB of ROM each, with the lower half mirroring the upper: $01:7FFF and
// $01:FFFF are both 0x8000 + 0x7FFF = 0xFFFF. Banks $40-$5F map ROM linearly, $70-$71 are RAM, and
// the other banks tried read 0.
TEST(Gsu, GsuBus) {
  Chip c;
  struct Case {
    uint32_t address;
    int expect; // a ROM offset, a RAM offset (+0x1000000), or -1 for 0
  } cases[] = {
      {0x008000, 0x0000},  {0x000000, 0x0000},  {0x017FFF, 0xFFFF}, {0x01FFFF, 0xFFFF},
      {0x3F8000, 0x1F8000}, {0x401234, 0x001234}, {0x5F8001, 0x1F8001},
      {0x700010, 0x1000010}, {0x711234, 0x1011234}, {0x600000, -1}, {0x720000, -1}, {0x800000, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.address);
    const uint8_t want = k.expect < 0 ? 0 : k.expect >= 0x1000000 ? c.ram[k.expect - 0x1000000] : c.rom[k.expect];
    EXPECT_EQ(gsu_bus_read(c.g, k.address), want);
  }
}

// A cost is the drop in budget across a call. Program bank 1 makes both $8000 and $0000 start at
// ROM offset 0x8000, so cached and uncached fetches read the same area.
TEST(Gsu, FetchCosts) {
  Chip c;
  c.g->r.pbr = 1;
  c.g->r.cbr = 0;
  int64_t before = c.g->r.budget;
  EXPECT_EQ(gsu_fetch(c.g, 0x8000), c.rom[0x8000]);
  EXPECT_EQ(before - c.g->r.budget, 6) << "outside the cache, slow";
  // Line 0 of the window at $0000 loads 16 bytes at 6 each, then costs 2.
  before = c.g->r.budget;
  // Asking for byte 3 still loads the whole line, so the cost is 96 clocks and not that of four
  // bytes.
  EXPECT_EQ(gsu_fetch(c.g, 0x0003), c.rom[0x8003]);
  EXPECT_EQ(before - c.g->r.budget, 16 * 6);
  before = c.g->r.budget;
  EXPECT_EQ(gsu_fetch(c.g, 0x000F), c.rom[0x800F]);
  EXPECT_EQ(before - c.g->r.budget, 2);
  c.g->r.clsr = 1;
  before = c.g->r.budget;
  // $0010 is the first byte of the next line, which is not loaded yet. At the fast clock the fill
  // costs 5 a byte, 80 in all.
  gsu_fetch(c.g, 0x0010);
  EXPECT_EQ(before - c.g->r.budget, 16 * 5);
}

TEST(Gsu, BuffersAndWaits) {
  Chip c;
  // The write goes into a buffer first. RAM keeps its old byte until the write's clocks are spent,
  // while gsu_peek_ram already sees the new one.
  gsu_ram_write(c.g, 0x0040, 0x99);
  EXPECT_EQ(gsu_peek_ram(c.g, 0x0040), 0x99) << "a pending write's byte";
  EXPECT_NE(c.ram[0x40], 0x99);
  int64_t before = c.g->r.budget;
  EXPECT_EQ(gsu_ram_read(c.g, 0x0040), 0x99) << "a RAM read waits for the write";
  EXPECT_EQ(before - c.g->r.budget, 6);
  EXPECT_EQ(c.ram[0x40], 0x99);

  // A fetch below bank $60 waits for the ROM buffer, at or above for the RAM buffer.
  struct Case {
    uint8_t bank;
    bool rom_pending;
    // The first 6 is the wait for the pending buffer and the second is the fetch itself. A fetch
    // that does not depend on the busy buffer pays just its own 6.
    int64_t cost;
  } cases[] = {{0x01, true, 6 + 6}, {0x01, false, 6}, {0x70, false, 6 + 6}, {0x70, true, 6}};
  for (const Case& k : cases) {
    // Bank and flag are folded into one number so that each case has its own trace: 3, 2, 224 and
    // 225.
    SCOPED_TRACE(k.bank * 2 + k.rom_pending);
    Chip d;
    d.g->r.pbr = k.bank;
    d.g->r.cbr = 0x0000;
    // False does not mean idle: a RAM write is pending instead, so exactly one buffer is busy in
    // each case.
    if (k.rom_pending) gsu_start_rom_load(d.g);
    else gsu_ram_write(d.g, 0x10, 1);
    before = d.g->r.budget;
    gsu_fetch(d.g, 0x8000);
    EXPECT_EQ(before - d.g->r.budget, k.cost);
  }

  // The ROM buffer byte comes from ROM-buffer bank:R14 once its countdown ends.
  Chip e;
  // Bank $40 maps ROM linearly, so R14 = $1234 is ROM offset 0x1234. Setting R14 starts the load,
  // which needs 6 clocks at the slow speed: after 5 it is still pending, and the sixth delivers
  // the byte.
  e.g->r.rombr = 0x40;
  gsu_set_register(e.g, 14, 0x1234);
  gsu_spend(e.g, 5);
  EXPECT_TRUE(e.g->r.sfr & GSU_SFR_R);
  gsu_spend(e.g, 1);
  EXPECT_FALSE(e.g->r.sfr & GSU_SFR_R);
  EXPECT_EQ(e.g->r.romByte, e.rom[0x1234]);
}

TEST(Gsu, RunLoopIdle) {
  Chip c;
  gsu_run(c.g, 1000);
  EXPECT_EQ(c.g->r.budget, 4) << "1000 = 166 units of 6, 4 left";
  // Six more clocks on the 4 left make 10, which is one unit and 4 left again.
  gsu_run(c.g, 1006);
  EXPECT_EQ(c.g->r.budget, 4);
  gsu_run(c.g, 1007);
  EXPECT_EQ(c.g->r.budget, 5) << "5 clocks carry over";
  // 13,000,000 idle clocks take two calls of at most 2,000,000 units.
  Chip d;
  gsu_run(d.g, 13000000);
  EXPECT_EQ(d.g->r.budget, 13000000 - 12000000);
  // The clock has not moved, so this call only works off the 1,000,000 clocks still owed: 166,666
  // units and 4 left.
  gsu_run(d.g, 13000000);
  EXPECT_EQ(d.g->r.budget, 4);
  // An earlier clock must not turn into a huge unsigned difference. The chip takes over the new
  // time and owes nothing.
  gsu_run(d.g, 500);
  EXPECT_EQ(d.g->r.lastClock, 500u);
  EXPECT_EQ(d.g->r.budget, 0) << "time went back";
}

TEST(Gsu, StartRunsThePipelineNopThenFetchesTheProgram) {
  Chip c;
  c.load({"iwt r3,#$BEEF", "stop"});
  c.start();
  EXPECT_TRUE(gsu_is_running(c.g));
  // One step executes the opcode already in the pipeline and fetches the next. R15 therefore runs
  // one ahead: 0xF3 came from $8000 and R15 is $8001.
  gsu_step(c.g);
  EXPECT_EQ(c.g->trace[1].opcode, 0x01) << "the pipeline's NOP first";
  EXPECT_EQ(c.g->fetchAddress, 0x018000u);
  EXPECT_EQ(c.g->r.pipeline, 0xF3);
  EXPECT_EQ(c.g->r.r[15].value, 0x8001);
  gsu_run(c.g, 100000);
  EXPECT_FALSE(gsu_is_running(c.g));
  EXPECT_EQ(c.g->r.r[3].value, 0xBEEF);
}

// WITH sets the B flag, which turns a following TO or FROM into a register move. The ALT prefixes
// come last, so the check at the end shows that the plain instructions after them clear the prefix
// flags.
TEST(Gsu, PrefixesSelectRegisters) {
  Chip c;
  c.load({"iwt r1,#$1234", "with r1", "to r5", "iwt r2,#$00F0", "with r7", "from r2", "alt1", "alt2",
          "alt3", "nop", "stop"});
  c.start();
  gsu_run(c.g, 100000);
  EXPECT_EQ(c.g->r.r[5].value, 0x1234) << "WITH then TO moves";
  EXPECT_EQ(c.g->r.r[7].value, 0x00F0) << "WITH then FROM: MOVES";
  EXPECT_EQ(c.g->r.sfr & (GSU_SFR_ALT1 | GSU_SFR_ALT2 | GSU_SFR_B), 0);
}

TEST(Gsu, StopRaisesTheIrqUnlessMasked) {
  for (bool masked : {false, true}) {
    SCOPED_TRACE(masked);
    Chip c;
    c.load({"nop", "stop"});
    gsu_write(c.g, 0x3037, masked ? 0x80 : 0x00);
    // 6000 is a whole number of 6-clock units, so the start has a round clock and no remainder to
    // account for.
    gsu_run(c.g, 6000);
    GsuRunLogEntry before[1];
    c.start();
    gsu_run(c.g, 100000);
    EXPECT_FALSE(gsu_is_running(c.g));
    EXPECT_EQ(gsu_irq_flag(c.g), masked ? 0 : 1);
    // Reading $3031 acknowledges the IRQ, so the flag and bit 15 must both be gone on the next
    // lines. With the mask set, neither was raised in the first place.
    EXPECT_EQ(gsu_read(c.g, 0x3031) & 0x80, masked ? 0 : 0x80);
    EXPECT_EQ(gsu_irq_flag(c.g), 0);
    EXPECT_EQ(gsu_read(c.g, 0x3031) & 0x80, 0);
    ASSERT_EQ(gsu_copy_run_log(before, 1), 1);
    EXPECT_EQ(before[0].startMaster, 6000u);
    EXPECT_EQ(before[0].pc24, 0x018000u);
    // The last call's clock minus what was left of its budget: three
    // fetches outside the cache after the start (the pipeline's NOP, the
    // program's NOP, STOP).
    EXPECT_EQ(before[0].stopMaster, 6000u + 3 * 6);
    EXPECT_GT(before[0].stopMaster, before[0].startMaster);
    // STOP leaves a NOP in the pipeline and no fetch address, which is the state the next start
    // begins from.
    EXPECT_EQ(c.g->r.pipeline, 0x01);
    EXPECT_EQ(c.g->fetchAddress, GSU_NO_FETCH);
  }
}

// The log is not tied to a chip, since gsu_copy_run_log takes none, so runs of earlier tests may
// be in it. 4097 starts push those out along with this test's first, made at 1000.
TEST(Gsu, RunLogKeepsTheNewest4096) {
  Chip c;
  c.load({"stop"});
  for (uint32_t i = 0; i < 4097; i++) {
    gsu_run(c.g, (uint64_t)i * 1000 + 1000);
    c.start();
  }
  std::vector<GsuRunLogEntry> log(5000);
  EXPECT_EQ(gsu_copy_run_log(log.data(), 5000), 4096);
  EXPECT_EQ(log[0].startMaster, 2000u) << "oldest first";
  EXPECT_EQ(log[4095].startMaster, 4097000u);
  // A short buffer gets the newest entries, still oldest first: 4095000, 4096000 and 4097000.
  EXPECT_EQ(gsu_copy_run_log(log.data(), 3), 3);
  EXPECT_EQ(log[2].startMaster, 4097000u);
  EXPECT_EQ(gsu_copy_run_log(log.data(), -1), 0);
  EXPECT_EQ(gsu_copy_run_log(log.data(), 0), 0);
}

int g_hits;
// The amount added comes through the user pointer, so the total also shows which registration
// fired.
void count_hit(SuperFx*, uint32_t, void* user) { g_hits += *(int*)user; }
void redirect_to_9000(SuperFx* g, uint32_t, void*) { gsu_hook_redirect(g, 0x9000); }

TEST(Gsu, PcHookTable) {
  Chip c;
  int one = 1, ten = 10;
  EXPECT_TRUE(gsu_set_pc_hook(c.g, 0x01018000, count_hit, &one)) << "masked to 24 bits";
  EXPECT_EQ(c.g->hooks[0].address, 0x018000u);
  EXPECT_TRUE(gsu_set_pc_hook(c.g, 0x018000, count_hit, &ten));
  EXPECT_EQ(c.g->hookCount, 1);
  EXPECT_EQ(c.g->hooks[0].user, &ten) << "replaced";
  // A null callback means removal. Removing an address that has no hook succeeds and adds no
  // entry.
  EXPECT_TRUE(gsu_set_pc_hook(c.g, 0x123456, nullptr, nullptr)) << "a new address without callback";
  EXPECT_EQ(c.g->hookCount, 1);
  for (uint32_t a = 1; a < 17; a++) gsu_set_pc_hook(c.g, a, count_hit, &one);
  EXPECT_EQ(c.g->hookCount, 17);
  EXPECT_EQ(c.g->hookCapacity, 32) << "8, 16, 32";
  // Removal moves the last entry into the freed slot, so the table does not keep its order.
  EXPECT_TRUE(gsu_set_pc_hook(c.g, 0x018000, nullptr, nullptr));
  EXPECT_EQ(c.g->hookCount, 16);
  EXPECT_EQ(c.g->hooks[0].address, 16u) << "the last entry fills the gap";
  gsu_clear_pc_hooks(c.g);
  EXPECT_EQ(c.g->hookCount, 0);
  EXPECT_FALSE(gsu_set_pc_hook(nullptr, 1, count_hit, &one));
}

TEST(Gsu, HookRedirectRefillsThePipeline) {
  Chip c;
  c.load({"nop", "stop"});
  // $01:9000 is ROM offset 0x8000 + 0x1000, which happens to equal the address within the bank.
  c.rom[0x9000] = 0xF4; // iwt r4,#$5678 at $01:9000, then stop
  c.rom[0x9001] = 0x78;
  c.rom[0x9002] = 0x56;
  c.rom[0x9003] = 0x00;
  ASSERT_TRUE(gsu_set_pc_hook(c.g, 0x018000, redirect_to_9000, nullptr));
  c.start();
  gsu_step(c.g); // the pipeline's NOP; the fetch address becomes $01:8000
  const uint64_t steps = c.g->steps;
  gsu_step(c.g); // the hook redirects instead of executing
  // A redirect spends the step on refilling the pipeline, so the count of executed steps stays put
  // and the opcode at $8000 never runs.
  EXPECT_EQ(c.g->steps, steps);
  EXPECT_EQ(c.g->r.pipeline, 0xF4);
  EXPECT_EQ(c.g->r.r[15].value, 0x9001);
  EXPECT_EQ(c.g->fetchAddress, 0x019000u);
  gsu_run(c.g, 100000);
  EXPECT_EQ(c.g->r.r[4].value, 0x5678);
}

TEST(Gsu, RegisterAccessForHooks) {
  Chip c;
  // Register numbers wrap at 16, so 19 means R3.
  gsu_set_register(c.g, 16 + 3, 0xAAAA);
  EXPECT_EQ(gsu_get_register(c.g, 3), 0xAAAA);
  EXPECT_EQ(gsu_get_register(c.g, 16 + 3), 0xAAAA);
  EXPECT_EQ(c.g->r.r[3].written, 0);
  gsu_set_register(c.g, 14, 0x10);
  EXPECT_TRUE(c.g->r.sfr & GSU_SFR_R);
  EXPECT_EQ(gsu_peek_ram(c.g, 0x0005), c.ram[5]);
  // The peek takes its bank from rambr: bank 1 and $0005 give RAM offset 0x10005.
  c.g->r.rambr = 1;
  EXPECT_EQ(gsu_peek_ram(c.g, 0x0005), c.ram[0x10005]);
}

std::vector<uint8_t> save(SuperFx* g) {
  std::vector<uint8_t> buf(GSU_REG_BLOCK_SIZE);
  StateStream s;
  state_stream_memory(&s, buf.data(), buf.size(), true);
  gsu_serialize(g, &s);
  EXPECT_FALSE(s.failed);
  return buf;
}

TEST(Gsu, StateRoundTripMidRun) {
  Chip c;
  c.load({"nop", "nop", "nop", "iwt r2,#$4321", "stop"});
  int one = 1;
  c.start();
  // These two steps run the pipeline's NOP and the program's first NOP, so the state is saved with
  // an opcode waiting in the pipeline.
  gsu_step(c.g);
  gsu_step(c.g);
  ASSERT_TRUE(gsu_is_running(c.g));
  const std::vector<uint8_t> block = save(c.g);

  Chip d;
  // The second chip needs the same program in its own ROM, because the block carries registers and
  // not game-pak contents.
  d.load({"nop", "nop", "nop", "iwt r2,#$4321", "stop"});
  StateStream s;
  state_stream_memory(&s, const_cast<uint8_t*>(block.data()), block.size(), false);
  gsu_serialize(d.g, &s);
  EXPECT_EQ(std::memcmp(&d.g->r, &c.g->r, GSU_REG_BLOCK_SIZE), 0);
  // The fetch address is not part of the block compared above, so the load has to restore it.
  // Without it the hook below would not fire.
  EXPECT_EQ(d.g->fetchAddress, c.g->fetchAddress);
  g_hits = 0;
  ASSERT_TRUE(gsu_set_pc_hook(d.g, d.g->fetchAddress, count_hit, &one));
  gsu_step(d.g);
  EXPECT_EQ(g_hits, 1) << "a hook at the opcode in the pipeline fires after a load";
  gsu_run(d.g, d.g->r.lastClock + 100000);
  EXPECT_EQ(d.g->r.r[2].value, 0x4321);

  // The dry run of a load touches nothing outside the block.
  Chip e;
  // These marker values would be overwritten by a real load, so finding them intact proves that
  // validation left them alone.
  e.g->fetchAddress = 0x123456;
  e.g->redirect = true;
  StateStream v;
  state_stream_validate(&v, block.data(), block.size(), nullptr);
  gsu_serialize(e.g, &v);
  EXPECT_FALSE(v.failed);
  EXPECT_EQ(e.g->fetchAddress, 0x123456u);
  EXPECT_TRUE(e.g->redirect);
}

// A state's owed clocks are outside input: a budget at either end of its
// range is kept within hours of clocks, and the runs after it neither wrap
// nor overflow (UBSan watches the arithmetic).
TEST(Gsu, LoadedBudgetAtTheEndsOfItsRange) {
  for (const int64_t budget : {INT64_MAX, INT64_MIN, GSU_BUDGET_LIMIT + 1}) {
    SCOPED_TRACE(budget);
    Chip c;
    c.load({"stop"});
    // The extreme value is set after loading the program and saved as it stands, so it is the load
    // that has to bring it into range.
    c.g->r.budget = budget;
    std::vector<uint8_t> block = save(c.g);
    Chip d;
    d.load({"stop"});
    StateStream s;
    state_stream_memory(&s, block.data(), block.size(), false);
    gsu_serialize(d.g, &s);
    EXPECT_LE(d.g->r.budget, GSU_BUDGET_LIMIT);
    EXPECT_GE(d.g->r.budget, -GSU_BUDGET_LIMIT);
    uint64_t t = d.g->r.lastClock;
    for (int i = 0; i < 4; ++i) gsu_run(d.g, t += 6363);
    // The largest possible clock gives the widest gap a run can see, and the budget must still end
    // within the limit.
    gsu_run(d.g, UINT64_MAX);
    EXPECT_LE(d.g->r.budget, GSU_BUDGET_LIMIT);
  }
}

// A start drops the idle clocks below one unit and any debt: the program
// begins at the write.
TEST(Gsu, StartBeginsAtTheWrite) {
  for (int64_t left : {5, -40}) {
    SCOPED_TRACE(left);
    Chip c;
    c.load({"stop"});
    gsu_run(c.g, 1000);
    // 5 stands for idle clocks short of a unit and -40 for debt. Either would shift the stop time
    // if the start kept it.
    c.g->r.budget = left;
    c.start();
    EXPECT_EQ(c.g->r.budget, 0);
    gsu_run(c.g, 2000);
    GsuRunLogEntry e[1];
    ASSERT_EQ(gsu_copy_run_log(e, 1), 1);
    // Two fetches outside the cache, the pipeline's NOP and STOP, make 12 clocks.
    EXPECT_EQ(e[0].stopMaster - e[0].startMaster, 2u * 6);
  }
}

TEST(Gsu, RebaseClock) {
  Chip c;
  gsu_run(c.g, 1000);
  // The 4 clocks left over from the first run are dropped with the old time base.
  gsu_rebase_clock(c.g, 10000000000ull);
  EXPECT_EQ(c.g->r.lastClock, 10000000000ull);
  EXPECT_EQ(c.g->r.budget, 0);
  gsu_reset(c.g);
  gsu_rebase_clock(c.g, 10000000000ull);
  // Six clocks after the new base are exactly one unit, so nothing is left. Without the rebase the
  // chip would owe ten billion clocks.
  gsu_run(c.g, 10000000006ull);
  EXPECT_EQ(c.g->r.budget, 0) << "owes only the time since the rebase";
}

// Each call must accept a null chip. The RAM read still returns the caller's fallback byte, and
// the other queries give 0 or false.
TEST(Gsu, NullObject) {
  EXPECT_EQ(gsu_read(nullptr, 0x3030), 0);
  gsu_write(nullptr, 0x301F, 0);
  gsu_run(nullptr, 100);
  EXPECT_EQ(gsu_cpu_read_ram(nullptr, 0, 0x5A), 0x5A);
  EXPECT_EQ(gsu_irq_flag(nullptr), 0);
  EXPECT_FALSE(gsu_is_running(nullptr));
}

}  // namespace
