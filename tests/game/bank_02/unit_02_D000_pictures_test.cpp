// The picture slot update ($02:D389), the cell picture builder ($02:D4F7),
// its tilemap fill ($02:D5BB) and its tile copy ($02:D66F) on the execution
// core's fake machine. Where a callee hands over, the fake interpreter does
// what the rest of that routine does for its caller: the record lookup's
// move, and the pulls that give the caller its registers back.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM0X0 = 0x00, kM1X0 = 0x20, kM1X1 = 0x30;

uint8_t pull8(CpuState* c) {
  c->s = (uint16_t)(c->s + 1);
  return g_ram[c->s];
}
uint16_t pull16(CpuState* c) {
  const uint8_t lo = pull8(c);
  return (uint16_t)(lo | pull8(c) << 8);
}
void pull_p(CpuState* c) { rh_unpack_p(c, pull8(c)); }
void pull_x(CpuState* c) { c->x = c->flag_x ? pull8(c) : pull16(c); }

// One D4F7 call: the slot, kind and sub-picture it builds.
struct Build {
  uint8_t slot, kind, sub;
  bool operator==(const Build& o) const { return slot == o.slot && kind == o.kind && sub == o.sub; }
};
std::vector<Build> g_builds;
std::vector<uint32_t> g_sites;     // every hand-over, in order
std::vector<std::string> g_masks;  // the mask fetch's variant at each call
size_t g_seen_insns;

// The rest of each routine that hands over, as its caller sees it.
void finish_rest(CpuState* c) {
  const uint32_t site = g_fake->calls.back().target;
  g_sites.push_back(site);
  switch (site & 0xFFFF) {
    case 0xD7B4:  // the record's data bytes to $0A15, then P, X and A back
      for (uint16_t i = 0; i < 8; i++) g_ram[0x0A15 + i] = rom(0x020000 | (uint16_t)(c->x + i));
      pull_p(c);
      pull_x(c);
      c->a = (uint16_t)((c->a & 0xFF00) | pull8(c));
      break;
    case 0xD749:  // P and X (the move into the slot's record no caller reads)
      pull_p(c);
      pull_x(c);
      break;
    case 0xD5C8:
      c->db = pull8(c);
      pull_p(c);
      break;
    case 0xD678:
      c->db = pull8(c);
      pull_p(c);
      c->y = pull16(c);
      break;
    case 0xD6BF:
      c->d = pull16(c);
      pull_p(c);
      break;
    case 0xD637:  // the attribute step and the mask fetch: P alone
    case 0xD59E:
    case 0xD5A4:
      pull_p(c);
      break;
    default:  // at an entry: nothing pushed yet
      break;
  }
}

// After every instruction: a builder call seen at its first instruction, a
// mask fetch at its first.
void watch(CpuState* c) {
  mark_boundary(c);
  const auto& pcs = g_fake->insn_pcs;
  if (pcs.size() == g_seen_insns) return;
  g_seen_insns = pcs.size();
  if (pcs.back() == 0xD4F7) g_builds.push_back({g_ram[0x0A83], g_ram[0x0A20], g_ram[0x0A21]});
  if (pcs.back() == 0xD597) g_masks.push_back(recomp_current_func);
}

void enter(uint8_t p, uint8_t db = 0x7E) {
  reset_machine();
  cpu_insn_callback = watch;
  g_builds.clear();
  g_sites.clear();
  g_masks.clear();
  g_seen_insns = 0;
  g_fake->on_tier_down = finish_rest;
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  g_cpu.d = 0x0A00;
  rh_unpack_p(&g_cpu, p);
}

// Picture records in the fake cartridge: a key and width, height, cell
// count and last sub-picture; the source bank is $0B.
struct Record {
  uint8_t key, width, height;
  uint16_t cells;
  uint8_t last;
};
void records(const std::vector<Record>& rs) {
  for (size_t k = 0; k < rs.size(); k++) {
    const Record& r = rs[k];
    const uint8_t bytes[9] = {r.key, 0x0B, 0, 0, r.width, r.height, (uint8_t)r.cells, (uint8_t)(r.cells >> 8), r.last};
    for (int i = 0; i < 9; i++) rom(0x02D7D3 + 9 * (uint32_t)k + i) = bytes[i];
  }
}

// Mask bytes of planes A and B from index i on.
void masks(uint16_t i, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t k = 0; k < a.size(); k++) {
    rom(0x0A8000 + i + k) = a[k];
    rom(0x0A830C + i + k) = b[k];
  }
}

// ---------------------------------------------------------------- $D389

// Slot 0 alone: kind, previous kind, last and previous last sub-picture.
struct Slot {
  uint8_t kind, previous, last, previous_last;
};

void one_slot(uint8_t p, const Slot& s) {
  enter(p);
  records({{0x04, 1, 1, 1, 0x02}, {0x05, 1, 1, 1, 0x06}, {0x7F, 1, 1, 1, 0x00}});
  masks(0, {0x00}, {0x00});
  g_ram[0x0A00] = 1;
  g_ram[0x0A02] = s.kind;
  g_ram[0x0A0D] = s.previous;
  g_ram[0x0A07] = s.last;
  g_ram[0x0A10] = s.previous_last;
  g_ram[0x04B3] = 0x5C;
  g_cpu.a = 0x1234;
  EXPECT_EQ(call_jsr(p == kM0X0 ? bank_02_D389_M0X0 : bank_02_D389_M1X1), 0);
}

TEST(Unit02_D000Pictures, TheSlotUpdateBuildsTheSubPicturesThatChanged) {
  struct Case {
    Slot slot;
    uint8_t first;  // sub-pictures first, first + 1 ... up to the last
    size_t count;
    uint8_t counted;  // DP $7B
  } cases[] = {
      {{0x03, 0x03, 2, 2}, 2, 1, 0},  // unchanged: the last one again, not counted
      {{0x05, 0x03, 2, 2}, 0, 3, 1},  // another kind: all of them
      {{0x03, 0x03, 3, 1}, 2, 2, 1},  // more of the same kind: the new ones
      {{0x03, 0x03, 1, 3}, 0, 2, 1},  // fewer: all of them again
      // The test is on the sign of previous - last: a difference of $80
      // counts as "below" both ways, and the count wraps at 8 bits.
      {{0x03, 0x03, 0x82, 0x02}, 0x03, 0x80, 1},
      {{0x03, 0x03, 0x02, 0x82}, 0x83, 0x80, 1},
      {{0x03, 0x03, 0x02, 0x81}, 0x00, 3, 1},
  };
  for (uint8_t p : {kM0X0, kM1X1})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << (int)p << " " << (int)k.slot.kind << " " << (int)k.slot.last << " "
                                      << (int)k.slot.previous_last);
      one_slot(p, k.slot);
      ASSERT_EQ(g_builds.size(), k.count);
      for (size_t i = 0; i < k.count; i++) {
        EXPECT_EQ(g_builds[i].slot, 0);
        EXPECT_EQ(g_builds[i].kind, k.slot.kind);
        EXPECT_EQ(g_builds[i].sub, (uint8_t)(k.first + i)) << i;
      }
      EXPECT_EQ(g_ram[0x0A7B], k.counted);
      EXPECT_EQ(g_ram[0x0A0D], k.slot.kind) << "the kind is recorded";
      EXPECT_EQ(g_ram[0x0A10], k.slot.last) << "the last sub-picture is recorded";
      EXPECT_EQ(g_ram[0x0A83], 1);
      EXPECT_EQ(g_ram[0x0A13], 0x5C);
      EXPECT_EQ(g_cpu.a & 0xFF, 0x5C);
      EXPECT_EQ(g_cpu.p & 0x30, p) << "P comes back";
      EXPECT_EQ(g_cpu.db, 0x02);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

// Kind $FF asks for the previous picture: its record gives the last
// sub-picture back, and the slot's restore count goes up. With no previous
// picture either, the builder is still called once and returns at once.
TEST(Unit02_D000Pictures, TheSlotUpdateRestoresThePreviousPicture) {
  for (uint8_t p : {kM0X0, kM1X1}) {
    SCOPED_TRACE((int)p);
    one_slot(p, {0xFF, 0x04, 0x09, 0x02});
    EXPECT_EQ(g_ram[0x0A02], 0x04);
    EXPECT_EQ(g_ram[0x0A07], 0x02) << "the record's last byte";
    EXPECT_EQ(g_ram[0x0A1D], 1);
    EXPECT_EQ(g_builds, (std::vector<Build>{{0, 4, 2}}));
    EXPECT_EQ(g_ram[0x0A7B], 0);
    // The slot update's own lookup, then the builder's.
    ASSERT_GE(g_sites.size(), 2u);
    EXPECT_EQ(g_sites[0], 0x02D7B4u);

    one_slot(p, {0xFF, 0xFF, 0x03, 0x03});
    EXPECT_EQ(g_builds, (std::vector<Build>{{0, 0xFF, 3}}));
    EXPECT_TRUE(g_sites.empty()) << "no record is fetched";
    EXPECT_EQ(g_ram[0x0A1D], 0);
    EXPECT_EQ(g_ram[0x0A02], 0xFF);
  }
}

TEST(Unit02_D000Pictures, TheSlotUpdateCountsOnlyWhenDp01IsSet) {
  for (uint8_t flag : {0, 1, 0x80}) {
    enter(kM1X1);
    records({{0x7F, 1, 1, 1, 0}});
    g_ram[0x0A00] = 1;
    g_ram[0x0A01] = flag;
    g_ram[0x0A02] = 0xFF;
    g_ram[0x0A0D] = 0xFF;
    g_ram[0x0AEA] = 0x41;
    set_ram_word(0x0A1E, 0x7777);
    call_jsr(bank_02_D389_M1X1);
    EXPECT_EQ(g_ram[0x0AEA], flag ? 0x42 : 0x41) << (int)flag;
    EXPECT_EQ(ram_word(0x0A1E), 0) << "DP $1D-$1F are cleared";
  }
}

// DP $00 = 0 counts as 256: the loop ends only when DP $83 wraps to 0. The
// slot tables run through the whole work area, so the loop's own
// bookkeeping reaches its index: with every byte $FF (no picture anywhere,
// the builder returns at once), slot $73's last sub-picture ($FF) is
// recorded at DP $10 + $73 = DP $83, and the index wraps to 0 after it.
TEST(Unit02_D000Pictures, TheSlotUpdateWithNoCountRunsUntilTheSlotWraps) {
  enter(kM1X1);
  for (uint32_t i = 0x0A02; i < 0x0C00; i++) g_ram[i] = 0xFF;
  g_ram[0x0A00] = 0;
  g_ram[0x0A01] = 0;
  EXPECT_EQ(call_jsr(bank_02_D389_M1X1), 0);
  EXPECT_TRUE(g_sites.empty()) << "no record fetched";
  std::vector<bool> seen(256);
  int last = -1;
  for (const Build& b : g_builds) {
    EXPECT_GE((int)b.slot, last);
    EXPECT_EQ(b.kind, 0xFF);
    last = b.slot;
    seen[b.slot] = true;
  }
  for (int s = 0; s < 256; s++) EXPECT_EQ(seen[s], s <= 0x73) << s;
  EXPECT_EQ(g_ram[0x0A83], 0);

  enter(kM1X1);
  records({{0x7F, 1, 1, 1, 0}});
  masks(0, {0}, {0});
  g_ram[0x0A00] = 1;
  call_jsr(bank_02_D389_M1X1);
  EXPECT_EQ(g_builds, (std::vector<Build>{{0, 0, 0}}));
  EXPECT_EQ(g_ram[0x0A83], 1);
}

// ---------------------------------------------------------------- $D4F7

// A picture of `cells` cells of `width` in slot DP $83, sub-picture DP $21;
// the source pointer and mask index come from the sub-picture tables.
struct Picture {
  uint8_t slot = 0, sub = 0, width = 4;
  uint16_t cells = 10, index = 0x0020, source = 0x8000;
  std::vector<uint8_t> a = {0, 0, 0, 0}, b = {0, 0, 0, 0};  // mask bytes from the index on
};

void build(const Picture& k) {
  enter(kM1X1, 0x7E);
  records({{0x03, k.width, 2, k.cells, 0}});
  masks(k.index, k.a, k.b);
  rom_word(0x02D58F + 2 * k.slot, (uint16_t)(0x0400 * (k.slot & 3)));
  g_ram[0x0A83] = k.slot;
  g_ram[0x0A20] = 0x03;
  g_ram[0x0A21] = k.sub;
  uint8_t at = (uint8_t)(((uint8_t)(k.slot << 2) + k.sub + ((k.slot >> 6) & 1)) << 1);
  set_ram_word((uint16_t)(0x0A39 + at), k.source);
  set_ram_word((uint16_t)(0x0A51 + at), k.index);
  g_cpu.a = 0xAB12;
  g_cpu.x = 0x0034;
  g_cpu.y = 0x0056;
  EXPECT_EQ(call_jsr(bank_02_D4F7_M1X1), 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_cpu.p, kM1X1);
  EXPECT_EQ(g_cpu.x, 0x0034);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x12);
  EXPECT_EQ(g_cpu.db, 0x02);
}

// Plane A set writes the tile, plane B alone clears it, neither keeps it;
// every cell's entry gets its attributes.
TEST(Unit02_D000Pictures, TheBuilderWalksTheCellsByTheMaskPlanes) {
  Picture k;
  k.a = {0xA0, 0xC3};
  k.b = {0xC0, 0x30};
  build(k);
  const uint32_t W = 0x02D678, C = 0x02D6BF, T = 0x02D637;
  const std::vector<uint32_t> want = {0x02D7B4, 0x02D5C8, 0x02D749, W, T, C, T, W, T, T, T, T, T, T, W, T, W, T};
  EXPECT_EQ(g_sites, want);
  EXPECT_EQ(ram_word(0x0A70), 0x3800 + 10 * 0x20);
  EXPECT_EQ(ram_word(0x0A81), 0);
  EXPECT_EQ(ram_word(0x0A6B), 0x0021) << "one more pair of mask bytes";
  EXPECT_EQ(g_ram[0x0A7F], 7) << "two cells of the second pair";
  EXPECT_EQ(g_ram[0x0A80], 4) << "the row width";
  EXPECT_EQ(g_ram[0x0A6D], 0x0C) << "the unused bits stay";
  EXPECT_EQ(g_ram[0x0A6F], 0xC0);
  EXPECT_EQ(ram_word(0x0A69), 0x8000);
  EXPECT_EQ(g_masks, (std::vector<std::string>{"bank_02_D597_M0X0", "bank_02_D597_M1X0"}));
}

TEST(Unit02_D000Pictures, TheBuilderFetchesAMaskPairForEveryEightCellsBegun) {
  struct Case {
    uint16_t cells;
    size_t fetches;
  } cases[] = {{1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {24, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    Picture k;
    k.cells = c.cells;
    build(k);
    EXPECT_EQ(g_masks.size(), c.fetches);
    EXPECT_EQ(ram_word(0x0A6B), 0x0020 + c.fetches - 1);
    EXPECT_EQ(g_masks[0], "bank_02_D597_M0X0");
    for (size_t i = 1; i < g_masks.size(); i++) EXPECT_EQ(g_masks[i], "bank_02_D597_M1X0");
    EXPECT_EQ(ram_word(0x0A70), 0x3800 + c.cells * 0x20);
  }
}

// The sub-picture tables' entry is 4 x slot + sub-picture, with bit 6 of
// the slot carried in and bit 7 lost; the tile buffer starts at the slot's
// offset. (Entries from slot 3 on would lie in the builder's own work
// bytes from DP $69.)
TEST(Unit02_D000Pictures, TheBuilderPicksTheSlotsSubPictureEntry) {
  struct Case {
    uint8_t slot, sub;
  } cases[] = {{0, 0}, {1, 2}, {2, 3}, {0x40, 0}, {0x41, 3}, {0x81, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.slot << " " << (int)c.sub);
    Picture k;
    k.slot = c.slot;
    k.sub = c.sub;
    k.cells = 1;
    k.source = (uint16_t)(0x9000 + c.slot * 4 + c.sub);
    k.index = (uint16_t)(0x0100 + c.slot);
    build(k);
    EXPECT_EQ(ram_word(0x0A69), k.source);
    EXPECT_EQ(ram_word(0x0A6B), k.index);
    EXPECT_EQ(ram_word(0x0A70), 0x3800 + 0x0400 * (c.slot & 3) + 0x20);
  }
}

TEST(Unit02_D000Pictures, TheBuilderWithoutAPictureChangesOnlyDb) {
  enter(kM1X1, 0x7E);
  g_ram[0x0A20] = 0xFF;
  for (uint32_t i = 0; i < 0x100; i++) g_ram[0x0A00 + i] = (uint8_t)(i * 7 + 3);
  g_ram[0x0A20] = 0xFF;
  std::vector<uint8_t> before(g_ram, g_ram + 0x20000);
  g_cpu.a = 0x1234;
  g_cpu.x = 0x0056;
  g_cpu.y = 0x0078;
  EXPECT_EQ(call_jsr(bank_02_D4F7_M1X1), 0);
  EXPECT_TRUE(g_sites.empty());
  EXPECT_TRUE(g_masks.empty());
  // The stack bytes below S are the routine's own pushes.
  for (uint32_t i = 0; i < 0x20000; i++) {
    if (i >= 0x01E0 && i <= 0x01F0) continue;
    ASSERT_EQ(g_ram[i], before[i]) << std::hex << i;
  }
  EXPECT_EQ(g_cpu.a, 0x1234);
  EXPECT_EQ(g_cpu.x, 0x0056);
  EXPECT_EQ(g_cpu.y, 0x0078);
  EXPECT_EQ(g_cpu.p, kM1X1);
  EXPECT_EQ(g_cpu.db, 0x02);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// ---------------------------------------------------------------- $D5BB

TEST(Unit02_D000Pictures, TheTilemapFillHandsOverAtThePortInItsOwnBank) {
  for (uint8_t pb : {0x02, 0x82}) {
    SCOPED_TRACE((int)pb);
    enter(kM1X0, 0x7E);
    g_cpu.pb = pb;
    g_cpu.a = 0x5511;
    call_jsr(bank_02_D5BB_M1X0);
    EXPECT_EQ(g_sites, std::vector<uint32_t>{(uint32_t)pb << 16 | 0xD5C8});
    EXPECT_EQ(g_cpu.db, 0x7E) << "given back by the interpreted rest";
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
  // At the hand-over: DB = PB, A = $007E, P and DB pushed.
  enter(kM1X0, 0x7E);
  uint16_t s = 0, a = 0;
  uint8_t db = 0;
  g_fake->on_tier_down = [&](CpuState* c) {
    s = c->s;
    a = c->a;
    db = c->db;
    finish_rest(c);
  };
  call_jsr(bank_02_D5BB_M1X0);
  EXPECT_EQ(s, 0x01EE - 2);
  EXPECT_EQ(a, 0x007E);
  EXPECT_EQ(db, 0x02);
}

// In a bank whose bit 6 is set the port addresses are plain memory and the
// fill runs natively to its end: one entry per cell, rows of DP $18, the
// running tile word counted up after each cell but the last.
TEST(Unit02_D000Pictures, TheTilemapFillsBodyRunsWhereThePortIsMemory) {
  struct Case {
    uint8_t slot, width;
    uint16_t cells;
    uint16_t rows;  // row ends passed
    uint8_t left;   // DP $7F at the end
  } cases[] = {{0, 2, 5, 2, 2}, {1, 3, 3, 0, 1}, {0x81, 1, 2, 1, 1}, {2, 4, 1, 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.slot << " " << (int)c.width << " " << c.cells);
    enter(kM1X0, 0x02);
    g_cpu.pb = 0x7E;
    for (int i = 0; i < 3; i++) set_ram_word(0xD627 + 2 * i, (uint16_t)(0x0100 * (i + 1) + 0x10));
    g_ram[0x0A83] = c.slot;
    g_ram[0x0A18] = c.width;
    g_ram[0x0A19] = 2;
    g_ram[0x0A00] = 1;
    set_ram_word(0x0A1A, c.cells);
    EXPECT_EQ(call_jsr(bank_02_D5BB_M1X0), 0);
    EXPECT_EQ(g_sites, std::vector<uint32_t>{0x7ED749}) << "only the record copy's move";
    const uint16_t word = (uint16_t)(0x0100 * ((2 * c.slot & 0xFF) / 2 + 1) + 0x10);
    EXPECT_EQ(ram_word(0x0A74), word + c.cells - 1);
    // Each row end moved DP $72 on by $40 from the placement's first entry
    // (row $0E - 2, column 0 less half the width).
    const uint16_t first = (uint16_t)(0xA800 + 2 * (32 * 0x0C + (uint8_t)(0 - c.width / 2)));
    EXPECT_EQ(ram_word(0x0A72), (uint16_t)(first + 0x40 * c.rows));
    const uint16_t last_cell = (uint16_t)((c.cells - 1) % c.width);
    EXPECT_EQ(g_cpu.y, (uint16_t)(ram_word(0x0A72) + 2 * last_cell + 2));
    EXPECT_EQ(ram_word(0x2181), (uint16_t)(g_cpu.y - 1)) << "the last high byte's address";
    EXPECT_EQ(g_ram[0x2183], 0x7E);
    EXPECT_EQ(g_cpu.x, 0);
    EXPECT_EQ(g_ram[0x0A7F], c.left);
    EXPECT_EQ(g_cpu.p, kM1X0);
    EXPECT_EQ(g_cpu.db, 0x02);
  }
}

// ---------------------------------------------------------------- $D66F

TEST(Unit02_D000Pictures, TheTileCopyHandsOverAtThePortInAnIoBank) {
  for (uint8_t db : {0x02, 0x00, 0x3F, 0x80}) {
    SCOPED_TRACE((int)db);
    enter(kM1X0, db);
    uint16_t s = 0;
    g_fake->on_tier_down = [&](CpuState* c) {
      s = c->s;
      finish_rest(c);
    };
    g_cpu.y = 0x4321;
    g_cpu.a = 0x9900;
    call_jsr(bank_02_D66F_M1X0);
    EXPECT_EQ(g_sites, std::vector<uint32_t>{0x02D678});
    EXPECT_EQ(s, 0x01EE - 4) << "Y, P and DB pushed";
    EXPECT_EQ(g_cpu.a, 0x997E);
    EXPECT_EQ(g_cpu.y, 0x4321);
    EXPECT_EQ(g_cpu.db, db);
  }
}

// With DB and the source bank in bank $7E the whole copy runs natively: 16
// bytes as they are, then 8 each with a zero byte after it, 32 stores in
// all; the pointer moves 24 on and the tile address stays.
TEST(Unit02_D000Pictures, TheTileCopysBodyRunsWhereThePortIsMemory) {
  for (uint16_t source : {0x1000, 0x00F0, 0xFFE7}) {
    SCOPED_TRACE(source);
    enter(kM1X0, 0x7E);
    g_ram[0x0A15] = 0x7E;
    set_ram_word(0x0A69, source);
    set_ram_word(0x0A70, 0x3860);
    for (uint16_t i = 0; i < 25; i++) g_ram[(uint16_t)(source + i)] = (uint8_t)(0x40 + i);
    g_cpu.y = 0x4321;
    EXPECT_EQ(call_jsr(bank_02_D66F_M1X0), 0);
    EXPECT_TRUE(g_sites.empty());
    size_t stores = 0;
    for (uint16_t pc : g_fake->insn_pcs) stores += pc == 0xD68F || pc == 0xD6A2 || pc == 0xD6A5;
    EXPECT_EQ(stores, 32u);
    EXPECT_EQ(ram_word(0x0A69), (uint16_t)(source + 24));
    EXPECT_EQ(ram_word(0x0A70), 0x3860);
    EXPECT_EQ(ram_word(0x2181), 0x3860);
    EXPECT_EQ(g_ram[0x2183], 0x7E);
    EXPECT_EQ(g_ram[0x2180], 0) << "the last store is a zero byte";
    EXPECT_EQ(g_cpu.a, 0x5857) << "the last word read, the byte after the source in its high half";
    EXPECT_EQ(g_cpu.x, source);
    EXPECT_EQ(g_cpu.y, 0x4321);
    EXPECT_EQ(g_cpu.p, kM1X0);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// The first read is 8-bit (A's high byte stays), the reads from the loop
// 16-bit: a deadline after each read shows A.
TEST(Unit02_D000Pictures, TheTileCopysFirstReadIsByteWideAndTheLaterOnesWordWide) {
  struct Case {
    long deadline;
    uint16_t a;
  } cases[] = {{16, 0x9940}, {24, 0x4241}};
  for (const Case& k : cases) {
    enter(kM1X0, 0x7E);
    g_ram[0x0A15] = 0x7E;
    set_ram_word(0x0A69, 0x1000);
    for (uint16_t i = 0; i < 25; i++) g_ram[0x1000 + i] = (uint8_t)(0x40 + i);
    g_cpu.a = 0x9900;
    g_fake->deadline_at = k.deadline;
    EXPECT_EQ(call_jsr(bank_02_D66F_M1X0), RECOMP_YIELD);
    EXPECT_EQ(yield_pc(), 0x02D68B);
    EXPECT_EQ(g_cpu.a, k.a);
  }
}

// LDA ($69) hands over for a word read at $FFFF and for pointer bytes not
// in low work RAM; an I/O source bank stops at the first port store.
TEST(Unit02_D000Pictures, TheTileCopyHandsOverWhereItsReadsOrStoresCannotRunNatively) {
  struct Case {
    uint16_t d, source;
    uint8_t bank;
    uint32_t site;
    uint16_t y;  // the pass counter at the hand-over
  } cases[] = {{0x0A00, 0xFFFE, 0x7E, 0x02D689, 15},  {0x0A00, 0xFFFF, 0x7E, 0, 0},
               {0x0A00, 0xFFEF, 0x7E, 0x02D69C, 8},   {0x0A00, 0xFFF0, 0x7E, 0x02D689, 1},
               {0x6000, 0x1000, 0x7E, 0x02D689, 16}, {0x1F95, 0x1000, 0x7E, 0x02D67B, 0},
               {0x0A00, 0x1000, 0x0B, 0x02D68F, 16}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.d << " " << k.source << " " << (int)k.bank);
    enter(kM1X0, 0x7E);
    g_cpu.d = k.d;
    g_ram[(uint16_t)(k.d + 0x15)] = k.bank;
    set_ram_word((uint16_t)(k.d + 0x69), k.source);
    uint16_t y = 0;
    g_fake->on_tier_down = [&](CpuState* c) {
      y = c->y;
      g_sites.push_back(g_fake->calls.back().target);
    };
    g_fake->tier_down_returns = true;
    call_jsr(bank_02_D66F_M1X0);
    EXPECT_EQ(g_sites, k.site ? std::vector<uint32_t>{k.site} : std::vector<uint32_t>{});
    if (k.site && k.y) {
      EXPECT_EQ(y, k.y);
    }
  }
}

// ---------------------------------------------------------------- entries

TEST(Unit02_D000Pictures, TheFunctionsHandOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint32_t entry;
    uint8_t p;
  } fns[] = {{bank_02_D389_M0X0, 0xD389, kM0X0},
             {bank_02_D389_M1X1, 0xD389, kM1X1},
             {bank_02_D4F7_M1X1, 0xD4F7, kM1X1},
             {bank_02_D5BB_M1X0, 0xD5BB, kM1X0},
             {bank_02_D66F_M1X0, 0xD66F, kM1X0}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_fake->on_tier_down = finish_rest;
      g_cpu.pb = 0x02;
      g_cpu.db = 0x02;
      g_cpu.d = 0x0A00;
      rh_unpack_p(&g_cpu, f.p);
      g_ram[0x0A00] = 1;
      g_ram[0x0A02] = 0xFF;
      g_ram[0x0A0D] = 0xFF;
      g_ram[0x0A20] = 0xFF;
    });
}

}  // namespace
