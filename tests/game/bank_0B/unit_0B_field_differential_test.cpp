// The field-scene routines of $0B:8000-$8658 on the console core: every
// scenario's native runs compared with interpreted ones, with a deadline at
// every native boundary (loops cut at two boundaries per PC where noted).
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/game/bank_0B/unit_0B_field_world.h"

namespace {

using namespace field0b;


// ---------------------------------------------------------------- scenarios

void setups(Table& t) {
  for (uint8_t v : {0x00, 0xFF}) {
    Scenario& k = t.add("8000 0E8B " + hex(v), 0x0B8000, true, [v] { g_ram[0x0E8B] = v; });
    k.tier = -1;
  }
  for (auto [a, b] : {std::pair<uint8_t, uint8_t>{4, 5}}) {
    Scenario& k = t.add("8121 " + hex(a) + " " + hex(b), 0x0B8121, true, [a, b] {
      rom_fill(0x0B8140, 9, 0xE1);
      g_ram[0x0E8B] = a;
      g_ram[0x193F] = b;
      set_regs(0xFF00, 0x1234, 0x5678);
    });
    k.tier = -1;
  }
}

void header_load(Table& t) {
  struct Case {
    const char* name;
    uint8_t pending;
    bool f3;
    uint8_t record, word_index, db;
    long tier;
    uint32_t cuts;
  } cases[] = {
      {"pending", 0x05, false, 0x02, 0x03, 0x7E, -1, 0},
      {"pending io", 0x05, false, 0x02, 0x03, 0x00, 0x0B81CC, 0},
      {"f3 set io", 0x00, true, 0x80, 0xFF, 0x00, 0x0B81CC, 0},
      // The two zeroing loops run 80 passes: two cuts per PC are enough.
      {"f3 clear", 0x00, false, 0x01, 0x00, 0x7E, -1, 2},
  };
  for (const Case& c : cases) {
    Scenario& k = t.add(std::string("8149 ") + c.name, 0x0B8149, true, [c] {
      header_world(c.pending, c.f3, c.record, c.word_index, 0xE0, 0xA0);
      set_word(0x2134, (uint16_t)(10 * (int8_t)c.record));
    });
    k.db = c.db;
    k.tier = c.tier;
    k.cuts_per_pc = c.cuts;
  }
  // The stack guard: S in $1FFB-$6004 at entry (which is S at both JSLs and
  // at the RTL) hands the whole routine over; $1FFA runs natively.
  for (auto [s, tier] : {std::pair<uint16_t, long>{0x1FFE, 0x0B8149}, {0x1FFD, -1}}) {
    Scenario& k = t.add("8149 S " + hex(s - 3u), 0x0B8149, true,
                        [] { header_world(0x05, false, 0x02, 0x03, 0xE0, 0xA0); });
    k.s = s;
    k.tier = tier;
  }
}

void display_load(Table& t) {
  struct Case {
    uint8_t k, byte0, o, db;
  } cases[] = {{0, 0, 0, 0x7E}, {0x41, 0x25, 3, 0x00}, {2, 0xFF, 0xF0, 0x7E}};
  for (const Case& c : cases) {
    Scenario& k = t.add("8223 k " + hex(c.k) + " byte0 " + hex(c.byte0), 0x0B8223, true,
                        [c] { display_world(c.k, c.byte0, c.o); });
    k.db = c.db;
    k.tier = -1;
    k.cuts_per_pc = 2;
  }
}

void cell_lookup(Table& t) {
  struct Case {
    const char* name;
    uint16_t pos;
    uint8_t w, cell;
    uint16_t word0;
    uint8_t e8d, db;
    long tier;
  } cases[] = {
      {"0305", 0x0305, 0x20, 0x05, 0x000A, 1, 0x7E, -1},
      {"ff wraps", 0x0102, 0x10, 0xFF, 0xC00B, 1, 0x7E, -1},
      {"bit 15 only", 0x0102, 0x10, 0x03, 0x8003, 0, 0x7E, -1},
      {"io", 0x0305, 0x20, 0x05, 0x000A, 1, 0x00, -2},
      {"index 9FFF", 0xFB2E, 0xA3, 0x06, 0x0002, 0, 0x7E, -1},
      {"index A000", 0xFB2F, 0xA3, 0x06, 0x0002, 0, 0x7E, 0x0B8355},
  };
  for (const Case& c : cases) {
    Scenario& k = t.add(std::string("82AA ") + c.name, 0x0B82AA, true, [c] {
      cell_world(c.pos, c.w, c.cell, c.word0, c.e8d);
      // The advanced code lacks bit 14 (code $00 is the wrapped $FF).
      set_word(kProps + 2 * ((c.cell + 1) & 0x7F), 0x8004);
      if (c.pos == 0xFB2E) g_ram[0x1910] = 0x80;
      set_word(0x4216, (uint16_t)((c.pos >> 8) * c.w));
    });
    k.db = c.db;
    k.cuts_per_pc = 2;
    if (c.tier != -2) k.tier = c.tier;
    Scenario& j = t.add(std::string("8338 ") + c.name, 0x0B8338, false, [c] {
      cell_world(c.pos, c.w, c.cell, c.word0, c.e8d);
      set_word(0x4216, (uint16_t)((c.pos >> 8) * c.w));
    });
    j.db = c.db;
    j.tier = c.db == 0x00 ? 0x0B833E : c.tier;
  }
}

void block_copies(Table& t) {
  for (uint8_t n : {0x25}) {
    Scenario& k = t.add("836A " + hex(n), 0x0B836A, true, [n] {
      rom_word(0x0B83AC, 0x0012);
      rom_word(0x0B83B2, 0x9100);
      g_ram[0x1918] = n;
    });
    k.tier = 0x0B837E;
  }
  struct Case {
    uint8_t n, db;
    long tier;
  } cases[] = {{0x19, 0x00, 0x0B83EB}, {0x19, 0x7E, 0x0B83EB}, {0xFF, 0x7E, 0x0B83D8}, {0x1A, 0x00, 0x0B83BF}};
  for (const Case& c : cases) {
    Scenario& k = t.add("83B8 " + hex(c.n) + " db " + hex(c.db), 0x0B83B8, true, [c] {
      g_ram[0x1919] = c.n;
      set_word(0x4216, (uint16_t)(c.n * 128));
    });
    k.db = c.db;
    k.tier = c.tier;
  }
  Scenario& k = t.add("83F2", 0x0B83F2, true, [] { set_regs(0, 1, 2); });
  k.tier = 0x0B83FE;
}

void screen(Table& t) {
  for (uint8_t cb : {0x70, 0x60}) {
    for (uint8_t db : {0x00, 0x7E}) {
      Scenario& k = t.add("841D " + hex(cb) + " db " + hex(db), 0x0B841D, true, [cb] {
        fill(0x1A4D, 6, 0x13);
        g_ram[0x1A51] = 0x21;
        g_ram[0x19CB] = cb;
      });
      k.db = db;
      k.tier = db == 0x00 ? 0x0B841F : -1;
    }
  }
  for (uint32_t e : {0x0B862E, 0x0B8633}) {
    Scenario& k = t.add("JSR " + hex(e), e, false, [] {});
    k.tier = -1;
  }
  for (uint8_t i : {0x07}) {
    Scenario& k = t.add("8634 " + hex(i), 0x0B8634, false, [i] {
      rom_fill(0x0B8659, 16, 0x35);
      g_ram[0x1A56] = 0x9E;
      g_ram[0x1A57] = i;
    });
    k.tier = -1;
  }
}

// The runs the value tests assert on: one scenario, run without a bounce

TEST(Unit0BField, NativeAndInterpretedRunsAgreeAtEveryBoundary) {
  Table t;
  setups(t);
  block_copies(t);
  screen(t);
  check_all(GAME_LISTING_IMAGE, t.s, 100);
}

TEST(Unit0BField, HeaderLoadRunsAgreeAtEveryBoundary) {
  Table t;
  header_load(t);
  check_all(GAME_LISTING_IMAGE, t.s, 100);
}

TEST(Unit0BField, DisplayLoadRunsAgreeAtEveryBoundary) {
  Table t;
  display_load(t);
  check_all(GAME_LISTING_IMAGE, t.s, 100);
}

TEST(Unit0BField, CellLookUpRunsAgreeAtEveryBoundary) {
  Table t;
  cell_lookup(t);
  check_all(GAME_LISTING_IMAGE, t.s, 100);
}

// $8633 entered as a dispatch row: its RTS continues at the pulled address
// plus one, in the interpreter as natively.
TEST(Unit0BField, TheLoneReturnEnteredByDispatchAgrees) {
  Scenario k{"8633 dispatch", 0x0B8633, Entry::Dispatch, kM1X0, [] {}};
  k.stub = kStub;
  check_all(GAME_LISTING_IMAGE, {k}, 0);
}

}  // namespace
