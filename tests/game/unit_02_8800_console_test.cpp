// The record selectors ($02:8F22, $8F2F), the nibble unpacking ($02:8BA5,
// $8BE8, $8BE9), the slot set selection ($02:8C06, $8D37), the replacement
// slot search ($02:8EC0) and the random clearing of record flag bits
// ($02:88E0) on the console core, entered from a JSR caller in bank $02: values asserted
// on the machine the runs leave, and every scenario's native runs compared
// with interpreted ones at every boundary, with DB $02 and $7E, and with the
// entry S on both sides of the stack guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/exec/cpu_state.h"
#include "tests/game/harness.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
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
  } fns[] = {{0x028F22, kM0X0}, {0x028F2F, kM1X0}, {0x028BA5, kM1X0}, {0x028BE9, kM1X0}};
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
