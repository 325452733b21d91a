// The map-patch and sound-effect request services ($B73C, $BAAD, two
// variants each) and the sound-request posters ($BA92, $B8DC, $B817, $B8C6)
// of $01:B000-$BFFF on the console core, with stand-ins of $C589 and $D6BD:
// values asserted on the machine the runs leave, and every scenario's native
// runs compared with interpreted ones at every boundary, with DB $01 and $7E.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/harness.h"
#include "tests/game/harness_values.h"
#include "tests/game/bank_01/unit_01_B000_world.h"

namespace {

using namespace harness;
using namespace b000;

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x01EF00;  // a JSR caller outside the listings

Scenario one(const std::string& name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  Scenario k{kept_name(name + " db " + hex(db)), target, false, p, [setup] {
               stand_ins();
               request_stand_ins();
               if (setup) setup();
             }};
  k.stub = kStub;
  k.db = db;
  return k;
}

// Patch p's record offset in the table at $06:B93A.
void patch_table() {
  for (uint32_t p = 0; p < 256; p++) {
    // Offsets 5 apart give each patch number its own record: patch 0x22 has 0x0100 + 0xAA =
    // 0x01AA. The entry is stored low byte first.
    const uint16_t r = (uint16_t)(0x0100 + 5 * p);
    set_rom(0x06B93A + 2 * p, {(uint8_t)r, (uint8_t)(r >> 8)});
  }
}
// The offset the checks expect. It has to stay the same formula as in patch_table().
uint16_t record(uint8_t p) { return (uint16_t)(0x0100 + 5 * p); }

// ----------------------------------------------------------------

TEST(Unit01_B000Requests, BothPatchEntriesApplyThePatchOfTheByte) {
  // The pairs separate a byte load from a word load. With 0xF0 and kind 0x22 the byte is negative
  // but the word 0x22F0 is not; with 0xF1 and kind 0x80 both are; two zeros give Z = 1 either way.
  struct Case {
    uint8_t p, kind;
  } cases[] = {{0x22, 0x22}, {0xF0, 0x22}, {0xF1, 0x80}, {0x00, 0x00}, {0x81, 0x00}};
  for (const Case& c : cases)
    for (uint8_t p : {kM0X0, kM1X0}) {
      SCOPED_TRACE(hex(c.p) + " kind " + hex(c.kind) + " p " + hex(p));
      Scenario k = one("B73C", 0x01B73C, p, 0x7E, [c] {
        patch_table();
        g_ram[0x19EE] = c.p;
        g_ram[0x19EF] = c.kind;
        set_regs(0x5500, 0x1234, 0x4321);
      });
      run_both_ways(GAME_LISTING_IMAGE, k, [&c, p] {
        EXPECT_EQ(g_ram[0x18000 + record(c.p)], c.p) << "the patch of the byte $19EE";
        EXPECT_EQ(g_cpu.x, record(c.p));
        // N and Z of the load: the word with M=0, the byte with M=1.
        const uint16_t word_value = (uint16_t)(c.kind << 8 | c.p);
        EXPECT_EQ(g_cpu.flag_n, p ? c.p >> 7 : word_value >> 15);
        EXPECT_EQ(g_cpu.flag_z, p ? c.p == 0 : word_value == 0);
        EXPECT_EQ(g_cpu.flag_m, p >> 5);
      });
    }
}

TEST(Unit01_B000Requests, TheSoundEffectServiceGivesEverythingBackButNAndZ) {
  for (uint8_t p : {kM0X0, kM1X0})
    for (uint16_t effect : {0x0008, 0x0083}) {
      SCOPED_TRACE(hex(p) + " effect " + hex(effect));
      // 0x43 sets V, Z and C. With X = 0x8000 the expected Z = 0 and N = 1 both differ from the
      // caller's flags, while V and C must come back.
      Scenario k = one("BAAD", 0x01BAAD, (uint8_t)(p | 0x43), 0x01, [effect] {
        g_ram[0x0505] = 0x11;  // a request not yet taken: overwritten
        set_regs((uint16_t)(0x9900 | effect), 0x8000, 0x4321);
      });
      k.d = 0x0345;
      run_both_ways(GAME_LISTING_IMAGE, k, [p, effect] {
        // 0x83 keeps its bit 7, so no mask is applied to the effect number.
        EXPECT_EQ(g_ram[0x0505], effect) << "stored as it is";
        EXPECT_EQ(g_ram[0x0506], 0x0F);
        EXPECT_EQ(g_ram[0x0507], 0x88);
        EXPECT_EQ(g_cpu.a, 0x9900 | effect);
        EXPECT_EQ(g_cpu.x, 0x8000);
        EXPECT_EQ(g_cpu.y, 0x4321);
        EXPECT_EQ(g_cpu.d, 0x0345);
        EXPECT_EQ(g_cpu.db, 0x01);
        EXPECT_EQ(g_cpu.flag_m, p >> 5);
        EXPECT_EQ(g_cpu.flag_n, 1) << "from X";
        EXPECT_EQ(g_cpu.flag_z, 0);
        EXPECT_EQ(g_cpu.flag_v, 1);
        EXPECT_EQ(g_cpu.flag_c, 1);
      });
    }
}

// ----------------------------------------------------------------

TEST(Unit01_B000Requests, TheCommand1RequestTakesTheLowFiveBits) {
  // number is the low five bits of the request: 0x45 & 0x1F = 0x05 and 0xFF & 0x1F = 0x1F. For
  // $B8DC the request is the word at $0609, which is first copied to $19EE, so its arg here is
  // overwritten.
  struct Case {
    uint32_t target;
    uint16_t arg, previous;
    uint8_t number;
  } cases[] = {
      {0x01BA92, 0x0045, 0x0000, 0x05},
      {0x01B8DC, 0x0000, 0x330C, 0x0C},
      {0x01B8DC, 0x0000, 0x00FF, 0x1F},
  };
  for (const Case& c : cases)
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(hex(c.target) + " " + hex(c.arg) + " " + hex(c.previous));
      Scenario k = one("command 1", c.target, kM0X0 | 0xC3, db, [c] {
        set_word(0x19EE, c.arg);
        set_word(0x0609, c.previous);
        g_ram[0x0500] = 0x07;  // pending: overwritten
        set_regs(0xAAAA, 0x1234, 0x4321);
      });
      run_both_ways(GAME_LISTING_IMAGE, k, [&c] {
        EXPECT_EQ(g_ram[0x0500], c.number);
        EXPECT_EQ(g_ram[0x0501], 0x08);
        EXPECT_EQ(g_ram[0x0502], 0x0F);
        if (c.target == 0x01B8DC) { EXPECT_EQ(word(0x19EE), c.previous); }
        // The word 0x0F08 goes to $0501 and $0502 low byte first. Its high byte stays in A while
        // the low byte is replaced by the number, giving 0x0F05 for the first case.
        EXPECT_EQ(g_cpu.a, 0x0F00 | c.number);
        EXPECT_EQ(g_cpu.x, 0x1234);
        EXPECT_EQ(g_cpu.y, 0x4321);
        // The PHP follows the load of $0F08: the pulled P has its N and Z,
        // the other flags are the caller's.
        EXPECT_EQ(g_cpu.p, kM0X0 | 0x41);
        EXPECT_EQ(g_cpu.s, 0x01F0);
      });
    }
}

TEST(Unit01_B000Requests, TheDirectCommandsArePostedParameterFirst) {
  Scenario k = one("B817", 0x01B817, kM0X0, 0x7E, [] {
    g_ram[0x050A] = 0x44;  // pending: overwritten
    g_cpu.a = 0x1234;
  });
  run_both_ways(GAME_LISTING_IMAGE, k, [] {
    EXPECT_EQ(g_ram[0x19F6], 3);
    EXPECT_EQ(g_ram[0x050B], 3);
    EXPECT_EQ(g_ram[0x050A], 0xF5);
    // The last byte loaded is 0xF5, which also gives N = 1; A's high byte 0x12 is the caller's.
    EXPECT_EQ(g_cpu.a, 0x12F5);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_n, 1);
    EXPECT_EQ(g_cpu.flag_z, 0);
  });
  k = one("B8C6", 0x01B8C6, kM0X0 | 0x41, 0x7E, [] { set_regs(0x1234, 0x1111, 0x2222); });
  run_both_ways(GAME_LISTING_IMAGE, k, [] {
    EXPECT_EQ(g_ram[0x050B], 0x80);
    EXPECT_EQ(g_ram[0x050A], 0x81);
    EXPECT_EQ(g_ram[0x1FE0], 0x14) << "A's low byte at $D6BD";
    EXPECT_EQ(g_cpu.a, 0x1214);
    EXPECT_EQ(g_cpu.p, kM0X0 | 0x41);
  });
}

// ---------------------------------------------------------------- tables

std::vector<Scenario> table(uint8_t db) {
  std::vector<Scenario> t;
  for (uint8_t p : {kM0X0, kM1X0}) {
    Scenario k = one("B73C " + hex(p), 0x01B73C, p, db, [] {
      patch_table();
      g_ram[0x19EE] = 0x31;
      g_ram[0x19EF] = 0x22;
    });
    k.tier = 0x01C589;
    t.push_back(k);
    // X = 0 makes the service return Z = 1, the case the value test with X = 0x8000 does not
    // reach.
    k = one("BAAD " + hex(p), 0x01BAAD, (uint8_t)(p | 0x41), db, [] { set_regs(0x0033, 0x0000, 0x4321); });
    k.tier = -1;
    t.push_back(k);
  }
  Scenario k = one("BA92", 0x01BA92, kM0X0, db, [] { set_word(0x19EE, 0x0045); });
  k.tier = -1;
  t.push_back(k);
  k = one("B8DC", 0x01B8DC, kM0X0, db, [] { set_word(0x0609, 0x330C); });
  k.tier = -1;
  t.push_back(k);
  k = one("B817", 0x01B817, kM0X0, db, nullptr);
  k.tier = -1;
  t.push_back(k);
  k = one("B8C6", 0x01B8C6, kM0X0, db, nullptr);
  // As for $B73C, the callee's address: this entry goes on to $D6BD after its two stores.
  k.tier = 0x01D6BD;
  t.push_back(k);
  return t;
}

TEST(Unit01_B000Requests, TheRequestsAgreeAtEveryBoundaryWithDb01) { check_all(GAME_LISTING_IMAGE, table(0x01), 40); }

TEST(Unit01_B000Requests, TheRequestsAgreeAtEveryBoundaryWithDb7E) { check_all(GAME_LISTING_IMAGE, table(0x7E), 40); }

}  // namespace
