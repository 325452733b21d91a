// The small entries of $01:F0F6-$F19D, the facing reset $F468 and the
// table prelude $F615 on the console core: values first, called directly
// and under the bounce owner, then each group against the interpreter with
// a deadline at every native boundary. DB $01 is the field code's (the
// object search multiplies through the PPU and hands over there); DB $7E
// runs the bodies natively.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_F000_world.h"

namespace {

using namespace harness;
using namespace f000;

void rom_bytes(uint32_t a24, uint32_t n, uint8_t v) {
  for (uint32_t i = 0; i < n; i++) set_rom(a24 + i, {v});
}
void rom_word(uint32_t a24, uint16_t v) { set_rom(a24, {(uint8_t)v, (uint8_t)(v >> 8)}); }

// ---------------------------------------------------------------- result codes

// One record on the player's tile (found at once), or none there.
void on_tile(bool found) {
  objects();
  set_word(0x0E89, kKey);
  if (found) object(0, 0x00, kKey, 0x18, 0);
}

TEST(Unit01_F000Entries, ResultCodesTestOneCondition) {
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E}) {
    for (auto [entry, code] : {std::pair<uint32_t, uint8_t>{0x01F0F6, 5}, {0x01F109, 0x10}})
      for (bool found : {true, false}) {
        Case c = make(std::string(entry == 0x01F0F6 ? "F0F6" : "F109") + (found ? " found" : " none"), entry,
                      db, [found] {
                        on_tile(found);
                        set_regs(0x3300, 0x1111, 0x2222);
                      },
                      [found, code, db] {
                        EXPECT_EQ(g_cpu.a & 0xFF, found ? 0 : code);
                        EXPECT_EQ(g_cpu.flag_c, found);
                        EXPECT_EQ(g_cpu.flag_z, found);
                        EXPECT_EQ(g_cpu.flag_n, 0);
                        EXPECT_EQ(g_cpu.y, kKey);
                        if (db == 0x01) {
                          EXPECT_EQ(g_cpu.x, found ? 0 : 0x023C);
                        }
                        EXPECT_EQ(g_cpu.flag_m, 1);
                        EXPECT_EQ(g_cpu.flag_x, 0);
                        EXPECT_EQ(g_cpu.s, 0x01F0);
                      });
        c.k.tier = found || db == 0x7E ? -1 : 0x01F346;
        c.k.cuts_per_pc = 2;
        if (db == 0x7E && !found) c.check = nullptr;  // the "product" at $7E:2134 is fixed
        cases.push_back(c);
      }
    // The code stays 0 whenever the search sets C, whatever it wrote.
    Case c = make("F0F6 found later", 0x01F0F6, db, [] {
      on_tile(false);
      object(3, 0x00, kKey, 0x18, 0);
      set_word(0x2134, 26 * 3);
    }, [db] {
      EXPECT_EQ(g_cpu.a & 0xFF, 0);
      // With DB $7E the fixed "product" reaches record 3 on the second pass.
      EXPECT_EQ(g_ram[0x19EC], db == 0x01 ? 3 : 1);
      EXPECT_EQ(g_cpu.flag_c, 1);
    });
    c.k.tier = db == 0x01 ? 0x01F346 : -1;
    c.k.cuts_per_pc = 2;
    cases.push_back(c);

    struct State {
      uint32_t entry;
      uint8_t state;
      uint16_t a, want;
    } states[] = {{0x01F114, 0x80, 0x1234, 0x1200}, {0x01F114, 0x00, 0x1234, 0x1205},
                  {0x01F11C, 0x00, 0xAB00, 0xAB10}, {0x01F11C, 0x01, 0xAB00, 0xAB00}};
    for (const State& s : states) {
      c = make((s.entry == 0x01F114 ? "F114 " : "F11C ") + std::to_string(s.state), s.entry, db, [s] {
        g_ram[0x1A5B] = s.state;
        set_regs(s.a, 0x4444, 0x5555);
      }, [s] {
        EXPECT_EQ(g_cpu.a, s.want);
        EXPECT_EQ(g_cpu.flag_z, (s.want & 0xFF) == 0);
        EXPECT_EQ(g_cpu.flag_n, 0);
        EXPECT_EQ(g_cpu.x, 0x4444);
        EXPECT_EQ(g_cpu.y, 0x5555);
      });
      c.k.tier = -1;
      cases.push_back(c);
    }
  }
  run_group(cases, 60);
}

// ---------------------------------------------------------------- request posting

// Flag n is bit n AND 7 of $0EA8 + n / 8, as the masks of $00:97FB say.
void flag_masks() {
  for (int j = 0; j < 8; j++) set_rom(0x0097FB + 2 * j, {(uint8_t)(0x80 >> j), 0x00});
}
void set_flag(uint8_t n) { g_ram[0x0EA8 + (n >> 3)] |= (uint8_t)(1 << (n & 7)); }

void posting(uint8_t state, uint8_t counter) {
  g_ram[0x1A5B] = state;
  g_ram[0x19B0] = counter;
  set_word(0x19EE, 0x9999);
  g_ram[0x0513] = 0xEE;
  g_ram[0x0A9C] = 0xEE;
  flag_masks();
}

TEST(Unit01_F000Entries, ThePostingsCountAndWriteTheirWord) {
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E}) {
    for (uint32_t entry : {0x01F124u, 0x01F191u, 0x01F19Du}) {
      const std::string tag = entry == 0x01F124 ? "F124" : entry == 0x01F191 ? "F191" : "F19D";
      // While $1A5B is not zero only $F191 posts.
      Case c = make(tag + " state 1", entry, db, [] {
        posting(1, 0x41);
        set_regs(0x5566, 0x1111, 0x2222);
      }, [entry] {
        const bool posts = entry == 0x01F191;
        EXPECT_EQ(g_ram[0x19B0], posts ? 0x42 : 0x41);
        EXPECT_EQ(word(0x19EE), posts ? 0x7000 : 0x9999);
        EXPECT_EQ(g_cpu.a, 0x5500);
        EXPECT_EQ(g_cpu.x, posts ? 0x7000 : 0x1111);
        EXPECT_EQ(g_cpu.y, 0x2222);
        EXPECT_EQ(g_cpu.flag_z, 1);
        EXPECT_EQ(g_cpu.flag_n, 0);
        EXPECT_EQ(g_cpu.flag_c, 1);
      });
      c.k.p = kM1X0 | 0x01;
      c.k.tier = -1;
      cases.push_back(c);
    }
    for (uint32_t entry : {0x01F124u, 0x01F191u}) {
      Case c = make(entry == 0x01F124 ? "F124 counter FF" : "F191 counter FF", entry, db, [] {
        posting(0, 0xFF);
        set_regs(0x5566, 0x1111, 0x2222);
      }, [] {
        EXPECT_EQ(g_ram[0x19B0], 0x00);
        EXPECT_EQ(word(0x19EE), 0x7000);
        EXPECT_EQ(g_cpu.x, 0x7000);
        EXPECT_EQ(g_cpu.a, 0x5500);
      });
      c.k.tier = -1;
      cases.push_back(c);
    }
  }
  // $F19D's table road: location 0 is v = 255, location 21 reads $07:EFC9.
  for (auto [loc, at] : {std::pair<uint8_t, uint32_t>{0, 0x07F19F}, {21, 0x07EFC9}, {0xFF, 0x07F19D}}) {
    Case c = make("F19D table " + std::to_string(loc), 0x01F19D, 0x01, [loc, at] {
      posting(0, 0x10);
      g_ram[0x0E88] = loc;
      rom_word(at, 0xA55A);
      set_regs(0x7700, 0x1111, 0x2222);
    }, [loc] {
      const uint8_t v = (uint8_t)(loc - 1);
      EXPECT_EQ(word(0x19EE), 0xA55A);
      EXPECT_EQ(g_ram[0x19B0], 0x11);
      EXPECT_EQ(g_cpu.x, 2 * v);
      EXPECT_EQ(g_cpu.a, 0xA500);
      EXPECT_EQ(g_cpu.y, 0x2222);
      EXPECT_EQ(g_ram[0x0513], 0xEE);
      EXPECT_EQ(g_ram[0x0A9C], 0xEE);
      EXPECT_EQ(g_cpu.flag_m, 1);
    });
    c.k.tier = -1;
    cases.push_back(c);
  }
  // The flag road: the base value of $01:F437 + v, 8 more with the flag.
  struct Flag {
    uint8_t loc, t;
    bool set;
    uint8_t want;
  } flags[] = {{4, 0x2B, false, 5}, {4, 0x2B, true, 13}, {1, 0x28, true, 5}, {20, 0xFF, true, 0x27},
               {20, 0xF9, false, 0x1F}};
  for (uint8_t db : {0x01, 0x7E})
    for (const Flag& f : flags) {
      Case c = make("F19D flag " + std::to_string(f.loc) + "/" + std::to_string(f.t) + (f.set ? " set" : ""),
                    0x01F19D, db, [f, db] {
                      posting(0, 0x10);
                      g_ram[0x0E88] = f.loc;
                      set_rom(0x01F437 + f.loc - 1, {f.t});
                      if (f.set) set_flag(f.t & 7);
                      (void)db;
                      set_regs(0x7700, 0x1111, 0x2222);
                    },
                    [f] {
                      EXPECT_EQ(g_ram[0x0A9C], f.want);
                      EXPECT_EQ(g_ram[0x0513], f.loc - 1);
                      EXPECT_EQ(word(0x19EE), 0x7003);
                      EXPECT_EQ(g_ram[0x19B0], 0x11);
                      EXPECT_EQ(g_cpu.x, 0x7003);
                      EXPECT_EQ(g_cpu.y, f.want);
                      EXPECT_EQ(g_cpu.a & 0xFF, 0);
                      EXPECT_EQ(g_cpu.flag_z, 1);
                      EXPECT_EQ(g_cpu.flag_m, 1);
                      EXPECT_EQ(g_cpu.flag_x, 0);
                      EXPECT_EQ(g_cpu.s, 0x01F0);
                    });
      c.k.tier = -1;
      cases.push_back(c);
    }
  run_group(cases, 200);
}

// ---------------------------------------------------------------- list record and single step

constexpr uint16_t kX = 0x0006;  // the caller's index into $F42D and $F449
const std::vector<uint8_t> kList = {0x80, 0x85, 0x03, 0x9A, 0x01, 0xC0, 0x02};

// The list of location `loc` at $07:A000 (its address word at $07:F011 +
// 2 x ((loc - 1) AND $7F)), record r at DB:$F42D + X.
void list_world(uint8_t db, uint8_t loc, uint8_t r, const std::vector<uint8_t>& list) {
  g_ram[0x1A5B] = 0;
  g_ram[0x0E88] = loc;
  put(db, (uint16_t)(0xF42D + kX), {r});
  rom_word(0x07F011 + 2u * ((uint8_t)(loc - 1) & 0x7F), 0xA000);
  for (size_t i = 0; i < list.size(); i++) set_rom(0x07A000 + (uint32_t)i, {list[i]});
  g_ram[0x19B0] = 0x20;
  g_ram[0x1928] = 0x77;
  g_ram[0x19D7] = 0x77;
  g_ram[0x19D3] = 0x77;
  set_word(0x19CB, 0x7777);
  set_regs(0x0055, kX, 0x3333);
}

void expect_listed(uint8_t lead, uint16_t after) {
  EXPECT_EQ(g_ram[0x1A5A], lead);
  EXPECT_EQ(word(0x1A5D), after);
  EXPECT_EQ(g_ram[0x19B0], 0x21);
  EXPECT_EQ(word(0x19EE), 0x7001);
  EXPECT_EQ(g_cpu.a, 0xA000);
  EXPECT_EQ(g_cpu.x, 0x7001);
  EXPECT_EQ(g_cpu.y, 0);
  EXPECT_EQ(g_cpu.flag_c, 0);
  EXPECT_EQ(g_cpu.flag_z, 1);
  EXPECT_EQ(g_ram[0x1928], 0x77);
  EXPECT_EQ(g_ram[0x19D7], 0x77);
  EXPECT_EQ(g_ram[0x19D3], 0x77);
  EXPECT_EQ(word(0x19CB), 0x7777);
}

TEST(Unit01_F000Entries, TheListRoadCountsLeadBytes) {
  struct Pick {
    const char* name;
    uint8_t loc, r;
    uint8_t lead;
    uint16_t after;
  } picks[] = {{"r 0", 3, 0, 0x03, 0xA003}, {"r 1", 3, 1, 0x01, 0xA005}, {"r 2", 3, 2, 0x02, 0xA007},
               {"location 0", 0, 1, 0x01, 0xA005}, {"location 129", 129, 0, 0x03, 0xA003}};
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Pick& p : picks) {
      Case c = make(std::string("F135 ") + p.name, 0x01F135, db, [p, db] { list_world(db, p.loc, p.r, kList); },
                    [p] { expect_listed(p.lead, p.after); });
      c.k.tier = -1;
      cases.push_back(c);
    }
  // Locations 1 and 129 read one address word: location 1's list is another.
  Case c = make("F135 location 1 is 129", 0x01F135, 0x01, [] {
    list_world(0x01, 129, 0, kList);
    g_ram[0x0E88] = 1;
  }, [] { expect_listed(0x03, 0xA003); });
  c.k.tier = -1;
  cases.push_back(c);
  // A's high byte h adds 256 h lead bytes and 256 h to the table index.
  c = make("F135 high byte 1", 0x01F135, 0x01, [] {
    std::vector<uint8_t> zeros(0x120, 0x00);
    list_world(0x01, 3, 2, zeros);
    rom_word(0x07F011 + 0x100 + 4, 0xB000);
    rom_bytes(0x07B000, 0x110, 0x00);
    set_rom(0x07B000, {0x80, 0x81});
    g_cpu.a = 0x0155;
  }, [] {
    EXPECT_EQ(g_ram[0x1A5A], 0x00);
    EXPECT_EQ(word(0x1A5D), 0xB000 + 2 + 259);
    EXPECT_EQ(g_cpu.a, 0xB000);
    EXPECT_EQ(g_cpu.y, 0);
  });
  c.k.tier = -1;
  c.k.cuts_per_pc = 2;
  cases.push_back(c);
  run_group(cases, 300);
}

// The step road: direction DB:[$F42D + X], the line table entry at X, the
// tile ahead (DB $01 hands the multiplication over at $F26D).
void step_world(uint8_t db, bool on_line) {
  g_ram[0x1A5B] = 1;
  g_ram[0x1924] = 20;
  g_ram[0x1925] = 16;
  for (uint32_t i = 0; i < 0x200; i++) g_ram[0x18000 + i] = (uint8_t)(i * 5 + 1);
  for (uint32_t k = 0; k < 128; k++) set_word(0x1D174 + 2 * k, (uint16_t)(k << 8 | (k ^ 0x33)));
  set_word(0x0E89, 0x0305);
  put(db, (uint16_t)(0xF42D + kX), {0x01});
  put(db, 0x90D5 + 2, {0x01, 0x00});
  put(db, (uint16_t)(0xF449 + kX), {(uint8_t)(on_line ? 0x05 : 0x06), 0x09});
  if (db == 0x7E) set_word(0x4216, 3 * 20);
  g_ram[0x19B0] = 0x20;
  set_word(0x19EE, 0x9999);
  g_ram[0x1928] = 0x77;
  g_ram[0x19D7] = 0x77;
  g_ram[0x19D3] = 0x77;
  set_word(0x19CB, 0x7777);
  set_regs(0x0055, kX, 0x3333);
}

TEST(Unit01_F000Entries, TheStepRoadStepsUnlessTheLineStopsIt) {
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (bool on_line : {true, false}) {
      Case c = make(std::string("F135 step") + (on_line ? " on the line" : ""), 0x01F135, db,
                    [db, on_line] { step_world(db, on_line); },
                    [on_line] {
                      EXPECT_EQ(g_ram[0x1928], 2);
                      EXPECT_EQ(g_ram[0x19D7], 1);
                      EXPECT_EQ(g_ram[0x19B0], 0x20);
                      EXPECT_EQ(word(0x19EE), 0x9999);
                      if (on_line) {
                        EXPECT_EQ(g_cpu.a & 0xFF, 0);
                        EXPECT_EQ(g_cpu.flag_c, 1);
                        EXPECT_EQ(g_cpu.x, kX);
                        EXPECT_EQ(g_cpu.y, 0x3333);
                        EXPECT_EQ(g_ram[0x19D3], 0x77);
                        EXPECT_EQ(word(0x19CB), 0x7777);
                        return;
                      }
                      const uint8_t b = g_ram[0x18000 + 3 * 20 + 6];
                      EXPECT_EQ(g_cpu.a & 0xFF, 2);
                      EXPECT_EQ(g_cpu.flag_c, 0);
                      EXPECT_EQ(g_cpu.flag_z, 0);
                      EXPECT_EQ(g_cpu.y, 0x0306);
                      EXPECT_EQ(g_ram[0x19D5], b);
                      EXPECT_EQ(g_ram[0x19D3], b);
                      EXPECT_EQ(word(0x19CB), word(0x19CF));
                      EXPECT_EQ(g_cpu.x, word(0x19CF));
                      EXPECT_EQ(word(0x19CF), (uint16_t)((b & 0x7F) << 8 | ((b & 0x7F) ^ 0x33)));
                    });
      c.k.tier = on_line || db == 0x7E ? -1 : 0x01F26D;
      cases.push_back(c);
    }
  run_group(cases, 60);
}

// The table reads hand over where they reach an I/O address; each guard's
// other side runs on.
TEST(Unit01_F000Entries, TheListAndStepReadsAreGuarded) {
  std::vector<Case> cases;
  // DB:$F42D + X: $2BD3 reaches $02:2000. The list road's record at
  // $02:1FFF goes on; the step road's line test then reads $02:201B.
  for (auto [x, list_tier, step_tier] : {std::tuple<uint16_t, long, long>{0x2BD2, -1, 0x01F3BA},
                                         {0x2BD3, 0x01F13A, 0x01F174}}) {
    Case c = make("F135 list X " + std::to_string(x), 0x01F135, 0x01, [x] {
      // Lead bytes enough for any record number the I/O read may give.
      list_world(0x01, 3, 0, std::vector<uint8_t>(0x100, 0x00));
      g_ram[0x1FFF] = 0x01;
      g_cpu.x = x;
    }, nullptr);
    c.k.tier = list_tier;
    cases.push_back(c);
    c = make("F135 step X " + std::to_string(x), 0x01F135, 0x01, [x] {
      step_world(0x01, false);
      g_ram[0x1FFF] = 0x01;
      g_cpu.x = x;
    }, nullptr);
    c.k.tier = step_tier;
    cases.push_back(c);
  }
  // The scan through the work-RAM mirror of bank $07: a record at $07:1FFF
  // is found natively, one past it hands over at $07:2000.
  for (auto [lead, tier] : {std::pair<uint8_t, long>{0x00, -1}, {0x80, 0x01F150}}) {
    Case c = make("F135 scan to " + std::to_string(lead), 0x01F135, 0x01, [lead] {
      list_world(0x01, 3, 0, {});
      rom_word(0x07F011 + 4, 0x1FFD);
      g_ram[0x1FFD] = 0x80;
      g_ram[0x1FFE] = 0x81;
      g_ram[0x1FFF] = lead;
    }, [lead] {
      if (lead != 0) return;
      EXPECT_EQ(word(0x1A5D), 0x2000);
    });
    c.k.tier = tier;
    cases.push_back(c);
  }
  run_group(cases, 60);
}

// ---------------------------------------------------------------- facing reset

void facing_world(uint8_t mode) {
  g_ram[0x0E8B] = 0x03;
  g_ram[0x1929] = mode;
  g_ram[0x0E88] = 2;
  g_ram[0x008E] = 0x41;
  g_ram[0x008F] = 0x82;
  flag_masks();
  set_rom(0x07EE84 + 5 * 2, {0x11, 0x00, 0x00, 0x00, 0x00});
  set_regs(0x0000, 0x1234, 0x5678);
}

TEST(Unit01_F000Entries, TheFacingResetCallsItsThreeServices) {
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (uint8_t mode : {0x00, 0x13}) {
      Case c = make("F468 mode " + std::to_string(mode), 0x01F468, db, [mode] { facing_world(mode); },
                    [mode] {
                      EXPECT_EQ(g_ram[0x0E8B], 2);
                      EXPECT_EQ(g_ram[0x198F], (mode & 0x0F) == 3 ? 0x10 : 4);
                      EXPECT_EQ(word(0x008E), 0x8241 | 0x4030);
                      EXPECT_EQ(g_ram[0x00EF], 2);
                      EXPECT_EQ(g_ram[0x015F], 0x11);
                      EXPECT_EQ(g_cpu.pb, 0x01);
                      EXPECT_EQ(g_cpu.s, 0x01F0);
                    });
      c.k.tier = -2;
      cases.push_back(c);
    }
  run_group(cases, 100);

  // A yield inside the bank $0C routine keeps its bank in PB while the
  // native frames unwind.
  Case c = make("F468 yield", 0x01F468, 0x01, [] { facing_world(0); }, nullptr);
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, c.k, 0x0C8013, &at), 0x0C8013u);
  EXPECT_EQ(at.pb, 0x0C);
}

// ---------------------------------------------------------------- table prelude

// Row 0 of the three tables; the stand-in from $F627 notes X, Y, A and S
// at $1F00-$1F07 and the word it pulls after DB at $1F08.
TEST(Unit01_F000Entries, ThePreludeHandsOverRowZero) {
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E}) {
    Case c = make("F615", 0x01F615, db, [db] {
      put(db, 0xF634, {0x34, 0x12});
      put(db, 0xF63A, {0x78, 0x56});
      put(db, 0xF640, {0xBC, 0x9A});
      set_regs(0xEEEE, 0xDDDD, 0xCCCC);
    }, [db] {
      EXPECT_EQ(word(0x1F00), 0x1234);
      EXPECT_EQ(word(0x1F02), 0x5678);
      EXPECT_EQ(word(0x1F04), 0x9ABC);
      EXPECT_EQ(word(0x1F06), 0x01EE - 3) << "DB and the word 0 on the stack";
      EXPECT_EQ(word(0x1F08), 0);
      EXPECT_EQ(g_ram[0x01EC], db) << "DB on top";
      EXPECT_EQ(word(0x01ED), 0);
      EXPECT_EQ(g_cpu.db, db);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
    c.k.p = 0x00;
    c.k.tier = 0x01F627;
    cases.push_back(c);
  }
  run_group(cases, 10);
}

// ---------------------------------------------------------------- stack guards

// S = $1FFB at the entry hands the whole routine over; $1FFA runs it, its
// calls, pushes, pulls and returns natively.
TEST(Unit01_F000Entries, TheStackGuardsStandAtTheWindowsEdge) {
  struct Entry {
    uint32_t at;
    uint8_t p;
    long tier;  // at S = $1FFA
  } const entries[] = {{0x01F0F6, kM1X0, -1}, {0x01F109, kM1X0, -1}, {0x01F114, kM1X0, -1},
                       {0x01F11C, kM1X0, -1}, {0x01F124, kM1X0, -1}, {0x01F135, kM1X0, -1},
                       {0x01F191, kM1X0, -1}, {0x01F19D, kM1X0, -1}, {0x01F468, kM1X0, -2},
                       {0x01F615, 0x00, 0x01F627}};
  std::vector<Case> cases;
  for (const Entry& e : entries)
    for (uint16_t s : {0x1FFC, 0x1FFD})
      for (uint8_t state : {0, 1}) {
        if (state && e.at != 0x01F135) continue;
        Case c = make("stack " + std::to_string(s) + " " + std::to_string(state), e.at, 0x7E, [state] {
          on_tile(true);
          step_world(0x7E, false);
          g_ram[0x1A5B] = state;
          g_ram[0x0E88] = 4;
          set_rom(0x01F437 + 3, {0x2B});
          set_flag(3);
          flag_masks();
          set_rom(0x07EE84 + 5 * 4, {0x11, 0x00, 0x00, 0x00, 0x00});
          rom_word(0x07F011 + 6, 0xA000);
          set_rom(0x07A000, {0x00});
          put(0x7E, 0xF42D + kX, {0x00});
        }, nullptr);
        c.k.p = e.p;
        c.k.s = s;
        c.k.tier = s == 0x1FFD ? (long)e.at : e.tier;
        c.k.cuts_per_pc = 1;
        cases.push_back(c);
      }
  run_group(cases, 100);
}

}  // namespace
