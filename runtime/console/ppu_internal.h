/* Shared between the PPU's own source files; not for other modules. */
#ifndef QUILLON_CONSOLE_PPU_INTERNAL_H
#define QUILLON_CONSOLE_PPU_INTERNAL_H

#include "runtime/console/ppu.h"

#ifdef __cplusplus
extern "C" {
#endif

extern PpuTitleHooks ppu_title;

/* QUILLON_LAYER_MASK, read by the first ppu_set_output. */
extern uint8_t ppu_layer_mask;

/* Nesting depth of side renders on this thread. */
extern _Thread_local int ppu_side_depth;

/* The sprite pass for line L: fills the sprite line, sets the limit flags;
 * returns whether any slice was drawn. */
int ppu_sprite_pass(Ppu* ppu, int line);

/* Whether BG layer n loses its extra columns on this line. */
int ppu_layer_cut(const Ppu* ppu, int layer, int line);

static inline int32_t sext13(uint16_t v) { return (int32_t)((v & 0x1FFF) ^ 0x1000) - 0x1000; }

static inline int ppu_floor_mod(int a, int n) {
  int m = a % n;
  return m < 0 ? m + n : m;
}

#ifdef __cplusplus
}
#endif

#endif
