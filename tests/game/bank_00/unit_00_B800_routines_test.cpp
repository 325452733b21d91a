// The routines of $00:B800-$CFFF (and $CFF1's tail in $D000) as generated, on
// the fake machine: results, memory, the registers at every hand-over, cycle
// counts, and the guard thresholds on both sides. The interpreter's side of a
// hand-over is the differential test's business.
#include <functional>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// A clean machine with 8 KiB of save RAM at $70:0000.
void fresh() {
  reset_machine();
  g_fake->cart.sram.assign(0x2000, 0);
  bus_set_sram(g_fake->cart.sram.data(), 0x2000);
}

class SlotRoutines : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override { bus_set_sram(nullptr, 0); }
};

// ---- save RAM and the slot records

uint8_t* sram() { return g_fake->cart.sram.data(); }
uint16_t sram_word(uint16_t off) { return (uint16_t)(sram()[off] | sram()[off + 1] << 8); }
void set_sram_word(uint16_t off, uint16_t v) {
  sram()[off] = (uint8_t)v;
  sram()[off + 1] = (uint8_t)(v >> 8);
}

// The chained-carry sum of n words read through `word`.
uint16_t chained_sum(const std::function<uint16_t(unsigned)>& word, unsigned n, bool* carry = nullptr) {
  uint32_t sum = 0, c = 0;
  for (unsigned i = 0; i < n; i++) {
    uint32_t t = sum + word(i) + c;
    c = t >> 16;
    sum = t & 0xFFFF;
  }
  if (carry) *carry = c != 0;
  return (uint16_t)sum;
}

// A slot that reads back: "VH0!", the checksum, 451 data words from a seed.
void write_slot(unsigned n, uint8_t seed) {
  const uint16_t base = (uint16_t)(n * 908);
  for (unsigned i = 0; i < 902; i++) sram()[base + 6 + i] = (uint8_t)(seed + 31 * i);
  set_sram_word(base, 0x4856);
  set_sram_word(base + 2, 0x2130);
  set_sram_word(base + 4, chained_sum([&](unsigned i) { return sram_word((uint16_t)(base + 6 + 2 * i)); }, 451));
}

struct Regs {
  uint16_t a, x, y, d, s;
  uint8_t db, p;
};
Regs snap() { return {g_cpu.a, g_cpu.x, g_cpu.y, g_cpu.d, g_cpu.s, g_cpu.db, rh_pack_p(&g_cpu)}; }

// Tier-down sites in order.
std::vector<uint32_t> tier_sites() {
  std::vector<uint32_t> out;
  for (const BridgeCall& c : calls_of("tier_down")) out.push_back(c.site);
  return out;
}

// Cycles of the k-th instruction run (0 the first), from the boundaries.
uint64_t insn_cycles(size_t k) { return g_marks.at(k + 1).cycles - g_marks.at(k).cycles; }

// ---------------------------------------------------------------- $B800

TEST_F(SlotRoutines, StoresAt0505KeepTheEntryP) {
  struct Case {
    RecompFn fn;
    uint8_t p, value;
  } cases[] = {{bank_00_B908_M0X0, 0x00, 0x2D}, {bank_00_B908_M0X0, 0xC3, 0x2D}, {bank_00_B908_M1X0, 0x20, 0x2D},
               {bank_00_B908_M1X0, 0xE3, 0x2D}, {bank_00_B912_M0X0, 0x82, 0x2C}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "p=" << (int)k.p << " value=" << (int)k.value);
    fresh();
    rh_unpack_p(&g_cpu, k.p);
    g_cpu.a = 0x9911;
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_ram[0x0505], k.value);
    EXPECT_EQ(g_cpu.a, 0x9900 | k.value) << "A's high byte kept";
    EXPECT_EQ(rh_pack_p(&g_cpu), k.p);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// Sixteen bytes from DB:$D7F4 + X to DP $22 after A's low byte to DP $21.
TEST_F(SlotRoutines, TableUploadThroughTheDirectPage) {
  for (uint16_t x : {0x00, 0x0B, 0x0C, 0xFF}) {
    SCOPED_TRACE(testing::Message() << std::hex << "x=" << x);
    fresh();
    rh_unpack_p(&g_cpu, 0x30);
    for (unsigned i = 0; i < 0x120; i++) g_ram[0xD7F0 + i] = (uint8_t)(0x40 + 3 * i);
    g_cpu.a = 0x1277;
    g_cpu.x = x;
    ASSERT_EQ(call_jsr(bank_00_BC49_M1X1), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_ram[0x21], 0x77);
    const uint8_t last = g_ram[0xD803 + x];
    EXPECT_EQ(g_ram[0x22], last);
    EXPECT_EQ(g_cpu.a, 0x1200 | last);
    EXPECT_EQ(g_cpu.flag_z, last == 0);
    EXPECT_EQ(g_cpu.flag_n, last >> 7);
    // Load i is instruction 1 + 2i: one cycle more when the index moves the
    // address into the next page.
    for (unsigned i = 0; i < 16; i++) {
      const bool cross = ((0xD7F4 + i) & 0xFF) + x > 0xFF;
      EXPECT_EQ(insn_cycles(1 + 2 * i), 4u + cross) << "load " << i;
    }
  }
  // X = $0C: the first load reads $D800 and crosses; the load from base $D800
  // (i = 12) cannot.
  fresh();
  rh_unpack_p(&g_cpu, 0x30);
  g_cpu.x = 0x0C;
  ASSERT_EQ(call_jsr(bank_00_BC49_M1X1), 0);
  EXPECT_EQ(insn_cycles(1), 5u);
  EXPECT_EQ(insn_cycles(25), 4u);
}

TEST_F(SlotRoutines, TableUploadOnThePpuPortsHandsOverFirst) {
  rh_unpack_p(&g_cpu, 0x30);
  g_cpu.d = 0x2100;
  g_cpu.a = 0x0010;
  ASSERT_EQ(call_jsr(bank_00_BC49_M1X1), 0);
  EXPECT_EQ(tier_pc(), 0xBC49);
  EXPECT_TRUE(g_fake->regs.empty()) << "nothing stored natively";
  EXPECT_EQ(g_fake->insn_pcs.size(), 0u);
}

// ---- the set-ups that hand over on every run, with their registers there.
struct HandOver {
  const char* name;
  RecompFn fn;
  uint8_t p;
  long tier;
  uint16_t a, x, y;
  int pushed;  // bytes below the entry S at the hand-over
  uint8_t m;
  std::function<void()> check;
};

TEST_F(SlotRoutines, SetUpsHandOverWithTheirRegisters) {
  const HandOver cases[] = {
      {"BD64", bank_00_BD64_M0X0, 0x00, 0xBD73, 0x01FD, 0x0C20, 0x0C22, 0, 0,
       [] { EXPECT_EQ(ram_word(0x0C20), 0x5555); }},
      {"C604", bank_00_C604_M0X0, 0x03, 0xC5C5, 0x01AD, 0x3007, 0x3009, 0, 0,
       [] { EXPECT_EQ(ram_word(0x3007), 0x0000); }},
      {"C9D3", bank_00_C9D3_M0X0, 0x00, 0xC9E8, 0x004F, 0x1000, 0x3000, 13, 0,
       [] { EXPECT_EQ(ram_word(0x8E), 0x0000); }},
      {"CB91", bank_00_CB91_M1X0, 0x20, 0xCB9D, 0x0008, 0xCBBD, 0x56D7, 1, 0, [] {}},
  };
  for (const HandOver& k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    g_fake->tier_down_returns = false;
    rh_unpack_p(&g_cpu, k.p);
    g_cpu.a = 0xAAAA, g_cpu.x = 0xBBBB, g_cpu.y = 0xCCCC;
    set_ram_word(0x3007, 0x7777);
    set_ram_word(0x8E, 0x1234);
    call_jsr(k.fn);
    EXPECT_EQ(tier_pc(), k.tier);
    EXPECT_EQ(g_cpu.a, k.a);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.y, k.y);
    EXPECT_EQ(g_cpu.flag_m, k.m);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.s, 0x01EE - k.pushed);
    k.check();
  }
}

// $C9D3's thirteen bytes: P, DB, A, D, X, Y, A, DB.
TEST_F(SlotRoutines, SaveSetUpPushesTheRegisters) {
  g_fake->tier_down_returns = false;
  rh_unpack_p(&g_cpu, 0xC1);
  g_cpu.a = 0x1122, g_cpu.x = 0x3344, g_cpu.y = 0x5566, g_cpu.d = 0x0000, g_cpu.db = 0x7E;
  call_jsr(bank_00_C9D3_M0X0);
  const uint8_t want[13] = {0xC1, 0x7E, 0x11, 0x22, 0x00, 0x00, 0x33, 0x44, 0x55, 0x66, 0x11, 0x22, 0x7E};
  for (int i = 0; i < 13; i++) EXPECT_EQ(g_ram[0x01EE - i], want[i]) << "byte " << i;
}

// ---------------------------------------------------------------- $C000

TEST_F(SlotRoutines, DecrementAtDirectPageX) {
  struct Case {
    uint16_t before, after;
    bool n, z;
  } cases[] = {{0x0000, 0xFFFF, true, false}, {0x0001, 0x0000, false, true}, {0x8001, 0x8000, true, false}};
  for (const Case& k : cases) {
    fresh();
    g_cpu.d = 0x0100;
    g_cpu.x = 0x0040;
    set_ram_word(0x0140, k.before);
    ASSERT_EQ(call_jsr(bank_00_C20B_M0X0), 0);
    EXPECT_EQ(ram_word(0x0140), k.after);
    EXPECT_EQ(g_cpu.flag_n, k.n);
    EXPECT_EQ(g_cpu.flag_z, k.z);
  }
}

TEST_F(SlotRoutines, DecrementGuards) {
  struct Case {
    uint16_t x;
    long tier;
  } cases[] = {{0x1FFE, -1}, {0x1FFF, 0xC20B}, {0x2000, 0xC20B}, {0xFFFF, 0xC20B}, {0x6000, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.x);
    fresh();
    g_cpu.x = k.x;
    ASSERT_EQ(call_jsr(bank_00_C20B_M0X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

TEST_F(SlotRoutines, ThirteenPassClear) {
  for (unsigned i = 0; i < 0x200; i++) g_ram[0x0BF0 + i] = 0xEE;
  g_cpu.y = 0x0C00;
  g_cpu.a = 0x4321;
  ASSERT_EQ(call_jsr(bank_00_C54B_M0X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  for (unsigned off = 0; off < 0x1C0; off++)
    EXPECT_EQ(g_ram[0x0C00 + off], off <= 0x1A0 && off % 2 == 0 ? 0x00 : 0xEE) << std::hex << "offset " << off;
  EXPECT_EQ(g_ram[0x0BFF], 0xEE);
  EXPECT_EQ(g_cpu.x, 0);
  EXPECT_EQ(g_cpu.y, 0x0DA0);
  EXPECT_EQ(g_cpu.a, 0x0DA0);
  EXPECT_EQ(g_cpu.flag_m, 0);
  EXPECT_EQ(g_cpu.flag_z, 1);
  EXPECT_EQ(g_cpu.flag_n, 0);
  EXPECT_EQ(calls_of("interp_call").size(), 0u) << "the fill runs natively";
}

TEST_F(SlotRoutines, BitSevenSetUp) {
  // Bit 7 clear: the early return.
  g_cpu.a = 0x0040;
  g_cpu.x = 0x0300;
  g_cpu.y = 0x1299;
  ASSERT_EQ(call_jsr(bank_00_C729_M0X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_cpu.a, 0);
  EXPECT_EQ(g_cpu.flag_z, 1);
  EXPECT_EQ(g_ram[0x0300], 0);
  // Bit 7 set: Y's low byte at DB:X, then the hand-over.
  fresh();
  g_cpu.a = 0x0080;
  g_cpu.x = 0x0300;
  g_cpu.y = 0x1299;
  call_jsr(bank_00_C729_M0X0);
  EXPECT_EQ(tier_pc(), 0xC739);
  EXPECT_EQ(g_ram[0x0300], 0x99);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x15);
  EXPECT_EQ(g_cpu.y, 0x0302);
}

TEST_F(SlotRoutines, ClearBitsSevenAndSix) {
  struct Case {
    uint8_t before, after;
    bool z;
  } cases[] = {{0xFF, 0x3F, false}, {0x3F, 0x3F, true}, {0x40, 0x00, false}};
  for (const Case& k : cases) {
    fresh();
    g_ram[0x0111] = k.before;
    g_cpu.a = 0x5500;
    ASSERT_EQ(call_jsr(bank_00_C78D_M0X0), 0);
    EXPECT_EQ(g_ram[0x0111], k.after);
    EXPECT_EQ(g_cpu.flag_z, k.z);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.a, 0x55C0);
  }
}

// ---------------------------------------------------------------- $C800 primitives

TEST_F(SlotRoutines, SlotOffset) {
  struct Case {
    uint16_t a, offset;
  } cases[] = {{0xFF03, 0x0AA4}, {0x0008, 0x1C60}, {0x00FF, 0x8874}, {0x0000, 0x0000}};
  for (const Case& k : cases) {
    fresh();
    g_cpu.a = k.a;
    g_cpu.x = 0x1111, g_cpu.y = 0x2222;
    ASSERT_EQ(call_jsr(bank_00_C92B_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.a, k.offset);
    EXPECT_EQ(ram_word(0x0B), k.offset);
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(g_cpu.flag_z, k.offset == 0);
    EXPECT_EQ(g_cpu.x, 0x1111);
    EXPECT_EQ(g_cpu.y, 0x2222);
  }
}

TEST_F(SlotRoutines, DataPointerBanks) {
  for (auto [fn, bank] : {std::pair<RecompFn, int>{bank_00_C942_M0X0, 0x7F}, std::pair<RecompFn, int>{bank_00_C94F_M0X0, 0x70}}) {
    fresh();
    rh_unpack_p(&g_cpu, 0x83);
    g_cpu.a = 0x1234;
    ASSERT_EQ(call_jsr(fn), 0);
    EXPECT_EQ(g_ram[0x61], bank);
    EXPECT_EQ(g_cpu.a, 0x1234);
    EXPECT_EQ(rh_pack_p(&g_cpu), 0x83);
  }
}

TEST_F(SlotRoutines, HeaderImageChecksum) {
  struct Case {
    uint16_t word, sum;
    bool carry;
  } cases[] = {{0xFFFF, 0xFFFE, true}, {0x0000, 0x0000, false}, {0x0001, 0x01C3, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word);
    fresh();
    for (unsigned i = 0; i < 451; i++) set_ram_word(0x13000 + 2 * i, k.word);  // $7F:3000
    set_ram_word(0x5F, 0x3000);
    g_ram[0x61] = 0x7F;
    g_cpu.a = 0xABCD, g_cpu.x = 0x0042;
    ASSERT_EQ(call_jsr(bank_00_C95C_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(ram_word(0x0E), 0x4856);
    EXPECT_EQ(ram_word(0x10), 0x2130);
    EXPECT_EQ(ram_word(0x12), k.sum);
    EXPECT_EQ(g_cpu.flag_c, k.carry);
    EXPECT_EQ(ram_word(0x5F), 0x3000 + 902);
    EXPECT_EQ(g_cpu.a, 0xABCD);
    EXPECT_EQ(g_cpu.x, 0x0042);
    EXPECT_EQ(g_cpu.flag_n, 1) << "N from the restored A";
  }
}

// The low word wraps; the bank byte is never carried into.
TEST_F(SlotRoutines, HeaderImageWrapsInItsBank) {
  for (unsigned i = 0; i < 0x10000; i++) g_ram[0x10000 + i] = (uint8_t)(i * 7);
  set_ram_word(0x5F, 0xFF00);
  g_ram[0x61] = 0x7F;
  ASSERT_EQ(call_jsr(bank_00_C95C_M0X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_ram[0x61], 0x7F);
  EXPECT_EQ(ram_word(0x5F), (uint16_t)(0xFF00 + 902));
  EXPECT_EQ(ram_word(0x12),
            chained_sum([](unsigned i) { return ram_word(0x10000 + (uint16_t)(0xFF00 + 2 * i)); }, 451));
}

// The 451st word at $00:1FFE-$1FFF is read natively; one byte on, it would
// reach $2000 and the loop hands over there.
TEST_F(SlotRoutines, HeaderImageGuard) {
  struct Case {
    uint16_t start;
    long tier;
  } cases[] = {{0x1C7A, -1}, {0x1C7B, 0xC96F}};
  for (const Case& k : cases) {
    fresh();
    set_ram_word(0x5F, k.start);
    g_ram[0x61] = 0x00;
    ASSERT_EQ(call_jsr(bank_00_C95C_M0X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    if (k.tier != -1) {
      EXPECT_EQ(ram_word(0x5F), 0x1FFF) << "450 words summed";
      EXPECT_EQ(g_cpu.x, 1);
    }
  }
}

TEST_F(SlotRoutines, HeaderCompare) {
  struct Case {
    int differ;  // word that differs, -1 none
    uint16_t advance, x;
    bool z;
  } cases[] = {{0, 0, 0, false}, {2, 4, 4, false}, {-1, 6, 6, true}};
  for (const Case& k : cases) {
    fresh();
    const uint16_t stored[3] = {0x4856, 0x2130, 0x5A5A};
    for (int i = 0; i < 3; i++) {
      set_sram_word((uint16_t)(0x0AA4 + 2 * i), stored[i]);
      set_ram_word(0x0E + 2 * i, i == k.differ ? (uint16_t)(stored[i] + 1) : stored[i]);
    }
    set_ram_word(0x0B, 0x0AA4);
    g_ram[0x0D] = 0x70;
    ASSERT_EQ(call_jsr(bank_00_C97D_M0X0), 0);
    EXPECT_EQ(ram_word(0x0B), 0x0AA4 + k.advance);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.flag_z, k.z);
    EXPECT_EQ(g_cpu.flag_c, 1);
  }
}

TEST_F(SlotRoutines, HeaderCompareGuard) {
  struct Case {
    uint16_t pointer;
    long tier;
  } cases[] = {{0x1FFE, -1}, {0x1FFF, 0xC982}};
  for (const Case& k : cases) {
    fresh();
    set_ram_word(0x0E, 0x1111);
    set_ram_word(0x1FFE, 0x2222);
    set_ram_word(0x0B, k.pointer);
    g_ram[0x0D] = 0x00;
    ASSERT_EQ(call_jsr(bank_00_C97D_M0X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

// ---------------------------------------------------------------- $C800 slot routines

TEST_F(SlotRoutines, SaveSetUpForSlotTwo) {
  g_fake->tier_down_returns = false;
  for (unsigned i = 0; i < 902; i++) g_ram[0x13000 + i] = (uint8_t)(i * 5 + 1);
  g_cpu.a = 2;
  call_jsr(bank_00_C992_M0X0);
  EXPECT_EQ(tier_pc(), 0xC9AC);
  EXPECT_EQ(ram_word(0x0B), 0x0718);
  EXPECT_EQ(g_cpu.y, 0x0718);
  EXPECT_EQ(g_cpu.x, 0x000E);
  EXPECT_EQ(g_cpu.a, 0x0005);
  EXPECT_EQ(ram_word(0x5F), 0x3000 + 902);
  EXPECT_EQ(g_ram[0x61], 0x7F);
  EXPECT_EQ(ram_word(0x0E), 0x4856);
  EXPECT_EQ(ram_word(0x10), 0x2130);
  EXPECT_EQ(ram_word(0x12), chained_sum([](unsigned i) { return ram_word(0x13000 + 2 * i); }, 451));
  EXPECT_EQ(g_cpu.s, 0x01EE - 7) << "DB, X, Y, A pushed";
}

TEST_F(SlotRoutines, SlotCheck) {
  // A slot that reads back hands over with the registers for the load.
  g_fake->tier_down_returns = false;
  write_slot(3, 0x21);
  g_ram[0x0D] = 0x70;
  g_cpu.a = 3, g_cpu.x = 0x4444, g_cpu.y = 0x5555;
  call_jsr(bank_00_CA14_M0X0);
  EXPECT_EQ(tier_pc(), 0xCA3D);
  EXPECT_EQ(g_cpu.x, 3 * 908 + 6);
  EXPECT_EQ(g_cpu.y, 0x3000);
  EXPECT_EQ(g_cpu.a, 0x0385);
  EXPECT_EQ(g_cpu.flag_c, 0);
  EXPECT_EQ(sram_word(3 * 908), 0x4856);

  // Only the checksum differs: the first signature word is cleared, C = 1.
  fresh();
  write_slot(3, 0x21);
  set_sram_word(3 * 908 + 4, (uint16_t)(sram_word(3 * 908 + 4) ^ 0x0100));
  g_ram[0x0D] = 0x70;
  rh_unpack_p(&g_cpu, 0x00);
  g_cpu.a = 3, g_cpu.x = 0x4444, g_cpu.y = 0x5555;
  ASSERT_EQ(call_jsr(bank_00_CA14_M0X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(sram_word(3 * 908), 0x0000);
  EXPECT_EQ(sram_word(3 * 908 + 2), 0x2130);
  EXPECT_EQ(g_cpu.flag_c, 1);
  EXPECT_EQ(g_cpu.a, 3);
  EXPECT_EQ(g_cpu.x, 0x4444);
  EXPECT_EQ(g_cpu.y, 0x5555);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// Slots 1 and 4 fail, 7 reads back. Without a bounce owner the check of slot
// 7 hands over at $CA3D and returns (here as the fake's interpreter does,
// with C = 0), and the caller goes on natively to its own hand-over.
TEST_F(SlotRoutines, ThreeSlotLoadFindsTheThird) {
  write_slot(1, 0x10), write_slot(4, 0x40), write_slot(7, 0x70);
  sram()[1 * 908 + 100] ^= 1;
  sram()[4 * 908 + 4] ^= 1;
  g_ram[0x0D] = 0x70;
  set_ram_word(0x8E, 0x7777);
  g_cpu.a = 1;
  call_jsr(bank_00_CA63_M0X0);
  EXPECT_EQ(tier_sites(), (std::vector<uint32_t>{0xCA3D, 0xCA90}));
  EXPECT_EQ(sram_word(1 * 908), 0);
  EXPECT_EQ(sram_word(4 * 908), 0);
  EXPECT_EQ(sram_word(7 * 908), 0x4856);
  EXPECT_EQ(ram_word(0x8E), 0);
  EXPECT_EQ(g_cpu.x, 0x3000);
  EXPECT_EQ(g_cpu.y, 0x1000);
  EXPECT_EQ(g_cpu.a, 0x004F);
}

// All three fail: the registers come back, and the final RTS (which pulls
// the $CAB5 pushed at entry, two bytes below the entry S) goes on at $CAB6.
TEST_F(SlotRoutines, ThreeSlotLoadAllFail) {
  write_slot(2, 0x20), write_slot(5, 0x50), write_slot(8, 0x80);
  for (unsigned n : {2u, 5u, 8u}) sram()[n * 908 + 6] ^= 0x80;
  g_ram[0x0D] = 0x70;
  rh_unpack_p(&g_cpu, 0xC1);
  g_cpu.a = 2, g_cpu.x = 0x1357, g_cpu.y = 0x2468, g_cpu.d = 0, g_cpu.db = 0x7E;
  g_ram[0x01F0] = 0x80, g_ram[0x01EF] = 0x02;
  g_cpu.s = 0x01EE;
  g_cpu.entry_kind = ENTRY_JSR;
  const Regs before = snap();
  EXPECT_EQ(bank_00_CA63_M0X0(&g_cpu), g_fake->interp_result);
  EXPECT_TRUE(tier_sites().empty());
  for (unsigned n : {2u, 5u, 8u}) EXPECT_EQ(sram_word((uint16_t)(n * 908)), 0) << "slot " << n;
  EXPECT_EQ(ram_word(0x64), 0xFFFF);
  EXPECT_EQ(ram_word(0x8E), 0xFFF0);
  auto g = calls_of("interp_indirect_goto");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].target, 0x00CAB6u);
  EXPECT_EQ(g[0].site, 0x9823u);
  const Regs after = snap();
  EXPECT_EQ(after.a, before.a);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.d, before.d);
  EXPECT_EQ(after.db, before.db);
  EXPECT_EQ(after.p, before.p);
  EXPECT_EQ(after.s, before.s);
}

TEST_F(SlotRoutines, SlotRecordPointer) {
  struct Case {
    uint16_t slot, stored, record;
  } cases[] = {{0, 0, 0xCF97}, {0, 1, 0xCF85}, {1, 5, 0xCF85}, {2, 3, 0xCF91}, {2, 2, 0xCF8B}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.slot << " " << k.stored);
    fresh();
    set_sram_word((uint16_t)(k.slot * 908 + 0xB4), k.stored);
    g_cpu.a = k.slot;
    ASSERT_EQ(call_jsr(bank_00_CF62_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(ram_word(0x0107 + 2 * k.slot), k.record);
    EXPECT_EQ(g_cpu.a, k.record);
    EXPECT_EQ(g_cpu.x, 2 * k.slot);
  }
}

// ---------------------------------------------------------------- $CFF1

TEST_F(SlotRoutines, MaskTestCallsTheStoreWhenABitIsLeft) {
  struct Case {
    uint16_t mask, bits;
    bool call;
  } cases[] = {{0x0000, 0x0001, true}, {0x0000, 0x4030, true}, {0xFFF0, 0x4030, false}, {0xFFF0, 0x0010, false},
               {0xFFF0, 0x4000, false}, {0xFFF0, 0x0000, false}, {0xFFF0, 0x4031, true}, {0x0010, 0x0030, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.mask << " " << k.bits);
    fresh();
    rh_unpack_p(&g_cpu, 0xA3);
    g_cpu.a = 0x6789;
    set_ram_word(0x8E, k.mask);
    set_ram_word(0x15, k.bits);
    g_cpu.d = 0x0300;  // the words are absolute, not direct page
    ASSERT_EQ(call_jsr(bank_00_CFF1_M1X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_ram[0x0505], k.call ? 0x2C : 0x00);
    EXPECT_EQ(g_cpu.a, 0x6789);
    EXPECT_EQ(rh_pack_p(&g_cpu), 0xA3);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- the stack window

// $C942's stack: PHP at the entry S, PHA one below, PLA two below.
TEST_F(SlotRoutines, StackWindowAtThePushesAndPulls) {
  struct Case {
    uint16_t s;  // the entry S
    long tier;
  } cases[] = {{0x1FFA, -1}, {0x1FFB, 0xC942}, {0x6004, 0xC942}, {0x6005, 0xC947}, {0x6006, 0xC94C}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.s);
    fresh();
    g_cpu.s = k.s;
    g_ram[(uint16_t)(k.s + 1)] = 0x02, g_ram[(uint16_t)(k.s + 2)] = 0x80;
    g_cpu.entry_kind = ENTRY_JSR;
    bank_00_C942_M0X0(&g_cpu);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

}  // namespace
