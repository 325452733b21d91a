// The object sprite words ($01:8AE5 and its second entry $8B30) and the
// four-sprite figure ($01:8CB0) on the execution core's fake machine. The
// game's tables are written into the fake cartridge; $01:AE8A, which
// composes an object's sprite words, is done by the interpreted call's
// double as its callers rely on it (or runs natively where its unit is
// generated).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;

void enter(uint8_t p, uint8_t db) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

bool ran(uint16_t pc) {
  for (uint16_t p : g_fake->insn_pcs)
    if (p == pc) return true;
  return false;
}

// ----------------------------------------------------------------

constexpr uint32_t kRecords = 0x1A72;

// $01:AE8A as its callers see it: for sprite k, t = pattern byte p + the
// record's base word at +$11; +$01 + 2k := t's low byte, +$02 + 2k := (that
// byte AND $3E) | t's high byte | the pattern byte q after p.
void compose(uint16_t record, uint16_t pattern) {
  const uint16_t base = ram_word(record + 0x11);
  for (uint32_t k = 0; k < 4; k++) {
    const uint8_t p = rom(0x00F13C + pattern + 2 * k), q = rom(0x00F13D + pattern + 2 * k);
    const uint16_t t = (uint16_t)(p + base);
    g_ram[record + 1 + 2 * k] = (uint8_t)t;
    g_ram[record + 2 + 2 * k] = (uint8_t)((g_ram[record + 2 + 2 * k] & 0x3E) | t >> 8 | q);
  }
}

// X and Y where $8B45 calls $AE8A (the boundary after the TAY at $8B44).
uint16_t g_call_x, g_call_y;
bool g_called;
void note_call(CpuState* c) {
  mark_boundary(c);
  if (!g_fake->insn_pcs.empty() && g_fake->insn_pcs.back() == 0x8B44) {
    g_called = true;
    g_call_x = c->x;
    g_call_y = c->y;
  }
}

struct Object {
  uint8_t n, v, selector;
  uint16_t pattern_word, slot;
};

// The object's record, the pattern offsets at $00:FDCA, the slot table at
// $01:A63A and eight pattern bytes; the sprite buffer and the work words
// hold marks.
void place(const Object& o) {
  const uint16_t record = (uint16_t)(kRecords + 26 * o.n);
  for (uint32_t i = 0; i < 26; i++) g_ram[record + i] = (uint8_t)(0x90 + i);
  g_ram[record + 0x0E] = 0xC5;
  g_ram[record + 0x10] = o.v;
  set_ram_word(record + 0x11, 0x01F9);
  g_ram[0x192B] = o.n;
  g_ram[0x192C] = o.selector;
  set_ram_word(0x192D, 0x7777);
  set_ram_word(0x192F, 0x6666);
  for (uint32_t v = 0; v < 8; v++) rom_word(0x00FDCA + 2 * v, (uint16_t)(v == o.v ? o.pattern_word : 0x0BAD));
  rom_word(0x01A63A + 4 * o.n, o.slot);
  rom_word(0x01A63C + 4 * o.n, 0x0BAD);
  const uint16_t pattern = (uint16_t)(16 * (o.selector & 3) + o.pattern_word);
  for (uint32_t i = 0; i < 8; i++) rom(0x00F13C + pattern + i) = (uint8_t)(i & 1 ? 0x40 >> (i / 2) : 0x10 + 0x30 * i);
  for (uint32_t i = 0; i < 0x220; i++) g_ram[0x0C00 + i] = 0xEE;
  g_fake->on_interp_call = [record, pattern](CpuState* c) {
    c->s = (uint16_t)(c->s + g_fake->calls.back().extra);
    if (calls_of("interp_call").back().target == 0x01AE8A) compose(record, pattern);
  };
  g_called = false;
  cpu_insn_callback = note_call;
}

TEST(Unit01_8800Sprites, AnObjectOfPatternFourGetsItsBitsWordsAndBufferEntries) {
  const Object o{2, 4, 0xFF, 0x0010, 0x0040};
  for (uint8_t db : {0x01, 0x7E}) {
    SCOPED_TRACE((int)db);
    enter(kM1X0 | 0x41, db);
    place(o);
    g_cpu.a = 0xA55A;
    g_cpu.x = 0x1234;
    g_cpu.y = 0x5678;
    g_cpu.d = 0x0300;
    const uint16_t record = kRecords + 52;
    EXPECT_EQ(call_jsr(bank_01_8AE5_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    ASSERT_TRUE(g_called);
    EXPECT_EQ(g_call_x, 52) << "26n";
    EXPECT_EQ(g_call_y, 48 + 0x0010) << "16s + the word at $00:FDCA + 2v";
    EXPECT_EQ(g_ram[record + 0x0E], 0xF5) << "bits 4-5 from s, the others kept";
    EXPECT_EQ(ram_word(0x192F), 0x0030);
    EXPECT_EQ(ram_word(0x192D), 52);
    // The composed words, and the same four words in the buffer entries
    // 0x40 + 4k, bytes 2-3.
    const uint16_t want[4] = {0x5209, 0x3669, 0x16C9, 0x1A29};
    for (uint32_t k = 0; k < 4; k++) {
      EXPECT_EQ(ram_word(record + 1 + 2 * k), want[k]) << k;
      EXPECT_EQ(ram_word(0x0C42 + 4 * k), want[k]) << k;
      EXPECT_EQ(ram_word(0x0C40 + 4 * k), 0xEEEE) << "position bytes kept " << k;
    }
    EXPECT_EQ(g_ram[0x0C50], 0xEE);
    EXPECT_EQ(g_cpu.a, 0xA55A);
    EXPECT_EQ(g_cpu.x, 0x5678) << "the caller's Y";
    EXPECT_EQ(g_cpu.y, 0x1234) << "the caller's X";
    EXPECT_EQ(g_cpu.d, 0x0300);
    EXPECT_EQ(g_cpu.db, db);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST(Unit01_8800Sprites, AnObjectOfPatternFiveOrMoreIsLeftAlone) {
  for (uint8_t v : {0x05, 0x06, 0xFF}) {
    SCOPED_TRACE((int)v);
    enter(kM1X0 | 0x03, 0x01);
    place({7, v, 0x02, 0x0010, 0x0080});
    g_cpu.x = 0x1234;
    g_cpu.y = 0x5678;
    const uint16_t record = kRecords + 26 * 7;
    std::vector<uint8_t> before(g_ram + record, g_ram + record + 26);
    EXPECT_EQ(call_jsr(bank_01_8AE5_M1X0), 0);
    EXPECT_FALSE(g_called);
    EXPECT_TRUE(calls_of("interp_call").empty());
    EXPECT_EQ(std::vector<uint8_t>(g_ram + record, g_ram + record + 26), before);
    for (uint32_t i = 0; i < 0x220; i++) ASSERT_EQ(g_ram[0x0C00 + i], 0xEE) << i;
    EXPECT_EQ(ram_word(0x192D), 26 * 7);
    EXPECT_EQ(ram_word(0x192F), 0x6666);
    EXPECT_EQ(g_cpu.x, 0x5678);
    EXPECT_EQ(g_cpu.y, 0x1234);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x03);
  }
}

// With D = $1A72 the record of object 55 reaches $2000: the gate's word
// load hands the routine over; object 54's record lies just below.
TEST(Unit01_8800Sprites, TheLastObjectBelowTheIoWindowRunsNatively) {
  struct Case {
    uint8_t n;
    std::vector<uint32_t> tiers;
  } cases[] = {{54, {}}, {55, {0x018B0C}}};
  for (const Case& k : cases)
    for (uint8_t db : {0x00, 0x7E}) {
      SCOPED_TRACE(testing::Message() << (int)k.n << " db " << (int)db);
      enter(kM1X0, db);
      place({k.n, 1, 0x01, 0x0020, 0x01C0});
      EXPECT_EQ(call_jsr(bank_01_8AE5_M1X0), 0);
      std::vector<uint32_t> own;  // not those of $AE8A, where it runs natively
      for (uint32_t t : tier_targets())
        if (t >= 0x018AE5 && t <= 0x018B75) own.push_back(t);
      EXPECT_EQ(own, k.tiers);
      if (k.tiers.empty()) {
        EXPECT_TRUE(g_called);
        EXPECT_EQ(g_cpu.s, 0x01F0);
        EXPECT_EQ(ram_word(0x0C00 + 0x01C2), ram_word(kRecords + 26 * 54 + 1));
      } else {
        EXPECT_FALSE(g_called);
        EXPECT_EQ(g_cpu.x, 26 * 55);
        EXPECT_EQ(g_cpu.d, kRecords);
        EXPECT_EQ(ram_word(0x192D), 10 * 55);
      }
    }
}

// $8AE5's steps 1-4 leave the stack and registers that $8B30 takes over:
// entered there with M = 0 by dispatch, it gives the same words, $192D and
// pulls, and leaves record byte +$0E alone.
TEST(Unit01_8800Sprites, TheSecondEntryFinishesTheFirstOnesWork) {
  const Object o{3, 2, 0x01, 0x0008, 0x0100};
  const uint16_t record = kRecords + 78;
  for (uint8_t db : {0x01, 0x7E}) {
    SCOPED_TRACE((int)db);
    enter(kM1X0 | 0x80, db);
    place(o);
    g_cpu.a = 0x1111;
    g_cpu.x = 0x2222;
    g_cpu.y = 0x3333;
    g_cpu.d = 0x0400;
    EXPECT_EQ(call_jsr(bank_01_8AE5_M1X0), 0);
    std::vector<uint8_t> first(g_ram + 0x0C00, g_ram + 0x0E20);
    const uint16_t words = ram_word(0x192D);
    std::vector<uint8_t> composed(g_ram + record, g_ram + record + 9);

    enter(kM0X0, db);
    place(o);
    g_ram[record + 0x0E] = 0x0F;
    // The caller's return at $01F0/$01EF, then P, DB, D, X, Y, A as the
    // first entry pushes them; $192D and $192F as its step 4 leaves them.
    g_ram[0x01F0] = 0x80;
    g_ram[0x01EF] = 0x02;
    const uint8_t pushed[] = {0x04, 0x00, 0x22, 0x22, 0x33, 0x33, 0x11, 0x11};
    g_ram[0x01EE] = kM1X0 | 0x80;
    g_ram[0x01ED] = db;
    for (uint32_t i = 0; i < 8; i++) g_ram[0x01EC - i] = pushed[i];
    g_cpu.s = 0x01E4;
    g_cpu.d = kRecords;
    g_cpu.x = 78;
    set_ram_word(0x192D, 0x0008);
    set_ram_word(0x192F, 0x0010);
    g_cpu.entry_kind = ENTRY_DISPATCH;
    EXPECT_EQ(bank_01_8B30_M0X0(&g_cpu), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_TRUE(g_called);
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0C00, g_ram + 0x0E20), first);
    EXPECT_EQ(ram_word(0x192D), words);
    EXPECT_EQ(std::vector<uint8_t>(g_ram + record, g_ram + record + 9), composed);
    EXPECT_EQ(g_ram[record + 0x0E], 0x0F);
    EXPECT_EQ(g_cpu.a, 0x1111);
    EXPECT_EQ(g_cpu.x, 0x3333);
    EXPECT_EQ(g_cpu.y, 0x2222);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.db, db);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x80);
  }
}

TEST(Unit01_8800Sprites, TheObjectRoutinesHandOverWithEOrTheStackInTheIoWindow) {
  expect_entry_hand_overs(bank_01_8AE5_M1X0, 0x8AE5, [] {
    g_cpu.pb = 0x01;
    rh_unpack_p(&g_cpu, kM1X0);
    g_ram[kRecords + 0x10] = 0x09;
  });
  expect_entry_hand_overs(bank_01_8B30_M0X0, 0x8B30, [] {
    g_cpu.pb = 0x01;
    g_cpu.d = kRecords;
    g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
  });
  for (RecompFn fn : {bank_01_8CB0_M0X0, bank_01_8CB0_M1X0})
    expect_entry_hand_overs(fn, 0x8CB0, [fn] {
      g_cpu.pb = 0x01;
      rh_unpack_p(&g_cpu, fn == bank_01_8CB0_M0X0 ? kM0X0 : kM1X0);
      g_ram[0x19B4] = 0x80;
    });
}

// ----------------------------------------------------------------

// The figure's inputs; the tables of bank $01 are written into the fake
// cartridge (DB $01) or into work RAM at $7E:8DD9 (DB $7E).
struct Figure {
  uint8_t frame = 0x03, control = 0x02, e8d = 0x00, cb = 0x50, a54 = 0xF0;
  uint8_t tile = 0x20, y = 0x40, x = 0x60, attr_a = 0x01, attr_b = 0x08;
  uint8_t offsets[8] = {0x00, 0x00, 0x08, 0x00, 0x00, 0x08, 0x08, 0x08};
  uint8_t record[8] = {0x00, 0x30, 0x01, 0x30, 0x02, 0x31, 0x03, 0x30};
};

void table_byte(uint8_t db, uint32_t at, uint8_t v) {
  if (db == 0x7E)
    g_ram[at] = v;
  else
    rom((uint32_t)db << 16 | at) = v;
}

const uint8_t kLayout[10] = {0xC0, 0x0C, 0x02, 0x04, 0x02, 0x40, 0x04, 0x02, 0x0C, 0x02};

void set_figure(const Figure& f, uint8_t db) {
  for (uint32_t i = 0; i < 10; i++) table_byte(db, 0x8DD9 + i, kLayout[i]);
  for (uint32_t j = 0; j < 16; j++) table_byte(db, 0x8DE3 + j, (uint8_t)(0x10 * (j / 2) + (j & 1) + 1));
  for (uint32_t i = 0; i < 8; i++) rom(0x00F13C + 8 * f.frame + i) = f.record[i];
  g_ram[0x19B4] = f.control;
  g_ram[0x0E8D] = f.e8d;
  g_ram[0x19CB] = f.cb;
  g_ram[0x1A54] = f.a54;
  g_ram[0x1993] = f.tile;
  g_ram[0x1999] = f.y;
  g_ram[0x199A] = f.x;
  g_ram[0x19B2] = f.attr_a;
  g_ram[0x19B3] = f.attr_b;
  for (uint32_t i = 0; i < 8; i++) g_ram[0x199D + i] = f.offsets[i];
  g_ram[0x1994] = 0x80;
  set_ram_word(0x1995, 0x0208);
  set_ram_word(0x1997, 0x0209);
  for (uint32_t i = 0; i < 0x220; i++) g_ram[0x0C00 + i] = 0xEE;
  g_ram[0x0EC6] = 0x00;  // flag $F5 clear
  g_cpu.a = (uint16_t)(0x7700 | f.frame);
}

// The four entries as the steps make them, from slot offset `at`.
std::vector<uint8_t> entries(const Figure& f, uint8_t pair) {
  std::vector<uint8_t> out;
  const uint8_t sub[2] = {(uint8_t)(f.a54 - (0x10 * pair + 1)), (uint8_t)(f.a54 - (0x10 * pair + 2))};
  for (int i = 0; i < 4; i++) {
    const uint8_t a = f.record[2 * i + 1];
    uint8_t attr = i < 2 ? (uint8_t)(a | f.attr_a) : a & 1 ? (uint8_t)((a - 1) | f.attr_a) : (uint8_t)(a | f.attr_b);
    attr |= sub[i / 2];
    out.push_back((uint8_t)(f.offsets[2 * i] + f.x));
    out.push_back((uint8_t)(f.offsets[2 * i + 1] + f.y));
    out.push_back((uint8_t)(f.record[2 * i] + f.tile));
    out.push_back(attr);
  }
  return out;
}

TEST(Unit01_8800Sprites, TheFigureIsDrawnIntoItsSlot) {
  struct Case {
    uint8_t control;
    uint8_t slot;
    uint16_t clear, set;
  } cases[] = {{0x02, 0xC0, 0x020C, 0x0204}, {0x07, 0xC0, 0x020C, 0x0204}, {0x01, 0x40, 0x0204, 0x020C},
               {0x79, 0x40, 0x0204, 0x020C}, {0x00, 0x80, 0x0208, 0x0209}, {0x78, 0x80, 0x0208, 0x0209}};
  for (RecompFn fn : {bank_01_8CB0_M1X0, bank_01_8CB0_M0X0})
    for (uint8_t db : {0x01, 0x7E})
      for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << (int)k.control << " db " << (int)db);
        const uint8_t p = fn == bank_01_8CB0_M0X0 ? kM0X0 : kM1X0;
        enter(p | 0x45, db);
        Figure f;
        f.control = k.control;
        set_figure(f, db);
        g_cpu.x = 0x0123;
        g_cpu.y = 0x0456;
        EXPECT_EQ(call_jsr(fn), 0);
        EXPECT_TRUE(tier_targets().empty());
        EXPECT_EQ(ran(0x8CE6), (k.control & 7) != 0) << "the layout is read only for a slot choice";
        EXPECT_EQ(g_ram[0x1994], k.slot);
        EXPECT_EQ(ram_word(0x1995), k.clear);
        EXPECT_EQ(ram_word(0x1997), k.set);
        // $19CB = $50: pair 5.
        EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0C00 + k.slot, g_ram + 0x0C10 + k.slot), entries(f, 5));
        EXPECT_EQ(g_ram[0x0C00 + k.slot - 1], 0xEE);
        EXPECT_EQ(g_ram[0x0C10 + k.slot], 0xEE);
        EXPECT_EQ(g_ram[0x0C00 + k.clear], 0x00);
        EXPECT_EQ(g_ram[0x0C00 + k.set], 0x55);
        EXPECT_EQ(g_ram[0x198B], (uint8_t)(0xF0 - 0x51));
        EXPECT_EQ(g_ram[0x198C], (uint8_t)(0xF0 - 0x52));
        EXPECT_EQ(ram_word(0x198D), 8);
        EXPECT_EQ(ram_word(0x198F), 0x0003);
        EXPECT_EQ(g_cpu.a & 0xFF, 0x55);
        EXPECT_EQ(g_cpu.x, 0x0123);
        EXPECT_EQ(g_cpu.y, 0x0456);
        EXPECT_EQ(g_cpu.flag_m, p == kM1X0);
        EXPECT_EQ(g_cpu.s, 0x01F0);
      }
}

TEST(Unit01_8800Sprites, TheAttributePairFollowsE8DOrTheColourBits) {
  struct Case {
    uint8_t e8d, cb, pair;
  } cases[] = {{0x01, 0x00, 3}, {0x80, 0x70, 3}, {0x00, 0x70, 7}, {0x00, 0x8F, 0}, {0x00, 0x20, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.e8d << " " << (int)k.cb);
    enter(kM1X0, 0x01);
    Figure f;
    f.e8d = k.e8d;
    f.cb = k.cb;
    set_figure(f, 0x01);
    EXPECT_EQ(call_jsr(bank_01_8CB0_M1X0), 0);
    EXPECT_EQ(g_ram[0x198B], (uint8_t)(0xF0 - (0x10 * k.pair + 1))) << "DB:$8DE3 + 2 * pair";
    EXPECT_EQ(g_ram[0x198C], (uint8_t)(0xF0 - (0x10 * k.pair + 2)));
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0CC0, g_ram + 0x0CD0), entries(f, k.pair));
  }
}

TEST(Unit01_8800Sprites, PositionsAndTilesWrapAtTwoHundredFiftySix) {
  enter(kM1X0, 0x01);
  Figure f;
  f.x = 0xF8;
  f.y = 0xFC;
  f.tile = 0xF0;
  f.offsets[0] = 0x10;
  f.offsets[1] = 0x04;
  f.record[0] = 0x11;
  set_figure(f, 0x01);
  EXPECT_EQ(call_jsr(bank_01_8CB0_M1X0), 0);
  EXPECT_EQ(g_ram[0x0CC0], 0x08);
  EXPECT_EQ(g_ram[0x0CC1], 0x00);
  EXPECT_EQ(g_ram[0x0CC2], 0x01);
  for (uint32_t i = 0; i < 0x20; i++) {
    if (0x0E00 + i != 0x0E0C && 0x0E00 + i != 0x0E04) {
      EXPECT_EQ(g_ram[0x0E00 + i], 0xEE) << i;
    }
  }
}

TEST(Unit01_8800Sprites, FrameTwoHundredFiftyFiveIsReadFromBankZero) {
  enter(kM1X0, 0x01);
  Figure f;
  f.frame = 0xFF;
  set_figure(f, 0x01);
  rom(0x01F934) = 0x77;  // where a bank-$01 read would look
  EXPECT_EQ(call_jsr(bank_01_8CB0_M1X0), 0);
  EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0CC0, g_ram + 0x0CD0), entries(f, 5)) << "record at $00:F934";
}

TEST(Unit01_8800Sprites, AHiddenFigureOnlySetsItsHighTableBytes) {
  struct Case {
    uint8_t flags, control;
  } cases[] = {{0xFF, 0x02}, {0xFF, 0x00}, {0x00, 0x80}, {0x00, 0xFF}};
  for (RecompFn fn : {bank_01_8CB0_M1X0, bank_01_8CB0_M0X0})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << (int)k.flags << " " << (int)k.control);
      enter(fn == bank_01_8CB0_M0X0 ? kM0X0 : kM1X0, 0x01);
      Figure f;
      f.control = k.control;
      set_figure(f, 0x01);
      g_ram[0x0EC6] = k.flags;  // flag $F5
      for (uint32_t i = 0; i < 6; i++) g_ram[0x198B + i] = 0xDD;
      EXPECT_EQ(call_jsr(fn), 0);
      for (uint32_t i = 0; i < 0x220; i++) {
        const uint32_t a = 0x0C00 + i;
        ASSERT_EQ(g_ram[a], a == 0x0E08 || a == 0x0E09 ? 0x55 : 0xEE) << std::hex << a;
      }
      EXPECT_EQ(g_ram[0x1994], 0x80);
      EXPECT_EQ(ram_word(0x1995), 0x0208);
      EXPECT_EQ(ram_word(0x1997), 0x0209);
      for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(g_ram[0x198B + i], 0xDD) << i;
      EXPECT_EQ(ram_word(0x198F), 0x0003);
      EXPECT_EQ(g_cpu.a & 0xFF, 0x55);
      EXPECT_FALSE(ran(0x8CD9));
    }
}

// PLP comes before the pulls of Y and X: N and Z at the return follow the
// caller's X; C, V, D, I, M and X come back from the pushed P.
TEST(Unit01_8800Sprites, TheFigureReturnsWithTheCallersStatusBitsAndNZOfX) {
  struct Case {
    uint8_t p;
    uint16_t x;
    uint8_t n, z;
  } cases[] = {{kM1X0 | 0x02, 0x8000, 1, 0}, {kM1X0 | 0x80, 0x0000, 0, 1}, {kM0X0 | 0x4F, 0x0100, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.p);
    enter(k.p, 0x01);
    set_figure(Figure{}, 0x01);
    g_cpu.x = k.x;
    g_cpu.y = 0x8001;
    EXPECT_EQ(call_jsr(k.p & 0x20 ? bank_01_8CB0_M1X0 : bank_01_8CB0_M0X0), 0);
    EXPECT_EQ(g_cpu.flag_n, k.n);
    EXPECT_EQ(g_cpu.flag_z, k.z);
    EXPECT_EQ(g_cpu.flag_c, k.p & 1);
    EXPECT_EQ(g_cpu.flag_i, (k.p >> 2) & 1);
    EXPECT_EQ(g_cpu.flag_d, (k.p >> 3) & 1);
    EXPECT_EQ(g_cpu.flag_v, (k.p >> 6) & 1);
    EXPECT_EQ(g_cpu.flag_m, (k.p >> 5) & 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.y, 0x8001);
  }
}

// The sprite-buffer stores are indexed: an offset that reaches $2000 hands
// over while DB has I/O, and goes to memory with DB $7E.
TEST(Unit01_8800Sprites, TheFigureHandsOverWhereItsStoresReachTheIoWindow) {
  struct Case {
    uint8_t db, control, slot;
    uint16_t clear;
    std::vector<uint32_t> tiers;
  } cases[] = {{0x01, 0x80, 0x80, 0x1400, {0x018CCD}}, {0x7E, 0x80, 0x80, 0x1400, {}},
               {0x01, 0x00, 0x80, 0x1400, {0x018DCA}}, {0x01, 0x00, 0x80, 0x13FF, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.db << " " << k.clear);
    enter(kM1X0, k.db);
    set_figure(Figure{.control = k.control}, k.db);
    set_ram_word(0x1995, k.clear);
    EXPECT_EQ(call_jsr(bank_01_8CB0_M1X0), 0);
    EXPECT_EQ(tier_targets(), k.tiers);
    if (k.tiers.empty()) {
      EXPECT_EQ(g_ram[(0x0C00 + k.clear) & 0x1FFFF], k.control & 0x80 ? 0x55 : 0x00);
    }
  }
}

// A yield inside the flag test leaves PB at $00 for the resume; a
// non-local result of the call ends the figure with the bank put back.
TEST(Unit01_8800Sprites, TheFlagTestsYieldLeavesItsBank) {
  enter(kM1X0, 0x01);
  set_figure(Figure{}, 0x01);
  call_jsr(bank_01_8CB0_M1X0);
  long at = -1;
  for (size_t i = 0; i < g_marks.size() && at < 0; i++)
    if (g_marks[i].func == "bank_00_9776_M1X0") at = (long)i;
  ASSERT_GE(at, 0);
  int32_t r = 0;
  for (long n = at; n < at + 32 && yield_pc() >> 16 != 0x00; n++) {
    enter(kM1X0, 0x01);
    set_figure(Figure{}, 0x01);
    g_fake->deadline_at = n;
    r = call_jsr(bank_01_8CB0_M1X0);
  }
  EXPECT_EQ(yield_pc() >> 16, 0x00);
  EXPECT_EQ(r, RECOMP_YIELD - 1);
  EXPECT_EQ(g_cpu.pb, 0x00);
  EXPECT_EQ(recomp_stack_depth(), 0);
  EXPECT_FALSE(ran(0x8CC1));
}

}  // namespace
