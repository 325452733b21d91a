// The tile set preparation of bank $0C on the bridge tests' machine
// (tests/game/harness.h; nothing here reaches a hardware register): the fill runs (handed to the
// interpreter, whose stand-in remainder copies three-plane slots), the
// widening to four planes, the vertical flip, the horizontal mirror, the
// transparent merge with its lists and the whole composition. A model of the
// steps written from their descriptions gives what the buffers must hold;
// every scenario's native runs are also compared with interpreted ones. The
// slot sources and the merge lists are synthetic.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/harness_values.h"

namespace {

using namespace harness;

// These are 65816 P values: bit $20 is M (8-bit accumulator) and bit $10 is X (8-bit index). Both
// constants leave X clear, so the index registers are 16 bits wide at every entry, and tests OR in
// further flags such as carry ($01).
constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x0CF000;  // a JSR caller outside the listings
constexpr uint32_t k7F = 0x10000;     // bank $7F in work RAM

uint16_t word(uint32_t off) { return ram_word(off); }


// D, S, tier and cuts_per_pc keep the defaults of Scenario here; a test that needs others sets
// them on the returned copy before running it.
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  Scenario k{kept_name(name), target, false, p, std::move(setup)};
  k.stub = kStub;
  k.db = db;
  return k;
}

template <typename F>
void both(const Scenario& k, F check) {
  run_both_ways(GAME_LISTING_IMAGE, k, check);
}

// ---------------------------------------------------------------- the model

using Bank = std::vector<uint8_t>;  // the 64 KiB of bank $7F

// The 60 blocks of 16 bytes are the 30 tiles of 32 bytes ($3C0 in all), two plane pairs to a tile.
// Row r trades places with row 7 - r, and r stops at 3 because going on to 7 would swap every pair
// back.
void model_flip(Bank& b) {
  for (int block = 0; block < 60; block++)
    for (int r = 0; r < 4; r++)
      for (int i = 0; i < 2; i++) std::swap(b[16 * block + 2 * r + i], b[16 * block + 2 * (7 - r) + i]);
}
uint8_t model_mirror_byte(uint8_t v) {
  // New pixel x takes old pixel 6 - x; pixel 7 (bit 0) becomes 0.
  uint8_t out = 0;
  // Bit 8 - j moves to bit j: $F0 has bits 7 to 4 set, which land on bits 1 to 4 and give $1E. Bit
  // 0 would need j = 8, outside the byte, so it is lost.
  for (int j = 1; j < 8; j++)
    if (v >> (8 - j) & 1) out = (uint8_t)(out | 1 << j);
  return out;
}
// Bytes 0 to 15 of a tile hold planes 0 and 1, row by row. In the second half only the even
// offsets, plane 2, are mirrored; the odd ones, plane 3, stay as they are.
void model_mirror(Bank& b) {
  for (int t = 0; t < 30; t++) {
    for (int i = 0; i < 16; i++) b[32 * t + i] = model_mirror_byte(b[32 * t + i]);
    for (int i = 16; i < 32; i += 2) b[32 * t + i] = model_mirror_byte(b[32 * t + i]);
  }
}
void model_merge(Bank& b, uint32_t src, uint32_t dst) {
  for (int r = 0; r < 8; r++) {
    const int o[3] = {2 * r, 2 * r + 1, 16 + 2 * r};
    // A mask bit is 1 only where all three source planes are 0, that is where the pixel has colour
    // 0. There the destination shows through; elsewhere all three of its planes are replaced
    // together, so no pixel mixes colours of both tiles. Plane 3 is neither read nor written.
    uint8_t mask = (uint8_t)~(b[src + o[0]] | b[src + o[1]] | b[src + o[2]]);
    for (int p : o) b[(dst + p) & 0xFFFF] = (uint8_t)((b[(dst + p) & 0xFFFF] & mask) | b[src + p]);
  }
}
// A byte below $80 merges that work tile and advances one tile; $80 to $FE only advance, by the
// low seven bits. {0, 1, $82, 2, 29, $FF} from $2000 fills $2000 and $2020, leaves $2040 and
// $2060, fills $2080 and $20A0, and returns $20C0.
uint32_t model_list(Bank& b, const std::vector<uint8_t>& list, uint32_t y) {
  for (uint8_t c : list) {
    if (c < 0x80) {
      model_merge(b, 32u * c, y);
      y += 32;
    } else if (c == 0xFF) {
      // The end byte has to be tested before the skip case, which would otherwise take $FF as a
      // skip of 127 tiles.
      break;
    } else {
      y += 32u * (c & 0x7F);
    }
  }
  return y;
}
// Turns the packed plane 2 bytes at 16 to 23 of each slot into row pairs with an empty plane 3.
// The rows go from 7 down because the spreading is in place: starting at row 0, the zero written
// to offset 17 would destroy row 1 before it was read.
void model_widen(Bank& b) {
  for (int s = 0; s < 30; s++)
    for (int r = 7; r >= 0; r--) {
      uint8_t v = b[32 * s + 16 + r];
      b[32 * s + 16 + 2 * r] = v;
      b[32 * s + 17 + 2 * r] = 0;
    }
}

// ---------------------------------------------------------------- the world

// The merge lists at their addresses in bank $0C ($9396 is 4 bytes into $9392).
struct List {
  uint32_t at;
  std::vector<uint8_t> bytes;
};
// Tile numbers stay within 0 to 29, the slots the three runs fill. Between them the lists cover
// plain merges, skips, and a skip of zero tiles ($80).
const List kLists[] = {
    {0x0C9346, {0, 1, 0x82, 2, 29, 0xFF}},     {0x0C93CA, {3, 4, 5, 0xFF}},
    {0x0C9392, {6, 7, 0x81, 8, 9, 10, 0xFF}},  {0x0C93EB, {11, 12, 0x80, 13, 0xFF}},
    {0x0C9400, {14, 15, 16, 0xFF}},            {0x0C9410, {17, 18, 19, 20, 21, 0x83, 22, 0xFF}},
};
void write_lists() {
  for (const List& l : kLists)
    for (size_t i = 0; i < l.bytes.size(); i++) set_rom(l.at + (uint32_t)i, {l.bytes[i]});
}
// An address inside a list gives its tail, so $9396 yields {9, 10, $FF} out of the list at $9392.
// An address in none of them gives just the end byte, which merges nothing.
std::vector<uint8_t> list_at(uint32_t at) {
  for (const List& l : kLists)
    if (at >= l.at && at < l.at + l.bytes.size()) return {l.bytes.begin() + (at - l.at), l.bytes.end()};
  return {0xFF};
}

// Slot sources of the three runs: 24 bytes a slot, with zero pixels among
// them so that the merges show their transparency.
uint8_t source_byte(int slot, int i) {
  // The value depends on slot and i alone, so the bytes put in ROM and the expected tiles can be
  // computed separately and still agree. The unsigned multiplication wraps by definition, and the
  // top byte is the one taken.
  uint32_t h = (uint32_t)(slot * 131 + i * 29 + 7) * 2654435761u;
  uint8_t v = (uint8_t)(h >> 24);
  return (uint8_t)(i % 3 == 2 ? v & 0xF0 : v);
}
// The slot number runs on across the three runs, 4 + 6 + 20 = 30, so the first source at $E490 is
// slot 4 and the first at $FCC0 is slot 10. The expected bank relies on this numbering when it
// places slot s at 32 * s.
void write_sources() {
  const uint32_t starts[] = {0x0CE220, 0x0CE490, 0x0CFCC0};
  const int counts[] = {4, 6, 20};
  int slot = 0;
  for (int run = 0; run < 3; run++)
    for (int k = 0; k < counts[run]; k++, slot++)
      for (int i = 0; i < 24; i++) set_rom(starts[run] + 24u * k + (uint32_t)i, {source_byte(slot, i)});
}

// A work buffer of four-plane tiles in bank $7F.
uint8_t work_byte(int i) { return (uint8_t)((i * 73 + (i >> 5) * 19) ^ (i & 4 ? 0x0F : 0xC0)); }
void write_work() {
  for (int i = 0; i < 0x3C0; i++) g_ram[k7F + i] = work_byte(i);
}
// Holds the same bytes that write_work puts into the machine, so applying model steps to this copy
// predicts a run that starts from there. Everything past $3C0 is zero.
Bank work_bank() {
  Bank b(0x10000, 0);
  for (int i = 0; i < 0x3C0; i++) b[i] = work_byte(i);
  return b;
}

// What the composition leaves in bank $7F, starting from the bank given
// (the clear writes through DB = $7F).
void model_compose(Bank& b) {
  // The order below matters twice. Each list reads the work tiles as the flips and mirror before
  // it left them: the first two see them upright, the next two upside down, and so on.
  // Destinations also overlap, for instance the second list starts at $2080, where the first has
  // already laid a tile, so a later list covers an earlier one except under colour 0.
  std::fill(b.begin() + 0x2000, b.begin() + 0x4000, 0);
  auto run = [&](uint32_t list, uint32_t y) { model_list(b, list_at(list), y); };
  run(0x0C9346, 0x2000);
  run(0x0C93CA, 0x2080);
  model_flip(b);
  run(0x0C9392, 0x2B80);
  run(0x0C93EB, 0x2480);
  model_mirror(b);
  run(0x0C9392, 0x2BA0);
  model_flip(b);
  run(0x0C9396, 0x2040);
  run(0x0C9410, 0x20C0);
  model_flip(b);
  run(0x0C9400, 0x24C0);
}

// The range excludes last. A failed ASSERT leaves only this helper, at the first differing byte;
// the calling check carries on with its remaining expectations.
void expect_bank(const Bank& want, uint32_t first, uint32_t last) {
  for (uint32_t a = first; a < last; a++) ASSERT_EQ(g_ram[k7F + a], want[a]) << "$7F:" << hex(a);
}

// ---------------------------------------------------------------- values

TEST(Unit0CTileset, TheWholePreparationBuildsTheModelsTileSet) {
  // P enters with V and carry set as well as M, and D is not zero, so the checks that both come
  // back as at entry would notice a routine that merely left them cleared.
  Scenario k = one("9142", 0x0C9142, (uint8_t)(kM1X0 | 0x41), 0x7E, [] {
    write_sources();
    write_lists();
    for (int i = 0; i < 0x2000; i++) g_ram[k7F + 0x2000 + i] = 0xA5;  // cleared by the fill
    // This byte lies just past the 30 tiles (30 * 32 = $3C0) and must survive, which shows that
    // the walks stop in time.
    g_ram[k7F + 0x3C0] = 0x99;
  });
  k.d = 0x0345;
  Bank want(0x10000, 0);
  for (int s = 0; s < 30; s++)
    for (int i = 0; i < 24; i++) want[32 * s + i] = source_byte(s, i);
  for (int s = 0; s < 30; s++)
    for (int i = 24; i < 32; i++) want[32 * s + i] = 0;  // overwritten by the widening anyway
  // The widening comes first because the merges, flips and mirror all work on four-plane tiles,
  // while the slots arrive with three.
  model_widen(want);
  model_compose(want);
  // The words $0010 are set after the composition, since its clear would wipe them. $2F9C is
  // offset $1C of its tile, so plane 2 of row 6, and $2DD2 is offset $12, plane 2 of row 1. No
  // list reaches either tile, so each ends up with a single pixel of colour 4.
  want[0x2F9C] = 0x10;
  want[0x2F9D] = 0x00;
  want[0x2DD2] = 0x10;
  want[0x2DD3] = 0x00;
  want[0x3C0] = 0x99;
  both(k, [&] {
    expect_bank(want, 0x0000, 0x03C1);
    expect_bank(want, 0x2000, 0x4000);
    EXPECT_EQ(word(k7F + 0x2F9C), 0x0010);
    EXPECT_EQ(word(k7F + 0x2DD2), 0x0010);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x41) << "P as at entry";
    EXPECT_EQ(g_cpu.d, 0x0345) << "D as at entry";
    EXPECT_EQ(g_cpu.a & 0xFF, 0x10);
    EXPECT_EQ(g_cpu.db, 0x0C);
  });
}

TEST(Unit0CTileset, TheWideningSpreadsPlaneTwo) {
  both(one("92EB", 0x0C92EB, kM0X0, 0x7F,
           [] {
             for (int i = 0; i < 0x3C0; i++) g_ram[k7F + i] = (uint8_t)(i * 7 + 1);
             // Slot 2 (at $40) gets recognisable plane 2 bytes, $11 to $88, so each can be
             // followed to its spread position: $33 moves from $52 to $54, with a zero at $55.
             for (int r = 0; r < 8; r++) g_ram[k7F + 0x40 + 16 + r] = (uint8_t)(0x11 * (r + 1));
             g_ram[k7F + 0x3C0] = 0x5A;
           }),
       [] {
         for (int i = 0; i < 16; i++) ASSERT_EQ(g_ram[k7F + 0x40 + i], (uint8_t)((0x40 + i) * 7 + 1)) << i;
         for (int r = 0; r < 8; r++) {
           EXPECT_EQ(g_ram[k7F + 0x40 + 16 + 2 * r], 0x11 * (r + 1)) << r;
           EXPECT_EQ(g_ram[k7F + 0x40 + 17 + 2 * r], 0x00) << r;
         }
         EXPECT_EQ(g_ram[k7F + 0x3C0], 0x5A);
         EXPECT_EQ(g_cpu.a, 0x03C0);
         // X and Y stop at the second half of the last slot, 29 * 32 + 16 = $3B0, while A has gone
         // on to 30 * 32 = $3C0.
         EXPECT_EQ(g_cpu.x, 0x03B0);
         EXPECT_EQ(g_cpu.y, 0x03B0);
         EXPECT_EQ(word(0x0062), 0);
         EXPECT_EQ(word(0x0064), 0);
         EXPECT_EQ(g_cpu.flag_c, 0);
         EXPECT_EQ(g_cpu.flag_z, 1);
       });
}

TEST(Unit0CTileset, TheFlipTurnsEveryTileUpsideDown) {
  Bank want = work_bank();
  model_flip(want);
  both(one("9247", 0x0C9247, (uint8_t)(kM0X0 | 0x01), 0x00,
           [] {
             write_work();
             g_ram[k7F + 0x3C0] = 0x66;
             set_regs(0x1111, 0x2222, 0x3333);
           }),
       [&] {
         expect_bank(want, 0, 0x3C0);
         EXPECT_EQ(g_ram[k7F + 0x3C0], 0x66);
         EXPECT_EQ(g_cpu.db, 0x7F);
         // Exactly 60 blocks of 16. The carry set at entry does not leak into the steps of X,
         // unlike in the direct call of the single block below.
         EXPECT_EQ(g_cpu.x, 0x03C0);
         EXPECT_EQ(g_cpu.a, 0x03C0);
         EXPECT_EQ(word(0x0062), 0);
         EXPECT_EQ(g_cpu.flag_c, 0);
       });
  // Rows of value r come back as 7 - r, both bytes of a row together.
  for (int t = 0; t < 60; t++)
    for (int r = 0; r < 8; r++) ASSERT_EQ(want[16 * t + 2 * r], work_byte(16 * t + 2 * (7 - r)));
  // Twice is none: the flip is its own inverse.
  Bank twice = want;
  model_flip(twice);
  ASSERT_EQ(twice, work_bank());
  // One block from interpreted code with the carry set: X + 17.
  both(one("9260 carry", 0x0C9260, (uint8_t)(kM0X0 | 0x01), 0x7E,
           [] {
             // Each byte holds its own offset, so the result shows where it came from: row 0 must
             // end up with 14 and 15, the old row 7.
             for (int i = 0; i < 16; i++) g_ram[0x1000 + i] = (uint8_t)i;
             set_regs(0, 0x1000, 0);
           }),
       [] {
         for (int r = 0; r < 8; r++) {
           EXPECT_EQ(g_ram[0x1000 + 2 * r], 2 * (7 - r));
           EXPECT_EQ(g_ram[0x1001 + 2 * r], 2 * (7 - r) + 1);
         }
         EXPECT_EQ(g_cpu.x, 0x1011);
       });
}

TEST(Unit0CTileset, TheMirrorReversesPlanesZeroToTwo) {
  struct Case {
    uint8_t in, out;
  } cases[] = {{0x80, 0x02}, {0x01, 0x00}, {0xFF, 0xFE}, {0x7E, 0xFC}, {0xF0, 0x1E}, {0x0F, 0xE0}, {0x00, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // The model is first held against values worked out by hand, so a mistake shared by the model
    // and the routine cannot pass. For example $0F has bits 3 to 0; bits 3, 2 and 1 go to 5, 6 and
    // 7, bit 0 drops out, and $E0 remains.
    ASSERT_EQ(model_mirror_byte(c.in), c.out) << "the model";
    both(one("92C2 " + hex(c.in), 0x0C92C2, kM0X0, 0x7E,
             [c] {
               g_ram[0x1000] = c.in;
               g_ram[0x1001] = 0x3C;
               set_regs(0xAB00, 0x1000, 0x4444);
             }),
         [c] {
           EXPECT_EQ(g_ram[0x1000], c.out);
           // The neighbouring byte is untouched and X has moved by one: the routine handles a
           // single byte, which lets its caller step over plane 3.
           EXPECT_EQ(g_ram[0x1001], 0x3C);
           EXPECT_EQ(g_cpu.x, 0x1001);
           EXPECT_EQ(g_cpu.a, 0xAB00);
           // The pixel that the mirror drops, bit 0 of the input, is left in the carry.
           EXPECT_EQ(g_cpu.flag_c, c.in & 1);
           EXPECT_EQ(g_cpu.p & 0x30, 0x00);
         });
  }
  Bank want = work_bank();
  model_mirror(want);
  both(one("929E", 0x0C929E, kM0X0, 0x00,
           [] {
             write_work();
             set_regs(0x5500, 0x9999, 0x8888);
           }),
       [&] {
         expect_bank(want, 0, 0x3C0);
         for (int t = 0; t < 30; t++)
           for (int i = 17; i < 32; i += 2) ASSERT_EQ(g_ram[k7F + 32 * t + i], work_byte(32 * t + i));
         EXPECT_EQ(g_cpu.db, 0x7F);
         EXPECT_EQ(g_cpu.x, 0x03C0);
         EXPECT_EQ(g_cpu.y, 0x0000);
         EXPECT_EQ(g_cpu.a, 0x5500);
         EXPECT_EQ(g_cpu.p & 0x30, 0x00);
       });
  // Twice: b AND $FE.
  for (int v = 0; v < 256; v++) ASSERT_EQ(model_mirror_byte(model_mirror_byte((uint8_t)v)), v & 0xFE) << v;
}

// One tile merged by $91FF: (dest AND mask) OR source per plane 0-2 row.
TEST(Unit0CTileset, TheMergeKeepsTheDestinationUnderColourZero) {
  struct Case {
    const char* name;
    std::array<uint8_t, 32> src, dst;
  };
  std::vector<Case> cases;
  // An all-zero source gives the mask $FF for every row, so the destination must come back
  // unchanged.
  Case zero{"zero source", {}, {}};
  for (int i = 0; i < 32; i++) zero.dst[i] = (uint8_t)(i * 9 + 4);
  cases.push_back(zero);
  Case full{"full planes", {}, {}};
  // With all three planes full the mask is 0 and planes 0 to 2 become $FF, while the odd bytes 17
  // to 31 of the destination, plane 3, must survive.
  for (int r = 0; r < 8; r++) full.src[2 * r] = full.src[2 * r + 1] = full.src[16 + 2 * r] = 0xFF;
  for (int i = 0; i < 32; i++) full.dst[i] = (uint8_t)(i * 5 + 1);
  cases.push_back(full);
  Case row{"one row", {}, {}};
  row.src[0] = 0xF0;
  row.dst[0] = 0x0F;
  row.dst[1] = 0xFF;
  row.dst[16] = 0xAA;
  row.dst[17] = 0x55;
  cases.push_back(row);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bank want(0x10000, 0);
    for (int i = 0; i < 32; i++) {
      want[0x40 + i] = c.src[i];
      want[0x2400 + i] = c.dst[i];
    }
    model_merge(want, 0x40, 0x2400);
    // A second merge of the same tile changes nothing, because it clears and sets the very same
    // pixels.
    Bank twice = want;
    model_merge(twice, 0x40, 0x2400);
    for (int i = 0; i < 32; i++) ASSERT_EQ(twice[0x2400 + i], want[0x2400 + i]) << "merging twice";
    both(one(std::string("91FF ") + c.name, 0x0C91FF, kM0X0, 0x00,
             [c] {
               for (int i = 0; i < 32; i++) {
                 g_ram[k7F + 0x40 + i] = c.src[i];
                 g_ram[k7F + 0x2400 + i] = c.dst[i];
               }
               set_regs(0, 0x0040, 0x2400);
             }),
         [&] {
           for (int i = 0; i < 32; i++) ASSERT_EQ(g_ram[k7F + 0x2400 + i], want[0x2400 + i]) << i;
           // X ends 16 past the source, eight rows of two bytes with plane 2 beyond them, whereas
           // Y ends a whole tile further on, at the place where a list lays its next tile.
           EXPECT_EQ(g_cpu.x, 0x0050);
           EXPECT_EQ(g_cpu.y, 0x2420);
           EXPECT_EQ(g_cpu.a, 0x2420);
           EXPECT_EQ(g_cpu.db, 0x7F);
           EXPECT_EQ(g_ram[0x0062], 0);
           EXPECT_EQ(g_cpu.p & 0x30, 0x00);
         });
  }
  EXPECT_EQ(cases[2].dst[0], 0x0F);
  // The one-row case by hand: source $F0 gives the mask $0F, so plane 0 becomes ($0F AND $0F) OR
  // $F0 = $FF, plane 1 $FF becomes $0F, plane 2 $AA becomes $0A, and plane 3 keeps $55.
  Bank b(0x10000, 0);
  b[0] = 0xF0;
  b[0x2000] = 0x0F;
  b[0x2001] = 0xFF;
  b[0x2010] = 0xAA;
  b[0x2011] = 0x55;
  model_merge(b, 0, 0x2000);
  EXPECT_EQ(b[0x2000], 0xFF);
  EXPECT_EQ(b[0x2001], 0x0F);
  EXPECT_EQ(b[0x2010], 0x0A);
  EXPECT_EQ(b[0x2011], 0x55);
}

// The list $0C:9346 through its entry $91AF (destination $2000).
TEST(Unit0CTileset, AListMergesSkipsAndEnds) {
  struct Case {
    std::vector<uint8_t> list;
    uint16_t y_out;
  } cases[] = {{{0xFF}, 0x2000}, {{0x83, 0x05, 0xFF}, 0x2080}, {{0x80, 0xFF}, 0x2000}, {{0x01, 0x02, 0xFF}, 0x2040}};
  // The second case skips three tiles to $2060 and merges tile 5 there, which leaves Y at $2080.
  // The skip of zero leaves Y at $2000, like the empty list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.size());
    Bank want = work_bank();
    model_list(want, c.list, 0x2000);
    both(one("91AF", 0x0C91AF, kM0X0, 0x7E,
             [c] {
               write_work();
               for (size_t i = 0; i < c.list.size(); i++) set_rom(0x0C9346 + (uint32_t)i, {c.list[i]});
             }),
         [&] {
           expect_bank(want, 0x2000, 0x2100);
           EXPECT_EQ(g_cpu.y, c.y_out);
           EXPECT_EQ(g_cpu.x, 0x9346 + c.list.size() - 1) << "at the end byte";
           EXPECT_EQ(g_cpu.a, 0x00FF);
           EXPECT_EQ(g_cpu.db, 0x0C);
         });
  }
}

TEST(Unit0CTileset, TheCompositionClearsAndLaysTheEightLists) {
  Bank want = work_bank();
  model_compose(want);
  // The lists write only from $2000 on, so the work tiles see just the flips and the mirror, in
  // the order the composition runs them.
  Bank work_after = work_bank();
  model_flip(work_after);
  model_mirror(work_after);
  model_flip(work_after);
  model_flip(work_after);
  both(one("9161", 0x0C9161, kM0X0, 0x7F,
           [] {
             write_work();
             write_lists();
             for (int i = 0; i < 0x2000; i++) g_ram[k7F + 0x2000 + i] = 0xA5;
           }),
       [&] {
         expect_bank(want, 0x2000, 0x4000);
         expect_bank(work_after, 0, 0x3C0);
         for (int t = 0; t < 256; t++)
           for (int i = 17; i < 32; i += 2) ASSERT_EQ(g_ram[k7F + 0x2000 + 32 * t + i], 0) << t << " " << i;
         EXPECT_EQ(g_cpu.db, 0x0C);
         EXPECT_EQ(g_cpu.a, 0x00FF);
         EXPECT_EQ(g_cpu.p & 0x30, 0x00);
         EXPECT_EQ(g_cpu.x, 0x9403) << "the end byte of $9400";
       });
}

// ---------------------------------------------------------------- differential

void small(std::vector<Scenario>& t) {
  // A tier of -1 expects the run to finish without a hand-over; otherwise it is the address where
  // the native code is expected to stop.
  Scenario k = one("92EB", 0x0C92EB, kM0X0, 0x7F, [] { write_work(); });
  k.tier = -1;
  k.cuts_per_pc = 2;
  t.push_back(k);
  // DP $64 on both sides of $2000.
  for (auto [d, tier] : {std::pair<uint16_t, long>{0x1F9A, -1}, {0x1F9B, 0x0C9300}}) {
    k = one("92EB d " + hex(d), 0x0C92EB, kM0X0, 0x7F, [] { write_work(); });
    // With D = $1F9A the word at $64 occupies $1FFE and $1FFF, still RAM. One higher, its second
    // byte falls on $2000, and the routine is expected to hand over at $9300.
    k.d = d;
    k.tier = tier;
    k.cuts_per_pc = 1;
    t.push_back(k);
  }
  for (uint8_t p : {kM0X0, (uint8_t)0x01}) {
    k = one("9260 p " + hex(p), 0x0C9260, p, 0x7E, [] {
      write_work();
      set_regs(0, 0x0100, 0);
    });
    k.tier = -1;
    t.push_back(k);
  }
  // Word 7 of the block on both sides of $2000 (DB = $00).
  for (auto [x, tier] : {std::pair<uint16_t, long>{0x1FF0, -1}, {0x1FF1, 0x0C9264}}) {
    // Word 7 lies at X + 14: $1FF0 puts it at $1FFE, the last word below $2000, and $1FF1 makes it
    // straddle the limit. The lambda copies x because it runs only later, after the loop variable
    // is gone.
    k = one("9260 x " + hex(x), 0x0C9260, kM0X0, 0x00, [x] { set_regs(0, x, 0); });
    k.tier = tier;
    t.push_back(k);
  }
  for (uint8_t v : {0x80, 0x01, 0xA5}) {
    k = one("92C2 " + hex(v), 0x0C92C2, kM0X0, 0x7E, [v] {
      g_ram[0x0800] = v;
      set_regs(0x1200, 0x0800, 0);
    });
    k.tier = -1;
    t.push_back(k);
  }
  // The same routine as above, but with DB = $00 and X = $2100 its operand is a hardware register,
  // so it must stop at $92C4.
  k = one("92C2 io", 0x0C92C2, kM0X0, 0x00, [] { set_regs(0, 0x2100, 0); });
  k.tier = 0x0C92C4;
  t.push_back(k);
  k = one("91FF", 0x0C91FF, kM0X0, 0x00, [] {
    write_work();
    set_regs(0, 0x0060, 0x2200);
  });
  k.tier = -1;
  t.push_back(k);
  for (uint32_t entry : {0x0C9197u, 0x0C919Fu, 0x0C91A7u, 0x0C91AFu, 0x0C91B7u, 0x0C91BFu, 0x0C91C7u}) {
    k = one("list " + hex(entry), entry, kM0X0, 0x7E, [] {
      write_work();
      write_lists();
    });
    k.tier = -1;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
  // S in the stack window at the entries of the walks.
  for (uint32_t entry : {0x0C9247u, 0x0C929Eu}) {
    k = one("window " + hex(entry), entry, kM0X0, 0x7E, [] { write_work(); });
    // With S this high the walks are expected to hand over at their very entry, before any native
    // work.
    k.s = 0x1FFD;
    k.tier = (long)entry;
    k.cuts_per_pc = 1;
    t.push_back(k);
  }
}

void large(std::vector<Scenario>& t) {
  Scenario k = one("9247", 0x0C9247, kM0X0, 0x7E, [] { write_work(); });
  k.tier = -1;
  k.cuts_per_pc = 1;
  t.push_back(k);
  k = one("929E", 0x0C929E, kM0X0, 0x7E, [] { write_work(); });
  k.tier = -1;
  k.cuts_per_pc = 1;
  t.push_back(k);
  k = one("9161", 0x0C9161, kM0X0, 0x7F, [] {
    write_work();
    write_lists();
  });
  k.tier = 0x0099BA;  // the fill's remainder
  k.cuts_per_pc = 1;
  t.push_back(k);
  for (uint32_t entry : {0x0C9318u, 0x0C9334u}) {
    k = one("runs " + hex(entry), entry, kM0X0, 0x7E, [] { write_sources(); });
    // Entering at $9334 skips the set-up that $9318 does for its runs, so the registers have to be
    // supplied here.
    if (entry == 0x0C9334) k.setup = [] {
        write_sources();
        set_regs(0x0003, 0xE220, 0x0040);
      };
    k.tier = 0x0C9339;
    t.push_back(k);
  }
  k = one("9142", 0x0C9142, kM1X0, 0x7E, [] {
    write_sources();
    write_lists();
  });
  k.tier = 0x0C9339;
  k.cuts_per_pc = 1;
  t.push_back(k);
}

TEST(Unit0CTileset, TheStepsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  small(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit0CTileset, TheWalksAndTheWholeRunAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  large(t);
  check_all(GAME_LISTING_IMAGE, t, 1000);
}

}  // namespace
