// Differential runs of the functions of $00:B800-$CFFF through the harness
// (tests/game/harness.h): interpreted only against native, under the bridge's
// bounce owner with a deadline at every native boundary, and called directly
// without an owner. Every function, the hand-overs, the register windows on
// both sides of each guard, and the stack on both sides of $1FFB and $6004.
// A last test follows the three-slot load without an owner, where the
// callee's hand-over returns and the caller goes on natively.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game_functions.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/console_link.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/game/harness.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace {

using namespace harness;

constexpr uint8_t kM0X0 = 0x00, kM1X0 = 0x20, kM1X1 = 0x30;
// Deadline cuts per PC in the scenarios that run the header loop through a
// caller (the loop's every pass is cut in "header ffff").
constexpr uint32_t kLoopCuts = 3;

struct Table {
  std::vector<Scenario> s;
  std::deque<std::string> names;  // the scenarios keep pointers to these

  Scenario& add(std::string name, uint32_t target, uint8_t p, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, false, p, std::move(setup)});
    return s.back();
  }
};

void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
uint16_t sram_word(uint16_t off) { return (uint16_t)(g_sram[off] | g_sram[off + 1] << 8); }
void set_sram_word(uint16_t off, uint16_t v) {
  g_sram[off] = (uint8_t)v;
  g_sram[off + 1] = (uint8_t)(v >> 8);
}
std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// A slot that reads back ("VH0!", the chained-carry checksum, 451 words), or
// one spoilt in its data, its checksum or its signature.
enum class Slot { Good, Data, Sum, Sign };
void write_slot(unsigned n, uint8_t seed, Slot how = Slot::Good) {
  const uint16_t base = (uint16_t)(n * 908);
  for (unsigned i = 0; i < 902; i++) g_sram[base + 6 + i] = (uint8_t)(seed + 29 * i);
  uint32_t sum = 0, c = 0;
  for (unsigned i = 0; i < 451; i++) {
    uint32_t t = sum + sram_word((uint16_t)(base + 6 + 2 * i)) + c;
    c = t >> 16;
    sum = t & 0xFFFF;
  }
  set_sram_word(base, 0x4856);
  set_sram_word(base + 2, 0x2130);
  set_sram_word(base + 4, (uint16_t)sum);
  if (how == Slot::Data) g_sram[base + 500] ^= 0x04;
  if (how == Slot::Sum) g_sram[base + 5] ^= 0x01;
  if (how == Slot::Sign) g_sram[base + 2] ^= 0x20;
}

// The stack on both sides of the window $1FFB-$6004 at every push, pull and
// call of a routine whose stack reaches `depth` bytes below the stub's S.
void stack_sweep(Table& t, const std::string& what, uint32_t target, uint8_t p, std::function<void()> setup,
                 uint16_t depth) {
  for (uint16_t s = 0x1FFC; s <= 0x1FFF; s++) t.add(what + " s " + hex(s), target, p, setup).s = s;
  for (uint16_t s = 0x6006; s <= 0x6006 + depth; s++) {
    Scenario& k = t.add(what + " s " + hex(s), target, p, setup);
    k.s = s;
    k.sram = Sram::HiRom;
  }
}

// ---------------------------------------------------------------- $B800-$C7FF

void small_routines(Table& t) {
  for (uint8_t p : {kM0X0, kM1X0, (uint8_t)(kM0X0 | 0xC3), (uint8_t)(kM1X0 | 0x82)}) {
    t.add("store 2D p " + hex(p), 0x00B908, p, [] { set_regs(0x9911, 0x0022, 0x0033); }).tier = -1;
  }
  t.add("store 2C", 0x00B912, 0x41, [] { set_regs(0x9911, 0x0022, 0x0033); }).tier = -1;
  stack_sweep(t, "store 2C", 0x00B912, kM0X0, [] {}, 3);

  struct Upload {
    uint16_t d, x;
    uint8_t db;
    long tier;
  } uploads[] = {{0x0000, 0x00, 0x7E, -1}, {0x0000, 0x0C, 0x7E, -1}, {0x0000, 0xFF, 0x7E, -1},
                 {0x0100, 0x0B, 0x7F, -1}, {0x2100, 0x00, 0x7E, 0xBC49}, {0x0000, 0x10, 0x00, -1},
                 {0x1FDF, 0x00, 0x7E, 0xBC49}, {0x1FDE, 0x00, 0x7E, 0xBC4E}};
  for (const Upload& u : uploads) {
    Scenario& k = t.add("upload d " + hex(u.d) + " x " + hex(u.x) + " db " + hex(u.db), 0x00BC49, kM1X1, [u] {
      fill(0xD7F0, 0x120, 0x33);
      fill(0x1D7F0, 0x120, 0x71);
      set_regs(0x1277, u.x, 0);
    });
    k.d = u.d, k.db = u.db, k.tier = u.tier;
  }
  t.add("set-up BD64", 0x00BD64, kM0X0, [] { set_regs(1, 2, 3); }).tier = 0xBD73;

  struct Dec {
    uint16_t d, x, value;
    long tier;
  } decs[] = {{0x0000, 0x0100, 0x0000, -1},   {0x0000, 0x0100, 0x0001, -1},   {0x0001, 0x0100, 0x8000, -1},
              {0x0000, 0x1FFE, 0x0000, -1},   {0x0000, 0x1FFF, 0x0000, 0xC20B}, {0x0000, 0x2000, 0x0000, 0xC20B},
              {0x0000, 0xFFFF, 0x0000, 0xC20B}, {0x1000, 0x5000, 0x0000, -1}};
  for (const Dec& c : decs) {
    Scenario& k = t.add("decrement d " + hex(c.d) + " x " + hex(c.x), 0x00C20B, kM0X0, [c] {
      word((uint16_t)(c.d + c.x), c.value);
      set_regs(0x1111, c.x, 0x2222);
    });
    k.d = c.d, k.tier = c.tier;
  }

  // The thirteen passes (each calls the fill natively); the carry chained
  // through a carry out of Y.
  for (uint16_t y : {0x0C00, 0xFF00}) {
    Scenario& k = t.add("clear y " + hex(y), 0x00C54B, kM0X0, [y] {
      fill(0x0B00, 0x400, 0x5D);
      fill(0xFF00, 0x100, 0x5D);
      fill(0x10000, 0x200, 0x17);
      set_regs(0x4321, 0x9999, y);
    });
    k.tier = -1;
  }
  t.add("set-up C604", 0x00C604, kM0X0, [] { word(0x3007, 0x7777); }).tier = 0xC5C5;

  struct Bit7 {
    uint16_t a, x;
    uint8_t db;
    long tier;
  } bit7s[] = {{0x0040, 0x0300, 0x7E, -1},
               {0x0080, 0x0300, 0x7E, 0xC739},
               {0x00FF, 0x2100, 0x00, 0xC731},
               {0x0080, 0x2100, 0x7E, 0xC739}};
  for (const Bit7& b : bit7s) {
    Scenario& k = t.add("bit 7 a " + hex(b.a) + " x " + hex(b.x) + " db " + hex(b.db), 0x00C729, kM0X0,
                        [b] { set_regs(b.a, b.x, 0x1299); });
    k.db = b.db, k.tier = b.tier;
  }
  for (uint8_t v : {0xFF, 0x3F, 0x80}) {
    t.add("clear bits " + hex(v), 0x00C78D, kM0X0, [v] {
       g_ram[0x0111] = v;
       set_regs(0x5500, 1, 2);
     }).tier = -1;
  }
  stack_sweep(t, "clear", 0x00C54B, kM0X0, [] { set_regs(0, 0, 0x0C00); }, 3);
}

// ---------------------------------------------------------------- slot primitives

void primitives(Table& t) {
  for (uint16_t a : {0xFF03, 0x0008, 0x00FF, 0x0000})
    t.add("offset " + hex(a), 0x00C92B, 0x03, [a] { set_regs(a, 0x1111, 0x2222); }).tier = -1;
  stack_sweep(t, "offset", 0x00C92B, kM0X0, [] { set_regs(3, 0, 0); }, 16);
  for (uint32_t e : {0x00C942u, 0x00C94Fu}) {
    t.add("bank " + hex(e), e, 0x83, [] { set_regs(0x1234, 5, 6); }).tier = -1;
    stack_sweep(t, "bank " + hex(e), e, kM0X0, [] { set_regs(0x1234, 5, 6); }, 5);
  }

  // The header image over work RAM, save RAM and the guard at $2000.
  struct Sum {
    const char* what;
    uint16_t pointer;
    uint8_t bank;
    uint16_t word;  // every data word; 0: a pattern
    long tier;
  } sums[] = {{"ffff", 0x3000, 0x7F, 0xFFFF, -1},  {"zero", 0x3000, 0x7F, 0x0000, -1},
              {"ones", 0x3000, 0x7F, 0x0001, -1},  {"wrap", 0xFF00, 0x7F, 0, -1},
              {"sram", 0x0AAA, 0x70, 0, -1},        {"low", 0x1C7A, 0x00, 0, -1},
              {"past", 0x1C7B, 0x00, 0, 0xC96F}};
  for (const Sum& c : sums) {
    Scenario& k = t.add(std::string("header ") + c.what, 0x00C95C, kM0X0, [c] {
      fill(0x10000, 0x10000, 0x3B);
      fill(0x0000, 0x2000, 0x6A);
      for (unsigned i = 0; i < 0x8000; i++) g_sram[i] = (uint8_t)(i * 11);
      if (c.word || c.bank == 0x7F)
        for (unsigned i = 0; c.pointer == 0x3000 && i < 451; i++) word(0x13000 + 2 * i, c.word);
      word(0x5F, c.pointer);
      g_ram[0x61] = c.bank;
      set_regs(0xABCD, 0x0042, 0x0077);
    });
    k.sram = Sram::LoRom;
    k.tier = c.tier;
    // One header's 451 passes are cut at every boundary; the others' only
    // at their first passes.
    if (std::string(c.what) != "ffff") k.cuts_per_pc = kLoopCuts;
  }

  struct Cmp {
    int differ;
    uint16_t pointer;
    uint8_t bank;
    long tier;
  } cmps[] = {{0, 0x0AA4, 0x70, -1}, {2, 0x0AA4, 0x70, -1}, {-1, 0x0AA4, 0x70, -1}, {1, 0x0AA4, 0x70, -1},
              {0, 0x1FFE, 0x00, -1}, {0, 0x1FFF, 0x00, 0xC982}, {-1, 0x1FFA, 0x00, -1}};
  for (const Cmp& c : cmps) {
    Scenario& k = t.add("compare " + std::to_string(c.differ) + " at " + hex(c.pointer), 0x00C97D, kM0X0, [c] {
      const uint16_t stored[3] = {0x4856, 0x2130, 0x8001};
      for (int i = 0; i < 3; i++) {
        if (c.bank == 0x70)
          set_sram_word((uint16_t)(c.pointer + 2 * i), stored[i]);
        else
          word((uint16_t)(c.pointer + 2 * i), stored[i]);
        word(0x0E + 2 * i, i == c.differ ? (uint16_t)(stored[i] - 1) : stored[i]);
      }
      word(0x0B, c.pointer);
      g_ram[0x0D] = c.bank;
      set_regs(0x5555, 0x6666, 0x7777);
    });
    k.sram = Sram::LoRom;
    k.tier = c.tier;
  }
}

// ---------------------------------------------------------------- slot routines

void slot_routines(Table& t) {
  Scenario& save = t.add("save set-up slot 2", 0x00C992, kM0X0, [] {
    fill(0x13000, 902, 0x44);
    set_regs(2, 0x1111, 0x2222);
  });
  save.tier = 0xC9AC;
  save.cuts_per_pc = kLoopCuts;
  t.add("save set-up", 0x00C9D3, 0xC1, [] { set_regs(0x1122, 0x3344, 0x5566); }).tier = 0xC9E8;
  stack_sweep(t, "save set-up", 0x00C9D3, kM0X0, [] {}, 14);

  struct Check {
    const char* what;
    Slot how;
    long tier;
  } checks[] = {{"good", Slot::Good, 0xCA3D}, {"sum", Slot::Sum, -1}, {"sign", Slot::Sign, -1}};
  for (const Check& c : checks) {
    Scenario& k = t.add(std::string("check ") + c.what, 0x00CA14, kM0X0, [c] {
      write_slot(3, 0x21, c.how);
      g_ram[0x0D] = 0x70;
      set_regs(3, 0x4444, 0x5555);
    });
    k.sram = Sram::LoRom;
    k.tier = c.tier;
    k.cuts_per_pc = kLoopCuts;
  }
  // A slot pointer's bank that is not save RAM: the stored header is looked
  // for (and cleared) in that bank.
  Scenario& elsewhere = t.add("check bank 7f", 0x00CA14, kM0X0, [] {
    write_slot(3, 0x21);
    g_ram[0x0D] = 0x7F;
    fill(0x10000 + 3 * 908, 8, 0x99);
    set_regs(3, 0x4444, 0x5555);
  });
  elsewhere.sram = Sram::LoRom;
  elsewhere.tier = -1;
  elsewhere.cuts_per_pc = kLoopCuts;

  // Three slots: s = 1 with 1 and 4 failing (the hand-over in slot 7's
  // check yields under the owner), and all three failing.
  Scenario& third = t.add("load s 1", 0x00CA63, 0x41, [] {
    write_slot(1, 0x10, Slot::Data);
    write_slot(4, 0x40, Slot::Sum);
    write_slot(7, 0x70);
    g_ram[0x0D] = 0x70;
    word(0x8E, 0x7777);
    set_regs(1, 0x1357, 0x2468);
  });
  third.sram = Sram::LoRom;
  third.tier = 0xCA3D;
  third.cuts_per_pc = kLoopCuts;
  Scenario& none = t.add("load all fail", 0x00CA63, 0xC1, [] {
    write_slot(2, 0x20, Slot::Data);
    write_slot(5, 0x50, Slot::Sign);
    write_slot(8, 0x80, Slot::Sum);
    g_ram[0x0D] = 0x70;
    set_regs(2, 0x1357, 0x2468);
  });
  none.sram = Sram::LoRom;
  none.tier = 0xCAB6;
  none.cuts_per_pc = kLoopCuts;

  t.add("set-up CB91", 0x00CB91, kM1X0, [] { set_regs(1, 2, 3); }).tier = 0xCB9D;
  stack_sweep(t, "set-up CB91", 0x00CB91, kM1X0, [] {}, 3);

  struct Record {
    uint16_t slot, stored;
  } records[] = {{0, 0}, {0, 1}, {1, 5}, {2, 3}, {8, 0xFFFF}};
  for (const Record& r : records) {
    Scenario& k = t.add("record " + hex(r.slot) + " " + hex(r.stored), 0x00CF62, kM0X0, [r] {
      set_sram_word((uint16_t)(r.slot * 908 + 0xB4), r.stored);
      set_regs(r.slot, 0x1111, 0x2222);
    });
    k.sram = Sram::LoRom;
    k.tier = -1;
  }
  stack_sweep(t, "record", 0x00CF62, kM0X0, [] { set_regs(1, 0, 0); }, 18);

  struct Mask {
    uint16_t mask, bits;
  } masks[] = {{0x0000, 0x0001}, {0xFFF0, 0x4030}, {0xFFF0, 0x4031}, {0xFFF0, 0x0000}, {0x0010, 0x0030}};
  for (const Mask& m : masks) {
    Scenario& k = t.add("mask " + hex(m.mask) + " " + hex(m.bits), 0x00CFF1, kM1X0 | 0x83, [m] {
      word(0x8E, m.mask);
      word(0x15, m.bits);
      set_regs(0x6789, 1, 2);
    });
    k.d = 0x0300;
    k.tier = -1;
  }
  stack_sweep(t, "mask", 0x00CFF1, kM1X0, [] { word(0x15, 1); }, 9);
}

void check(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

TEST(SlotWindowsDifferential, SmallRoutines) { check(small_routines, 800); }
TEST(SlotWindowsDifferential, SlotPrimitives) { check(primitives, 5000); }
TEST(SlotWindowsDifferential, SlotRoutines) { check(slot_routines, 10000); }

// ---------------------------------------------------------------- without an owner

std::vector<uint32_t> g_interpreted;
void record_interpreted(uint32_t pc, uint8_t, uint8_t) {
  if (interp_in_bridge_run()) g_interpreted.push_back(pc & 0xFFFFFF);
}

// Called as a native caller calls it, the three-slot load's callee hands over
// at $CA3D in slot 7's check; the interpreter runs that check to its return,
// and the load goes on natively up to its own hand-over at $CA90.
TEST(SlotWindowsWithoutOwner, ThreeSlotLoadHandsOverAtCA90) {
  const ProgramModule* main = program_module_lookup("main");
  ASSERT_NE(main, nullptr);
  tm_reset(GAME_LISTING_IMAGE);
  program_module_activate(main);
  interp_bridge_recover();
  interp_set_deadline(0);
  g_tm->cart.kind = EXEC_CART_LOROM;
  std::memset(g_sram, 0, sizeof g_sram);
  bus_set_sram(g_sram, sizeof g_sram);
  write_slot(1, 0x10, Slot::Data);
  write_slot(4, 0x40, Slot::Sum);
  write_slot(7, 0x70);
  g_ram[0x0D] = 0x70;
  g_cpu.flag_e = 0;
  rh_unpack_p(&g_cpu, 0x00);
  g_cpu.s = 0x01F0, g_cpu.d = 0, g_cpu.db = 0x7E, g_cpu.pb = 0;
  set_regs(1, 0x1357, 0x2468);
  bus_write8(&g_cpu, 0, g_cpu.s--, 0x80);
  bus_write8(&g_cpu, 0, g_cpu.s--, 0x02);
  g_cpu.entry_kind = ENTRY_JSR;
  g_interpreted.clear();
  g_bridge.pc_hook = record_interpreted;
  EXPECT_EQ(bank_00_CA63(&g_cpu), 0);
  g_bridge.pc_hook = nullptr;
  bus_set_sram(nullptr, 0);

  ASSERT_FALSE(g_interpreted.empty());
  EXPECT_EQ(g_interpreted.front(), 0x00CA3Du);
  auto at = std::find(g_interpreted.begin(), g_interpreted.end(), 0x00CA90u);
  ASSERT_NE(at, g_interpreted.end());
  for (auto i = g_interpreted.begin(); i != at; i++) {
    EXPECT_FALSE(*i >= 0x00CA63 && *i < 0x00CA90) << std::hex << "the load's own code before $CA90 at $" << *i;
  }
  EXPECT_EQ(sram_word(1 * 908), 0);
  EXPECT_EQ(sram_word(4 * 908), 0);
  EXPECT_EQ(sram_word(7 * 908), 0x4856);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_cpu.a, 1) << "the stand-in's remainder restores the registers";
}

}  // namespace
