// General DMA to the VRAM data ports on the machine's own hooks with the
// journal armed: the bulk path must leave everything exactly as the
// unit-by-unit loop does. The reference runs the same transfer with an
// identity clock map installed, which keeps every unit on that loop.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/console/cart.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/console_settings.h"
#include "runtime/console/dma/dma.h"
#include "runtime/console/journal.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "tests/runtime/console/console_fixture.h"

namespace {

uint64_t identity(uint64_t t) { return t; }

struct Case {
  const char* name;
  uint8_t dmap, badr;
  uint32_t source;
  uint16_t size;
  int line, h;         // beam position when MDMAEN is written
  uint8_t vmain;       // VMAIN before the transfer
  bool hdma;           // an HDMA channel writes COLDATA on every visible line
  bool hirq;           // H-IRQ enabled at H 100
  uint32_t rom_size;
  uint32_t prefill;    // journal entries recorded before the transfer
  bool bulk;           // the bulk path takes part
};

// Everything the transfer may touch.
struct Outcome {
  std::vector<uint16_t> vram;
  uint16_t vram_addr = 0;
  uint32_t vram_writes = 0;
  uint32_t count = 0, dropped = 0;
  std::vector<JournalEntry> entries;
  uint64_t master = 0, beam_clock = 0, charged = 0;
  uint16_t hpos = 0, vpos = 0;
  uint8_t in_vblank = 0, irq = 0, nmi = 0, field = 0;
  uint16_t joypad_busy = 0;
  DmaChannel channels[8];
  uint8_t regs[64];
};

class DmaBulkTest : public ::testing::Test {
 protected:
  void TearDown() override { stop(); }

  void stop() {
    if (!snes) return;
    journal_reset();
    snes_free(snes);
    snes = nullptr;
    snes_set_cycle_charge_hook(nullptr);
    snes_set_clock_map_hook(nullptr);
  }

  // A machine with the journal armed in beam mode, the beam at the case's
  // position; the ROM and work RAM hold a pattern that shows misplaced reads.
  void start(const Case& c) {
    stop();
    console_settings_reload();
    std::memset(&g_cpu, 0, sizeof g_cpu);
    g_cpu.wram = g_ram;
    g_fastrom = 0;
    snes = snes_create(g_ram);
    ASSERT_NE(snes, nullptr);
    snes_set_cycle_charge_hook(cycle_charge);
    snes_set_clock_map_hook(nullptr);
    snes_set_beam_irq(true);
    snes_set_beam_nmi(true);
    image = make_lorom(c.rom_size);
    for (uint32_t i = 0; i < c.rom_size; i++)
      if (i < 0x7FC0 || i >= 0x8000) image[i] = (uint8_t)(i * 7 + (i >> 8) * 13 + (i >> 16));
    ASSERT_EQ(snes_load(snes, image.data(), (uint32_t)image.size()), 1);
    snes_reset(snes, true);
    // snes_load mirrors an image up to a power of two; a plain load keeps
    // the size, so that the ROM wraps inside a bank.
    if (c.rom_size & (c.rom_size - 1))
      cart_load(snes->cart, CART_LOROM, image.data(), c.rom_size, 0);
    for (uint32_t i = 0; i < 0x20000; i++) g_ram[i] = (uint8_t)(i * 5 + (i >> 8) * 3 + 1);
    snes->beamClock = g_cpu.master;
    snes->hdmaOff = 0;
    if (c.hdma) {
      // COLDATA from a table of two 127-line repeat runs.
      uint8_t* t = g_ram + 0x3000;
      t[0] = 0xFF;
      for (int i = 0; i < 127; i++) t[1 + i] = (uint8_t)(0x20 | (i & 31));
      t[128] = 0xFF;
      for (int i = 0; i < 127; i++) t[129 + i] = (uint8_t)(0x40 | (i & 31));
      t[256] = 0;
      DmaChannel* h = &snes->dma->channel[7];
      h->mode = 0;
      h->fixed = h->dec = h->indirect = h->fromB = 0;
      h->bAdr = 0x32;
      h->aBank = 0x7E;
      h->aAdr = 0x3000;
      snes_write_reg(snes, 0x420C, 0x80);
    }
    if (c.hirq) {
      snes_write_reg(snes, 0x4207, 100);
      snes_write_reg(snes, 0x4208, 0);
      snes_write_reg(snes, 0x4200, 0x10);
    }
    // Walk the beam to the position through the ordinary charge.
    int guard = 0;
    while (!(snes->vpos == c.line && snes->hpos >= c.h) && guard++ < 400000)
      snes_charge_cycles(snes, 4);
    ASSERT_EQ(snes->vpos, c.line);
    journal_reset();
    journal_arm_beam(snes->ppu);
    for (uint32_t i = 0; i < c.prefill; i++) journal_record(0x2105, snes->vpos, (uint8_t)i);
    ppu_write(snes->ppu, 0x15, c.vmain);
    ppu_write(snes->ppu, 0x16, 0x40);
    ppu_write(snes->ppu, 0x17, 0x12);
    DmaChannel* ch = &snes->dma->channel[2];
    ch->mode = c.dmap & 7;
    ch->fixed = c.dmap >> 3 & 1;
    ch->dec = c.dmap >> 4 & 1;
    ch->indirect = 0;
    ch->fromB = 0;
    ch->bAdr = c.badr;
    ch->aBank = (uint8_t)(c.source >> 16);
    ch->aAdr = (uint16_t)c.source;
    ch->size = c.size;
    snes_dma_charged_reset();
  }

  Outcome run(const Case& c, bool reference) {
    start(c);
    if (reference) snes_set_clock_map_hook(identity);
    snes_write_reg(snes, 0x420B, 0x04);
    snes_set_clock_map_hook(nullptr);
    Outcome o;
    const Ppu* p = snes->ppu;
    o.vram.assign(p->vram, p->vram + 32768);
    o.vram_addr = p->vram_addr;
    o.vram_writes = p->vram_write_count;
    const JournalBuffer* b = journal_recording_buffer();
    o.count = b->count;
    o.dropped = b->dropped;
    o.entries.assign(b->entries, b->entries + b->count);
    o.master = g_cpu.master;
    o.beam_clock = snes->beamClock;
    o.charged = snes_dma_charged_clocks();
    o.hpos = snes->hpos;
    o.vpos = snes->vpos;
    o.in_vblank = snes->inVblank;
    o.irq = snes->irqFlag;
    o.nmi = snes->nmiFlag;
    o.joypad_busy = snes->autoJoypadBusy;
    o.field = p->field;
    std::memcpy(o.channels, snes->dma->channel, sizeof o.channels);
    std::memcpy(o.regs, &p->r, sizeof o.regs);
    return o;
  }

  Snes* snes = nullptr;
  std::vector<uint8_t> image;
};

void expect_same(const Outcome& bulk, const Outcome& ref) {
  EXPECT_EQ(bulk.master, ref.master);
  EXPECT_EQ(bulk.beam_clock, ref.beam_clock);
  EXPECT_EQ(bulk.charged, ref.charged);
  EXPECT_EQ(bulk.hpos, ref.hpos);
  EXPECT_EQ(bulk.vpos, ref.vpos);
  EXPECT_EQ(bulk.in_vblank, ref.in_vblank);
  EXPECT_EQ(bulk.irq, ref.irq);
  EXPECT_EQ(bulk.nmi, ref.nmi);
  EXPECT_EQ(bulk.joypad_busy, ref.joypad_busy);
  EXPECT_EQ(bulk.field, ref.field);
  EXPECT_EQ(bulk.vram_addr, ref.vram_addr);
  EXPECT_EQ(bulk.vram_writes, ref.vram_writes);
  EXPECT_TRUE(bulk.vram == ref.vram);
  EXPECT_EQ(std::memcmp(bulk.channels, ref.channels, sizeof bulk.channels), 0);
  EXPECT_EQ(std::memcmp(bulk.regs, ref.regs, sizeof bulk.regs), 0);
  EXPECT_EQ(bulk.count, ref.count);
  EXPECT_EQ(bulk.dropped, ref.dropped);
  ASSERT_EQ(bulk.entries.size(), ref.entries.size());
  for (size_t i = 0; i < bulk.entries.size(); i++) {
    const JournalEntry& a = bulk.entries[i];
    const JournalEntry& b = ref.entries[i];
    if (a.line != b.line || a.reg != b.reg || a.value != b.value || a.zero != b.zero) {
      ADD_FAILURE() << "journal entry " << i << ": line " << a.line << " reg " << std::hex
                    << a.reg << " value " << (int)a.value << " vs line " << std::dec << b.line
                    << " reg " << std::hex << b.reg << " value " << (int)b.value;
      return;
    }
  }
}

}  // namespace

TEST_F(DmaBulkTest, LeavesTheMachineAsTheUnitLoopDoes) {
  const Case cases[] = {
      // name, DMAP, B-bus, source, size, line, H, VMAIN, HDMA, H-IRQ, ROM size, prefill, bulk
      {"6 KiB of ROM in vblank into the next field", 0x01, 0x18, 0x808000, 6144, 240, 20, 0x80,
       false, false, 0x20000, 0, true},
      {"ROM across visible lines with HDMA", 0x01, 0x18, 0x818123, 3000, 10, 900, 0x80, true,
       false, 0x20000, 0, true},
      {"work RAM wrapping inside bank $7E", 0x01, 0x18, 0x7EFF80, 0x100, 230, 0, 0x80, false,
       false, 0x20000, 0, true},
      {"fixed low-RAM mirror to the high port", 0x08, 0x19, 0x001FF0, 64, 100, 1000, 0x80, true,
       false, 0x20000, 0, true},
      {"low-RAM mirror running into the I/O area", 0x01, 0x18, 0x801FC0, 0x80, 250, 0, 0x80,
       false, false, 0x20000, 0, true},
      {"decrementing ROM below $8000, pattern 0,0,1,1", 0x13, 0x18, 0x808040, 0x100, 228, 0,
       0x80, false, false, 0x20000, 0, true},
      {"80 KiB image, a run short of the bank's mirror wrap", 0x01, 0x18, 0x828000, 0x1000, 226,
       0, 0x80, false, false, 0x14000, 0, true},
      {"80 KiB image, a run across the wrap (bulk after it)", 0x01, 0x18, 0x82B000, 0x2000, 226,
       0, 0x80, false, false, 0x14000, 0, true},
      {"size 0 is 65,536 bytes through ROM, RAM and I/O", 0x01, 0x18, 0x80C000, 0, 225, 0, 0x80,
       true, false, 0x20000, 0, true},
      {"increment after the low port, remapped addresses", 0x01, 0x18, 0x7F1234, 0x400, 200,
       1200, 0x0D, true, false, 0x20000, 0, true},
      {"increment after the low port", 0x01, 0x18, 0x808000, 0x300, 240, 0, 0x00, false, false,
       0x20000, 0, true},
      {"steps of 32 words", 0x01, 0x18, 0x7E8000, 0x300, 240, 0, 0x81, false, false, 0x20000, 0,
       true},
      {"H-IRQ enabled", 0x01, 0x18, 0x808000, 0x800, 50, 0, 0x80, false, true, 0x20000, 0, false},
      {"journal filling up", 0x01, 0x18, 0x808000, 0x200, 240, 0, 0x80, false, false, 0x20000,
       JOURNAL_ENTRIES - 100, true},
      {"pattern 0,1 from $19 reaches $211A", 0x01, 0x19, 0x808000, 0x40, 240, 0, 0x80, false,
       false, 0x20000, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = dma_bulk_units();
    Outcome bulk = run(c, false);
    const uint64_t moved = dma_bulk_units() - before;
    Outcome ref = run(c, true);
    EXPECT_EQ(dma_bulk_units() - before, moved) << "the reference must not take the bulk path";
    if (c.bulk) EXPECT_GT(moved, 0u);
    else EXPECT_EQ(moved, 0u);
    expect_same(bulk, ref);
  }
}
