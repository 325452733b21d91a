// The one-shot state dump: the files it writes, their layouts, and its
// refusals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/diag/state_dump.h"
#include "runtime/console/cart.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/host/loop/entry_test_util.h"

namespace {

// The 128 KiB of work RAM that both g_cpu and the created machine point to. It is shared by the
// tests, so SetUp fills it anew each time.
uint8_t g_wram[131072];

// A LoROM image with 8 KiB of SRAM whose header the loader accepts.
std::vector<uint8_t> lorom_with_sram() {
  // One 32 KiB LoROM bank, with the header at 0x7FC0. The header offsets below count from there.
  std::vector<uint8_t> img(0x8000, 0xEA);
  uint8_t* h = img.data() + 0x7FC0;
  // The title field is exactly 21 bytes, padded with spaces; the terminating zero is not copied.
  std::memcpy(h, "STATE DUMP TEST      ", 21);
  h[0x15] = 0x20;
  h[0x16] = 0x02;  // ROM + RAM + battery
  h[0x17] = 0x08;
  h[0x18] = 0x03;  // 8 KiB
  h[0x19] = 0x01;
  h[0x1C] = 0xFF;
  h[0x1D] = 0xFF;
  // The reset vector at 0x7FFC, low byte first: 0x8000, where the bank is mapped.
  h[0x3C] = 0x00;
  h[0x3D] = 0x80;
  return img;
}

// Gives each test a temporary folder, a cleared CPU state, patterned work RAM and a picture whose
// pixels tell their own position.
class StateDump : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    // Must come before the wram pointer is set, since it would clear that too.
    std::memset(&g_cpu, 0, sizeof g_cpu);
    g_cpu.wram = g_wram;
    for (size_t i = 0; i < sizeof g_wram; ++i) g_wram[i] = (uint8_t)(i * 7);
    // The rows are 300 pixels wide, more than the 256 that are dumped, so a dump that ignores the
    // pitch or the start column shows. Each pixel holds its row from bit 16 up and its column
    // below.
    picture_.assign(300 * 224, 0);
    for (int y = 0; y < 224; ++y)
      for (int x = 0; x < 300; ++x) picture_[(size_t)y * 300 + x] = (uint32_t)(y << 16 | x);
  }
  std::vector<uint32_t> picture_;
};

TEST_F(StateDump, PictureFilesWithoutMachine) {
  // This test needs no machine in the process, which is why the machine test clears g_snes when it
  // ends.
  ASSERT_EQ(g_snes, nullptr);
  ASSERT_EQ(mkdir(path("out").c_str(), 0755), 0);
  // The picture starts 20 columns in; 224 rows.
  EXPECT_EQ(state_dump(path("out").c_str(), "s1", picture_.data(), 300 * 4, 20, 224, 77), 0);
  const std::string bgrx = read(path("out/s1.fb.bgrx"));
  // 256 pixels of 4 bytes make 1024 bytes a row; the source pitch of 1200 is not carried into the
  // file.
  ASSERT_EQ(bgrx.size(), 224u * 1024u);
  EXPECT_EQ(entry_le32(bgrx, 0), (uint32_t)(0 << 16 | 20));
  // Row 5, last dumped column: 255 + 20 = 275.
  EXPECT_EQ(entry_le32(bgrx, 5 * 1024 + 255 * 4), (uint32_t)(5 << 16 | 275));
  const std::string bmp = read(path("out/s1.fb.bmp"));
  // A 54-byte header, then 256 * 3 = 768 bytes a row. That is a multiple of 4 already, so BMP row
  // padding adds nothing.
  ASSERT_EQ(bmp.size(), 54u + 768u * 224u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(entry_le32(bmp, 2), 54u + 768u * 224u);
  EXPECT_EQ(entry_le32(bmp, 18), 256u);
  EXPECT_EQ(entry_le32(bmp, 22), 224u);  // bottom-up
  EXPECT_EQ((uint8_t)bmp[28], 24);
  // The first stored row is the picture's last: B, G, R of column 20.
  EXPECT_EQ((uint8_t)bmp[54], 20);
  // Green holds bits 8 to 15 of the pixel, which are zero for column 20; red holds the row, 223.
  EXPECT_EQ((uint8_t)bmp[55], 0);
  EXPECT_EQ((uint8_t)bmp[56], 223);
  const std::string wram = read(path("out/s1.wram.bin"));
  ASSERT_EQ(wram.size(), 131072u);
  // 7000 cut to a byte is 88.
  EXPECT_EQ((uint8_t)wram[1000], (uint8_t)(1000 * 7));
  // Without a machine: no PPU memories, no SRAM, no coprocessor runs.
  for (const char* f : {"s1.vram.bin", "s1.cgram.bin", "s1.oam.bin", "s1.sram.bin", "s1.gsu.tsv"})
    EXPECT_FALSE(exists(path(std::string("out/") + f))) << f;
  // The whole file is compared, so it holds the heading and no transfers.
  EXPECT_EQ(read(path("out/s1.dma.tsv")), "# frame\tline\tphase\tchannel\tdir\tsource\tbreg\tdest\tsize\n");
  // A search that may only match at position 0 is a prefix test: rows after the heading would not
  // fail it.
  EXPECT_EQ(read(path("out/s1.apu.tsv")).rfind("# frame\tscanline\thclock\tevent\tport\tvalue\tsample\n", 0), 0u);
  EXPECT_EQ(read(path("out/s1.ppuw.tsv")).rfind("# frame\tline\taddr\tvalue\tsource", 0), 0u);
  const std::string info = read(path("out/s1.info.json"));
  EXPECT_NE(info.find("{\"frame\": 77, \"fb_width\": 256, \"fb_height\": 224, \"pixel_format\": \"BGRX8888\", "
                      "\"source\": \"quillon\""),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("\"vpos\": 0, \"hpos\": 0}"), std::string::npos) << info;
}

TEST_F(StateDump, MachineMemoriesAndRegisters) {
  Snes* s = snes_create(g_wram);
  ASSERT_NE(s, nullptr);
  const std::vector<uint8_t> img = lorom_with_sram();
  ASSERT_TRUE(snes_load(s, img.data(), (uint32_t)img.size()));
  ASSERT_NE(s->cart->sram, nullptr);
  s->cart->sram[5] = 0x5A;
  s->ppu->r.bgmode = 1;
  // The two tile base registers are dumped as one number, bg34nba in the high byte: 0x03 << 8 |
  // 0x21 = 0x0321.
  s->ppu->r.bg12nba = 0x21;
  s->ppu->r.bg34nba = 0x03;
  // Stored as 16 raw bits but dumped as a signed number, which the m7matrix check relies on.
  s->ppu->r.m7a = 0xFF00;  // -256
  s->ppu->vram[0x7FFF] = 0xBEEF;
  s->ppu->oam_hi[31] = 0xA5;
  s->dma->channel[3].mode = 1;
  s->dma->channel[3].bAdr = 0x18;
  // Without pixels: no picture files, and the info record says height 0.
  EXPECT_EQ(state_dump("", "s2", nullptr, 0, 0, 0, 9), 0);
  EXPECT_FALSE(exists(path("s2.fb.bgrx")));
  const std::string vram = read(path("s2.vram.bin"));
  ASSERT_EQ(vram.size(), 65536u);
  // Word 0x7FFF starts at byte 65534 and is written low byte first.
  EXPECT_EQ((uint8_t)vram[65534], 0xEF);
  EXPECT_EQ((uint8_t)vram[65535], 0xBE);
  EXPECT_EQ(read(path("s2.cgram.bin")).size(), 512u);
  const std::string oam = read(path("s2.oam.bin"));
  // 512 bytes of the main table and 32 of the high table, so oam_hi[31] is the last byte, 543.
  ASSERT_EQ(oam.size(), 544u);
  EXPECT_EQ((uint8_t)oam[543], 0xA5);
  const std::string sram = read(path("s2.sram.bin"));
  ASSERT_EQ(sram.size(), s->cart->sramSize);
  EXPECT_EQ((uint8_t)sram[5], 0x5A);
  const std::string regs = read(path("s2.regs.json"));
  EXPECT_EQ(regs.rfind("{\n  \"frame\": 9,\n  \"inidisp\": ", 0), 0u) << regs;
  EXPECT_NE(regs.find("\"bgmode\": 1,"), std::string::npos) << regs;
  EXPECT_NE(regs.find("\"bg_tile_adr\": 801,"), std::string::npos) << regs;  // 0x0321
  EXPECT_NE(regs.find("\"m7matrix\": [-256, "), std::string::npos) << regs;
  // bAdr 0x18 is printed in decimal, 24.
  EXPECT_NE(regs.find("    {\"ch\": 3, \"mode\": 1, \"indirect\": 0, \"fromB\": 0, \"bAdr\": 24,"), std::string::npos)
      << regs;
  EXPECT_NE(regs.find("\"hdmaActive\": 0}\n  ]\n}\n"), std::string::npos) << regs;
  EXPECT_NE(read(path("s2.info.json")).find("\"fb_height\": 0,"), std::string::npos);
  snes_free(s);
  // Cleared by hand after the free, so that no later test finds a pointer to the freed machine.
  g_snes = nullptr;
}

TEST_F(StateDump, Refusals) {
  // A name that leaves the folder writes nothing.
  for (const char* bad : {"../x", "a/b", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(state_dump(path("").c_str(), bad, picture_.data(), 300 * 4, 0, 224, 1), -1);
  }
  EXPECT_FALSE(exists(path("x.wram.bin")));
  // A folder that does not exist fails every file but still returns.
  EXPECT_EQ(state_dump(path("missing").c_str(), "s3", picture_.data(), 300 * 4, 0, 224, 1), -1);
}

// Under a file-size limit the parts too big for it are cut: each is named
// with the reason and removed, and the parts that fit stay whole.
TEST_F(StateDump, PartsCutByAFileSizeLimitAreNamedAndRemoved) {
  ASSERT_EQ(mkdir(path("out").c_str(), 0755), 0);
  // Flushed before the fork so that buffered test output is not written by both processes.
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The child reports through its exit status: 9, 8 and 7 tell a failed redirect, a failed limit
    // and an unexpected dump result apart.
    if (!freopen(path("stdout.txt").c_str(), "w", stdout)) _exit(9);
    // By default this signal kills the process that crosses the limit. Ignored, the write fails
    // with EFBIG, the "File too large" in the messages.
    signal(SIGXFSZ, SIG_IGN);
    // 102400 bytes: less than the 229376 of the raw picture, the 172086 of the BMP and the 131072
    // of work RAM. The limit is set in the child, so the parent keeps its own.
    const struct rlimit limit = {100 * 1024, 100 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(8);
    const int r = state_dump(path("out").c_str(), "d1", picture_.data(), 300 * 4, 0, 224, 1);
    fflush(stdout);
    _exit(r == -1 ? 0 : 7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string out = read(path("stdout.txt"));
  for (const char* cut : {"d1.fb.bgrx", "d1.fb.bmp", "d1.wram.bin"}) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(exists(path("out/") + cut));
    EXPECT_NE(out.find("state_dump: cannot write '" + path("out/") + cut + "': File too large; the cut file is removed\n"),
              std::string::npos)
        << out;
  }
  EXPECT_TRUE(exists(path("out/d1.info.json")));
  // Only cut files are named, so a part that was written whole must not appear in the output.
  EXPECT_EQ(out.find("d1.info.json"), std::string::npos) << out;
}

}  // namespace
