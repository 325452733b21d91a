// The field-scene routines of $0B:8000-$8658 on the console core
// (tests/game/harness.h over SnesInit): the multiplications and the screen
// registers reach the console's hardware when DB maps I/O and the native code
// hands over; with DB = $7E the same addresses are plain work RAM and the
// routines run natively. The results are asserted on the machine the runs
// leave, run without a bounce owner and with one.
#include <gtest/gtest.h>

#include <utility>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "tests/game/bank_0B/unit_0B_field_world.h"

namespace {

using namespace field0b;


// Each value test works the same way: one() packs an entry point, call kind, DB and set-up lambda
// into a scenario, and both() runs it without and with a bounce owner, then applies the check to
// what the run leaves. Selectors 3 and $FF expect the same pair, so a selector past the listed
// ones takes the last set. A must end as $0A, the value left in $0505.
TEST(Unit0BField, BlockSetUpsStoreTheirValuesInOrder) {
  struct Case {
    uint8_t v, b7, b6;
  } cases[] = {{0, 0xA1, 0x1F}, {1, 0xB6, 0x1B}, {2, 0x5F, 0x1F}, {3, 0x4A, 0x1B}, {0xFF, 0x4A, 0x1B}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    both(one("8000", 0x0B8000, true, 0x7E, [c] { g_ram[0x0E8B] = c.v; }), [c] {
      EXPECT_EQ(g_ram[0x0507], c.b7);
      EXPECT_EQ(g_ram[0x0506], c.b6);
      EXPECT_EQ(g_ram[0x0505], 0x0A);
      EXPECT_EQ(g_cpu.a & 0xFF, 0x0A);
    });
  }
  // $0E8B = 4 reads the second table's first byte, $193F = 5 the code at $8149.
  both(one("8121", 0x0B8121, true, 0x7E,
           [] {
             // Nine bytes fill $8140-$8148 and stop just short of $8149. The second index reaches
             // $8144 + 5 = $8149, so a longer fill would overwrite the opcode byte that the $9C
             // check relies on.
             rom_fill(0x0B8140, 9, 0xE1);
             g_ram[0x0E8B] = 4;
             g_ram[0x193F] = 5;
             // The high byte of A starts as $FF so that the final A = $0007 shows it was cleared.
             set_regs(0xFF00, 0, 0);
           }),
       [] {
         EXPECT_EQ(g_ram[0x0507], *machine_rom(0x0B8144));
         EXPECT_EQ(g_ram[0x0506], 0x9C) << "the first byte of $8149 (STZ abs)";
         EXPECT_EQ(g_ram[0x0505], 0x07);
         EXPECT_EQ(g_cpu.a, 0x0007);
         EXPECT_EQ(g_cpu.x, 0x0005);
       });
}

TEST(Unit0BField, TheHeaderLoadFollowsThePendingNumberAndTheFlags) {
  // Pending scene non-zero: nothing of the default branch.
  both(one("pending", 0x0B8149, true, 0x00, [] { header_world(0x05, false, 0x02, 0x03, 0xE0, 0xA0); }), [] {
    EXPECT_EQ(g_ram[0x0EC6], 0x04) << "flags untouched";
    EXPECT_EQ(g_ram[0x1A5B], 0x77);
    EXPECT_EQ(g_ram[0x0E8B], 0x09);
    // The word comes from $19F1, which flags_world() seeds with $2468.
    EXPECT_EQ(word(0x0E89), 0x2468);
    EXPECT_EQ(g_ram[0x0E91], 0x05);
    // Scene 5's header offset is $0100 + 8 * 5 = $0128, as header() lays it out.
    EXPECT_EQ(word(0x19B5), 0x0128);
    EXPECT_EQ(g_ram[0x1910], 0x85);
    // Record 2 times ten bytes per record gives 20, the offset of the copy checked next.
    EXPECT_EQ(word(0x19B7), 20);
    for (int i = 0; i < 10; i++) EXPECT_EQ(g_ram[0x1918 + i], *machine_rom(0x0B8CD9 + 20 + i)) << i;
    // Word index 3 selects $8892 + 2 * 3 = $8898.
    EXPECT_EQ(word(0x19B9), *machine_rom(0x0B8898) | *machine_rom(0x0B8899) << 8);
    // $3D combines the top three bits of header bytes 5 and 6: $E0 gives 7, $A0 gives 5, and 7 * 8
    // + 5 = $3D.
    EXPECT_EQ(g_ram[0x1A55], 0x3D);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x3D);
    EXPECT_EQ(g_cpu.y, 0x000A);
    EXPECT_EQ(g_cpu.x, word(0x19B9));
    EXPECT_EQ(g_ram[0x19A5], 0x80);
    EXPECT_EQ(g_ram[0x1A45], 0x01);
  });
  // Zero with $F3 set: $F2 cleared, default word, scene 0, work areas kept.
  both(one("f3 set", 0x0B8149, true, 0x00, [] { header_world(0x00, true, 0x80, 0xFF, 0, 0); }), [] {
    // The byte starts as $0C, with $F2 in bit 2 and $F3 in bit 3; clearing $F2 alone leaves $08.
    EXPECT_EQ(g_ram[0x0EC6], 0x08);
    EXPECT_EQ(g_ram[0x1A5B], 0x00);
    // $0E88 = 3 picks the third word after the table's start: $F7C3 + 2 * 3 = $F7C9.
    EXPECT_EQ(word(0x0E89), *machine_rom(0x07F7C9) | *machine_rom(0x07F7CA) << 8);
    EXPECT_EQ(g_ram[0x0E8B], 0x09);
    EXPECT_EQ(g_ram[0x1910], 0x80) << "scene 0's header";
    // Record $80 counts as -128, and -128 * 10 = -1280 = $FB00. Added to $8CD9 this carries past
    // the end of bank $0B, which is why the record is then expected at $0C:87D9.
    EXPECT_EQ(word(0x19B7), 0xFB00);
    EXPECT_EQ(g_ram[0x1918], *machine_rom(0x0C87D9)) << "record from bank $0C";
    // Word index $FF yields $FFFF rather than a word of the table at $8892.
    EXPECT_EQ(word(0x19B9), 0xFFFF);
    EXPECT_EQ(g_ram[0x0EC8], 0x5A);
  });
  // Zero with $F3 clear: the work areas too, $0F18-$0F27 kept.
  both(one("f3 clear", 0x0B8149, true, 0x7E,
           [] {
             header_world(0x00, false, 0x01, 0x00, 0, 0);
             // With DB = $7E the product registers at $2134 are work RAM and nothing multiplies,
             // so the set-up supplies record 1 * 10 itself.
             set_word(0x2134, 10);
           }),
       [] {
         EXPECT_EQ(g_ram[0x0E8B], 0x02);
         for (uint32_t a = 0x0EC8; a < 0x0F48; a++) {
           if (a < 0x0F18 || a > 0x0F27) {
             ASSERT_EQ(g_ram[a], 0) << std::hex << a;
           }
         }
         // The kept bytes can be tested against zero because the fill pattern, $5A plus 13 per
         // byte, holds no zero in this range.
         for (uint32_t a = 0x0F18; a < 0x0F28; a++) EXPECT_NE(g_ram[a], 0) << std::hex << a;
         EXPECT_EQ(word(0x19B7), 10);
       });
}

TEST(Unit0BField, TheDisplayLoadPicksEntryGroupAndTriple) {
  // k = 0: defaults only.
  both(one("k 0", 0x0B8223, true, 0x01, [] { display_world(0, 0, 0); }), [] {
    for (int i = 0; i < 11; i++) EXPECT_EQ(g_ram[0x1A4A + i], *machine_rom(0x0B8296 + i)) << i;
    EXPECT_EQ(word(0x190C), 0);
    EXPECT_EQ(word(0x190E), 0);
    EXPECT_EQ(g_ram[0x1A55], 0);
    EXPECT_EQ(g_cpu.a, 0x0000);
    EXPECT_EQ(g_cpu.x, 0x000B);
    EXPECT_EQ(g_cpu.db, 0x01);
  });
  struct Case {
    // The entry lies at $844F + 4 * (k - 1), with the offset cut to eight bits. So k = $41 gives 4
    // * 64 = 256, which wraps to the first entry, and k = $80 gives $1FC, cut to $FC, hence $854B.
    // k = 36 is the last entry before the group table at $84DF.
    uint8_t k;
    uint32_t entry;
    uint8_t byte0, o;
  } cases[] = {{1, 0x0B844F, 0x25, 3}, {36, 0x0B84DB, 0x12, 0}, {0x41, 0x0B844F, 0x34, 6}, {0x80, 0x0B854B, 0x00, 9},
               {2, 0x0B8453, 0xFF, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    both(one("k", 0x0B8223, true, 0x7E, [c] { display_world(c.k, c.byte0, c.o); }), [c] {
      // This checks the case table itself: the address written in the case must be where
      // display_world() put the entry.
      EXPECT_EQ(*machine_rom(c.entry + 1), 0xB1);
      EXPECT_EQ(g_ram[0x1A55], 0xB1);
      EXPECT_EQ(g_ram[0x1A56], 0xB2);
      EXPECT_EQ(g_ram[0x1A57], 0xB3);
      // Byte 0 holds two fields: bits 0-2 go to $1A4C and bits 4-6 number the group. $34 therefore
      // means value 4 and group 3, at $84DF + 4 * 3.
      EXPECT_EQ(g_ram[0x1A4C], c.byte0 & 7);
      EXPECT_EQ(g_ram[0x1A50], 0xC0);
      EXPECT_EQ(g_ram[0x1A51], 0xC1);
      EXPECT_EQ(g_ram[0x1A4F], 0xC3);
      // The group's third byte is not stored as a parameter; it is the offset of the triple from
      // $829E and remains in X.
      for (int i = 0; i < 3; i++) EXPECT_EQ(g_ram[0x1A52 + i], *machine_rom(0x0B829E + c.o + i)) << i;
      EXPECT_EQ(g_ram[0x1A4E], 0x17);
      EXPECT_EQ(g_ram[0x1A4A], *machine_rom(0x0B8296));
      EXPECT_EQ(g_cpu.a, 0x0017);
      EXPECT_EQ(g_cpu.x, c.o);
      EXPECT_EQ(g_cpu.db, 0x7E);
    });
  }
  // Group 7 lies at $84FB.
  both(one("group 7", 0x0B8223, true, 0x7E, [] { display_world(3, 0xFF, 0); }), [] {
    EXPECT_EQ(g_ram[0x1A4C], 0x07);
    EXPECT_EQ(g_ram[0x1A50], *machine_rom(0x0B84FB));
  });
}

TEST(Unit0BField, TheCellLookUpRecordsTheCellAndAdvancesMarkedOnes) {
  struct Case {
    const char* name;
    // The map index is (pos AND $3F) + (pos >> 8) * w. For $0305 with w = $20 that is 5 + 3 * $20
    // = $65; $03C5 gives the same index because the top two bits of its low byte are masked off.
    uint16_t pos;
    uint8_t w, cell;
    uint16_t word0;
    uint8_t e8d, db;
    uint16_t index;
    // Bit 7 of the resulting cell adds 8 to the low nibble, as the first two cases show. In these
    // cases record 0 goes with a nibble whose low two bits are 01, and record 1 with the others.
    uint8_t cell_after, low_nibble, record;
  } cases[] = {
      {"0305", 0x0305, 0x20, 0x05, 0x000A, 1, 0x00, 0x0065, 0x05, 0x1, 0},
      {"03C5 bit 7", 0x03C5, 0x20, 0x85, 0x000A, 1, 0x7E, 0x0065, 0x85, 0x9, 0},
      {"e8d zero", 0x0305, 0x20, 0x05, 0x000A, 0, 0x00, 0x0065, 0x05, 0x2, 1},
      {"low 01", 0x0305, 0x20, 0x05, 0x0001, 0, 0x7E, 0x0065, 0x05, 0x1, 0},
      {"w 0", 0x0712, 0x00, 0x11, 0x0003, 0, 0x00, 0x0012, 0x11, 0x3, 1},
      {"advances", 0x0102, 0x10, 0x7F, 0xC00B, 1, 0x00, 0x0012, 0x80, 0xC, 1},
      {"ff wraps", 0x0102, 0x10, 0xFF, 0xC00B, 1, 0x00, 0x0012, 0x00, 0x4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    both(one("82AA", 0x0B82AA, true, c.db,
             [c] {
               cell_world(c.pos, c.w, c.cell, c.word0, c.e8d);
               // This must follow cell_world(), which rewrites all 128 property words. It gives
               // the next code a recognisable word, so an advanced cell shows that its property
               // was looked up again; $7F and $FF both advance to code 0.
               set_word(kProps + 2 * ((c.cell + 1) & 0x7F), 0x8004);
               g_ram[0x1910] = c.db ? 0x80 : 0x00;
               // For DB = $7E this stands for the hardware product, since $4216 is then plain work
               // RAM. With DB = $00 the routine reads the console's multiplier instead.
               set_word(0x4216, (uint16_t)((c.pos >> 8) * c.w));
             }),
         [c] {
           EXPECT_EQ(g_ram[kMap + c.index], c.cell_after);
           EXPECT_EQ(g_ram[0x19D3], c.cell_after);
           EXPECT_EQ(word(0x19CB), word(kProps + 2 * (c.cell_after & 0x7F)));
           // The high nibble $A is left from the seeded $A7, so just the low nibble may change.
           EXPECT_EQ(g_ram[0x19B4], 0xA0 | c.low_nibble);
           for (int i = 0; i < 10; i++) EXPECT_EQ(g_ram[0x1993 + i], *machine_rom(0x0B8324 + 10 * c.record + i));
           EXPECT_EQ(word(0x19B2), c.db ? 0x0E0E : 0x0E06);
           EXPECT_EQ(g_cpu.x, word(0x19B2));
           EXPECT_EQ(g_cpu.y, 0x000A);
           EXPECT_EQ(g_cpu.a >> 8, c.cell_after) << "the cell byte in B";
         });
  }
  // The subroutine alone: cell $85's property word comes from $7F:D17E.
  both(one("8338", 0x0B8338, false, 0x00, [] { cell_world(0x0305, 0x20, 0x85, 0x1234, 0); }), [] {
    EXPECT_EQ(g_cpu.y, 0x0065);
    EXPECT_EQ(g_cpu.x, 0x1234);
    // A pairs the high byte of the property word, $12, with the unmasked cell byte $85.
    EXPECT_EQ(g_cpu.a, 0x1285);
    EXPECT_EQ(g_cpu.flag_c, 0);
  });
}

TEST(Unit0BField, TheBlockCopiesMoveWhatTheirSetUpsChose) {
  // $836A: record n of size $12 at $9100 + $12 n, moved to $7E:CEF4 (the
  // stand-in move copies bank $00 to bank $7E).
  for (uint8_t n : {0x25, 0xF0}) {
    SCOPED_TRACE(n);
    both(one("836A", 0x0B836A, true, 0x7E,
             [n] {
               // The routine's own size and base words are replaced too, so the expected source
               // depends on these values: n = $25 uses its low nibble 5 and reads from $9100 + $12
               // * 5 = $915A.
               rom_word(0x0B83AC, 0x0012);
               rom_word(0x0B83B2, 0x9100);
               g_ram[0x1918] = n;
             }),
         [n] {
           uint16_t src = (uint16_t)(0x9100 + 0x12 * (n & 0x0F));
           for (int i = 0; i < 0x12; i++) ASSERT_EQ(g_ram[0xCEF4 + i], *machine_rom((uint32_t)(src + i))) << i;
           // The byte after the block must still be zero, which catches a move that runs one byte
           // too long.
           EXPECT_EQ(g_ram[0xCEF4 + 0x12], 0);
           EXPECT_EQ(g_cpu.db, 0x7E);
         });
  }
  // The source is $8000 + $80 * n, so $18 gives $8C00 and $FF gives $FF80. $19 is the exception:
  // the formula would give $8C80, but $D984 is expected, and its neighbours $18 and $1A pin the
  // special case to that one number.
  struct Case {
    uint8_t n;
    uint16_t src;
  } cases[] = {{0x19, 0xD984}, {0x00, 0x8000}, {0x18, 0x8C00}, {0x1A, 0x8D00}, {0xFF, 0xFF80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    both(one("83B8", 0x0B83B8, true, 0x00, [c] { g_ram[0x1919] = c.n; }), [c] {
      for (int i = 0; i < 128; i++) ASSERT_EQ(g_ram[0xC588 + i], *machine_rom(c.src + (uint32_t)i)) << i;
      // A block move leaves DB at its destination bank, so finding $00 here shows that the
      // caller's DB was restored.
      EXPECT_EQ(g_cpu.db, 0x00);
    });
  }
  both(one("83F2", 0x0B83F2, true, 0x00, [] {}), [] {
    for (int i = 0; i < 16; i++) ASSERT_EQ(g_ram[0xC568 + i], *machine_rom(0x00D824 + (uint32_t)i)) << i;
  });
}

// A deadline right after the push of $83F2 yields at $83F3 with the byte on
// the stack; the interpreter then finishes the copy.
TEST(Unit0BField, ADeadlineAfterThePushYieldsAtTheNextInstruction) {
  // DB = $5A is an arbitrary marker that makes the pushed byte recognisable on the stack.
  Scenario k = one("83F2", 0x0B83F2, true, 0x5A, [] {});
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, 0x0B83F3, &at), 0x0B83F3u);
  EXPECT_EQ(at.s, k.s - 4) << "the JSL's three bytes and DB";
  // The JSL's return address fills S, S - 1 and S - 2, so the pushed DB lies at S - 3.
  EXPECT_EQ(g_ram[(uint16_t)(k.s - 3)], 0x5A) << "DB pushed";
  EXPECT_EQ(at.flag_m, 1);
  for (int i = 0; i < 16; i++) ASSERT_EQ(g_ram[0xC568 + i], *machine_rom(0x00D824 + (uint32_t)i)) << i;
}

TEST(Unit0BField, TheScreenRegistersReachThePpu) {
  struct Case {
    // Bit 4 is added to the base value when bits 4-6 of cb are all set: $70 and $F0 turn $21 into
    // $31, while $60, $30 and $50 each lack one bit and leave it alone. A base of $35 already has
    // the bit and stays the same.
    uint8_t cb, base, want;
  } cases[] = {{0x70, 0x21, 0x31}, {0xF0, 0x21, 0x31}, {0x60, 0x21, 0x21},
               {0x30, 0x21, 0x21}, {0x50, 0x21, 0x21}, {0x70, 0x35, 0x35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cb);
    both(one("841D", 0x0B841D, true, 0x00,
             [c] {
               g_ram[0x1A4D] = 0x4B;
               g_ram[0x1A4E] = 0x17;
               g_ram[0x1A4F] = 0x02;
               g_ram[0x1A50] = 0x02;
               g_ram[0x1A51] = c.base;
               // This byte follows the base value in memory and shows up as the high byte of Y
               // when Y is loaded from $1A51 as a word.
               g_ram[0x1A52] = 0x9C;
               g_ram[0x19CB] = c.cb;
               set_regs(0x5500, 0, 0);
             }),
         [c] {
           const Ppu* p = g_snes->ppu;
           EXPECT_EQ(p->r.bgsc[0], 0x41);
           EXPECT_EQ(p->r.bgsc[1], 0x4B);
           EXPECT_EQ(p->r.tm, 0x17);
           EXPECT_EQ(p->r.ts, 0x02);
           EXPECT_EQ(p->r.cgwsel, 0x02);
           EXPECT_EQ(p->r.cgadsub, c.want);
           EXPECT_EQ(g_cpu.a, 0x5500 | c.want);
           // Y tells the two paths apart: with the bit added it equals the final A, otherwise it
           // still holds the word read from $1A51, such as $9C21.
           EXPECT_EQ(g_cpu.y, (c.cb & 0x70) == 0x70 ? 0x5500 | c.want : 0x9C00 | c.base);
         });
  }
  // $862E then $841D with DB = $7E: BG2SC's value $4B lands at $7E:2108.
  both(one("862E", 0x0B862E, false, 0x7E, [] { g_ram[0x1A4D] = 0x00; }),
       [] { EXPECT_EQ(g_ram[0x1A4D], 0x4B); });
  both(one("841D plain", 0x0B841D, true, 0x7E, [] { g_ram[0x1A4D] = 0x4B; }), [] {
    EXPECT_EQ(g_ram[0x2107], 0x41);
    EXPECT_EQ(g_ram[0x2108], 0x4B);
  });
}

TEST(Unit0BField, TheWordPairFollowsBitsZeroAndOne) {
  // Bits 2-7 of the selector are ignored: $07 picks pair 3 and $FC picks pair 0.
  for (auto [v, i] : {std::pair<uint8_t, int>{0x07, 3}, {0xFC, 0}, {0x01, 1}}) {
    SCOPED_TRACE(v);
    both(one("8634", 0x0B8634, false, 0x7E,
             [v] {
               // Sixteen bytes make four entries of two words each, enough for every value of the
               // two selector bits.
               rom_fill(0x0B8659, 16, 0x35);
               g_ram[0x1A56] = 0x9E;
               g_ram[0x1A57] = v;
             }),
         [i] {
           uint32_t e = 0x0B8659 + 4 * (uint32_t)i;
           EXPECT_EQ(word(0x190C), *machine_rom(e) | *machine_rom(e + 1) << 8);
           EXPECT_EQ(word(0x190E), *machine_rom(e + 2) | *machine_rom(e + 3) << 8);
           EXPECT_EQ(g_ram[0x1A58], 0x9E);
           EXPECT_EQ(g_ram[0x1A59], 0x9E);
           EXPECT_EQ(g_cpu.x, 4 * i);
           EXPECT_EQ(g_cpu.flag_m, 1);
         });
  }
}

}  // namespace
