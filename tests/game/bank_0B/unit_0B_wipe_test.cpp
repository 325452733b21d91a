// The tile wipe of $0B:9397 (driver) and $0B:941A (worker) on the console
// core: the worker's merge of the slot's tiles under the step's mask window,
// native against interpreted at every boundary, and whole wipe runs with the
// driver interpreted after its first colour-maths write and the worker
// native, the request byte $0AE4 cleared at every yield as the game's
// interrupt code would. The mask table, the table of lists and the lists are
// synthetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/harness_values.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20;
constexpr uint32_t kStub = 0x0BF000;  // a JSR caller outside the listings
constexpr uint32_t kMasks = 0x0B94B0, kLists = 0x0B94CE;
constexpr uint32_t kSrc = 0x3800, kDst = 0x7800;  // work-RAM offsets
constexpr uint16_t kD = 0x0B00;

uint16_t word(uint32_t off) { return (uint16_t)(g_ram[off & 0x1FFFF] | g_ram[(off + 1) & 0x1FFFF] << 8); }
void rom_word(uint32_t a24, uint16_t v) { set_rom(a24, {(uint8_t)v, (uint8_t)(v >> 8)}); }
uint16_t mask(int i) { return (uint16_t)(0x9A5C * (i + 3) ^ 0x0F0F * i); }

// Slot k's list at $0B:A000 + $40 k holds `tiles` and the end marker.
void wipe_world(const std::vector<std::vector<uint16_t>>& lists) {
  for (int i = 0; i < 15; i++) rom_word(kMasks + 2 * (uint32_t)i, mask(i));
  for (uint32_t k = 0; k < lists.size(); k++) {
    const uint32_t at = 0x0BA000 + 0x40 * k;
    rom_word(kLists + 2 * k, (uint16_t)at);
    for (uint32_t i = 0; i < lists[k].size(); i++) rom_word(at + 2 * i, lists[k][i]);
    rom_word(at + 2 * (uint32_t)lists[k].size(), 0xFFFF);
  }
  fill(kSrc, 0x800, 0x35);
  fill(kDst, 0x800, 0xC1);
}

Scenario worker(const char* name, uint8_t step, uint16_t slot, std::function<void()> world) {
  Scenario k{name, 0x0B941A, false, kM1X0, [step, slot, world] {
               world();
               fill(kD + 0x3B, 7, 0x02);
               g_ram[kD + 0x3B + slot] = step;
               set_regs((uint16_t)(0x5A00 | step), slot, 0x1357);
             }};
  k.stub = kStub;
  k.d = kD;
  k.db = 0x0B;
  return k;
}

template <typename F>
void both(const Scenario& k, F check) {
  run_both_ways(GAME_LISTING_IMAGE, k, check);
}

// The interrupt code's part: $0AE4 cleared at every yield of the run.
std::vector<YieldWrite> clear_requests() {
  std::vector<YieldWrite> w;
  for (int k = 1; k <= 600; k++) w.push_back({k, 0x0AE4, 0x00});
  return w;
}

Scenario wipe(const char* name, std::vector<std::vector<uint16_t>> lists) {
  Scenario k{name, 0x0B9397, true, kM1X0, [lists] {
               wipe_world(lists);
               g_ram[0x0AE3] = 0x40;
               g_ram[0x0AE5] = 0x09;
               set_regs(0x1111, 0x2222, 0x3333);
             }};
  k.d = 0x0420;
  k.db = 0x7E;
  k.yield_every = 3000;
  k.yield_writes = clear_requests();
  return k;
}

std::vector<uint32_t> g_fixed_colour;  // values written to $2132
void watch_fixed_colour(void*, uint32_t address, uint8_t value, int is_write) {
  if (is_write && (address & 0xFFFF) == 0x2132) g_fixed_colour.push_back(value);
}

TEST(Unit0BWipe, WorkerRunsAgreeAtEveryBoundary) {
  std::vector<Scenario> s;
  s.push_back(worker("two tiles", 0, 0, [] { wipe_world({{0x0001, 0x0003}}); }));
  s.back().cuts_per_pc = 2;
  s.back().tier = -1;
  s.push_back(worker("empty list, step 3", 3, 2, [] { wipe_world({{}, {}, {}}); }));
  s.back().tier = -1;
  s.push_back(worker("slot 6 step 3", 3, 6, [] { wipe_world({{}, {}, {}, {}, {}, {}, {0x0002}}); }));
  s.back().cuts_per_pc = 2;
  s.push_back(worker("bank 7F tiles", 1, 0, [] { wipe_world({{0x0640, 0x0440}}); }));
  s.back().cuts_per_pc = 2;
  // D + $3B + X reaching $2000: the slot byte's increment hands over (a
  // large X keeps the scratch words in work RAM; its list word lies at
  // $94CE + 2 X = $BE58).
  Scenario io = worker("slot byte at 2000", 0, 0x14C5, [] {
    wipe_world({{}});
    rom_word(0x0BBE58, 0xA000);
  });
  io.tier = 0x0B941E;
  s.push_back(io);
  // S in the stack window at entry.
  Scenario st = worker("S 1FFB", 0, 0, [] { wipe_world({{}}); });
  st.s = 0x1FFD;
  st.tier = 0x0B941A;
  s.push_back(st);
  check_all(GAME_LISTING_IMAGE, s, 500);
}

// The driver's native part: it always hands over at $93AB; the interpreted
// rest calls the native worker. Empty lists keep the run short; one cut per
// PC (the worker's PCs repeat 56 times).
TEST(Unit0BWipe, DriverRunsAgreeAtEveryBoundary) {
  Scenario k = wipe("empty lists", {{}, {}, {}, {}, {}, {}, {}});
  k.tier = 0x0B93AB;
  k.cuts_per_pc = 1;
  check_all(GAME_LISTING_IMAGE, {k}, 100);
}

TEST(Unit0BWipe, TheWorkerMergesEachTileUnderTheStepsWindow) {
  // Step 2 of slot 1 with tiles 1 and 3: words r of both halves of each
  // tile take (dst AND NOT m) OR (src AND m) with m = mask word 2 + r.
  both(worker("merge", 2, 1, [] { wipe_world({{}, {0x0001, 0x0003}}); }), [] {
    for (uint32_t t : {1u, 3u}) {
      for (uint32_t w = 0; w < 16; w++) {
        const uint32_t off = 32 * t + 2 * w;
        const uint16_t m = mask(2 + (int)(w & 7));
        uint16_t src = (uint16_t)((0x35 + 13 * (off - 0)) & 0xFF) | (uint16_t)(((0x35 + 13 * (off + 1)) & 0xFF) << 8);
        uint16_t dst = (uint16_t)((0xC1 + 13 * off) & 0xFF) | (uint16_t)(((0xC1 + 13 * (off + 1)) & 0xFF) << 8);
        ASSERT_EQ(word(kDst + off), (uint16_t)((dst & ~m) | (src & m))) << "tile " << t << " word " << w;
      }
    }
    EXPECT_EQ(word(kDst + 64), (uint16_t)(((0xC1 + 13 * 64) & 0xFF) | ((0xC1 + 13 * 65) & 0xFF) << 8))
        << "tile 2 not in the list";
    EXPECT_EQ(g_ram[kD + 0x3C], 3) << "slot 1's step byte";
    EXPECT_EQ(g_ram[kD + 0x3D], 0x02 + 13 * 2) << "no activation below step 3";
    EXPECT_EQ(word(kD + 0x44), 0x94B0 + 4);
    EXPECT_EQ(word(kD + 0x42), 0xA040 + 6);
    EXPECT_EQ(g_cpu.a, 0xFF02) << "the end marker's high byte";
    EXPECT_EQ(g_cpu.x, 0x0001);
    EXPECT_EQ(g_cpu.y, 0x1357);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  });
  // Mask $0000 keeps the destination, $FFFF copies the source.
  both(worker("masks", 0, 0,
              [] {
                wipe_world({{0x0002}});
                for (int i = 0; i < 8; i++) rom_word(kMasks + 2 * (uint32_t)i, i & 1 ? 0xFFFF : 0x0000);
              }),
       [] {
         for (uint32_t w = 0; w < 16; w++) {
           const uint32_t off = 64 + 2 * w;
           EXPECT_EQ(word(kDst + off), w & 1 ? word(kSrc + off) : (uint16_t)(((0xC1 + 13 * off) & 0xFF) |
                                                                             ((0xC1 + 13 * (off + 1)) & 0xFF) << 8))
               << w;
         }
       });
  // A list starting with the end marker: the step still advances, step 3
  // activates the next slot, nothing merges; the cursor ends past the marker.
  both(worker("empty", 3, 2, [] { wipe_world({{}, {}, {}}); }), [] {
    EXPECT_EQ(g_ram[kD + 0x3D], 4);
    EXPECT_EQ(g_ram[kD + 0x3E], (uint8_t)(0x02 + 13 * 3 + 1));
    EXPECT_EQ(word(kD + 0x42), 0xA080 + 2);
    for (uint32_t i = 0; i < 0x800; i++) ASSERT_EQ(g_ram[kDst + i], (uint8_t)(0xC1 + 13 * i)) << i;
  });
  // Tile $0640 (X = $C800): source from $7F:0000, destination $7F:4000;
  // tile $0440 (X = $8800): source $7E:C000, destination $7F:0000; tile
  // $0801 wraps to X = $0020, tile 1.
  both(worker("bank 7F", 0, 0,
              [] {
                wipe_world({{0x0640, 0x0440, 0x0801}});
                for (int i = 0; i < 8; i++) rom_word(kMasks + 2 * (uint32_t)i, 0xFFFF);
                fill(0x10000, 32, 0x4D);
                fill(0x0C000, 32, 0x5E);
              }),
       [] {
         for (uint32_t i = 0; i < 32; i++) {
           ASSERT_EQ(g_ram[0x14000 + i], (uint8_t)(0x4D + 13 * i)) << i;
           ASSERT_EQ(g_ram[0x10000 + i], (uint8_t)(0x5E + 13 * i)) << i;
           ASSERT_EQ(g_ram[kDst + 32 + i], g_ram[kSrc + 32 + i]) << i;
         }
       });
}

// A whole run: 26 passes, the fixed colour rising from $EC to $FC and falling
// to $F3, $0AE3 and $0AE5 touched once (pass 19), colour maths off at the end.
TEST(Unit0BWipe, AWholeRunFadesAndWipesAllSevenSlots) {
  Scenario k = wipe("whole run", {{0x0001}, {0x0002}, {0x0003}, {0x0004}, {0x0005}, {0x0006}, {0x0007}});
  g_fixed_colour.clear();
  bridge_set_access_observer(watch_fixed_colour, nullptr);
  run_native(GAME_LISTING_IMAGE, k);
  bridge_set_access_observer(nullptr, nullptr);
  std::vector<uint32_t> want;
  for (uint32_t n = 1; n <= 17; n++) want.push_back(0xEC + n - 1);
  for (uint32_t n = 18; n <= 26; n++) want.push_back(0xFC - (n - 17));
  want.push_back(0xE0);
  EXPECT_EQ(g_fixed_colour, want);
  for (int slot = 0; slot < 7; slot++) EXPECT_EQ(g_ram[kD + 0x3B + slot], 8) << "slot " << slot << " finished";
  EXPECT_EQ(g_ram[0x0B46], 0xF2);
  EXPECT_EQ(g_ram[0x0AE3], 0x41);
  EXPECT_EQ(g_ram[0x0AE5], 0x0A);
  EXPECT_EQ(g_snes->ppu->r.cgwsel, 0x00);
  EXPECT_EQ(g_snes->ppu->r.cgadsub, 0x00);
  // Every slot's tile merged eight times, the last with window 7.
  for (uint32_t t = 1; t <= 7; t++) EXPECT_NE(word(kDst + 32 * t), (uint16_t)(((0xC1 + 13 * 32 * t) & 0xFF) |
                                                                        ((0xC1 + 13 * (32 * t + 1)) & 0xFF) << 8));
  EXPECT_EQ(g_cpu.a, 0xFFE0);
  EXPECT_EQ(g_cpu.x, 0x0007);
  EXPECT_EQ(g_cpu.y, 0x0007);
  EXPECT_EQ(g_cpu.d, 0x0420);
  EXPECT_EQ(g_cpu.db, 0x7E);
}

}  // namespace
