// The routines of $01:E028-$E633 on the console core (tests/game/harness.h
// over SnesInit). Each case is run as a native caller calls it and under the
// bounce owner, its values asserted on the machine the run leaves; then every
// case of a group is compared with interpreted runs, with a deadline at every
// native boundary. The cases run with DB $01 (the field code's) and DB $7E,
// where the absolute operands below $2000 reach the same work RAM; the
// guards on both sides of the I/O window run with DB $01.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20;
constexpr uint8_t kN = 0x80, kV = 0x40, kZ = 0x02, kC = 0x01;

uint16_t word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }
void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

// DB-relative bytes at or above $8000: ROM of the data bank, or work RAM for
// DB $7E/$7F.
void put(uint8_t db, uint16_t addr, std::initializer_list<uint8_t> bytes) {
  if (db == 0x7E || db == 0x7F) {
    uint16_t a = addr;
    for (uint8_t b : bytes) g_ram[(uint32_t)(db & 1) << 16 | a++] = b;
  } else {
    set_rom((uint32_t)db << 16 | addr, bytes);
  }
}

void expect_flags(uint8_t p) {
  EXPECT_EQ(g_cpu.flag_n, (p >> 7) & 1);
  EXPECT_EQ(g_cpu.flag_v, (p >> 6) & 1);
  EXPECT_EQ(g_cpu.flag_m, (p >> 5) & 1);
  EXPECT_EQ(g_cpu.flag_x, (p >> 4) & 1);
  EXPECT_EQ(g_cpu.flag_d, (p >> 3) & 1);
  EXPECT_EQ(g_cpu.flag_i, (p >> 2) & 1);
  EXPECT_EQ(g_cpu.flag_z, (p >> 1) & 1);
  EXPECT_EQ(g_cpu.flag_c, p & 1);
}

struct Case {
  Scenario k;
  std::function<void()> check;
};

std::deque<std::string> g_names;
Case make(const std::string& name, uint32_t target, uint8_t db, std::function<void()> setup,
          std::function<void()> check, uint8_t p = kM1X0) {
  char tag[16];
  std::snprintf(tag, sizeof tag, " db %02X", db);
  g_names.push_back(name + tag);
  Case c{Scenario{g_names.back().c_str(), target, false, p, std::move(setup)}, std::move(check)};
  c.k.db = db;
  c.k.tier = -1;
  return c;
}

// A guard case: compared with the interpreter only, handing over at `tier`.
Case guard(const std::string& name, uint32_t target, long tier, std::function<void()> setup) {
  Case c = make(name, target, 0x01, std::move(setup), nullptr);
  c.k.tier = tier;
  return c;
}

// The entry's stack guard: S = $1FFA at the entry runs natively (up to
// `low`, the first interpreted instruction, -1 none), $1FFB hands the
// routine over at its entry. (The $6004/$6005 sides are the fake machine's:
// the console core maps no battery RAM at $00:6000 for this image.)
void entry_stacks(std::vector<Case>& cases, uint32_t target, const std::function<void()>& setup, long low = -1) {
  for (uint16_t s : {0x1FFC, 0x1FFD}) {
    char tag[24];
    std::snprintf(tag, sizeof tag, "%04X s %04X", target & 0xFFFF, s);
    Case c = make(tag, target, 0x01, setup, nullptr);
    c.k.s = s;
    c.k.tier = s == 0x1FFC ? low : (long)target;
    cases.push_back(c);
  }
}

// Values first (called directly and under the owner), then the comparison
// with the interpreter.
void run_group(const std::vector<Case>& cases, size_t min_native) {
  std::vector<Scenario> all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k.name);
    if (c.check) {
      {
        SCOPED_TRACE("called");
        run_called(GAME_LISTING_IMAGE, c.k);
        c.check();
      }
      {
        SCOPED_TRACE("owner");
        run_native(GAME_LISTING_IMAGE, c.k);
        c.check();
      }
    }
    all.push_back(c.k);
  }
  if (::testing::Test::HasFailure()) return;
  check_all(GAME_LISTING_IMAGE, all, min_native);
}

// ---------------------------------------------------------------- flag records

// The stand-in mask word of bit b ($00:97FB): bit b low, bit 7 - b high.
uint16_t mask(uint8_t n) { return (uint16_t)(1u << (n & 7) | (0x80u >> (n & 7)) << 8); }

// Records at $0EE8 by their key bytes, flag bytes 0.
void flag_records(std::initializer_list<uint8_t> keys) {
  uint32_t a = 0x0EE8;
  for (uint8_t k : keys) {
    g_ram[a] = k;
    a += 4;
  }
}

// The object record byte that names the flag E05D sets.
void flag_to_set(uint16_t offset, uint8_t n) {
  set_word(0x19E8, offset);
  g_ram[0x1A8B + offset] = n;
}

void flag_cases(std::vector<Case>& cases, uint8_t db) {
  {
    cases.push_back(make("E028", 0x01E028, db, [] { set_regs(0x1234, 0x0102, 0x0304); }, [] {
      EXPECT_EQ(g_cpu.a, 0x1255);
      EXPECT_EQ(g_cpu.x, 0x0102);
      EXPECT_EQ(g_cpu.y, 0x0304);
      EXPECT_EQ(g_ram[0x0E06], 0x55);
      EXPECT_EQ(g_ram[0x0E07], 0x55);
      expect_flags(kM1X0 | kV | kC);
    }, kM1X0 | kN | kV | kZ | kC));
    // Key 0: the search stops at the first record whose byte 0 is 0.
    cases.push_back(make("E083 key 0", 0x01E083, db, [] {
      flag_records({0x05, 0x00, 0x00});
      set_regs(0xFFFF, 0x1111, 0x2222);
    }, [] {
      EXPECT_EQ(g_cpu.x, 0x0004);
      EXPECT_EQ(g_cpu.a, 0xFF00);
      EXPECT_EQ(g_cpu.y, 0x2222);
      EXPECT_EQ(g_cpu.flag_z, 1);
      EXPECT_EQ(g_cpu.flag_n, 0);
    }));
    // A free first record: C as at entry.
    cases.push_back(make("E083 free first", 0x01E083, db, [] {
      flag_records({0x00, 0x05});
      g_ram[0x0E91] = 0x05;
    }, [] {
      EXPECT_EQ(g_cpu.x, 0);
      expect_flags(kM1X0 | kZ);
    }));
    cases.push_back(make("E097 key 0", 0x01E097, db, [] {
      flag_records({0x05, 0x00});
      set_regs(0x0000, 0x1111, 0x2222);
      g_ram[0x19E6] = 9;
    }, [] {
      EXPECT_EQ(g_cpu.x, 0x0004);
      EXPECT_EQ(g_cpu.y, 0x2222);
      EXPECT_EQ(g_cpu.a & 0xFF, 0);
      EXPECT_EQ(g_cpu.flag_z, 1);
      EXPECT_EQ(g_cpu.flag_c, 1);
    }));
    // Key 0 claims the record with 0 and still sets flag 9.
    cases.push_back(make("E05D key 0", 0x01E05D, db, [] {
      flag_records({0x05, 0x00});
      flag_to_set(0x001A, 9);
    }, [] {
      EXPECT_EQ(g_ram[0x0EEC], 0x00);
      EXPECT_EQ(word(0x0EEE), mask(9));
      EXPECT_EQ(g_cpu.a, mask(9));
      EXPECT_EQ(g_cpu.x, 0x001A);
      EXPECT_EQ(g_cpu.y, 0x0EED);
      EXPECT_EQ(g_cpu.d, 0);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      expect_flags(kM1X0);
    }));
    // The key's record after a free one is never found: the free one is
    // claimed; every flag of P comes back.
    cases.push_back(make("E05D claims the free record", 0x01E05D, db, [] {
      flag_records({0x07, 0x00, 0x05});
      g_ram[0x0E91] = 0x05;
      flag_to_set(0x0034, 3);
    }, [] {
      EXPECT_EQ(g_ram[0x0EEC], 0x05);
      EXPECT_EQ(word(0x0EED), mask(3));
      EXPECT_EQ(g_ram[0x0EF0], 0x05);
      EXPECT_EQ(word(0x0EF1), 0);
      EXPECT_EQ(g_cpu.y, 0x0EED);
      expect_flags(kM1X0 | kN | kV | kZ | kC);
    }, kM1X0 | kN | kV | kZ | kC));
    for (bool set : {false, true})
      cases.push_back(make(set ? "E097 flag set" : "E097 flag clear", 0x01E097, db, [set] {
        flag_records({0x05});
        g_ram[0x0E91] = 0x05;
        g_ram[0x0EEA] = set ? 0x02 : 0xFD;
        g_ram[0x0EEB] = set ? 0x00 : 0xBF;
        g_ram[0x19E6] = 9;
        set_regs(0, 0x7777, 0x8888);
      }, [set] {
        EXPECT_EQ(g_cpu.x, 0);
        EXPECT_EQ(g_cpu.y, 0x0EE9);
        EXPECT_EQ(g_cpu.a, set ? 0x0002 : 0x0000);
        EXPECT_EQ(g_cpu.flag_z, set ? 0 : 1);
        EXPECT_EQ(g_cpu.flag_c, 0);
        EXPECT_EQ(g_cpu.flag_m, 1);
        EXPECT_EQ(g_cpu.flag_x, 0);
        EXPECT_EQ(g_cpu.d, 0);
      }));
  }
}

// The guards on both sides of the I/O window and the entry stack guard
// (DB $01).
void flag_edges(std::vector<Case>& cases) {
  // Records up to $1FFC: the last read below the I/O window runs natively;
  // one record more hands over at the read of $01:2000.
  for (bool free_last : {true, false}) {
    Case c = guard(free_last ? "E083 X 1114" : "E083 X 1118", 0x01E083, free_last ? -1 : 0x01E086, [free_last] {
      for (uint32_t a = 0x0EE8; a <= 0x1FFC; a += 4) g_ram[a] = 0x11;
      if (free_last) g_ram[0x1FFC] = 0;
      g_ram[0x0E91] = 0x0E;
    });
    if (free_last) c.check = [] { EXPECT_EQ(g_cpu.x, 0x1114); };
    c.k.cuts_per_pc = 2;  // the first passes of the 1,100 records
    cases.push_back(c);
  }
  entry_stacks(cases, 0x01E05D, [] { flag_to_set(0, 1); });
  entry_stacks(cases, 0x01E097, [] { flag_records({0x05}); });
}

TEST(Unit01_E000Console, TheFlagRecordsDb01) {
  std::vector<Case> cases;
  flag_cases(cases, 0x01);
  run_group(cases, 150);
}

TEST(Unit01_E000Console, TheFlagRecordsDb7E) {
  std::vector<Case> cases;
  flag_cases(cases, 0x7E);
  run_group(cases, 150);
}

TEST(Unit01_E000Console, TheFlagRecordsGuards) {
  std::vector<Case> cases;
  flag_edges(cases);
  run_group(cases, 60);
}

// ---------------------------------------------------------------- position records

void pos_records(std::initializer_list<std::pair<uint8_t, uint8_t>> recs) {
  uint32_t a = 0x0F28;
  for (auto [key, obj] : recs) {
    g_ram[a] = key;
    g_ram[a + 1] = obj;
    a += 4;
  }
}

void position_cases(std::vector<Case>& cases, uint8_t db) {
  {
    // The key with another object byte, then a free record, then the pair.
    cases.push_back(make("E1D3 free before the pair", 0x01E1D3, db, [] {
      pos_records({{5, 9}, {0, 0}, {5, 7}});
      g_ram[0x0E91] = 5;
      set_regs(0x0007, 0x1111, 0x1234);
    }, [] {
      EXPECT_EQ(g_cpu.x, 0x0004);
      EXPECT_EQ(g_cpu.y, 0x1234);
      EXPECT_EQ(g_cpu.a, 0x0705);
      EXPECT_EQ(g_cpu.flag_c, 1);
    }));
    cases.push_back(make("E1D3 the pair", 0x01E1D3, db, [] {
      pos_records({{5, 9}, {5, 7}});
      g_ram[0x0E91] = 5;
      set_regs(0x0007, 0x1111, 0x8234);
    }, [] {
      EXPECT_EQ(g_cpu.x, 0x0004);
      EXPECT_EQ(g_cpu.a, 0x0507);
      EXPECT_EQ(g_cpu.flag_n, 1);
      EXPECT_EQ(g_cpu.flag_z, 0);
    }));
    // Key 0: a record with byte 0 = 0 holds the key; one with another
    // object byte is passed over.
    cases.push_back(make("E1D3 key 0", 0x01E1D3, db, [] {
      pos_records({{0, 9}, {0, 7}});
      set_regs(0x0007, 0x1111, 0x0000);
    }, [] { EXPECT_EQ(g_cpu.x, 0x0004); }));
    cases.push_back(make("E1D3 key 0 none", 0x01E1D3, db, [] {
      pos_records({{0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}});
      set_regs(0x0007, 0x1111, 0x0000);
    }, [] { EXPECT_EQ(g_cpu.x, 0xFFFF); }));
    cases.push_back(make("E1D3 all taken", 0x01E1D3, db, [] {
      pos_records({{1, 7}, {2, 7}, {3, 7}, {4, 7}, {6, 7}, {5, 8}, {7, 7}, {8, 7}});
      g_ram[0x0E91] = 5;
      set_regs(0x0007, 0x1111, 0x4321);
    }, [] {
      EXPECT_EQ(g_cpu.x, 0xFFFF);
      EXPECT_EQ(g_cpu.y, 0x4321);
      EXPECT_EQ(g_cpu.flag_z, 0);
    }));
    // One step of object 1 in direction 2; a column of $FF with step 1 is 0.
    cases.push_back(make("E19B", 0x01E19B, db, [] {
      set_rom(0x0190D5 + 4, {0x01, 0xFF});
      g_ram[0x0E91] = 5;
      pos_records({{5, 3}, {0, 0}});
      g_ram[0x1A7D + 0x1A] = 0xFF;
      g_ram[0x1A7E + 0x1A] = 0x10;
      g_ram[0x1A8B + 0x1A] = 0x44;
      set_regs(0, 0x0004, 0x001A);
    }, [] {
      EXPECT_EQ(g_ram[0x1A7D + 0x1A], 0x00);
      EXPECT_EQ(g_ram[0x1A7E + 0x1A], 0x0F);
      EXPECT_EQ(g_ram[0x0F2C], 5);
      EXPECT_EQ(g_ram[0x0F2D], 0x44);
      EXPECT_EQ(g_ram[0x0F2E], 0x00);
      EXPECT_EQ(g_ram[0x0F2F], 0x0F);
      EXPECT_EQ(g_cpu.x, 0x0004);
      EXPECT_EQ(g_cpu.y, 0x001A);
      EXPECT_EQ(g_cpu.a & 0xFF, 0x0F);
    }));
    // No record takes it: the stores go to $0F27-$0F2A of the bank after DB.
    cases.push_back(make("E19B no record", 0x01E19B, db, [] {
      set_rom(0x0190D5 + 4, {0x02, 0x03});
      g_ram[0x0E91] = 5;
      pos_records({{1, 7}, {2, 7}, {3, 7}, {4, 7}, {6, 7}, {7, 7}, {8, 7}, {9, 7}});
      g_ram[0x1A7D] = 0x20;
      g_ram[0x1A7E] = 0x30;
      g_ram[0x1A8B] = 0x66;
      set_regs(0, 0x0004, 0x0000);
    }, [db] {
      const uint32_t at = db == 0x7E ? 0x10F27 : 0x0F27;
      EXPECT_EQ(g_ram[at], 5);
      EXPECT_EQ(g_ram[at + 1], 0x66);
      EXPECT_EQ(g_ram[at + 2], 0x22);
      EXPECT_EQ(g_ram[at + 3], 0x33);
      EXPECT_EQ(g_ram[0x1A7D], 0x22);
    }));
  }
}

// The guards on both sides of the I/O window and the entry stack guard
// (DB $01).
void position_edges(std::vector<Case>& cases) {
  // The long reads of the direction table reach $02:2000 from X = $8F2A.
  for (uint16_t x : {0x8F29, 0x8F2A, 0x8F2B}) {
    char name[24];
    std::snprintf(name, sizeof name, "E19B X %04X", x);
    cases.push_back(guard(name, 0x01E19B, x == 0x8F29 ? -1 : x == 0x8F2A ? 0x01E1AC : 0x01E1A1, [x] {
      g_ram[0x1FFE] = 0x01;
      g_ram[0x1FFF] = 0x02;
      set_regs(0, x, 0x0010);
    }));
  }
  // The object bytes through Y reach $2000 from Y = $0575.
  for (uint16_t y : {0x0574, 0x0575, 0x0582, 0x0583}) {
    char name[24];
    std::snprintf(name, sizeof name, "E19B Y %04X", y);
    const long tier = y == 0x0574 ? -1 : y == 0x0575 ? 0x01E1B3 : y == 0x0582 ? 0x01E1A8 : 0x01E19D;
    cases.push_back(guard(name, 0x01E19B, tier, [y] {
      set_rom(0x0190D5 + 2, {0x01, 0x01});
      set_regs(0, 0x0002, y);
    }));
  }
  entry_stacks(cases, 0x01E19B, [] { set_regs(0, 0x0002, 0x0010); });
  entry_stacks(cases, 0x01E1D3, [] { set_regs(0, 0x0002, 0x0010); });
}

TEST(Unit01_E000Console, ThePositionRecordsDb01) {
  std::vector<Case> cases;
  position_cases(cases, 0x01);
  run_group(cases, 250);
}

TEST(Unit01_E000Console, ThePositionRecordsDb7E) {
  std::vector<Case> cases;
  position_cases(cases, 0x7E);
  run_group(cases, 250);
}

TEST(Unit01_E000Console, ThePositionRecordsGuards) {
  std::vector<Case> cases;
  position_edges(cases);
  run_group(cases, 150);
}

// ---------------------------------------------------------------- sprites

void sprite_cases(std::vector<Case>& cases, uint8_t db) {
  {
    struct Tiles {
      uint8_t n, attr_bits, first;
    } const tiles[] = {{0x3F, 0xC1, 0x7C}, {0x40, 0x00, 0x80}};
    for (Tiles t : tiles) {
      char name[24];
      std::snprintf(name, sizeof name, "E28B %02X %02X", t.n, t.attr_bits);
      cases.push_back(make(name, 0x01E28B, db, [t] {
        g_ram[0x1926] = t.n;
        g_ram[0x1A54] = t.attr_bits;
      }, [t] {
        const uint8_t a = 0x0C | t.attr_bits;
        for (int k = 0; k < 4; k++) EXPECT_EQ(word(0x0CD2 + 4 * k), (uint16_t)(a << 8 | (t.first + k))) << k;
        EXPECT_EQ(word(0x0C76), (uint16_t)(a << 8 | 0x69));
        EXPECT_EQ(word(0x0C7E), (uint16_t)((a | 0x80) << 8 | 0x69));
        EXPECT_EQ(word(0x0C7A), (uint16_t)((a | 0xC0) << 8 | 0x69));
        const uint8_t a28 = (uint8_t)((a | 0xC0) & 0x7F);
        EXPECT_EQ(word(0x0C72), (uint16_t)(a28 << 8 | 0x69));
        EXPECT_EQ(g_cpu.a, (uint16_t)(a28 << 8 | 0x69));
        EXPECT_EQ(g_cpu.x, g_cpu.a);
      }));
    }
    cases.push_back(make("E339", 0x01E339, db, [] {
      g_ram[0x1935] = 0x10;
      g_ram[0x1936] = 0x20;
      g_ram[0x1000] = 0x05;
      g_ram[0x1001] = 0xF0;
      set_regs(0x1234, 0x1000, 0x5555);
    }, [] {
      EXPECT_EQ(g_ram[0x1937], 0x15);
      EXPECT_EQ(g_ram[0x1938], 0x10);
      EXPECT_EQ(word(0x0C74), 0x1015);
      EXPECT_EQ(g_ram[0x0E07], 0x51);
      EXPECT_EQ(g_cpu.a, 0x1251);
      EXPECT_EQ(g_cpu.x, 0x1000);
      EXPECT_EQ(g_cpu.y, 0x5555);
    }));
    // X = $FFFF: the second byte comes from offset 0 of the bank after DB.
    cases.push_back(make("E339 X FFFF", 0x01E339, db, [db] {
      g_ram[0x1935] = 0x10;
      g_ram[0x1936] = 0x20;
      put(db, 0xFFFF, {0x03});
      g_ram[db == 0x7E ? 0x10000 : 0x0000] = 0x04;
      set_regs(0, 0xFFFF, 0);
    }, [] {
      EXPECT_EQ(g_ram[0x1937], 0x13);
      EXPECT_EQ(g_ram[0x1938], 0x24);
    }));
    cases.push_back(make("E372", 0x01E372, db, [] {
      for (int k = 0; k < 8; k++) g_ram[0x0CD0 + k * 2] = (uint8_t)(0x31 + k);
      g_ram[0x0E07] = 0xFF;
      set_regs(0x1234, 1, 2);
    }, [] {
      for (int k = 0; k < 4; k++) EXPECT_EQ(word(0x0C70 + 4 * k), word(0x0CD0 + 4 * k)) << k;
      EXPECT_EQ(g_ram[0x0E07], 0);
      EXPECT_EQ(g_cpu.a, word(0x0CDC));
      expect_flags(kM1X0 | kN | kV | kC);
    }, kM1X0 | kN | kV | kC));
    for (uint32_t entry : {0x01E404u, 0x01E43Bu}) {
      const uint8_t first = entry == 0x01E404 ? 0x70 : 0x74;
      cases.push_back(make(entry == 0x01E404 ? "E404" : "E43B", entry, db, [] {
        for (int k = 0; k < 8; k++) g_ram[0x0CD0 + k * 2] = (uint8_t)(0x41 + k);
        g_ram[0x0E06] = 0xFF;
        g_ram[0x1A54] = 0x01;
      }, [first] {
        for (int k = 0; k < 4; k++) {
          EXPECT_EQ(word(0x0C62 + 4 * k), (uint16_t)(0x0D00 | (first + k))) << k;
          EXPECT_EQ(word(0x0C60 + 4 * k), word(0x0CD0 + 4 * k)) << k;
        }
        EXPECT_EQ(g_ram[0x0E06], 0);
        EXPECT_EQ(g_cpu.a, word(0x0CDC));
        expect_flags(kM1X0 | kV | kC);
      }, kM1X0 | kN | kV | kZ | kC));
    }
    cases.push_back(make("E4C0", 0x01E4C0, db, [] {
      for (int k = 0; k < 16; k++) g_ram[0x0C60 + k] = 0;
      g_ram[0x0E06] = 0x5A;
    }, [] {
      const uint8_t want[4][2] = {{0xFF, 0xFF}, {0x01, 0xFF}, {0xFF, 0x01}, {0x01, 0x01}};
      for (int k = 0; k < 4; k++) {
        EXPECT_EQ(g_ram[0x0C60 + 4 * k], want[k][0]) << k;
        EXPECT_EQ(g_ram[0x0C61 + 4 * k], want[k][1]) << k;
      }
      EXPECT_EQ(g_ram[0x0E06], 0x5A);
    }));
    struct Square {
      uint8_t x, y, dx, dy;
      uint16_t want[4];
    } const squares[] = {
        {0xFC, 0x10, 0, 0, {0x10FC, 0x1104, 0x18FC, 0x1904}},
        {0x10, 0xFA, 0, 0, {0xFA10, 0xFA18, 0x0210, 0x0218}},
        {0xFF, 0x33, 1, 0, {0x3300, 0x3308, 0x3B00, 0x3B08}},
    };
    for (Square q : squares) {
      char name[24];
      std::snprintf(name, sizeof name, "E5E6 %02X %02X", q.x, q.y);
      cases.push_back(make(name, 0x01E5E6, db, [q] {
        g_ram[0x1935] = q.x;
        g_ram[0x1936] = q.y;
        g_ram[0x193B] = q.dx;
        g_ram[0x193C] = q.dy;
      }, [q] {
        for (int k = 0; k < 4; k++) EXPECT_EQ(word(0x0CD0 + 4 * k), q.want[k]) << k;
        EXPECT_EQ(g_ram[0x1936], q.y);
      }));
    }
  }
}

// The guards on both sides of the I/O window and the entry stack guard
// (DB $01).
void sprite_edges(std::vector<Case>& cases) {
  // The offset pair at X on both sides of the I/O window.
  struct Edge {
    uint16_t x;
    long tier;
  } const edges[] = {{0x1FFF, 0x01E347}, {0x2000, 0x01E33D}, {0x5FFF, 0x01E33D}, {0x6000, -1}};
  for (Edge e : edges) {
    char name[24];
    std::snprintf(name, sizeof name, "E339 X %04X", e.x);
    cases.push_back(guard(name, 0x01E339, e.tier, [e] { set_regs(0, e.x, 0); }));
  }
  entry_stacks(cases, 0x01E372, [] {});
  entry_stacks(cases, 0x01E404, [] {});
  entry_stacks(cases, 0x01E5E6, [] {});
}

TEST(Unit01_E000Console, TheSpriteEntriesDb01) {
  std::vector<Case> cases;
  sprite_cases(cases, 0x01);
  run_group(cases, 250);
}

TEST(Unit01_E000Console, TheSpriteEntriesDb7E) {
  std::vector<Case> cases;
  sprite_cases(cases, 0x7E);
  run_group(cases, 250);
}

TEST(Unit01_E000Console, TheSpriteEntriesGuards) {
  std::vector<Case> cases;
  sprite_edges(cases);
  run_group(cases, 60);
}

// ---------------------------------------------------------------- presets

// Stand-ins for the callees of the builder calls: $01:C450 as the field
// code has it (A = 2 x [$0E8B], then the builder; its bytes are the
// listing's, so it stays native), and a builder that notes its pattern and
// base and keeps X, Y and P as the real one does (the interpreter runs it,
// so every builder call hands over at $01:8CB0).
void builder_stand_ins() {
  set_rom(0x01C450, {0xAD, 0x8B, 0x0E, 0x0A, 0x4C, 0xB0, 0x8C});
  set_rom(0x018CB0, {0xDA, 0x5A, 0x08, 0x8D, 0x8F, 0x19, 0xAD, 0x93, 0x19, 0x8D, 0x00, 0x0C, 0x28, 0x7A,
                     0xFA, 0x60});
}

void preset_cases(std::vector<Case>& cases, uint8_t db) {
  {
    struct Pick {
      uint8_t n;
      uint16_t at;
    } const picks[] = {{0x80, 0xE2DD}, {0x00, 0xE2DD}, {12, 0xE2F5}};
    for (Pick k : picks) {
      char name[24];
      std::snprintf(name, sizeof name, "E2CE %02X", k.n);
      cases.push_back(make(name, 0x01E2CE, db, [k, db] {
        g_ram[0x1926] = k.n;
        put(db, 0xE2DD, {0x11, 0x22});
        put(db, 0xE2F5, {0x33, 0x44});
      }, [k] {
        const uint16_t w = k.at == 0xE2DD ? 0x2211 : 0x4433;
        EXPECT_EQ(g_cpu.y, w);
        EXPECT_EQ(word(0x1939), w);
        EXPECT_EQ(g_cpu.x, (uint16_t)((k.n * 2) & 0xFF));
        EXPECT_EQ(g_cpu.a, g_cpu.x);
      }));
    }
    for (uint16_t x : {0x0000, 0x8000}) {
      char name[24];
      std::snprintf(name, sizeof name, "E330 X %04X", x);
      cases.push_back(make(name, 0x01E330, db, [x] {
        builder_stand_ins();
        g_ram[0x0E8B] = 0x83;
        set_regs(0, x, 0x4444);
      }, [x] {
        EXPECT_EQ(g_ram[0x1993], 0x10);
        EXPECT_EQ(g_ram[0x198F], 0x06);
        EXPECT_EQ(g_ram[0x0C00], 0x10);
        EXPECT_EQ(g_cpu.x, x);
        EXPECT_EQ(g_cpu.y, 0x4444);
        EXPECT_EQ(g_cpu.flag_c, 1);
        EXPECT_EQ(g_cpu.flag_n, x >> 15);
        EXPECT_EQ(g_cpu.flag_z, x == 0);
      }));
      cases.back().k.tier = 0x018CB0;
    }
    // The whole byte [$0E8B] indexes the table, past its four bytes.
    for (uint8_t n : {0x02, 0xC8}) {
      char name[24];
      std::snprintf(name, sizeof name, "E35B %02X", n);
      cases.push_back(make(name, 0x01E35B, db, [n, db] {
        builder_stand_ins();
        g_ram[0x0E8B] = n;
        put(db, (uint16_t)(0xE36E + n), {0x5C});
        set_regs(0, 0x9999, 0x4444);
      }, [n] {
        EXPECT_EQ(g_ram[0x1993], 0x20);
        EXPECT_EQ(g_ram[0x198F], 0x5C);
        EXPECT_EQ(g_ram[0x0C00], 0x20);
        EXPECT_EQ(g_cpu.x, n);
        EXPECT_EQ(g_cpu.y, 0x4444);
      }));
      cases.back().k.tier = 0x018CB0;
    }
    for (uint8_t n : {0x00, 0x05}) {
      char name[24];
      std::snprintf(name, sizeof name, "E392 %02X", n);
      cases.push_back(make(name, 0x01E392, db, [n] {
        g_ram[0x1926] = n;
        set_regs(0xAB00, 0x1357, 0);
      }, [n] {
        const uint8_t v = n == 0 ? 6 : 8;
        EXPECT_EQ(g_ram[0x0505], v);
        EXPECT_EQ(g_ram[0x0506], 0x0F);
        EXPECT_EQ(g_ram[0x0507], 0x08);
        EXPECT_EQ(g_cpu.a, 0xAB00 | v);
        EXPECT_EQ(g_cpu.x, 0x1357);
      }));
    }
    cases.push_back(make("E61D", 0x01E61D, db, [] { set_word(0x0E89, 0x1234); }, [] {
      EXPECT_EQ(word(0x1CAE), 0x1234);
      EXPECT_EQ(g_ram[0x1CB0], 0xE8);
      EXPECT_EQ(g_ram[0x1CB1], 0xFF);
      EXPECT_EQ(g_ram[0x1CB2], 0xF7);
      EXPECT_EQ(g_ram[0x1CB3], 0xFF);
      EXPECT_EQ(g_ram[0x1CC0], 0xF7);
      EXPECT_EQ(g_cpu.x, 0xFFF7);
      EXPECT_EQ(g_cpu.a & 0xFF, 0xF7);
    }));
  }
}

// The guards on both sides of the I/O window and the entry stack guard
// (DB $01).
void preset_edges(std::vector<Case>& cases) {
  entry_stacks(cases, 0x01E392, [] {});
  entry_stacks(cases, 0x01E330, builder_stand_ins, 0x018CB0);
}

TEST(Unit01_E000Console, ThePresetsAndTheBuilderCallsDb01) {
  std::vector<Case> cases;
  preset_cases(cases, 0x01);
  run_group(cases, 70);
}

TEST(Unit01_E000Console, ThePresetsAndTheBuilderCallsDb7E) {
  std::vector<Case> cases;
  preset_cases(cases, 0x7E);
  run_group(cases, 70);
}

TEST(Unit01_E000Console, ThePresetsAndTheBuilderCallsGuards) {
  std::vector<Case> cases;
  preset_edges(cases);
  run_group(cases, 10);
}

}  // namespace
