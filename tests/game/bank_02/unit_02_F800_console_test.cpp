// The object four-entry byte fill ($02:FB09) and the OAM high-table field
// update ($02:FEAB) on the console core, entered from a JSR caller in bank
// $02: every scenario's native runs compared with interpreted ones at every
// boundary, with DB $02 and $7E, D with a zero and a non-zero low byte, the
// fill's stores on both sides of the I/O window and the entry S on both
// sides of the stack guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

constexpr uint8_t kM1X1 = 0x30;

void fills(std::vector<Scenario>& t) {
  struct Case {
    uint8_t slot, v, first, second;
    uint16_t d;
    long tier;
  } cases[] = {
      {5, 4, 0x10, 0x01, 0x0C00, -1},   {5, 4, 0xFF, 0x01, 0x0C00, -1},  {5, 4, 0x10, 0x00, 0x0C00, -1},
      {5, 1, 0x10, 0x01, 0x0C01, -1},   {0, 0, 0x10, 0x01, 0xFFF4, -1},  {0, 3, 0xFF, 0x00, 0xFFF4, -1},
      {0x40, 2, 0x10, 0x01, 0x0100, -1}, {0xFF, 2, 0xFF, 0x01, 0x0100, -1},
      // D + $02 + 4s = $1FFF: the first store runs, the second hands over;
      // $2000: the first hands over.
      {7, 4, 0x10, 0x01, 0x1FE1, 0x02FB34}, {7, 4, 0x10, 0x01, 0x1FE2, 0x02FB34},
      {7, 4, 0xFF, 0x01, 0x1FD6, 0x02FB4D}, {7, 4, 0xFF, 0x01, 0x1FD5, -1},
  };
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = jsr_scenario("FB09 " + hex(c.slot) + " " + hex(c.v) + " " + hex(c.d), 0x02FB09, kM1X0, db, [c] {
        g_ram[0xC260 + 9] = c.slot;
        g_ram[0xC3A0 + 9] = c.v;
        g_ram[(uint16_t)(0x0A02 + (uint8_t)(c.v - 2))] = c.first;
        g_ram[(uint16_t)(0x0A0A + (uint8_t)(c.v - 2))] = c.second;
        for (int i = 0; i < 4; i++) g_ram[0xFB41 + i] = (uint8_t)(0xC0 + i);
        set_regs(0x1234, 0x0009, 0x5678);
      }, c.d);
      k.tier = c.tier;
      t.push_back(k);
    }
}

void fields(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint8_t n : {0, 5, 127, 128, 255, 0x8E}) {
      Scenario k = jsr_scenario("FEAB " + hex(n), 0x02FEAB, kM1X1 | 0xC9, db, [n] {
        fill(0x0E00, 0x40, 0x5D);
        for (int i = 0; i < 8; i++) g_ram[0xFECA + i] = (uint8_t)(0x96 ^ (0x11 * i));
        set_regs((uint16_t)(0x6600 | n), 0x0012, 0x0034);
      });
      k.tier = -1;
      t.push_back(k);
    }
}

void stack_guards(std::vector<Scenario>& t) {
  for (uint16_t s : {0x1FFC, 0x1FFD}) {
    Scenario f = jsr_scenario("FB09 s " + hex(s), 0x02FB09, kM1X0, 0x7E, [] { g_ram[0xC3A0] = 2; }, 0x0C00);
    f.s = s;
    f.tier = s == 0x1FFD ? 0x02FB09 : -1;
    t.push_back(f);
    Scenario h = jsr_scenario("FEAB s " + hex(s), 0x02FEAB, kM1X1, 0x7E, [] { set_regs(0x0021, 0, 0); });
    h.s = s;
    h.tier = s == 0x1FFD ? 0x02FEAB : -1;
    t.push_back(h);
  }
}

TEST(Unit02_F800Console, TheFillAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  fills(t);
  check_all(GAME_LISTING_IMAGE, t, 400);
}

TEST(Unit02_F800Console, TheFieldUpdateAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  fields(t);
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 250);
}

}  // namespace
