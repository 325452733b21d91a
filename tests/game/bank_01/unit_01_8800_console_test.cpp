// The routines of $01:880C-$8F4F on the console core (tests/game/harness.h
// over SnesInit), entered from a JSR caller in bank $01: the multiplier
// routines with DB $00 (handed over at the first register, finished by the
// interpreter on the real multiplier) and DB $7E (work RAM, native), the
// flag and value routines, the phase step with its long call into bank $07,
// the wait on $1A46 ended by a write at a yield, and the OAM set-ups. Values
// are asserted on the machine the runs leave; every scenario's native runs
// are compared with interpreted ones at every boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace {

using namespace unit01;

// Each scenario built here gets the same third and sixth arguments, so the rows differ in entry,
// P, DB and the RAM that their setup writes.
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  return scenario(name, target, false, p, db, nullptr, std::move(setup));
}

// Stores the inputs of $880C, whose index is y * w + x: 0x03 * 0x20 + 0x05 = 0x0065.
void position(uint8_t x, uint8_t y, uint8_t w) {
  g_ram[0x192D] = x;
  g_ram[0x192E] = y;
  g_ram[0x1924] = w;
}

// ---------------------------------------------------------------- values

TEST(Unit01_8800Console, TheMultiplierGivesTheIndexAndTheBlockAddress) {
  struct Case {
    uint8_t x, y, w;
    // The second row is the largest input: 0xFF * 0xFF = 0xFE01, plus 0xFF gives 0xFF00, which
    // still fits in 16 bits.
    uint16_t index;
  } cases[] = {{0x05, 0x03, 0x20, 0x0065}, {0xFF, 0xFF, 0xFF, 0xFF00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Scenario k = one("880C", 0x01880C, kM1X0 | 0x81, 0x00, [c] { position(c.x, c.y, c.w); });
    both(k, [c] {
      EXPECT_EQ(g_cpu.x, c.index);
      EXPECT_EQ(g_cpu.a, c.index);
      // N and C come in set and must come out set, although the sum 0x0065 would leave N clear:
      // the routine restores P.
      EXPECT_EQ(g_cpu.p, kM1X0 | 0x81);
    });
  }
  // Bit 4 of the column moves the base from 0x4000 to 0x4400, the row counts 0x40 each and the low
  // four column bits count 2 each: 0x4400 + 5 * 0x40 + 3 * 2 = 0x4546. X is left holding the base.
  Scenario k = one("88CD", 0x0188CD, kM0X0, 0x00, [] {
    g_ram[0x19BD] = 0x13;
    g_ram[0x19BF] = 0x05;
  });
  both(k, [] {
    EXPECT_EQ(word(0x192B), 0x4546);
    EXPECT_EQ(g_cpu.a, 0x4546);
    EXPECT_EQ(g_cpu.x, 0x4400);
    EXPECT_EQ(g_cpu.flag_m, 0);
  });
}

TEST(Unit01_8800Console, TheValueAboveTwentyFollowsItsGameFlag) {
  struct Case {
    // The top two bits of $1917 plus one give the flag number: 0xC0 gives flag 4 (mask 0x10) and
    // 0x3F gives flag 1 (mask 0x02). The 0xEF and 0xFD rows set every flag of the byte but the
    // tested one, so a test of the wrong bit shows up. A set flag turns 0x1F into 0x27.
    uint8_t top, flags, want;
  } cases[] = {{0xC0, 0x10, 0x27}, {0xC0, 0xEF, 0x1F}, {0x3F, 0x02, 0x27}, {0x3F, 0xFD, 0x1F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.top << " " << (int)c.flags);
    Scenario k = one("8B90", 0x018B90, kM1X0, 0x7E, [c] {
      g_ram[0x1914] = 0x1F;
      g_ram[0x1917] = c.top;
      g_ram[0x0EA8] = c.flags;
    });
    both(k, [c] {
      EXPECT_EQ(g_ram[0x0A9C], c.want);
      EXPECT_EQ(g_cpu.a, c.want);
      // The flag test lies in bank $00, so PB has to be back at $01 after the call.
      EXPECT_EQ(g_cpu.pb, 0x01);
    });
  }
}

TEST(Unit01_8800Console, TheVelocityComesFromThePpuMultiplier) {
  struct Case {
    uint8_t speed, dir;
    uint16_t word;
    uint32_t at;
    uint16_t x;
  } cases[] = {{1, 2, 0xFFFF, 0x190A, 2}, {2, 1, 0x0002, 0x1908, 0}, {0, 2, 0x0000, 0x190A, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.dir);
    Scenario k = one("8C84", 0x018C84, kM1X0 | 0x01, 0x01, [c] {
      g_ram[0x1928] = c.speed;
      g_ram[0x19D7] = c.dir;
      // Both words start with a value that no row produces, so the one that must stay untouched
      // can be checked as well.
      set_word(0x1908, 0x5555);
      set_word(0x190A, 0x5555);
    });
    both(k, [c] {
      EXPECT_EQ(word(c.at), c.word);
      // The two addresses XORed with the one in use give the other: 0x190A becomes 0x1908 and the
      // reverse.
      EXPECT_EQ(word(c.at ^ 0x1908 ^ 0x190A), 0x5555);
      EXPECT_EQ(g_cpu.x, c.x);
      EXPECT_EQ(g_cpu.a, c.word);
      EXPECT_EQ(g_cpu.p, kM1X0 | 0x01);
    });
  }
}

TEST(Unit01_8800Console, TheOffsetCopyReadsBankOne) {
  // DB comes in as $7E and stays at $01 afterwards, so a caller cannot count on its own DB after
  // this routine.
  Scenario k = one("8C5B", 0x018C5B, kM1X0, 0x7E, nullptr);
  both(k, [] {
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(g_ram[0x199D + i], i) << "the listing's bytes at $832F";
    EXPECT_EQ(g_cpu.db, 0x01);
  });
}

TEST(Unit01_8800Console, TheWaitEndsWhenAnInterruptClearsTheRequest) {
  Scenario k = one("8DF3", 0x018DF3, kM1X0 | 0xC1, 0x7E, [] { g_ram[0x1A46] = 3; });
  k.yield_every = 300;
  // The routine only reads $1A46, so without this write the loop would never end.
  k.yield_writes = {{3, 0x1A46, 0}};
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[0x1A46], 0);
  EXPECT_EQ(g_cpu.a & 0xFF, 0);
  // The last load reads zero, which would set Z and clear N; the old P comes back instead.
  EXPECT_EQ(g_cpu.p, kM1X0 | 0xC1);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

TEST(Unit01_8800Console, TheLowTableSetUpThenMdmaenFillsOamFromSpriteSixteen) {
  Scenario k = one("8F0E", 0x018F0E, kM1X0, 0x01, [] {
    // Neighbouring bytes differ by 7, so no source word can equal the 0xEEEE that marks untouched
    // OAM.
    for (uint32_t i = 0; i < 0x200; i++) g_ram[0x0C00 + i] = (uint8_t)(i * 7 + 1);
    for (uint32_t i = 0; i < 0x100; i++) g_snes->ppu->oam[i] = 0xEEEE;
  });
  both(k, [] {
    // The routine only prepares channel 0; this write starts the transfer.
    snes_write(g_snes, 0x420B, 0x01);
    const Ppu* ppu = g_snes->ppu;
    // The word address starts at 0x20 and a sprite takes two words of the low table, so sprites 0
    // to 15 keep their marker.
    for (uint32_t w = 0; w < 0x20; w++) ASSERT_EQ(ppu->oam[w], 0xEEEE) << w;
    for (uint32_t w = 0x20; w < 0x100; w++)
      ASSERT_EQ(ppu->oam[w], (uint16_t)(g_ram[0x0C00 + 2 * w] | g_ram[0x0C01 + 2 * w] << 8)) << w;
  });
}

// ---------------------------------------------------------------- differential

void multipliers(std::vector<Scenario>& t) {
  for (uint8_t db : {0x00, 0x7E}) {
    // With DB $00 the registers are real and the native part stops at the first one; with DB $7E
    // the same addresses are RAM.
    const bool io = db == 0x00;
    for (uint8_t x : {0x05, 0xFF}) {
      Scenario k = one("880C " + hex(x) + " db " + hex(db), 0x01880C, kM1X0 | 0x08, db, [x] {
        position(x, 0x03, 0x20);
        // Read only with DB $7E, where no hardware multiplies: the index is then 0x1234 + x,
        // whatever the factors are.
        set_word(0x4216, 0x1234);
      });
      k.tier = io ? 0x01881B : -1;
      t.push_back(k);
    }
    for (uint8_t p : {kM0X0, kM1X0})
      for (uint8_t column : {0x13, 0x0F}) {
        Scenario k = one("88CD " + hex(p) + " " + hex(column) + " db " + hex(db), 0x0188CD, p, db, [column] {
          g_ram[0x19BD] = column;
          g_ram[0x19BF] = 0x05;
          set_word(0x4216, 0x0140);
        });
        k.tier = io ? 0x0188D5 : -1;
        t.push_back(k);
      }
    for (uint8_t speed : {0x01, 0xFF})
      for (uint8_t dir : {0x00, 0x01, 0x02, 0x05}) {
        Scenario k = one("8C84 " + hex(speed) + " " + hex(dir) + " db " + hex(db), 0x018C84, kM1X0, db,
                         [speed, dir] {
                           g_ram[0x1928] = speed;
                           g_ram[0x19D7] = dir;
                           set_word(0x2134, 0xABCD);
                         });
        // The factor table at $8CAC is read through DB, so the register case needs bank $01, which
        // also reaches the PPU registers. The scenario's name still says db 0.
        k.db = io ? 0x01 : db;
        k.tier = io ? 0x018C88 : -1;
        t.push_back(k);
      }
  }
}

void small_routines(std::vector<Scenario>& t) {
  for (uint8_t db : {0x00, 0x7E}) {
    for (uint8_t a : {0x09, 0x00, 0xFE}) {
      Scenario k = one("8860 " + hex(a) + " db " + hex(db), 0x018860, kM1X0, db, [a] {
        set_regs(0x5500 | a, 0x1111, 0x2222);
        g_ram[0x19B4] = 0x87;
      });
      // No hand-over even with DB $00, because $0000-$1FFF there mirrors work RAM.
      k.tier = -1;
      t.push_back(k);
    }
    for (uint32_t entry : {0x018B76u, 0x018B83u})
      for (uint8_t p : {kM0X0, kM1X0}) {
        // The word 0x9A5F has some of the bits 0x4030 set and some clear: $8B76 makes it 0x9A4F
        // and $8B83 makes it 0xDA7F.
        Scenario k = one(hex(entry) + " " + hex(p) + " db " + hex(db), entry, (uint8_t)(p | 0xC3), db,
                         [] { set_word(0x008E, 0x9A5F); });
        k.tier = -1;
        t.push_back(k);
      }
    for (uint32_t entry : {0x018C1Fu, 0x018C3Du})
      for (uint8_t c : {0xFF, 0x20, 0x1F, 0x85}) {
        // Both coordinates get the same value but meet different extents, 0x20 for $8C1F and 0x90
        // for $8C3D.
        Scenario k = one(hex(entry) + " " + hex(c) + " db " + hex(db), entry, kM1X0 | 0x08, db, [c] {
          g_ram[0x192D] = c;
          g_ram[0x192E] = c;
          g_ram[0x1924] = 0x20;
          g_ram[0x1925] = 0x90;
        });
        k.tier = -1;
        t.push_back(k);
      }
    Scenario k = one("8C5B db " + hex(db), 0x018C5B, kM1X0 | 0x81, db, nullptr);
    k.tier = -1;
    t.push_back(k);
    for (uint32_t entry : {0x018F0Eu, 0x018F2Eu}) {
      k = one(hex(entry) + " db " + hex(db), entry, kM1X0, db == 0x00 ? 0x01 : db, nullptr);
      // Each address is two bytes past the entry, after the immediate load and at the first
      // register store.
      k.tier = db == 0x00 ? (entry == 0x018F0E ? 0x018F10 : 0x018F30) : -1;
      t.push_back(k);
    }
  }
}

void values(std::vector<Scenario>& t) {
  struct Case {
    uint8_t source, top, flags;
    uint16_t index;
    uint8_t db;
    long tier;
  } cases[] = {{0x13, 0x00, 0x00, 0x0034, 0x7E, -1}, {0x05, 0x00, 0x00, 0x0581, 0x00, 0x018BC4},
               {0x05, 0x00, 0x00, 0x4581, 0x00, -1},  {0x14, 0xC0, 0x10, 0x0000, 0x00, -1},
               {0xF4, 0x3F, 0x00, 0x0000, 0x7E, -1}};
  for (const Case& c : cases) {
    Scenario k = one("8B90 " + hex(c.source) + " " + hex(c.index) + " db " + hex(c.db), 0x018B90, kM1X0, c.db,
                     [c] {
                       g_ram[0x1914] = c.source;
                       g_ram[0x1917] = c.top;
                       g_ram[0x0EA8] = c.flags;
                       set_word(0x19E8, c.index);
                       g_ram[0x1A7F + 0x34] = 0x20;
                     });
    k.tier = c.tier;
    t.push_back(k);
  }
}

void phases(std::vector<Scenario>& t) {
  for (uint8_t phase : {0x00, 0x01, 0x02, 0x03, 0x04})
    for (uint8_t skip : {0xFF, 0x00}) {
      Scenario k = one("8A2D " + hex(phase) + " " + hex(skip), 0x018A2D, kM1X0, 0x7E, [phase, skip] {
        g_ram[0x19AC] = phase;
        g_ram[0x19AB] = skip;
        g_ram[0x19DF] = skip;
        g_ram[0x19E1] = skip;
      });
      // Phase 2's list routines run natively once their unit has functions.
      const bool lists = (phase & 3) == 2 && !program_has(0x01A2A6, 2);
      // An odd phase, an empty list (0xFF) or native colour lists need no hand-over. Phases 0 and
      // 4 with a list to run get -2.
      k.tier = lists ? 0x01A2A6 : (phase & 1) || skip == 0xFF || (phase & 3) == 2 ? -1 : -2;
      t.push_back(k);
    }
}

void waits(std::vector<Scenario>& t) {
  // With no setup the request is taken as zero and the wait ends on its first load.
  Scenario k = one("8DF3 0", 0x018DF3, kM1X0 | 0x03, 0x7E, nullptr);
  k.tier = -1;
  t.push_back(k);
  k = one("8DF3 3", 0x018DF3, kM1X0 | 0x80, 0x7E, [] { g_ram[0x1A46] = 3; });
  k.tier = -2;  // the interpreter goes on where the wait yielded
  k.direct = false;  // only a write at a yield ends the wait
  k.yield_every = 250;
  k.yield_writes = {{2, 0x1A46, 0}};
  t.push_back(k);
}

TEST(Unit01_8800Console, TheMultiplierRoutinesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  multipliers(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit01_8800Console, TheSmallRoutinesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  small_routines(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit01_8800Console, TheValuePhaseAndWaitAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  values(t);
  phases(t);
  waits(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

}  // namespace
