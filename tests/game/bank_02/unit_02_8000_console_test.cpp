// The slot amount loop ($02:8600) and the record status readers ($02:8532,
// $8725) on the console core, entered from a JSR caller in bank $02: every
// scenario's native runs compared with interpreted ones at every boundary,
// with DB $02 and $7E, the direct page and the entry S on both sides of
// their guards.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

// The routine reads field $21 of the selected record and then field $10, so the base decides the
// hand-over: $1FDE + $21 = $1FFF stays native, $1FDF + $21 = $2000 hands over at $8536, and with
// $5FE0 the first read at $6001 passes but the second at $5FF0 hands over at $8539.
void status_words(std::vector<Scenario>& t) {
  struct Case {
    uint8_t slot;
    uint16_t d, base;
    long tier;
  } cases[] = {{0x00, 0x0400, 0x1000, -1}, {0x80, 0x0000, 0x1000, -1},       {0x05, 0x1234, 0x1000, -1},
               {0x00, 0x0400, 0x1FDE, -1}, {0x00, 0x0400, 0x1FDF, 0x028536}, {0x00, 0x0400, 0x5FE0, 0x028539}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k =
          jsr_scenario("8532 " + hex(c.slot) + " d " + hex(c.d) + " " + hex(c.base), 0x028532, kM1X0 | 0xC1, db, [c] {
            record_table(c.base);
            g_ram[0x048D] = c.slot;
            // Bit 7 of the slot is dropped before indexing: $80 uses the record at $1000 like slot
            // 0, and $05 the one at $10A0.
            const uint16_t r = (uint16_t)(c.base + 0x20 * (c.slot & 0x7F));
            g_ram[(uint16_t)(r + 0x21)] = 0x9C;
            g_ram[(uint16_t)(r + 0x10)] = 0x47;
            set_regs(0x0000, 0x1111, 0x2222);
          });
      k.d = c.d;
      k.tier = c.tier;
      t.push_back(k);
    }
}

void slot_loop(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E}) {
    Scenario k = jsr_scenario("8600", 0x028600, kM1X0, db, [] { set_regs(0x0000, 0x0000, 0x5555); });
    k.d = 0x0400;
    k.tier = -1;
    t.push_back(k);
  }
}

// The results go to D + $95 and then D + $94. With D = $1F6B the first lands on $2000 and hands
// over at $8734. With $5F6B it lands on $6000, past the window, and the second on $5FFF: at $873D
// when block 0 has neither bit 7 nor 6, otherwise at $874E.
void status_flags(std::vector<Scenario>& t) {
  struct Case {
    uint8_t b0, b1_10, b1, b2, b3, b4;
    uint16_t d;
    long tier;
  } cases[] = {
      {0x00, 0x00, 0xC0, 0x80, 0x80, 0x80, 0x0400, -1},       {0x40, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x0400, -1},
      {0x80, 0xFF, 0x00, 0x7F, 0x7F, 0x7F, 0x0400, -1},       {0xC0, 0xFE, 0xC0, 0x80, 0x80, 0x00, 0x0400, -1},
      {0x80, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x0400, -1},       {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F6A, -1},
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F6B, 0x028734}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5F6B, 0x02873D},
      {0x80, 0x00, 0x40, 0x00, 0x00, 0x00, 0x5F6B, 0x02874E}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = jsr_scenario(
          "8725 " + hex(c.b0) + " " + hex(c.b1_10) + " " + hex(c.b1) + " " + hex(c.b2 & c.b3 & c.b4) + " d " + hex(c.d),
          0x028725, kM1X0 | 0x02, db, [c] {
            // Field $21 of five blocks $80 bytes apart from $1000, and field $10 of the second.
            g_ram[0x1021] = c.b0, g_ram[0x1090] = c.b1_10, g_ram[0x10A1] = c.b1;
            g_ram[0x1121] = c.b2, g_ram[0x11A1] = c.b3, g_ram[0x1221] = c.b4;
            set_regs(0x7700, 0x1234, 0x4321);
          });
      k.d = c.d;
      k.tier = c.tier;
      t.push_back(k);
    }
}

// The entry S on both sides of $1FFB.
void stack_guards(std::vector<Scenario>& t) {
  for (uint32_t entry : {0x028532u, 0x028600u, 0x028611u, 0x028725u})
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      Scenario k = jsr_scenario(hex(entry) + " s " + hex(s), entry, kM1X0, 0x7E, [] { record_table(0x1000); });
      // This is the caller's S. Its JSR pushes two bytes, so $1FFD enters the routine at $1FFB,
      // which hands over at once, and $1FFC enters at $1FFA.
      k.s = s;
      k.d = 0x0400;
      k.tier = s == 0x1FFD ? (long)entry : -1;
      t.push_back(k);
    }
}

TEST(Unit02_8000Console, TheStatusReadersAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  status_words(t);
  status_flags(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit02_8000Console, TheSlotLoopAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  slot_loop(t);
  // These cases enter the status readers too.
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 50);
}

}  // namespace
