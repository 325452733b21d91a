// The record selectors ($02:8F22, $8F2F), the record lookup ($02:8AE0,
// $8B0F), the nibble unpacking ($02:8BA5, $8BE8, $8BE9), the slot set
// selection ($02:8C06, $8D37), the replacement slot search ($02:8EC0) and the
// random clearing of record flag bits ($02:88E0) on the execution core's fake
// machine. The tables are written into the fake cartridge (DB $02) or into
// work RAM (DB $7E).
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;

void enter(uint8_t p, uint8_t db) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

// The record-base word of slot k: $3000 + $0101 k (never zero).
uint16_t base_of(uint32_t k) { return (uint16_t)(0x3000 + 0x0101 * k); }

void record_table(uint8_t db) {
  for (uint32_t k = 0; k < 0x80; k++) {
    const uint32_t at = 0x8F4A + 2 * k;
    if (db == 0x7E)
      set_ram_word(at, base_of(k));
    else
      rom_word((uint32_t)db << 16 | at, base_of(k));
  }
}

// ----------------------------------------------------------------

TEST(Unit02_8800Routines, TheSelectorPicksTheWordOfItsSlot) {
  struct Fn {
    RecompFn fn;
    uint32_t cell;
    uint8_t p;
  } fns[] = {{bank_02_8F22_M0X0, 0x048B, kM0X0}, {bank_02_8F22_M1X0, 0x048B, kM1X0},
             {bank_02_8F2F_M0X0, 0x048D, kM0X0}, {bank_02_8F2F_M1X0, 0x048D, kM1X0}};
  struct Case {
    uint8_t slot;
    uint32_t k;
  } cases[] = {{0x00, 0x00}, {0x7F, 0x7F}, {0x80, 0x00}, {0xFF, 0x7F}, {0x23, 0x23}};
  for (const Fn& f : fns)
    for (uint8_t db : {0x02, 0x7E})
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << f.cell << " " << (int)f.p << " " << (int)c.slot << " db "
                                        << (int)db);
        enter(f.p | 0x4C, db);
        record_table(db);
        g_ram[f.cell] = c.slot;
        g_ram[0x048B ^ 0x048D ^ f.cell] = 0x11;  // the other cell
        g_cpu.a = 0x8001;
        g_cpu.x = 0x9876;
        g_cpu.y = 0x5432;
        g_cpu.d = 0x0400;
        EXPECT_EQ(call_jsr(f.fn), 0);
        EXPECT_TRUE(tier_targets().empty());
        EXPECT_EQ(g_cpu.d, base_of(c.k));
        EXPECT_EQ(g_cpu.x, 0x9876);
        EXPECT_EQ(g_cpu.y, 0x5432);
        EXPECT_EQ(g_cpu.s, 0x01F0);
        EXPECT_EQ(g_cpu.db, db);
        // M0X0 gives all of A back with N and Z over 16 bits; M1X0 its low
        // byte, B being the high byte of the loaded word, N and Z of the
        // low byte.
        if (f.p == kM0X0) {
          EXPECT_EQ(g_cpu.a, 0x8001);
          EXPECT_EQ(g_cpu.flag_n, 1);
        } else {
          EXPECT_EQ(g_cpu.a, (uint16_t)((base_of(c.k) & 0xFF00) | 0x01));
          EXPECT_EQ(g_cpu.flag_n, 0);
        }
        EXPECT_EQ(g_cpu.flag_z, 0);
        EXPECT_EQ(g_cpu.flag_c, 0) << "the doubling's carry is gone";
        EXPECT_EQ(g_cpu.flag_v, 1);
        EXPECT_EQ(g_cpu.flag_d, 1);
        EXPECT_EQ(g_cpu.flag_i, 1);
        EXPECT_EQ(g_cpu.flag_m, f.p == kM1X0);
        EXPECT_EQ(g_cpu.flag_x, 0);
      }
}

TEST(Unit02_8800Routines, TheSelectorsZeroTestFollowsTheWidthOfA) {
  struct Case {
    RecompFn fn;
    uint16_t a;
    uint8_t z, n;
  } cases[] = {{bank_02_8F22_M0X0, 0x0000, 1, 0}, {bank_02_8F22_M0X0, 0x0100, 0, 0},
               {bank_02_8F22_M1X0, 0x0100, 1, 0}, {bank_02_8F22_M1X0, 0x0080, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a);
    enter(k.fn == bank_02_8F22_M0X0 ? kM0X0 : kM1X0, 0x02);
    record_table(0x02);
    g_cpu.a = k.a;
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(g_cpu.flag_z, k.z);
    EXPECT_EQ(g_cpu.flag_n, k.n);
  }
}

TEST(Unit02_8800Routines, TheUnitsFunctionsHandOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
    uint8_t p;
  } fns[] = {{bank_02_8F22_M0X0, 0x8F22, kM0X0}, {bank_02_8F22_M1X0, 0x8F22, kM1X0},
             {bank_02_8F2F_M0X0, 0x8F2F, kM0X0}, {bank_02_8F2F_M1X0, 0x8F2F, kM1X0},
             {bank_02_8BA5_M1X0, 0x8BA5, kM1X0}, {bank_02_8BE8_M1X0, 0x8BE8, kM1X0},
             {bank_02_8BE9_M1X0, 0x8BE9, kM1X0}, {bank_02_88E0_M1X0, 0x88E0, kM1X0},
             {bank_02_8EC0_M1X0, 0x8EC0, kM1X0}, {bank_02_8C06_M1X0, 0x8C06, kM1X0},
             {bank_02_8D37_M1X0, 0x8D37, kM1X0}, {bank_02_8AE0_M1X0, 0x8AE0, kM1X0},
             {bank_02_8AE0_M1X1, 0x8AE0, 0x30},  {bank_02_8B0F_M1X0, 0x8B0F, kM1X0}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      rh_unpack_p(&g_cpu, f.p);
    });
}

// Just above the battery-RAM end of the window the entry runs, and the
// first stack access that starts in the window hands over.
TEST(Unit02_8800Routines, AnEntryJustAboveTheStackWindowHandsOverAtItsNextStackAccess) {
  struct Fn {
    RecompFn fn;
    uint8_t p;
    uint32_t tier;
  } fns[] = {{bank_02_8F22_M0X0, kM0X0, 0x028F23}, {bank_02_8F22_M1X0, kM1X0, 0x028F23},
             {bank_02_8F2F_M1X0, kM1X0, 0x028F30}, {bank_02_88E0_M1X0, kM1X0, 0x0288E5}};
  for (const Fn& f : fns) {
    SCOPED_TRACE(f.tier);
    enter(f.p, 0x7E);
    call_jsr(f.fn, 0x6007);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{f.tier});
  }
}

// ----------------------------------------------------------------

// The record bytes at $7E:2100 (DB $7E), D = $0400 as $8B0F sets it.
void packed(const std::vector<uint8_t>& bytes, uint8_t code) {
  for (size_t i = 0; i < bytes.size(); i++) g_ram[0x2100 + i] = bytes[i];
  for (uint32_t a = 0x04E3; a <= 0x04E9; a++) g_ram[a] = 0xAA;
  g_ram[0x0438] = code;
  g_cpu.d = 0x0400;
}

TEST(Unit02_8800Routines, TheUnpackingSpreadsByteZeroAndForCode40TheNextTwo) {
  struct Case {
    uint8_t code;
    std::vector<uint8_t> cells;  // $04E3-$04E9
    uint16_t x;
  } cases[] = {{0x30, {0x2D, 0x0B, 0x07, 0xAA, 0xAA, 0xAA, 0xAA}, 0x2100},
               {0x41, {0x2D, 0x0B, 0x07, 0xAA, 0xAA, 0xAA, 0xAA}, 0x2100},
               {0x40, {0x2D, 0x0B, 0x07, 0x05, 0x0C, 0x09, 0x00}, 0x2102}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.code);
    enter(kM1X0, 0x7E);
    packed({0xB7, 0x5C, 0x90}, k.code);
    g_cpu.a = 0x0011;
    g_cpu.x = 0x20FF;
    EXPECT_EQ(call_jsr(bank_02_8BA5_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x04E3, g_ram + 0x04EA), k.cells);
    EXPECT_EQ(g_cpu.x, k.x) << "the entry X plus 1, or plus 3 for code $40";
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
  enter(kM1X0, 0x7E);
  packed({0xB7, 0x5C, 0x90}, 0x40);
  g_cpu.a = 0x5520;
  g_cpu.x = 0x20FF;
  EXPECT_EQ(call_jsr(bank_02_8BA5_M1X0), 0);
  for (uint32_t a = 0x04E3; a <= 0x04E9; a++) EXPECT_EQ(g_ram[a], 0xAA) << "A.lo = $20 returns at once";
  EXPECT_EQ(g_cpu.x, 0x20FF);
}

TEST(Unit02_8800Routines, TheNibbleReadGivesTheByteAndItsLowNibble) {
  struct Case {
    RecompFn fn;
    uint16_t x, at;
    uint8_t byte;
  } cases[] = {{bank_02_8BE9_M1X0, 0x1234, 0x1234, 0xB7}, {bank_02_8BE9_M1X0, 0x1234, 0x1234, 0x90},
               {bank_02_8BE8_M1X0, 0x1233, 0x1234, 0xB7}, {bank_02_8BE8_M1X0, 0xFFFF, 0x0000, 0x3C}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    enter(kM1X0 | 0x80, 0x7E);
    g_ram[k.at] = k.byte;
    g_cpu.a = 0x7700;
    g_cpu.x = k.x;
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(g_cpu.a, (uint16_t)(k.byte << 8 | (k.byte & 0x0F)));
    EXPECT_EQ(g_cpu.x, k.at);
    EXPECT_EQ(g_cpu.flag_z, (k.byte & 0x0F) == 0);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_ram[0x01EE], k.byte) << "the pushed byte stays in the stack page";
  }
}

// DB $02 has I/O: the reads of DB:X hand over in $2000-$5FFF.
TEST(Unit02_8800Routines, TheNibbleReadHandsOverInTheIoWindow) {
  struct Case {
    uint16_t x;
    bool io;
  } cases[] = {{0x1FFF, false}, {0x2000, true}, {0x5FFF, true}, {0x6000, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    enter(kM1X0, 0x02);
    g_cpu.x = k.x;
    EXPECT_EQ(call_jsr(bank_02_8BE9_M1X0), 0);
    EXPECT_EQ(tier_targets(), k.io ? std::vector<uint32_t>{0x028BE9} : std::vector<uint32_t>{});
  }
  enter(kM1X0, 0x02);
  g_ram[0x0438] = 0x00;
  g_cpu.d = 0x0400;
  g_cpu.x = 0x1FFE;  // byte 0 at $1FFF, its second read too
  EXPECT_EQ(call_jsr(bank_02_8BA5_M1X0), 0);
  EXPECT_TRUE(tier_targets().empty());
  enter(kM1X0, 0x02);
  g_cpu.x = 0x1FFF;  // byte 0 at $2000: the call's read, then the second one
  EXPECT_EQ(call_jsr(bank_02_8BA5_M1X0), 0);
  EXPECT_EQ(tier_targets(), (std::vector<uint32_t>{0x028BE9, 0x028BBD}));
}

// ----------------------------------------------------------------

// The far entry's tables in the fake cartridge: thresholds at $02:8B06 and,
// four bytes on, the codes. The hand-over of $8B0F at $8B24 (DB $02 has
// I/O) returns as the interpreter would, leaving X and Y as given.
constexpr uint8_t kM1X1 = 0x30;
uint16_t g_left_x, g_left_y;
void ranges(std::vector<uint8_t> thresholds, std::vector<uint8_t> codes) {
  for (size_t i = 0; i < thresholds.size(); i++) rom(0x028B06 + (uint32_t)i) = thresholds[i];
  for (size_t i = 0; i < codes.size(); i++) rom(0x028B0A + (uint32_t)i) = codes[i];
  g_fake->on_tier_down = [](CpuState* c) {
    if (g_fake->calls.back().target != 0x028B24) return;
    c->x = g_left_x;
    c->y = g_left_y;
  };
}

TEST(Unit02_8800Routines, TheRangeSearchTakesTheCodeOfTheFirstThresholdAboveTheIdentifier) {
  struct Case {
    uint8_t id, code;
  } cases[] = {{0x00, 0x50}, {0x0F, 0x50}, {0x10, 0x11}, {0x27, 0x12}, {0x28, 0x13},
               {0x2F, 0x13}, {0x30, 0x14}, {0x4F, 0x14}};  // past X = 3: the codes as thresholds
  for (uint8_t p : {kM1X0, kM1X1})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << (int)p << " " << (int)k.id);
      enter((uint8_t)(p | 0xC3), 0x7E);
      ranges({0x10, 0x20, 0x28, 0x30}, {0x50, 0x11, 0x12, 0x13, 0x14});
      g_left_x = 0x1234;
      g_left_y = 0x04DD;
      g_ram[0x043A] = k.id;
      g_cpu.d = 0x0220;
      g_cpu.x = 0x0055;
      EXPECT_EQ(call_jsl(p == kM1X1 ? bank_02_8AE0_M1X1 : bank_02_8AE0_M1X0), 0);
      EXPECT_EQ(g_ram[0x0438], k.code);
      EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x028B24}) << "the multiplier with DB $02";
      bool called = false;
      for (const Mark& m : g_marks) called |= m.func == "bank_02_8B0F_M1X0";
      EXPECT_TRUE(called);
      // The caller's P, DB and D come back; with X = 1 the index registers
      // lose their high bytes.
      EXPECT_EQ(g_cpu.d, 0x0220);
      EXPECT_EQ(g_cpu.db, 0x7E);
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.flag_z, 1);
      EXPECT_EQ(g_cpu.flag_v, 1);
      EXPECT_EQ(g_cpu.flag_n, 1);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, p == kM1X1);
      EXPECT_EQ(g_cpu.x, p == kM1X1 ? 0x0034 : 0x1234);
      EXPECT_EQ(g_cpu.y, p == kM1X1 ? 0x00DD : 0x04DD);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// $8B0F with DB $7E: the tables, the multiplier's registers and the record
// are work RAM (the product read back is what that memory holds).
struct Record {
  uint8_t code, id;
  uint16_t base, product;
};
uint16_t g_tier_x, g_tier_y, g_tier_a;
uint8_t g_tier_m, g_tier_pushed;
void record_setup(const Record& r) {
  const uint32_t k = r.code >> 4;
  set_ram_word(0x8BF2 + 2 * k, r.base);
  g_ram[0x8BFC + k] = 0x05;
  g_ram[0x8C01 + k] = 0xA0;
  set_ram_word(0x4216, r.product);
  const uint16_t at = (uint16_t)(r.base + r.product);
  const uint8_t bytes[] = {0xEF, 0xBE, 0xB7, 0x5C, 0x90};
  for (uint32_t i = 0; i < 5; i++) g_ram[(uint16_t)(at + i)] = bytes[i];
  g_ram[0x0438] = r.code;
  g_ram[0x043A] = r.id;
  for (uint32_t a = 0x04DB; a <= 0x04E9; a++) g_ram[a] = 0xAA;
  g_fake->on_tier_down = [](CpuState* c) {
    g_tier_x = c->x, g_tier_y = c->y, g_tier_a = c->a, g_tier_m = c->flag_m;
    g_tier_pushed = g_ram[(uint16_t)(c->s + 1)];
  };
}

TEST(Unit02_8800Routines, TheRecordLookupCopiesTheRecordOfItsCategory) {
  const Record cases[] = {{0x40, 0xA3, 0x1800, 0x000F}, {0x40, 0x9F, 0x1800, 0x0000}, {0x40, 0xFF, 0xF000, 0x2100}};
  for (const Record& r : cases) {
    SCOPED_TRACE(testing::Message() << (int)r.id << " " << r.base);
    enter(kM1X0, 0x7E);
    record_setup(r);
    g_cpu.d = 0x1234;
    EXPECT_EQ(call_jsr(bank_02_8B0F_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty()) << "DB $7E: native throughout";
    EXPECT_EQ(g_ram[0x4202], 0x05) << "the record size";
    EXPECT_EQ(g_ram[0x4203], (uint8_t)(r.id - 0xA0)) << "one below the first identifier gives 255";
    EXPECT_EQ(ram_word(0x04DB), 0xBEEF);
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x04E3, g_ram + 0x04EA),
              (std::vector<uint8_t>{0x2D, 0x0B, 0x07, 0x05, 0x0C, 0x09, 0x00}));
    EXPECT_EQ(g_cpu.x, (uint16_t)(r.base + r.product + 4)) << "the sum wraps in the bank";
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
}

// Code $30 keeps $04DB-$04DC and goes on at the record's first byte; any
// other code but $40 (only the exact bytes are special) copies the word and
// goes on two bytes further: Y = $04DD, A = 3, 16-bit A, DB pushed.
TEST(Unit02_8800Routines, OtherCodesGoOnAt8B63) {
  const Record cases[] = {{0x30, 0xA0, 0x1800, 0x0010}, {0x31, 0xA1, 0x1800, 0x0010},
                          {0x41, 0xA2, 0x1800, 0x0010}, {0x00, 0xA3, 0x1800, 0x0010}};
  for (const Record& r : cases) {
    SCOPED_TRACE((int)r.code);
    enter(kM1X0, 0x7E);
    record_setup(r);
    EXPECT_EQ(call_jsr(bank_02_8B0F_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x028B63});
    EXPECT_EQ(ram_word(0x04DB), r.code == 0x30 ? 0xAAAA : 0xBEEF);
    EXPECT_EQ(g_tier_x, r.code == 0x30 ? 0x1810 : 0x1812);
    EXPECT_EQ(g_tier_y, 0x04DD);
    EXPECT_EQ(g_tier_a, 0x0003);
    EXPECT_EQ(g_tier_m, 0);
    EXPECT_EQ(g_tier_pushed, 0x7E);
    for (uint32_t a = 0x04E3; a <= 0x04E9; a++) EXPECT_EQ(g_ram[a], 0xAA);
  }
}

// With DB $02 the native part ends at the store to $4202, after the size
// byte of the category is read.
TEST(Unit02_8800Routines, TheRecordLookupHandsOverAtTheMultiplierWithAnIoBank) {
  for (uint8_t db : {0x02, 0x3F}) {
    enter(kM1X0, db);
    rom((uint32_t)db << 16 | 0x8BFE) = 0x0A;
    g_ram[0x0438] = 0x20;
    g_fake->on_tier_down = [](CpuState* c) { g_tier_a = c->a, g_tier_x = c->x; };
    EXPECT_EQ(call_jsr(bank_02_8B0F_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x028B24});
    EXPECT_EQ(g_tier_a & 0xFF, 0x0A);
    EXPECT_EQ(g_tier_x, 0x0002);
    EXPECT_EQ(g_cpu.d, 0x0400);
  }
}

// ----------------------------------------------------------------

// DB $02: the choice table at $02:CE12 (group g, choice j: 3 g + j), the
// set table at $02:CA6A; the draw at $00A9 as the hand-over of $00:9783's
// divider step leaves it (with that routine's pulls of A, D and P), and the
// interpreted rest of $8D37 from $8D60 (its pulls of DB and P; the fake
// hand-over puts S back).
uint8_t g_draw;
void set_tables(uint32_t set, std::vector<uint8_t> bytes) {
  for (uint32_t i = 0; i < 0x60; i++) rom(0x02CE12 + i) = (uint8_t)i;
  for (uint32_t i = 0; i < 4; i++) rom(0x02CA6A + 4 * set + i) = bytes[i];
  g_fake->on_tier_down = [](CpuState* c) {
    const uint32_t at = g_fake->calls.back().target;
    if (at == 0x0097A5) {
      g_ram[0x00A9] = g_draw;
      c->a = ram_word((uint16_t)(c->s + 1));
      c->d = ram_word((uint16_t)(c->s + 3));
      rh_unpack_p(c, g_ram[(uint16_t)(c->s + 5)]);
    } else if (at == 0x028D60) {
      c->db = g_ram[(uint16_t)(c->s + 1)];
      rh_unpack_p(c, g_ram[(uint16_t)(c->s + 2)]);
    }
  };
}

TEST(Unit02_8800Routines, TheDrawPicksTheChoiceOfItsThird) {
  struct Case {
    uint8_t group, draw, choice;
  } cases[] = {{0x01, 0x21, 0}, {0x01, 0x22, 1}, {0x01, 0x43, 1}, {0x01, 0x44, 2}, {0x01, 0x64, 2},
               {0x00, 0x00, 0}, {0x15, 0x22, 1}, {0x14, 0x64, 2}, {0x1F, 0x21, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.group << " " << (int)k.draw);
    enter(kM1X0, 0x02);
    const uint8_t want = (uint8_t)(3 * k.group + k.choice);
    set_tables(want, {0xFF, 0xFF, 0xFF, 0x00});
    g_draw = k.draw;
    g_ram[0x0513] = k.group;
    g_ram[0x0515] = 0x99;
    EXPECT_EQ(call_jsr(bank_02_8C06_M1X0), 0);
    EXPECT_EQ(g_ram[0x0515], want);
    EXPECT_EQ(g_ram[0x0513], 0xFF) << "the request is used up";
    EXPECT_EQ(g_ram[0x00A8], 0x65);
    EXPECT_EQ(g_cpu.d, 0x0400);
  }
}

TEST(Unit02_8800Routines, NoRequestStillDrawsAndLaysOutTheLastSet) {
  enter(kM1X0, 0x02);
  set_tables(0x07, {0x05, 0xFF, 0x83, 0xF7});
  g_draw = 0x30;
  g_ram[0x0513] = 0xFF;
  g_ram[0x0515] = 0x07;
  g_ram[0x00A9] = 0x00;
  set_ram_word(0x1160, 0x1234);
  EXPECT_EQ(call_jsr(bank_02_8C06_M1X0), 0);
  EXPECT_EQ(g_ram[0x00A9], 0x30) << "drawn all the same";
  EXPECT_EQ(g_ram[0x0513], 0xFF);
  EXPECT_EQ(g_ram[0x0515], 0x07);
  EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x04AC, g_ram + 0x04B5),
            (std::vector<uint8_t>{0x05, 0xFF, 0x03, 0xF7, 0x00, 0x80, 0x80, 0x02, 0x02}));
  EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0A00, g_ram + 0x0A05), (std::vector<uint8_t>{0x02, 0x30, 0x05, 0xFF, 0x03}));
  EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0A0A, g_ram + 0x0A0D), (std::vector<uint8_t>{0x00, 0x80, 0x80}));
  // Slot 0 and 2 set up their records from $8D60 on, slot 1 ($FF) moved
  // the pointer natively.
  auto t = tier_targets();
  EXPECT_EQ(t, (std::vector<uint32_t>{0x0097A5, 0x028D60, 0x028D60}));
  EXPECT_EQ(ram_word(0x0492), 0x1180);
  EXPECT_EQ(ram_word(0x1160), 0x0000) << "the word at the first record + $60";
  EXPECT_EQ(g_cpu.d, 0x0400);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

TEST(Unit02_8800Routines, ThreeFreeSlotsStepThePointerThreeTimes) {
  enter(kM1X0, 0x02);
  set_tables(0x02, {0xFF, 0xFF, 0xFF, 0x0F});
  g_draw = 0x00;
  g_ram[0x0513] = 0xFF;
  g_ram[0x0515] = 0x02;
  g_ram[0x04B3] = 0x55;
  g_ram[0x04B4] = 0x55;
  EXPECT_EQ(call_jsr(bank_02_8C06_M1X0), 0);
  EXPECT_EQ(g_ram[0x04B3], 0);
  EXPECT_EQ(g_ram[0x04B4], 0);
  EXPECT_EQ(g_ram[0x0A00], 0);
  EXPECT_EQ(g_ram[0x0A01], 0x00) << "only bits 4-5 of $0F";
  EXPECT_EQ(g_ram[0x04AF], 0x0F);
  EXPECT_EQ(ram_word(0x0492), 0x1280);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x0097A5});
  size_t natives = 0;
  for (const Mark& m : g_marks) natives += m.func == "bank_02_8D37_M1X0";
  EXPECT_GE(natives, 3u);
}

// ----------------------------------------------------------------

// Slot records at $0800 + $10 k (DB $7E: the table in work RAM); field $21
// of slot k is status[k], field $10 is $00 unless pass[k].
uint16_t slot_record(uint32_t k) { return (uint16_t)(0x0800 + 0x10 * k); }
void slots(const std::vector<uint8_t>& status, const std::vector<bool>& pass = {}) {
  for (uint32_t k = 0; k < 0x80; k++) set_ram_word(0x8F4A + 2 * k, slot_record(k));
  for (uint32_t k = 0; k < status.size(); k++) {
    g_ram[slot_record(k) + 0x21] = status[k];
    g_ram[slot_record(k) + 0x10] = k < pass.size() && pass[k] ? 0xFF : 0x00;
  }
}

bool selected() {
  for (const Mark& m : g_marks)
    if (m.func == "bank_02_8F2F_M1X0") return true;
  return false;
}

struct Search {
  uint8_t slot, mode, side, count;
  std::vector<uint8_t> status;
  std::vector<bool> pass;
  uint8_t want, cursor, last;
  bool calls;
};

TEST(Unit02_8800Routines, TheReplacementSlotSearch) {
  const std::vector<uint8_t> all_out = {0x40, 0x80, 0xC0, 0x40, 0x80, 0x00};
  const Search cases[] = {
      // Returns at once: bit 7 of the slot, mode $11, or the side bits with
      // few slots.
      {0x80, 0x00, 0x00, 0x00, {0x40}, {}, 0x80, 0xEE, 0xEE, false},
      {0x01, 0x11, 0x00, 0x00, {0x40, 0x40}, {}, 0x01, 0xEE, 0xEE, false},
      {0x01, 0x00, 0x40, 0x01, {0x40, 0x40}, {}, 0x01, 0xEE, 0xEE, false},
      // An eligible current slot stays.
      {0x03, 0x00, 0x00, 0x00, {0x40, 0x40, 0x40, 0x3F}, {}, 0x03, 0x03, 0xEE, true},
      {0x01, 0x00, 0x80, 0x02, {0x40, 0x3F}, {}, 0x01, 0x01, 0xEE, true},
      // The first eligible slot of the group, field $10 = $FF passed over.
      {0x01, 0x00, 0x00, 0x00, {0x00, 0x40}, {}, 0x00, 0x00, 0x01, true},
      {0x02, 0x00, 0x00, 0x00, {0x00, 0x00, 0x80, 0x00, 0x00}, {false, false, false, true}, 0x04, 0x04, 0x04, true},
      {0x03, 0x00, 0x00, 0x00, {0x00, 0x00, 0x40, 0x40, 0x00}, {}, 0x04, 0x04, 0x04, true},
      // None: the last slot plus 1.
      {0x00, 0x00, 0x00, 0x00, all_out, {}, 0x02, 0x02, 0x01, true},
      {0x02, 0x00, 0x00, 0x00, all_out, {}, 0x05, 0x05, 0x04, true},
      // 5-$7F search the group 2-4.
      {0x05, 0x00, 0x00, 0x00, {0x00, 0x00, 0x00, 0x00, 0x00, 0x40}, {}, 0x02, 0x02, 0x04, true},
      {0x7F, 0x00, 0xC0, 0x00, {}, {}, 0x7F, 0x7F, 0xEE, true},
  };
  for (const Search& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.slot << " " << (int)k.mode << " " << (int)k.side);
    enter(kM1X0 | 0x40, 0x7E);
    slots(k.status, k.pass);
    if (k.slot == 0x7F) g_ram[slot_record(0x7F) + 0x21] = 0x00;
    g_cpu.d = 0x0400;
    g_ram[0x0439] = k.slot;
    g_ram[0x043A] = k.mode;
    g_ram[0x04DC] = k.side;
    g_ram[0x048B] = k.count;
    g_ram[0x048D] = 0xEE;
    g_ram[0x048E] = 0xEE;
    g_cpu.x = 0x7777;
    g_cpu.y = 0x3333;
    EXPECT_EQ(call_jsr(bank_02_8EC0_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(g_ram[0x0439], k.want);
    EXPECT_EQ(g_ram[0x048D], k.cursor);
    EXPECT_EQ(g_ram[0x048E], k.last);
    EXPECT_EQ(selected(), k.calls);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.y, 0x3333);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
}

// ----------------------------------------------------------------

// The record that slot 5 selects (the table here gives $1000 + $20 k) and
// the draws as $00:9783 leaves them at $00A9: with DB $02 its divider step
// hands over, and the hand-over's double writes the next number and pulls
// what the routine pushed (A, D, P), as its interpreted end would.
std::vector<uint8_t> g_draws;
size_t g_drawn;

void flag_record(uint8_t bits) {
  for (uint32_t k = 0; k < 0x80; k++) rom_word(0x028F4A + 2 * k, (uint16_t)(0x1000 + 0x20 * k));
  g_ram[0x048B] = 5;
  g_ram[0x10A0 + 0x21] = bits;
  g_drawn = 0;
  g_fake->on_tier_down = [](CpuState* c) {
    if (g_drawn < g_draws.size()) g_ram[0x00A9] = g_draws[g_drawn++];
    c->a = ram_word((uint16_t)(c->s + 1));
    c->d = ram_word((uint16_t)(c->s + 3));
    rh_unpack_p(c, g_ram[(uint16_t)(c->s + 5)]);
  };
}

TEST(Unit02_8800Routines, EachSetFlagBitIsClearedByItsOwnDraw) {
  struct Case {
    uint8_t bits;
    std::vector<uint8_t> draws;
    uint8_t after;
    size_t used;
  } cases[] = {{0xC7, {}, 0xC7, 0},
               {0xFF, {19, 29, 39}, 0xC7, 3},
               {0xFF, {20, 30, 40}, 0xFF, 3},
               {0x38, {0, 100, 39}, 0x10, 3},
               {0x10, {29}, 0x00, 1},
               {0x28, {100, 0}, 0x20, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.bits);
    enter(kM1X0 | 0x01, 0x02);
    g_draws = k.draws;
    flag_record(k.bits);
    g_ram[0x00A8] = 0x00;
    g_cpu.d = 0x1234;
    g_cpu.x = 0x0F0F;
    g_cpu.y = 0x7070;
    EXPECT_EQ(call_jsr(bank_02_88E0_M1X0), 0);
    EXPECT_EQ(g_ram[0x10C1], k.after);
    EXPECT_EQ(g_drawn, k.used);
    size_t calls = 0;
    for (const Mark& m : g_marks) calls += m.func == "bank_00_9783_M1X0";
    EXPECT_EQ(calls > 0, k.used > 0);
    EXPECT_EQ(g_ram[0x00A8], k.used ? 0x65 : 0x00);
    EXPECT_EQ(g_cpu.d, 0x1234);
    EXPECT_EQ(g_cpu.x, 0x0F0F);
    EXPECT_EQ(g_cpu.y, 0x7070);
    EXPECT_EQ(g_cpu.pb, 0x02);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

TEST(Unit02_8800Routines, ARecordByteInTheIoWindowHandsOverAtItsFirstRead) {
  struct Case {
    uint16_t base;
    bool io;
  } cases[] = {{0x1FDE, false}, {0x1FDF, true}, {0x5FDE, true}, {0x5FDF, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.base);
    enter(kM1X0, 0x7E);
    for (uint32_t s = 0; s < 0x80; s++) set_ram_word(0x8F4A + 2 * s, k.base);
    g_ram[0x048B] = 1;
    EXPECT_EQ(call_jsr(bank_02_88E0_M1X0), 0);
    EXPECT_EQ(tier_targets(), k.io ? std::vector<uint32_t>{0x0288E8} : std::vector<uint32_t>{});
  }
}

}  // namespace
