// Differential runs of the vertical-blank video update $00:8337 through the
// harness (tests/game/harness.h): every path, with the I/O data bank the
// game uses (DB = $00: the native body hands over at the HDMAEN store and
// the interpreter reaches the subroutines' native bodies through the
// dispatch table) and with DB = $7E (the body runs natively up to its first
// channel-5 store, its register stores reaching work RAM), under the bounce
// owner with a deadline at every native boundary and called directly.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/harness.h"
#include "tests/game/bank_00/unit_00_8000_fixture.h"

namespace {

using namespace harness;
using namespace unit8000;

struct Path {
  const char* name;
  Requests r;
  std::function<void()> more;
  long tier_7e;  // where the native body hands over with DB = $7E
};

void paths(Table& t, const std::vector<Path>& list) {
  for (const Path& p : list)
    for (uint8_t db : {0x7E, 0x00}) {
      t.names.push_back(std::string(p.name) + " db " + hex(db));
      Scenario k = update(t.names.back().c_str(), p.r, db, p.more);
      k.tier = db == 0x00 ? 0x833F : p.tier_7e;
      t.s.push_back(k);
    }
}

[[maybe_unused]] void finish_and_short_paths(Table& t) {
  paths(t, {
               {"no requests", {}, {}, -1},
               {"finish only", {.d2 = 0x40}, {}, -1},
               {"finish with OAM", {.d2 = 0x20}, {}, 0x8546},
               {"diversion", {.d2 = 0xA0, .d4 = 0x82, .e2 = 0xC1}, {}, 0x8382},
               {"block B, block A, OAM", {.d2 = 0xA0, .dd = 0x40}, {}, 0x8388},
               {"third slot", {.d4 = 0x02, .d8 = 0x80}, {}, 0x83F5},
               {"third slot, no tiles", {.d4 = 0x02}, [] { word(0x0062, 0xFFFF); }, 0x83F5},
               {"third slot, fixed tiles", {.d4 = 0x02}, [] { word(0x0062, 0x0001); }, 0x83F5},
           });
}

[[maybe_unused]] void large_refresh(Table& t) {
  paths(t, {
               {"refresh", {.d8 = 0x80}, {}, 0x85CC},
               {"refresh, bit 4", {.d8 = 0x80, .da = 0x10}, {}, 0x8580},
               {"refresh, third block", {.d6 = 0x80, .d8 = 0x80}, {}, 0x85CC},
               {"refresh, bits", {.d4 = 0x01, .d6 = 0x20, .d8 = 0x80}, {}, 0x85CC},
           });
}

[[maybe_unused]] void slot_records(Table& t) {
  paths(t, {
               {"all slots", {.d2 = 0x30}, {}, 0x86A0},
               {"one slot 0", {.d2 = 0x10, .de = 0x40}, {}, 0x86A0},
               {"one slot 2", {.d2 = 0x10, .de = 0x41}, [] { word(0x010E, 2); }, 0x86A0},
               {"fixed set", {.d2 = 0x10, .da = 0x10}, {}, 0x8655},
           });
  // The stack on both sides of $1FFB and $6004 at the bank switch of the
  // fixed set, which runs natively with DB = $7E.
  for (uint16_t s = 0x1FFA; s <= 0x1FFF; s++) {
    t.names.push_back("fixed set s " + hex(s));
    Scenario k = update(t.names.back().c_str(), {.d2 = 0x10, .da = 0x10}, 0x7E);
    k.s = s;
    t.s.push_back(k);
  }
  for (uint16_t s = 0x6004; s <= 0x600A; s++) {
    t.names.push_back("fixed set s " + hex(s));
    Scenario k = update(t.names.back().c_str(), {.d2 = 0x10, .da = 0x10}, 0x7E);
    k.s = s;
    k.sram = Sram::HiRom;
    t.s.push_back(k);
  }
}

[[maybe_unused]] void sprite_pair(Table& t) {
  paths(t, {
               {"pair, cell 25", {.d4 = 0x80}, [] { g_ram[0x1031] = 0x25; }, 0x847C},
               {"pair, cell 28", {.d4 = 0x80}, [] { g_ram[0x1031] = 0x28; }, 0x847C},
               {"pair, cell FF", {.d4 = 0x80}, [] { g_ram[0x1031] = 0xFF; }, 0x847C},
               {"pair, empty slots", {.d4 = 0x80, .da = 0x10}, [] {
                  word(0x00F2, 0xFFFF), word(0x00F5, 0xFFFF);
                }, 0x847C},
               {"small patch", {.d4 = 0x80, .d8 = 0x02}, {}, 0x8443},
           });
}

// Built twice (UNIT_8000_SLOT_RECORDS), to keep each run short.
#ifndef UNIT_8000_SLOT_RECORDS
TEST(Unit8000UpdateDifferential, FinishAndShortPaths) { check(finish_and_short_paths, 40); }
TEST(Unit8000UpdateDifferential, LargeRefresh) { check(large_refresh, 30); }
TEST(Unit8000UpdateDifferential, SpritePair) { check(sprite_pair, 30); }
#else
TEST(Unit8000UpdateDifferential, SlotRecords) { check(slot_records, 30); }
#endif

}  // namespace
