/*
 * Walks one HDMA channel's table through host pointers and writes its bytes straight to the PPU,
 * one line per step. Init copies the channel's settings into the walker, so later register writes
 * do not reach it; each step then loads an entry, transfers or just counts down. A NULL table
 * means the walk is over, and steps do nothing until the next init.
 */
#include "runtime/console/dma/hdma_walker.h"

#include <stddef.h>

#include "runtime/console/cart.h"
#include "runtime/console/mmio.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"

/* n bytes from p lie wholly inside work RAM or the ROM image. */
static int readable(const uint8_t* p, uint32_t n) {
  if (!p || !g_snes) return 0;
  const uint8_t* w = g_snes->wram;
  if (w && p >= w && p + n <= w + SNES_WRAM_SIZE) return 1;
  const Cart* c = g_snes->cart;
  if (c && c->rom && p >= c->rom && p + n <= c->rom + c->romSize) return 1;
  return 0;
}

void hdma_walker_init(HdmaWalker* w, const DmaChannel* c) {
  snes_set_beam_hdma(false);
  w->indirect = NULL;
  w->lineCounter = 0;
  w->modeByte = (uint8_t)(c->indirect << 6 | (c->mode & 7));
  w->bbusReg = c->bAdr;
  w->indirectBank = c->indBank;
  w->table = c->hdmaActive ? guest_ptr((uint32_t)c->aBank << 16 | c->aAdr) : NULL;
}

void hdma_walker_step(HdmaWalker* w) {
  if (!w->table) return;
  /* A count without bit 7 transfers only on its first line, so the remaining lines end here. */
  if ((w->lineCounter & 0x7F) && !(w->lineCounter & 0x80)) {
    w->lineCounter--;
    return;
  }
  const int indirect = w->modeByte >> 6 & 1;
  const int mode = w->modeByte & 7;
  if (!(w->lineCounter & 0x7F)) {
    if (!readable(w->table, 1)) {
      w->table = NULL;
      return;
    }
    /* In direct mode the data follows this byte, and the transfer below moves `table` on to the
       next count. */
    w->lineCounter = *w->table++;
    if (!w->lineCounter) {
      w->table = NULL;
      return;
    }
    if (indirect) {
      if (!readable(w->table, 2)) {
        w->table = NULL;
        return;
      }
      uint16_t a = (uint16_t)(w->table[0] | w->table[1] << 8);
      w->table += 2;
      w->indirect = guest_ptr((uint32_t)w->indirectBank << 16 | a);
    }
  }
  Ppu* ppu = g_snes ? g_snes->ppu : NULL;
  for (int j = 0; j < dma_unit_count[mode]; ++j) {
    const uint8_t** src = indirect ? &w->indirect : &w->table;
    /* Checked for each byte, since a run can leave its buffer partway; bytes already written stay
       written. */
    if (!readable(*src, 1)) {
      w->table = NULL;
      return;
    }
    uint8_t v = *(*src)++;
    ppu_write_source = 2;
    if (ppu) ppu_write(ppu, (uint8_t)(w->bbusReg + dma_unit_offsets[mode][j]), v);
    ppu_write_source = 0;
  }
  w->lineCounter--;
}
