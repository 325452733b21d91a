// The sound-queue flush $00:9273 and its wrapper $00:9264 through the
// harness (tests/game/harness.h): interpreted only against native, under the
// bounce owner with a deadline at every native boundary and called directly,
// with the listing's sound routine at $0D:8004 taking the three long calls
// natively up to its first APU-port write and the interpreter doing the rest
// against the APU-port double; and what the flush leaves.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/exec/bridge/bridge.h"
#include "tests/game/apu_port_double.h"
#include "tests/game/sound_link_tables.h"
#include "tests/game/bank_00/unit_00_9000_scenarios.h"

namespace {

using namespace unit9000;

// A queue: the three slots' bytes, the hold byte $00E2 and what the sound
// routine must have been handed, block by block.
struct Queue {
  const char* name;
  uint8_t slot0, slot1, cls2;
  uint8_t hold;
  std::vector<std::array<uint8_t, 4>> sent;
};
const Queue kQueues[] = {
    {"empty", 0xFF, 0xFF, 0x00, 0x00, {}},
    {"commands 80 and C3", 0x80, 0xC3, 0x00, 0x00, {}},
    {"all three", 0x05, 0x06, 0x15, 0x00, {{1, 0x05, 0x11, 0x12}, {2, 0x06, 0x21, 0x22}, {0x15, 0x07, 0x31, 0x32}}},
    {"held, class 20", 0x05, 0x06, 0x20, 0x04, {{2, 0x06, 0x21, 0x22}}},
    {"held, class 2", 0x05, 0x06, 0x02, 0x04, {{2, 0x06, 0x21, 0x22}, {2, 0x07, 0x31, 0x32}}},
    {"held, class 10", 0x05, 0x06, 0x10, 0x04, {{2, 0x06, 0x21, 0x22}, {0x10, 0x07, 0x31, 0x32}}},
    {"held, class 1F", 0x05, 0x06, 0x1F, 0x04, {{2, 0x06, 0x21, 0x22}, {0x1F, 0x07, 0x31, 0x32}}},
    {"held, class 0F", 0xFF, 0x06, 0x0F, 0xFF, {{2, 0x06, 0x21, 0x22}}},
    {"slot 0 alone", 0x7F, 0x80, 0x00, 0xFB, {{1, 0x7F, 0x11, 0x12}}},
    {"slot 2 alone", 0x80, 0xFF, 0x20, 0x00, {{0x20, 0x07, 0x31, 0x32}}},
};

// The driver echoes at once; the sound numbers of the queues load small songs.
ApuPortDouble g_ports;

void queue_setup(const Queue& q) {
  g_ports = ApuPortDouble{};
  g_ports.install();
  small_songs({0x05, 0x7F});
  const uint8_t slots[14] = {q.slot0, 0x11, 0x12, 0x13, 0x14, q.slot1, 0x21, 0x22, 0x23, 0x24, q.cls2, 0x07, 0x31, 0x32};
  for (int i = 0; i < 14; i++) g_ram[0x0500 + i] = slots[i];
  g_ram[0xE2] = q.hold;
  g_ram[0xD9] = 0x4A;
}

void sound_queue(Table& t) {
  for (const Queue& q : kQueues) {
    // The sound routine hands over at its first APU-port write: port 1 for
    // class 1 (a new sound number), port 3 for the plain send.
    const long tier = q.sent.empty() ? -1 : q.sent[0][0] == 1 ? 0x0D81FC : 0x0D85BF;
    Scenario& f = t.add(std::string("flush ") + q.name, 0x009273, false, kM1X1 | 0x04, [q] {
      queue_setup(q);
      regs(0x1234, 0x56, 0x78);
    });
    f.tier = tier;
    f.d = 0x1F00;
    f.db = 0x80;
    Scenario& w = t.add(std::string("wrapper ") + q.name, 0x009264, false, kM0X0, [q] {
      queue_setup(q);
      regs(0x1234, 0x5678, 0x9ABC);
    });
    w.tier = tier;
    w.d = 0x0220;
  }
  // Busy: the wrapper does not start a second flush.
  t.add("wrapper busy", 0x009264, false, kM0X0 | 0xC3, [] {
     queue_setup(kQueues[2]);
     g_ram[0xD9] = 0x20;
     regs(0x1234, 0x5678, 0x9ABC);
   }).tier = -1;
  // The states without a function: the interpreter runs the wrapper, which
  // still calls the flush natively.
  for (uint8_t p : kStates)
    if (!native(0x9264, p)) t.add("wrapper p " + hex(p), 0x009264, false, p, [] { queue_setup(kQueues[2]); });
  stack_sweep(t, "flush", 0x009273, false, kM1X1, [] { queue_setup(kQueues[2]); }, 6);
  stack_sweep(t, "wrapper", 0x009264, false, kM0X0, [] { queue_setup(kQueues[2]); }, 10);
}

// The blocks the sound routine found at its entry, and the first APU-port
// write of each call (the rest of its exchange is the sound link's business).
std::vector<std::array<uint8_t, 4>> g_blocks;
std::vector<size_t> g_calls;  // the port writes made before each call
void log_block(uint32_t pc, uint8_t, uint8_t) {
  if (pc != 0x0D8004) return;
  g_blocks.push_back({g_ram[0x0600], g_ram[0x0601], g_ram[0x0602], g_ram[0x0603]});
  g_calls.push_back(g_ports.writes.size());
}
std::vector<PortWrite> port_writes() {
  std::vector<PortWrite> out;
  for (size_t i = 0; i < g_calls.size(); i++)
    if (g_calls[i] < g_ports.writes.size() && (i + 1 == g_calls.size() || g_calls[i + 1] > g_calls[i]))
      out.push_back(g_ports.writes[g_calls[i]]);
  return out;
}
void run_logged(const Scenario& k) {
  g_blocks.clear();
  g_calls.clear();
  g_bridge.pc_hook = log_block;
  run_native(GAME_LISTING_IMAGE, k);
  g_bridge.pc_hook = nullptr;
}

// What the flush leaves, under the owner: the blocks handed to the sound
// routine and what it sent to the ports, the slots emptied or kept, the busy
// bit, D and the flags.
TEST(Unit9000Results, SoundQueueFlush) {
  for (const Queue& q : kQueues)
    for (uint32_t target : {0x009273u, 0x009264u}) {
      SCOPED_TRACE(testing::Message() << q.name << " $" << std::hex << target);
      Table t;
      Scenario& k = t.add("q", target, false, target == 0x9273 ? kM1X1 : kM0X0, [q] {
        queue_setup(q);
        regs(0x1234, 0x5678, 0x9ABC);
      });
      k.d = 0x0220;
      run_logged(k);
      ASSERT_EQ(g_blocks.size(), q.sent.size());
      const auto ports = port_writes();
      ASSERT_EQ(ports.size(), q.sent.size());
      for (size_t i = 0; i < q.sent.size(); i++) {
        for (int b = 0; b < 4; b++) EXPECT_EQ(g_blocks[i][b], q.sent[i][b]) << "block " << i << " byte " << b;
        // Class 1 announces a new sound number on port 1; the plain send
        // starts with parameter 3 on port 3.
        const bool number = q.sent[i][0] == 1;
        EXPECT_EQ(ports[i].port, number ? 1 : 3) << "block " << i;
        EXPECT_EQ(ports[i].value, number ? q.sent[i][1] : q.sent[i][3]) << "block " << i;
      }
      EXPECT_EQ(g_ram[0x0600], 0) << "the sound routine cleared the class byte";
      // Which slot a block came from: its command byte.
      auto sent = [&](uint8_t command) {
        for (auto& blk : q.sent)
          if (blk[1] == command) return true;
        return false;
      };
      const bool s0 = sent(q.slot0), s1 = sent(0x06), s2 = sent(0x07);
      EXPECT_EQ(g_ram[0x0500], s0 ? 0xFF : q.slot0);
      EXPECT_EQ(g_ram[0x0501], s0 ? 0x13 : 0x11);
      EXPECT_EQ(g_ram[0x0502], s0 ? 0x14 : 0x12);
      EXPECT_EQ(g_ram[0x0503], 0x13);
      EXPECT_EQ(g_ram[0x0505], s1 ? 0xFF : q.slot1);
      EXPECT_EQ(g_ram[0x0506], s1 ? 0x23 : 0x21);
      EXPECT_EQ(g_ram[0x0508], 0x23);
      EXPECT_EQ(g_ram[0x050A], s2 ? 0 : q.cls2);
      EXPECT_EQ(g_ram[0x050B], 0x07);
      EXPECT_EQ(g_ram[0x00D9], 0x4A) << "busy bit clear, the rest kept";
      EXPECT_EQ(g_cpu.d, 0x0500);
      EXPECT_EQ(g_cpu.flag_i, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.flag_m, target == 0x9264 ? 0 : 1);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

// The wrapper finds the flush running: nothing is sent and D stays.
TEST(Unit9000Results, SoundQueueWrapperWhileBusy) {
  Table t;
  Scenario& k = t.add("busy", 0x009264, false, kM0X0, [] {
    queue_setup(kQueues[2]);
    g_ram[0xD9] = 0x20;
    regs(0x1234, 0x5678, 0x9ABC);
  });
  k.d = 0x0220;
  run_logged(k);
  EXPECT_TRUE(g_blocks.empty());
  EXPECT_TRUE(port_writes().empty());
  EXPECT_EQ(g_ram[0x0500], 0x05);
  EXPECT_EQ(g_cpu.d, 0x0220);
  EXPECT_EQ(g_cpu.x, 0x0078);
  EXPECT_EQ(g_cpu.y, 0x00BC);
  EXPECT_EQ(g_cpu.flag_m, 0);
  EXPECT_EQ(g_cpu.flag_x, 0);
}

// The indexed call under the owner: the chosen routine ran in the caller's
// bank with the caller's DB, and its RTS came back behind the caller's JSL
TEST(Unit9000Differential, SoundQueueFlush) { check(sound_queue, 1500); }

}  // namespace
