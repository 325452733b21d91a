// The object group update $01:AB5D on the console core (tests/game/harness.h
// over SnesInit): the group a call takes, the random step starts and their
// refusals, walking, the animation in place and the copy into the sprite
// buffer, asserted on the machine the runs leave; then every path's native
// runs compared with interpreted ones at every boundary, with DB $01 and $7E.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/game/harness.h"
#include "tests/game/random_step.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20;
constexpr uint32_t kStub = 0x01EF00;  // a JSR caller outside the listings
constexpr uint32_t kEntry = 0x01AB5D;
constexpr uint32_t kTable = 0x1A72;  // record 0's state byte
constexpr uint32_t kRecord = 26;
constexpr uint32_t kMap = 0x10000 + 0x8000;   // work-RAM offset of $7F:8000
constexpr uint32_t kAttr = 0x10000 + 0xD174;  // and of $7F:D174
constexpr uint8_t kWidth = 32, kHeight = 24;
constexpr uint16_t kMix = 0x1357;  // the word at $0E96 the random step adds, by default

uint32_t rec(int n) { return kTable + kRecord * (uint32_t)n; }
uint16_t word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }
void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
uint16_t sprite_word(int n) { return word(0x0C02 + 16 * (uint32_t)n); }  // the slot table below
uint16_t random_word() { return (uint16_t)(g_sram[0x1FFE] | g_sram[0x1FFF] << 8); }

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// A random word and a word at $0E96 whose first random bytes are `bytes`
// (-1: any byte below $F0).
struct Seed {
  uint16_t word, mix;
};
Seed seed_for(std::initializer_list<int> bytes) {
  for (uint32_t m = 0; m < 256; m++) {
    const uint16_t mix = (uint16_t)(kMix + 0x0101 * m);
    for (uint32_t s = 0; s < 0x10000; s++) {
      uint16_t w = (uint16_t)s;
      bool ok = true;
      for (int b : bytes) {
        w = random_step(w, mix);
        const int got = w >> 8;
        if (b < 0 ? got >= 0xF0 : got != b) {
          ok = false;
          break;
        }
      }
      if (ok) return {(uint16_t)s, mix};
    }
  }
  ADD_FAILURE() << "no seed";
  return {0, kMix};
}

uint16_t steps(Seed s, int n) {
  uint16_t w = s.word;
  while (n-- > 0) w = random_step(w, s.mix);
  return w;
}

// The game image's tables the routine reads, written by the tests: groups of
// four records from 0, 4 and 8; slot n's entries at 16n of the sprite buffer;
// kind k's pictures from $40 k; tile bytes equal to the low byte of their
// offset (so a record's first tile word shows the picture offset it was built
// from); steps up, right, down and left. The map: every cell of value 1,
// whose attributes refuse nothing (level 0, class 0); every record passed
// over (state $FF) on a cell of its own, with distinct tile words.
void world() {
  set_rom(0x01AB57, {4, 4, 4, 0, 4, 8});
  for (uint32_t n = 0; n < 23; n++) {
    const uint16_t w0 = (uint16_t)(16 * n), w1 = (uint16_t)(0x0200 + n);
    set_rom(0x01A63A + 4 * n, {(uint8_t)w0, (uint8_t)(w0 >> 8), (uint8_t)w1, (uint8_t)(w1 >> 8)});
  }
  for (uint32_t k = 0; k < 16; k++) set_rom(0x00FDCA + 2 * k, {(uint8_t)(0x40 * k), (uint8_t)(0x40 * k >> 8)});
  for (uint32_t i = 0; i < 0x500; i++) set_rom(0x00F13C + i, {(uint8_t)i});
  set_rom(0x0190D5, {0x00, 0xFF, 0x01, 0x00, 0x00, 0x01, 0xFF, 0x00});
  for (uint32_t i = 0; i < 0x1000; i++) g_ram[kMap + i] = 0x01;
  for (uint32_t v = 0; v < 128; v++) set_word(kAttr + 2 * v, (uint16_t)(v == 1 ? 0x0000 : 0x8007));
  for (uint32_t i = 0x0C00; i < 0x0E20; i++) g_ram[i] = 0xEE;
  for (int n = 0; n < 23; n++) {
    for (uint32_t i = 0; i < kRecord; i++) g_ram[rec(n) + i] = 0;
    g_ram[rec(n)] = 0xFF;
    for (uint32_t i = 1; i < 9; i++) g_ram[rec(n) + i] = (uint8_t)(n << 3 | i);
    g_ram[rec(n) + 0x0B] = (uint8_t)(2 * n + 1);
    g_ram[rec(n) + 0x0C] = 5;
    g_ram[rec(n) + 0x10] = 1;
    set_word(rec(n) + 0x13, (uint16_t)(0x100 + 16 * n));
    set_word(rec(n) + 0x15, 0x0200);
  }
  g_ram[0x1924] = kWidth;
  g_ram[0x1925] = kHeight;
  g_ram[0x0E89] = 0xFF;
  g_ram[0x0E8A] = 0xFF;
  g_ram[0x1A71] = 0;
  set_word(0x0E96, kMix);
  set_word(0x1989, 0x0030);
  g_sram[0x1FFE] = 0x34;
  g_sram[0x1FFF] = 0x12;
}

void seed(Seed s) {
  g_sram[0x1FFE] = (uint8_t)s.word;
  g_sram[0x1FFF] = (uint8_t)(s.word >> 8);
  set_word(0x0E96, s.mix);
}

// A record of group 0 in a state, with the byte at +$0E.
void put(int n, uint8_t state, uint8_t e = 0x00) {
  g_ram[rec(n)] = state;
  g_ram[rec(n) + 0x0E] = e;
}

std::deque<std::string> g_names;  // scenario names outlive the tables
Scenario one(std::string_view name, uint8_t db, std::function<void()> setup) {
  g_names.emplace_back(std::string(name) + " db " + hex(db));
  Scenario k{g_names.back().c_str(), kEntry, false, (uint8_t)(kM1X0 | 0x41), [setup] {
               world();
               if (setup) setup();
             }};
  k.stub = kStub;
  k.db = db;
  k.d = 0x0345;
  k.sram = Sram::LoRom;
  return k;
}

template <typename F>
void both(const Scenario& k, F check) {
  {
    SCOPED_TRACE("called");
    run_called(GAME_LISTING_IMAGE, k);
    check();
  }
  {
    SCOPED_TRACE("owner");
    run_native(GAME_LISTING_IMAGE, k);
    check();
  }
}

void expect_caller_state() {
  EXPECT_EQ(g_cpu.d, 0x0345);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.flag_v, 1);
  EXPECT_EQ(g_cpu.flag_c, 1);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// ---------------------------------------------------------------- groups

TEST(Unit01_A800GroupConsole, TheSelectorPicksTheGroupAndMovesOn) {
  struct Case {
    uint8_t selector, next;
    int first, count;
  } cases[] = {{2, 0, 8, 4}, {0, 1, 0, 4}, {1, 2, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.selector));
    Scenario k = one("groups " + hex(c.selector), 0x01, [c] {
      g_ram[0x1A71] = c.selector;
      for (int n = 0; n < 12; n++) put(n, 0x02);
    });
    both(k, [c] {
      for (int n = 0; n < 12; n++) {
        const bool in = n >= c.first && n < c.first + c.count;
        EXPECT_EQ(sprite_word(n), in ? word(rec(n) + 1) : 0xEEEE) << "record " << n;
      }
      EXPECT_EQ(g_ram[0x1A71], c.next);
      EXPECT_EQ(word(0x1973), c.first + c.count);
      EXPECT_EQ(word(0x1985), c.first + c.count);
      EXPECT_EQ(word(0x1975), kRecord * (c.first + c.count - 1));
      EXPECT_EQ(g_ram[0x1A70], 0);
      expect_caller_state();
    });
  }
}

// A group of one record visits it; first + count is a byte sum, so that
// 4 + $FE ends at 2 (the loop then runs on past the table: the run is cut).
TEST(Unit01_A800GroupConsole, TheEndIndexIsAByteSumAndARecordIsVisitedFirst) {
  Scenario k = one("one record", 0x01, [] {
    set_rom(0x01AB57, {1, 4, 4, 5, 4, 8});
    put(5, 0x07);
    put(6, 0x07);
  });
  both(k, [] {
    EXPECT_EQ(sprite_word(5), word(rec(5) + 1));
    EXPECT_EQ(sprite_word(6), 0xEEEE);
    EXPECT_EQ(word(0x1985), 6);
  });
  k = one("end index", 0x01, [] {
    set_rom(0x01AB57, {0xFE, 4, 4, 4, 4, 8});
    for (int n = 4; n < 23; n++) put(n, 0x04);
  });
  k.end_after = 5000;
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(word(0x1985), 2);
  EXPECT_GT(word(0x1973), 4);
}

TEST(Unit01_A800GroupConsole, StatesFourAndFFArePassedOverOthersOnlyCopied) {
  const uint8_t states[] = {0x02, 0x04, 0x05, 0xFE, 0xFF, 0x80, 0x7F};
  for (uint8_t s : states) {
    SCOPED_TRACE(int(s));
    Scenario k = one("state " + hex(s), 0x7E, [s] { put(1, s); });
    both(k, [s] {
      const bool passed = s == 0x04 || s == 0xFF;
      EXPECT_EQ(sprite_word(1), passed ? 0xEEEE : word(rec(1) + 1));
      EXPECT_EQ(word(0x0C06 + 16), passed ? 0xEEEE : word(rec(1) + 3));
      EXPECT_EQ(word(0x0C0A + 16), passed ? 0xEEEE : word(rec(1) + 5));
      EXPECT_EQ(word(0x0C0E + 16), passed ? 0xEEEE : word(rec(1) + 7));
      EXPECT_EQ(g_ram[0x0C00 + 16], 0xEE) << "bytes 0-1 of an entry are not written";
      EXPECT_EQ(g_ram[rec(1)], s);
    });
  }
}

// ---------------------------------------------------------------- random starts

// Records 0-3 standing: the random bytes decide who tries a step. Record 0
// moves right, onto record 1's column + 1: nothing stands there.
TEST(Unit01_A800GroupConsole, AtMostTwoRecordsOfACallPassTheRandomTest) {
  struct Case {
    const char* what;
    std::initializer_list<int> bytes;
    int rolls, passed;
    const char* started;  // per record: 1 started
  } cases[] = {
      {"none passes", {0xEF, -1, -1, -1}, 4, 0, "0000"},
      {"two pass, the rest only copied", {0xF1, 0xF1, -1, -1}, 2, 2, "1100"},
      {"first and last", {0xF1, -1, -1, 0xFD}, 4, 2, "1001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Seed s0 = seed_for(c.bytes);
    Scenario k = one(c.what, 0x01, [s0] {
      seed(s0);
      for (int n = 0; n < 4; n++) put(n, 0x00);
    });
    both(k, [&c, s0] {
      EXPECT_EQ(random_word(), steps(s0, c.rolls)) << "one random call per rolled record";
      EXPECT_EQ(g_ram[0x1A70], c.passed);
      for (int n = 0; n < 4; n++) {
        const bool started = c.started[n] == '1';
        EXPECT_EQ(g_ram[rec(n)], started ? 1 : 0) << n;
        EXPECT_EQ(g_ram[rec(n) + 0x0B], 2 * n + 1 + (started ? 1 : 0)) << n;
        EXPECT_EQ(sprite_word(n), word(rec(n) + 1)) << n;
      }
      expect_caller_state();
    });
  }
}

// One standing record (record 2 of group 0, speed class 1 unless the case
// says otherwise); the random byte $F0 | d. A refusal leaves it standing
// where it was and still uses a chance; a start takes the cell and moves it
// at once.
struct Try {
  const char* what;
  uint8_t dir;
  void (*setup)();
  bool starts;
  uint8_t col = 5, row = 5, e = 0x40;
};

uint32_t target_cell(uint8_t dir) {
  const int dc[] = {0, 1, 0, -1}, dr[] = {-1, 0, 1, 0};
  return (uint32_t)((5 + dc[dir]) + (5 + dr[dir]) * kWidth);
}

const Try kTries[] = {
    {"plain start right", 1, nullptr, true},
    {"plain start up", 0, nullptr, true},
    {"column $80 with a wider map", 1, [] { g_ram[0x1924] = 0x90; }, false, 0x7F},
    {"column = width", 1, nullptr, false, kWidth - 1},
    {"column = width - 1", 1, nullptr, true, kWidth - 2},
    {"row $80 with a taller map", 2, [] { g_ram[0x1925] = 0x90; }, false, 5, 0x7F},
    {"row = height", 2, nullptr, false, 5, kHeight - 1},
    {"row = height - 1", 2, nullptr, true, 5, kHeight - 2},
    {"column below 0", 3, nullptr, false, 0},
    {"another record there", 1, [] { put(9, 0x00), g_ram[rec(9) + 0x0B] = 6, g_ram[rec(9) + 0x0C] = 5; }, false},
    {"a record with bit 7 there", 1, [] { put(9, 0x80), g_ram[rec(9) + 0x0B] = 6, g_ram[rec(9) + 0x0C] = 5; }, true},
    {"the reference cell", 1, [] { g_ram[0x0E89] = 6, g_ram[0x0E8A] = 5; }, false},
    {"the reference row only", 1, [] { g_ram[0x0E89] = 7, g_ram[0x0E8A] = 5; }, true},
    {"attribute bit 15", 1, [] { set_word(kAttr + 2, 0x8000); }, false},
    {"attribute bit 10", 1, [] { set_word(kAttr + 2, 0x0400); }, false},
    {"other attribute bits", 1, [] { set_word(kAttr + 2, 0x7B08); }, true},
    {"level 7", 1, [] { set_word(kAttr + 2, 0x0007); }, false, 5, 5, 0x47},
    {"level differs", 1, [] { set_word(kAttr + 2, 0x0003); }, false, 5, 5, 0x42},
    {"level matches", 1, [] { set_word(kAttr + 2, 0x0003); }, true, 5, 5, 0x43},
    {"class 7", 1, [] { set_word(kAttr + 2, 0x0070); }, false},
    {"class 3", 1, [] { set_word(kAttr + 2, 0x0030); }, true},
    {"cell bit 7, record layer 0", 1, [] { g_ram[kMap + target_cell(1)] = 0x81; }, false},
    {"cell bit 7, record layer 1", 1, [] { g_ram[kMap + target_cell(1)] = 0x81; }, true, 5, 5, 0x48},
    {"cell bit 7 clear, record layer 1", 1, nullptr, false, 5, 5, 0x48},
};

TEST(Unit01_A800GroupConsole, AStepStartsOnlyOnASuitableCell) {
  for (const Try& t : kTries) {
    SCOPED_TRACE(t.what);
    const Seed s0 = seed_for({0xF0 | t.dir});
    Scenario k = one(t.what, 0x01, [&t, s0] {
      seed(s0);
      put(2, 0x00, t.e);
      g_ram[rec(2) + 0x0B] = t.col;
      g_ram[rec(2) + 0x0C] = t.row;
      if (t.setup) t.setup();
    });
    const uint8_t col = t.col, row = t.row, e = t.e;
    both(k, [&t, s0, col, row, e] {
      const int dc[] = {0, 1, 0, -1}, dr[] = {-1, 0, 1, 0};
      EXPECT_EQ(random_word(), steps(s0, 1));
      EXPECT_EQ(g_ram[0x1A70], 1) << "a refused step still uses a chance";
      EXPECT_EQ(g_ram[rec(2)], t.starts ? 1 : 0);
      EXPECT_EQ(g_ram[rec(2) + 0x0B], (uint8_t)(col + (t.starts ? dc[t.dir] : 0)));
      EXPECT_EQ(g_ram[rec(2) + 0x0C], (uint8_t)(row + (t.starts ? dr[t.dir] : 0)));
      EXPECT_EQ(g_ram[rec(2) + 0x0E], t.starts ? (uint8_t)((e & 0xCF) | t.dir << 4) : e);
      EXPECT_EQ(g_ram[rec(2) + 0x17], t.starts ? 16 - 2 : 0) << "processed as stepping in the same visit";
      EXPECT_EQ(word(rec(2) + 0x13), 0x120 + (t.starts ? 2 * dc[t.dir] : 0));
      EXPECT_EQ(word(rec(2) + 0x15), 0x200 + (t.starts ? 2 * dr[t.dir] : 0));
      EXPECT_EQ(sprite_word(2), word(rec(2) + 1));
      expect_caller_state();
    });
  }
}

// ---------------------------------------------------------------- walking

struct Walk {
  const char* what;
  uint8_t e;      // +$0E: speed class, direction
  uint8_t count;  // +$17 before the visit
  uint16_t x, y;
  uint8_t kind;
  uint8_t count_after;
  uint16_t x_after, y_after;
  uint8_t state_after;
};

const Walk kWalks[] = {
    {"class 0 right", 0x10, 16, 0x100, 0x200, 1, 15, 0x101, 0x200, 1},
    {"class 1 down", 0x60, 16, 0x100, 0x200, 1, 14, 0x100, 0x202, 1},
    {"class 2 left", 0xB0, 16, 0x100, 0x200, 2, 12, 0x0FC, 0x200, 1},
    {"class 3 up", 0xC0, 16, 0x100, 0x200, 3, 12, 0x100, 0x1FC, 1},
    {"class 0 ends", 0x10, 1, 0x100, 0x200, 1, 0, 0x101, 0x200, 0},
    {"class 1 ends", 0x50, 2, 0x100, 0x200, 1, 0, 0x102, 0x200, 0},
    {"class 2 ends", 0x90, 4, 0x100, 0x200, 1, 0, 0x104, 0x200, 0},
    {"class 3 ends", 0xD0, 4, 0x100, 0x200, 1, 0, 0x104, 0x200, 0},
    {"x $3FF + 1 wraps to 0", 0x10, 9, 0x3FF, 0x200, 1, 8, 0x000, 0x200, 1},
    {"x 0 - 2 wraps to $3FE", 0x70, 8, 0x000, 0x200, 1, 6, 0x3FE, 0x200, 1},
    {"y 0 - 4 wraps to $3FC", 0x80, 8, 0x100, 0x000, 1, 4, 0x100, 0x3FC, 1},
    {"a countdown below the speed wraps", 0x90, 3, 0x100, 0x200, 1, 0xFF, 0x104, 0x200, 1},
    {"kind 0 frame bit 1", 0x20, 13, 0x100, 0x200, 0, 12, 0x100, 0x201, 1},
};

// The walking picture: kind base + 8 (2d + bit 3 of the new countdown).
TEST(Unit01_A800GroupConsole, AStepMovesBySpeedAlongTheStepSigns) {
  for (const Walk& w : kWalks) {
    SCOPED_TRACE(w.what);
    Scenario k = one(w.what, 0x01, [&w] {
      put(3, 0x01, w.e);
      g_ram[rec(3) + 0x17] = w.count;
      g_ram[rec(3) + 0x10] = w.kind;
      set_word(rec(3) + 0x13, w.x);
      set_word(rec(3) + 0x15, w.y);
    });
    both(k, [&w] {
      const uint8_t d = w.e >> 4 & 3;
      EXPECT_EQ(g_ram[rec(3) + 0x17], w.count_after);
      EXPECT_EQ(word(rec(3) + 0x13), w.x_after);
      EXPECT_EQ(word(rec(3) + 0x15), w.y_after);
      EXPECT_EQ(g_ram[rec(3)], w.state_after);
      const uint16_t picture = (uint16_t)(0x40 * w.kind + 8 * (2 * d + (w.count_after >> 3 & 1)));
      EXPECT_EQ(g_ram[rec(3) + 1], (uint8_t)picture) << "tile word 0 from the walking picture";
      EXPECT_EQ(sprite_word(3), word(rec(3) + 1));
      EXPECT_EQ(g_ram[0x197D], w.e >> 6);
      EXPECT_EQ(g_ram[0x197E], d);
      EXPECT_EQ(g_ram[0x1979], w.count_after >> 3 & 1);
      expect_caller_state();
    });
  }
}

// Only the sign of a step byte counts: a column step of +2 moves by s.
TEST(Unit01_A800GroupConsole, AStepOfTwoStillMovesBySpeed) {
  Scenario k = one("step +2", 0x7E, [] {
    set_rom(0x0190D5 + 2, {0x02, 0x80});
    put(0, 0x01, 0x50);
    g_ram[rec(0) + 0x17] = 16;
  });
  both(k, [] {
    EXPECT_EQ(word(rec(0) + 0x13), 0x102);
    EXPECT_EQ(word(rec(0) + 0x15), 0x1FE);
    EXPECT_EQ(word(0x1977), 0x8002);
  });
}

// ---------------------------------------------------------------- animation

struct Anim {
  const char* what;
  uint8_t e, count, b18, kind;
  uint8_t count_after;
  int picture;  // -1: no new picture (the tile words stay)
  int b09, b0a;  // -1: unchanged
};

const Anim kAnims[] = {
    {"counter 15 sets bit 4", 0x00, 0x0F, 0x03, 1, 0x10, -1, -1, -1},
    {"class 0, eighth visit", 0x00, 0x07, 0x03, 1, 0x10, 1, -1, -1},
    {"class 0, seventh visit", 0x00, 0x06, 0x03, 1, 0x07, -1, -1, -1},
    {"class 1, fourth visit", 0x40, 0x13, 0x03, 1, 0x20, 2, -1, -1},
    {"class 1, third visit", 0x40, 0x12, 0x03, 1, 0x13, -1, -1, -1},
    {"class 2, every visit", 0x80, 0x20, 0x03, 1, 0x30, 3, -1, -1},
    {"class 3, every visit", 0xC0, 0x30, 0x03, 1, 0x00, 0, -1, -1},
    {"mask 1 cycles 0, 1", 0xC0, 0x10, 0x01, 1, 0x00, 0, -1, -1},
    {"mask 1 from 0", 0xC0, 0x00, 0x01, 1, 0x10, 1, -1, -1},
    {"kind 4 direction 16 each", 0xE0, 0x00, 0x03, 4, 0x10, 1, -1, -1},
    {"kind 5 direction 8 each", 0xE0, 0x00, 0x03, 5, 0x10, 1, -1, -1},
    {"bit 3 of +$18: +$09", 0x80, 0x00, 0x0B, 1, 0x10, 1, 1, -1},
    {"bit 2 of +$18: +$0A", 0x80, 0x10, 0x07, 1, 0x20, 2, -1, 0},
    {"bits 3 and 2: only +$09", 0x80, 0x20, 0x0F, 1, 0x30, 3, 1, -1},
};

TEST(Unit01_A800GroupConsole, TheAnimationMovesOnByTheSpeedClassMask) {
  for (const Anim& a : kAnims) {
    SCOPED_TRACE(a.what);
    Scenario k = one(a.what, 0x01, [&a] {
      put(1, 0x03, a.e);
      g_ram[rec(1) + 0x17] = a.count;
      g_ram[rec(1) + 0x18] = a.b18;
      g_ram[rec(1) + 0x10] = a.kind;
      g_ram[rec(1) + 0x09] = 0x55;
      g_ram[rec(1) + 0x0A] = 0x66;
    });
    both(k, [&a] {
      EXPECT_EQ(g_ram[rec(1) + 0x17], a.count_after);
      const uint8_t d = a.e >> 4 & 3;
      if (a.picture < 0) {
        EXPECT_EQ(g_ram[rec(1) + 1], 1 << 3 | 1) << "the tile words stay";
      } else {
        const int e = a.kind >= 5 ? 8 * d : 16 * d;
        EXPECT_EQ(g_ram[rec(1) + 1], (uint8_t)(0x40 * a.kind + 8 * a.picture + e));
        EXPECT_EQ(word(0x1979), 0x40 * a.kind + 8 * a.picture) << "the picture without its direction part";
        EXPECT_EQ(word(0x197B), 16 * d);
        EXPECT_EQ(g_ram[0x1977], a.picture);
      }
      EXPECT_EQ(g_ram[rec(1) + 0x09], a.b09 < 0 ? 0x55 : a.b09);
      EXPECT_EQ(g_ram[rec(1) + 0x0A], a.b0a < 0 ? 0x66 : a.b0a);
      EXPECT_EQ(g_ram[rec(1)], 3);
      EXPECT_EQ(sprite_word(1), word(rec(1) + 1));
      expect_caller_state();
    });
  }
}

// ---------------------------------------------------------------- differential tables

std::vector<Scenario> paths(uint8_t db) {
  std::vector<Scenario> t;
  const Seed s_pass = seed_for({0xF1, 0xF1, -1}), s_fail = seed_for({0xF3, -1});
  Scenario k = one("mixed group", db, [s_pass] {
    seed(s_pass);
    put(0, 0x00, 0x40);
    put(1, 0x00, 0x80);
    put(2, 0x00);
    put(3, 0x01, 0xD0);
    g_ram[rec(3) + 0x17] = 12;
  });
  k.cuts_per_pc = 2;
  t.push_back(k);
  k = one("refused and animated", db, [s_fail] {
    seed(s_fail);
    g_ram[0x1A71] = 1;
    put(4, 0x00);
    set_word(kAttr + 2, 0x0070);
    put(5, 0x03, 0xC0);
    g_ram[rec(5) + 0x18] = 0x0B;
    g_ram[rec(5) + 0x10] = 6;
    put(6, 0x04);
    put(7, 0x09);
  });
  k.cuts_per_pc = 2;
  t.push_back(k);
  k = one("walking and waiting", db, [] {
    g_ram[0x1A71] = 2;
    put(8, 0x01, 0x70);
    g_ram[rec(8) + 0x17] = 2;
    set_word(rec(8) + 0x13, 0x0000);
    put(9, 0x03, 0x40);
    g_ram[rec(9) + 0x17] = 0x31;
    g_ram[rec(9) + 0x18] = 0x06;
    put(10, 0x01, 0x20);
    g_ram[rec(10) + 0x17] = 16;
    put(11, 0xFF);
  });
  k.cuts_per_pc = 2;
  t.push_back(k);
  return t;
}

TEST(Unit01_A800GroupConsole, EveryPathAgreesAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, paths(0x01), 300);
}

TEST(Unit01_A800GroupConsole, EveryPathAgreesAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, paths(0x7E), 300);
}

// The routine stays in one function: a deadline at the step start's JSL
// yields there with the random call's mailbox cleared.
TEST(Unit01_A800GroupConsole, ADeadlineAtTheRandomCallYieldsThere) {
  const Seed s0 = seed_for({0xF1});
  Scenario k = one("cut", 0x01, [s0] {
    seed(s0);
    put(0, 0x00);
  });
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, 0x01AD0F, &at), 0x01AD0Fu);
  EXPECT_EQ(at.d, kTable);
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(g_ram[0x1A70], 1) << "the interpreter finished the call";
}

}  // namespace
