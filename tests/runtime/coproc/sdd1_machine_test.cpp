// The S-DD1 on the machine: sdd1_dma.s grown to 2 MiB with an encoded
// block at ROM offset $108000 ($D0:8000), moved by decompressing DMA, by
// plain DMA and by a CPU read loop of the snooped source; the watch line
// of QUILLON_C2WATCH reading the chip's bank registers (child process).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/console/cart.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/runtime/coproc/coproc_child.h"
#include "tests/runtime/coproc/sdd1_encoder.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

std::vector<uint8_t> original() {
  std::vector<uint8_t> v(4096);
  for (size_t i = 0; i < v.size(); ++i) {
    const size_t tile = i / 32, row = (i % 32) / 2;
    v[i] = (uint8_t)(((tile * 37 + row * 5) % 7 < 3 ? 0xF0 : 0x0F) ^ ((tile & 3) << ((i & 1) * 2)));
  }
  return v;
}

struct Image {
  std::vector<uint8_t> rom, data = original(), stream = sdd1_encode(data, 0x00);
  Image() {
    rom = fd::image_file(std::string(COPROC_IMAGE_DIR) + "/sdd1_dma.sfc");
    rom.resize(0x200000, 0x00);
    std::memcpy(rom.data() + 0x108000, stream.data(), stream.size());
    // $C2:FC40: NOP; RTL.
    rom[0x02FC40] = 0xEA;
    rom[0x02FC41] = 0x6B;
  }
};

class Sdd1Machine : public ::testing::Test {
 protected:
  void TearDown() override { fd::stop(); }
};

bool in_child() { return in_coproc_child(); }

void run_image(const Image& img) {
  ASSERT_TRUE(fd::start(img.rom));
  for (int i = 0; i < 30 && g_ram[0x101] != 0xA5; ++i) fd::field();
  ASSERT_EQ(g_ram[0x101], 0xA5);
}

TEST_F(Sdd1Machine, DmaAndCpuStreamsDecompressTheBlock) {
  if (in_child()) GTEST_SKIP();
  Image img;
  run_image(img);
  ASSERT_NE(fd::cart()->sdd1, nullptr);
  EXPECT_EQ(fd::cart()->kind, CART_SDD1);
  const uint32_t want = crc32(img.data.data(), 4096);
  EXPECT_EQ(crc32(&g_ram[0x2000], 4096), want);
  EXPECT_EQ(crc32(&g_ram[0x3000], 4096), crc32(&img.rom[0x108000], 4096));  // the raw stream
  EXPECT_EQ(crc32(&g_ram[0x4000], 4096), want);
  EXPECT_EQ(std::memcmp(&g_ram[0x2000], img.data.data(), 4096), 0);
  EXPECT_EQ(std::memcmp(&g_ram[0x4000], img.data.data(), 4096), 0);
  EXPECT_EQ(g_ram[0x100], 0x00);  // each stream cleared its bit of $4801
}

// A snapshot taken between two reads of a CPU stream, restored after the
// live stream has moved on, continues with the right bytes; so does a full
// state through savestate_serialize and savestate_restore.
TEST_F(Sdd1Machine, SnapshotBetweenTwoCpuStreamReadsContinues) {
  if (in_child()) GTEST_SKIP();
  Image img;
  run_image(img);
  Cart* cart = fd::cart();
  const uint8_t regs[5][2] = {{0x22, 0x00}, {0x23, 0x80}, {0x24, 0xD0}, {0x25, 0x00}, {0x26, 0x10}};
  for (const auto& r : regs) sdd1_snoop_dma_register(cart->sdd1, (uint16_t)(0x4300 | r[0]), r[1]);
  cart_write(cart, 0x00, 0x4800, 0x04);
  cart_write(cart, 0x00, 0x4801, 0x04);
  for (size_t i = 0; i < 10; ++i) ASSERT_EQ(cart_read(cart, 0xD0, 0x8000), img.data[i]) << i;
  std::vector<uint8_t> snap(savestate_size_bound());
  const uint64_t n = savestate_snapshot(snap.data(), snap.size());
  ASSERT_GT(n, 0u);
  std::vector<uint8_t> full(savestate_serialize(nullptr, 0));
  ASSERT_EQ(savestate_serialize(full.data(), full.size()), full.size());
  for (size_t i = 10; i < 500; ++i) ASSERT_EQ(cart_read(cart, 0xD0, 0x8000), img.data[i]) << i;
  ASSERT_TRUE(savestate_snapshot_restore(snap.data(), n));
  for (size_t i = 10; i < 300; ++i) ASSERT_EQ(cart_read(fd::cart(), 0xD0, 0x8000), img.data[i]) << i;
  ASSERT_TRUE(savestate_restore(full.data(), full.size()));
  for (size_t i = 10; i < 4096; ++i) ASSERT_EQ(cart_read(fd::cart(), 0xD0, 0x8000), img.data[i]) << i;
  EXPECT_EQ(cart_read(fd::cart(), 0x00, 0x4801), 0x00);
}

TEST_F(Sdd1Machine, WatchChild) {
  if (!in_child()) GTEST_SKIP() << "run by the Sdd1MachineWatch tests";
  Image img;
  run_image(img);
}

TEST(Sdd1MachineWatch, C2WatchShowsTheBankRegisters) {
  if (in_child()) GTEST_SKIP();
  const CoprocChild child = rerun_test("Sdd1Machine.WatchChild", "QUILLON_C2WATCH", "1");
  const std::string& err = child.err;
  EXPECT_EQ(child.status, 0) << err.substr(0, 2000);
  const size_t at = err.find("[c2w] ");
  ASSERT_NE(at, std::string::npos) << err.substr(0, 2000);
  const std::string line = err.substr(at, err.find('\n', at) - at);
  const std::string tail = "r4804=00 r4805=01 r4806=02 r4807=03";
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
}

// QUILLON_DMA_DEBUG names each channel a DMA starts on the board, with the
// chip's masks, whether it arms or not.
TEST(Sdd1MachineWatch, DmaDebugShowsTheArming) {
  if (in_child()) GTEST_SKIP();
  const CoprocChild child = rerun_test("Sdd1Machine.WatchChild", "QUILLON_DMA_DEBUG", "1");
  EXPECT_EQ(child.status, 0) << child.err.substr(0, 2000);
  EXPECT_NE(child.err.find("[DMA_SDD1_ARM] ch0 mode=0 bAdr=$80 src=D0:8000 size=$1000 r4800=$01 r4801=$01\n"),
            std::string::npos)
      << child.err.substr(0, 2000);
  EXPECT_NE(child.err.find("[DMA_SDD1_ARM] ch0 mode=0 bAdr=$80 src=D0:8000 size=$1000 r4800=$00 r4801=$01\n"),
            std::string::npos);
  EXPECT_NE(child.err.find("[SDD1_DMA] ch0 bAdr=$80 val=$"), std::string::npos);
}

}  // namespace
