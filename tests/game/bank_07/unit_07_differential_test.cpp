// Differential runs of the tile animation's functions ($07:9000-$97FF)
// through the harness (tests/game/harness.h): the driver called by JSL with
// no slot firing (native to its RTL), with firing slots (the hand-over at
// its indirect call, each command then entered natively through dispatch by
// the interpreted call), and each command alone from a caller stub in bank
// $07. The tile command table is synthetic: commands 0-4 are the frame
// command and the scrolls right, left, up and down.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/harness.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20;
constexpr uint16_t kDp = 0x1953;
constexpr uint32_t kSlots = 0x1CEC8, kTiles = 0x1CDC8, kFrames = 0x1D274;

struct Table {
  std::vector<Scenario> s;
  std::deque<std::string> names;

  Scenario& add(std::string name, uint32_t target, bool jsl, uint8_t p, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, jsl, p, std::move(setup)});
    return s.back();
  }
};

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}
void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

// The game's state around the driver: the command table, the frame tile
// store, the tiles, the slot timers and frame indices, the list at offset
// $0100 of $0C:D500.
void world(const std::vector<uint8_t>& records, uint8_t timer) {
  set_rom(0x079F00, {0xC5, 0x90, 0x2A, 0x91, 0x53, 0x91, 0x74, 0x91, 0xC9, 0x91});
  for (uint32_t i = 0; i < 16 * 32; i++) g_ram[kFrames + i] = (uint8_t)(i * 7 + 3);
  fill(kTiles, 256, 0x29);
  for (int s = 0; s < 8; s++) g_ram[kSlots + 2 * s] = timer, g_ram[kSlots + 2 * s + 1] = (uint8_t)s;
  g_ram[0x19AB] = 0x00;
  word(0x19D8, 0x0100);
  uint32_t a = 0x0CD600;
  for (uint8_t b : records) set_rom(a++, {b});
  set_regs(0x1234, 0x5678, 0x9ABC);
}

void driver(Table& t) {
  const std::vector<uint8_t> empty = {0x10, 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Eight slots, one per command and some twice, thresholds $08.
  const std::vector<uint8_t> full = {0x10, 0x20, 0x08, 0x00, 0x02, 0x04, 0x09, 0x01, 0xFF, 0x08, 0x01, 0xFF,
                                     0x08, 0x02, 0xFF, 0x08, 0x03, 0xFF, 0x08, 0x04, 0xFF, 0x08, 0x00,
                                     0x00, 0x05, 0xFF, 0x08, 0x82, 0xFF, 0x08, 0x03, 0xFF};
  struct Case {
    const char* name;
    std::vector<uint8_t> records;
    uint8_t timer, off;
    long tier;
  } cases[] = {
      {"off", full, 0x09, 0xFF, -1},
      {"empty list", {0xFF, 0x20, 0x08, 0x00}, 0x09, 0x00, -1},
      {"eight empty slots", empty, 0x09, 0x00, -1},
      {"no slot fires", full, 0x08, 0x00, -1},
      {"every slot fires", full, 0x09, 0x00, 0x07908F},
  };
  for (const Case& c : cases) {
    Scenario& k = t.add(std::string("driver ") + c.name, 0x079030, true, kM1X0 | 0x41, [c] {
      world(c.records, c.timer);
      g_ram[0x19AB] = c.off;
    });
    k.db = 0x01;
    k.d = 0x0345;
    k.tier = c.tier;
  }
  // One firing slot of each command, the others below their thresholds.
  for (uint8_t cmd = 0; cmd < 5; cmd++) {
    Scenario& k = t.add("driver fires command " + hex(cmd), 0x079030, true, kM1X0, [cmd] {
      world({0x10, 0x20, 0x30, 0x01, 0xFF, 0x02, cmd, 0x02, 0x07, 0x0B, 0x0D, 0xFF, 0x30, 0x02, 0xFF}, 0x05);
    });
    k.db = 0x01;
    k.tier = 0x07908F;
  }
  // The list read at $0D:1FFF, the last byte below bank $0D's I/O window.
  Scenario& g = t.add("driver list at 0D:1FFF", 0x079030, true, kM1X0, [] {
    world({}, 0);
    word(0x19D8, 0x4AFF);
    g_ram[0x1FFF] = 0xFF;
  });
  g.db = 0x01;
  g.tier = -1;
  for (uint16_t s : {0x1FFD, 0x1FFE, 0x6007}) {
    Scenario& k = t.add("driver s " + hex(s), 0x079030, true, kM1X0, [] { world({0xFF}, 0); });
    k.db = 0x01;
    k.s = s;
    if (s > 0x6000) k.sram = Sram::HiRom;
  }
}

void commands(Table& t) {
  struct Case {
    uint32_t entry;
    uint8_t n, index;
  } cases[] = {{0x0790C5, 3, 1}, {0x0790C5, 3, 3}, {0x0790C5, 0, 0}, {0x0790C5, 2, 7},
               {0x07912A, 0, 0}, {0x079153, 0, 0}, {0x079174, 0, 0}, {0x0791C9, 0, 0}};
  for (const Case& c : cases)
    for (int slot : {0, 7}) {
      Scenario& k = t.add("command " + hex(c.entry) + " n " + hex(c.n) + " index " + hex(c.index) + " slot " +
                              hex(slot),
                          c.entry, false, (uint8_t)(kM1X0 | (slot ? 0x01 : 0xC2)), [c, slot] {
                            world({}, 0);
                            set_rom(0x0CD700, {0x04, 0x00, c.n, 0x03, 0x0E, 0x06, 0x01});
                            word(kDp + 2, 0x0200);
                            word(kDp + 4, (uint16_t)(32 * slot));
                            word(kDp + 6, (uint16_t)(2 * slot));
                            g_ram[kSlots + 2 * slot + 1] = c.index;
                            g_ram[kTiles + 32 * slot + 3] = 0x00;
                            g_ram[kTiles + 32 * slot + 4] = 0xFF;
                          });
      k.d = kDp;
      k.db = 0x01;
      k.tier = -1;
    }
}

TEST(TileAnimationDifferential, NativeAndInterpretedRunsAgreeAtEveryBoundary) {
  Table t;
  driver(t);
  commands(t);
  check_all(GAME_LISTING_IMAGE, t.s, 3000);
}

// After a frame command the data bank is $00, though the driver was entered
// with $01: the driver gives back only P and D.
TEST(TileAnimationDifferential, AFrameCommandLeavesDataBankZero) {
  Scenario k{"frame db", 0x079030, true, kM1X0, [] {
               world({0x10, 0x20, 0x02, 0x00, 0x01, 0x05, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                     0x03);
             }};
  k.db = 0x01;
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_cpu.db, 0x00);
  EXPECT_EQ(g_ram[kSlots + 1], 0x01) << "slot 0 showed frame 1";
}

}  // namespace
