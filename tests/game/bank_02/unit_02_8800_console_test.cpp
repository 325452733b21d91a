// The record selectors ($02:8F22, $8F2F), the record lookup ($02:8AE0,
// $8B0F), the nibble unpacking ($02:8BA5, $8BE8, $8BE9), the slot set
// selection ($02:8C06, $8D37), the replacement slot search ($02:8EC0) and the
// random clearing of record flag bits ($02:88E0) on the console core, entered
// from a JSR caller in bank $02 (the lookup by a JSL from bank $00): values
// asserted on the machine the runs leave, and every scenario's native runs
// compared with interpreted ones at every boundary, with DB $02 and $7E, and
// with the entry S on both sides of the stack guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00, kM1X1 = 0x30;
constexpr uint32_t kStub = 0x02F000;  // a JSR caller outside the listings

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

// The record-base word of slot k: $1000 + $20 k, in ROM (the table runs on
// into the $02:9000 window) and in the work RAM that DB $7E reads.
uint16_t base_of(uint32_t k) { return (uint16_t)(0x1000 + 0x20 * k); }
void record_table() {
  for (uint32_t k = 0; k < 0x80; k++) {
    const uint32_t at = 0x8F4A + 2 * k;
    set_rom(0x020000 | at, {(uint8_t)base_of(k), (uint8_t)(base_of(k) >> 8)});
    set_word(at, base_of(k));
  }
}

std::deque<std::string> g_names;  // scenario names outlive the tables
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  g_names.emplace_back(std::string(name) + " db " + hex(db));
  Scenario k{g_names.back().c_str(), target, false, p, [setup] {
               record_table();
               if (setup) setup();
             }};
  k.stub = kStub;
  k.db = db;
  return k;
}

// ---------------------------------------------------------------- values

TEST(Unit02_8800Console, TheSelectorsLoadTheRecordBaseIntoD) {
  for (uint32_t entry : {0x028F22u, 0x028F2Fu})
    for (uint8_t p : {kM0X0, kM1X0}) {
      Scenario k = one(hex(entry) + " " + hex(p), entry, (uint8_t)(p | 0x41), 0x02, [] {
        g_ram[0x048B] = 0x7F;
        g_ram[0x048D] = 0x80;
        set_regs(0x1234, 0x5678, 0x9ABC);
      });
      run_called(GAME_LISTING_IMAGE, k);
      EXPECT_EQ(g_cpu.d, base_of(entry == 0x028F22 ? 0x7F : 0x00));
      EXPECT_EQ(g_cpu.a, p == kM0X0 ? 0x1234 : (base_of(entry == 0x028F22 ? 0x7F : 0) & 0xFF00) | 0x34);
      EXPECT_EQ(g_cpu.x, 0x5678);
      EXPECT_EQ(g_cpu.y, 0x9ABC);
      EXPECT_EQ(g_cpu.p, (uint8_t)(p | 0x41));
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

TEST(Unit02_8800Console, TheFlagBitsAreClearedByDrawsBelowTheirThresholds) {
  // With the random state 0 the draws are fixed; what they clear is the
  // same in both native runs and in the interpreted ones below.
  Scenario k = one("88E0", 0x0288E0, kM1X0, 0x7E, [] {
    g_ram[0x048B] = 3;
    g_ram[base_of(3) + 0x21] = 0xFF;
  });
  k.sram = Sram::LoRom;
  for (int owner = 0; owner < 2; owner++) {
    if (owner)
      run_native(GAME_LISTING_IMAGE, k);
    else
      run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[base_of(3) + 0x21] & 0xC7, 0xC7);
    EXPECT_EQ(g_ram[0x00A8], 0x65);
    EXPECT_LT(g_ram[0x00A9], 0x65);
    EXPECT_NE(g_sram[0x1FFE] | g_sram[0x1FFF], 0) << "the random state stepped";
    EXPECT_EQ(g_cpu.d, 0x0000);
  }
}

// The lookup's tables as the listing holds them (thresholds $30, $60, $90,
// $FF; codes $00, $10, $20, $40, $30; category 4 from $B800, five bytes a
// record, first identifier $90); a test moves category 4's first identifier
// and writes its records.
void first_of_category_4(uint8_t id) { set_rom(0x028C05, {id}); }
uint32_t record_of(uint8_t id, uint8_t first4 = 0x90) {
  if (id < 0x30) return 0x02A000 + 4u * id;
  if (id < 0x60) return 0x02A400 + 8u * (id - 0x30u);
  if (id < 0x90) return 0x02A800 + 0x10u * (id - 0x60u);
  return 0x02B800 + 5u * (uint8_t)(id - first4);
}

// The far entry with DB $02: the interpreter multiplies from $8B24 on (the
// identifier one below the category's first gives base + 255 x size) and
// unpacks the record, then $8AE0 gives the caller's P, DB and D back.
TEST(Unit02_8800Console, TheFarLookupFindsTheRecordThroughTheMultiplier) {
  for (uint8_t p : {kM1X0, kM1X1}) {
    Scenario k = one("8AE0 " + hex(p), 0x028AE0, (uint8_t)(p | 0x41), 0x7E, [] {
      first_of_category_4(0x91);
      set_rom(0x02B800 + 255 * 5, {0xEF, 0xBE, 0xB7, 0x5C, 0x90});
      g_ram[0x043A] = 0x90;
      fill(0x04D8, 0x18, 0x33);
      set_regs(0x1234, 0x5678, 0x9ABC);
    });
    k.call = true;
    k.stub = 0x008000;
    k.d = 0x0220;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[0x0438], 0x40);
    EXPECT_EQ(g_ram[0x04DB], 0xEF);
    EXPECT_EQ(g_ram[0x04DC], 0xBE);
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x04E3, g_ram + 0x04EA),
              (std::vector<uint8_t>{0x2D, 0x0B, 0x07, 0x05, 0x0C, 0x09, 0x00}));
    EXPECT_EQ(g_cpu.p, (uint8_t)(p | 0x41));
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.d, 0x0220);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    // The record's last byte: X at record + 4, its high byte gone with X = 1.
    const uint16_t x = (uint16_t)(0xB800 + 255 * 5 + 4);
    EXPECT_EQ(g_cpu.x, p == kM1X1 ? (x & 0xFF) : x);
  }
}

// ---------------------------------------------------------------- differential

void selectors(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint32_t entry : {0x028F22u, 0x028F2Fu})
      for (uint8_t p : {kM0X0, kM1X0})
        for (uint8_t slot : {0x00, 0x7F, 0x80, 0xFF}) {
          Scenario k = one(hex(entry) + " " + hex(p) + " " + hex(slot), entry, (uint8_t)(p | 0x08), db, [slot] {
            g_ram[0x048B] = slot;
            g_ram[0x048D] = slot;
            set_regs(0x8000, 0x00FF, 0xFF00);
          });
          k.tier = -1;
          t.push_back(k);
        }
}

// The entry S on both sides of $1FFB (the side of $6004 is the fake
// machine's: the console's battery-RAM window at $00:6000 comes with the
// HiROM map, which this LoROM image does not use).
void stack_guards(std::vector<Scenario>& t) {
  struct Fn {
    uint32_t entry;
    uint8_t p;
  } fns[] = {{0x028F22, kM0X0}, {0x028F2F, kM1X0}, {0x028BA5, kM1X0}, {0x028BE9, kM1X0}, {0x028B0F, kM1X0}};
  for (const Fn& f : fns)
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      Scenario k = one(hex(f.entry) + " s " + hex(s), f.entry, f.p, 0x7E, [] {
        g_ram[0x048B] = 0x11;
        g_ram[0x048D] = 0x22;
        g_ram[0x0438] = 0x40;
        set_regs(0x0000, 0x1F00, 0x0000);
        for (uint32_t i = 0; i < 4; i++) g_ram[0x1F00 + i] = (uint8_t)(0x3C + 0x51 * i);
      });
      k.s = s;
      k.d = 0x0400;
      const bool in = s == 0x1FFD;
      k.tier = in ? (long)f.entry : -1;
      t.push_back(k);
    }
}

void unpacking(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E}) {
    for (uint8_t code : {0x30, 0x40, 0x41})
      for (uint8_t a : {0x00, 0x20}) {
        Scenario k = one("8BA5 " + hex(code) + " " + hex(a), 0x028BA5, kM1X0 | 0x01, db, [code, a] {
          g_ram[0x0438] = code;
          fill(0x04E0, 0x10, 0xA0);
          for (uint32_t i = 0; i < 4; i++) g_ram[0x1F00 + i] = (uint8_t)(0xB7 - 0x4D * i);
          set_regs((uint16_t)(0x6600 | a), 0x1EFF, 0x1111);
        });
        k.d = 0x0400;
        k.tier = -1;
        t.push_back(k);
      }
    // The reads of DB:X: with DB $02 the I/O window hands over.
    struct Case {
      uint32_t entry;
      uint16_t x;
    } cases[] = {{0x028BE9, 0x1FFF}, {0x028BE9, 0x2000}, {0x028BE9, 0x5FFF}, {0x028BE9, 0x6000},
                 {0x028BE8, 0xFFFF}, {0x028BE8, 0x1FFE}, {0x028BA5, 0x1FFF}};
    for (const Case& c : cases) {
      Scenario k = one(hex(c.entry) + " x " + hex(c.x), c.entry, kM1X0, db, [c] {
        g_ram[0x0000] = 0x5A;
        g_ram[0x1FFF] = 0xC3;
        g_ram[0x0438] = 0x40;
        set_regs(0x0000, c.x, 0x0000);
      });
      k.d = 0x0400;
      const uint16_t at = (uint16_t)(c.x + (c.entry == 0x028BE9 ? 0 : 1));
      const bool io = db == 0x02 && at >= 0x2000 && at <= 0x5FFF;
      k.tier = io ? 0x028BE9 : -2;
      t.push_back(k);
    }
  }
}

void flag_draws(std::vector<Scenario>& t) {
  struct Case {
    uint8_t bits;
    uint16_t state, base;
  } cases[] = {{0x00, 0x1234, 0x1040}, {0xFF, 0x0000, 0x1040}, {0x38, 0xBEEF, 0x1040}, {0x28, 0x7777, 0x1040},
               {0xFF, 0x5A5A, 0x1FDE}, {0xFF, 0x5A5A, 0x1FDF}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = one("88E0 " + hex(c.bits) + " " + hex(c.state) + " " + hex(c.base), 0x0288E0, kM1X0 | 0x80, db,
                       [c] {
                         for (uint32_t s = 0; s < 0x80; s++) {
                           set_rom(0x028F4A + 2 * s, {(uint8_t)c.base, (uint8_t)(c.base >> 8)});
                           set_word(0x8F4A + 2 * s, c.base);
                         }
                         g_ram[0x048B] = 0x09;
                         g_ram[(uint16_t)(c.base + 0x21)] = c.bits;
                         g_sram[0x1FFE] = (uint8_t)c.state;
                         g_sram[0x1FFF] = (uint8_t)(c.state >> 8);
                         set_regs(0x4400, 0x1357, 0x2468);
                       });
      k.sram = Sram::LoRom;
      k.d = 0x0300;
      // The draw's divider step is the interpreter's while DB has I/O.
      const bool io_record = c.base == 0x1FDF;
      k.tier = io_record ? 0x0288E8 : c.bits && db == 0x02 ? 0x0097A5 : -1;
      t.push_back(k);
    }
}

// The search with D = $0400: slot records at $0800 + $10 k with their
// status (field $21) and pass bytes (field $10).
void searches(std::vector<Scenario>& t) {
  struct Case {
    uint8_t slot, mode, side, count;
    std::vector<uint8_t> status;
  } cases[] = {{0x80, 0x00, 0x00, 0x00, {0x40}},
               {0x01, 0x11, 0x00, 0x00, {0x40, 0x40}},
               {0x01, 0x00, 0x40, 0x01, {0x40, 0x40}},
               {0x03, 0x00, 0x00, 0x00, {0x00, 0x00, 0x40, 0x3F}},
               {0x01, 0x00, 0x00, 0x00, {0x40, 0x00}},
               {0x03, 0x00, 0x80, 0x05, {0x00, 0x00, 0x40, 0x40, 0x00}},
               {0x00, 0x00, 0x00, 0x00, {0x40, 0x80, 0xC0, 0x40, 0x80}},
               {0x09, 0x00, 0x00, 0x00, {0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0}}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = one("8EC0 " + hex(c.slot) + " " + hex(c.mode) + " " + hex(c.side) + " " + hex(c.count) + " " +
                           hex(c.status.size()),
                       0x028EC0, kM1X0 | 0x02, db, [c] {
                         for (uint32_t s = 0; s < 0x80; s++) {
                           const uint16_t r = (uint16_t)(0x0800 + 0x10 * s);
                           set_rom(0x028F4A + 2 * s, {(uint8_t)r, (uint8_t)(r >> 8)});
                           set_word(0x8F4A + 2 * s, r);
                         }
                         for (uint32_t s = 0; s < c.status.size(); s++) {
                           g_ram[0x0800 + 0x10 * s + 0x21] = c.status[s];
                           g_ram[0x0800 + 0x10 * s + 0x10] = c.status[s] == 0xFF ? 0xFF : 0x00;
                         }
                         g_ram[0x0439] = c.slot;
                         g_ram[0x043A] = c.mode;
                         g_ram[0x04DC] = c.side;
                         g_ram[0x048B] = c.count;
                         set_regs(0x0000, 0x1111, 0x2222);
                       });
      k.d = 0x0400;
      k.tier = -1;
      t.push_back(k);
    }
}

// The choice table at $CE12 (element i: i) and the set table at $CA6A of
// the window no listing holds yet, in ROM and in the work RAM that DB $7E
// reads; the random state in battery RAM.
void set_tables(uint32_t set, const std::vector<uint8_t>& bytes) {
  for (uint32_t i = 0; i < 0x60; i++) {
    set_rom(0x02CE12 + i, {(uint8_t)i});
    g_ram[0xCE12 + i] = (uint8_t)i;
  }
  for (uint32_t s = 0; s < 0x60; s++)
    for (uint32_t i = 0; i < 4; i++) {
      const uint8_t b = s == set ? bytes[i] : (uint8_t)(0xFF - s - 0x11 * i);
      set_rom(0x02CA6A + 4 * s + i, {b});
      g_ram[0xCA6A + 4 * s + i] = b;
    }
}

void slot_sets(std::vector<Scenario>& t) {
  struct Case {
    uint8_t request, last;
    uint16_t state;
    std::vector<uint8_t> set;
  } cases[] = {{0xFF, 0x07, 0x1234, {0x05, 0xFF, 0x83, 0xF7}}, {0xFF, 0x02, 0x0000, {0xFF, 0xFF, 0xFF, 0x0F}},
               {0x01, 0x00, 0xBEEF, {0x00, 0x7F, 0x80, 0x30}}, {0x15, 0x00, 0x7777, {0xFE, 0xFF, 0x01, 0xC0}}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = one("8C06 " + hex(c.request) + " " + hex(c.state), 0x028C06, kM1X0 | 0x41, db, [c] {
        // A request picks one of the elements 3g .. 3g + 2: all of them
        // name the case's set.
        set_tables(c.request == 0xFF ? c.last : 0x3F, c.set);
        if (c.request != 0xFF)
          for (uint32_t j = 0; j < 3; j++) {
            set_rom(0x02CE12 + 3 * c.request + j, {0x3F});
            g_ram[0xCE12 + 3 * c.request + j] = 0x3F;
          }
        g_ram[0x0513] = c.request;
        g_ram[0x0515] = c.last;
        g_sram[0x1FFE] = (uint8_t)c.state;
        g_sram[0x1FFF] = (uint8_t)(c.state >> 8);
        set_regs(0x0000, 0x1111, 0x2222);
      });
      k.sram = Sram::LoRom;
      bool used = false;
      for (int i = 0; i < 3; i++) used |= c.set[i] != 0xFF;
      k.tier = db == 0x02 ? 0x0097A5 : used ? 0x028D60 : -1;
      t.push_back(k);
    }
  for (uint8_t db : {0x02, 0x7E})
    for (uint8_t slot : {0xFF, 0x05, 0x80}) {
      Scenario k = one("8D37 " + hex(slot), 0x028D37, kM1X0, db, [slot] {
        set_word(0x0492, 0x1100);
        set_regs(slot, 0x3333, 0x4444);
      });
      k.d = 0x0400;
      k.tier = slot == 0xFF ? -1 : 0x028D60;
      t.push_back(k);
    }
}

// The far entry, called by JSL from bank $00 with either X: each range of
// the listing's thresholds (equal to a threshold moves on), the category
// codes $00, $10, $20 (the copy from $8B63 on), $40 (the unpacking) and $30.
void far_lookups(std::vector<Scenario>& t) {
  for (uint8_t p : {kM1X0, kM1X1})
    for (uint8_t id : {0x00, 0x2F, 0x30, 0x8F, 0x90, 0xFE, 0x91}) {
      Scenario k = one("8AE0 " + hex(p) + " " + hex(id), 0x028AE0, (uint8_t)(p | 0x09), 0x7E, [id] {
        // $91 falls in category 4 below its first identifier.
        if (id == 0x91) first_of_category_4(0x92);
        const uint32_t record = record_of(id, id == 0x91 ? 0x92 : 0x90);
        for (uint32_t i = 0; i < 8; i++) set_rom(record + i, {(uint8_t)(0x17 + 0x3B * i)});
        g_ram[0x043A] = id;
        fill(0x04D8, 0x18, 0x5A);
        set_regs(0x00FF, 0x0102, 0x0304);
      });
      k.call = true;
      k.stub = 0x008000;
      k.d = 0x1100;
      k.tier = 0x028B24;
      t.push_back(k);
    }
}

// $8B0F called by JSR: with DB $7E the tables, the multiplier's registers
// (plain memory there) and the record are work RAM and code $40 runs
// natively throughout; the other codes go on at $8B63. DB $02 and $3F hand
// over at $8B24; with $40 the registers are that bank's memory.
void record_lookups(std::vector<Scenario>& t) {
  struct Case {
    uint8_t db, code, id;
    uint16_t base, product;
  } cases[] = {{0x7E, 0x40, 0xA3, 0x1800, 0x000F}, {0x7E, 0x30, 0x00, 0x1800, 0x0000},
               {0x7E, 0x31, 0x35, 0x1700, 0x0100}, {0x7E, 0x41, 0x9F, 0x1900, 0x0003},
               {0x7E, 0x00, 0x10, 0x1000, 0x0010}, {0x7E, 0x40, 0xFF, 0xF000, 0x2100},
               {0x02, 0x40, 0x95, 0xB800, 0x0000}, {0x02, 0x20, 0x61, 0xA800, 0x0000},
               {0x3F, 0x40, 0x95, 0xB800, 0x0000}, {0x40, 0x40, 0x95, 0xB800, 0x0000},
               {0x40, 0x30, 0x95, 0xB800, 0x0000}};
  for (const Case& c : cases) {
    Scenario k = one("8B0F " + hex(c.code) + " " + hex(c.id) + " " + hex(c.base), 0x028B0F, kM1X0 | 0x80, c.db,
                     [c] {
                       const uint32_t kk = c.code >> 4;
                       set_word(0x8BF2 + 2 * kk, c.base);
                       g_ram[0x8BFC + kk] = 0x05;
                       g_ram[0x8C01 + kk] = 0xA0;
                       set_word(0x4216, c.product);
                       const uint16_t record = (uint16_t)(c.base + c.product);
                       for (uint32_t i = 0; i < 5; i++) g_ram[(uint16_t)(record + i)] = (uint8_t)(0x96 + 0x45 * i);
                       g_ram[0x0438] = c.code;
                       g_ram[0x043A] = c.id;
                       fill(0x04D8, 0x18, 0x77);
                       set_regs(0x4455, 0x6677, 0x8899);
                     });
    const bool io = !(c.db & 0x40);
    k.tier = io ? 0x028B24 : c.code == 0x40 ? -1 : 0x028B63;
    t.push_back(k);
  }
}

// An identifier that no byte stops: the search runs on through the codes and
// the code after them, yielding at the deadlines inside its loop; resumed in
// the interpreter it ends in the same state.
void endless_search(std::vector<Scenario>& t) {
  for (uint8_t p : {kM1X0, kM1X1}) {
    Scenario k = one("8AE0 endless " + hex(p), 0x028AE0, p, 0x7E, [] {
      g_ram[0x043A] = 0xFF;
      set_regs(0x0000, 0x0000, 0x0000);
    });
    k.call = true;
    k.stub = 0x008000;
    k.end_after = 40000;
    k.yield_every = 3000;
    k.cuts_per_pc = 6;
    t.push_back(k);
  }
}

TEST(Unit02_8800Console, TheLookupsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  far_lookups(t);
  record_lookups(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit02_8800Console, AnEndlessRangeSearchYieldsInsideItsLoop) {
  std::vector<Scenario> t;
  endless_search(t);
  // Native up to the first deadline only: the interpreter goes on from there.
  check_all(GAME_LISTING_IMAGE, t, 100);
  Scenario k = t[0];
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, 0x028AF7, &at), 0x028AF7u);
  EXPECT_EQ(at.pb, 0x02);
}

TEST(Unit02_8800Console, TheSelectorsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  selectors(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit02_8800Console, TheStackGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 60);
}

TEST(Unit02_8800Console, TheUnpackingAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  unpacking(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit02_8800Console, TheFlagDrawsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  flag_draws(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit02_8800Console, TheSlotSearchAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  searches(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit02_8800Console, TheSlotSetsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  slot_sets(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

}  // namespace
