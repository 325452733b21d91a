// The routines of $01:E811-$ECA5 and $EDDA on the console core (tests/game/harness.h
// over SnesInit), where the WRAM data port and the multipliers are real.
// Each case is run as a native caller calls it and under the bounce owner,
// its values asserted on the machine the run leaves; then every case of a
// group is compared with interpreted runs, with a deadline at every native
// boundary. The tile expanders hand over at their first port store; the
// dispatch and the gate entries end in table jumps that the interpreter
// runs, into a handler that notes A, X and Y.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_E800_cases.h"

namespace {

using namespace harness;
using namespace e800;

// ---------------------------------------------------------------- tile expansion

// The port writes from work-RAM address 0 on: the tile lands at $7E:0000.
constexpr uint32_t kSource = 0x049A20;

void source_tile() {
  std::initializer_list<uint8_t> bytes = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
                                          0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27};
  set_rom(kSource, bytes);
  for (uint32_t i = 0; i < 40; i++) g_ram[i] = 0x55;
}
uint8_t src(int i) { return (uint8_t)(0x10 + i); }
// The byte table at $02:E236: each byte to its complement rotated.
uint8_t mapped(uint8_t b) { return (uint8_t)~(b << 1 | b >> 7); }
void byte_table() {
  for (int i = 0; i < 256; i++) set_rom(0x02E236 + i, {mapped((uint8_t)i)});
}

// 16 bytes of planes 0-1 in `order` of rows, then plane 2 in that order
// each followed by zero; every byte through `f`.
void expect_tile(bool reversed, uint8_t (*f)(uint8_t)) {
  for (int r = 0; r < 8; r++) {
    const int row = reversed ? 7 - r : r;
    EXPECT_EQ(g_ram[2 * r], f(src(2 * row))) << "row " << r;
    EXPECT_EQ(g_ram[2 * r + 1], f(src(2 * row + 1))) << "row " << r;
    EXPECT_EQ(g_ram[16 + 2 * r], f(src(16 + row))) << "row " << r;
    EXPECT_EQ(g_ram[17 + 2 * r], 0x00) << "row " << r;
  }
  EXPECT_EQ(g_ram[32], 0x55) << "32 bytes, no more";
}
uint8_t same(uint8_t b) { return b; }

void expect_after_tile(uint16_t a) {
  EXPECT_EQ(g_cpu.y, 0x9A38);
  EXPECT_EQ(g_cpu.x, 0x4321);
  EXPECT_EQ(g_cpu.d, 0x0000);
  EXPECT_EQ(g_cpu.a, a);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.db, 0x04);
}

TEST(Unit01_E800Console, TheExpandersWriteOneTileThroughThePort) {
  struct Expander {
    uint32_t target;
    long tier;
    bool reversed, through;
    uint16_t a;  // A after the return
  } const table[] = {
      {0x01E90D, 0x01E91A, false, false, 0x7700 | 0x27},
      {0x01E8CD, 0x01E8ED, true, false, 0x0000 | 0x20},
      {0x01E899, 0x01E8AF, false, true, 0x0000},
      {0x01E846, 0x01E86C, true, true, 0x0000},
  };
  std::vector<Case> cases;
  for (const Expander& e : table) {
    char name[16];
    std::snprintf(name, sizeof name, "%04X", e.target & 0xFFFF);
    Case c = make(name, e.target, 0x04, [] {
      source_tile();
      byte_table();
      g_cpu.a = 0x7788;
      g_cpu.x = 0x4321;
      g_cpu.y = (uint16_t)kSource;
    }, [e] {
      expect_tile(e.reversed, e.through ? mapped : same);
      uint16_t a = e.a;
      if (e.through) a = mapped(e.reversed ? src(16) : src(23));
      expect_after_tile(a);
    });
    c.k.tier = e.tier;
    c.k.d = 0x0000;
    cases.push_back(c);
  }
  Case c = make("E947", 0x01E947, 0x04, [] {
    source_tile();
    g_cpu.a = 0x7788;
    g_cpu.x = 0x4321;
    g_cpu.y = 0x9A20;
  }, [] {
    for (int i = 0; i < 32; i++) EXPECT_EQ(g_ram[i], 0x00) << i;
    EXPECT_EQ(g_ram[32], 0x55);
    EXPECT_EQ(g_cpu.a, 0x7788);
    EXPECT_EQ(g_cpu.y, 0x9A20);
    EXPECT_EQ(g_cpu.x, 0x4321);
  });
  c.k.tier = 0x01E950;
  cases.push_back(c);
  // With D = $2100 at the call the port writer keeps it.
  c = make("E90D d 2100", 0x01E90D, 0x04, [] {
    source_tile();
    g_cpu.x = 0x4321;
    g_cpu.y = (uint16_t)kSource;
  }, [] {
    expect_tile(false, same);
    EXPECT_EQ(g_cpu.d, 0x2100);
    EXPECT_EQ(g_cpu.y, 0x9A38);
  });
  c.k.d = 0x2100;
  c.k.tier = 0x01E91A;
  cases.push_back(c);
  run_group(cases, 40);
}

// The merge ORs planes 0, 1 and 2 of each row into plane 3 in place.
void merge_tile(uint32_t at) {
  for (uint32_t i = 0; i < 32; i++) g_ram[(at + i) & 0x1FFFF] = (uint8_t)(1u << (i % 8) | (i & 0x10 ? 0x80 : 0));
}
void expect_merged(uint32_t at) {
  for (uint32_t r = 0; r < 8; r++) {
    auto b = [at](uint32_t i) { return g_ram[(at + i) & 0x1FFFF]; };
    uint8_t want = (uint8_t)(b(2 * r) | b(2 * r + 1) | b(16 + 2 * r));
    EXPECT_EQ(b(17 + 2 * r), want) << "row " << r;
  }
}

TEST(Unit01_E800Console, TheMergeFillsTheFourthPlane) {
  std::vector<Case> cases;
  Case c = make("E930 7F:1000", 0x01E930, 0x7F, [] {
    merge_tile(0x11000);
    g_cpu.x = 0x4321;
    g_cpu.y = 0x1000;
  }, [] {
    expect_merged(0x11000);
    EXPECT_EQ(g_cpu.y, 0x1010);
    EXPECT_EQ(g_cpu.x, 0x4321);
    EXPECT_EQ(g_cpu.a & 0xFF, g_ram[0x11000 + 31]);
  });
  cases.push_back(c);
  // Y = $FFF0 in bank $7E: Y + $10 lies in bank $7F.
  c = make("E930 wraps into 7F", 0x01E930, 0x7E, [] {
    merge_tile(0x0FFF0);
    g_cpu.x = 0x0001;
    g_cpu.y = 0xFFF0;
  }, [] {
    expect_merged(0x0FFF0);
    EXPECT_EQ(g_ram[0x10001], (uint8_t)(g_ram[0x0FFF0] | g_ram[0x0FFF1] | g_ram[0x10000]));
    EXPECT_EQ(g_cpu.y, 0x0000);
  });
  cases.push_back(c);
  // DB $3F: Y = $1FE0 keeps every access below $2000; $1FE1 reaches $2000
  // with row 7's store.
  for (auto [y, tier] : {std::pair<uint16_t, long>{0x1FE0, -1}, {0x1FE1, 0x01E93E}}) {
    c = make("E930 y " + std::to_string(y), 0x01E930, 0x3F, [y] {
      merge_tile(y);
      g_cpu.y = y;
    }, nullptr);
    c.k.tier = tier;
    cases.push_back(c);
  }
  run_group(cases, 60);
}

// $E811 keeps the byte at $E83F (its neighbour $A5 is masked off) and hands
// the copy over at $E82D with the address it formed.
TEST(Unit01_E800Console, TheBlockAddressComesFromOneByte) {
  Case c = make("E811", 0x01E811, 0x01, [] {
    g_cpu.x = 0x5555;
    g_cpu.y = 0x6666;
  }, nullptr);
  c.k.tier = 0x01E82D;
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, c.k, 0x01E82D, &at), 0x01E82Du);
  uint8_t* n = machine_rom(0x01E83F);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n[1], 0xA5);
  EXPECT_EQ(at.x, (uint16_t)(0xD824 + 16 * n[0]));
  EXPECT_EQ(at.a, 0x000F);
  EXPECT_EQ(at.y, 0xC488);
  EXPECT_EQ(at.flag_m, 0);
  EXPECT_EQ(at.s, 0x01EE - 3) << "DB and X pushed";
  run_group({c}, 10);
}

// ---------------------------------------------------------------- dispatch

struct Request {
  const char* name;
  uint8_t e91, e8d, a5b;
  uint16_t w92, w15, cell;
  uint16_t want;  // $1A60-$1A61 at the end
  int code;       // $194B (-1: untouched)
  uint16_t x;     // at the handler
  long tier;
};

const Request kRequests[] = {
    {"second word", 0, 0, 0, 0x0080, 0x0400, 0x0080, 0x0400, -1, 6, 0x01EA02},
    {"first word stays", 0, 0, 1, 0x2000, 0x0400, 0x0080, 0x2000, -1, 12, 0x01EA02},
    {"leaving a level", 1, 1, 0, 0x5040, 0x0400, 0x0080, 0x5040, 0, 18, 0x01E9EF},
    {"code 1 withdraws", 1, 0, 0, 0xF0C0, 0x0400, 0x0080, 0xA080, 1, 20, 0x01E9EF},
    {"code 0 keeps", 1, 0, 0, 0x5040, 0x0400, 0x007F, 0x5040, 0, 18, 0x01E9EF},
    {"code F", 1, 0, 0, 0x1000, 0x0400, 0x0780, 0x0000, 0x0F, 0, 0x01E9EF},
    {"bit 15", 1, 0, 0, 0x5040, 0x0400, 0x8780, 0x5040, 0, 18, 0x01E9EF},
};

TEST(Unit01_E800Console, TheDispatchFillsAndMasksTheRequestWord) {
  std::vector<Case> cases;
  for (const Request& q : kRequests)
    for (uint8_t db : {0x01, 0x7E}) {
      Case c = make(std::string("E9B3 ") + q.name, 0x01E9B3, db, [q] {
        handlers();
        g_ram[0x0E91] = q.e91;
        g_ram[0x0E8D] = q.e8d;
        g_ram[0x1A5B] = q.a5b;
        set_word(0x0092, q.w92);
        set_word(0x0015, q.w15);
        set_word(0x19CB, q.cell);
        g_ram[0x194B] = 0x77;
        g_ram[0x194C] = 0x77;
        g_cpu.y = 0x2468;
      }, [q] {
        EXPECT_EQ(word(0x1A60), q.want);
        EXPECT_EQ(g_ram[0x194B], q.code < 0 ? 0x77 : q.code);
        EXPECT_EQ(g_ram[0x194C], q.code < 0 ? 0x77 : 0x00);
        expect_handler(q.x);
        EXPECT_EQ(word(0x0104), 0x2468);
        EXPECT_EQ(g_cpu.db, 0x01);
      });
      c.k.tier = q.tier;
      cases.push_back(c);
    }
  // The first load and store go through the entry's DB ($7F here); the rest
  // through DB $01.
  Case c = make("E9B3 entry bank", 0x01E9B3, 0x7F, [] {
    handlers();
    g_ram[0x0E91] = 1;
    g_ram[0x0E8D] = 1;
    set_word(0x10092, 0x0400);
    set_word(0x0092, 0x8000);
    set_word(0x1A60, 0x0100);
  }, [] {
    EXPECT_EQ(word(0x11A60), 0x0400);
    EXPECT_EQ(word(0x1A60), 0x0100);
    expect_handler(2 * 1);
    EXPECT_EQ(g_cpu.db, 0x01);
  });
  c.k.tier = 0x01E9EF;
  cases.push_back(c);
  // As the dispatch table enters it.
  c = make("E9B3 dispatched", 0x01E9B3, 0x01, [] {
    handlers();
    set_word(0x0015, 0x0100);
  }, [] { expect_handler(2); });
  c.k.call = Entry::Dispatch;
  cases.push_back(c);
  run_group(cases, 150);
}

// ---------------------------------------------------------------- gate entries

// The field: 20 x 16 cells, the walker at (4, 3) looking east (direction
// 0, step +1 column); the cell ahead is (5, 3). Objects all free.
constexpr uint16_t kAhead = 0x0305;

void field(uint8_t db) {
  g_ram[0x1924] = 20;
  g_ram[0x1925] = 16;
  for (uint32_t i = 0; i < 0x400; i++) g_ram[0x18000 + i] = (uint8_t)(i * 5);
  for (uint32_t k = 0; k < 128; k++) set_word(0x1D174 + 2 * k, (uint16_t)(k << 8 | k));
  set_word(0x0E89, 0x0304);
  g_ram[0x0E8B] = 0;
  put(db, 0x90D5, {0x01, 0x00});
  if (db == 0x7E) {
    set_word(0x4216, 3 * 20);  // the row's offset as the multiplier gives it
    set_word(0x2134, 0);       // every search pass reads record 0
  }
  for (uint32_t i = 0; i < 22; i++) {
    const uint32_t r = 0x1A72 + 26 * i;
    g_ram[r] = 0x80;
    set_word(r + 0x0B, kAhead);
    g_ram[r + 0x0D] = 0x00;
    g_ram[r + 0x0E] = 0x00;
  }
  g_ram[0x19B4] = 0;
}
// An object standing ahead: record 5 with DB $01 (the search's own index),
// record 0 with DB $7E.
void object_ahead(uint8_t db, uint8_t kind) {
  const uint32_t r = 0x1A72 + 26 * (db == 0x7E ? 0 : 5);
  g_ram[r] = 0x00;
  g_ram[r + 0x0D] = kind;
  g_ram[r + 0x0F] = 0x5A;  // the search leaves it in A's high byte, and so in X's
}

struct Gate {
  const char* name;
  int kind;  // byte +$0D of the object ahead (-1: none)
  uint8_t b94, b1031, a60, a61;
  uint16_t x;  // at the handler
  long tier;
  uint8_t a60_after;
};

const Gate kGates[] = {
    {"no object, code 20", -1, 0x00, 0x20, 0xFF, 0x00, 0x00, 0x01EC1C, 0xFF},
    {"no object, code 2B", -1, 0x00, 0x2B, 0xFF, 0x00, 0x16, 0x01EC1C, 0xFF},
    {"no object, code 1F", -1, 0x00, 0x1F, 0xFF, 0x00, 18, 0x01E9EF, 0x40},
    {"no object, code 2C", -1, 0x00, 0x2C, 0xBF, 0x04, 6, 0x01E9EF, 0x00},
    {"kind 3, bit 7 set", 0x03, 0x80, 0x20, 0x00, 0x00, 6, 0x01EBF9, 0x00},
    // Bit 2 of byte +$0D keeps the search from matching: no object.
    {"flags 07 never match", 0x07, 0x80, 0x20, 0x00, 0x00, 0, 0x01EC1C, 0x00},
    {"kind 1, bit 7 clear, code 27", 0x01, 0x00, 0x27, 0x00, 0x00, 14, 0x01EC1C, 0x00},
    {"kind 3, code 30", 0x03, 0x00, 0x30, 0x00, 0x02, 4, 0x01E9EF, 0x00},
    {"kind 2, code 30", 0x02, 0x00, 0x30, 0x00, 0x02, 4, 0x01E9EF, 0x00},
    {"kind 3, code 21", 0x03, 0x00, 0x21, 0x00, 0x00, 2, 0x01EC1C, 0x00},
};

void gates(std::vector<Case>& cases, uint8_t db, size_t from = 0, size_t to = 99) {
  for (size_t i = from; i < std::size(kGates) && i < to; i++) {
    const Gate& g = kGates[i];
    Case c = make(std::string("EBD9 ") + g.name, 0x01EBD9, db, [g, db] {
      handlers();
      field(db);
      if (g.kind >= 0) object_ahead(db, (uint8_t)g.kind);
      g_ram[0x0094] = g.b94;
      g_ram[0x1031] = g.b1031;
      g_ram[0x1A60] = g.a60;
      g_ram[0x1A61] = g.a61;
    }, [g] {
      expect_handler(g.x, g.tier == 0x01EBF9 ? 0x80 : -1);
      EXPECT_EQ(g_ram[0x19D7], 0);
      EXPECT_EQ(word(0x19F1), kAhead);
      EXPECT_EQ(g_ram[0x1A60], g.a60_after);
      if (g.tier != 0x01E9EF) {
        EXPECT_EQ(word(0x0104) >> 8, 0) << "Y's high byte after the flag pair";
      }
    });
    // DB $01 hands the look-up over at its multiplier; the rest of the
    // routine then runs in the interpreter.
    c.k.tier = db == 0x01 ? 0x01F26D : g.tier;
    c.k.cuts_per_pc = 2;
    cases.push_back(c);
  }
}

TEST(Unit01_E800Console, TheFirstGatesDb7E) {
  std::vector<Case> cases;
  gates(cases, 0x7E, 0, 5);
  run_group(cases, 150);
}

TEST(Unit01_E800Console, TheOtherGatesDb7E) {
  std::vector<Case> cases;
  gates(cases, 0x7E, 5);
  // $EC0C on its own.
  for (uint8_t code : {0x20, 0x2B, 0x1F, 0x2C}) {
    Case c = make("EC0C " + std::to_string(code), 0x01EC0C, 0x7E, [code] {
      handlers();
      g_ram[0x1031] = code;
      g_ram[0x1A60] = 0xFF;
    }, [code] {
      const bool in = code >= 0x20 && code < 0x2C;
      expect_handler(in ? 2 * (code - 0x20) : 18);
      EXPECT_EQ(g_ram[0x1A60], in ? 0xFF : 0x40);
    });
    c.k.tier = code >= 0x20 && code < 0x2C ? 0x01EC1C : 0x01E9EF;
    cases.push_back(c);
  }
  run_group(cases, 300);
}

TEST(Unit01_E800Console, TheFirstGatesDb01) {
  std::vector<Case> cases;
  gates(cases, 0x01, 0, 5);
  run_group(cases, 20);
}

TEST(Unit01_E800Console, TheOtherGatesDb01) {
  std::vector<Case> cases;
  gates(cases, 0x01, 5);
  run_group(cases, 20);
}

// $EC1F, $EC29 and $EC33 return 8, 7 and 9 with bit 7 of $0094 set, and
// give up without it.
TEST(Unit01_E800Console, TheCodeEntriesReturnOrGiveUp) {
  struct Code {
    uint32_t target;
    uint8_t a;
  } const codes[] = {{0x01EC1F, 8}, {0x01EC29, 7}, {0x01EC33, 9}};
  std::vector<Case> cases;
  for (const Code& k : codes)
    for (uint8_t b94 : {0x80, 0x7F}) {
      char name[24];
      std::snprintf(name, sizeof name, "%04X %02X", k.target & 0xFFFF, b94);
      Case c = make(name, k.target, 0x01, [b94] {
        handlers();
        g_ram[0x0094] = b94;
        g_ram[0x1A60] = 0x00;
        g_ram[0x1A61] = 0x80;
        g_cpu.x = 0x1357;
        g_cpu.y = 0x2468;
      }, [k, b94] {
        if (b94 & 0x80) {
          EXPECT_EQ(g_cpu.a & 0xFF, k.a);
          EXPECT_EQ(g_cpu.x, 0x1357);
          EXPECT_EQ(g_cpu.y, 0x2468);
          EXPECT_EQ(g_ram[0x0100], 0xEE);
        } else {
          expect_handler(16);
        }
      });
      c.k.tier = b94 & 0x80 ? -1 : 0x01E9EF;
      cases.push_back(c);
    }
  run_group(cases, 30);
}

// $EC3D returns to its caller, or drops the caller's return address and
// gives up: the handler then returns past that caller, to $01:8040 here.
struct Check {
  const char* name;
  uint8_t e8d, b4b, cb;
  bool returns;
};
const Check kChecks[] = {
    {"returns", 0, 0x07, 0x45, true},    {"code bit 3", 0, 0x08, 0x45, false},
    {"kind 30", 0, 0x00, 0xB0, false},   {"leaving a level", 1, 0x00, 0x00, false},
    {"no code, kind 40", 0, 0x00, 0x40, true},
};

void check_world(const Check& k) {
  handlers();
  g_ram[0x0E8D] = k.e8d;
  g_ram[0x194B] = k.b4b;
  g_ram[0x19CB] = k.cb;
  g_ram[0x1A60] = 0x40;
  // The return address of the routine below the caller.
  g_ram[0x01F1] = 0x3F;
  g_ram[0x01F2] = 0x80;
  g_cpu.x = 0x1357;
}

TEST(Unit01_E800Console, TheCheckReturnsOrGivesUpForItsCaller) {
  std::vector<Case> cases;
  for (const Check& k : kChecks) {
    Case c = make(std::string("EC3D ") + k.name, 0x01EC3D, 0x01, [k] { check_world(k); }, [k] {
      if (k.returns) {
        EXPECT_EQ(g_cpu.a & 0xFF, k.cb & 0x70);
        EXPECT_EQ(g_cpu.flag_c, (k.cb & 0x70) >= 0x40);
        EXPECT_EQ(g_cpu.flag_z, 0);
        EXPECT_EQ(g_cpu.x, 0x1357);
        EXPECT_EQ(g_ram[0x0100], 0xEE);
      } else {
        expect_handler(18);
        EXPECT_EQ(g_cpu.s, 0x01F2);
      }
    });
    if (!k.returns) {
      c.k.end_pc = 0x018040;
      c.k.end_s = 0x01F2;
      c.k.direct = false;
      c.k.tier = 0x01E9EF;
    }
    cases.push_back(c);
  }
  run_group(cases, 40);
}

// $EC5E and $EC82 post the cell's event (bit 5 or 6 of $19D0) and end the
// step; when $EC3D gives up, their own steps never run and the handler
// returns to their caller.
TEST(Unit01_E800Console, TheEventEntriesPostAndEndTheStep) {
  struct Event {
    uint32_t target;
    uint8_t d0, b0;
    bool gives_up;
    int ee, ef;  // -1: untouched
    uint8_t b0_after, a;
  } const events[] = {
      {0x01EC5E, 0xA5, 0x10, false, 0x05, 0x0F, 0x11, 0x0A},
      {0x01EC82, 0xA5, 0x10, false, -1, -1, 0x10, 0x0B},
      {0x01EC82, 0xC7, 0xFF, false, 0x07, 0x0E, 0x00, 0x0B},
      {0x01EC5E, 0x25, 0x10, false, -1, -1, 0x10, 0x0A},
      {0x01EC5E, 0xA5, 0x10, true, -1, -1, 0x10, 0x00},
      {0x01EC82, 0xC7, 0x10, true, -1, -1, 0x10, 0x00},
  };
  std::vector<Case> cases;
  for (const Event& e : events) {
    char name[32];
    std::snprintf(name, sizeof name, "%04X %02X%s", e.target & 0xFFFF, e.d0, e.gives_up ? " gives up" : "");
    Case c = make(name, e.target, 0x01, [e] {
      handlers();
      g_ram[0x0E8D] = e.gives_up ? 1 : 0;
      g_ram[0x194B] = 0;
      g_ram[0x19CB] = 0;
      g_ram[0x19D0] = e.d0;
      g_ram[0x19B0] = e.b0;
      g_ram[0x19EE] = 0xAA;
      g_ram[0x19EF] = 0xBB;
      g_ram[0x1929] = 0xCC;
      g_ram[0x1993] = 0xDD;
      g_ram[0x1A61] = 0x01;
      g_cpu.x = 0x1357;
    }, [e] {
      EXPECT_EQ(g_ram[0x19EE], e.ee < 0 ? 0xAA : e.ee);
      EXPECT_EQ(g_ram[0x19EF], e.ef < 0 ? 0xBB : e.ef);
      EXPECT_EQ(g_ram[0x19B0], e.b0_after);
      if (e.gives_up) {
        EXPECT_EQ(g_ram[0x1929], 0xCC);
        EXPECT_EQ(g_ram[0x1993], 0xDD);
        expect_handler(2);
      } else {
        EXPECT_EQ(g_ram[0x1929], 0x00);
        EXPECT_EQ(g_ram[0x1993], 0x10);
        EXPECT_EQ(g_cpu.a & 0xFF, e.a);
        EXPECT_EQ(g_cpu.x, 0x1357);
      }
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
    c.k.tier = e.gives_up ? 0x01E9EF : -1;
    cases.push_back(c);
  }
  run_group(cases, 60);
}

// ---------------------------------------------------------------- EDDA

// The tile ahead after the gate: the one-ahead record as the look-up left
// it, the masks $01:F453/$F454 = $F0 and $04.
struct Accept {
  const char* name;
  uint8_t a;  // A at entry (bit 2 chooses the mask)
  uint8_t d3, d5, cf, d0, b4;
  bool accepted, posted;
};
const Accept kAccepts[] = {
    {"bit 7 of the bytes differs", 0x04, 0x80, 0x7F, 0x02, 0x00, 0x02, false, false},
    {"t 7, player 5, d0 88", 0x04, 0x10, 0x11, 0x07, 0x88, 0x05, false, false},
    {"t 7, player 5, d0 08, zero AND", 0xFB, 0x10, 0x11, 0x07, 0x08, 0x05, true, false},
    {"t 2, player 0", 0x04, 0x10, 0x11, 0x02, 0x81, 0x00, true, false},
    {"t 2, player 3", 0x04, 0x10, 0x11, 0x02, 0x81, 0x03, false, false},
    {"t 0", 0x04, 0x10, 0x11, 0x00, 0x81, 0x00, false, false},
    {"d0 81, t 2, player 2", 0x04, 0x10, 0x11, 0x02, 0x81, 0x02, true, false},
    {"d0 0C, mask 04, posts", 0x04, 0x10, 0x11, 0x02, 0x0C, 0x02, true, true},
    {"d0 04, bit 3 clear", 0x04, 0x10, 0x11, 0x02, 0x04, 0x02, false, false},
};

TEST(Unit01_E800Console, TheTileAheadIsAcceptedOrRefused) {
  std::vector<Case> cases;
  for (const Accept& t : kAccepts) {
    Case c = make(std::string("EDDA ") + t.name, 0x01EDDA, 0x01, [t] {
      set_rom(0x01F453, {0xF0, 0x04});
      g_ram[0x19D3] = t.d3;
      g_ram[0x19D5] = t.d5;
      g_ram[0x19CF] = t.cf;
      g_ram[0x19D0] = t.d0;
      g_ram[0x19B4] = (uint8_t)(0x40 | t.b4);
      set_word(0x19F1, 0x0305);
      g_ram[0x19B0] = 0x10;
      g_ram[0x19EE] = 0x77;
      g_ram[0x19EF] = 0x77;
      g_ram[0x1929] = 0x55;
      g_ram[0x1993] = 0x55;
      g_cpu.a = (uint16_t)(0xAB00 | t.a);
      g_cpu.y = 0x1234;
    }, [t] {
      const uint8_t b = (t.a >> 2) & 1;
      EXPECT_EQ(g_ram[0x1926], b);
      EXPECT_EQ(g_ram[0x193B], b ? 0x04 : 0xF0);
      EXPECT_EQ(g_cpu.x, b);
      EXPECT_EQ(g_cpu.a & 0xFF, t.accepted ? 0x0E : 0x00);
      EXPECT_EQ(g_cpu.flag_z, t.accepted ? 0 : 1);
      EXPECT_EQ(g_cpu.y, t.posted ? 0x0305 : 0x0034);
      EXPECT_EQ(g_ram[0x19B0], t.posted ? 0x11 : 0x10);
      EXPECT_EQ(g_ram[0x19EF], t.posted ? 0x0D : 0x77);
      EXPECT_EQ(g_ram[0x19EE], 0x77);
      EXPECT_EQ(g_ram[0x1929], t.accepted ? 0x00 : 0x55);
      EXPECT_EQ(g_ram[0x1993], t.accepted ? 0x10 : 0x55);
      if (t.d5 != 0x7F) {
        EXPECT_EQ(g_ram[0x192B], t.cf & 7);
      }
      if ((t.d0 & 0x80) && (t.accepted || t.cf == 7)) {
        EXPECT_EQ(g_cpu.a >> 8, t.d0) << "the halves exchanged";
      } else {
        EXPECT_EQ(g_cpu.a >> 8, 0xAB);
      }
    });
    cases.push_back(c);
  }
  // A 16-bit accumulator of $AB04 still gives X = 1; the gate diverting
  // leaves $1926 and $193B written and nothing of the test done.
  Case c = make("EDDA gate diverts", 0x01EDDA, 0x01, [] {
    handlers();
    set_rom(0x01F453, {0xF0, 0x04});
    g_ram[0x0E8D] = 1;
    g_ram[0x1A61] = 0x01;
    g_ram[0x1929] = 0x55;
    g_cpu.a = 0xAB04;
  }, [] {
    EXPECT_EQ(g_ram[0x1926], 1);
    EXPECT_EQ(g_ram[0x193B], 0x04);
    EXPECT_EQ(g_ram[0x1929], 0x55);
    expect_handler(2);
  });
  c.k.tier = 0x01E9EF;
  cases.push_back(c);
  run_group(cases, 100);
}

// ---------------------------------------------------------------- stack guards

TEST(Unit01_E800Console, TheStackGuardsStandAtTheWindowsEdge) {
  std::vector<Case> cases;
  const auto tiles = [] {
    source_tile();
    g_cpu.y = 0x1000;
  };
  const auto world = [] {
    handlers();
    field(0x01);
    g_ram[0x1031] = 0x21;
    g_ram[0x0094] = 0x80;
    g_ram[0x1A61] = 0x01;
    g_cpu.y = 0x1000;
  };
  struct Entry24 {
    uint32_t target;
    long low;
  } const entries[] = {
      {0x01E811, 0x01E82D}, {0x01E846, 0x01E86C}, {0x01E899, 0x01E8AF}, {0x01E8CD, 0x01E8ED},
      {0x01E90D, 0x01E91A}, {0x01E930, -1},       {0x01E947, 0x01E950}, {0x01E9B3, 0x01EA02},
      {0x01EBD9, 0x01F26D}, {0x01EC0C, 0x01EC1C}, {0x01EC1F, -1},       {0x01EC29, -1},
      {0x01EC33, -1},       {0x01EC3D, -1},       {0x01EC5E, -1},       {0x01EC82, -1},
      {0x01EDDA, -1},
  };
  // The handlers' table covers the first bytes of $E811: only the routines
  // that reach a table jump get it.
  for (const Entry24& e : entries)
    entry_stacks(cases, e.target, e.target < 0x01E9B3 ? tiles : world, e.low);
  run_group(cases, 100);
}

}  // namespace
