// The tile animation of $07:9000-$97FF as generated, called directly on the
// fake machine: the driver's roads that return natively and its hand-over
// when a slot fires, the frame command and the four scrolls against a model
// of their effect, and the guards at the list read and at the entry.
#include <array>
#include <initializer_list>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint32_t kSlots = 0x1CEC8;   // $7F:CEC8, two bytes per slot
constexpr uint32_t kTiles = 0x1CDC8;   // $7F:CDC8, 32 bytes per slot
constexpr uint32_t kFrames = 0x1D274;  // $7F:D274, 32 bytes per frame tile
constexpr uint16_t kDp = 0x1953;

using Tile = std::array<uint8_t, 32>;

Tile tile(int slot) {
  Tile t;
  for (int i = 0; i < 32; i++) t[i] = g_ram[kTiles + 32 * slot + i];
  return t;
}
void set_tile(int slot, const Tile& t) {
  for (int i = 0; i < 32; i++) g_ram[kTiles + 32 * slot + i] = t[i];
}
Tile pattern(uint8_t seed) {
  Tile t;
  for (int i = 0; i < 32; i++) t[i] = (uint8_t)(seed + 37 * i + (i * i) / 3);
  return t;
}

// Writes of the run into bank $7F, counted by the bus's access observer.
int g_7f_writes = 0;
void count_7f(void*, uint32_t a24, uint8_t, int is_write) {
  if (is_write && (a24 >> 16) == 0x7F) g_7f_writes++;
}

// A command routine's state as the driver leaves it for slot s, with the
// slot's record at list offset `record`.
void command_state(int slot, uint16_t record) {
  g_cpu.d = kDp;
  set_ram_word(kDp + 2, record);
  set_ram_word(kDp + 4, (uint16_t)(32 * slot));
  set_ram_word(kDp + 6, (uint16_t)(2 * slot));
}

class TileAnimation : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override { bus_set_access_observer(nullptr, nullptr); }

  static void fresh() {
    reset_machine();
    g_fake->tier_down_returns = false;
    g_cpu.pb = 0x07;
    rh_unpack_p(&g_cpu, 0x20);
    g_cpu.db = 0x01;
    g_cpu.d = 0x0345;
    g_ram[0x19AB] = 0x00;
    set_ram_word(0x19D8, 0x0100);
    g_7f_writes = 0;
  }
  // The list at $0C:D500 + $19D8.
  static void list(std::initializer_list<uint8_t> bytes) {
    uint32_t a = 0x0CD500 + ram_word(0x19D8);
    for (uint8_t b : bytes) rom(a++) = b;
  }
};

// ---------------------------------------------------------------- driver

TEST_F(TileAnimation, SwitchedOffTheDriverWritesOnlyTheStack) {
  g_ram[0x19AB] = 0xFF;
  std::vector<uint8_t> before(g_ram, g_ram + 0x20000);
  uint8_t p = g_cpu.p;
  ASSERT_EQ(call_jsl(bank_07_9030_M1X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_cpu.d, 0x0345);
  EXPECT_EQ(g_cpu.p, p);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  for (uint32_t i = 0; i < 0x20000; i++) {
    if (i < 0x01E0 || i > 0x01F0) {
      ASSERT_EQ(g_ram[i], before[i]) << std::hex << i;
    }
  }
}

TEST_F(TileAnimation, AnEmptyListWritesOnlyItsOffsetAndTheStack) {
  list({0xFF, 0x20});
  g_ram[kDp + 0x0A] = 0x5C;
  std::vector<uint8_t> before(g_ram, g_ram + 0x20000);
  ASSERT_EQ(call_jsl(bank_07_9030_M1X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_cpu.d, 0x0345);
  EXPECT_EQ(ram_word(kDp + 2), 0x0102);
  for (uint32_t i = 0; i < 0x20000; i++) {
    if ((i < 0x01E0 || i > 0x01F0) && i != kDp + 2 && i != kDp + 3) {
      ASSERT_EQ(g_ram[i], before[i]) << std::hex << i;
    }
  }
}

TEST_F(TileAnimation, EightEmptySlotsTouchNoTimer) {
  list({0x10, 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  for (int i = 0; i < 16; i++) g_ram[kSlots + i] = (uint8_t)(0x40 + i);
  ASSERT_EQ(call_jsl(bank_07_9030_M1X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  for (int i = 0; i < 16; i++) EXPECT_EQ(g_ram[kSlots + i], 0x40 + i);
  EXPECT_EQ(ram_word(kDp + 4), 0x00E0);
  EXPECT_EQ(ram_word(kDp + 6), 14);
  EXPECT_EQ(ram_word(kDp + 2), 0x0109) << "one byte per empty slot";
  EXPECT_EQ(g_ram[kDp + 0x0A], 0x10);
  EXPECT_EQ(g_cpu.d, 0x0345);
}

// Slot 2 with threshold T fires when its timer exceeds T: the timer is
// cleared (nothing else of the table) and the driver hands over at its
// indirect call with X = 2 x command and the slot's offsets set.
TEST_F(TileAnimation, ASlotFiresWhenItsTimerPassesItsThreshold) {
  struct Case {
    uint8_t t, timer;
    bool fires;
  } cases[] = {{0x05, 0x05, false}, {0x05, 0x06, true}, {0x00, 0x00, false}, {0x00, 0x01, true},
               {0x00, 0xFF, true},  {0xFE, 0xFF, true}, {0xFE, 0xFE, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "T " << +k.t << " timer " << +k.timer);
    fresh();
    // Slots 0 and 1 hold records that do not fire (timers at their
    // thresholds); slot 2 is the one under test, command $83.
    list({0x10, 0x20, 0x30, 0x01, 0x07, 0xFF, 0x40, 0x02, 0xFF, k.t, 0x83, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    for (int i = 0; i < 16; i++) g_ram[kSlots + i] = (uint8_t)(0x90 + i);
    g_ram[kSlots + 0] = 0x30, g_ram[kSlots + 2] = 0x40, g_ram[kSlots + 4] = k.timer;
    ASSERT_EQ(call_jsl(bank_07_9030_M1X0), 0);
    if (!k.fires) {
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_ram[kSlots + 4], k.timer);
      continue;
    }
    EXPECT_EQ(tier_pc(), 0x908F);
    EXPECT_EQ(g_cpu.x, 0x0006) << "2 x $83 in 8 bits";
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.d, kDp);
    EXPECT_EQ(ram_word(kDp + 2), 0x0109);
    EXPECT_EQ(ram_word(kDp + 4), 0x0040);
    EXPECT_EQ(ram_word(kDp + 6), 0x0004);
    EXPECT_EQ(g_ram[kSlots + 4], 0x00);
    for (int i = 0; i < 16; i++) {
      if (i != 4) {
        EXPECT_EQ(g_ram[kSlots + i], i == 0 ? 0x30 : i == 2 ? 0x40 : 0x90 + i) << i;
      }
    }
  }
}

// The list read at $0C:D500 + $4AFF is $0D:1FFF (the low work-RAM mirror),
// at + $4B00 it is $0D:2000, an I/O address.
TEST_F(TileAnimation, TheListReadGuardsAtBankDsIoWindow) {
  for (uint16_t off : {0x4AFF, 0x4B00}) {
    fresh();
    set_ram_word(0x19D8, off);
    g_ram[0x1FFF] = 0xFF;
    ASSERT_EQ(call_jsl(bank_07_9030_M1X0), 0);
    EXPECT_EQ(tier_pc(), off == 0x4AFF ? -1 : 0x9044);
  }
}

TEST_F(TileAnimation, EmulationModeOrAStackInTheWindowHandsOverAtTheEntry) {
  struct Case {
    uint16_t s;
    uint8_t e;
    long tier;
  } cases[] = {{0x01F0, 1, 0x9030}, {0x1FFE, 0, 0x9030}, {0x6007, 0, 0x9030}, {0x1FFD, 0, -1}};
  for (const Case& k : cases) {
    fresh();
    g_fake->tier_down_returns = true;
    g_ram[0x19AB] = 0xFF;
    g_cpu.flag_e = k.e;
    ASSERT_EQ(call_jsl(bank_07_9030_M1X0, k.s), 0);
    EXPECT_EQ(tier_pc(), k.tier) << std::hex << k.s;
  }
}

// ---------------------------------------------------------------- frame

TEST_F(TileAnimation, TheFrameCommandCyclesAndCopies) {
  struct Case {
    uint8_t n, index, next;
  } cases[] = {{0, 0, 0}, {3, 0, 1}, {3, 2, 3}, {3, 3, 0}, {3, 9, 0}, {0, 5, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "N " << +k.n << " index " << +k.index);
    fresh();
    // Slot 5's record at list offset $0120: T, command, N, tiles of frames 0-N.
    std::vector<uint8_t> rec = {0x02, 0x00, k.n, 0x04, 0x09, 0x01, 0x0C};
    for (size_t i = 0; i < rec.size(); i++) rom(0x0CD500 + 0x0120 + i) = rec[i];
    for (uint32_t i = 0; i < 16 * 32; i++) g_ram[kFrames + i] = (uint8_t)(i * 7 + 3);
    command_state(5, 0x0120);
    g_ram[kSlots + 10] = 0x77, g_ram[kSlots + 11] = k.index;
    ASSERT_EQ(call_jsr(bank_07_90C5_M1X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_ram[kSlots + 11], k.next);
    EXPECT_EQ(g_ram[kSlots + 10], 0x77) << "the timer is not the command's";
    uint8_t t = rec[3 + k.next];
    for (int i = 0; i < 32; i++) ASSERT_EQ(g_ram[kTiles + 5 * 32 + i], g_ram[kFrames + 32 * t + i]) << i;
    EXPECT_EQ(g_cpu.db, 0x00);
    EXPECT_EQ(g_cpu.a, 0);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- scrolls

struct Scroll {
  RecompFn fn;
  bool wide;  // rows as words (vertical)
  Tile (*model)(const Tile&);
};
Tile right(const Tile& t) {
  Tile o = t;
  for (uint8_t& b : o) b = (uint8_t)(b >> 1 | (b & 1) << 7);
  return o;
}
Tile left(const Tile& t) {
  Tile o = t;
  for (uint8_t& b : o) b = (uint8_t)(b << 1 | b >> 7);
  return o;
}
Tile up(const Tile& t) {
  Tile o = t;
  for (int h = 0; h < 32; h += 16)
    for (int r = 0; r < 8; r++)
      for (int i = 0; i < 2; i++) o[h + 2 * r + i] = t[h + 2 * ((r + 1) % 8) + i];
  return o;
}
Tile down(const Tile& t) {
  Tile o = t;
  for (int h = 0; h < 32; h += 16)
    for (int r = 0; r < 8; r++)
      for (int i = 0; i < 2; i++) o[h + 2 * ((r + 1) % 8) + i] = t[h + 2 * r + i];
  return o;
}
const Scroll kRight{bank_07_912A_M1X0, false, right}, kLeft{bank_07_9153_M1X0, false, left},
    kUp{bank_07_9174_M1X0, true, up}, kDown{bank_07_91C9_M1X0, true, down};

void scroll(const Scroll& s, int slot) {
  command_state(slot, 0x0120);
  g_cpu.pb = 0x07;
  rh_unpack_p(&g_cpu, 0x21);  // carry set: it takes no part
  ASSERT_EQ(call_jsr(s.fn), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_cpu.y, 0);
  EXPECT_EQ(g_cpu.x, 32 * slot + 32);
  EXPECT_EQ(g_cpu.flag_m, s.wide ? 0 : 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  if (s.wide) {
    EXPECT_EQ(g_cpu.a, 32 * slot + 32);
  }
}

TEST_F(TileAnimation, EachScrollMovesThePictureByOnePixel) {
  for (const Scroll* s : {&kRight, &kLeft, &kUp, &kDown}) {
    fresh();
    Tile t = pattern(0x3B);
    t[4] = 0x00, t[9] = 0xFF, t[31] = 0x81;
    set_tile(6, t);
    set_tile(5, pattern(0x11));
    set_tile(7, pattern(0x22));
    scroll(*s, 6);
    EXPECT_EQ(tile(6), s->model(t));
    EXPECT_EQ(tile(5), pattern(0x11));
    EXPECT_EQ(tile(7), pattern(0x22));
    // What each leaves in its scratch word: the bit-7 part of the last byte
    // rotated right ($81 -> $80), nothing after a left scroll, row 0 or row
    // 7 of the tile's second half.
    const uint16_t scratch = ram_word(kDp);
    const int want = s == &kRight ? 0x80 : s == &kLeft ? 0x00 : s == &kUp ? t[16] | t[17] << 8 : t[30] | t[31] << 8;
    EXPECT_EQ(s->wide ? scratch : scratch & 0xFF, want);
  }
}

TEST_F(TileAnimation, OppositeScrollsAndEightScrollsRestoreTheTile) {
  const Tile t = pattern(0x5D);
  const std::vector<std::vector<const Scroll*>> roads = {
      {&kLeft, &kRight}, {&kRight, &kLeft}, {&kUp, &kDown}, {&kDown, &kUp},
      std::vector<const Scroll*>(8, &kRight), std::vector<const Scroll*>(8, &kLeft),
      std::vector<const Scroll*>(8, &kUp), std::vector<const Scroll*>(8, &kDown)};
  for (const auto& road : roads) {
    fresh();
    set_tile(3, t);
    for (const Scroll* s : road) scroll(*s, 3);
    EXPECT_EQ(tile(3), t);
  }
}

// A tile of only $00 and $FF bytes is read but not written by a horizontal
// scroll, and the scratch byte is left alone.
TEST_F(TileAnimation, HorizontalScrollsSkipBytesOfZeroAndFF) {
  for (const Scroll* s : {&kRight, &kLeft}) {
    fresh();
    Tile t;
    for (int i = 0; i < 32; i++) t[i] = i % 3 ? 0x00 : 0xFF;
    set_tile(1, t);
    g_ram[kDp] = 0xA7;
    bus_set_access_observer(count_7f, nullptr);
    scroll(*s, 1);
    bus_set_access_observer(nullptr, nullptr);
    EXPECT_EQ(g_7f_writes, 0);
    EXPECT_EQ(tile(1), t);
    EXPECT_EQ(g_ram[kDp], 0xA7);
  }
}

}  // namespace
