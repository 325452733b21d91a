// The field set-up sequences $01:A3F0/$A404 with the bank-$7F clear $A423,
// the batch copy $A5AA, the object list load $A692 and the record build
// $A6F2/$A6FC on the console core (tests/game/harness.h over SnesInit),
// entered from a JSR caller in bank $01. The object list (bank $07), the
// object type table (bank $0B) and the game flags are written by the tests;
// the placement test ($B078), the list read ($90DD), the override search
// ($E1D3), the passes of unit $A800 and the block moves are the program's
// and the listing's. Values are asserted on the machine both native runs
// leave; the differential tables compare native and interpreted runs at
// every boundary with DB $01 and $7E.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace {

using namespace unit01;

constexpr uint16_t kTable = 0x1A72;  // the object record table
constexpr uint16_t kList = 0x0100;   // [$19B5]: the list at $07:B113
constexpr uint32_t kListRom = 0x07B013 + kList;

// List byte i (the cursor is 8 bits).
void list_byte(uint32_t i, uint8_t v) { set_rom(kListRom + (i & 0xFF), {v}); }

// An entry of class 0: placed when game flag `flag` is set (flag 2 is set,
// flag 1 clear).
struct Entry {
  uint8_t flag, b1, b2, b3, b4, b5, b6;
};
constexpr uint8_t kPlaced = 2, kFailed = 1;

void put_entry(uint32_t at, const Entry& e) {
  const uint8_t b[7] = {e.flag, e.b1, e.b2, e.b3, e.b4, e.b5, e.b6};
  for (uint32_t k = 0; k < 7; k++) list_byte(at + k, b[k]);
}

void world() {
  set_word(0x19B5, kList);
  g_ram[0x0EA8] = 0x04;  // flag 2 set, flag 1 clear
  for (int t = 0; t < 128; t++) set_rom(0x0B87E4 + 2 * (uint32_t)t, {(uint8_t)(0x40 | (t & 0x3F)), (uint8_t)(0x80 + t)});
  // The override table: entries of tag 0 (the search stops at the first),
  // keys from $E0 on.
  for (uint32_t i = 0; i < 32; i += 4) {
    g_ram[0x0F28 + i] = 0x00;
    g_ram[0x0F29 + i] = (uint8_t)(0xE0 + i);
  }
  g_ram[0x0E91] = 0x09;
}

uint32_t rec(int n, uint8_t off) { return kTable + 26 * (uint32_t)n + off; }

// ---------------------------------------------------------------- $A692

Scenario load(const std::string& what, const std::vector<Entry>& entries, uint8_t p, uint8_t db,
              std::function<void()> more = nullptr) {
  Scenario k = scenario("A692 " + what + " db " + hex(db), 0x01A692, false, p, db, nullptr, [entries, more] {
    world();
    for (uint32_t i = kTable; i < 0x1CAF; i++) g_ram[i] = 0x5A;  // the clear zeroes these
    for (size_t n = 0; n < entries.size(); n++) put_entry(8 + 7 * (uint32_t)n, entries[n]);
    list_byte(8 + 7 * (uint32_t)entries.size(), 0xFF);
    if (more) more();
    set_word(0x1939, 0x4444);
  });
  k.d = 0x0123;
  return k;
}

TEST(Unit01_A000ObjectsConsole, AnEmptyListLeavesTheTableClear) {
  both(load("empty", {}, kM1X0, 0x7E), [] {
    EXPECT_EQ(word(0x1939), 0x0000);
    EXPECT_EQ(g_ram[0x193B], 0x00);
    EXPECT_EQ(g_ram[0x1935], 0x08);
    for (uint32_t i = kTable; i < 0x1CAF; i++) ASSERT_EQ(g_ram[i], 0x00) << std::hex << i;
    EXPECT_EQ(g_cpu.d, 0x0123);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
}

TEST(Unit01_A000ObjectsConsole, EntriesThatFailAreSteppedOver) {
  const Entry fail = {kFailed, 0x11, 0x05, 0x06, 0x00, 0x00, 0x00};
  both(load("fail", {fail, fail, fail}, kM1X0, 0x7E), [] {
    EXPECT_EQ(word(0x1939), 0x0000);
    EXPECT_EQ(g_ram[0x193B], 0x03);
    EXPECT_EQ(g_ram[0x1935], 8 + 7 * 3);
    for (uint32_t i = kTable; i < 0x1CAF; i++) ASSERT_EQ(g_ram[i], 0x00) << std::hex << i;
  });
}

TEST(Unit01_A000ObjectsConsole, PlacedEntriesFillTheRecordsInOrder) {
  const std::vector<Entry> list = {{kFailed, 0x11, 0x05, 0x06, 0x00, 0x00, 0x00},
                                   {kPlaced, 0x21, 0x07, 0x08, 0x23, 0x09, 0x05},
                                   {kPlaced, 0x31, 0x0A, 0x4B, 0x41, 0x12, 0x81}};
  for (uint8_t p : {kM1X0, kM0X0})
    both(load("placed " + hex(p), list, p, 0x7E), [] {
      EXPECT_EQ(word(0x1939), 52);
      EXPECT_EQ(g_ram[0x193B], 3);
      EXPECT_EQ(g_ram[0x1935], 8 + 21);
      // Entry 1 in record 0, entry 2 in record 1.
      EXPECT_EQ(g_ram[rec(0, 0x19)], 1);
      EXPECT_EQ(g_ram[rec(0, 0x0F)], 0x21);
      EXPECT_EQ(g_ram[rec(1, 0x19)], 2);
      EXPECT_EQ(g_ram[rec(1, 0x0F)], 0x31);
      EXPECT_EQ(g_ram[rec(1, 0x0B)], 0x0B);
      EXPECT_EQ(g_ram[rec(1, 0x0C)], 0x0A);
      for (int n = 0; n < 2; n++)
        for (uint8_t w : {0x03, 0x05, 0x07}) EXPECT_EQ(word(rec(n, w)), word(rec(n, 0x01))) << n << " " << (int)w;
      EXPECT_EQ(word(rec(0, 0x01)), 0x0214);  // palette 1, tile base 5 x 4
      EXPECT_EQ(g_ram[rec(2, 0x19)], 0x00);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.d, 0x0123);
    });
}

// Entry 35 begins at list byte 253 and runs on into bytes 0-3; entry 36
// begins at byte 4.
TEST(Unit01_A000ObjectsConsole, TheListCursorWrapsAtEightBits) {
  Scenario k = load("wrap", {}, kM1X0, 0x7E, [] {
    const Entry fail = {kFailed, 0x11, 0x05, 0x06, 0x00, 0x00, 0x00};
    for (uint32_t n = 0; n < 37; n++) put_entry(8 + 7 * n, fail);
    put_entry(253, {kPlaced, 0x35, 0x0C, 0x0D, 0x00, 0x00, 0x01});
    list_byte(8 + 7 * 37, 0xFF);  // byte 11
  });
  both(k, [] {
    EXPECT_EQ(g_ram[0x193B], 37);
    EXPECT_EQ(g_ram[0x1935], 11);
    EXPECT_EQ(word(0x1939), 26);
    EXPECT_EQ(g_ram[rec(0, 0x19)], 35);
    EXPECT_EQ(g_ram[rec(0, 0x0F)], 0x35);
    EXPECT_EQ(g_ram[rec(0, 0x0C)], 0x0C);
    EXPECT_EQ(g_ram[rec(0, 0x0B)], 0x0D);
    EXPECT_EQ(word(rec(0, 0x11)), 0x0004);
  });
}

// ---------------------------------------------------------------- $A6F2 / $A6FC

constexpr uint8_t kCursor = 0x20;

struct Fill {
  Entry e;
  uint8_t turn = 0;      // [$1948]
  uint8_t cursor = kCursor;
  uint8_t number = 0x05;  // [$193B]
  uint8_t old01 = 0, old0D = 0;
};

Scenario fill(const std::string& what, uint32_t entry, const Fill& f, uint8_t db, std::function<void()> more = nullptr) {
  Scenario k = scenario(hex(entry) + " " + what + " db " + hex(db), entry, false, kM1X0, db, nullptr, [f, more] {
    world();
    for (uint32_t i = 0; i < 26; i++) g_ram[rec(1, (uint8_t)i)] = 0xC3;
    g_ram[rec(1, 0x01)] = f.old01;
    g_ram[rec(1, 0x0D)] = f.old0D;
    g_ram[0x1935] = f.cursor;
    g_ram[0x193B] = f.number;
    g_ram[0x1948] = f.turn;
    set_word(0x1939, 26);
    put_entry(f.cursor, f.e);
    if (more) more();
    set_regs(0x7700, 0x8888, 0x9999);
  });
  k.d = kTable;
  return k;
}

TEST(Unit01_A000ObjectsConsole, AnEntryThatFailsTheTestIsNotBuilt) {
  Fill f;
  f.e = {kFailed, 0x11, 0x05, 0x06, 0x00, 0x00, 0x00};
  f.turn = 0x01;
  both(fill("fail", 0x01A6F2, f, 0x7E), [] {
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_ram[0x1948], 0x00);
    EXPECT_EQ(g_ram[0x1935], kCursor);
    for (uint32_t i = 2; i < 26; i++)
      if (i != 0x0D) { EXPECT_EQ(g_ram[rec(1, (uint8_t)i)], 0xC3) << i; }
  });
}

TEST(Unit01_A000ObjectsConsole, TheRecordTakesTheEntrysBytes) {
  Fill f;
  f.e = {kPlaced, 0x5A, 0xC7, 0xC9, 0xBF, 0xFD, 0xFF};  // type 127, direction 3
  f.old01 = 0x02;
  f.old0D = 0x40;
  for (uint32_t entry : {0x01A6F2u, 0x01A6FCu})
    both(fill("bytes " + hex(entry), entry, f, 0x7E), [] {
      EXPECT_EQ(g_cpu.flag_c, 0);
      EXPECT_EQ(g_ram[rec(1, 0x00)], 0x00);
      EXPECT_EQ(g_ram[rec(1, 0x19)], 0x05);
      EXPECT_EQ(g_ram[rec(1, 0x0F)], 0x5A);
      EXPECT_EQ(g_ram[rec(1, 0x0C)], 0x07);
      EXPECT_EQ(g_ram[rec(1, 0x0B)], 0x09);
      // Direction 3, speed class of type 127, level 5.
      EXPECT_EQ(g_ram[rec(1, 0x0E)], 0x30 | 0x40 | 0x05);
      EXPECT_EQ(g_ram[rec(1, 0x10)], 0x3F);
      EXPECT_EQ(g_ram[rec(1, 0x18)], 0x80 + 127);
      EXPECT_EQ(g_ram[0x192B], 0xFF);
      // +$0D ORed: the old $40, b5's top bits and b6's bit 7.
      EXPECT_EQ(g_ram[rec(1, 0x0D)], 0x40 | 0x1F | 0x20);
      EXPECT_EQ(word(rec(1, 0x11)), 0x01FC);
      EXPECT_EQ(word(rec(1, 0x01)), (uint16_t)(0x0A02 | 0x01FC));  // palette 5 and tile bit 8
      for (uint8_t w : {0x04, 0x06, 0x08}) EXPECT_EQ(g_ram[rec(1, w)], 0x0A);
      for (uint8_t w : {0x03, 0x05, 0x07, 0x09, 0x0A, 0x13, 0x17}) EXPECT_EQ(g_ram[rec(1, w)], 0xC3) << (int)w;
      EXPECT_EQ(g_ram[0x1935], kCursor + 7);
      EXPECT_EQ(g_cpu.x, 26);
      EXPECT_EQ(g_cpu.y, 0x9999);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
}

TEST(Unit01_A000ObjectsConsole, TheDirectionTurnsWhileTheFlagIsSet) {
  for (uint8_t turn : {0, 1}) {
    Fill f;
    f.e = {kPlaced, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00};
    f.turn = turn;
    both(fill("turn " + hex(turn), 0x01A6FC, f, 0x7E), [turn] {
      EXPECT_EQ(g_ram[rec(1, 0x0E)] & 0x30, turn ? 0x00 : 0x30);
      EXPECT_EQ(g_ram[rec(1, 0x10)], 0x00);  // type 0
      EXPECT_EQ(g_ram[rec(1, 0x18)], 0x80);
    });
  }
}

TEST(Unit01_A000ObjectsConsole, TheOverrideTableMovesTheCell) {
  Fill f;
  f.e = {kPlaced, 0x00, 0x03, 0x04, 0x00, 0x00, 0x00};
  f.number = 0xE8;  // the key of the override entry at $0F30
  // The search stops at an entry whose tag is 0: the list's cell stays.
  both(fill("tag 0", 0x01A6FC, f, 0x7E, [] {
         g_ram[0x0F2A] = 0x21;
         g_ram[0x0F2B] = 0x22;
       }),
       [] {
         EXPECT_EQ(g_ram[rec(1, 0x0B)], 0x04);
         EXPECT_EQ(g_ram[rec(1, 0x0C)], 0x03);
       });
  // The entry of this field ([$0E91]) and key: its column and row.
  both(fill("found", 0x01A6FC, f, 0x7E, [] {
         for (uint32_t i = 0; i < 32; i += 4) g_ram[0x0F28 + i] = 0xEE;
         g_ram[0x0F30] = 0x09;
         g_ram[0x0F32] = 0x21;
         g_ram[0x0F33] = 0x22;
       }),
       [] {
         EXPECT_EQ(g_ram[rec(1, 0x0B)], 0x21);
         EXPECT_EQ(g_ram[rec(1, 0x0C)], 0x22);
         EXPECT_EQ(g_cpu.y, 0x9999);
       });
  // No entry found ($FFFF): the reads reach $0F27, $0F29 and $0F2A of bank DB + 1.
  both(fill("none", 0x01A6FC, f, 0x7E, [] {
         for (uint32_t i = 0; i < 32; i += 4) g_ram[0x0F28 + i] = 0xEE;
         g_ram[0x10F27] = 0x01;
         g_ram[0x10F29] = 0x31;
         g_ram[0x10F2A] = 0x32;
       }),
       [] {
         EXPECT_EQ(g_ram[rec(1, 0x0B)], 0x31);
         EXPECT_EQ(g_ram[rec(1, 0x0C)], 0x32);
       });
}

TEST(Unit01_A000ObjectsConsole, TheEntryMayWrapTheListCursor) {
  Fill f;
  f.cursor = 0xFB;
  f.e = {kPlaced, 0x61, 0x02, 0x03, 0x04, 0x05, 0x06};  // bytes $FB-$FF, $00, $01
  both(fill("wrap", 0x01A6FC, f, 0x7E), [] {
    EXPECT_EQ(g_ram[0x1935], 0x02);
    EXPECT_EQ(g_ram[rec(1, 0x0F)], 0x61);
    EXPECT_EQ(word(rec(1, 0x11)), 0x0018);
    EXPECT_EQ(g_ram[rec(1, 0x0E)] & 0x07, 0x05);
  });
}

// ---------------------------------------------------------------- $A5AA

Scenario batch(uint8_t db) {
  Scenario k = scenario("A5AA db " + hex(db), 0x01A5AA, false, kM1X0 | 0x01, db, nullptr, [] {
    for (uint32_t i = 0; i < 128 * 24; i++) g_ram[0x1BE20 + i] = (uint8_t)(i * 3 + 1);
    for (uint32_t i = 0; i < 128 * 32; i++) g_ram[0x11E00 + i] = 0xEE;
    set_word(0x192B, 0x6789);
    set_regs(0x1111, 0x2222, 0x3333);
  });
  k.d = 0x0456;
  return k;
}

TEST(Unit01_A000ObjectsConsole, TheBatchCopyMoves128Records) {
  both(batch(0x7E), [] {
    for (uint32_t r : {0u, 1u, 127u}) {
      for (uint32_t i = 0; i < 16; i++)
        EXPECT_EQ(g_ram[0x11E00 + 32 * r + i], (uint8_t)((24 * r + i) * 3 + 1)) << r << " " << i;
      EXPECT_EQ(g_ram[0x11E00 + 32 * r + 16], 0xEE);
    }
    EXPECT_EQ(word(0x192D), 0xCA20);
    EXPECT_EQ(word(0x192F), 0x2E00);
    EXPECT_EQ(g_ram[0x1931], 0x04);
    EXPECT_EQ(g_ram[0x1932], 0x7F);
    EXPECT_EQ(word(0x192B), 0x6789);
    EXPECT_EQ(g_cpu.a, 0x2E00);
    EXPECT_EQ(g_cpu.y, 0x0000);
    EXPECT_EQ(g_cpu.d, 0x0456);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x01);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
}

// ---------------------------------------------------------------- $A3F0 / $A404

Scenario sequence(uint32_t entry, uint16_t gate, uint8_t db) {
  Scenario k = scenario(hex(entry) + " " + hex(gate) + " db " + hex(db), entry, false, kM1X0 | 0x41, db, nullptr, [gate] {
    world();
    list_byte(8, 0xFF);
    set_word(0x19B9, gate);
    g_ram[0x1A71] = 0x55;
    for (uint32_t i = 0; i < 0x10; i++) g_ram[0x10000 + i] = 0xAB;
    for (uint32_t i = 0; i < 0x10; i++) g_ram[0x13DF1 + i] = 0xAB;
    g_ram[0x13E01] = 0xCD;
  });
  k.d = 0x0321;
  return k;
}

TEST(Unit01_A000ObjectsConsole, TheSequencesRunTheirCallsBelowBit15) {
  for (uint32_t entry : {0x01A3F0u, 0x01A404u}) {
    SCOPED_TRACE(testing::Message() << std::hex << entry);
    both(sequence(entry, 0x8000, 0x7E), [] {
      EXPECT_EQ(g_cpu.a, 0x8000);
      EXPECT_EQ(g_ram[0x1A71], 0x55);
      EXPECT_EQ(g_ram[0x10000], 0xAB);
      EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
      EXPECT_EQ(g_cpu.db, 0x7E);
      EXPECT_EQ(g_cpu.d, 0x0321);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
    const bool full = entry == 0x01A404;
    both(sequence(entry, 0x7FFF, 0x7E), [full] {
      EXPECT_EQ(g_ram[0x1A71], full ? 0x00 : 0x55);
      // The clear's last bytes (the passes after it write bank $7F's start).
      for (uint32_t i = 0; i < 0x10; i++) EXPECT_EQ(g_ram[0x13DF1 + i], 0x00) << i;
      EXPECT_EQ(g_ram[0x13E01], 0xCD);
      EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
      EXPECT_EQ(g_cpu.db, 0x7E);
      EXPECT_EQ(g_cpu.d, 0x0321);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

// ---------------------------------------------------------------- differential

TEST(Unit01_A000ObjectsConsole, TheListLoadAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    const std::vector<Entry> list = {{kFailed, 0x11, 0x05, 0x06, 0x00, 0x00, 0x00},
                                     {kPlaced, 0x21, 0x07, 0x08, 0x23, 0x09, 0x05}};
    for (uint8_t p : {kM1X0, kM0X0}) {
      Scenario k = load("diff " + hex(p), list, p, db);
      k.tier = 0x01AF69;  // the table clear's block move
      k.cuts_per_pc = 2;
      t.push_back(k);
    }
  }
  check_all(GAME_LISTING_IMAGE, t, 400);
}

TEST(Unit01_A000ObjectsConsole, TheRecordBuildAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    Fill f;
    f.e = {kPlaced, 0x5A, 0xC7, 0xC9, 0xBF, 0xFD, 0xFF};
    f.turn = 1;
    Scenario k = fill("diff", 0x01A6F2, f, db, [] {
      for (uint32_t i = 0; i < 32; i += 4) g_ram[0x0F28 + i] = 0xEE;
    });
    k.tier = -1;
    t.push_back(k);
    f.e.flag = kFailed;
    k = fill("diff fail", 0x01A6F2, f, db);
    k.tier = -1;
    t.push_back(k);
    f.cursor = 0xFB;
    f.number = 0x01;
    k = fill("diff wrap", 0x01A6FC, f, db);
    k.tier = -1;
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 400);
}

TEST(Unit01_A000ObjectsConsole, TheBatchCopyAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = batch(db);
    k.tier = 0x01A913;  // the copy step's block move
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 400);
}

std::vector<Scenario> sequences(uint32_t entry) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = sequence(entry, 0x8000, db);
    k.tier = -1;
    t.push_back(k);
    k = sequence(entry, 0x0000, db);
    k.tier = 0x01A43B;
    k.cuts_per_pc = 1;
    t.push_back(k);
  }
  return t;
}

TEST(Unit01_A000ObjectsConsole, TheShortSequenceAgreesAtEveryBoundary) {
  check_all(GAME_LISTING_IMAGE, sequences(0x01A3F0), 100);
}

TEST(Unit01_A000ObjectsConsole, TheLongSequenceAgreesAtEveryBoundary) {
  check_all(GAME_LISTING_IMAGE, sequences(0x01A404), 100);
}

}  // namespace
