// The bank $0B routines from $857A on the console core (tests/game/harness.h
// over SnesInit): the run-length table set-up whose expansion goes through
// the WRAM data port in the interpreter, the sprite-buffer set-up and fill,
// the bit length and the two register set-ups. Every scenario's native runs
// are compared with interpreted ones, with a deadline at every boundary; the
// values are asserted on what the runs leave. All tables are synthetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/harness_values.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM1X1 = 0x30, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x0BF000;  // a JSR caller outside the listings
constexpr uint32_t kTable = 0x19000;  // $7F:9000

uint16_t word(uint32_t off) { return ram_word(off); }

// Flag n of the array at $0EA8 through $00:9776's mask table (entry 7 - n%8
// holds 1 << n%8).
void flags(std::initializer_list<int> set) {
  for (int j = 0; j < 8; j++) set_rom(0x0097FB + 2 * (uint32_t)j, {(uint8_t)(0x80 >> j), 0x00});
  for (int n : set) g_ram[0x0EA8 + (n >> 3)] |= (uint8_t)(1 << (n & 7));
}

// A stream at a24: the count of code bytes, then the codes.
void stream(uint32_t a24, std::vector<uint8_t> codes) {
  set_rom(a24, {(uint8_t)codes.size(), (uint8_t)(codes.size() >> 8)});
  for (size_t i = 0; i < codes.size(); i++) set_rom(a24 + 2 + (uint32_t)i, {codes[i]});
}
// The four sources, each a different one-literal stream so that the byte at
// $7F:9000 names the source read.
void sources() {
  const uint32_t at[] = {0x07F240, 0x07F37C, 0x07F538, 0x07F6D1};
  for (uint8_t i = 0; i < 4; i++) stream(at[i], {(uint8_t)(0x10 + i), 0x80, 0x00});
}

struct Table {
  std::vector<Scenario> s;
  std::deque<std::string> names;

  Scenario& add(std::string name, uint32_t target, Call call, uint8_t p, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, call, p, std::move(setup)});
    Scenario& k = s.back();
    if (call.kind != Entry::Jsl) k.stub = kStub;
    return k;
  }
};

Scenario one(const char* name, uint32_t target, Call call, uint8_t p, std::function<void()> setup) {
  Scenario k{name, target, call, p, std::move(setup)};
  if (call.kind != Entry::Jsl) k.stub = kStub;
  return k;
}
template <typename F>
void both(const Scenario& k, F check) {
  run_both_ways(GAME_LISTING_IMAGE, k, check);
}

// ---------------------------------------------------------------- scenarios

void table_setup(Table& t) {
  struct Case {
    const char* name;
    uint8_t code;
    std::initializer_list<int> set;
  } cases[] = {{"bit 7 clear", 0x7F, {3, 1}}, {"flags 3 1", 0x80, {3, 1}}, {"flag 1", 0xC5, {1}}, {"none", 0x80, {}}};
  for (const Case& c : cases) {
    std::vector<int> set(c.set);
    Scenario& k = t.add(std::string("857A ") + c.name, 0x0B857A, false, kM1X0, [c, set] {
      sources();
      for (int n : set) flags({n});
      flags({});
      g_ram[0x1A55] = c.code;
      fill(0x0900, 6, 0x61);
      g_ram[0x1A4A] = 0x5A;
      set_regs(0x1234, 0x5678, 0x9ABC);
    });
    k.tier = c.code & 0x80 ? 0x0B86FD : -1;
    k.cuts_per_pc = 2;
  }
  // $86EA on its own: a source in bank $07 hands over at $86FD, one in work
  // RAM at $8706.
  for (uint8_t bank : {0x07, 0x7E}) {
    char name[32];
    std::snprintf(name, sizeof name, "86EA bank %02X", bank);
    Scenario& k = t.add(name, 0x0B86EA, true, kM1X0, [bank] {
      stream(0x07F000, {0x05, 0x83, 0x00});
      const uint8_t codes[] = {0x03, 0x00, 0x05, 0x83, 0x00};
      for (int i = 0; i < 5; i++) g_ram[0x4000 + i] = codes[i];
      const uint8_t block[] = {0x00, (uint8_t)(bank == 0x07 ? 0xF0 : 0x40), bank, 0x00, 0x90, 0x7F};
      for (int i = 0; i < 6; i++) g_ram[0x0900 + i] = block[i];
    });
    k.tier = bank == 0x07 ? 0x0B86FD : 0x0B8706;
  }
}

void sprites(Table& t) {
  for (uint8_t p : {kM0X0, kM1X0}) {
    Scenario& k = t.add(p ? "87B9 M1X0" : "87B9 M0X0", 0x0B87B9, true, p, [] { fill(0x0C00, 0x220, 0x3B); });
    k.tier = 0x0B87CC;
  }
  struct Case {
    uint8_t v, tile, attr, x;
  } cases[] = {{0x00, 0x40, 0x30, 0x02}, {0x41, 0xFE, 0x0E, 0x05}};
  for (const Case& c : cases) {
    char name[32];
    std::snprintf(name, sizeof name, "9304 v %02X", c.v);
    Scenario& k = t.add(name, 0x0B9304, false, kM1X1, [c] {
      fill(0x0C00, 0x220, 0x77);
      g_ram[0xC260 + c.x] = c.v;
      g_ram[0xC480 + c.x] = c.tile;
      g_ram[0x0C03 + 4 * (c.v & 0x3F)] = c.attr;
      set_regs(0x9900, c.x, 0x44);
    });
    k.tier = -1;
  }
}

void small(Table& t) {
  for (uint8_t a : {0x80, 0x01, 0x00}) {
    char name[32];
    std::snprintf(name, sizeof name, "8F27 %02X", a);
    Scenario& k = t.add(name, 0x0B8F27, false, kM1X1, [a] { set_regs((uint16_t)(0x6600 | a), 0x12, 0x05); });
    k.tier = -1;
  }
  for (uint16_t a : {0x0302, 0xFFFF}) {
    char name[32];
    std::snprintf(name, sizeof name, "92D6 %04X", a);
    Scenario& k = t.add(name, 0x0B92D6, false, kM1X1, [a] { set_regs(a, 0x21, 0x43); });
    k.tier = 0x0B92FA;
  }
  Scenario& k = t.add("935F", 0x0B935F, false, kM1X1, [] {
    for (uint32_t i = 0; i < 9; i++) set_rom(0x0B9385 + 2 * i, {(uint8_t)(0x10 * i), 0xC3});
    g_ram[0x10A0] = 0xF3;
    set_regs(0x11, 0x22, 0x33);
  });
  k.tier = 0x0B937B;
  // S in the stack window at entry hands the whole routine over.
  Scenario& g = t.add("9304 S 1FFB", 0x0B9304, false, kM1X1, [] { set_regs(0, 1, 2); });
  g.s = 0x1FFD;
  g.tier = 0x0B9304;
}

TEST(Unit0BTables, TableSetUpRunsAgreeAtEveryBoundary) {
  Table t;
  table_setup(t);
  check_all(GAME_LISTING_IMAGE, t.s, 40);
}

TEST(Unit0BTables, SpriteAndRegisterRunsAgreeAtEveryBoundary) {
  Table t;
  sprites(t);
  small(t);
  check_all(GAME_LISTING_IMAGE, t.s, 100);
}

// The set-up picks the source by the first set flag of 3, 2, 1 and writes
// the block; the interpreter expands it through the WRAM port.
TEST(Unit0BTables, TheSetUpPicksTheSourceByFlagsAndExpandsIt) {
  struct Case {
    std::initializer_list<int> set;
    uint16_t src;
    uint8_t first;
  } cases[] = {{{3, 1}, 0xF6D1, 0x13}, {{1}, 0xF37C, 0x11}, {{}, 0xF240, 0x10}, {{2, 1}, 0xF538, 0x12}};
  for (const Case& c : cases) {
    std::vector<int> set(c.set);
    SCOPED_TRACE(c.src);
    both(one("857A", 0x0B857A, false, kM1X0,
             [set] {
               sources();
               flags({});
               for (int n : set) flags({n});
               g_ram[0x1A55] = 0x80;
             }),
         [c] {
           EXPECT_EQ(word(0x1A4A), 0x1000);
           EXPECT_EQ(word(0x0900), c.src);
           EXPECT_EQ(g_ram[0x0902], 0x07);
           EXPECT_EQ(g_ram[0x0903], 0x00);
           EXPECT_EQ(word(0x0904), 0x7F90);
           EXPECT_EQ(g_ram[kTable], c.first);
           for (int i = 1; i <= 3; i++) EXPECT_EQ(g_ram[kTable + i], 0x00) << i;
           EXPECT_EQ(g_ram[kTable + 4], 0x00);
         });
  }
  // Bit 7 clear: nothing read or written.
  both(one("857A clear", 0x0B857A, false, kM1X0,
           [] {
             sources();
             flags({3});
             g_ram[0x1A55] = 0x7F;
             fill(0x0900, 6, 0x61);
             g_ram[0x1A4A] = 0x5A;
             g_ram[kTable] = 0xAB;
           }),
       [] {
         EXPECT_EQ(g_ram[0x1A4A], 0x5A);
         for (int i = 0; i < 6; i++) EXPECT_EQ(g_ram[0x0900 + i], (uint8_t)(0x61 + 13 * i)) << i;
         EXPECT_EQ(g_ram[kTable], 0xAB);
       });
}

// Literals are written once, a run c, n writes c AND $7F n + 3 times.
TEST(Unit0BTables, TheStreamExpandsLiteralsAndRuns) {
  struct Case {
    const char* name;
    std::vector<uint8_t> codes;
    uint8_t value;
    uint32_t count;
  } cases[] = {{"literal", {0x05}, 0x05, 1}, {"short run", {0x83, 0x00}, 0x03, 3}, {"long run", {0xFF, 0xFF}, 0x7F, 258}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    both(one(c.name, 0x0B857A, false, kM1X0,
             [c] {
               stream(0x07F240, c.codes);
               flags({});
               g_ram[0x1A55] = 0x80;
               for (uint32_t i = 0; i < 300; i++) g_ram[kTable + i] = 0xEE;
             }),
         [c] {
           for (uint32_t i = 0; i < c.count; i++) ASSERT_EQ(g_ram[kTable + i], c.value) << i;
           EXPECT_EQ(g_ram[kTable + c.count], 0xEE);
         });
  }
}

TEST(Unit0BTables, TheSpriteFillWritesTwelveEntries) {
  struct Case {
    uint8_t v, tile, attr;
    uint32_t first;  // offset of the group's first entry
  } cases[] = {{0x00, 0x40, 0x30, 0x0C00}, {0x41, 0x40, 0x30, 0x0C04}, {0x3F, 0x10, 0x08, 0x0CFC}, {0x02, 0xFE, 0x30, 0x0C08}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    both(one("9304", 0x0B9304, false, kM1X1,
             [c] {
               fill(0x0C00, 0x220, 0x77);
               g_ram[0xC263] = c.v;
               g_ram[0xC483] = c.tile;
               g_ram[c.first + 3] = c.attr;
               set_regs(0x9900, 0x03, 0x44);
             }),
         [c] {
           for (uint32_t j = 0; j < 12; j++) {
             const uint32_t e = c.first + 4 * j;
             SCOPED_TRACE(j);
             EXPECT_EQ(g_ram[e + 2], j < 4 ? (uint8_t)(c.tile + j) : 0xD2);
             EXPECT_EQ(g_ram[e + 3], j < 4 ? c.attr : (uint8_t)(c.attr + 2));
             EXPECT_EQ(g_ram[e], (uint8_t)(0x77 + 13 * (e - 0x0C00))) << "X position kept";
             EXPECT_EQ(g_ram[e + 1], (uint8_t)(0x77 + 13 * (e + 1 - 0x0C00))) << "Y position kept";
           }
           EXPECT_EQ(g_ram[c.first + 48 + 2], (uint8_t)(0x77 + 13 * (c.first + 50 - 0x0C00))) << "entry 12 kept";
           EXPECT_EQ(g_cpu.a & 0xFF, (uint8_t)(c.attr + 2));
           EXPECT_EQ(g_cpu.y, (uint8_t)(4 * c.v));
           EXPECT_EQ(g_cpu.x, 0x03);
           EXPECT_EQ(g_cpu.flag_c, (c.v >> 6) & 1);
         });
  }
}

TEST(Unit0BTables, TheBitLengthCountsFromTheTop) {
  struct Case {
    uint8_t a, want, c;
  } cases[] = {{0x80, 8, 1}, {0xFF, 8, 1}, {0x01, 1, 1}, {0x7F, 7, 1}, {0x00, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    both(one("8F27", 0x0B8F27, false, kM1X1, [c] { set_regs((uint16_t)(0x6600 | c.a), 0x12, 0x05); }), [c] {
      EXPECT_EQ(g_cpu.a, 0x6600 | c.want) << "the hidden byte kept";
      EXPECT_EQ(g_cpu.flag_c, c.c);
      EXPECT_EQ(g_cpu.y, 0x05);
      EXPECT_EQ(g_cpu.x, 0x12);
      EXPECT_EQ(g_cpu.flag_n, 0);
      EXPECT_EQ(g_cpu.flag_z, 0) << "N and Z of the restored Y";
    });
  }
}

}  // namespace
