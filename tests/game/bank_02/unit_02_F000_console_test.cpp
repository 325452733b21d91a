// The routines of $02:F000-$F7FF on the console core, entered from a JSR
// caller in bank $02 (the display load $F0F5 from a JSL caller): the handler
// call through the jump table and the hand-overs of the transfer start and
// the display load asserted on the machine the runs leave, and every
// scenario's native runs compared with interpreted ones at every boundary,
// with DB $02 and $7E, the entry S on both sides of the stack guard (the
// console's bank-$00 $6000 area is not RAM: the upper end is left to the
// fake machine) and the stream reads on both sides of bank $0C's I/O window.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

constexpr uint8_t kM1X1 = 0x30;

// The object arrays of bank $7E, byte x of the array at $7E:array.
uint8_t& obj(uint16_t array, uint8_t x) { return g_ram[array + x]; }

// An object with every field of the sprite table set.
void object(uint8_t x, uint8_t flags, uint8_t slot, uint8_t v) {
  obj(0xC240, x) = flags;
  obj(0xC260, x) = slot;
  obj(0xC280, x) = (uint8_t)(0x10 + slot);
  obj(0xC2A0, x) = (uint8_t)(0x80 - slot);
  obj(0xC2C0, x) = 0xFA;
  obj(0xC2E0, x) = v;
  obj(0xC300, x) = 0x0B;
  obj(0xC320, x) = 0x05;
}

// The mask tables as DB $7E reads them (DB $02 reads the image's).
void ram_masks() {
  for (uint16_t t : {0xF53D, 0xF57F, 0xF59F, 0xF5BF})
    for (int i = 0; i < 4; i++) g_ram[t + i] = (uint8_t)(0x81 << i | i);
}

Scenario f000(std::string_view name, uint32_t target, uint8_t db, std::function<void()> setup) {
  return jsr_scenario(name, target, kM1X1, db, [setup] {
    ram_masks();
    fill(0x0C00, 0x220, 0x3C);
    setup();
  });
}

// ---------------------------------------------------------------- values

// Handler k of the table: entry 2 and entry $90 name two handlers that mark
// a byte each.
void handlers() {
  set_rom(0x02F5DF, {0xE0, 0xF7});
  set_rom(0x02F6FB, {0xE8, 0xF7});
  set_rom(0x02F7E0, {0xA9, 0x5A, 0x8D, 0xF5, 0x0A, 0x60});  // LDA #$5A; STA $0AF5; RTS
  set_rom(0x02F7E8, {0xA9, 0xA5, 0x8D, 0xF6, 0x0A, 0x60});  // LDA #$A5; STA $0AF6; RTS
}

TEST(Unit02_F000Console, TheHandlerCallRunsTheChosenHandlerAndComesBack) {
  struct Case {
    uint8_t enable, k;
    uint8_t f5, f6;
  } cases[] = {{1, 2, 0x5A, 0}, {1, 0x90, 0, 0xA5}, {0, 2, 0, 0}, {1, 3, 0, 0}, {1, 0x82, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.enable) << " " << int(c.k));
    Scenario k = jsr_scenario("F5C3 " + hex(c.k), 0x02F5C3, kM1X1 | 0x41, 0x02, [c] {
      handlers();
      g_ram[0x0AE2] = c.enable;
      g_ram[0x0AEE] = c.k;
      g_ram[0x0AF5] = g_ram[0x0AF6] = 0;
    });
    run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[0x0AF5], c.f5);
    EXPECT_EQ(g_ram[0x0AF6], c.f6);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.p, kM1X1 | 0x41) << "P as at entry";
    EXPECT_EQ(g_cpu.pb, 0x02);
  }
}

// With DB $02 the store to OAMADDL/OAMADDH goes to the interpreter; with DB
// $7E it reaches work RAM, and the block move puts the parameter block onto
// channel 0's registers in the interpreter.
TEST(Unit02_F000Console, TheTransferStartReturnsThroughTheInterpreter) {
  for (uint8_t db : {0x02, 0x7E}) {
    SCOPED_TRACE(int(db));
    Scenario k = f000("F0C0", 0x02F0C0, db, [] {
      g_ram[0x2102] = g_ram[0x2103] = 0x77;
      set_regs(0x1111, 0x0022, 0x0033);
    });
    run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_cpu.x, 0x22);
    EXPECT_EQ(g_cpu.y, 0x33);
    EXPECT_EQ(g_cpu.p, kM1X1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_ram[0x2102], db == 0x7E ? 0 : 0x77);
    EXPECT_EQ(g_ram[0x2103], db == 0x7E ? 0 : 0x77);
  }
}

TEST(Unit02_F000Console, TheDisplayLoadLeavesBankAndPageForItsCaller) {
  for (uint8_t enable : {0, 1}) {
    SCOPED_TRACE(int(enable));
    Scenario k = jsr_scenario("F0F5", 0x02F0F5, 0x20, 0x7E, [enable] {
      g_ram[0x0AE2] = enable;
      g_ram[0x0AF0] = 1;
      g_ram[0x0AF1] = 0x12;
      g_ram[0x0AF3] = 0x34;
      set_regs(0xABCD, 0x1234, 0x5678);
    }, 0x0400);
    k.call = true;
    k.stub = 0x008000;
    run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_cpu.d, 0x0A00);
    EXPECT_EQ(g_cpu.db, 0x02);
    EXPECT_EQ(g_cpu.y, 0x0078);
    EXPECT_EQ(g_cpu.p, 0x20);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    if (enable) {
      ASSERT_NE(machine_rom(0x02F11E), nullptr);
      EXPECT_EQ(g_cpu.a & 0xFF, *machine_rom(0x02F11E)) << "the OBSEL byte of layout 1";
      EXPECT_EQ(g_cpu.x, 1);
    } else {
      EXPECT_EQ(g_cpu.a, 0xAB00);
      EXPECT_EQ(g_cpu.x, 0x0034);
    }
  }
}

// ---------------------------------------------------------------- differential

void sprite_updates(std::vector<Scenario>& t) {
  struct Case {
    uint8_t flags, slot, v, layout;
  } cases[] = {{0x00, 5, 3, 1},   {0x20, 127, 3, 1}, {0x40, 5, 3, 1}, {0x40, 200, 4, 2},
               {0x40, 63, 3, 0},  {0x60, 13, 4, 0},  {0xE0, 0, 0xFF, 7}, {0x80, 0x7F, 1, 1}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = f000("F483 " + hex(c.flags) + " " + hex(c.slot), 0x02F483, db, [c] {
        object(6, c.flags, c.slot, c.v);
        g_ram[0x0AF0] = c.layout;
        set_regs(0x4455, 0x0006, 0x0077);
      });
      k.tier = -1;
      t.push_back(k);
    }
  // The helpers entered on their own.
  for (uint8_t db : {0x02, 0x7E})
    for (uint32_t entry : {0x02F4AB, 0x02F541, 0x02F583, 0x02F5A3})
      for (uint8_t slot : {0, 5, 0x7F, 0xFF}) {
        Scenario k = f000(hex(entry) + " " + hex(slot), entry, db, [slot] {
          object(0x1F, 0x60, slot, 3);
          g_ram[0x0AF0] = 1;
          set_regs(0x8899, 0x001F, 0x00AA);
        });
        k.tier = -1;
        t.push_back(k);
      }
}

void stream_steps(std::vector<Scenario>& t) {
  struct Case {
    uint16_t offset;
    uint8_t b0;
    long tier;
  } cases[] = {{0x0010, 0x85, -1},        {0x0010, 0xFF, -1},       {0x0010, 0x7F, -1},
               {0xFFFE, 0x80, -1},        {0x34B2, 0x01, -1},       {0x34B3, 0x01, 0x02F21C},
               {0x34B4, 0x01, 0x02F216}, {0x74B3, 0x01, 0x02F216}, {0x74B4, 0x90, -1}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = f000("F1FE " + hex(c.offset) + " " + hex(c.b0), 0x02F1FE, db, [c] {
        const uint32_t at = 0x0BEB4C + c.offset;
        if ((at & 0xFFFF) >= 0x8000) set_rom(at, {c.b0});
        if (((at + 1) & 0xFFFF) >= 0x8000) set_rom(at + 1, {0x21});
        obj(0xC3C0, 3) = (uint8_t)c.offset;
        obj(0xC3E0, 3) = (uint8_t)(c.offset >> 8);
        obj(0xC360, 3) = 0x99;
        obj(0xC380, 3) = 0x99;
        set_regs(0x0000, 0x0003, 0x0044);
      });
      k.tier = c.tier;
      t.push_back(k);
    }
}

void display_routines(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x3F, 0x40, 0x7E}) {
    Scenario k = f000("F0C0", 0x02F0C0, db, [] { set_regs(0x1111, 0x0022, 0x0033); });
    k.tier = db & 0x40 ? 0x02F0D1 : 0x02F0C5;
    t.push_back(k);
  }
  for (uint8_t db : {0x02, 0x7E})
    for (uint8_t enable : {0, 1}) {
      Scenario k = jsr_scenario("F0F5 " + hex(enable), 0x02F0F5, 0x20, db, [enable] {
        g_ram[0x0AE2] = enable;
        g_ram[0x0AF0] = 2;
        g_ram[0x0AF1] = 0x12;
        g_ram[0x0AF3] = 0x34;
        set_regs(0xABCD, 0x1234, 0x5678);
      }, 0x0401);
      k.call = true;
      k.stub = 0x008000;
      k.tier = enable ? 0x02F105 : -1;
      t.push_back(k);
    }
  struct Case {
    uint8_t enable, k;
  } cases[] = {{0, 2}, {1, 2}, {1, 3}, {1, 0x82}, {1, 0x83}, {1, 0x90}, {1, 0xFF}, {1, 0}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = jsr_scenario("F5C3 " + hex(c.enable) + " " + hex(c.k), 0x02F5C3, kM1X1, db, [c] {
        handlers();
        g_ram[0x0AE2] = c.enable;
        g_ram[0x0AEE] = c.k;
        set_regs(0x0000, 0x0011, 0x0022);
      });
      const bool calls = c.enable && (uint8_t)(c.k - 3) >= 0x80;
      k.tier = calls ? 0x0097D9 : -1;
      t.push_back(k);
    }
}

void stack_guards(std::vector<Scenario>& t) {
  for (uint32_t entry : {0x02F0C0, 0x02F1FE, 0x02F483, 0x02F4AB, 0x02F541, 0x02F583, 0x02F5A3, 0x02F5C3})
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      Scenario k = f000(hex(entry) + " s " + hex(s), entry, 0x7E, [] {
        object(2, 0x40, 9, 3);
        set_regs(0x0000, 0x0002, 0x0000);
      });
      k.s = s;
      k.tier = s == 0x1FFD ? (long)entry : entry == 0x02F0C0 ? 0x02F0D1 : -1;
      t.push_back(k);
    }
}

TEST(Unit02_F000Console, TheSpriteUpdatesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  sprite_updates(t);
  check_all(GAME_LISTING_IMAGE, t, 1500);
}

TEST(Unit02_F000Console, TheStreamStepAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  stream_steps(t);
  check_all(GAME_LISTING_IMAGE, t, 400);
}

TEST(Unit02_F000Console, TheDisplayRoutinesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  display_routines(t);
  check_all(GAME_LISTING_IMAGE, t, 150);
}

TEST(Unit02_F000Console, TheStackGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

}  // namespace
