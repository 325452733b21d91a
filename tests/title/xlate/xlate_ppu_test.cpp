// The VRAM-write hook through the machine's PPU: installed only while a
// table is loaded, called by the data ports and DMA, not by journal replays
// or the VRAM word shortcut; an inactive layer leaves the bulk DMA path.
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/console/console_settings.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/mmio.h"
#include "tests/runtime/console/console_fixture.h"
#include "tests/title/xlate/xlate_test_util.h"
#include "title/title_hooks.h"

namespace {

using xlate_test::load;

void no_line(Ppu*, int, int, int) {}

struct XlatePpu : xlate_test::Fixture {
  Snes* snes = nullptr;
  std::vector<uint8_t> image = make_lorom(0x20000);

  void SetUp() override {
    xlate_test::Fixture::SetUp();
    console_settings_reload();
    std::memset(&g_cpu, 0, sizeof g_cpu);
    g_cpu.wram = g_ram;
    snes = snes_create(g_ram);
    ASSERT_NE(snes, nullptr);
    snes_set_cycle_charge_hook(cycle_charge);
    snes_set_clock_map_hook(nullptr);
    ASSERT_EQ(snes_load(snes, image.data(), (uint32_t)image.size()), 1);
    snes_reset(snes, true);
    snes->beamClock = g_cpu.master;
    title_hooks_set_line(no_line);
  }
  void TearDown() override {
    title_hooks_set_line(nullptr);
    xlate_test::Fixture::TearDown();
    snes_free(snes);
    g_snes = nullptr;
    snes_set_cycle_charge_hook(nullptr);
  }

  // 512 bytes of ROM by general DMA to the VRAM data ports in vertical blank.
  void vram_dma() {
    int guard = 0;
    while (!(snes->vpos == 240 && snes->hpos >= 20) && guard++ < 400000) snes_charge_cycles(snes, 4);
    ASSERT_EQ(snes->vpos, 240);
    ppu_write(snes->ppu, 0x15, 0x80);
    ppu_write(snes->ppu, 0x16, 0x00);
    ppu_write(snes->ppu, 0x17, 0x10);
    DmaChannel* ch = &snes->dma->channel[2];
    ch->mode = 1;
    ch->fixed = ch->dec = ch->indirect = ch->fromB = 0;
    ch->bAdr = 0x18;
    ch->aBank = 0x80;
    ch->aAdr = 0x8000;
    ch->size = 0x200;
    snes_write_reg(snes, 0x420B, 0x04);
  }
};

TEST_F(XlatePpu, PortWritesMarkVramWhileActive) {
  EXPECT_EQ(title_hooks()->xlate_note_vram_write, nullptr);
  ASSERT_TRUE(load("[[vram_patch]]\n", "fr"));
  EXPECT_EQ(title_hooks()->xlate_note_vram_write, xlate_note_vram_write);
  EXPECT_EQ(title_hooks()->line_hook, no_line);
  Ppu* p = snes->ppu;

  st().vram_dirty = 0;
  ppu_write(p, 0x19, 0x12);
  EXPECT_EQ(st().vram_dirty, 1);

  // A journal replay stores the byte and calls no hook.
  st().vram_dirty = 0;
  ppu_write_source = 3;
  ppu_write(p, 0x18, 0x34);
  ppu_write_source = 0;
  EXPECT_EQ(st().vram_dirty, 0);

  vram_dma();
  EXPECT_EQ(st().vram_dirty, 1);
  EXPECT_EQ(p->vram[0x1000], image[0] | image[1] << 8);
}

// The switch is read once per process, so the shortcut runs in a child.
TEST_F(XlatePpu, TheVramWordShortcutCallsNoHook) {
  ASSERT_TRUE(load("\n", "fr"));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QUILLON_VRAM_WORD_SHORTCUT", "1", 1);
    Ppu* p = snes->ppu;
    ppu_write(p, 0x15, 0x80);
    ppu_write(p, 0x16, 0x20);
    ppu_write(p, 0x17, 0x00);
    st().vram_dirty = 0;
    mmio_write16(0x2118, 0xBEEF);
    int bad = 0;
    if (p->vram[0x20] != 0xBEEF) bad |= 1;
    if (st().vram_dirty != 0) bad |= 2;
    _exit(bad);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(XlatePpu, AnInactiveLayerUnhooksAndDmaGoesInBulk) {
  ASSERT_TRUE(load("\n", "fr"));
  ASSERT_NE(title_hooks()->xlate_note_vram_write, nullptr);
  EXPECT_FALSE(load("bad\n", "fr"));
  EXPECT_EQ(title_hooks()->xlate_note_vram_write, nullptr);
  EXPECT_EQ(title_hooks()->line_hook, no_line);
  EXPECT_EQ(title_hooks()->ws_observe_vram, nullptr);
  const uint64_t before = dma_bulk_units();
  vram_dma();
  EXPECT_GT(dma_bulk_units(), before);
  EXPECT_EQ(snes->ppu->vram[0x1000], image[0] | image[1] << 8);

  ASSERT_TRUE(load("\n", "fr"));
  xlate_reset();
  EXPECT_EQ(title_hooks()->xlate_note_vram_write, nullptr);
}

}  // namespace
