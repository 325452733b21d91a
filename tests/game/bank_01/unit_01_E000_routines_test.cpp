// The sprite list's loop, the reset of sprites 64-127 and the tile build of
// $01:E6B2-$E810 on the execution core's fake machine: the list at $07:EB44,
// the masks at $01:E73D and the command list at $01:E95E are written into
// the fake cartridge, $00:9776 runs natively on the flag array at $0EA8, and
// the loop is entered as $E634 leaves it: the return address, then the D word
// and the DB byte on the stack. The console tests run the tile build against
// the interpreter.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint16_t kD = 0x1CAE;

struct Object {
  uint8_t row, col, flag, tile, attr;
};

// The window: columns [first_col, end_col), rows [first_row, end_row), the
// origins and the pixel offsets.
struct Window {
  uint8_t first_col, end_col, first_row, end_row, col0, row0;
  uint16_t dx, dy;
};

void list(const std::vector<Object>& objects, uint8_t end = 0x80) {
  uint32_t at = 0x07EB44;
  for (const Object& o : objects)
    for (uint8_t b : {o.row, o.col, o.flag, o.tile, o.attr}) rom(at++) = b;
  rom(at) = end;
}

// The loop's entry as $E634 makes it, D = d: return $8002, then the caller's
// D $4321 and DB $7E pushed; DB = $07, X = Y = 0, the high-table counters 0.
void enter_loop(const Window& w, uint16_t d = kD) {
  reset_machine();
  g_cpu.pb = 0x01;
  rh_unpack_p(&g_cpu, kM1X0);
  const uint8_t masks[4] = {0xFC, 0xF3, 0xCF, 0x3F};
  for (uint32_t i = 0; i < 4; i++) rom(0x01E73D + i) = masks[i];
  g_ram[0x01F0] = 0x80;
  g_ram[0x01EF] = 0x02;
  g_ram[0x01EE] = 0x43;
  g_ram[0x01ED] = 0x21;
  g_ram[0x01EC] = 0x7E;
  g_cpu.s = 0x01EB;
  g_cpu.entry_kind = ENTRY_DISPATCH;
  g_cpu.db = 0x07;
  g_cpu.d = d;
  g_cpu.x = 0;
  g_cpu.y = 0;
  set_ram_word(d + 0x02, w.dx);
  set_ram_word(d + 0x04, w.dy);
  g_ram[d + 0x06] = w.first_col;
  g_ram[d + 0x07] = w.end_col;
  g_ram[d + 0x08] = w.first_row;
  g_ram[d + 0x09] = w.end_row;
  g_ram[d + 0x0A] = w.col0;
  g_ram[d + 0x0B] = w.row0;
  for (uint32_t o = 0x0E; o < 0x12; o++) g_ram[d + o] = 0;
  for (uint32_t i = 0; i < 0x100; i++) g_ram[0x0D00 + i] = 0x01;
  for (uint32_t i = 0; i < 0x10; i++) g_ram[0x0E10 + i] = 0xFF;
}

int32_t run_loop() { return bank_01_E6B2_M1X0(&g_cpu); }

const Window kWide = {0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0x0000, 0x0000};

TEST(Unit01_E000Routines, AnEndFirstWritesNothingAndPullsDbAndD) {
  enter_loop(kWide);
  list({});
  g_cpu.y = 0x0123;
  EXPECT_EQ(run_loop(), 0);
  for (uint32_t i = 0; i < 0x100; i++) ASSERT_EQ(g_ram[0x0D00 + i], 0x01) << i;
  EXPECT_EQ(g_cpu.y, 0x0123);
  EXPECT_EQ(ram_word(kD + 0x0E), 0);
  EXPECT_EQ(ram_word(kD + 0x10), 0);
  EXPECT_EQ(g_cpu.db, 0x7E);
  EXPECT_EQ(g_cpu.d, 0x4321);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x80);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

TEST(Unit01_E000Routines, TheWindowShowsItsFirstRowsAndColumnsOnly) {
  const Window w = {0x02, 0x05, 0x03, 0x06, 0x00, 0x00, 0x0000, 0x0000};
  enter_loop(w);
  list({{0x03, 0x02, 0, 0x11, 0x21},
        {0x06, 0x03, 0, 0x12, 0x22},
        {0x04, 0x05, 0, 0x13, 0x23},
        {0x05, 0x04, 0, 0x14, 0x24},
        {0x02, 0x03, 0, 0x15, 0x25}});
  EXPECT_EQ(run_loop(), 0);
  EXPECT_EQ(g_cpu.y, 8) << "two entries";
  EXPECT_EQ(g_ram[0x0D02], 0x11);
  EXPECT_EQ(g_ram[0x0D03], 0x21);
  EXPECT_EQ(g_ram[0x0D06], 0x14);
  EXPECT_EQ(g_ram[0x0D07], 0x24);
  EXPECT_EQ(g_ram[0x0D08], 0x01);
  EXPECT_EQ(g_cpu.x, 25) << "the end record";
  EXPECT_EQ(g_ram[kD + 0x10], 2);
}

TEST(Unit01_E000Routines, RowSevenFIsARecordAndTheEndIsBitSeven) {
  for (uint8_t end : {0x80, 0xFF}) {
    const Window w = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x0000, 0x0000};
    enter_loop(w);
    list({{0x7F, 0xFE, 0, 0x31, 0x41}}, end);
    EXPECT_EQ(run_loop(), 0);
    EXPECT_EQ(g_cpu.y, 4);
    EXPECT_EQ(g_ram[0x0D02], 0x31);
    EXPECT_EQ(g_cpu.a & 0xFF, end);
  }
}

TEST(Unit01_E000Routines, AFlagNumberShowsTheRecordOnlyWhenItsFlagIsSet) {
  enter_loop(kWide);
  list({{1, 1, 0, 0x51, 0}, {1, 2, 0x0B, 0x52, 0}, {1, 3, 0x0C, 0x53, 0}});
  // $00:9776's mask words as the listing's stand-in gives them: bit b at
  // $97FB + 2 x (7 - b), bit b in the low byte, bit 7 - b in the high byte.
  for (uint32_t b = 0; b < 8; b++) rom_word(0x0097FB + 2 * (7 - b), (uint16_t)(1u << b | 1u << (15 - b)));
  g_ram[0x0EA8 + 1] = 0x08;  // flag $0B set, $0C clear
  EXPECT_EQ(run_loop(), 0);
  EXPECT_EQ(g_cpu.y, 8);
  EXPECT_EQ(g_ram[0x0D02], 0x51);
  EXPECT_EQ(g_ram[0x0D06], 0x52);
  int jsl_frames = 0;
  for (const Mark& m : g_marks) jsl_frames += m.func.rfind("bank_00_9776", 0) == 0;
  EXPECT_GT(jsl_frames, 0) << "the flag test ran natively";
}

TEST(Unit01_E000Routines, PositionsWrapAndKeepTheirLowBits) {
  struct Case {
    Window w;
    Object o;
    uint8_t x, y, hi;
  } cases[] = {
      // y: (1 - 0) x 16 + $0113 = $0123 -> $23; x below 256: mask of position 0.
      {{0, 0x40, 0, 0x40, 0, 0, 0x0004, 0x0113}, {1, 2, 0, 0x61, 0x71}, 0x24, 0x23, 0xFC},
      // x 256-511: low byte stored, the high-table byte kept.
      {{0, 0x40, 0, 0x40, 0, 0, 0x00F8, 0x0000}, {0, 1, 0, 0x62, 0x72}, 0x08, 0x00, 0xFF},
      // one row above the origin: $F0; three columns left: $1D0 -> $D0, high bits kept.
      {{0, 0x40, 0, 0x40, 5, 5, 0x0000, 0x0000}, {4, 2, 0, 0x63, 0x73}, 0xD0, 0xF0, 0xFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.o.tile));
    enter_loop(k.w);
    list({k.o});
    EXPECT_EQ(run_loop(), 0);
    EXPECT_EQ(g_ram[0x0D00], k.x);
    EXPECT_EQ(g_ram[0x0D01], k.y);
    EXPECT_EQ(g_ram[0x0D02], k.o.tile);
    EXPECT_EQ(g_ram[0x0D03], k.o.attr);
    EXPECT_EQ(g_ram[0x0E10], k.hi);
  }
}

TEST(Unit01_E000Routines, EveryFourthEntryMovesToTheNextHighTableBytePastTheEnd) {
  enter_loop(kWide);
  std::vector<Object> objects;
  for (int i = 0; i < 70; i++) objects.push_back({(uint8_t)(i % 8), (uint8_t)(i / 8), 0, (uint8_t)i, 0});
  list(objects);
  g_ram[0x0E20] = 0xFF;
  g_ram[0x0E21] = 0xFF;
  EXPECT_EQ(run_loop(), 0);
  EXPECT_EQ(g_cpu.y, 70 * 4);
  EXPECT_EQ(ram_word(kD + 0x0E), 70 / 4);
  EXPECT_EQ(ram_word(kD + 0x10), 70 % 4);
  EXPECT_EQ(g_ram[0x0E16], 69) << "entry 69's tile lies past $0DFF";
  EXPECT_EQ(g_ram[0x0E20], 0x00) << "entries 64-67 in the byte past $0E1F";
  EXPECT_EQ(g_ram[0x0E21], 0xF0) << "entries 68 and 69";
}

// The branches back to $E6B2 and $E6D9 stay inside the function: one frame
// for the whole list, no tail jump, no second frame of its own.
int g_deepest = 0;

TEST(Unit01_E000Routines, TheLoopRunsInsideOneFunction) {
  enter_loop(kWide);
  g_deepest = 0;
  cpu_insn_callback = [](CpuState* c) {
    mark_boundary(c);
    g_deepest = std::max(g_deepest, (int)recomp_stack_depth());
  };
  list({{1, 1, 0, 1, 0}, {1, 2, 0, 2, 0}, {0x50, 1, 0, 3, 0}, {1, 3, 0, 4, 0}});
  EXPECT_EQ(run_loop(), 0);
  EXPECT_EQ(g_cpu.y, 12);
  int loop_heads = 0;
  for (size_t i = 0; i < g_marks.size(); i++) {
    EXPECT_EQ(g_marks[i].func, "bank_01_E6B2_M1X0") << i;
    loop_heads += g_fake->insn_pcs[i] == 0xE6B2;
  }
  EXPECT_EQ(loop_heads, 5);
  EXPECT_EQ(g_deepest, 1) << "no frame beside the loop's own";
  EXPECT_TRUE(calls_of("tier_down").empty());
}

TEST(Unit01_E000Routines, TheDirectPageHandsOverAtTheIoWindow) {
  // D = $1FEF: the 16-bit read of dp $10 touches $1FFF and $2000.
  for (auto [d, tier] : {std::pair{0x1FEE, -1L}, {0x1FEF, 0xE71DL}}) {
    SCOPED_TRACE(d);
    enter_loop(kWide, (uint16_t)d);
    list({{1, 1, 0, 1, 0}});
    run_loop();
    EXPECT_EQ(tier_pc(), tier);
  }
}

TEST(Unit01_E000Routines, TheResetFillsTheUpperHalf) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = 0x07;
  rh_unpack_p(&g_cpu, kM1X0);
  ASSERT_EQ(call_jsr(bank_01_E741_M1X0), 0);
  for (uint32_t i = 0; i < 0x100; i++) ASSERT_EQ(g_ram[0x0D00 + i], 0x01) << i;
  for (uint32_t i = 0; i < 0x10; i++) ASSERT_EQ(g_ram[0x0E10 + i], 0xFF) << i;
  EXPECT_EQ(g_ram[0x0E20], 0x00);
  EXPECT_EQ(g_cpu.x, 0x0010);
  EXPECT_EQ(g_cpu.y, 0);
  EXPECT_EQ(g_cpu.a, 0xFFFF);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_z, 1);
}

TEST(Unit01_E000Routines, TheTileBuildHandsOverAtThePortOrTheDirectPage) {
  struct Case {
    uint8_t db, map, first;
    long tier;
  } cases[] = {
      {0x01, 0x00, 0x05, 0xE77E}, {0x81, 0x00, 0xFF, 0xE77E}, {0x7E, 0x00, 0x05, 0xE797},
      {0x7E, 0x00, 0xFF, 0xE7D2}, {0x01, 0x03, 0x05, -1},     {0x7E, 0x03, 0x05, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(k.db) << " " << int(k.map));
    reset_machine();
    g_cpu.pb = 0x01;
    g_cpu.db = k.db;
    g_cpu.d = 0x0042;
    rh_unpack_p(&g_cpu, kM1X0 | 0xC3);
    rom(0x01E95E) = k.first;
    g_ram[0x0E91] = k.map;
    g_cpu.x = 0x1234;
    g_cpu.y = 0x5678;
    std::vector<uint8_t> before(g_ram, g_ram + 0x20000);
    call_jsr(bank_01_E76B_M1X0);
    EXPECT_EQ(tier_pc(), k.tier);
    if (k.tier == -1) {
      EXPECT_EQ(g_cpu.p, kM1X0 | 0xC3);
      EXPECT_EQ(g_cpu.db, k.db);
      EXPECT_EQ(g_cpu.d, 0x0042);
      EXPECT_EQ(g_cpu.x, 0x1234);
      EXPECT_EQ(g_cpu.y, 0x5678);
      for (uint32_t a = 0x0200; a < 0x20000; a++) ASSERT_EQ(g_ram[a], before[a]) << std::hex << a;
    }
  }
}

TEST(Unit01_E000Routines, TheSecondTileBuildAlwaysHandsOverAtThePort) {
  for (uint8_t p : {kM0X0, kM1X0}) {
    SCOPED_TRACE(int(p));
    reset_machine();
    g_cpu.pb = 0x01;
    g_cpu.db = 0x7E;
    rh_unpack_p(&g_cpu, p);
    g_fake->on_tier_down = [](CpuState* c) {
      EXPECT_EQ(c->db, 0x04);
      EXPECT_EQ(c->flag_m, 1) << "A is 8 bits first";
      EXPECT_EQ(c->a & 0xFF, 0x04);
    };
    call_jsr(bank_01_E7F5_M0X0);
    EXPECT_EQ(tier_pc(), 0xE7FB);
  }
}

}  // namespace
