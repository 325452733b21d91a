// The routines of $01:80FB-$8527 on the console core (tests/game/harness.h
// over SnesInit): the field display set-up with its record moves, the
// routines gated by $19A5, the palette uploads, the VRAM queues and the
// fixed uploads, each with DB $01 (hardware registers, handed over) and
// DB $7E (plain work RAM, native). Values are asserted on the machine the
// runs leave, and every scenario's native runs are compared with
// interpreted ones at every boundary. The callees of other units are
// test-only stand-ins written into the harness ROM.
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

// The callees of units not generated yet, as their callers rely on them
// ($0B:87B9, $01:8A2D, $01:8E07 and $01:973A are the listings' own).
void stand_ins() {
  // $973A finds no block pending.
  set_word(0x195F, 0xFFFF);
}

Scenario one(std::string_view name, uint32_t target, Call call, uint8_t p, uint8_t db,
             std::function<void()> setup) {
  return scenario(name, target, call, p, db, stand_ins, std::move(setup));
}

void record_sources() {
  for (uint32_t i = 0; i < 0x0600; i++) g_ram[0x1D1A0 + i] = (uint8_t)(i * 7 + 3);
}

void queues(uint16_t count_a, uint16_t count_b, uint8_t mode) {
  for (uint32_t base : {0x19FAu, 0x1A13u}) {
    g_ram[base] = 0x80;
    for (int i = 0; i < 4; i++) {
      set_word(base + 1 + 2 * i, (uint16_t)(0x2000 + 0x100 * i + (base == 0x1A13 ? 0x1000 : 0)));
      set_word(base + 9 + 2 * i, (uint16_t)(0x0400 + 0x40 * i));
      set_word(base + 17 + 2 * i, i == 0 ? (base == 0x19FA ? count_a : count_b) : i == 1 ? 0x0020 : 0);
    }
  }
  for (int i = 0; i < 0x100; i++) g_ram[0x0400 + i] = (uint8_t)(i ^ 0x5A);
  g_ram[0x1A4C] = mode;
}

// ---------------------------------------------------------------- values

TEST(Unit01_8000Console, TheSetUpPreparesTheField) {
  for (uint8_t db : {0x01, 0x7E}) {
    SCOPED_TRACE((int)db);
    Scenario k = one("80FB", 0x0180FB, false, kM1X0, db, [] {
      record_sources();
      g_ram[0x1C488] = 0x77;
      g_ram[0x1C588] = 0x77;
    });
    both(k, [db] {
      EXPECT_EQ(g_ram[0x19A5], 0xFF);
      EXPECT_EQ(g_ram[0x19D7], 0x02);
      EXPECT_EQ(word(0x1900), 0x0008);
      EXPECT_EQ(word(0x1906), 0x00F8);
      EXPECT_EQ(word(0x0C40), 0x0101) << "the bank $0B set-up's spread word";
      for (uint32_t a = 0x1C488; a <= 0x1C589; a++) ASSERT_EQ(g_ram[a], 0) << std::hex << a;
      // The records: 16 bytes each, sources $18 apart, destinations $20.
      EXPECT_EQ(g_ram[0x1C708], g_ram[0x1D1A0]);
      EXPECT_EQ(g_ram[0x1C717], g_ram[0x1D1AF]);
      EXPECT_EQ(g_ram[0x1CDA8 + 15], g_ram[0x1D728 + 15]);
      for (uint32_t a = 0x1A72; a <= 0x1CAE; a++) ASSERT_EQ(g_ram[a], 0xFF) << std::hex << a;
      if (db == 0x01) {
        EXPECT_EQ(g_snes->ppu->vram[0x4000], 0x01FF);
        EXPECT_EQ(g_snes->ppu->vram[0x4FFF], 0x01FF);
        for (uint32_t a = 0x19400; a < 0x1A400; a++) ASSERT_EQ(g_ram[a], 0) << std::hex << a;
      } else {
        EXPECT_EQ(word(0x2118), 0x01FF);
        EXPECT_EQ(g_ram[0x2180], 0x00);
        EXPECT_EQ(word(0x2181), 0x9400);
      }
    });
  }
}

TEST(Unit01_8000Console, TheUploadsReachVideoMemory) {
  Scenario k = one("8493", 0x018493, false, kM1X0, 0x01, [] {
    for (uint32_t i = 0; i < 0x2E00; i++) g_ram[0x10000 + i] = (uint8_t)(i * 3);
  });
  both(k, [] {
    EXPECT_EQ(g_snes->ppu->vram[0x6900], 0x0300);
    EXPECT_EQ(g_snes->ppu->vram[0x7FFF], (uint16_t)((uint8_t)(0x2DFF * 3) << 8 | (uint8_t)(0x2DFE * 3)));
    EXPECT_EQ(g_cpu.x, 0x2E00);
  });
  k = one("8522", 0x018522, false, kM1X0, 0x01, [] {
    for (uint32_t i = 0; i < 0x80; i++) g_ram[0x1C588 + i] = (uint8_t)(i + 1);
  });
  both(k, [] {
    EXPECT_EQ(g_cpu.x, 0xC608);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x80);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
}

// ---------------------------------------------------------------- differential

void setups(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("80FB db " + hex(db), 0x0180FB, false, kM1X0, db, record_sources);
    k.tier = 0x018190;  // the first hand-over: $817C's move
    k.cuts_per_pc = 1;  // the records' passes are cut in the moves' scenarios
    t.push_back(k);
  }
}

void moves(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("81DC db " + hex(db), 0x0181DC, false, kM1X0, db, record_sources);
    k.tier = 0x018242;
    k.cuts_per_pc = 1;
    t.push_back(k);
  }
  // The waits for $19F7, ended by the k-th yield's write.
  Scenario k = one("822F waits", 0x01822F, false, kM0X0, 0x7E, [] {
    record_sources();
    g_ram[0x19F7] = 1;
  });
  k.tier = 0x018242;
  k.direct = false;
  k.yield_every = 400;
  k.yield_writes = {{2, 0x19F7, 0}};
  t.push_back(k);
  // (D = $1FF9 hands over at $8214, and the interpreted count then reads the
  // open bus at $2000: the fake-machine test covers it.)
  for (uint16_t d : {0x192B, 0x1FF8}) {
    k = one("8208 d " + hex(d), 0x018208, false, kM1X0, 0x7E, [] {
      record_sources();
      set_regs(0x0002, 0x0100, 0xC000);
    });
    k.d = d;
    k.tier = 0x018242;
    t.push_back(k);
  }
}

void preparations(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("817C db " + hex(db), 0x01817C, false, kM1X0, db, nullptr);
    k.tier = 0x018190;
    t.push_back(k);
    k = one("81BA db " + hex(db), 0x0181BA, false, (uint8_t)(kM1X0 | 0x03), db, nullptr);
    k.tier = db == 0x01 ? 0x0181C1 : -1;
    k.cuts_per_pc = 3;
    t.push_back(k);
  }
  Scenario k = one("82F1", 0x0182F1, false, kM1X0, 0x7E, nullptr);
  k.tier = -1;
  t.push_back(k);
}

void gated(std::vector<Scenario>& t) {
  // The phase step with nothing to do, and with the calls of the colour
  // lists (native once their unit has functions, else interpreted).
  for (uint8_t mode : {0x00, 0xFF})
    for (uint8_t phase : {0x01, 0x02}) {
      Scenario k = one("8320 " + hex(mode) + " " + hex(phase), 0x018320, true, kM0X0, 0x7E, [mode, phase] {
        g_ram[0x19A5] = mode;
        g_ram[0x19AC] = phase;
      });
      k.tier = mode || phase == 1 || program_has(0x01A2A6, 2) ? -1 : 0x01A2A6;
      t.push_back(k);
    }
  for (uint8_t mode : {0x00, 0x7F, 0x80})
    for (uint8_t request : {0x00, 0x81}) {
      Scenario k = one("8337 " + hex(mode) + " " + hex(request), 0x018337, true, (uint8_t)(kM0X0 | 0x01),
                       0x7E, [mode, request] {
                         g_ram[0x19A5] = mode;
                         g_ram[0x1A46] = request;
                       });
      // $8E07 runs natively with DB $01: mode 0 hands over at its phase
      // table, another mode at the first OAM register of $8EA7's set-up.
      k.tier = mode & 0x80 ? -1 : mode ? 0x018F10 : 0x018E1B;
      t.push_back(k);
    }
}

void uploads(std::vector<Scenario>& t) {
  struct Fn {
    uint32_t entry;
    long io_tier;
  } fns[] = {{0x01836D, 0x018375}, {0x01845E, 0x018464}, {0x018522, 0x018375}, {0x018436, 0x018439},
             {0x018493, 0x018496}, {0x0184B9, 0x0184BC}, {0x0184E1, 0x0184E4}};
  for (const Fn& f : fns)
    for (uint8_t db : {0x01, 0x7E}) {
      Scenario k = one(hex(f.entry) + " db " + hex(db), f.entry, false, kM1X0, db, [] {
        for (uint32_t i = 0; i < 0x100; i++) g_ram[0x1C588 + i] = (uint8_t)(i * 5);
      });
      k.tier = db == 0x01 ? f.io_tier : -1;
      t.push_back(k);
    }
}

void drains(std::vector<Scenario>& t) {
  struct Case {
    uint32_t entry;
    uint16_t a, b;
    uint8_t mode, db;
    long tier;
  } cases[] = {
      {0x0183BF, 0x0010, 0x0010, 0x01, 0x7E, -1},     {0x0183BF, 0x0000, 0x0000, 0x01, 0x01, -1},
      {0x0183BF, 0x0000, 0x0010, 0x01, 0x01, 0x018409}, {0x0183BF, 0x0010, 0x0010, 0x00, 0x01, 0x0183D4},
      {0x0183BF, 0x0000, 0x0010, 0x02, 0x01, -1},     {0x0183CC, 0x0010, 0x0000, 0x00, 0x7E, -1},
      {0x018401, 0x0000, 0x0010, 0x00, 0x7E, -1},     {0x0183CB, 0x0000, 0x0000, 0x00, 0x01, -1},
  };
  for (const Case& c : cases) {
    Scenario k = one(hex(c.entry) + " " + hex(c.a) + " " + hex(c.b) + " " + hex(c.mode) + " db " + hex(c.db),
                     c.entry, false, kM1X0, c.db, [c] { queues(c.a, c.b, c.mode); });
    k.tier = c.tier;
    t.push_back(k);
  }
}

TEST(Unit01_8000Console, TheSetUpAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  setups(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit01_8000Console, TheRecordMovesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  moves(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit01_8000Console, ThePreparationsAndTheGatedRoutinesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  preparations(t);
  gated(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit01_8000Console, TheUploadsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  uploads(t);
  drains(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

}  // namespace
