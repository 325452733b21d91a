// The metatile streaming of $01:F978-$FF81 on the console core: the map
// cursor set-up and position wrap, the metatile expansion, the tilemap
// address, the strip builders and the row block. Values first (called
// directly and under the bounce owner), then each group against the
// interpreter with a deadline at every native boundary. With DB $01 the
// multiplier accesses hand over to the interpreter; with DB $7E they are
// work RAM ($7E:4216 holds the "product" the case wants) and the bodies run
// natively to their returns.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/harness_values.h"
#include "tests/game/bank_01/unit_01_F000_world.h"
#include "tests/game/bank_01/unit_01_F800_world.h"

namespace {

using namespace harness;
using namespace f000;
using namespace f800;

// Tables of inputs are turned into Cases, and each test hands its batch to run_group. A Case pairs
// a lambda that fills work RAM and registers with one that checks the outcome; nullptr in the
// second place means the case has no expected values of its own. The field k.tier names the
// address where the native body is expected to hand over, or -1 where it runs through to its
// return. The strip tests pass the same Strip to strip_world, which builds the input, and to
// expect_strip, which recomputes the wanted buffers, transfer record and registers from it.
constexpr uint8_t kM0X0 = 0x00;

// The map of `w` columns at $7F:8000: cell (c, r) holds bits `high` | (c + r) & $7F.
void map(uint8_t w, uint8_t h, uint8_t high = 0) {
  g_ram[0x1924] = w;
  g_ram[0x1925] = h;
  // g_ram starts at $7E:0000, so index $18000 is $7F:8000. The pattern has a fixed stride of 64
  // whatever w is; tests that predict a metatile from column plus row therefore pass w = 64.
  for (uint32_t i = 0; i < 0x4000; i++) g_ram[0x18000 + i] = (uint8_t)(high | ((i % 64 + i / 64) & 0x7F));
  // $1A2F is a base added to the cell index, so it must be zero for row and column alone to choose
  // the cell.
  set_word(0x1A2F, 0);
}

// ---------------------------------------------------------------- expansion

TEST(Unit01_F800Console, TheExpansionBuildsFourEntries) {
  // The metatile number is the low seven bits of A: $1285 gives 5, because the high byte and bit 7
  // are dropped. The field m holds that number so the setup can patch, and the check can read, the
  // same table rows.
  struct Expand {
    const char* name;
    uint16_t a;
    uint8_t attribute;  // put at the metatile's attribute (0: the table's own)
    uint8_t palette;    // put at each of its tiles' palette bytes (0: the table's own)
    uint8_t bits;       // $1A34
    int m;
  } cases[] = {{"A 85 is metatile 5", 0x1285, 0, 0, 0, 5},
               {"attribute 91", 0x0011, 0x91, 0, 0, 0x11},
               {"palettes per tile", 0x0012, 0x0A, 0, 0, 0x12},
               {"palette 41 shifts out", 0x0013, 0x70, 0x41, 0, 0x13},
               {"priority from 1A34", 0x0014, 0x85, 0, 0x20, 0x14},
               {"1A34 cannot clear", 0x007F, 0xFF, 0, 0x5C, 0x7F}};
  std::vector<Case> cases_;
  for (uint8_t db : {0x01, 0x7E})
    for (const Expand& e : cases) {
      // The row is captured by value because the lambdas run later, inside run_group, when the
      // loop variable is gone.
      Case c = make(std::string("FCC0 ") + e.name, 0x01FCC0, db, [e] {
        metatiles();
        // The override follows metatiles() so that it replaces the table's own value. Attributes
        // take one byte per metatile from $7F:D0F4, palettes four bytes per metatile from
        // $7F:F274.
        if (e.attribute) g_ram[0x1D0F4 + e.m] = e.attribute;
        if (e.palette)
          for (int q = 0; q < 4; q++) g_ram[0x1F274 + 4 * e.m + q] = e.palette;
        g_ram[0x1A34] = e.bits;
        set_regs(e.a, 0x1111, 0x2222);
      }, [e] {
        const uint8_t a = g_ram[0x1D0F4 + e.m];
        expect_metatile(e.m);
        // In a tilemap entry's high byte, bits 2-4 are the palette and bit 6 is the horizontal
        // flip. All four tiles thus share palette 1, and only the first one is flipped: $44 is $40
        // + $04.
        if (e.attribute == 0x91) {
          EXPECT_EQ(entry(0) >> 8, 0x44);
          for (int q = 1; q < 4; q++) EXPECT_EQ(entry(q) >> 8, 0x04);
        }
        // The palette byte is shifted left twice within eight bits: $41 x 4 = $104, which leaves
        // $04, so its bit 6 never reaches the flip or priority bits.
        if (e.palette == 0x41) {
          for (int q = 0; q < 4; q++) EXPECT_EQ(entry(q) >> 8, 0x04);
        }
        // With attribute bit 7 clear the palette comes from each tile's own byte, and $1A3B keeps
        // the shifted value of the last tile, number 3.
        if (!(a & 0x80)) {
          EXPECT_EQ(g_ram[0x1A3B], (uint8_t)(g_ram[0x1F274 + 4 * e.m + 3] << 2));
        }
        EXPECT_EQ(g_ram[0x1A39], a);
        EXPECT_EQ(g_ram[0x1A3C], a >> 4);
        EXPECT_EQ(g_cpu.x, 8);
        EXPECT_EQ(g_cpu.y, 4);
        EXPECT_EQ(g_cpu.a & 0xFF, entry(3) >> 8);
        // Z and C set with N clear is what a compare of equal values leaves, matching counters
        // that have reached their end at four entries.
        EXPECT_EQ(g_cpu.flag_z, 1);
        EXPECT_EQ(g_cpu.flag_c, 1);
        EXPECT_EQ(g_cpu.flag_n, 0);
        EXPECT_EQ(g_cpu.flag_m, 1);
        EXPECT_EQ(g_cpu.flag_x, 0);
        EXPECT_EQ(g_cpu.s, 0x01F0);
      });
      c.k.tier = -1;
      cases_.push_back(c);
    }
  run_group(cases_, 300);
}

// The cell of the map under the key: DB $7E reads the "product" from work
// RAM at $4216, DB $01 multiplies row x W and hands over at $FC98.
TEST(Unit01_F800Console, TheCellIsReadUnderTheKey) {
  // Y holds the column in its low byte and the row in its high byte. For $0305 the map byte is 5 +
  // 3 = 8. The byte is XORed with the key: $88 with key $83 gives $0B, or 8 ^ 3. If bit 7 survives
  // the XOR, as with $08 and key $80, metatile 0 is used instead. Only six column bits count, so
  // column $41 reads column 1.
  struct Cell {
    const char* name;
    uint16_t y;
    uint8_t key, high;
    int m;
  } cells[] = {{"same bit 7", 0x0305, 0x00, 0x00, 8},
               {"bit 7 differs", 0x0305, 0x80, 0x00, 0},
               {"key bits 0-6", 0x0305, 0x83, 0x80, 8 ^ 3},
               {"column 41 is column 1", 0x0241, 0x00, 0x00, 3}};
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Cell& c : cells) {
      Case k = make(std::string("FC8F ") + c.name, 0x01FC8F, db, [c] {
        metatiles();
        map(64, 32, c.high);
        // For row 3 this is 192, the value the real multiplier would give for 3 x 64, so both data
        // banks must arrive at the same metatile.
        set_word(0x4216, (uint16_t)((c.y >> 8) * 64));
        set_regs((uint16_t)(0x3300 | c.key), 0x1111, c.y);
      }, [c] {
        expect_metatile(c.m);
        EXPECT_EQ(g_ram[0x1A3A], c.key);
      });
      k.k.tier = db == 0x01 ? 0x01FC98 : -1;
      cases.push_back(k);
    }
  // $FCA2 after a multiplication of the same row: a new column, same key.
  Case k = make("FCA2 same row", 0x01FCA2, 0x01, [] {
    metatiles();
    map(64, 32);
    g_ram[0x1A3A] = 0x00;
    // These writes reach the console's multiplier, and the one to $4203 starts the multiplication
    // 3 x 64. Entry at $FCA2 skips that step and relies on the product still standing there. A
    // supplies column 7 and $1A3A the key, so the metatile is 7 + 3 = 10.
    snes_write(g_snes, 0x4202, 3);
    snes_write(g_snes, 0x4203, 64);
    set_regs(0x0007, 0x1111, 0x2222);
  }, [] { expect_metatile(10); });
  k.k.p = kM0X0;
  k.k.tier = 0x01FCA8;
  cases.push_back(k);
  run_group(cases, 100);
}

// The guards of the multiplier accesses and of the map read.
TEST(Unit01_F800Console, TheMultiplierAndMapReadsAreGuarded) {
  std::vector<Case> cases;
  // The four banks sit on both sides of each change of bit 6. In $3F and $BF, $4216 is an I/O
  // register; in $40 and $C0 it is not, so the native code is expected to run on. What it reads
  // there is not predicted, hence no value check.
  for (uint8_t db : {0x3F, 0x40, 0xBF, 0xC0}) {
    const bool io = !(db & 0x40);
    for (auto [target, p, tier] : {std::tuple<uint32_t, uint8_t, long>{0x01FC8F, kM1X0, 0x01FC98},
                                   {0x01FCA2, kM0X0, 0x01FCA8},
                                   {0x01FD25, kM0X0, 0x01FD2D}}) {
      Case c = make("guard " + std::to_string(target & 0xFFFF), target, db, [] {
        metatiles();
        map(64, 32);
        set_regs(0x0001, 0, 0x0203);
      }, nullptr);
      c.k.p = p;
      c.k.tier = io ? tier : -1;
      cases.push_back(c);
    }
  }
  // Cell index $A000-$DFFF reads $80:2000-$5FFF.
  for (auto [index, tier] : {std::pair<uint16_t, long>{0x9FFF, -1}, {0xA000, 0x01FCB5}, {0xDFFF, 0x01FCB5},
                             {0xE000, -1}}) {
    Case c = make("FCB5 index " + std::to_string(index), 0x01FC8F, 0x7E, [index] {
      metatiles();
      map(64, 32);
      set_word(0x4216, 0);
      // With product and column zero, this base is the whole index. $7F:8000 + $A000 is $80:2000,
      // the first I/O address, while $9FFF stops at $80:1FFF and $E000 lands on $80:6000. DB $7E
      // keeps the earlier multiplier access from handing over first.
      set_word(0x1A2F, index);
      set_regs(0x0000, 0, 0x0000);
    }, nullptr);
    c.k.tier = tier;
    cases.push_back(c);
  }
  run_group(cases, 100);
}

// ---------------------------------------------------------------- tilemap address

TEST(Unit01_F800Console, TheTilemapAddressOfACell) {
  // The address is a base plus 2 x (column AND 15) plus 64 x row, where column bit 4 picks base1
  // over base0. For "wraps", $FFC0 + 6 + 128 = $10046, so $0046 remains and carry is set.
  struct Addr {
    const char* name;
    uint8_t col, row;
    uint16_t base0, base1, want;
    bool carry;
  } addrs[] = {{"second screen", 0x10, 3, 0x2000, 0x2400, 0x2400 + 3 * 64, false},
               {"2F is 0F", 0x2F, 1, 0x2000, 0x2400, 0x2000 + 30 + 64, false},
               {"row 255", 0x01, 255, 0x0000, 0x0400, 0x3FC2, false},
               {"wraps", 0x13, 2, 0x1000, 0xFFC0, 0x0046, true}};
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Addr& a : addrs) {
      Case c = make(std::string("FD25 ") + a.name, 0x01FD25, db, [a, db] {
        g_ram[0x19BD] = a.col;
        g_ram[0x19BF] = a.row;
        put(db, 0xFD4D, {(uint8_t)a.base0, (uint8_t)(a.base0 >> 8), (uint8_t)a.base1, (uint8_t)(a.base1 >> 8)});
        set_word(0x4216, (uint16_t)(a.row * 64));
        set_regs(0xFFFF, 0x1111, 0x2222);
      }, [a] {
        EXPECT_EQ(g_cpu.a, a.want);
        EXPECT_EQ(g_cpu.flag_c, a.carry);
        // X is the byte offset into the two-word base table at $FD4D: 0 for base0, 2 for base1.
        EXPECT_EQ(g_cpu.x, a.col & 0x10 ? 2 : 0);
        EXPECT_EQ(g_cpu.y, 0x2222);
        EXPECT_EQ(g_cpu.flag_m, 0);
        EXPECT_EQ(g_cpu.flag_x, 0);
      });
      c.k.p = kM0X0;
      c.k.tier = db == 0x01 ? 0x01FD2D : -1;
      cases.push_back(c);
    }
  run_group(cases, 60);
}

// ---------------------------------------------------------------- cursor set-up and wrap

TEST(Unit01_F800Console, ThePositionWrap) {
  // Low byte and high byte wrap separately, against w and h. A byte with bit 7 set counts as
  // negative and gets the bound added: $90 + 200 leaves $58. Otherwise a byte at or above the
  // bound loses it once, not repeatedly: 40 in a width of 20 becomes 20, still equal to the bound.
  // A zero bound changes nothing.
  struct Wrap {
    uint8_t w, h;
    uint16_t y, want;
  } wraps[] = {{32, 32, 0x00FF, 0x001F}, {32, 32, 0x2000, 0x0000}, {200, 16, 0x0090, 0x0058},
               {20, 16, 0x0028, 0x0014}, {20, 16, 0x7F7F, 0x6F6B}, {0, 0, 0x9AFE, 0x9AFE},
               {20, 16, 0x0A0A, 0x0A0A}};
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Wrap& w : wraps) {
      Case c = make("FD51 " + std::to_string(w.y) + " in " + std::to_string(w.w) + "x" + std::to_string(w.h),
                    0x01FD51, db, [w] {
                      g_ram[0x1924] = w.w;
                      g_ram[0x1925] = w.h;
                      set_regs(0x5555, 0x1111, w.y);
                    },
                    [w] {
                      EXPECT_EQ(g_cpu.y, w.want);
                      EXPECT_EQ(g_cpu.a, w.want);
                      EXPECT_EQ(g_cpu.x, 0x1111);
                      EXPECT_EQ(g_cpu.flag_z, w.want == 0);
                      // N is bit 15 of the 16-bit result, so it shows the row byte's sign; $9AFE
                      // is the row of the table that sets it.
                      EXPECT_EQ(g_cpu.flag_n, w.want >> 15);
                    });
      c.k.tier = -1;
      cases.push_back(c);
    }
  run_group(cases, 100);
}

// The set-up hands over at $F9C2, whose stand-in notes the cursor and the
// row $19BF at $1F10 and pulls the pushed X.
void cursor_world() {
  map(20, 16);
  set_word(0x1F0E, 0);
  g_ram[0x19BF] = 0x0C;
  // Bit 3 of $19B4 decides the key: here it is the only bit clear and the key must be $00, whereas
  // $08 and $18 have it set and must give $80.
  g_ram[0x19B4] = 0xF7;
  g_ram[0x1A52] = 0x2A;
  // Nonzero leftovers in $1A2F and $1A33 make it visible if the set-up fails to overwrite them.
  set_word(0x1A2F, 0x5555);
  g_ram[0x1A33] = 0x55;
}
void expect_cursor(uint16_t pos, uint8_t key) {
  EXPECT_EQ(word(0x1A31), pos);
  EXPECT_EQ(word(0x1A2D), pos);
  EXPECT_EQ(word(0x1A2F), 0);
  EXPECT_EQ(g_ram[0x1A33], key);
  EXPECT_EQ(g_ram[0x1A34], 0x2A);
  // $1F0E counts the bytes noted at $F9C2. Three bytes mean it was reached exactly once, with
  // column, row and slot in that order.
  EXPECT_EQ(word(0x1F0E), 3);
  EXPECT_EQ(g_ram[0x1F10], pos & 0xFF);
  EXPECT_EQ(g_ram[0x1F11], pos >> 8);
  EXPECT_EQ(g_ram[0x1F12], 0x0C);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

TEST(Unit01_F800Console, TheCursorSetUpWrapsItsStart) {
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E}) {
    for (uint8_t p : {kM0X0, kM1X0}) {
      Case c = make(std::string("F978 ") + (p ? "M1" : "M0"), 0x01F978, db, [] {
        cursor_world();
        // Column $16 is 22, which wraps to 2 in a width of 20; row $FF plus 16 wraps to $0F.
        // Together they give the $0F02 checked below.
        set_word(0x192D, 0xFF16);
        set_regs(0x1234, 0x7777, 0x8888);
      }, [p] {
        expect_cursor(0x0F02, 0x00);
        EXPECT_EQ(g_cpu.flag_m, p ? 1 : 0);
        EXPECT_EQ(g_cpu.flag_x, 0);
        EXPECT_EQ(g_cpu.x, 0x1002) << "the stand-in's result";
      });
      // Carry is set on entry, so an addition that let it in would miss the expected position.
      c.k.p = (uint8_t)(p | 0x01);
      c.k.tier = 0x01F9C2;
      cases.push_back(c);
    }
    // Direction 5 takes the offset pair of direction 1 and pushes X = 2.
    for (uint8_t dir : {1, 5, 2}) {
      Case c = make("F986 direction " + std::to_string(dir), 0x01F986, db, [dir, db] {
        cursor_world();
        g_ram[0x19B4] = 0x08;
        set_word(0x0E89, 0x0F13);
        // These are signed column and row offsets, one pair per direction. From column 19, row 15,
        // direction 1 steps to column 20, which wraps to 0; direction 2 adds $FF to the row and
        // gives 14.
        put(db, 0x88C5, {0x00, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00});
        g_ram[0x19D7] = dir;
        set_regs(0x1234, 0x7777, 0x8888);
      }, [dir] {
        expect_cursor(dir == 2 ? 0x0E13 : 0x0F00, 0x80);
        // The caller's S is $01F0. The two-byte return address fills $01EF-$01F0, so the 16-bit X
        // pushed next lies at $01ED-$01EE, still readable after it has been pulled.
        EXPECT_EQ(word(0x01ED), (dir & 3) * 2) << "X pushed";
      });
      c.k.tier = 0x01F9C2;
      cases.push_back(c);
    }
    Case c = make("F9A0", 0x01F9A0, db, [] {
      cursor_world();
      g_ram[0x19B4] = 0x18;
      // Y is the start position itself: column $14 wraps to 0 and row $80 plus 16 becomes $90. X
      // is arbitrary here and only has to arrive on the stack unchanged.
      set_regs(0x1234, 0xABCD, 0x8014);
    }, [] {
      expect_cursor(0x9000, 0x80);
      EXPECT_EQ(word(0x01ED), 0xABCD) << "X pushed";
    });
    c.k.tier = 0x01F9C2;
    cases.push_back(c);
  }
  run_group(cases, 100);
}

// ---------------------------------------------------------------- strip builders

// Map byte i (bit 7 clear): the cell (c, r) of a map W wide is byte r x W +
// (c AND 63), or with DB $7E byte [$7E:4216] + (c AND 63), the "product"
// being plain work RAM.
uint8_t map_byte(uint32_t i) { return (uint8_t)((i * 7 + i / 13) & 0x7F); }
// $0140 is 64 x 5, the tilemap offset of row slot 5 used for row strips. With DB $7E the map index
// and the tilemap address both read this one word.
constexpr uint16_t kProduct = 0x0140;

// One builder run. The entry address selects row or column and first or second map; slot is the
// position along the strip's direction, which decides where the strip crosses into the other
// screen.
struct Strip {
  const char* name;
  uint32_t entry;
  uint8_t w, h;
  uint16_t cursor;  // column low, row high
  uint16_t slot;    // $19BD (row strips) or $19BF (column strips)
};

bool column_strip(uint32_t e) { return e == 0x01FAAF || e == 0x01FBF0; }
bool second_map(uint32_t e) { return e == 0x01FB4A || e == 0x01FBF0; }

// Fills both buffers with $A5 and both 25-byte records with $5A, so that bytes a builder leaves
// alone can be told from those it writes. The coordinate across the strip is fixed: column $13 for
// column strips, row 5 for row strips.
void strip_world(uint8_t db, const Strip& s) {
  metatiles();
  g_ram[0x1A34] = 0x20;
  g_ram[0x1924] = s.w;
  g_ram[0x1925] = s.h;
  for (uint32_t i = 0; i < 0x4000; i++) g_ram[0x18000 + i] = map_byte(i);  // below the tables
  set_word(0x4216, kProduct);
  set_word(0x1A2F, 0);
  set_word(0x1A31, s.cursor);
  g_ram[0x1A33] = 0;
  set_word(0x19BD, column_strip(s.entry) ? 0x0013 : s.slot);
  set_word(0x19BF, column_strip(s.entry) ? s.slot : 0x0005);
  for (uint32_t i = 0x0800; i < 0x0A00; i++) g_ram[i] = 0xA5;
  for (uint32_t i = 0x19FA; i < 0x1A2C; i++) g_ram[i] = 0x5A;
  put(db, 0xFD4D, {0x00, 0x20, 0x00, 0x24});
  set_regs(0x1234, 0x5678, 0x9ABC);
}

// What the builder must have left, computed from the world it was given.
void expect_strip(uint8_t db, const Strip& s) {
  const bool col = column_strip(s.entry), second = second_map(s.entry);
  const int cells = col ? 16 : 17;
  const uint16_t buf = second ? 0x0900 : 0x0800;
  uint8_t c = (uint8_t)s.cursor, r = (uint8_t)(s.cursor >> 8);
  for (int i = 0; i < cells; i++) {
    SCOPED_TRACE(i);
    // With DB $7E the product never changes, so the row has no influence and a column strip reads
    // the same map byte sixteen times.
    const uint32_t at = db == 0x7E ? kProduct + (c & 63u) : (uint32_t)r * s.w + (c & 63u);
    const int m = map_byte(at & 0xFFFF);
    EXPECT_EQ(word(buf + 4u * i), built(m, 0));
    // The buffer's halves are the strip's two parallel lines. A row strip keeps tiles 0 and 1 in
    // the first half and 2 and 3 in the second; a column strip keeps 0 and 2 first, then 1 and 3.
    EXPECT_EQ(word(buf + (col ? 0x80u : 2u) + 4u * i), built(m, 1));
    EXPECT_EQ(word(buf + (col ? 2u : 0x80u) + 4u * i), built(m, 2));
    EXPECT_EQ(word(buf + 0x82u + 4u * i), built(m, 3));
    uint8_t& step = col ? r : c;
    const uint8_t bound = col ? s.h : s.w;
    step = (uint8_t)(step + 1);
    // One subtraction per step, as in $FD51. In a width of 8, column 20 goes to 13, then 6, 7 and
    // 0, so a cursor starting outside the map works its way in.
    if (step >= bound) step = (uint8_t)(step - bound);
  }
  EXPECT_EQ(word(0x1A31), (uint16_t)(r << 8 | c)) << "the cursor moved on";
  for (uint16_t half : {0x00, 0x80})
    for (uint16_t i = (uint16_t)(4 * cells); i < 0x80; i++) EXPECT_EQ(g_ram[buf + half + i], 0xA5) << std::hex << i;
  for (uint16_t other = (uint16_t)(buf ^ 0x0100), i = 0; i < 0x100; i++) EXPECT_EQ(g_ram[other + i], 0xA5);
  const uint16_t rec = second ? 0x1A13 : 0x19FA;
  const uint16_t total = col ? 0x40 : 0x44;
  // Bytes up to the screen edge, at four per metatile in each line. Slot 15 leaves 4 bytes before
  // the edge and $40 after it for a row; slot 0 gives $40 and 4, or $40 and 0 for a column.
  const uint16_t n = (uint16_t)(4 * (16 - (s.slot & 15)));
  // As VRAM increment modes, $80 steps one word at a time along a row and $81 steps 32 words, down
  // a column.
  EXPECT_EQ(g_ram[rec], col ? 0x81 : 0x80);
  EXPECT_EQ(word(rec + 17), n);
  EXPECT_EQ(word(rec + 19), n);
  EXPECT_EQ(word(rec + 21), total - n);
  EXPECT_EQ(word(rec + 23), total - n);
  EXPECT_EQ(word(rec + 9), buf);
  EXPECT_EQ(word(rec + 11), buf + 0x80);
  EXPECT_EQ(word(rec + 13), buf + n);
  EXPECT_EQ(word(rec + 15), buf + 0x80 + n);
  const uint8_t bd = g_ram[0x19BD], br = g_ram[0x19BF];
  const uint16_t product = db == 0x7E ? kProduct : (uint16_t)(64 * br);
  uint16_t d = (uint16_t)((bd & 0x10 ? 0x2400 : 0x2000) + 2 * (bd & 15) + product);
  if (second) d |= 0x0800;
  uint16_t a2, a3, a4;
  if (col) {
    a2 = (uint16_t)(d + 1);
    // The mask drops the row bits so that the second piece starts at the top line. It also drops
    // the $2000 of the test's base: $2406 becomes $0406.
    a3 = (uint16_t)(d & (second ? 0x4C1E : 0x441E));
    a4 = (uint16_t)(a3 + 1);
  } else {
    a2 = (uint16_t)(d + 0x20);
    // The second piece of a row continues at column 0 of the neighbouring screen. From d = $2140,
    // a2 is $2160; flipping $0400 gives $2560, and the mask leaves $0540, without the $20 that a2
    // had added. The second map's mask keeps $0800 as well.
    a3 = (uint16_t)((a2 ^ 0x0400) & (second ? 0x4FC0 : 0x47C0));
    a4 = (uint16_t)(a3 + 0x20);
  }
  EXPECT_EQ(word(rec + 1), d);
  EXPECT_EQ(word(rec + 3), a2);
  EXPECT_EQ(word(rec + 5), a3);
  EXPECT_EQ(word(rec + 7), a4);
  EXPECT_EQ(g_cpu.a, a4);
  EXPECT_EQ(g_cpu.y, total);
  if (!col || s.entry == 0x01FBF0) {
    EXPECT_EQ(g_cpu.flag_c, 0);
  }
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// The cases vary the wrap and the split separately: cursors beyond the width, a zero bound that
// never wraps a column back, and slots 0, 5, 6 and 15 within a screen.
const Strip kStrips[] = {
    {"row W 20 cursor 10", 0x01FA0C, 20, 16, 0x030A, 0x0000},
    {"row slot 15", 0x01FA0C, 20, 16, 0x0300, 0x000F},
    {"row W 8 cursor 20", 0x01FA0C, 8, 16, 0x0214, 0x0006},
    {"row cursor FF bound 0", 0x01FA0C, 0, 16, 0x01FF, 0x0036},
    {"column H 16 row 0", 0x01FAAF, 20, 16, 0x0004, 0x0000},
    {"column slot 35", 0x01FAAF, 20, 12, 0x0B04, 0x0035},
    {"second row", 0x01FB4A, 20, 16, 0x030A, 0x0000},
    {"second row W 8", 0x01FB4A, 8, 16, 0x0214, 0x0006},
    {"second column", 0x01FBF0, 20, 16, 0x0004, 0x0000},
    {"second column slot 35", 0x01FBF0, 20, 12, 0x0B04, 0x0035},
};

TEST(Unit01_F800Console, TheStripBuildersFillBufferAndRecord) {
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Strip& s : kStrips) {
      Case c = make(s.name, s.entry, db, [db, s] { strip_world(db, s); }, [db, s] { expect_strip(db, s); });
      // The hand-over is not in the builder's own code but in the cell reader at $FC8F that the
      // strips share, at its first multiplier access.
      c.k.tier = db == 0x01 ? 0x01FC98 : -1;
      c.k.cuts_per_pc = 3;
      cases.push_back(c);
    }
  run_group(cases, 2000);
}

// ---------------------------------------------------------------- row block

TEST(Unit01_F800Console, TheRowBlockExpandsSixteenMapBytes) {
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (uint16_t x : {0x0000, 0x0123}) {
      Case c = make("FF4D " + std::to_string(x), 0x01FF4D, db, [x] {
        metatiles();
        g_ram[0x1A34] = 0x01;
        // The bytes run from $90 to $F9, all with bit 7 set. Unlike the keyed cell reader, this
        // path ignores that bit: $90 is simply metatile $10.
        for (int i = 0; i < 16; i++) g_ram[0x19000 + x + i] = (uint8_t)(0x90 + 7 * i);
        for (uint32_t i = 0x0900; i < 0x0A00; i++) g_ram[i] = 0xA5;
        set_regs(0x1234, x, 0x9ABC);
      }, [x] {
        for (int i = 0; i < 16; i++) {
          const int m = (0x90 + 7 * i) & 0x7F;
          EXPECT_EQ(word(0x0900 + 4 * i), built(m, 0));
          EXPECT_EQ(word(0x0902 + 4 * i), built(m, 1));
          EXPECT_EQ(word(0x0980 + 4 * i), built(m, 2));
          EXPECT_EQ(word(0x0982 + 4 * i), built(m, 3));
        }
        // Sixteen metatiles take $40 bytes in each half, so the upper $40 of both halves must stay
        // untouched.
        for (uint32_t i = 0x0940; i < 0x0980; i++) EXPECT_EQ(g_ram[i], 0xA5);
        for (uint32_t i = 0x09C0; i < 0x0A00; i++) EXPECT_EQ(g_ram[i], 0xA5);
        EXPECT_EQ(g_cpu.x, x + 16);
        EXPECT_EQ(g_cpu.y, 0x40);
        EXPECT_EQ(g_cpu.a, word(0x1A43));
        EXPECT_EQ(g_cpu.flag_z, 1);
        EXPECT_EQ(g_cpu.flag_c, 1);
      });
      c.k.tier = -1;
      c.k.cuts_per_pc = 4;
      cases.push_back(c);
    }
  // $7F:9000 + X past $7F:FFFF reads bank $80: its I/O window is $80:2000-$5FFF.
  for (auto [x, tier] : {std::pair<uint16_t, long>{0x8FF0, -1}, {0x8FF1, 0x01FF50}, {0xCFFF, 0x01FF50},
                         {0xD000, -1}}) {
    // The block reads 16 bytes from X on. With $8FF1 the last one is $80:2000 and hands over; with
    // $8FF0 it ends at $80:1FFF. At the far end $CFFF starts on $80:5FFF, while $D000 starts
    // beyond the window.
    Case c = make("FF4D guard " + std::to_string(x), 0x01FF4D, 0x01, [x] {
      metatiles();
      set_regs(0, x, 0);
    }, nullptr);
    c.k.tier = tier;
    c.k.cuts_per_pc = 1;
    cases.push_back(c);
  }
  run_group(cases, 400);
}

// ---------------------------------------------------------------- stack guards

// S = $1FFB at the entry hands the whole routine over; $1FFA runs its
// pushes, pulls, calls and returns natively.
TEST(Unit01_F800Console, TheStackGuardsStandAtTheWindowsEdge) {
  struct Entry {
    uint32_t at;
    uint8_t p;
    long tier;  // at S = $1FFA
  } const entries[] = {{0x01F978, kM0X0, 0x01F9C2}, {0x01F978, kM1X0, 0x01F9C2}, {0x01F986, kM1X0, 0x01F9C2},
                       {0x01F9A0, kM1X0, 0x01F9C2}, {0x01FA0C, kM1X0, -1},       {0x01FAAF, kM1X0, -1},
                       {0x01FB4A, kM1X0, -1},       {0x01FBF0, kM1X0, -1},       {0x01FC8F, kM1X0, -1},
                       {0x01FCA2, kM0X0, -1},       {0x01FCC0, kM1X0, -1},       {0x01FD25, kM0X0, -1},
                       {0x01FD51, kM1X0, -1},       {0x01FF4D, kM1X0, -1}};
  std::vector<Case> cases;
  for (const Entry& e : entries)
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      Case c = make("stack " + std::to_string(s), e.at, 0x7E, [] {
        // One world serves all the entries, since these cases check only the hand-over point and
        // agreement with the interpreter. DB $7E keeps the multiplier from ending the native run
        // early.
        strip_world(0x7E, kStrips[0]);
        set_word(0x1F0E, 0);
      }, nullptr);
      c.k.p = e.p;
      // This is S before the call; the two-byte return address lowers $1FFC and $1FFD to the $1FFA
      // and $1FFB seen at the entry.
      c.k.s = s;
      c.k.tier = s == 0x1FFD ? (long)e.at : e.tier;
      c.k.cuts_per_pc = 1;
      cases.push_back(c);
    }
  run_group(cases, 200);
}

}  // namespace
