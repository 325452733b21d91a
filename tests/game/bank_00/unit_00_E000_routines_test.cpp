// The byte buffer record $00:E03F and flush $00:E1A4, the pixel write
// $00:E958 and its offset $00:EB62 as generated, on the fake machine: what
// they write, the registers and flags they give back and the guard
// thresholds on both sides. With DB = $7E the multiplier's addresses are
// plain work RAM, so a test writes the "product" at $7E:4216 itself.
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

class BufferAndPixel : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }

 public:
  static void fresh() {
    reset_machine();
    g_cpu.db = 0x7E;
  }
};

std::vector<uint32_t> tier_sites() {
  std::vector<uint32_t> out;
  for (const BridgeCall& c : calls_of("tier_down")) out.push_back(c.site);
  return out;
}

constexpr uint32_t kBuffer = 0x035D9;  // $7E:35D9 as a work-RAM offset

// ---------------------------------------------------------------- $E03F

// Bit 7 of $00DD holds recording off; A and Y give the entry word back
// either way.
TEST_F(BufferAndPixel, RecordGivesTheEntryWordBack) {
  struct Case {
    uint8_t hold;
    uint16_t a;
    bool written;
  } cases[] = {{0x80, 0x8041, false}, {0xFF, 0x0041, false}, {0x7F, 0x8041, true}, {0x00, 0x0000, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)k.hold << " " << k.a);
    fresh();
    g_ram[0xDD] = k.hold;
    set_ram_word(0xCA, 0x0010);
    g_cpu.a = k.a, g_cpu.x = 0x4321, g_cpu.y = 0x1111;
    ASSERT_EQ(call_jsr(bank_00_E03F_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.a, k.a);
    EXPECT_EQ(g_cpu.y, k.a);
    EXPECT_EQ(g_cpu.flag_n, k.a >> 15);
    EXPECT_EQ(g_cpu.flag_z, k.a == 0);
    EXPECT_EQ(g_cpu.x, k.written ? 0x0010 : 0x4321);
    EXPECT_EQ(ram_word(0xCA), k.written ? 0x0011 : 0x0010);
    EXPECT_EQ(ram_word(kBuffer + 0x10), k.written ? k.a : 0x0000);
    EXPECT_EQ(g_ram[0xDD], k.hold) << "the hold flag is only read";
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST_F(BufferAndPixel, TwoRecordsFromCountZero) {
  set_ram_word(0xCA, 0);
  g_cpu.a = 0x0041;
  ASSERT_EQ(call_jsr(bank_00_E03F_M0X0), 0);
  g_cpu.a = 0x0042;
  ASSERT_EQ(call_jsr(bank_00_E03F_M0X0), 0);
  EXPECT_EQ(g_ram[kBuffer], 0x41);
  EXPECT_EQ(g_ram[kBuffer + 1], 0x42);
  EXPECT_EQ(g_ram[kBuffer + 2], 0x00);
  EXPECT_EQ(ram_word(0xCA), 2);
  EXPECT_EQ(tier_sites(), std::vector<uint32_t>{});
}

// The store at $7E:35D9 + X: X = $CA25 ends the bank exactly, $CA26 would
// straddle $7E:FFFF and $7F:0000, $CA27 lands in bank $7F.
TEST_F(BufferAndPixel, RecordStoreAtTheBankEnd) {
  struct Case {
    uint16_t count;
    long tier;
    uint32_t at;  // work-RAM offset of the word written
  } cases[] = {{0xCA25, -1, 0x0FFFE}, {0xCA26, 0xE04C, 0}, {0xCA27, -1, 0x10000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.count);
    fresh();
    g_fake->tier_down_returns = true;
    set_ram_word(0xCA, k.count);
    g_cpu.a = 0xBEEF;
    ASSERT_EQ(call_jsr(bank_00_E03F_M0X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    if (k.tier == -1) {
      EXPECT_EQ(ram_word(k.at), 0xBEEF);
      EXPECT_EQ(ram_word(0xCA), (uint16_t)(k.count + 1));
    } else {
      EXPECT_EQ(g_ram[0x0FFFF], 0);
      EXPECT_EQ(g_ram[0x10000], 0);
      EXPECT_EQ(ram_word(0xCA), k.count) << "the interpreter does the rest";
      EXPECT_EQ(g_cpu.x, k.count);
    }
  }
}

// ---------------------------------------------------------------- $E1A4

// The values written to the hold flag's byte ($7E:00DD with DB = $7E).
std::vector<uint8_t> g_hold_writes;
void see_hold(void*, uint32_t address, uint8_t value, int is_write) {
  if (is_write && address == 0x7E00DD) g_hold_writes.push_back(value);
}

TEST_F(BufferAndPixel, FlushWithoutBytesMakesNoCall) {
  for (uint16_t count : {0x0000, 0x0100}) {
    for (uint8_t hold : {0x00, 0x41, 0xC1}) {
      SCOPED_TRACE(testing::Message() << std::hex << count << " " << (int)hold);
      fresh();
      rh_unpack_p(&g_cpu, 0x83);
      set_ram_word(0xCA, count);
      g_ram[0xDD] = hold;
      g_cpu.d = 0x0300, g_cpu.x = 0x1234, g_cpu.y = 0x5678;
      g_hold_writes.clear();
      bus_set_access_observer(see_hold, nullptr);
      const int32_t r = call_jsr(bank_00_E1A4_M0X0);
      bus_set_access_observer(nullptr, nullptr);
      ASSERT_EQ(r, 0);
      EXPECT_EQ(g_hold_writes, (std::vector<uint8_t>{(uint8_t)(hold | 0x80), (uint8_t)(hold & 0x7F)}))
          << "bit 7 set, then cleared";
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_TRUE(calls_of("interp_call").empty());
      for (const Mark& m : g_marks) EXPECT_EQ(m.func, "bank_00_E1A4_M0X0") << "no call";
      EXPECT_EQ(g_ram[0xDD], hold & 0x7F);
      EXPECT_EQ(ram_word(0xCA), count);
      EXPECT_EQ(g_cpu.d, 0x005E);
      EXPECT_EQ(g_cpu.a, 0x005E);
      EXPECT_EQ(g_cpu.x, 0x1234);
      EXPECT_EQ(g_cpu.y, 0x5678);
      EXPECT_EQ(g_cpu.flag_z, 0);
      EXPECT_EQ(g_cpu.flag_n, 0);
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.flag_c, 1) << "untouched";
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
  }
}

// With bytes in the buffer $00:A7F9 gets them with D = $0000: the address in
// X (its DP $62) and bank and count in A (its DP $64); its native part
// hands the rest over at $A801.
TEST_F(BufferAndPixel, FlushHandsTheBufferOver) {
  g_fake->tier_down_returns = true;
  set_ram_word(0xCA, 0x0205);
  g_ram[0xDD] = 0x01;
  g_cpu.d = 0x0300;
  ASSERT_EQ(call_jsr(bank_00_E1A4_M0X0), 0);
  EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0xA801});
  EXPECT_EQ(ram_word(0x0064), 0x7E05);
  EXPECT_EQ(ram_word(0x0062), 0x35D9);
  EXPECT_EQ(g_ram[0xDD], 0x01) << "bit 7 set for the call and cleared after it";
  EXPECT_EQ(ram_word(0xCA), 0x0205);
  EXPECT_EQ(g_cpu.d, 0x005E);
  EXPECT_EQ(g_cpu.a, 0x005E);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// ---------------------------------------------------------------- $E958 / $EB62

// The pixel's page words (D = $005E): column $00B6, row $00B8, bytes per row
// $00B4, colour $00BE.
void pixel(uint16_t column, uint8_t row, uint8_t per_row, uint16_t colour) {
  set_ram_word(0xB6, column);
  g_ram[0xB8] = row;
  g_ram[0xB4] = per_row;
  set_ram_word(0xBE, colour);
}
// The tables in bank $7E: kept bits at $EAB1, the pixel's bits at $EAC1 (the
// two bits of pixel i in each byte), colour patterns at $EB5A.
void tables() {
  for (unsigned i = 0; i < 8; i++) {
    const uint16_t bits = (uint16_t)(0x0101u << (7 - i));
    set_ram_word(0xEAB1 + 2 * i, (uint16_t)~bits);
    set_ram_word(0xEAC1 + 2 * i, bits);
  }
  const uint16_t patterns[] = {0x0000, 0x00FF, 0xFF00, 0xFFFF};
  for (unsigned c = 0; c < 4; c++) set_ram_word(0xEB5A + 2 * c, patterns[c]);
}
constexpr uint32_t kBitmap = 0x12000;  // $7F:2000

TEST_F(BufferAndPixel, OffsetOfColumnThirteenRowTwo) {
  g_cpu.d = 0x005E;
  pixel(13, 2, 32, 0);
  set_ram_word(0x4216, 2 * 32);  // the product the hardware would give
  g_cpu.x = 0x1357, g_cpu.y = 0x2468;
  ASSERT_EQ(call_jsr(bank_00_EB62_M0X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_ram[0x4202], 2) << "row to WRMPYA";
  EXPECT_EQ(g_ram[0x4203], 32) << "bytes per row to WRMPYB ($00:971E)";
  EXPECT_EQ(g_cpu.a, 0x0042);
  EXPECT_EQ(ram_word(0xC0), 0x0042);
  EXPECT_EQ(g_cpu.x, 0x1357);
  EXPECT_EQ(g_cpu.y, 0x2468);
  EXPECT_EQ(g_cpu.flag_m, 0);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.d, 0x005E);
}

// With the caller's own D the offset routine uses its page.
TEST_F(BufferAndPixel, OffsetOnTheCallersPage) {
  g_cpu.d = 0x0400;
  g_ram[0x045A] = 3, g_ram[0x0456] = 10;
  set_ram_word(0x0458, 0x0107);  // column 263: word 32
  set_ram_word(0x4216, 30);
  ASSERT_EQ(call_jsr(bank_00_EB62_M0X0), 0);
  EXPECT_EQ(g_ram[0x4202], 3);
  EXPECT_EQ(g_ram[0x4203], 10);
  EXPECT_EQ(g_cpu.a, 30 + 2 * 32);
  EXPECT_EQ(ram_word(0x0462), 30 + 2 * 32);
  EXPECT_EQ(g_cpu.d, 0x0400);
}

TEST_F(BufferAndPixel, OffsetHandsOverOnTheRegisters) {
  for (uint8_t db : {0x00, 0x3F, 0x80, 0xBF}) {
    fresh();
    g_fake->tier_down_returns = true;
    g_cpu.db = db;
    g_cpu.d = 0x005E;
    pixel(13, 2, 32, 0);
    ASSERT_EQ(call_jsr(bank_00_EB62_M0X0), 0);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0xEB66});
    EXPECT_EQ(g_cpu.flag_m, 1) << "8-bit A at the hand-over";
    EXPECT_EQ(g_cpu.a & 0xFF, 2) << "the row";
  }
}

TEST_F(BufferAndPixel, PixelWriteMergesTheColour) {
  tables();
  pixel(13, 2, 32, 2);
  set_ram_word(0x4216, 2 * 32);
  for (unsigned i = 0; i < 0x80; i += 2) set_ram_word(kBitmap + i, 0x5AA5);
  g_cpu.d = 0x0300;
  ASSERT_EQ(call_jsr(bank_00_E958_M0X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  // Pixel 5 of the word: bits $0404; colour 2 sets its high-plane bit only.
  const uint16_t want = (uint16_t)((0x5AA5 & ~0x0404) | (0xFF00 & 0x0404));
  EXPECT_EQ(ram_word(kBitmap + 0x42), want);
  for (unsigned i = 0; i < 0x80; i += 2) EXPECT_EQ(ram_word(kBitmap + i), i == 0x42 ? want : 0x5AA5) << i;
  EXPECT_EQ(ram_word(0x0062), (uint16_t)~0x0404) << "kept bits from $EAB1 + 10";
  EXPECT_EQ(ram_word(0x0064), 0x0400) << "pixel bits from $EAC1 + 10 and the pattern";
  EXPECT_EQ(ram_word(0xC0), 0x0042);
  EXPECT_EQ(g_cpu.d, 0x005E) << "the caller's D is gone";
  EXPECT_EQ(g_cpu.x, 0x0042);
  EXPECT_EQ(g_cpu.y, 4);
  EXPECT_EQ(g_cpu.a, want);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// Columns 0 and 7 share a word; 8 is the next one.
TEST_F(BufferAndPixel, PixelColumnsPickWordAndBits) {
  struct Case {
    uint16_t column;
    uint32_t word;
    uint16_t bits;
  } cases[] = {{0, 0x40, 0x8080}, {7, 0x40, 0x0101}, {8, 0x42, 0x8080}, {23, 0x44, 0x0101}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.column);
    fresh();
    tables();
    pixel(k.column, 2, 32, 3);
    set_ram_word(0x4216, 0x40);
    ASSERT_EQ(call_jsr(bank_00_E958_M0X0), 0);
    for (unsigned i = 0x3E; i <= 0x46; i += 2) EXPECT_EQ(ram_word(kBitmap + i), i == k.word ? k.bits : 0) << i;
  }
}

// The bitmap word at $7F:2000 + offset: $DFFE ends bank $7F, $DFFF would
// straddle banks $7F and $80, $FFFF would reach $80:2000; $E010 lands in
// bank $80's low work RAM.
TEST_F(BufferAndPixel, PixelWordAtTheBankEnd) {
  struct Case {
    uint16_t offset;
    long tier;
    uint32_t at;
  } cases[] = {{0xDFFE, -1, 0x1FFFE}, {0xDFFF, 0xE978, 0}, {0xFFFF, 0xE978, 0}, {0xE010, -1, 0x0010}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.offset);
    fresh();
    g_fake->tier_down_returns = true;
    tables();
    pixel(0, 0, 0, 3);
    set_ram_word(0x4216, k.offset);
    ASSERT_EQ(call_jsr(bank_00_E958_M0X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    EXPECT_EQ(g_cpu.x, k.offset);
    if (k.tier == -1) {
      EXPECT_EQ(ram_word(k.at), 0x8080);
    } else {
      EXPECT_EQ(g_ram[0x1FFFF], 0);
    }
  }
}

}  // namespace
