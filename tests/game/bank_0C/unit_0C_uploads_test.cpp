// The register-writing routines of bank $0C on the console core
// (tests/game/harness.h over SnesInit): the CGRAM step, the OAM upload, the
// five-row VRAM upload, the palette uploads, the glyph strings, the planar
// tile conversion and the VRAM fill. With an I/O data bank the native code
// hands over at its first register access and the interpreter reaches the
// console's DMA, CGRAM, VRAM and OAM; the results are asserted there, with
// and without a bounce owner, and every scenario's native runs are compared
// with interpreted ones at every boundary. Colour block, glyph sheet, text
// and fill word are synthetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/harness_values.h"

namespace {

using namespace harness;

// Bit 5 of P makes A 8 bits wide and bit 4 does the same for X and Y. So kM1X0 enters with an
// 8-bit A and 16-bit index registers, and kM0X0 with all of them 16 bits wide.
constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x0CF000;  // a JSR caller outside the listings

uint16_t word(uint32_t off) { return ram_word(off); }
void set_word(uint32_t off, uint16_t v) { set_ram_word(off, v); }
void set_reg(uint16_t a, uint8_t v) { snes_write(g_snes, a, v); }
const Ppu& ppu() { return *g_snes->ppu; }


// The third field, false, marks a JSR call. JSR stays in the program bank, so the stub must lie in
// bank $0C like the targets. Some callers pass a temporary concatenated string, which is gone
// after the call, so the name goes through kept_name instead of being stored as a view. D and tier
// are left for the caller to set.
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  Scenario k{kept_name(name), target, false, p, std::move(setup)};
  k.stub = kStub;
  k.db = db;
  return k;
}

// One check serves both roads, so it may look only at the end state, not at which side produced
// it.
template <typename F>
void both(const Scenario& k, F check) {
  run_both_ways(GAME_LISTING_IMAGE, k, check);
}

// ---- worlds ----

uint8_t colour_byte(int i) { return (uint8_t)(0x3B + 7 * i); }
// 34 bytes make 17 colours. The step of 7 is odd, so no byte value repeats within the block even
// though the sum wraps (byte 33 is $22), and a shifted or swapped byte shows up.
void colour_block() {
  for (int i = 0; i < 34; i++) set_rom(0x0CB6EC + (uint32_t)i, {colour_byte(i)});
}
// The low byte comes first, as in ROM: colour(0) is $423B from the bytes $3B, $42. Bit 15 is not
// masked off, so colour(5) = $8881 is compared as a full word.
uint16_t colour(int i) { return (uint16_t)(colour_byte(2 * i) | colour_byte(2 * i + 1) << 8); }

// Sheet byte at offset o: distinct for every row and column the tests read.
uint8_t sheet_byte(uint32_t o) { return (uint8_t)(o * 37 + (o >> 6) * 11 + 1); }
// The last byte written is $07:902F. That still covers the highest code: $FF starts at offset
// $E3E, and its eighth row is at $E3E + 7 * $40 = $FFE.
void glyph_sheet() {
  // $07:9030 is the tile animation driver's first byte: left alone.
  for (uint32_t o = 0; o < 0xFFF; o++) set_rom(0x078031 + o, {sheet_byte(o)});
}
// The top three bits choose a line of 32 glyphs, $200 bytes per line, and the low five bits a
// column two bytes wide. Code $42 gives $400 + $04 = $404.
uint32_t glyph_offset(uint8_t c) { return (uint32_t)((c & 0xE0) << 4) + (uint32_t)((c & 0x1F) << 1); }

// The 16 VRAM words of code c's tile at word address `at`.
void expect_tile(uint16_t at, uint8_t c) {
  // Rows of one glyph lie $40 bytes apart in the sheet. Comparing the whole VRAM word with a
  // single byte also demands a zero high byte, which is bitplane 1.
  for (uint32_t r = 0; r < 8; r++)
    EXPECT_EQ(ppu().vram[at + r], sheet_byte(glyph_offset(c) + r * 0x40)) << "row " << r << " of $" << hex(c);
  for (uint32_t r = 8; r < 16; r++) EXPECT_EQ(ppu().vram[at + r], 0) << "plane word " << r;
}

// The callers pass $80, which moves the VRAM address on by one word after the high byte at $2119
// is written. A low-then-high pair therefore lands in one word.
void vram_port(uint8_t vmain) {
  set_reg(0x2100, 0x80);  // forced blank: VRAM and CGRAM take every write
  set_reg(0x2115, vmain);
}

// ---------------------------------------------------------------- values

TEST(Unit0CUploads, TheCgramStepAdvancesItsArguments) {
  // The cases pin the carry chain. Y gains $10 plus the incoming carry, so $1000 becomes $1011
  // with carry set. A then gains $10 plus the carry out of Y: $FFF0 wraps to $0000 and turns $20
  // into $31 instead of $30.
  struct Case {
    uint8_t p;
    uint16_t y;
    uint8_t a;
    uint16_t y_out;
    uint8_t a_out;
  } cases[] = {{kM1X0, 0x1000, 0x20, 0x1010, 0x30},
               {(uint8_t)(kM1X0 | 0x01), 0x1000, 0x20, 0x1011, 0x30},
               {kM1X0, 0xFFF0, 0x20, 0x0000, 0x31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.y << " p " << (int)c.p);
    // With DB = $7E the absolute register stores land in work RAM, so the check can read them back
    // at g_ram[0x2121] and g_ram[0x420B].
    both(one("8224", 0x0C8224, c.p, 0x7E, [c] { set_regs(c.a, 0x9999, c.y); }), [c] {
      EXPECT_EQ(g_ram[0x2121], c.a);
      EXPECT_EQ(g_ram[0x420B], 0x01);
      // These are direct-page offsets 2 and 5, the DMA source address and byte count once D is
      // $4300. Here they fall into low RAM.
      EXPECT_EQ(word(0x0002), c.y);
      EXPECT_EQ(word(0x0005), 0x0010);
      EXPECT_EQ(g_cpu.y, c.y_out);
      EXPECT_EQ(g_cpu.a & 0xFF, c.a_out);
      // The high byte of A is left over from the 16-bit sum for Y; the 8-bit addition to the CGRAM
      // address does not touch it.
      EXPECT_EQ(g_cpu.a >> 8, c.y_out >> 8);
      EXPECT_EQ(g_cpu.x, 0x0010);
      EXPECT_EQ(g_cpu.p & 0x30, 0x20);
    });
  }
  // With D = $4300 and an I/O bank the interpreter uploads eight colours.
  Scenario k = one("8224 cgram", 0x0C8224, kM1X0, 0x00, [] {
    set_reg(0x2100, 0x80);
    // The routine fills in just the source address and the length. Transfer mode, target register
    // ($2122, CGRAM data) and source bank must be in place beforehand.
    set_reg(0x4300, 0x00);
    set_reg(0x4301, 0x22);
    set_reg(0x4304, 0x7E);
    for (int i = 0; i < 16; i++) g_ram[0x1400 + i] = (uint8_t)(0x11 * i);
    set_regs(0x0040, 0, 0x1400);
  });
  k.d = 0x4300;
  both(k, [] {
    // Colour i is built from source bytes 2i and 2i + 1, low byte first: colour 1 is $3322. The
    // zero at $48 below shows that the transfer stops after 16 bytes.
    for (int i = 0; i < 8; i++) EXPECT_EQ(ppu().cgram[0x40 + i], 0x1100 * (2 * i + 1) + 0x11 * (2 * i)) << i;
    EXPECT_EQ(ppu().cgram[0x48], 0);
    EXPECT_EQ(g_cpu.y, 0x1410);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x50);
  });
}

// The buffer at $0C00 holds $200 bytes of sprite entries followed by the $20 bytes of the high
// table, and one upload of $220 bytes covers both.
TEST(Unit0CUploads, TheOamUploadCopiesTheSpriteBuffer) {
  both(one("8948", 0x0C8948, kM0X0, 0x00,
           [] {
             set_reg(0x2100, 0x80);
             for (int i = 0; i < 0x220; i++) g_ram[0x0C00 + i] = (uint8_t)(i * 5 + 3);
             set_regs(0x6600, 0, 0x4444);
           }),
       [] {
         // The console core keeps the low table as words, so word i pairs bytes 2i and 2i + 1,
         // whose values are 10i + 3 and 10i + 8.
         for (int i = 0; i < 256; i++)
           ASSERT_EQ(ppu().oam[i], (uint16_t)((uint8_t)(i * 10 + 3) | (uint8_t)(i * 10 + 8) << 8)) << i;
         for (int i = 0; i < 32; i++) ASSERT_EQ(ppu().oam_hi[i], (uint8_t)((0x200 + i) * 5 + 3)) << i;
         EXPECT_EQ(g_cpu.db, 0x0C);
         EXPECT_EQ(g_cpu.flag_m, 1);
         // The set-up put $6600 into A. The high byte must survive, since the routine returns with
         // an 8-bit A.
         EXPECT_EQ(g_cpu.a, 0x6620);
         EXPECT_EQ(g_cpu.x, 0x0220);
         EXPECT_EQ(g_cpu.y, 0x4444);
       });
}

TEST(Unit0CUploads, TheFiveRowUploadWritesRowsApart) {
  // Both carry states must give the same result, so an incoming carry may not leak into the row
  // additions.
  for (uint8_t p : {kM1X0, (uint8_t)(kM1X0 | 0x01)}) {
    SCOPED_TRACE((int)p);
    // On entry A is the byte count of a row, X the VRAM word address and Y the source address; the
    // word at $0064 is the distance between source rows. In VRAM the rows are a fixed $80 words
    // apart.
    Scenario k = one("8B3C", 0x0C8B3C, p, 0x00, [] {
      vram_port(0x80);
      set_reg(0x4300, 0x01);
      set_reg(0x4301, 0x18);
      set_reg(0x4304, 0x7E);
      set_word(0x0064, 0x0100);
      // The i >> 8 term tells the rows apart. Without it the pattern would repeat every $100
      // bytes, which is exactly the row distance, and a source stuck on row 0 would pass. Row 1
      // starts with the bytes $01, $04, so its first word is $0401.
      for (int i = 0; i < 0x500; i++) g_ram[0x2000 + i] = (uint8_t)(i * 3 + (i >> 8));
      set_regs(0x0010, 0x1000, 0x2000);
    });
    k.d = 0x4300;
    both(k, [] {
      for (int row = 0; row < 5; row++)
        for (int w = 0; w < 8; w++) {
          int i = row * 0x100 + 2 * w;
          uint16_t want = (uint16_t)((uint8_t)(i * 3 + (i >> 8)) | (uint8_t)((i + 1) * 3 + ((i + 1) >> 8)) << 8);
          ASSERT_EQ(ppu().vram[0x1000 + 0x80 * row + w], want) << row << " " << w;
        }
      EXPECT_EQ(ppu().vram[0x1008], 0) << "n bytes a row";
      // Both pointers end one step past the fifth row: $1000 + 5 * $80 = $1280 and $2000 + 5 *
      // $100 = $2500.
      EXPECT_EQ(g_cpu.x, 0x1280);
      EXPECT_EQ(g_cpu.y, 0x2500);
      EXPECT_EQ(g_cpu.a, 0x1000);
      EXPECT_EQ(g_cpu.flag_z, 1);
      EXPECT_EQ(g_cpu.flag_n, 0);
    });
  }
}

TEST(Unit0CUploads, ThePaletteSetUpFillsThreeColourRuns) {
  both(one("8D7B", 0x0C8D7B, kM1X0, 0x00,
           [] {
             colour_block();
             set_reg(0x2100, 0x80);
             set_regs(0xAAAA, 0xBBBB, 0xCCCC);
           }),
       [] {
         for (int base : {0x00, 0x80, 0xC0})
           for (int i = 0; i < 17; i++) ASSERT_EQ(ppu().cgram[base + i], colour(i)) << base << " " << i;
         // These entries border the three runs. A run is 17 colours long, so $11, $91 and $D1 are
         // the first ones after a run, while $7F and $BF sit just before the second and third.
         for (int c : {0x11, 0x7F, 0x91, 0xBF, 0xD1}) EXPECT_EQ(ppu().cgram[c], 0) << c;
         EXPECT_EQ(word(0x0C00), 0x5555);
         EXPECT_EQ(ppu().vram_inc_on_high, 1);
       });
  // The routine for a single run, called directly: A gives the first CGRAM entry and Y comes back
  // unchanged. Unlike $0C:8224 it gets no DMA mode, target or bank from the set-up.
  Scenario k = one("8F98", 0x0C8F98, kM1X0, 0x00, [] {
    colour_block();
    set_reg(0x2100, 0x80);
    set_regs(0x0040, 0, 0x1234);
  });
  k.d = 0x4300;
  both(k, [] {
         for (int i = 0; i < 17; i++) ASSERT_EQ(ppu().cgram[0x40 + i], colour(i)) << i;
         EXPECT_EQ(ppu().cgram[0x3F], 0);
         EXPECT_EQ(ppu().cgram[0x51], 0);
         EXPECT_EQ(g_cpu.a & 0xFF, 0x01);
         EXPECT_EQ(g_cpu.x, 0x0022);
         EXPECT_EQ(g_cpu.y, 0x1234);
       });
}

TEST(Unit0CUploads, AGlyphIsItsSheetRowsInBitplaneZero) {
  // $1241 must draw the same glyph as $41, because the high byte of A is not part of the code. $00
  // and $FF are the two ends of the sheet.
  for (uint16_t a : {0x0000, 0x00FF, 0x0021, 0x0041, 0x1241}) {
    SCOPED_TRACE(a);
    both(one("8FF4", 0x0C8FF4, kM0X0, 0x00,
             [a] {
               glyph_sheet();
               vram_port(0x80);
               set_reg(0x2116, 0x00);
               set_reg(0x2117, 0x30);
               set_regs(a, 0x1357, 0x2468);
             }),
         [a] {
           expect_tile(0x3000, (uint8_t)a);
           EXPECT_EQ(g_cpu.x, 0x1357);
           EXPECT_EQ(g_cpu.y, 0x2468);
           EXPECT_EQ(word(0x0064), (a & 0xE0) << 4);
           // A finishes as the sheet offset moved on by eight rows of $40. For $41 that is $402 +
           // $200 = $602.
           EXPECT_EQ(g_cpu.a, glyph_offset((uint8_t)a) + 0x200);
           EXPECT_EQ(g_cpu.flag_c, 0);
         });
  }
  // One code from DB:X.
  both(one("8FE9", 0x0C8FE9, kM0X0, 0x00,
           [] {
             glyph_sheet();
             vram_port(0x80);
             set_reg(0x2117, 0x31);
             g_ram[0x0300] = 0x42;
             // A second code that must stay undrawn: Y = 1 asks for one character, and the check
             // finds the next tile at $3110 still empty.
             g_ram[0x0301] = 0x99;
             set_regs(0, 0x0300, 1);
           }),
       [] {
         expect_tile(0x3100, 0x42);
         EXPECT_EQ(ppu().vram[0x3110], 0) << "one tile only";
         EXPECT_EQ(g_cpu.x, 0x0301);
         EXPECT_EQ(g_cpu.y, 0x0000);
         EXPECT_EQ(g_cpu.flag_z, 1);
       });
}

TEST(Unit0CUploads, TheFixedTextLandsAtFourAddresses) {
  auto text = [](int i) { return (uint8_t)(i * 29 + 5); };
  both(one("8EA8", 0x0C8EA8, kM0X0, 0x0C,
           [text] {
             glyph_sheet();
             vram_port(0x80);
             // The four strings lie back to back, 8 + 16 + 16 + 15 = 55 codes. X must therefore
             // end at $8EDB + $37 = $8F12, just past the last one.
             for (int i = 0; i < 55; i++) set_rom(0x0C8EDB + (uint32_t)i, {text(i)});
           }),
       [text] {
         struct Run {
           uint16_t at;
           int first, n;
         } runs[] = {{0x4800, 0, 8}, {0x4A00, 8, 16}, {0x4C00, 24, 16}, {0x4E10, 40, 15}};
         for (const Run& r : runs)
           for (int i = 0; i < r.n; i++) expect_tile((uint16_t)(r.at + 16 * i), text(r.first + i));
         EXPECT_EQ(ppu().vram[0x4E00], 0) << "the fourth run starts one tile up";
         EXPECT_EQ(g_cpu.x, 0x8F12);
         EXPECT_EQ(g_cpu.y, 0x0000);
       });
}

TEST(Unit0CUploads, APlanarTileBecomesOneBytePixels) {
  // pixel is an independent table of expected results. It guards the bit arithmetic in the check
  // itself, and is null for the mixed tile, where the arithmetic stands alone.
  struct Case {
    const char* name;
    std::function<void(uint8_t*)> tile;
    std::function<uint8_t(int)> pixel;
  } cases[] = {
      {"zero", [](uint8_t*) {}, [](int) { return (uint8_t)0; }},
      {"plane 0", [](uint8_t* t) { for (int r = 0; r < 8; r++) t[2 * r] = 0xFF; },
       [](int) { return (uint8_t)0x11; }},
      {"all planes", [](uint8_t* t) { for (int i = 0; i < 32; i++) t[i] = 0xFF; },
       [](int) { return (uint8_t)0x1F; }},
      {"plane 3 row 0", [](uint8_t* t) { t[0x11] = 0x80; }, [](int i) { return (uint8_t)(i == 0 ? 0x18 : 0); }},
      {"mixed", [](uint8_t* t) { for (int i = 0; i < 32; i++) t[i] = (uint8_t)(0x35 * i + 0x17); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t tile[32] = {};
    c.tile(tile);
    Scenario k = one(std::string("9099 ") + c.name, 0x0C9099, kM0X0, 0x7E, [tile] {
      for (int i = 0; i < 32; i++) g_ram[0x1000 + i] = tile[i];
      // A non-zero filler, so that pixels of colour 0 have to be written and cannot pass by being
      // skipped.
      for (int i = 0; i < 64; i++) g_ram[0x14000 + i] = 0xEE;
      // The three bytes at $005F-$0061 form a long pointer to $7F:4000, which is g_ram[0x14000].
      set_word(0x005F, 0x4000);
      g_ram[0x0061] = 0x7F;
      set_regs(0, 0x1000, 0x5555);
    });
    both(k, [&] {
      for (int i = 0; i < 64; i++) {
        // Bit 7 is the leftmost pixel. Planes 0 and 1 alternate in the first 16 bytes of the tile,
        // planes 2 and 3 in the last 16.
        int r = i / 8, b = 7 - i % 8;
        int ci = (tile[2 * r] >> b & 1) | (tile[2 * r + 1] >> b & 1) << 1 | (tile[0x10 + 2 * r] >> b & 1) << 2 |
                 (tile[0x11 + 2 * r] >> b & 1) << 3;
        // Colour 0 stays 0; the others get $10 added. A pixel set in plane 3 alone is colour 8 and
        // becomes $18.
        uint8_t want = (uint8_t)(ci ? ci | 0x10 : 0);
        if (c.pixel) {
          ASSERT_EQ(want, c.pixel(i)) << "the case's own table at " << i;
        }
        ASSERT_EQ(g_ram[0x14000 + i], want) << i;
      }
      EXPECT_EQ(word(0x005F), 0x4040);
      EXPECT_EQ(word(0x0062), 0x0000);
      EXPECT_EQ(word(0x0064), 0x0000);
      EXPECT_EQ(g_cpu.x, 0x1020);
      EXPECT_EQ(g_cpu.a, 0x1020);
      EXPECT_EQ(g_cpu.y, 0x0000);
      EXPECT_EQ(g_cpu.p & 0x30, 0x00);
    });
  }
  // The destination wraps within its bank.
  both(one("9099 wrap", 0x0C9099, kM0X0, 0x7E,
           [] {
             for (int i = 0; i < 32; i++) g_ram[0x1000 + i] = 0xFF;
             // 64 pixels from $7F:FFE0 fill the last 32 bytes of the bank and go on at $7F:0000.
             // The bank byte must not be incremented.
             set_word(0x005F, 0xFFE0);
             g_ram[0x0061] = 0x7F;
             set_regs(0, 0x1000, 0);
           }),
       [] {
         for (uint32_t a = 0x1FFE0; a < 0x20000; a++) ASSERT_EQ(g_ram[a], 0x1F) << std::hex << a;
         for (uint32_t a = 0x10000; a < 0x10020; a++) ASSERT_EQ(g_ram[a], 0x1F) << std::hex << a;
         EXPECT_EQ(word(0x005F), 0x0020);
       });
}

TEST(Unit0CUploads, TheVramFillSetsFourThousandWords) {
  both(one("90F9", 0x0C90F9, kM1X0, 0x00,
           [] {
             // The fill word is stored low byte first, so $3C, $A5 reads back as $A53C. The fill
             // covers $1000 words, and its neighbours $5FFF and $7000 must stay zero.
             set_rom(0x0C9140, {0x3C, 0xA5});
             set_reg(0x2100, 0x80);
           }),
       [] {
         for (int w = 0x6000; w < 0x7000; w++) ASSERT_EQ(ppu().vram[w], 0xA53C) << std::hex << w;
         EXPECT_EQ(ppu().vram[0x5FFF], 0);
         EXPECT_EQ(ppu().vram[0x7000], 0);
         EXPECT_EQ(ppu().vram_addr, 0x7000);
       });
}

// ---------------------------------------------------------------- differential

void steps(std::vector<Scenario>& t) {
  for (uint8_t p : {kM1X0, (uint8_t)(kM1X0 | 0x09)}) {
    // Both additions overflow here: $FFF8 + $10 wraps Y, and $F8 + $10 wraps the CGRAM address.
    // The second value of p adds the carry and decimal flags.
    Scenario k = one("8224 7E p " + hex(p), 0x0C8224, p, 0x7E, [] { set_regs(0x00F8, 0, 0xFFF8); });
    // tier is the address at which the native code must hand over to the interpreter; -1 means
    // that it returns natively.
    k.tier = -1;
    t.push_back(k);
  }
  // The direct-page guards on both sides of $2000 (DB = $7E).
  for (auto [d, tier] : {std::pair<uint16_t, long>{0x1FFC, 0x0C822D}, {0x1FFD, 0x0C8228}, {0x0000, -1}}) {
    Scenario k = one("8224 d " + hex(d), 0x0C8224, kM1X0, 0x7E, [] { set_regs(0x10, 0, 0x1400); });
    // The words written at D + 2 and D + 5 must lie wholly below $2000. With $1FFC the first ends
    // at $1FFF and the second starts at $2001, so the hand-over comes at the second store. With
    // $1FFD the first word already reaches $2000.
    k.d = d;
    k.tier = tier;
    t.push_back(k);
  }
  Scenario k = one("8224 io", 0x0C8224, kM1X0, 0x00, [] { set_regs(0x10, 0, 0x1400); });
  k.d = 0x4300;
  k.tier = 0x0C8225;
  t.push_back(k);
  for (auto [db, tier] : {std::pair<uint8_t, long>{0x00, 0x0C894D}, {0x3F, 0x0C894D}, {0x7E, -1}}) {
    k = one("8948 db " + hex(db), 0x0C8948, kM0X0, db, [] { set_regs(0x1234, 0, 0); });
    k.tier = tier;
    t.push_back(k);
  }
  for (auto [db, d, tier] : {std::tuple<uint8_t, uint16_t, long>{0x00, 0x4300, 0x0C8B40},
                             {0x7E, 0x4300, 0x0C8B44},
                             {0x7E, 0x0000, -1}}) {
    k = one("8B3C db " + hex(db) + " d " + hex(d), 0x0C8B3C, kM1X0, db, [] {
      // The stride makes Y wrap in the first row ($FFF0 + $0123), while X reaches $FFC0 there and
      // wraps in the second.
      set_word(0x0064, 0x0123);
      set_regs(0x0008, 0xFF40, 0xFFF0);  // the carries between X and Y
    });
    k.d = d;
    k.tier = tier;
    t.push_back(k);
  }
  // Decimal mode changes the row sums: $2150 + $0150 gives $2300 instead of $22A0, so an addition
  // that ignored the flag would differ from the interpreter.
  k = one("8B3C BCD", 0x0C8B3C, (uint8_t)(kM1X0 | 0x08), 0x7E, [] {
    set_word(0x0064, 0x0150);
    set_regs(0x0004, 0x1000, 0x2000);
  });
  k.tier = -1;
  t.push_back(k);
}

void palettes(std::vector<Scenario>& t) {
  for (uint8_t db : {0x00, 0x7E}) {
    Scenario k = one("8D7B db " + hex(db), 0x0C8D7B, kM1X0, db, [] {
      colour_block();
      set_reg(0x2100, 0x80);
    });
    // With DB = $7E the entry's own absolute stores reach RAM, and the hand-over moves into the
    // palette routine at $8F9E, the same place as in the direct call below.
    k.tier = db == 0x00 ? 0x0C8D83 : 0x0C8F9E;
    t.push_back(k);
    k = one("8F98 db " + hex(db), 0x0C8F98, kM1X0, db, [] {
      colour_block();
      set_regs(0x0060, 0, 0);
    });
    k.d = 0x4300;
    k.tier = db == 0x00 ? 0x0C8F98 : 0x0C8F9E;
    t.push_back(k);
  }
}

void glyphs(std::vector<Scenario>& t) {
  for (uint8_t db : {0x00, 0x7E}) {
    Scenario k = one("8FF4 db " + hex(db), 0x0C8FF4, kM0X0, db, [] {
      glyph_sheet();
      set_regs(0x00E5, 0, 0);
    });
    k.tier = db == 0x00 ? 0x0C9012 : -1;
    t.push_back(k);
    k = one("8FE9 db " + hex(db), 0x0C8FE9, kM0X0, db, [] {
      glyph_sheet();
      for (int i = 0; i < 3; i++) g_ram[0x0300 + i] = (uint8_t)(0x31 * i + 2);
      set_regs(0, 0x0300, 3);
    });
    k.tier = db == 0x00 ? 0x0C9012 : -1;
    t.push_back(k);
  }
  // The code read on both sides of $2000 with DB = $00.
  for (auto [x, tier] : {std::pair<uint16_t, long>{0x1FFE, 0x0C9012}, {0x1FFF, 0x0C8FE9}}) {
    // The code is fetched as a 16-bit word. At $1FFE it ends at $1FFF, still in RAM, and the
    // hand-over waits for the VRAM write; at $1FFF its second byte is $2000 and the read itself
    // hands over.
    Scenario k = one("8FE9 x " + hex(x), 0x0C8FE9, kM0X0, 0x00, [x] {
      glyph_sheet();
      set_regs(0, x, 1);
    });
    k.tier = tier;
    t.push_back(k);
  }
  for (uint8_t db : {0x0C, 0x7E}) {
    Scenario k = one("8EA8 db " + hex(db), 0x0C8EA8, kM0X0, db, [] { glyph_sheet(); });
    k.tier = db == 0x0C ? 0x0C8EAB : -1;
    k.cuts_per_pc = 2;  // 55 codes of eight rows each
    t.push_back(k);
  }
}

void tiles(std::vector<Scenario>& t) {
  auto tile = [] {
    for (int i = 0; i < 32; i++) g_ram[0x1000 + i] = (uint8_t)(0x4B * i + 0x21);
  };
  Scenario k = one("9099", 0x0C9099, kM0X0, 0x7E, [tile] {
    tile();
    set_word(0x005F, 0x8000);
    g_ram[0x0061] = 0x7E;
    set_regs(0, 0x1000, 0);
  });
  k.tier = -1;
  k.cuts_per_pc = 2;
  t.push_back(k);
  // The pointer on both sides of $2000: the 64th byte decides.
  for (auto [ptr, tier] : {std::pair<uint16_t, long>{0x1FC0, -1}, {0x1FC1, 0x0C90BD}}) {
    // 64 bytes from $1FC0 end at $1FFF, inside the RAM mirror of bank $00. From $1FC1 the last one
    // falls on $2000, so the run must leave the native code.
    k = one("9099 ptr " + hex(ptr), 0x0C9099, kM0X0, 0x00, [tile, ptr] {
      tile();
      set_word(0x005F, ptr);
      g_ram[0x0061] = 0x00;
      set_regs(0, 0x1000, 0);
    });
    k.tier = tier;
    k.cuts_per_pc = 1;
    t.push_back(k);
  }
  k = one("8FB4", 0x0C8FB4, kM0X0, 0x7E, [tile] {
    tile();
    set_regs(0, 0x1000, 0);
  });
  k.tier = 0x0C8FD4;
  t.push_back(k);
  for (auto [db, tier] : {std::pair<uint8_t, long>{0x00, 0x0C90F9}, {0x80, 0x0C90F9}, {0x7E, -1}}) {
    // Bank $80 shows the same registers as bank $00 and must hand over at the same address, while
    // in $7E the stores reach plain RAM.
    k = one("90F9 db " + hex(db), 0x0C90F9, kM1X0, db, [] { set_regs(0x4400, 0, 0); });
    k.tier = tier;
    t.push_back(k);
  }
}

TEST(Unit0CUploads, StepsAndUploadsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  steps(t);
  palettes(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit0CUploads, GlyphsAndTilesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  glyphs(t);
  tiles(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

}  // namespace
