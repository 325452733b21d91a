// Differential runs of the functions of $00:9000-$97FF through the harness
// (tests/game/harness.h): interpreted only against native, under the bridge's
// bounce owner with a deadline at every native boundary, and called directly
// without an owner. Every variant, the states without one (the interpreter
// runs them), the register windows on both sides of each guard, and the
// stack on both sides of $1FFB and $6004 at every push, pull and call.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/exec/bridge/bridge.h"
#include "tests/game/bank_00/unit_00_9000_scenarios.h"

namespace {

using namespace unit9000;


// ---------------------------------------------------------------- arithmetic

void multiply(Table& t) {
  struct Case {
    uint16_t f1, f2, high;
  } cases[] = {{0xFFFF, 0xFFFF, 0x1234}, {0, 0x1234, 0xFFFF}, {0x1234, 0, 0}, {0x8001, 0x0003, 0x5555}};
  // The variants differ only up to their first width switch: M1X0 with two
  // of the cases.
  for (const Case& c : cases)
    for (uint8_t p : {kM0X0, kM1X0}) {
      if (p == kM1X0 && &c > &cases[1]) continue;
      auto setup = [c] {
        word(0x98, c.f1), word(0x9C, c.f2), word(0xA0, c.high);
        regs(0x1357, 0x2468, 0x9ABC);
      };
      t.add("mul " + hex(c.f1) + "x" + hex(c.f2) + " p " + hex(p), 0x0096B3, true, p, setup).d = 0x0230;
    }
  stack_sweep(t, "mul", 0x0096B3, true, kM0X0, [] { word(0x98, 0x1111), word(0x9C, 0x0202); }, 14);
}

void divide(Table& t) {
  struct Case {
    uint32_t dividend;
    uint16_t divisor;
  } cases[] = {{0x00010000, 3}, {0xFFFFFFFF, 0xFFFF}, {0x12345678, 0}, {0xFFFFFFFF, 0x8000}};
  for (const Case& c : cases)
    for (uint8_t p : {kM0X0, kM1X0}) {
      if (p == kM1X0 && &c > &cases[1]) continue;
      auto setup = [c] {
        word(0x98, (uint16_t)c.dividend), word(0x9A, (uint16_t)(c.dividend >> 16)), word(0x9C, c.divisor);
        word(0x9E, 0xAAAA), word(0xA0, 0xBBBB), word(0xA2, 0xCCCC);
        regs(0xFEDC, 0x0123, 0x4567);
      };
      Scenario& k = t.add("div " + hex(c.dividend) + "/" + hex(c.divisor) + " p " + hex(p), 0x0096E4, true,
                          p | 0x01, setup);
      k.tier = -1;
      k.d = 0x1F00;
    }
  // Decimal mode as the caller left it: the subtractions are decimal too.
  t.add("div decimal", 0x0096E4, true, 0x08, [] { word(0x98, 0x9999), word(0x9A, 0x0001), word(0x9C, 0x0033); });
  stack_sweep(t, "div", 0x0096E4, true, kM1X0, [] { word(0x98, 0x4321), word(0x9C, 0x0007); }, 12);
}

void scan(Table& t) {
  for (uint16_t a : {0x0001, 0x8000, 0x0050, 0x0020, 0x1200})
    for (uint8_t p : {kM0X0, kM1X1})
      t.add("scan " + hex(a) + " p " + hex(p), 0x009730, true, (uint8_t)(p | 0x82),
            [a] { regs(a, 0x0042, 0x0017); }).tier = -1;
  // No set bit: the scan never ends; the run ends at a deadline in its loop.
  for (uint8_t p : {kM0X0, kM1X1}) {
    Scenario& k = t.add("scan 0 p " + hex(p), 0x009730, true, p, [] { regs(0, 0x0042, 0x0017); });
    k.end_after = 6000;
  }
  stack_sweep(t, "scan", 0x009730, true, kM1X1, [] { regs(0x0400, 0x0033, 0x0044); }, 6);
}

void hardware(Table& t) {
  // The register write with DB on both sides of each I/O window: a non-I/O
  // bank makes it a plain memory write, done natively.
  struct Db {
    uint8_t db;
    bool io;
  } dbs[] = {{0x3F, true}, {0x40, false}, {0x7F, false}, {0x80, true}, {0xBF, true}, {0xC0, false}, {0x00, true}};
  for (const Db& d : dbs) {
    Scenario& m = t.add("mul hw db " + hex(d.db), 0x00971E, true, kM1X0, [] { regs(0x5A07, 1, 2); });
    m.db = d.db;
    m.tier = d.io ? 0x9721 : -1;
    Scenario& v = t.add("div hw db " + hex(d.db), 0x009726, true, kM1X0 | 0x83, [] { regs(0x3407, 1, 2); });
    v.db = d.db;
    v.tier = d.io ? 0x9729 : -1;
  }
  stack_sweep(t, "mul hw", 0x00971E, true, kM1X0, [] {}, 4);
  stack_sweep(t, "div hw", 0x009726, true, kM1X0, [] {}, 4);
}

// ---------------------------------------------------------------- random

void random(Table& t) {
  struct Case {
    uint16_t state, mix;
    uint8_t bound, db;
    long tier;
  } cases[] = {
      {0x0000, 0x0000, 10, 0x00, 0x97A5}, {0x0000, 0x0000, 0, 0x00, 0x97A5}, {0x1234, 0x0102, 6, 0x80, 0x97A5},
      {0x0000, 0xFFFF, 1, 0x3F, 0x97A5},  {0xFFFF, 0x0000, 255, 0xBF, 0x97A5}, {0x4000, 0x0000, 0, 0x7E, -1},
      {0x1234, 0x0102, 6, 0x40, -1},      {0x0000, 0x0000, 10, 0x7F, -1},   {0xBEEF, 0x1111, 3, 0xC0, -1},
  };
  for (const Case& c : cases) {
    auto setup = [c] {
      sram_word(0x1FFE, c.state);
      word(c.db == 0x7F ? 0x10E96 : 0x0E96, c.mix);
      g_ram[0xA8] = c.bound;
      g_ram[0xA9] = 0xEE;
      regs(0xBEEF, 0x1111, 0x2222);
    };
    Scenario& k = t.add("random " + hex(c.state) + " n " + hex(c.bound) + " db " + hex(c.db), 0x009783, true,
                        kM1X0 | 0xC3, setup);
    k.sram = Sram::LoRom;
    k.db = c.db;
    k.d = 0x0300;
    k.tier = c.tier;
  }
  // Interpreted in another state, the routine still calls $9726 natively.
  for (uint8_t p : {kM0X0, kM0X1, kM1X1}) {
    Scenario& k = t.add("random p " + hex(p), 0x009783, true, p, [] { g_ram[0xA8] = 7; });
    k.sram = Sram::LoRom;
    k.tier = 0x9783;
  }
  // The stack window on the work-RAM side only (the save RAM is at bank $70).
  for (uint16_t s = 0x1FFC; s <= 0x1FFF; s++) {
    Scenario& k = t.add("random s " + hex(s), 0x009783, true, kM1X0, [] { g_ram[0xA8] = 0; });
    k.sram = Sram::LoRom;
    k.s = s;
  }

  struct Second {
    uint16_t state;
    uint8_t after;
  } seconds[] = {{0x0000, 0x42}, {0xFFFF, 0x00}, {0x4000, 0x9C}};
  for (const Second& c : seconds) {
    Scenario& k = t.add("second " + hex(c.state), 0x00963D, false, kM0X0, [c] {
      sram_word(0x1FFB, c.state);
      g_sram[0x1FFD] = c.after;
      regs(0x7777, 0x1234, 0x5678);
    });
    k.sram = Sram::LoRom;
    k.tier = -1;
  }
  for (uint8_t p : {kM0X0, kM1X0}) t.add("empty p " + hex(p), 0x00969F, true, p, [] {}).tier = -1;
}

// ---------------------------------------------------------------- indexed call

// The caller in bank $02: its stub at $02:C000 (JSL $00:97BE, then the WAI
// the chosen routine's RTS comes back to), the table at $02:C100 and the
// routines it names, which run with whatever widths the caller had.
constexpr uint32_t kCaller = 0x02C000;
constexpr uint16_t kTable = 0xC100;

void caller_bank() {
  set_rom(0x02C100, {0x40, 0xC1, 0x50, 0xC1, 0x60, 0xC1, 0x70, 0xC1});
  set_rom(0x02C140, {0xEE, 0x20, 0x07, 0x60});                          // INC $0720, RTS
  set_rom(0x02C150, {0xC8, 0xEE, 0x22, 0x07, 0x60});                    // INY, INC $0722, RTS
  set_rom(0x02C160, {0x4B, 0xAB, 0xE2, 0x40, 0xEE, 0x24, 0x07, 0x60});  // PHK, PLB, SEP #$40, INC $0724, RTS
  set_rom(0x02C170, {0x20, 0x80, 0xC1, 0xEE, 0x26, 0x07, 0x60});        // JSR $C180, INC $0726, RTS
  set_rom(0x02C180, {0xEE, 0x28, 0x07, 0x60});                          // INC $0728, RTS
}

// The caller's push of the table address (at `table` in the caller's bank,
// or in work RAM below $2000).
void push_table(uint16_t table) {
  g_ram[g_cpu.s] = (uint8_t)(table >> 8);
  g_ram[(uint16_t)(g_cpu.s - 1)] = (uint8_t)table;
  g_cpu.s = (uint16_t)(g_cpu.s - 2);
}

struct Pick {
  uint16_t a;
  uint8_t p, db;
};
const Pick kPicks[] = {
    {0x0000, kM1X1, 0x7E}, {0x0001, kM1X1 | 0x81, 0x00}, {0x0102, kM1X1, 0x7F}, {0x0003, kM1X1 | 0x08, 0x7F},
    {0x0000, kM0X0, 0x7F}, {0x0001, kM1X0, 0x00},        {0x0002, kM0X1, 0x7E}, {0x0003, kM0X0 | 0x01, 0x00},
};

Scenario& pick(Table& t, const Pick& c) {
  Scenario& k = t.add("call " + hex(c.a) + " p " + hex(c.p) + " db " + hex(c.db), 0x0097BE, true, c.p, [c] {
    caller_bank();
    regs(c.a, 0x0066, 0x0077);
    push_table(kTable);
  });
  k.stub = kCaller;
  k.db = c.db;
  k.tier = native(0x97BE, c.p) ? 0x97D9 : 0x97BE;
  // Without an owner the reference, interp_call, takes the return two bytes
  // above the call for a non-local one; the native run without an owner is
  // checked in unit_9000_results_test.cpp.
  k.direct = false;
  return k;
}

void indexed_call(Table& t) {
  // (The states without a function run interpreted on both sides: their
  // results are checked below.)
  for (const Pick& c : kPicks)
    if (native(0x97BE, c.p)) pick(t, c);
  // A table in work RAM, its entry just below the I/O window and at its end.
  for (uint16_t table : {0x1FFC, 0x1FFE}) {
    Scenario& k = t.add("call table " + hex(table), 0x0097BE, true, kM1X1, [table] {
      caller_bank();
      word(0x1FFE, 0xC150);
      regs(table == 0x1FFC ? 1 : 0, 0x0011, 0x0022);
      push_table(table);
    });
    k.stub = kCaller;
    k.tier = 0x97D9;
    k.direct = false;
  }
  // The stack reaching the window's first byte from below: entry S at $1FF9
  // and $1FFA (the guard itself on both sides is in unit_9000_routines_test).
  for (uint16_t s = 0x1FFE; s <= 0x1FFF; s++) {
    Scenario& k = t.add("call s " + hex(s), 0x0097BE, true, kM1X1, [] {
      caller_bank();
      regs(0x0001, 0x11, 0x22);
      push_table(kTable);
    });
    k.stub = kCaller;
    k.s = s;
    k.direct = false;
  }
}


// ---------------------------------------------------------------- bit flags

// The D-relative operations: bit n of the array at D, with the moved D (base
// + n >> 3) on both sides of each direct-page guard.
void bits_at_d(Table& t, const std::vector<uint32_t>& entries) {
  struct Case {
    uint16_t base;
    uint16_t n;  // A at the call
    long tier_m0, tier_m1;  // hand-over for 16-bit and 8-bit access; 0: the bit step's own PC
  } cases[] = {
      {0x1000, 0x0000, -1, -1}, {0x1000, 0x00FF, -1, -1}, {0x1000, 0x1203, -1, -1},
      {0x1FF0, 0x0070, -1, -1}, {0x1FF0, 0x0078, 0, -1},  {0x1FFF, 0x0005, 0, -1},
      {0x1FF8, 0x0040, 0, 0},   {0x5FF0, 0x007F, 0, 0},   {0x5FF8, 0x0040, -1, -1}, {0x0EA8, 0x00FF, -1, -1},
  };
  for (uint32_t e : entries)
    for (const Case& c : cases)
      for (uint8_t p : kStates) {
        if (!native(e, p)) continue;
        Scenario& k = t.add("bit " + hex(e) + " d " + hex(c.base) + " n " + hex(c.n) + " p " + hex(p), e, true,
                            (uint8_t)(p | 0x03), [c] {
                              fill(0x0EA0, 0x40, 0x35);
                              fill(0x1000, 0x40, 0x5B);
                              fill(0x1FE0, 0x20, 0x91);
                              regs(c.n, 0x4321, 0x8765);
                            });
        k.d = c.base;
        long tier = p & 0x20 ? c.tier_m1 : c.tier_m0;
        k.tier = !native(0x97DA, p) ? 0x97DA : tier == 0 ? (long)(e + 3) : tier;
      }
  for (uint32_t e : entries) {
    if (!native(e, kM0X0)) continue;
    stack_sweep(t, "bit " + hex(e), e, true, kM0X0, [] { regs(0x0033, 0x11, 0x22); }, 10);
  }
}

void flag_wrappers(Table& t, const std::vector<uint32_t>& entries) {
  for (uint32_t e : entries)
    for (uint16_t n : {0x0000, 0x00FF, 0x1203, 0x0080})
      for (uint8_t p : kStates) {
        if (!native(e, p)) continue;
        Scenario& k = t.add("flag " + hex(e) + " n " + hex(n) + " p " + hex(p), e, true, (uint8_t)(p | 0xC1), [n] {
          fill(0x0EA0, 0x30, 0x6D);
          regs(n, 0x0101, 0x0202);
        });
        k.d = 0x0420;
        // The wrapper calls $974E, $9754 or $975A, which call $97DA.
        uint32_t op = e == 0x9760 ? 0x974E : e == 0x976B ? 0x9754 : 0x975A;
        k.tier = !native(op, p) ? (long)op : !native(0x97DA, p) ? 0x97DA : -1;
      }
  for (uint32_t e : entries) {
    if (!native(e, kM1X0)) continue;
    stack_sweep(t, "flag " + hex(e), e, true, kM1X0, [] { regs(0x0021, 0x11, 0x22); }, 15);
  }
}

void bit_address(Table& t) {
  for (uint16_t n : {0x0000, 0x0007, 0x0008, 0x00FF, 0x1203})
    for (uint8_t p : kStates) {
      if (!native(0x97DA, p)) continue;
      Scenario& k = t.add("address n " + hex(n) + " p " + hex(p), 0x0097DA, false, (uint8_t)(p | 0x08 * (n == 0xFF)),
                          [n] { regs(n, 0x0066, 0x0077); });
      k.d = 0x1F98;  // n = 255 adds its offset in decimal mode
    }
  for (uint16_t i = 0; i < 8; i++)
    t.add("mask " + hex(i), 0x0097F2, false, kM0X0, [i] { regs(i, 0x0055, 0x0044); }).tier = -1;
  stack_sweep(t, "address", 0x0097DA, false, kM0X0, [] { regs(0x0042, 0x11, 0x22); }, 7);
}

// ---------------------------------------------------------------- record pair

// The condition code $951C and the Z tests $95FB, $960E, $9613 and $961D on
// the record pair at $1000/$1080: each word the tests read set alone, all
// clear, and the equal-words test both ways; with DB $7E and $00 (the
// low-RAM mirror).
void record_pair(Table& t) {
  struct Word {
    uint16_t at, v;
  } words[] = {{0x102F, 0x0001}, {0x102F, 0x0004}, {0x108F, 0x8000}, {0x10A0, 0x8000}, {0x10A0, 0x0800},
               {0x10A0, 0x0400}, {0x10AF, 0x0002}, {0x10AF, 0x0001}, {0x1021, 0x0100}, {0x1021, 0x0001},
               {0x10A1, 0x0080}, {0x1014, 0x1234}, {0x1094, 0x5678}};
  auto lay = [](std::vector<Word> set) {
    return [set] {
      for (uint32_t a = 0x1000; a < 0x1100; a++) g_ram[a] = 0;
      for (const Word& w : set) word(w.at, w.v);
      regs(0xBEEF, 0x1111, 0x2222);
    };
  };
  std::vector<std::pair<std::string, std::vector<Word>>> worlds = {{"clear", {}}};
  for (const Word& w : words) worlds.push_back({hex(w.at) + "=" + hex(w.v), {w}});
  worlds.push_back({"equal words", {{0x1014, 0x4444}, {0x1016, 0x4444}, {0x1094, 0x0101}, {0x1096, 0x0101}}});
  worlds.push_back({"second pair differs", {{0x1014, 0x4444}, {0x1016, 0x4444}, {0x1094, 0x0101}, {0x1096, 0x0102}}});
  for (const auto& [name, set] : worlds)
    for (uint32_t e : {0x00951Cu, 0x0095FBu, 0x00960Eu, 0x009613u, 0x00961Du})
      for (uint8_t db : {0x7E, 0x00}) {
        Scenario& k = t.add(hex(e) + " " + name + " db " + hex(db), e, false, kM0X0, lay(set));
        k.db = db;
        k.tier = -1;
      }
  stack_sweep(t, "pair", 0x00960E, false, kM0X0, lay({}), 4);
}

TEST(Unit9000Differential, RecordPair) { check(record_pair, 1000); }

// with S above the pushed table address and its own Y, DB and P.
TEST(Unit9000Results, IndexedCall) {
  for (const Pick& c : kPicks) {
    SCOPED_TRACE(testing::Message() << std::hex << "a " << c.a << " p " << unsigned(c.p));
    Table t;
    run_native(GAME_LISTING_IMAGE, pick(t, c));
    const unsigned n = c.a & 0xFF;
    const uint32_t dbase = n == 2 ? 0 : c.db == 0x7F ? 0x10000 : 0;  // the routine's DB ($02 for entry 2)
    // Each routine counts its runs in its own word (a byte with M = 1).
    for (unsigned e = 0; e < 5; e++) {
      const uint32_t at = 0x0720 + 2 * e;
      const bool ran = e == n || (n == 3 && e == 4);
      EXPECT_EQ(g_ram[dbase + at] | g_ram[dbase + at + 1] << 8, ran ? 1 : 0) << "count of routine " << e;
      EXPECT_EQ(g_ram[(dbase ^ 0x10000) + at], 0) << "routine " << e << " in the other bank";
    }
    EXPECT_EQ(g_cpu.s, 0x01F0) << "S0 + 5";
    EXPECT_EQ(interp_last_resume_pc(), kCaller + 5) << "the WAI behind the caller's JSL ran";
    EXPECT_EQ(g_cpu.pb, 0x02);
    EXPECT_EQ(g_cpu.db, n == 2 ? 0x02 : c.db);
    EXPECT_EQ(g_cpu.y, n == 1 ? 0x0078 : 0x0077);
    EXPECT_EQ(g_cpu.x, 0x0066);
    // The routine's own flags: its last increment clears N and Z.
    EXPECT_EQ(g_cpu.p, (uint8_t)((c.p & ~0x82) | (n == 2 ? 0x40 : 0)));
  }
}


void bits_at_d_all(Table& t) { bits_at_d(t, {0x974E, 0x9754, 0x975A}); }
void flag_wrappers_all(Table& t) { flag_wrappers(t, {0x9760, 0x976B, 0x9776}); }

TEST(Unit9000Differential, IndexedCall) { check(indexed_call, 100); }

TEST(Unit9000Differential, MultiplyAndDivide) {
  check(multiply, 800);
  check(divide, 800);
}

TEST(Unit9000Differential, BitScanAndHardwareEntries) {
  check(scan, 200);
  check(hardware, 50);
}

TEST(Unit9000Differential, RandomNumbers) { check(random, 150); }

TEST(Unit9000Differential, BitsAtD) { check(bits_at_d_all, 1000); }

TEST(Unit9000Differential, GameFlags) { check(flag_wrappers_all, 1000); }

TEST(Unit9000Differential, BitAddressAndMask) { check(bit_address, 200); }


}  // namespace
