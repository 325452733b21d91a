// The sound link's protocol on the interpreted road: the native set-ups of
// $0D:8000 and $0D:8004 hand over at their first APU-port access, and the
// interpreter runs the listing's remainder against the APU-port double
// (tests/game/apu_port_double.h), which echoes port 0 after a few polls and
// plays the multiplier. Asserted: what goes to the ports, in which order, and
// what the work area holds afterwards, with the game's tables as small ones
// written into the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/game/apu_port_double.h"
#include "tests/game/harness.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM1X1 = 0x30;

ApuPortDouble g_ports;

void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
uint16_t ram_word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }
void rom_word(uint32_t a24, uint16_t v) { set_rom(a24, {(uint8_t)v, (uint8_t)(v >> 8)}); }

// The flat address of a LoROM address from $0D:8000 on (origin $0D80).
uint32_t flat(uint32_t lorom) { return 0x0D8000 + ((lorom >> 16) - 0x0D) * 0x8000 + ((lorom & 0xFFFF) - 0x8000); }
void pointer(uint32_t a24, uint32_t lorom) {
  uint32_t f = flat(lorom);
  set_rom(a24, {(uint8_t)f, (uint8_t)(f >> 8), (uint8_t)(f >> 16)});
}

// The game's tables for song n: its data block (a length word, then bytes)
// and its sample list.
void song(uint8_t n, uint32_t block, uint16_t length, std::initializer_list<uint16_t> samples) {
  pointer(0x0DBDAE + 3u * n, block);
  rom_word(block, length);
  uint32_t i = 0;
  for (uint16_t id : samples) rom_word(0x0DBEA1 + 32u * n + 2 * i++, id);
  for (; i < 16; i++) rom_word(0x0DBEA1 + 32u * n + 2 * i, 0);
}
void sample(uint8_t id, uint32_t block, uint16_t length) {
  pointer(0x0DBDFF + 3u * (id - 1), block);
  rom_word(block, length);
}
// Slot i of the resident table.
void slot(int i, uint16_t id, uint16_t address, uint16_t size) {
  word(0x628 + 2 * i, id);
  word(0x648 + 2 * i, address);
  word(0x668 + 2 * i, size);
}

// A call of the sound-command entry with the command block, the driver
// answering each port-0 write after three polls.
Scenario command(uint8_t cmd, uint8_t p1, uint8_t p2, uint8_t p3, std::function<void()> tables) {
  return {"command", 0x0D8004, true, kM1X0, [=] {
            g_ports = ApuPortDouble{};
            g_ports.echo_delay = 3;
            g_ports.install();
            word(0x6FA, 0x0D80);
            g_ram[0x605] = 0xFF;
            tables();
            g_ram[0x600] = cmd, g_ram[0x601] = p1, g_ram[0x602] = p2, g_ram[0x603] = p3;
          }};
}

using Writes = std::vector<PortWrite>;
bool same(const Writes& w, size_t at, std::initializer_list<std::pair<uint8_t, uint8_t>> want) {
  if (at + want.size() > w.size()) return false;
  for (auto [port, value] : want) {
    if (w[at].port != port || w[at].value != value) return false;
    at++;
  }
  return true;
}
std::string text(const Writes& w, size_t from = 0, size_t n = 40) {
  std::string s;
  char b[16];
  for (size_t i = from; i < w.size() && i < from + n; i++) {
    std::snprintf(b, sizeof b, " %u:%02X", w[i].port, w[i].value);
    s += b;
  }
  return s;
}

// The counters of the song data stream: the port-0 writes after the request
// ($02 to port 1 and to port 0) up to the next write of port 1; with each
// the word on ports 2-3 before it.
struct Pair {
  uint8_t counter;
  uint16_t data;
};
std::vector<Pair> stream_pairs(const Writes& w) {
  std::vector<Pair> out;
  size_t i = 0;
  while (i < w.size() && !(w[i].port == 0 && w[i].value == 0x02)) i++;
  uint16_t data = 0;
  for (i++; i < w.size() && w[i].port != 1; i++) {
    if (w[i].port == 2) data = (uint16_t)((data & 0xFF00) | w[i].value);
    if (w[i].port == 3) data = (uint16_t)((data & 0x00FF) | w[i].value << 8);
    if (w[i].port == 0) out.push_back({w[i].value, data});
  }
  return out;
}

// ---------------------------------------------------------------- $8000

// The driver installation with the marker valid and command $F0: the ports
// decide between the soft reset and the boot.
void resident(uint8_t port0, uint8_t port1) {
  g_ports = ApuPortDouble{};
  g_ports.reads[0] = port0, g_ports.reads[1] = port1;
  g_ports.echo_delay = 2;
  g_ports.install();
  harness::fill(0x600, 0x100, 0x31);
  word(0x6F8, 0x5800);
  word(0x648, 0x5800);
  g_ram[0x600] = 0xF0;
}
// Six boot blocks; block 0 has `first` bytes, the others two.
void boot_tables(uint16_t first) {
  for (uint32_t i = 0; i < 6; i++) {
    uint32_t at = 0x0DD000 + 0x200 * i;  // the blocks lie in bank $0D
    set_rom(0x0D8008 + 2 * i, {(uint8_t)at, (uint8_t)(at >> 8)});
    set_rom(0x0D8014 + 2 * i, {(uint8_t)(0x10 + i), (uint8_t)(0x04 + i)});
    uint16_t n = i ? 2 : first;
    rom_word(at, n);
    for (uint32_t b = 0; b < n; b++) set_rom(at + 2 + b, {(uint8_t)(0x40 + i * 8 + b)});
  }
  rom_word(0x0D9D78, 0x1234);
}

TEST(SoundLinkProtocol, TheSoftResetKeepsTheMarkersAndSendsF0) {
  Scenario k{"soft reset", 0x0D8000, true, kM1X1, [] {
               resident(0x00, 0x00);
               boot_tables(1);
             }};
  run_native(GAME_LISTING_IMAGE, k);
  const Writes& w = g_ports.writes;
  ASSERT_TRUE(same(w, 0, {{1, 0x08}, {0, 0x00}, {3, 0x00}, {2, 0x00}, {1, 0x00}, {0, 0xF0}, {0, 0x00}}))
      << text(w);
  EXPECT_EQ(w.size(), 7u);
  for (uint32_t a = 0x600; a < 0x6F8; a++) {
    uint8_t want = a == 0x605 ? 0xFF : a == 0x648 ? 0x00 : a == 0x649 ? 0x58 : 0x00;
    ASSERT_EQ(g_ram[a], want) << std::hex << a;
  }
  for (uint32_t a = 0x6F8; a < 0x700; a++) {
    uint8_t was = a == 0x6F8 ? 0x00 : a == 0x6F9 ? 0x58 : (uint8_t)(0x31 + 13 * (a - 0x600));
    EXPECT_EQ(g_ram[a], was) << std::hex << a << " kept";
  }
}

TEST(SoundLinkProtocol, TheBootRomsSignatureForcesTheBoot) {
  Scenario k{"boot", 0x0D8000, true, kM1X1, [] {
               resident(0xAA, 0xBB);
               boot_tables(1);
             }};
  run_native(GAME_LISTING_IMAGE, k);
  const Writes& w = g_ports.writes;
  ASSERT_TRUE(same(w, 0, {{2, 0x10}, {3, 0x04}, {1, 0x01}, {0, 0xCC}, {1, 0x40}, {0, 0x00}})) << text(w);
  // The start at $0200 after the last block, then the fresh work area.
  ASSERT_GE(w.size(), 5u);
  EXPECT_TRUE(same(w, w.size() - 5, {{2, 0x00}, {3, 0x02}, {1, 0x00}, {0, 0x05}, {0, 0x00}})) << text(w, w.size() - 8);
  for (uint32_t a = 0x600; a < 0x700; a++) {
    uint8_t want = 0;
    if (a == 0x605) want = 0xFF;
    if (a == 0x648 || a == 0x6F8) want = 0x34;
    if (a == 0x649 || a == 0x6F9) want = 0x5A;  // $1234 + $4800
    if (a == 0x6FA) want = 0x80;
    if (a == 0x6FB) want = 0x0D;
    ASSERT_EQ(g_ram[a], want) << std::hex << a;
  }
}

// Each block's first byte goes out with counter $00; the kick that opens the
// next block is the last counter sent + 4, $00 becoming $01.
TEST(SoundLinkProtocol, TheBootKicksFollowTheLastCounter) {
  struct Case {
    uint16_t first;  // bytes of block 0: last counter first - 1
    uint8_t kick;
  } cases[] = {{0xFD, 0x01}, {0xFC, 0xFF}, {0x01, 0x04}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    Scenario k{"kicks", 0x0D8000, true, kM1X1, [c] {
                 resident(0xAA, 0xBB);
                 boot_tables(c.first);
               }};
    run_native(GAME_LISTING_IMAGE, k);
    const Writes& w = g_ports.writes;
    size_t at = 4;  // after the first opening
    for (uint32_t b = 0; b < c.first; b++, at += 2)
      ASSERT_TRUE(same(w, at, {{1, (uint8_t)(0x40 + b)}, {0, (uint8_t)b}})) << b << text(w, at, 8);
    ASSERT_TRUE(same(w, at, {{2, 0x11}, {3, 0x05}, {1, c.kick}, {0, c.kick}})) << text(w, at, 8);
    // Blocks 1-5 of two bytes: counters $00, $01, then the kick $05.
    at += 4;
    for (int block = 1; block < 6; block++, at += 8) {
      const uint8_t first = (uint8_t)(0x40 + 8 * block);
      ASSERT_TRUE(same(w, at, {{1, first}, {0, 0x00}, {1, (uint8_t)(first + 1)}, {0, 0x01}}))
          << block << text(w, at, 8);
      if (block < 5) {
        const uint8_t lo = (uint8_t)(0x11 + block), hi = (uint8_t)(0x05 + block);
        EXPECT_TRUE(same(w, at + 4, {{2, lo}, {3, hi}, {1, 0x05}, {0, 0x05}}));
      }
    }
  }
}

// ---------------------------------------------------------------- $8004

TEST(SoundLinkProtocol, TheLoadedSongGetsItsArgumentsInNibbles) {
  struct Case {
    uint8_t arg0, arg1;
    uint8_t port1[3];
    uint8_t masked;
  } cases[] = {{0xAB, 0xCD, {0x0B, 0x0C, 0xAD}, 0xA0}, {0x34, 0x12, {0x04, 0x01, 0x32}, 0x30}};
  for (uint8_t cmd : {0x01, 0x03})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << +cmd << " " << +c.arg0);
      run_native(GAME_LISTING_IMAGE, command(cmd, 0x12, c.arg0, c.arg1, [] { g_ram[0x605] = 0x12; }));
      const Writes& w = g_ports.writes;
      EXPECT_TRUE(same(w, 0, {{1, c.port1[0]}, {0, 0x84}, {0, 0x00}, {1, c.port1[1]}, {0, 0x81}, {0, 0x00},
                              {1, c.port1[2]}, {0, 0x81}, {0, 0x00}}))
          << text(w);
      EXPECT_EQ(w.size(), 9u);
      EXPECT_EQ(g_ram[0x602], c.masked);
      EXPECT_EQ(ram_word(0x606), c.arg0 | c.arg1 << 8);
    }
}

// A new number: the announcement, then the data block two bytes per
// handshake from counter $05 on, skipping $00.
TEST(SoundLinkProtocol, TheSongStreamSendsPairs) {
  struct Case {
    uint16_t length;
    size_t pairs;
  } cases[] = {{0x0000, 1}, {0x0001, 1}, {0x0004, 3}, {0x8000, 16385}, {0x8001, 16385}, {0x8002, 1}, {502, 252}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    run_native(GAME_LISTING_IMAGE, command(0x01, 0x21, 0x55, 0x66, [c] { song(0x21, 0x0E8000, c.length, {}); }));
    const Writes& w = g_ports.writes;
    // $21 is listed at $0D:8686: it goes out as command 3.
    ASSERT_TRUE(same(w, 0, {{1, 0x21}, {2, 0x55}, {3, 0x66}, {0, 0x03}, {1, 0x02}, {2, 0x00}, {3, 0x1C}, {0, 0x02}}))
        << text(w);
    std::vector<Pair> p = stream_pairs(w);
    ASSERT_EQ(p.size(), c.pairs);
    for (size_t i = 0; i < p.size() && i < 300; i++) {
      uint8_t want = (uint8_t)(i < 251 ? 5 + i : i - 250);
      ASSERT_EQ(p[i].counter, want) << i;
    }
    EXPECT_EQ(g_ram[0x605], 0x21);
    EXPECT_EQ(ram_word(0x606), 0x6655);
  }
}

TEST(SoundLinkProtocol, TheSongStreamCrossesIntoTheNextBank) {
  run_native(GAME_LISTING_IMAGE, command(0x01, 0x22, 0, 0, [] {
               song(0x22, 0x0EFFFD, 4, {});
               set_rom(0x0EFFFF, {0xA1});
               set_rom(0x0F8000, {0xA2, 0xA3, 0xA4, 0xA5, 0xA6});
             }));
  std::vector<Pair> p = stream_pairs(g_ports.writes);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].data, 0xA2A1);
  EXPECT_EQ(p[1].data, 0xA4A3);
  EXPECT_EQ(p[2].data, 0xA6A5);
}

// The samples of song $30 go behind the first free slot when they end below
// $D200; otherwise the slots it no longer needs are released first.
TEST(SoundLinkProtocol, TheFitTestDecidesOnTheReleasedSlots) {
  struct Case {
    uint16_t first_free, total;
    bool compacts;
  } cases[] = {{0xC000, 0x11FF, false}, {0xC000, 0x1200, true}, {0xF000, 0x2000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.first_free << " + " << c.total);
    Scenario k = command(0x01, 0x30, 0, 0, [c] {
      song(0x30, 0x0E8000, 0, {1, 2});
      sample(2, 0x0E9000, c.total);
      slot(0, 1, 0xA000, 0x1000);
      slot(1, 5, 0xB000, 0x1000);  // no longer needed
      slot(2, 0, c.first_free, 0);
    });
    k.end_after = 300000;  // the upload itself is not looked at
    run_native(GAME_LISTING_IMAGE, k);
    Writes open = g_ports.from(1, 0x03);
    ASSERT_GE(open.size(), 4u) << text(g_ports.writes);
    uint16_t at = c.compacts ? 0xB000 : c.first_free;
    EXPECT_TRUE(same(open, 0, {{1, 0x03}, {2, (uint8_t)at}, {3, (uint8_t)(at >> 8)}, {0, 0x00}})) << text(open);
    EXPECT_EQ(ram_word(0x62A), c.compacts ? 2 : 5) << "slot 1";
    EXPECT_TRUE(g_ports.from(1, 0x07).empty()) << "nothing to move";
  }
}

TEST(SoundLinkProtocol, TheCompactionMovesTheKeptSamplesDown) {
  run_native(GAME_LISTING_IMAGE, command(0x01, 0x31, 0, 0, [] {
               song(0x31, 0x0E8000, 0, {2, 4, 9});
               sample(9, 0x0E9000, 0x120);
               slot(0, 1, 0x2000, 0x100);
               slot(1, 2, 0x2100, 0x200);
               slot(2, 3, 0x2300, 0x300);
               slot(3, 4, 0x2600, 0x400);
               slot(4, 0, 0xD100, 0);
             }));
  Writes moves = g_ports.from(1, 0x07);
  ASSERT_TRUE(same(moves, 0, {{1, 0x07}, {2, 0x00}, {3, 0x21}, {0, 0x00}, {2, 0x00}, {3, 0x20}, {0, 0x01},
                              {2, 0x00}, {3, 0x02}, {0, 0x02}, {2, 0x00}, {3, 0x26}, {0, 0x03}, {2, 0x00},
                              {3, 0x22}, {0, 0x04}, {2, 0x00}, {3, 0x04}, {0, 0x05}, {1, 0x03}, {2, 0x00},
                              {3, 0x26}, {0, 0x00}}))
      << text(moves);
  const uint16_t ids[] = {2, 4, 9, 0, 0}, starts[] = {0x2000, 0x2200, 0x2600, 0x2720}, sizes[] = {0x200, 0x400, 0x120};
  for (int i = 0; i < 5; i++) EXPECT_EQ(ram_word(0x628 + 2 * i), ids[i]) << i;
  for (int i = 0; i < 4; i++) EXPECT_EQ(ram_word(0x648 + 2 * i), starts[i]) << i;
  for (int i = 0; i < 3; i++) EXPECT_EQ(ram_word(0x668 + 2 * i), sizes[i]) << i;
}

// All sixteen slots in use, slot 0 no longer needed: the end of the kept
// slots ignores slot 15, so slots 1-14 move down one by one (handshakes $00 to
// $29) and the release takes slots 14 and 15; the stream opens at slot 14.
TEST(SoundLinkProtocol, TheCompactionIgnoresTheLastSlot) {
  Scenario k = command(0x01, 0x35, 0, 0, [] {
    song(0x35, 0x0E8000, 0, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20});
    // The first free slot's search runs on into the tables: the word after
    // the slot sizes ($0688, slot 0's kept mark 0) ends it at $0648 + $60,
    // the list's first id 2; a total of $D200 does not fit behind it.
    sample(20, 0x0E9000, 0xD200);
    for (int i = 0; i < 16; i++) slot(i, (uint16_t)(i + 1), (uint16_t)(0x1000 + 0x100 * i), 0x100);
  });
  k.end_after = 600000;  // the upload itself is not looked at
  run_native(GAME_LISTING_IMAGE, k);
  Writes moves = g_ports.from(1, 0x07);
  std::vector<uint8_t> counters;
  size_t i = 1;
  for (; i < moves.size() && moves[i].port != 1; i++)
    if (moves[i].port == 0) counters.push_back(moves[i].value);
  ASSERT_EQ(counters.size(), 42u) << text(moves);
  for (size_t n = 0; n < counters.size(); n++) EXPECT_EQ(counters[n], n);
  EXPECT_TRUE(same(moves, i, {{1, 0x03}, {2, 0x00}, {3, 0x1E}, {0, 0x00}})) << text(moves, i, 8);
  for (int s = 0; s < 14; s++) EXPECT_EQ(ram_word(0x628 + 2 * s), s + 2) << s;
  EXPECT_EQ(ram_word(0x628 + 2 * 14), 20) << "the upload's slot";
  EXPECT_EQ(ram_word(0x628 + 2 * 15), 0) << "slot 15's sample is no longer listed";
}

TEST(SoundLinkProtocol, ASampleGoesOutThreeBytesPerHandshake) {
  run_native(GAME_LISTING_IMAGE, command(0x01, 0x32, 0, 0, [] {
               song(0x32, 0x0E8000, 0, {7});
               sample(7, 0x0E9000, 6);
               set_rom(0x0E9002, {0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6});
               slot(0, 0, 0x3000, 0);
             }));
  Writes open = g_ports.from(1, 0x03);
  EXPECT_TRUE(same(open, 0, {{1, 0x03}, {2, 0x00}, {3, 0x30}, {0, 0x00}, {1, 0xB1}, {2, 0xB2}, {3, 0xB3},
                             {0, 0x01}, {1, 0xB4}, {2, 0xB5}, {3, 0xB6}, {0, 0x02}, {1, 0x02}}))
      << text(open);
  EXPECT_EQ(ram_word(0x628), 7);
  EXPECT_EQ(ram_word(0x668), 6);
  EXPECT_EQ(ram_word(0x64A), 0x3006);
}

// The directory: 32, 64 and 32 words, each table opened by its address with
// counter $00, whatever the length of the song's list.
TEST(SoundLinkProtocol, TheDirectorySendsWholeTables) {
  run_native(GAME_LISTING_IMAGE, command(0x01, 0x33, 0, 0, [] {
               song(0x33, 0x0E8000, 0, {4});
               rom_word(0x0DBE35 + 6, 0x0100);
               rom_word(0x0DBE59 + 6, 0x1111);
               rom_word(0x0DBE7D + 6, 0x7777);
               slot(0, 1, 0x1000, 0x100);
               slot(1, 2, 0x1100, 0x100);
               slot(2, 3, 0x1200, 0x100);
               slot(3, 4, 0x2000, 0x100);
             }));
  Writes d = g_ports.from(1, 0x02, 1);  // the first is the song stream's request
  ASSERT_FALSE(d.empty()) << text(g_ports.writes);
  size_t at = 1;
  const uint16_t address[] = {0x1A40, 0x1B80, 0x1AC0};
  const int words[] = {32, 64, 32};
  std::vector<uint16_t> sent[3];
  for (int t = 0; t < 3; t++) {
    ASSERT_TRUE(same(d, at, {{2, (uint8_t)address[t]}, {3, (uint8_t)(address[t] >> 8)}, {0, 0x00}}))
        << t << text(d, at, 8);
    at += 3;
    for (int n = 1; n <= words[t]; n++, at += 3) {
      ASSERT_TRUE(at + 2 < d.size() && d[at].port == 2 && d[at + 1].port == 3 && d[at + 2].port == 0) << t << " " << n;
      EXPECT_EQ(d[at + 2].value, n);
      sent[t].push_back((uint16_t)(d[at].value | d[at + 1].value << 8));
    }
  }
  EXPECT_TRUE(same(d, at, {{1, 0x00}, {0, 0x00}}));
  EXPECT_EQ(d.size(), at + 2);
  EXPECT_EQ(sent[0][0], 0x1111);
  EXPECT_EQ(sent[1][0], 0x2000);
  EXPECT_EQ(sent[1][1], 0x2100);
  EXPECT_EQ(sent[2][0], 0x7777);
  EXPECT_EQ(ram_word(0x740), 0x2000);
  EXPECT_EQ(ram_word(0x742), 0x2100);
}

TEST(SoundLinkProtocol, AnEmptyListSendsOnlyTheEnd) {
  run_native(GAME_LISTING_IMAGE, command(0x01, 0x34, 0, 0, [] {
               song(0x34, 0x0E8000, 0, {});
               g_ram[0x700] = 0x99;
             }));
  // The announcement, the request, one pair, the end.
  const Writes& w = g_ports.writes;
  ASSERT_EQ(w.size(), 13u) << text(w);
  EXPECT_TRUE(same(w, 11, {{1, 0x00}, {0, 0x00}}));
  EXPECT_TRUE(g_ports.from(1, 0x02, 1).empty()) << "no directory transfer";
  EXPECT_EQ(g_ram[0x700], 0x99);
}

// The plain send: ports 3, 2, 1, then the command once port 0 shows another
// value, then $00; $F0 and $F1 retire the current number.
TEST(SoundLinkProtocol, ThePlainSendWritesThePortsInOrder) {
  struct Case {
    uint8_t cmd, current, saved;
  } cases[] = {{0x85, 0x12, 0x99}, {0xF1, 0x12, 0x12}, {0xF0, 0xFF, 0x99}, {0xF2, 0x12, 0x99}, {0xEF, 0x12, 0x99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << +c.cmd);
    run_native(GAME_LISTING_IMAGE, command(c.cmd, 0x01, 0x02, 0x03, [c] {
                 g_ram[0x605] = c.current;
                 word(0x606, 0x4321);
                 g_ram[0x609] = 0x99;
                 word(0x60A, 0x8888);
               }));
    EXPECT_TRUE(same(g_ports.writes, 0, {{3, 0x03}, {2, 0x02}, {1, 0x01}, {0, c.cmd}, {0, 0x00}}))
        << text(g_ports.writes);
    EXPECT_EQ(g_ports.writes.size(), 5u);
    bool retires = c.cmd == 0xF0 || c.cmd == 0xF1;
    EXPECT_EQ(g_ram[0x605], retires ? 0xFF : c.current);
    EXPECT_EQ(g_ram[0x609], c.saved);
    EXPECT_EQ(ram_word(0x60A), c.saved == 0x12 ? 0x4321 : 0x8888);
    EXPECT_EQ(ram_word(0x606), 0x4321);
  }
}

// The double's clock: each extra poll of the echo wait costs the same time.
TEST(SoundLinkProtocol, EachExtraPollDelaysTheNextWriteAlike) {
  auto gap = [](int delay) {
    Scenario k = command(0x85, 1, 2, 3, [] {});
    k.setup = [delay, inner = k.setup] {
      inner();
      g_ports.echo_delay = delay;
    };
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ports.writes.size(), 5u);
    return g_ports.writes.size() == 5 ? (long)(g_ports.writes[4].master - g_ports.writes[3].master) : 0L;
  };
  long g0 = gap(0), g1 = gap(1), g4 = gap(4);
  EXPECT_GT(g1, g0);
  EXPECT_EQ(g4 - g0, 4 * (g1 - g0));
}

}  // namespace
