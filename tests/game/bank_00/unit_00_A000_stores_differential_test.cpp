// Differential runs of the memory stores, operand fetches, variable reads,
// the word list and the no-ops of $00:A958-$00:B38B through the harness
// (tests/game/harness.h): interpreted only against native, under the
// bridge's bounce owner with a deadline at every native boundary, and called
// directly without an owner. Then the guest results in both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/game/script_scenarios.h"

namespace {

using namespace scripttable;

// The stand-in of $B35B logs each word at $7F:F000 (length in bytes at
// $7F:F0FE) and returns with 8-bit widths while the word at $7F:F0FC is set.
constexpr uint32_t kLog = 0x1F000, kLogLength = 0x1F0FE, kNarrow = 0x1F0FC;

// ---------------------------------------------------------------- memory stores

struct Store {
  uint32_t entry;
  int bytes;
};
const Store kStores[] = {{0x00A958, 1}, {0x00A96C, 2}, {0x00A97D, 3}};

std::vector<uint8_t> store_stream(const Store& f, uint16_t address, uint32_t value) {
  std::vector<uint8_t> s = {(uint8_t)address, (uint8_t)(address >> 8)};
  for (int i = 0; i < f.bytes; i++) s.push_back((uint8_t)(value >> (8 * i)));
  s.push_back(0xEE);
  return s;
}

void stores(Table& t) {
  struct Target {
    uint8_t db;
    uint16_t address;
  } targets[] = {{0x7E, 0x1234}, {0x00, 0x1FFD}, {0x00, 0x1FFE}, {0x00, 0x1FFF}, {0x00, 0x2000}, {0x00, 0x2100},
                 {0x00, 0x5FFF}, {0x00, 0x6000}, {0x7E, 0x1FFF}, {0x7E, 0x2000}, {0x7E, 0xFFFE}, {0x7E, 0xFFFF},
                 {0x7F, 0xFFFF}, {0x3F, 0xFFFE}, {0x80, 0x1FFF}};
  for (const Store& f : kStores) {
    const std::string name = "store " + hex(f.entry);
    for (const Target& g : targets)
      for (uint32_t value : {0x00000000u, 0x00C3B2A1u}) {
        Scenario& k = t.add(name + " " + hex(g.db) + ":" + hex(g.address) + " v " + hex(value), f.entry, [f, g, value] {
          put_script(0x038000, store_stream(f, g.address, value));
          fill(0x1FF0, 0x10, 0x21), fill(0xFFF0, 0x10, 0x42), fill(0x10000, 0x10, 0x63), fill(0x1FFF0, 0x10, 0x84);
          set_regs(0x9999, 0x8888, 0x7777);
        });
        k.db = g.db;
        k.p = 0x01;
      }
    pointer_guards(t, name, f.entry, store_stream(f, 0x1300, 0x332211), f.entry == 0x00A97D ? 0xA96C : -1);
    stack(t, name, f.entry, [f] { put_script(0x038000, store_stream(f, 0x1300, 0x332211)); }, 4);
  }
  // The first read at the bank's last byte hands over there, for $A97D inside
  // its call of $A96C.
  t.add("store A97D at FFFF first", 0x00A97D, [] { put_script(0x03FFFF, {0x00}); }).tier = 0xA96C;
  Scenario& io = t.add("store A958 register", 0x00A958, [] { put_script(0x038000, {0x00, 0x21, 0x8F, 0xEE}); });
  io.db = 0x00;
  io.tier = 0xA968;
}

// ---------------------------------------------------------------- operand fetches

void fetches(Table& t) {
  const uint32_t longs[] = {0x7E1234, 0x001FFE, 0x001FFF, 0x002000, 0x7EFFFE, 0x7EFFFF, 0x7F0000, 0x03C000, 0x405000};
  for (uint32_t at : longs)
    for (uint16_t d : {0x0000, 0x0001, 0x1F5F, 0x1F60}) {
      Scenario& k = t.add("A9B3 " + hex(at) + " d " + hex(d), 0x00A9B3, [at, d] {
        put_script(0x038000, {0x78, 0x56, 0xEE});
        word((uint16_t)(d + 0x9E), (uint16_t)at);
        g_ram[(uint16_t)(d + 0xA0)] = (uint8_t)(at >> 16);
        g_ram[(uint16_t)(d + 0xA1)] = 0x99;
        fill(0x1234, 4, 0x10), fill(0x1FFC, 4, 0x20), fill(0xFFFC, 8, 0x30), fill(0x10000, 4, 0x40);
      });
      k.d = d;
    }
  pointer_guards(t, "A9B3", 0x00A9B3, {0x00, 0x12, 0xEE});
  for (uint8_t v : {0x80, 0x00, 0x7F}) {
    Scenario& k = t.add("AA22 " + hex(v), 0x00AA22, [v] {
      put_script(0x038000, {0x34, 0x12, v, 0xEE});
      set_regs(0x1111, 0x2222, 0x3333);
    });
    k.p = 0x41;
  }
  pointer_guards(t, "AA22", 0x00AA22, {0x34, 0x12, 0x80, 0xEE});
  for (uint8_t p : {0x00, 0xC3}) {
    Scenario& k = t.add("AAF6 p " + hex(p), 0x00AAF6, [] {
      put_script(0x03A000, {0x01});
      set_regs(0x1234, 0x5678, 0x9ABC);
    });
    k.p = p;
    k.d = 0x0100;
    k.db = 0x12;
  }
  stack(t, "AAF6", 0x00AAF6, [] {}, 2);
  stack(t, "B354", 0x00B354, [] {}, 2);
  Scenario& k = t.add("B354 p C3", 0x00B354, [] { set_regs(0x1234, 0x5678, 0x9ABC); });
  k.p = 0xC3;
  k.d = 0x0001;
}

void variables(Table& t) {
  struct Var {
    uint8_t db;
    uint16_t address;
  } vars[] = {{0x7E, 0x1234}, {0x00, 0x1FFE}, {0x00, 0x1FFF}, {0x00, 0x5FFF}, {0x00, 0x6000}, {0x80, 0x1FFF},
              {0x7E, 0x1FFF}, {0x7E, 0xFFFE}, {0x7E, 0xFFFF}, {0x7F, 0x0000}, {0x00, 0x0500}};
  for (uint32_t e : {0x00B188u, 0x00B196u})
    for (const Var& v : vars) {
      Scenario& k = t.add(hex(e) + " " + hex(v.db) + ":" + hex(v.address), e, [v] {
        put_script(0x038000, {(uint8_t)v.address, (uint8_t)(v.address >> 8), 0xEE});
        fill(0x1234, 2, 0x80), fill(0x1FFE, 2, 0x90), fill(0xFFFE, 4, 0xA0), fill(0x10000, 2, 0xB0);
        word(0x0500, 0xFF00);
      });
      k.db = v.db;
    }
  pointer_guards(t, "B188", 0x00B188, {0x34, 0x12});
  pointer_guards(t, "B196", 0x00B196, {0x34, 0x12});
  stack(t, "B188", 0x00B188, [] { put_script(0x038000, {0x34, 0x12}); }, 2);
}

// ---------------------------------------------------------------- word list

void word_list(Table& t) {
  struct List {
    const char* what;
    std::vector<uint16_t> list;
    bool narrow;
  } lists[] = {
      {"empty", {0xFFFF}, false},
      {"two", {0x0005, 0x0102, 0xFFFF}, false},
      {"narrow", {0x0005, 0x12FF, 0x00FF, 0xFFFF}, true},
  };
  for (const List& l : lists)
    for (uint16_t d : {0x0000, 0x0001}) {
      Scenario& k = t.add(std::string("B379 ") + l.what + " d " + hex(d), 0x00B379, [l] {
        put_script(0x038000, words(l.list));
        if (l.narrow) word(kNarrow, 1);
      });
      k.d = d;
      k.tier = l.list.size() > 1 ? 0xB35B : -1;
      k.cuts_per_pc = kEveryPass;
    }
  // A list across the bank's end, on from $0000 of its bank.
  t.add("B379 across the end", 0x00B379, [] {
    put_script(0x03FFFC, words({0x0101, 0x0202}));
    word(0x0000, 0x0303), word(0x0002, 0xFFFF);
  });
  pointer_guards(t, "B379", 0x00B379, words({0x0001, 0xFFFF}));
  stack(t, "B379", 0x00B379, [] { put_script(0x038000, words({0x0001, 0xFFFF})); }, 8);
  // No terminator: the run ends at a deadline, every pass cut.
  Scenario& k = t.add("B379 no end", 0x00B379, [] {
    put_script(0x7E1000, {});
    fill(0x1000, 0x400, 0x11);
  });
  k.end_after = 20000;
  k.cuts_per_pc = kEveryPass;
}

TEST(UnitA958Differential, MemoryStores) { check_group(stores, 1000); }
TEST(UnitA958Differential, OperandFetches) { check_group(fetches, 250); }
TEST(UnitA958Differential, VariableReads) { check_group(variables, 100); }
TEST(UnitA958Differential, WordList) { check_group(word_list, 200); }

// ---------------------------------------------------------------- results

// Each word reaches $B35B in A, in order; a routine that returns with 8-bit
// widths does not change how the next word is read.
TEST(UnitA958Results, WordListHandsEachWordOn) {
  struct Case {
    std::vector<uint16_t> list;
    bool narrow;
    std::vector<uint16_t> logged;
  } cases[] = {{{0xFFFF}, false, {}},
               {{0x0005, 0x0102, 0xFFFF}, false, {0x0005, 0x0102}},
               {{0x0005, 0x12FF, 0x00FF, 0xFFFF}, true, {0x0005, 0x12FF, 0x00FF}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.size());
    both(command(0x00B379, [c] {
           put_script(0x038000, words(c.list));
           if (c.narrow) word(kNarrow, 1);
         }),
         [c] {
           ASSERT_EQ(ram_word(kLogLength), 2 * c.logged.size());
           for (size_t i = 0; i < c.logged.size(); i++) EXPECT_EQ(ram_word(kLog + 2 * i), c.logged[i]) << i;
           EXPECT_EQ(script_pointer(), 0x038000u + 2 * (uint32_t)c.list.size());
           EXPECT_EQ(g_cpu.flag_m, 0);
           EXPECT_EQ(g_cpu.flag_x, 0);
           EXPECT_EQ(g_cpu.s, 0x01F0);
         });
  }
}

TEST(UnitA958Results, StoresAcrossTheBankAndIntoRegisters) {
  Scenario into_7f = command(0x00A97D, [] { put_script(0x038000, {0xFE, 0xFF, 0x11, 0x22, 0x33}); });
  both(into_7f, [] {
    EXPECT_EQ(ram_word(0xFFFE), 0x2211);
    EXPECT_EQ(g_ram[0x10000], 0x33);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(script_pointer(), 0x038005u);
  });
  // The word store at the bank's last byte: the interpreter writes it.
  Scenario last = command(0x00A96C, [] { put_script(0x038000, {0xFF, 0xFF, 0x44, 0x55}); });
  both(last, [] {
    EXPECT_EQ(g_ram[0xFFFF], 0x44);
    EXPECT_EQ(script_pointer(), 0x038004u);
  });
}

}  // namespace
