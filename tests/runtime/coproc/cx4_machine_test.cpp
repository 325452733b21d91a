// The Cx4 on the machine: cx4_vectors.s through SnesInit and run_frame (the
// chip's vectors while busy, the window, the retried DMA), the RBRS stamp,
// the reset rebase, direct pointers into its data RAM, and snapshots of a
// chip kept busy across field ends (cx4_loop.s), and an HG51B program that
// the S-CPU hands vectors and takes the results from (cx4_program.s).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "runtime/console/cart.h"
#include "runtime/console/mmio.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/snes.h"
#include "runtime/coproc/cx4/cx4.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

std::vector<uint8_t> coproc_image(const char* name) {
  return fd::image_file(std::string(COPROC_IMAGE_DIR) + "/" + name + ".sfc");
}

Cx4* chip() { return fd::cart() ? fd::cart()->cx4 : nullptr; }

class Cx4Machine : public ::testing::Test {
 protected:
  void TearDown() override { fd::stop(); }
  void start(const char* name) {
    ASSERT_TRUE(fd::start(coproc_image(name))) << name;
    ASSERT_NE(chip(), nullptr);
  }
};

TEST_F(Cx4Machine, VectorsWhileBusyAndTheRetriedDma) {
  start("cx4_vectors");
  EXPECT_EQ(fd::cart()->kind, CART_CX4);
  for (int i = 0; i < 3; ++i) fd::field();
  EXPECT_EQ(g_ram[0x400], 0xA5);  // the chip's NMI vector was taken
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g_ram[0x410 + i], 0x10 + i) << i;
  EXPECT_FALSE(cx4_busy(chip()));
  EXPECT_EQ(cx4_dma_fault(chip()), 0);
}

TEST_F(Cx4Machine, VectorsAreTheImagesWhileIdle) {
  start("cx4_vectors");
  Cart* c = fd::cart();
  chip()->ctl.vector[0x0A] = 0x34;
  chip()->ctl.vector[0x0B] = 0x12;
  chip()->ctl.dmaActive = 1;
  chip()->ctl.dmaFault = 1;
  EXPECT_EQ(cart_read(c, 0x00, 0xFFEA), 0x34);
  EXPECT_EQ(cart_read(c, 0x80, 0xFFEB), 0x12);
  EXPECT_EQ(cart_read(c, 0x00, 0xFFDE), cx4_status(chip()));
  EXPECT_EQ(cart_read(c, 0x01, 0xFFEA), c->rom[0x7FEA]);  // other banks: the ROM
  chip()->ctl.dmaActive = 0;
  chip()->ctl.dmaFault = 0;
  EXPECT_EQ(cart_read(c, 0x00, 0xFFEA), c->rom[0x7FEA]);
  // The window in the low banks, both halves.
  cart_write(c, 0xBF, 0x6005, 0x5A);
  EXPECT_EQ(chip()->dataRam[5], 0x5A);
  EXPECT_EQ(cart_read(c, 0x00, 0x7005), 0x5A);
  EXPECT_EQ(cart_read(c, 0x80, 0x7F50), 0x33);
  EXPECT_EQ(cart_read(c, 0x40, 0x7F50), c->rom[0x7F50]);  // not the window: ROM
}

TEST_F(Cx4Machine, GuestPointersReachTheDataRam) {
  start("cx4_vectors");
  EXPECT_EQ(guest_rom_ptr(0x006010), chip()->dataRam + 0x10);
  EXPECT_EQ(guest_rom_ptr(0x807BFF), chip()->dataRam + 0xBFF);
  const uint8_t* reg = guest_rom_ptr(0x007F50);  // a register: no pointer into the chip
  EXPECT_TRUE(reg < chip()->dataRam || reg >= chip()->dataRam + CX4_DATA_RAM_SIZE);
  EXPECT_EQ(guest_rom_ptr(0x008000), fd::cart()->rom);
}

TEST_F(Cx4Machine, RbrsBlockCarriesTheStamp) {
  start("cx4_vectors");
  fd::field();
  EXPECT_EQ(rbrs_block_size(), 18620u);
  std::vector<uint8_t> block(rbrs_block_size());
  StateStream s;
  state_stream_memory(&s, block.data(), block.size(), true);
  rbrs_block_write(&s);
  ASSERT_FALSE(s.failed);
  uint64_t stamp;
  std::memcpy(&stamp, block.data() + 18612, 8);
  EXPECT_EQ(stamp, chip()->stamp);
  EXPECT_NE(stamp, 0u);
  std::memset(block.data() + 18612, 0x22, 8);
  StateStream in;
  state_stream_memory(&in, block.data(), block.size(), false);
  rbrs_block_read(&in);
  ASSERT_FALSE(in.failed);
  rbrs_block_commit();
  EXPECT_EQ(chip()->stamp, 0x2222222222222222ull);
}

TEST_F(Cx4Machine, ResetRebasesTheClock) {
  start("cx4_loop");
  while (g_cpu.master < 100000000ull) fd::field();
  cx4_run(chip(), g_cpu.master + 5);  // a remainder to clear
  machine_reset(0);
  EXPECT_EQ(chip()->stamp, g_cpu.master);
  EXPECT_EQ(chip()->remainder, 0u);
  EXPECT_EQ(chip()->budget, 0);
  EXPECT_EQ(cx4_status(chip()), 0x00);
}

uint32_t wram_hash() { return crc32_buffer(g_ram, WRAM_SIZE); }

// The loop's status polls depend on the chip's clock: a restored snapshot
// must replay the same timeline.
TEST_F(Cx4Machine, SnapshotReplaysTheSameFields) {
  start("cx4_loop");
  int fields = 0;
  while (fields < 10 || (!cx4_busy(chip()) && fields < 200)) {
    fd::field();
    ++fields;
  }
  ASSERT_TRUE(cx4_busy(chip()));
  std::vector<uint8_t> snap(savestate_size_bound());
  const uint64_t n = savestate_snapshot(snap.data(), snap.size());
  ASSERT_GT(n, 0u);
  std::vector<uint32_t> first, second, third;
  for (int i = 0; i < 30; ++i) {
    fd::field();
    first.push_back(wram_hash());
  }
  EXPECT_GT(fd::wram16(0x16), 100);  // passes
  EXPECT_GT(fd::wram16(0x200), 10);  // polls per pass
  ASSERT_TRUE(savestate_snapshot_restore(snap.data(), n));
  EXPECT_EQ(chip()->stamp, g_cpu.master);
  for (int i = 0; i < 30; ++i) {
    fd::field();
    second.push_back(wram_hash());
  }
  EXPECT_EQ(first, second);
  start("cx4_loop");
  fd::field();
  ASSERT_TRUE(savestate_snapshot_restore(snap.data(), n));
  EXPECT_EQ(chip()->stamp, g_cpu.master);
  for (int i = 0; i < 30; ++i) {
    fd::field();
    third.push_back(wram_hash());
  }
  EXPECT_EQ(first, third);
}

// The 8 vectors (k, 2k): squared lengths 5k^2 at $100 and data-ROM entries
// $800000 / k at $200, 24 bits each, copied to $7E:1000 by the S-CPU.
TEST_F(Cx4Machine, ProgramComputesLengthsAndReadsTheDataRom) {
  start("cx4_program");
  for (int i = 0; i < 5 && g_ram[0x10] == 0; ++i) fd::field();
  fd::field();  // the copy
  ASSERT_EQ(g_ram[0x10], 1) << "no IRQ from the chip";
  const uint32_t lengths[8] = {5, 20, 45, 80, 125, 180, 245, 320};
  const uint32_t reciprocals[8] = {0x800000, 0x400000, 0x2AAAAA, 0x200000,
                                   0x199999, 0x155555, 0x124924, 0x100000};
  auto word = [](uint32_t at) {
    return uint32_t(g_ram[at]) | uint32_t(g_ram[at + 1]) << 8 | uint32_t(g_ram[at + 2]) << 16;
  };
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(word(0x1000 + 6 * k), uint32_t(k + 1));  // the vectors, left in place
    EXPECT_EQ(word(0x1003 + 6 * k), uint32_t(2 * (k + 1)));
    EXPECT_EQ(word(0x1100 + 3 * k), lengths[k]);
    EXPECT_EQ(word(0x1200 + 3 * k), reciprocals[k]);
  }
  EXPECT_EQ(cx4_instruction_count(chip()), 365u);  // counted in cx4_program.s
  Cx4StartRecord log[4];
  ASSERT_EQ(cx4_start_log(chip(), log, 4), 1u);
  EXPECT_EQ(log[0].sequence, 0u);
  EXPECT_EQ(log[0].page, 0);
  EXPECT_EQ(log[0].pc, 0);
  EXPECT_EQ(log[0].romBase, 0x009000u);
  EXPECT_EQ(cx4_rdrom_count(chip()), 8u);
  EXPECT_TRUE(chip()->ctl.halted);
  EXPECT_EQ(cx4_irq_pending(chip()), 0);  // acknowledged through $7F51
}

}  // namespace
